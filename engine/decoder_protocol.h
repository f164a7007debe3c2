// Messages between the program and its decoder process (engine/decoder), over a SOCK_SEQPACKET
// socket pair: one request message, one reply message, and the loops both sides use to move the
// pixels through the memfd. Both sides are built from this header.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include <unistd.h>

namespace decoder_protocol {

// The decoder finds its end of the socket pair here.
constexpr int kSocketFd = 3;
// And here the reading end of a pipe whose writing end only the program holds: when the program
// ends, however it ends, the pipe's hang-up has the kernel kill the decoder, stopped or not.
constexpr int kLifelineFd = 4;

constexpr std::uint32_t kRequestMagic = 0x47445251; // "GDRQ"
constexpr std::uint32_t kReplyMagic = 0x47445250;   // "GDRP"
constexpr std::uint32_t kMaxPathBytes = 4096;
// Each caption is cut (at a character boundary) to this many bytes so a reply stays small.
constexpr std::uint32_t kMaxCaptionBytes = 16384;
constexpr int kCaptionCount = 3; // comment, EXIF description, IPTC caption
// What the library said of a picture it loaded (PictureLibrary::kDamageTag) is cut so as well.
constexpr std::uint32_t kMaxDamageBytes = 1024;

// Followed, in the same message, by pathBytes bytes of the path (no NUL). A box of 0 x 0 asks for
// the picture at full size; any other box asks for a preview: a JPEG may then come decoded at a
// reduced scale that still covers the box whichever way the picture is turned.
struct Request {
    std::uint32_t magic;
    std::uint32_t serial; // a new number for every request; its reply repeats it
    std::uint32_t pathBytes;
    std::uint32_t boxWidth;
    std::uint32_t boxHeight;
};

// Followed, in the same message, by the caption texts one after the other and the damage note
// (damageBytes of it, none when the library did not complain). When loaded is 1 a
// picture of at most 8 bits per channel (imageType FIT_BITMAP) follows: a memfd rides along
// (SCM_RIGHTS) holding pixelBytes bytes of bits (bottom-up rows of `pitch`
// bytes), then paletteColors RGBQUADs, then transparencyCount bytes of transparency table.
struct Reply {
    std::uint32_t magic;
    std::uint32_t serial;   // the serial of the request it answers
    std::uint32_t loaded;   // 1: a picture follows; 0: it cannot be loaded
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
    // The upright picture's size at full scale: width and height unless a preview came reduced.
    std::uint32_t fullWidth;
    std::uint32_t fullHeight;
    std::uint32_t damageBytes;
};

constexpr std::uint32_t kMaxReplyBytes = sizeof(Reply) + kCaptionCount * kMaxCaptionBytes + kMaxDamageBytes;

// Repeats pread or pwrite until all `size` bytes at `offset` have moved; false on an error or an
// early end of file.
template <typename Byte, typename Transfer>
bool TransferAll(Transfer transfer, int fd, Byte *bytes, std::size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t n = transfer(fd, bytes, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

inline bool WriteAll(int fd, const void *data, std::size_t size, off_t offset)
{
    return TransferAll(pwrite, fd, static_cast<const unsigned char *>(data), size, offset);
}

inline bool ReadExactly(int fd, void *buffer, std::size_t size, off_t offset)
{
    return TransferAll(pread, fd, static_cast<unsigned char *>(buffer), size, offset);
}

} // namespace decoder_protocol
