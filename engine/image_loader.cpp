#include "engine/image_loader.h"

#include "engine/decode_ahead.h"
#include "engine/picture_decoder.h"
#include "engine/picture_library.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace {

bool WithinPixelLimit(unsigned long long width, unsigned long long height)
{
    return width > 0 && height > 0 && width * height <= PictureLibrary::kMaxPixels;
}

unsigned ReadLe16(const unsigned char *bytes) { return bytes[0] | (bytes[1] << 8); }

// The GIF loader cannot load a header alone, so the first frame's size is read here: a few bytes
// can claim 65535 x 65535 pixels. (The logical screen is not allocated when loading frame 0.)
bool GifWithinPixelLimit(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    std::array<unsigned char, 13> header{};
    if (!in.read(reinterpret_cast<char *>(header.data()), header.size())
        || std::memcmp(header.data(), "GIF", 3) != 0)
        return false;
    if (header[10] & 0x80) // global colour table
        in.ignore(3 << ((header[10] & 7) + 1));
    for (;;) {
        const int block = in.get();
        if (block == 0x2C) { // image descriptor: left, top, width, height
            std::array<unsigned char, 8> frame{};
            return in.read(reinterpret_cast<char *>(frame.data()), frame.size())
                && WithinPixelLimit(ReadLe16(&frame[4]), ReadLe16(&frame[6]));
        }
        if (block != 0x21 || in.get() == EOF) // anything but an extension: no frame to load
            return false;
        for (int size = in.get(); size > 0; size = in.get()) // the extension's sub-blocks
            in.ignore(size);
        if (!in)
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

bool HeaderWithinPixelLimit(FREE_IMAGE_FORMAT format, const char *path,
                            const std::function<void(FIBITMAP *, bool)> &onHeader)
{
    if (format == FIF_GIF)
        return GifWithinPixelLimit(path);
    if (!FreeImage_FIFSupportsNoPixels(format))
        return false;
    FIBITMAP *header = FreeImage_Load(format, path, FIF_LOAD_NOPIXELS);
    if (!header)
        return false;
    const bool fits = WithinPixelLimit(FreeImage_GetWidth(header), FreeImage_GetHeight(header));
    if (fits && onHeader) {
        const std::uint16_t orientation = ExifOrientation(header);
        onHeader(header, orientation >= 5 && orientation <= 8);
    }
    FreeImage_Unload(header);
    return fits;
}

} // namespace

FIBITMAP *LoadImageFile(const char *path)
{
    return DecodeAhead::Shared().Load(path, PictureDecoder::Shared());
}

FIBITMAP *LoadImageFileInProcess(const char *path, const std::function<void(FIBITMAP *, bool)> &onHeader)
{
    PictureLibrary::Initialise();
    if (!path)
        return nullptr;
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path, 0);
    if (format == FIF_UNKNOWN) {
        format = FreeImage_GetFIFFromFilename(path);
        if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format))
            return nullptr;
    }
    if (!PictureLibrary::IsAcceptedFormat(format) || !HeaderWithinPixelLimit(format, path, onHeader))
        return nullptr;
    FIBITMAP *loaded = FreeImage_Load(format, path, 0);
    if (!loaded)
        return nullptr;
    FIBITMAP *upright = ApplyExifOrientation(loaded);
    if (upright != loaded)
        FreeImage_Unload(loaded);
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
