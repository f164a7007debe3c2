// Process-wide FreeImage set-up and the few library facts every caller must respect.
// Stateless apart from the one-time initialisation; callable from any thread.
#pragma once

#include <FreeImage.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class RegularFile;

// Owns a FreeImage bitmap.
struct BitmapDeleter {
    void operator()(FIBITMAP *bitmap) const { FreeImage_Unload(bitmap); }
};
using BitmapPtr = std::unique_ptr<FIBITMAP, BitmapDeleter>;

class PictureLibrary {
public:
    // Keys of the three caption tags, spelt as this FreeImage build stores them.
    static constexpr const char *kCommentKey = "Comment";              // FIMD_COMMENTS
    static constexpr const char *kDescriptionKey = "ImageDescription"; // FIMD_EXIF_MAIN
    static constexpr const char *kIptcCaptionKey = "Caption-Abstract"; // FIMD_IPTC (not "Caption/Abstract")
    static constexpr const char *kOrientationKey = "Orientation";      // FIMD_EXIF_MAIN

    struct CaptionTag {
        FREE_IMAGE_MDMODEL model;
        const char *key;
    };
    // The caption tags, in the order of their caption types (comment, EXIF, IPTC).
    static constexpr CaptionTag kCaptionTags[] = {
        {FIMD_COMMENTS, kCommentKey},
        {FIMD_EXIF_MAIN, kDescriptionKey},
        {FIMD_IPTC, kIptcCaptionKey},
    };

    // A picture the library complained about while it decoded it carries what the library said
    // in this tag: it may be damaged, with a part missing (a truncated JPEG loads with a grey
    // remainder). No format the program saves stores this model, so no output carries it on.
    static constexpr CaptionTag kDamageTag = {FIMD_CUSTOM, "Damage"};

    // While one lives, the library's messages on its thread are collected in it, and printed,
    // until they pass kMaxMessageBytes; later ones are dropped unprinted (a damaged file can make
    // the library complain for every row or every byte). An inner one collects them alone while
    // it lives.
    class MessageCollector {
    public:
        static constexpr std::size_t kMaxMessageBytes = 4096;

        MessageCollector();
        ~MessageCollector();
        MessageCollector(const MessageCollector &) = delete;
        MessageCollector &operator=(const MessageCollector &) = delete;

        const std::vector<std::string> &Messages() const { return messages; }
        // Called by the output-message handler: whether the message is within the allowance.
        bool Add(const char *message);

    private:
        MessageCollector *outer;
        std::vector<std::string> messages;
        std::size_t bytes = 0;
    };

    // Pictures larger than this are refused before their pixels are allocated.
    static constexpr unsigned long long kMaxPixels = 200'000'000ULL;
    // Nor may their bits as decoded take more bytes than this: room for a 100-megapixel photo of
    // 24 bits (a 16-bit-per-channel one of that size is refused).
    static constexpr unsigned long long kMaxBitmapBytes = 320ULL << 20;

    // Whether a picture of that size and depth (rows padded to 32 bits) is within both limits.
    static bool WithinLimits(unsigned long long width, unsigned long long height, unsigned bpp);

    // Installs the output-message handler once; later calls do nothing.
    static void Initialise();

    // The formats the program decodes. Formats outside this list are refused even when the
    // library could read them: several of their loaders crash on damaged files.
    static bool IsAcceptedFormat(FREE_IMAGE_FORMAT format);

    // The text of a caption tag, in UTF-8, or nothing when the bitmap has no such tag.
    // Reads at most the tag's count of bytes and stops at the first NUL; text that is not valid
    // UTF-8 is taken as Windows-1252 (common in IPTC). Never calls FreeImage_TagToString.
    static std::optional<std::string> ReadCaptionTag(FIBITMAP *bitmap, FREE_IMAGE_MDMODEL model,
                                                     const char *key);

    // True when the file's contents are in a format every browser shows in a page (JPEG, PNG,
    // GIF, BMP, WebP, ICO), so that the file can be published as it is; others (TIFF, TGA,
    // PNM, ...) must be published as JPEG. Only those six formats' signature checks look at the
    // file: the library's other checks (the RAW one parses far into a file) never see it. The file
    // is the one already open, so that what is checked is what is then copied.
    static bool IsBrowserPicture(const RegularFile &file);

    // Stores text as an ASCII tag of the model, replacing a tag of that key. False on failure.
    static bool WriteCaptionTag(FIBITMAP *bitmap, FREE_IMAGE_MDMODEL model, const char *key,
                                const std::string &text);

    // Saves a 24-bit colour or 8-bit grey bitmap as JPEG. Its IPTC caption, when it has one, is
    // written in an IPTC block of its own that declares UTF-8 (dataset 1:90, ESC % G), so other
    // tools read back the same text; the library's IPTC writer cannot declare a character set and
    // its other IPTC tags are not written. The file is written as a new one (WriteNewFile): a link
    // in its place is replaced, never written through. False when the file could not be written
    // completely, errno saying why (ENOMEM when it could not be encoded); what held the name
    // before is then left as it was.
    static bool SaveJpeg(FIBITMAP *bitmap, const std::string &path, int quality);

    // The picture as 24-bit colour, for a JPEG or the screen. A picture with alpha (32 bits, or a
    // palette with a transparency table) is composed onto white: a transparent part comes out
    // white, a half-transparent one lighter, as a browser shows it on a white page. A new bitmap
    // with the same metadata, owned by the caller; null when it cannot be made.
    static FIBITMAP *ConvertTo24BitsOnWhite(FIBITMAP *bitmap);
    // Whether the picture has alpha: 32 bits, 16-bit RGBA, or a palette with a transparency table.
    // The loader has made every 32-bit picture whose file declares no alpha opaque, so 32 bits can
    // be taken as alpha here.
    static bool HasAlpha(FIBITMAP *bitmap);

    // `bytes` unchanged when it is valid UTF-8, else each byte taken as a Windows-1252 character
    // (ISO-8859-1 but for 0x80-0x9F, where such text holds its quotes and dashes, not controls).
    static std::string ToUtf8(const std::string &bytes);
};
