// Messages between the program and its decoder process (engine/decoder), over a SOCK_SEQPACKET
// socket pair: one request message, one reply message. Both sides are built from this header.
#pragma once

#include <cstdint>

namespace decoder_protocol {

// The decoder finds its end of the socket pair here.
constexpr int kSocketFd = 3;

constexpr std::uint32_t kRequestMagic = 0x47445251; // "GDRQ"
constexpr std::uint32_t kReplyMagic = 0x47445250;   // "GDRP"
constexpr std::uint32_t kShapeMagic = 0x47445348;   // "GDSH"
constexpr std::uint32_t kMaxPathBytes = 4096;
// Each caption is cut (at a character boundary) to this many bytes so a reply stays small.
constexpr std::uint32_t kMaxCaptionBytes = 16384;
constexpr int kCaptionCount = 3; // comment, EXIF description, IPTC caption

// Followed, in the same message, by pathBytes bytes of the path (no NUL).
struct Request {
    std::uint32_t magic;
    std::uint32_t pathBytes;
};

// Sent before the reply when the picture's header tells what the upright picture will be, so
// that the program allocates its bitmap while the decoder decodes. Only a hint: the reply is
// checked on its own.
struct Shape {
    std::uint32_t magic;
    std::int32_t imageType; // FREE_IMAGE_TYPE
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t bpp;
    std::uint32_t redMask;
    std::uint32_t greenMask;
    std::uint32_t blueMask;
};

// Followed, in the same message, by the caption texts one after the other. When loaded is 1 a
// memfd rides along (SCM_RIGHTS) holding pixelBytes bytes of bits (bottom-up rows of `pitch`
// bytes), then paletteColors RGBQUADs, then transparencyCount bytes of transparency table.
struct Reply {
    std::uint32_t magic;
    std::uint32_t loaded; // 1: a picture follows; 0: it cannot be loaded
    std::int32_t imageType; // FREE_IMAGE_TYPE
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t bpp;
    std::uint32_t pitch;
    std::uint32_t redMask;
    std::uint32_t greenMask;
    std::uint32_t blueMask;
    std::uint32_t paletteColors;
    std::uint32_t transparencyCount;
    std::uint32_t dotsPerMeterX;
    std::uint32_t dotsPerMeterY;
    std::uint64_t pixelBytes;
    std::uint32_t captionPresent[kCaptionCount]; // 1 when the tag exists (its text may be empty)
    std::uint32_t captionBytes[kCaptionCount];
};

constexpr std::uint32_t kMaxReplyBytes = sizeof(Reply) + kCaptionCount * kMaxCaptionBytes;

} // namespace decoder_protocol
