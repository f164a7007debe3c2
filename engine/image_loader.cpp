#include "engine/image_loader.h"

#include "engine/decode_ahead.h"
#include "engine/jpeg_markers.h"
#include "engine/picture_decoder.h"
#include "engine/picture_library.h"
#include "engine/regular_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A picture file opened once: every read of the library goes through this descriptor. Bytes
// past the end of the file (or that cannot be read) read as zeros, so that a loader that uses a
// header it could not fill always sees the same bytes, whatever ran in this process before.
class PictureFile {
public:
    // Opens only a regular file (a link to one counts), without ever waiting on a FIFO.
    explicit PictureFile(const char *path) : file_(path) {}
    PictureFile(const PictureFile &) = delete;
    PictureFile &operator=(const PictureFile &) = delete;

    bool IsOpen() const { return file_.IsOpen(); }

    // The library's reading interface over this file, from its start.
    FreeImageIO *Io()
    {
        position_ = 0;
        return &io_;
    }
    fi_handle Handle() { return this; }

    // Reads `size` bytes at `offset`; false when the file is shorter.
    bool ReadAt(off_t offset, void *buffer, std::size_t size)
    {
        position_ = offset;
        return Read(buffer, size) == size;
    }

    // Skips `size` bytes.
    void Skip(std::size_t size) { position_ += static_cast<off_t>(size); }

    // The file's size in bytes; -1 when it cannot be told.
    off_t Size() const
    {
        if (copy_)
            return static_cast<off_t>(copy_->size());
        struct stat info {};
        return ::fstat(file_.Descriptor(), &info) == 0 ? info.st_size : -1;
    }

    // From here on every read answers from `contents`, a copy of the file made in memory.
    void ReadFrom(std::string contents) { copy_ = std::move(contents); }

    // The next byte, or -1 at the end of the file.
    int Next()
    {
        unsigned char c = 0;
        return Read(&c, 1) == 1 ? c : -1;
    }

private:
    std::size_t Read(void *buffer, std::size_t size)
    {
        std::size_t got = 0;
        auto *bytes = static_cast<unsigned char *>(buffer);
        if (copy_ && position_ >= 0 && static_cast<std::size_t>(position_) < copy_->size()) {
            got = std::min(size, copy_->size() - static_cast<std::size_t>(position_));
            std::memcpy(bytes, copy_->data() + position_, got);
            position_ += static_cast<off_t>(got);
        }
        while (!copy_ && got < size && position_ >= 0) {
            const ssize_t n = ::pread(file_.Descriptor(), bytes + got, size - got, position_);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
            position_ += n;
        }
        if (got < size)
            std::memset(bytes + got, 0, size - got);
        return got;
    }

    static unsigned DLL_CALLCONV ReadProc(void *buffer, unsigned size, unsigned count, fi_handle handle)
    {
        if (size == 0 || count == 0)
            return 0;
        auto *file = static_cast<PictureFile *>(handle);
        const std::size_t wanted = 1ULL * size * count;
        return static_cast<unsigned>(file->Read(buffer, wanted) / size);
    }

    static int DLL_CALLCONV SeekProc(fi_handle handle, long offset, int origin)
    {
        auto *file = static_cast<PictureFile *>(handle);
        off_t base = 0;
        if (origin == SEEK_CUR) {
            base = file->position_;
        } else if (origin == SEEK_END) {
            base = file->Size();
            if (base < 0)
                return -1;
        } else if (origin != SEEK_SET) {
            return -1;
        }
        if (offset < 0 && base < -static_cast<off_t>(offset))
            return -1;
        file->position_ = base + offset;
        return 0;
    }

    static long DLL_CALLCONV TellProc(fi_handle handle)
    {
        return static_cast<long>(static_cast<PictureFile *>(handle)->position_);
    }

    RegularFile file_;
    std::optional<std::string> copy_;
    off_t position_ = 0;
    FreeImageIO io_{ReadProc, nullptr, SeekProc, TellProc};
};

// Bytes of the bits of a bitmap of that size: rows padded to 32 bits.
unsigned long long BitsBytes(unsigned long long width, unsigned long long height, unsigned bpp)
{
    return (width * bpp + 31) / 32 * 4 * height;
}

bool WithinLimits(unsigned long long width, unsigned long long height, unsigned bpp)
{
    return width > 0 && height > 0 && width * height <= PictureLibrary::kMaxPixels
           && BitsBytes(width, height, bpp) <= PictureLibrary::kMaxBitmapBytes;
}

unsigned ReadLe16(const unsigned char *bytes) { return bytes[0] | (bytes[1] << 8); }

// The GIF loader cannot load a header alone, so the first frame's size is read here: a few bytes
// can claim 65535 x 65535 pixels. (The logical screen is not allocated when loading frame 0.)
// Frame 0 loads as 8 bits per pixel.
bool GifWithinLimits(PictureFile &file)
{
    std::array<unsigned char, 13> header{};
    if (!file.ReadAt(0, header.data(), header.size()) || std::memcmp(header.data(), "GIF", 3) != 0)
        return false;
    if (header[10] & 0x80) // global colour table
        file.Skip(3U << ((header[10] & 7) + 1));
    for (;;) {
        const int block = file.Next();
        if (block == 0x2C) { // image descriptor: left, top, width, height
            std::array<unsigned char, 8> frame{};
            for (auto &byte : frame) {
                const int c = file.Next();
                if (c < 0)
                    return false;
                byte = static_cast<unsigned char>(c);
            }
            return WithinLimits(ReadLe16(&frame[4]), ReadLe16(&frame[6]), 8);
        }
        if (block != 0x21 || file.Next() < 0) // anything but an extension: no frame to load
            return false;
        int size;
        while ((size = file.Next()) > 0) // the extension's sub-blocks, up to the empty one
            file.Skip(static_cast<std::size_t>(size));
        if (size < 0)
            return false;
    }
}

std::uint32_t ReadLe32(const unsigned char *bytes)
{
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

void PutLe32(std::string &bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// What a BMP's file header and info header span before the palette, and the most the palette
// can take: enough of a file to lay out its head again.
constexpr std::size_t kBmpFileHeaderBytes = 14;
constexpr std::size_t kBmpStartBytes = kBmpFileHeaderBytes + 124 + 256 * 4;

// A BMP with the 108-byte (V4) or 124-byte (V5) info header, which this build of the library
// refuses, laid out again for the 40-byte header it reads.
struct BasicBmp {
    std::string head;             // file header, 40-byte info header, bit-field masks, palette
    std::uint32_t pixelsAt = 0;   // where the pixel data starts in the file
    std::uint64_t pixelBytes = 0; // how much of it follows the head
    bool alpha = false;           // the bit-field masks hold an alpha channel
};

// The layout for a BMP whose first bytes (kBmpStartBytes of them, or all of a shorter file) are
// `start` and whose size is `fileBytes`. The masks are kept (the red, green and blue ones after
// the header, as the 40-byte header has them); colour space, gamma and profile are dropped;
// everything from the pixel data on is copied, up to what the picture can use. Nothing when the
// file has another header, is beyond the picture limits or has an offset outside the file.
std::optional<BasicBmp> BasicBmpLayout(const std::string &start, std::uint64_t fileBytes)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(start.data());
    if (start.size() < kBmpFileHeaderBytes + 4 || bytes[0] != 'B' || bytes[1] != 'M')
        return std::nullopt;
    const std::uint32_t headerBytes = ReadLe32(bytes + 14);
    if ((headerBytes != 108 && headerBytes != 124) || start.size() < kBmpFileHeaderBytes + headerBytes)
        return std::nullopt;
    const auto width = static_cast<std::int32_t>(ReadLe32(bytes + 18));
    const auto height = static_cast<std::int32_t>(ReadLe32(bytes + 22)); // below 0: top down
    const unsigned bpp = ReadLe16(bytes + 28);
    std::uint32_t compression = ReadLe32(bytes + 30);
    const std::uint32_t colours = ReadLe32(bytes + 46);
    const std::uint64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
    if (width <= 0 || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        || !WithinLimits(static_cast<unsigned long long>(width), rows, bpp))
        return std::nullopt;

    BasicBmp layout;
    std::uint64_t mostPixelBytes = BitsBytes(static_cast<unsigned long long>(width), rows, bpp);
    enum : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };
    // A run-length code takes at most two bytes a pixel, and each row ends in two more.
    if (compression == kRle8 || compression == kRle4)
        mostPixelBytes = 2ULL * (static_cast<std::uint64_t>(width) + 1) * rows + 2;
    else if (compression == kAlphaBitFields)
        compression = kBitFields; // the alpha mask has no place after the 40-byte header
    else if (compression != kRgb && compression != kBitFields)
        return std::nullopt;
    const bool bitFields = compression == kBitFields;
    layout.alpha = bitFields && ReadLe32(bytes + 66) != 0;

    const std::uint64_t paletteColours = bpp > 8 ? 0 : colours == 0 ? 1U << bpp : colours;
    const std::uint64_t paletteAt = kBmpFileHeaderBytes + headerBytes;
    const std::uint64_t paletteEnd = paletteAt + 4 * paletteColours;
    layout.pixelsAt = ReadLe32(bytes + 10);
    if (paletteColours > 256 || paletteEnd > start.size() || layout.pixelsAt < paletteEnd
        || layout.pixelsAt > fileBytes)
        return std::nullopt;
    layout.pixelBytes = std::min(fileBytes - layout.pixelsAt, mostPixelBytes);

    std::string &head = layout.head;
    head.assign(start, 0, kBmpFileHeaderBytes + 40); // width to colours used are kept as they are
    PutLe32(head, 14, 40);
    PutLe32(head, 30, compression);
    if (bpp > 8) { // a palette there only helps to reduce colours: it is left out
        PutLe32(head, 46, 0);
        PutLe32(head, 50, 0);
    }
    if (bitFields)
        head.append(start, kBmpFileHeaderBytes + 40, 12); // red, green and blue masks
    head.append(start, paletteAt, paletteEnd - paletteAt);
    PutLe32(head, 10, static_cast<std::uint32_t>(head.size()));
    PutLe32(head, 2,
            static_cast<std::uint32_t>(std::min<std::uint64_t>(head.size() + layout.pixelBytes, UINT32_MAX)));
    return layout;
}

// For a BMP with the 108- or 124-byte header: `file` reads from then on from a copy in memory
// with the 40-byte header, and the answer is its layout. Nothing, and `file` unchanged, for any
// other file.
std::optional<BasicBmp> ReadThroughBasicBmpHeader(PictureFile &file)
{
    const off_t size = file.Size();
    if (size < 0)
        return std::nullopt;
    std::string start(std::min<std::uint64_t>(kBmpStartBytes, static_cast<std::uint64_t>(size)), '\0');
    file.ReadAt(0, start.data(), start.size());
    std::optional<BasicBmp> layout = BasicBmpLayout(start, static_cast<std::uint64_t>(size));
    if (!layout)
        return std::nullopt;
    std::string copy = std::move(layout->head);
    const std::size_t headBytes = copy.size();
    copy.resize(headBytes + layout->pixelBytes);
    file.ReadAt(layout->pixelsAt, copy.data() + headBytes, layout->pixelBytes);
    file.ReadFrom(std::move(copy));
    return layout;
}

// A 32-bit BMP's fourth byte is alpha when the masks of its header say so. The older headers
// cannot say so; there it counts as alpha unless it is 0 everywhere, which is what writers put in
// the padding byte of a 32-bit picture without alpha.
bool BmpHasAlpha(FIBITMAP *bitmap, const std::optional<BasicBmp> &layout)
{
    if (layout)
        return layout->alpha;
    const unsigned width = FreeImage_GetWidth(bitmap), height = FreeImage_GetHeight(bitmap);
    for (unsigned y = 0; y < height; ++y) {
        const BYTE *row = FreeImage_GetScanLine(bitmap, static_cast<int>(y));
        for (unsigned x = 0; x < width; ++x)
            if (row[4 * x + FI_RGBA_ALPHA] != 0)
                return true;
    }
    return false;
}

void MakeOpaque(FIBITMAP *bitmap)
{
    const unsigned width = FreeImage_GetWidth(bitmap), height = FreeImage_GetHeight(bitmap);
    for (unsigned y = 0; y < height; ++y) {
        BYTE *row = FreeImage_GetScanLine(bitmap, static_cast<int>(y));
        for (unsigned x = 0; x < width; ++x)
            row[4 * x + FI_RGBA_ALPHA] = 0xFF;
    }
    FreeImage_SetTransparent(bitmap, FALSE);
}

// Whether the library, reading the JPEG's markers, meets no more scans and kept segments than
// any writer puts in a file (WalkJpegMarkers).
bool JpegWithinLimits(PictureFile &file)
{
    const off_t size = file.Size();
    const auto bytesAt = [&file](std::uint64_t offset, unsigned char *buffer, std::size_t bytes) {
        file.ReadAt(static_cast<off_t>(offset), buffer, bytes);
    };
    return WalkJpegMarkers(bytesAt, size > 0 ? static_cast<std::uint64_t>(size) : 0) == JpegMarkers::Readable;
}

// The EXIF orientation when it is stored as a SHORT with a count of at least 1, else 0.
std::uint16_t ExifOrientation(FIBITMAP *bitmap)
{
    if (FirstMetadataModel(bitmap, FIMD_EXIF_MAIN) != FIMD_EXIF_MAIN)
        return 0;
    FITAG *tag = nullptr;
    if (!FreeImage_GetMetadata(FIMD_EXIF_MAIN, bitmap, PictureLibrary::kOrientationKey, &tag) || !tag)
        return 0;
    const void *value = FreeImage_GetTagValue(tag);
    if (FreeImage_GetTagType(tag) != FIDT_SHORT || FreeImage_GetTagCount(tag) < 1
        || FreeImage_GetTagLength(tag) < sizeof(std::uint16_t) || !value)
        return 0;
    std::uint16_t orientation = 0;
    std::memcpy(&orientation, value, sizeof orientation);
    return orientation;
}

// Whether the header's size is within the limits; `width` x `height` receive the stored size
// (for a GIF, 0 x 0: it is not read).
bool HeaderWithinLimits(FREE_IMAGE_FORMAT format, PictureFile &file, unsigned &width, unsigned &height)
{
    width = height = 0;
    if (format == FIF_GIF)
        return GifWithinLimits(file);
    if (!FreeImage_FIFSupportsNoPixels(format))
        return false;
    const BitmapPtr header(FreeImage_LoadFromHandle(format, file.Io(), file.Handle(), FIF_LOAD_NOPIXELS));
    if (!header)
        return false;
    width = FreeImage_GetWidth(header.get());
    height = FreeImage_GetHeight(header.get());
    return WithinLimits(width, height, FreeImage_GetBPP(header.get()));
}

// Load flags that have the JPEG loader decode a width x height picture at 1/8, 1/4 or 1/2 scale:
// the smallest scale whose picture still covers the box turned either way (libjpeg rounds a
// scaled side up); 0 for full scale. The loader takes the scale from the longer side divided by
// the size in the flags' upper half: 4000 x 3000 for a 214 x 160 box asks for 500, which gives
// 1/8 and 500 x 375.
int JpegPreviewFlags(unsigned width, unsigned height, unsigned boxWidth, unsigned boxHeight)
{
    if (boxWidth == 0 || boxHeight == 0)
        return 0;
    const unsigned covered = std::max(boxWidth, boxHeight);
    for (const unsigned scale : {8U, 4U, 2U}) {
        const unsigned asked = std::max(width, height) / scale;
        if ((std::min(width, height) + scale - 1) / scale >= covered && asked <= 0x7FFFU)
            return static_cast<int>(asked << 16);
    }
    return 0;
}

// What the library said of the pixels, "; " between messages. Of a JPEG only libjpeg's warnings
// of corrupt or missing data count: its loader also decodes the EXIF thumbnail and complains when
// it cannot (a sound picture whose thumbnail offset is wrong, say), which is no damage to the
// picture.
std::string DamageNote(FREE_IMAGE_FORMAT format, const std::vector<std::string> &messages)
{
    std::string note;
    for (const std::string &message : messages)
        if (format != FIF_JPEG || message.starts_with("Premature end of JPEG file")
            || message.starts_with("Corrupt JPEG data"))
            note += (note.empty() ? "" : "; ") + message;
    return note;
}

BYTE ClampToByte(float value)
{
    // NaN and values below 0 give 0; values from 1 up give 255.
    return value > 0.0F ? static_cast<BYTE>(std::min(value, 1.0F) * 255.0F + 0.5F) : 0;
}

// Floating-point pictures (0 black, 1 white) as 8-bit grey, 24 or 32 bits: the library has no
// conversion of its own for colour ones.
FIBITMAP *ConvertFloatTo8BitsPerChannel(FIBITMAP *bitmap)
{
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
    const unsigned channels = type == FIT_FLOAT ? 1 : type == FIT_RGBF ? 3 : 4;
    const unsigned width = FreeImage_GetWidth(bitmap), height = FreeImage_GetHeight(bitmap);
    FIBITMAP *converted =
        FreeImage_Allocate(static_cast<int>(width), static_cast<int>(height), static_cast<int>(8 * channels),
                           FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    if (!converted)
        return nullptr;
    if (channels == 1) {
        RGBQUAD *palette = FreeImage_GetPalette(converted);
        for (unsigned i = 0; i < 256; ++i)
            palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = static_cast<BYTE>(i);
    }
    // The float pixels' channels are red, green, blue(, alpha); a bitmap's bytes follow FI_RGBA_*.
    const unsigned order[4] = {FI_RGBA_RED, FI_RGBA_GREEN, FI_RGBA_BLUE, FI_RGBA_ALPHA};
    for (unsigned y = 0; y < height; ++y) {
        const auto *in = reinterpret_cast<const float *>(FreeImage_GetScanLine(bitmap, static_cast<int>(y)));
        BYTE *out = FreeImage_GetScanLine(converted, static_cast<int>(y));
        for (unsigned x = 0; x < width; ++x, in += channels, out += channels)
            for (unsigned c = 0; c < channels; ++c)
                out[channels == 1 ? 0 : order[c]] = ClampToByte(in[c]);
    }
    return converted;
}

// Pictures of more than 8 bits per channel as 8-bit grey, 24 or 32 bits, the forms the program
// scales and saves; the same bitmap when it is one of those already, null when it cannot be done.
FIBITMAP *ConvertTo8BitsPerChannel(FIBITMAP *bitmap)
{
    FIBITMAP *converted = nullptr;
    switch (FreeImage_GetImageType(bitmap)) {
    case FIT_BITMAP:
        return bitmap;
    case FIT_UINT16:
        converted = FreeImage_ConvertTo8Bits(bitmap); // the high byte
        break;
    case FIT_RGB16:
        converted = FreeImage_ConvertTo24Bits(bitmap);
        break;
    case FIT_RGBA16:
        converted = FreeImage_ConvertTo32Bits(bitmap);
        break;
    case FIT_FLOAT:
    case FIT_RGBF:
    case FIT_RGBAF:
        converted = ConvertFloatTo8BitsPerChannel(bitmap);
        break;
    default: // signed, 32-bit, double and complex samples: their range is stretched to 0-255
        converted = FreeImage_ConvertToStandardType(bitmap, TRUE);
        break;
    }
    if (converted) {
        FreeImage_CloneMetadata(converted, bitmap);
        FreeImage_SetDotsPerMeterX(converted, FreeImage_GetDotsPerMeterX(bitmap));
        FreeImage_SetDotsPerMeterY(converted, FreeImage_GetDotsPerMeterY(bitmap));
    }
    return converted;
}

} // namespace

FIBITMAP *LoadImageFile(const char *path)
{
    return DecodeAhead::Shared().Load(path, PictureDecoder::Shared());
}

FIBITMAP *LoadPreviewFile(const char *path, unsigned boxWidth, unsigned boxHeight, unsigned &fullWidth,
                          unsigned &fullHeight)
{
    return PictureDecoder::Shared().LoadPreview(path, boxWidth, boxHeight, fullWidth, fullHeight);
}

FIBITMAP *LoadImageFileInProcess(const char *path)
{
    unsigned fullWidth = 0, fullHeight = 0;
    return LoadPreviewFileInProcess(path, 0, 0, fullWidth, fullHeight);
}

FIBITMAP *LoadPreviewFileInProcess(const char *path, unsigned boxWidth, unsigned boxHeight,
                                   unsigned &fullWidth, unsigned &fullHeight)
{
    fullWidth = fullHeight = 0;
    PictureLibrary::Initialise();
    if (!path)
        return nullptr;
    PictureFile file(path);
    if (!file.IsOpen())
        return nullptr;
    FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromHandle(file.Io(), file.Handle(), 0);
    if (format == FIF_UNKNOWN) {
        format = FreeImage_GetFIFFromFilename(path);
        if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format))
            return nullptr;
    }
    if (!PictureLibrary::IsAcceptedFormat(format) || (format == FIF_JPEG && !JpegWithinLimits(file)))
        return nullptr;
    unsigned storedWidth = 0, storedHeight = 0;
    bool withinLimits = HeaderWithinLimits(format, file, storedWidth, storedHeight);
    std::optional<BasicBmp> basicBmp;
    if (!withinLimits && format == FIF_BMP && (basicBmp = ReadThroughBasicBmpHeader(file)))
        withinLimits = HeaderWithinLimits(format, file, storedWidth, storedHeight);
    if (!withinLimits)
        return nullptr;
    const int flags =
        format == FIF_JPEG ? JpegPreviewFlags(storedWidth, storedHeight, boxWidth, boxHeight) : 0;
    PictureLibrary::MessageCollector messages;
    BitmapPtr loaded(FreeImage_LoadFromHandle(format, file.Io(), file.Handle(), flags));
    if (!loaded || !FreeImage_HasPixels(loaded.get()))
        return nullptr;
    // The library complains of a picture it loaded only in part, such as a truncated JPEG.
    const auto &damage = PictureLibrary::kDamageTag;
    const std::string note = DamageNote(format, messages.Messages());
    if (!note.empty() && !PictureLibrary::WriteCaptionTag(loaded.get(), damage.model, damage.key, note))
        return nullptr;
    if (format == FIF_BMP && FreeImage_GetBPP(loaded.get()) == 32 && !BmpHasAlpha(loaded.get(), basicBmp))
        MakeOpaque(loaded.get());
    FIBITMAP *standard = ConvertTo8BitsPerChannel(loaded.get());
    if (standard != loaded.get())
        loaded.reset(standard); // the wide original is freed before the turn needs room
    if (!loaded)
        return nullptr;
    // Orientations 5 to 8 turn the picture by a quarter: its sides change places.
    const std::uint16_t orientation = ExifOrientation(loaded.get());
    const bool quarterTurn = orientation >= 5 && orientation <= 8;
    FIBITMAP *upright = ApplyExifOrientation(loaded.get());
    if (upright == loaded.get())
        upright = loaded.release();
    if (!upright)
        return nullptr;
    fullWidth = FreeImage_GetWidth(upright);
    fullHeight = FreeImage_GetHeight(upright);
    if (flags != 0) {
        fullWidth = quarterTurn ? storedHeight : storedWidth;
        fullHeight = quarterTurn ? storedWidth : storedHeight;
    }
    return upright;
}

FIBITMAP *ApplyExifOrientation(FIBITMAP *bitmap)
{
    // Angles are counter-clockwise. 5 and 7 mirror top to bottom first, which makes them the
    // turns about the main and the other diagonal.
    switch (ExifOrientation(bitmap)) {
    case 2:
        FreeImage_FlipHorizontal(bitmap);
        return bitmap;
    case 3:
        return FreeImage_Rotate(bitmap, 180);
    case 4:
        FreeImage_FlipVertical(bitmap);
        return bitmap;
    case 5:
        FreeImage_FlipVertical(bitmap);
        return FreeImage_Rotate(bitmap, 270);
    case 6:
        return FreeImage_Rotate(bitmap, 270);
    case 7:
        FreeImage_FlipVertical(bitmap);
        return FreeImage_Rotate(bitmap, 90);
    case 8:
        return FreeImage_Rotate(bitmap, 90);
    default:
        return bitmap;
    }
}

int FirstMetadataModel(FIBITMAP *bitmap, int firstModel)
{
    if (!bitmap)
        return FIMD_CUSTOM;
    for (int model = firstModel; model < FIMD_CUSTOM; ++model)
        if (FreeImage_GetMetadataCount(static_cast<FREE_IMAGE_MDMODEL>(model), bitmap) != 0)
            return model;
    return FIMD_CUSTOM;
}
