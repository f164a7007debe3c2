#include "engine/picture_library.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <iterator>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

#include "engine/regular_file.h"
#include "engine/safe_save.h"
#include "engine/string_utils.h"

namespace {

// The innermost collector of this thread, if any.
thread_local PictureLibrary::MessageCollector *currentCollector = nullptr;

void DLL_CALLCONV ReportLibraryMessage(FREE_IMAGE_FORMAT format, const char *message)
{
    // The library never prints on its own; its complaints help a developer reading stderr, and a
    // collector passes them on with the picture. Past a collector's allowance a message costs
    // nothing: a damaged file can make the library complain hundreds of thousands of times.
    if (currentCollector && !currentCollector->Add(message ? message : ""))
        return;
    const char *name = format == FIF_UNKNOWN ? nullptr : FreeImage_GetFormatFromFIF(format);
    std::string line = "FreeImage";
    if (name)
        line.append(" (").append(name).append(")");
    line.append(": ").append(message ? message : "").append("\n");
    std::clog << line;
}

bool IsValidUtf8(const std::string &bytes)
{
    std::uint32_t c;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = DecodeUtf8(bytes, i, c);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

const FREE_IMAGE_FORMAT kBrowserFormats[] = {FIF_JPEG, FIF_PNG, FIF_GIF, FIF_BMP, FIF_WEBP, FIF_ICO};

struct TagDeleter {
    void operator()(FITAG *tag) const { FreeImage_DeleteTag(tag); }
};

struct MemoryDeleter {
    void operator()(FIMEMORY *memory) const { FreeImage_CloseMemory(memory); }
};

void AppendBigEndian(std::string &out, std::uint32_t value, int bytes)
{
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

// One IPTC dataset: tag marker, record, dataset number, 16-bit length, data.
void AppendDataset(std::string &out, int record, int dataset, std::string_view data)
{
    out += '\x1C';
    out += static_cast<char>(record);
    out += static_cast<char>(dataset);
    AppendBigEndian(out, static_cast<std::uint32_t>(data.size()), 2);
    out += data;
}

// The APP13 segment that carries an IPTC block with the caption in UTF-8: envelope version,
// coded character set ESC % G (UTF-8), application version, caption (2:120), wrapped in the
// Photoshop resource 0x0404 that JPEG readers look for. A caption longer than a plain dataset
// holds is cut at a character boundary.
std::string IptcCaptionSegment(std::string caption)
{
    constexpr std::size_t kMaxDataset = 0x7FFF;
    if (caption.size() > kMaxDataset) {
        std::size_t cut = kMaxDataset;
        while (cut > 0 && (static_cast<unsigned char>(caption[cut]) & 0xC0) == 0x80)
            --cut;
        caption.resize(cut);
    }
    std::string iptc;
    AppendDataset(iptc, 1, 0, std::string_view("\0\x04", 2));
    AppendDataset(iptc, 1, 90, "\x1B%G");
    AppendDataset(iptc, 2, 0, std::string_view("\0\x04", 2));
    AppendDataset(iptc, 2, 120, caption);

    std::string segment("Photoshop 3.0", 14); // with its NUL
    segment += "8BIM";
    AppendBigEndian(segment, 0x0404, 2);
    AppendBigEndian(segment, 0, 2); // an empty name, padded to an even length
    AppendBigEndian(segment, static_cast<std::uint32_t>(iptc.size()), 4);
    segment += iptc;
    if (iptc.size() % 2 != 0)
        segment += '\0';
    std::string marker("\xFF\xED", 2);
    AppendBigEndian(marker, static_cast<std::uint32_t>(segment.size() + 2), 2);
    return marker + segment;
}

} // namespace

bool PictureLibrary::WithinLimits(unsigned long long width, unsigned long long height, unsigned bpp)
{
    return width > 0 && height > 0 && width * height <= kMaxPixels
           && (width * bpp + 31) / 32 * 4 * height <= kMaxBitmapBytes;
}

PictureLibrary::MessageCollector::MessageCollector() : outer(std::exchange(currentCollector, this)) {}

PictureLibrary::MessageCollector::~MessageCollector() { currentCollector = outer; }

bool PictureLibrary::MessageCollector::Add(const char *message)
{
    if (bytes >= kMaxMessageBytes)
        return false;
    const std::size_t size = std::strlen(message);
    bytes += std::max<std::size_t>(size, 1); // an empty message counts too
    if (size > 0)
        messages.emplace_back(message, size);
    return true;
}

void PictureLibrary::Initialise()
{
    static std::once_flag once;
    std::call_once(once, [] {
        FreeImage_SetOutputMessage(ReportLibraryMessage);
        // The run's workers are new threads, one per picture, and glibc gives threads malloc
        // arenas of their own, each keeping the freed scaling buffers of its last picture: tens
        // of megabytes in all. One arena bounds what is kept, and freed blocks are still reused,
        // which costs far less here than faulting in fresh pages for every picture.
        mallopt(M_ARENA_MAX, 1);
    });
}

bool PictureLibrary::IsAcceptedFormat(FREE_IMAGE_FORMAT format)
{
    switch (format) {
    case FIF_BMP:
    case FIF_ICO:
    case FIF_JPEG:
    case FIF_PNG:
    case FIF_GIF:
    case FIF_TIFF:
    case FIF_TARGA:
    case FIF_WEBP:
    case FIF_PBM:
    case FIF_PBMRAW:
    case FIF_PGM:
    case FIF_PGMRAW:
    case FIF_PPM:
    case FIF_PPMRAW:
        return true;
    default:
        return false;
    }
}

bool PictureLibrary::IsBrowserPicture(const RegularFile &file)
{
    // The library opens the name once per format: this name reopens the checked file itself.
    const std::string name = file.OpenedName();
    return file.IsOpen()
           && std::any_of(std::begin(kBrowserFormats), std::end(kBrowserFormats),
                          [&name](FREE_IMAGE_FORMAT format) {
                              return FreeImage_Validate(format, name.c_str()) == TRUE;
                          });
}

std::optional<std::string> PictureLibrary::ReadCaptionTag(FIBITMAP *bitmap, FREE_IMAGE_MDMODEL model,
                                                          const char *key)
{
    FITAG *tag = nullptr;
    if (!bitmap || !FreeImage_GetMetadata(model, bitmap, key, &tag) || !tag)
        return std::nullopt;
    const auto *value = static_cast<const char *>(FreeImage_GetTagValue(tag));
    if (!value)
        return std::string();
    // The value buffer holds the tag's length in bytes; some writers count the NUL, some do not.
    const std::size_t limit = std::min<std::size_t>(FreeImage_GetTagCount(tag), FreeImage_GetTagLength(tag));
    return ToUtf8(std::string(value, strnlen(value, limit)));
}

bool PictureLibrary::WriteCaptionTag(FIBITMAP *bitmap, FREE_IMAGE_MDMODEL model, const char *key,
                                     const std::string &text)
{
    std::unique_ptr<FITAG, TagDeleter> tag(FreeImage_CreateTag());
    if (!bitmap || !tag)
        return false;
    // Stored with its NUL, as the library's own readers store ASCII tags.
    const auto size = static_cast<DWORD>(text.size() + 1);
    return FreeImage_SetTagKey(tag.get(), key) && FreeImage_SetTagType(tag.get(), FIDT_ASCII)
           && FreeImage_SetTagCount(tag.get(), size) && FreeImage_SetTagLength(tag.get(), size)
           && FreeImage_SetTagValue(tag.get(), text.c_str())
           && FreeImage_SetMetadata(model, bitmap, key, tag.get());
}

bool PictureLibrary::SaveJpeg(FIBITMAP *bitmap, const std::string &path, int quality)
{
    const std::optional<std::string> caption = ReadCaptionTag(bitmap, FIMD_IPTC, kIptcCaptionKey);
    // The library would write the caption again, without a character set.
    if (caption)
        FreeImage_SetMetadata(FIMD_IPTC, bitmap, nullptr, nullptr);
    std::unique_ptr<FIMEMORY, MemoryDeleter> memory(FreeImage_OpenMemory());
    const bool encoded = memory && FreeImage_SaveToMemory(FIF_JPEG, bitmap, memory.get(), quality);
    if (caption)
        WriteCaptionTag(bitmap, FIMD_IPTC, kIptcCaptionKey, *caption);
    BYTE *data = nullptr;
    DWORD size = 0;
    if (!encoded || !FreeImage_AcquireMemory(memory.get(), &data, &size) || size < 4) {
        errno = ENOMEM; // the encoder fails on a 24-bit or grey bitmap only for want of memory
        return false;
    }
    const std::string_view jpeg(reinterpret_cast<const char *>(data), size);

    // The IPTC segment goes after the start of image and the JFIF header, where readers expect it.
    std::size_t at = 2;
    if (jpeg.substr(2, 2) == "\xFF\xE0" && size >= 6)
        at = std::min<std::size_t>(
            size, 4 + ((static_cast<unsigned char>(jpeg[4]) << 8) | static_cast<unsigned char>(jpeg[5])));
    // Every write is checked (a full disk): a file not written whole never takes the name.
    return WriteNewFile(path, [&](int fd) {
        return WriteWhole(fd, jpeg.substr(0, at))
               && (!caption || WriteWhole(fd, IptcCaptionSegment(*caption)))
               && WriteWhole(fd, jpeg.substr(at));
    });
}

std::string PictureLibrary::ToUtf8(const std::string &bytes)
{
    if (IsValidUtf8(bytes))
        return bytes;
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes)
        AppendUtf8(text, Windows1252Character(static_cast<unsigned char>(c)));
    return text;
}

bool PictureLibrary::HasAlpha(FIBITMAP *bitmap)
{
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
    const unsigned bpp = FreeImage_GetBPP(bitmap);
    return (type == FIT_BITMAP && bpp == 32) || type == FIT_RGBA16
           || (type == FIT_BITMAP && bpp <= 8 && FreeImage_IsTransparent(bitmap));
}

FIBITMAP *PictureLibrary::ConvertTo24BitsOnWhite(FIBITMAP *bitmap)
{
    if (!HasAlpha(bitmap))
        return FreeImage_ConvertTo24Bits(bitmap);
    const bool rgba = FreeImage_GetImageType(bitmap) == FIT_BITMAP && FreeImage_GetBPP(bitmap) == 32;
    // Through 32 bits every palette is taken, its transparency table as alpha.
    const BitmapPtr converted(rgba ? nullptr : FreeImage_ConvertTo32Bits(bitmap));
    FIBITMAP *withAlpha = rgba ? bitmap : converted.get();
    if (!withAlpha)
        return nullptr;
    const unsigned width = FreeImage_GetWidth(withAlpha), height = FreeImage_GetHeight(withAlpha);
    FIBITMAP *composed = FreeImage_Allocate(static_cast<int>(width), static_cast<int>(height), 24,
                                            FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    if (!composed)
        return nullptr;
    // c over white at alpha a is (c * a + 255 * (255 - a)) / 255, rounded: red at half alpha
    // (128) gives 255 and 127. (The library's own composing divides by 256, a level too dark.)
    for (unsigned y = 0; y < height; ++y) {
        const BYTE *in = FreeImage_GetScanLine(withAlpha, static_cast<int>(y));
        BYTE *out = FreeImage_GetScanLine(composed, static_cast<int>(y));
        for (unsigned x = 0; x < width; ++x, in += 4, out += 3) {
            const unsigned alpha = in[FI_RGBA_ALPHA], white = 255 * (255 - alpha) + 127;
            out[FI_RGBA_RED] = static_cast<BYTE>((in[FI_RGBA_RED] * alpha + white) / 255);
            out[FI_RGBA_GREEN] = static_cast<BYTE>((in[FI_RGBA_GREEN] * alpha + white) / 255);
            out[FI_RGBA_BLUE] = static_cast<BYTE>((in[FI_RGBA_BLUE] * alpha + white) / 255);
        }
    }
    FreeImage_CloneMetadata(composed, bitmap);
    FreeImage_SetDotsPerMeterX(composed, FreeImage_GetDotsPerMeterX(bitmap));
    FreeImage_SetDotsPerMeterY(composed, FreeImage_GetDotsPerMeterY(bitmap));
    return composed;
}
