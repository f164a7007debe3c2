#include "engine/image_loader.h"

#include "engine/decode_ahead.h"
#include "engine/picture_decoder.h"
#include "engine/picture_library.h"
#include "engine/regular_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct BitmapDeleter {
    void operator()(FIBITMAP *bitmap) const { FreeImage_Unload(bitmap); }
};
using BitmapPtr = std::unique_ptr<FIBITMAP, BitmapDeleter>;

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
        while (got < size && position_ >= 0) {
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
            struct stat info {};
            if (::fstat(file->file_.Descriptor(), &info) != 0)
                return -1;
            base = info.st_size;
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
    unsigned storedWidth = 0, storedHeight = 0;
    if (!PictureLibrary::IsAcceptedFormat(format)
        || !HeaderWithinLimits(format, file, storedWidth, storedHeight))
        return nullptr;
    const int flags =
        format == FIF_JPEG ? JpegPreviewFlags(storedWidth, storedHeight, boxWidth, boxHeight) : 0;
    BitmapPtr loaded(FreeImage_LoadFromHandle(format, file.Io(), file.Handle(), flags));
    if (!loaded || !FreeImage_HasPixels(loaded.get()))
        return nullptr;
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
