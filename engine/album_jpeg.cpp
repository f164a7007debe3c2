/*
 * Saves any bitmap as an album JPEG. A 24-bit colour bitmap, or an 8-bit grey one with no
 * transparent entries, is saved as it is; anything else is first converted to 24 bits on white.
 * The EXIF blocks are stripped before the save.
 */
#include "engine/album_jpeg.h"

#include <cerrno>

#include "engine/picture_library.h"

bool JpegCanTake(FIBITMAP *bitmap)
{
    if (FreeImage_GetImageType(bitmap) != FIT_BITMAP)
        return false;
    const unsigned bpp = FreeImage_GetBPP(bitmap);
    // Grey with transparent entries is composed onto white first.
    return bpp == 24
           || (bpp == 8 && FreeImage_GetColorType(bitmap) == FIC_MINISBLACK
               && !FreeImage_IsTransparent(bitmap));
}

FIBITMAP *ConvertForJpeg(FIBITMAP *bitmap)
{
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
    if (type == FIT_BITMAP || type == FIT_RGB16 || type == FIT_RGBA16)
        return PictureLibrary::ConvertTo24BitsOnWhite(bitmap);
    // Float, 16-bit grey and other non-standard types are first scaled to a standard 8-bit type;
    // BitmapPtr frees that intermediate once the 24-bit copy exists.
    const BitmapPtr standard(FreeImage_ConvertToStandardType(bitmap, TRUE));
    return standard ? PictureLibrary::ConvertTo24BitsOnWhite(standard.get()) : nullptr;
}

bool SaveAlbumJpeg(FIBITMAP *bitmap, const std::string &path, int quality)
{
    const bool direct = JpegCanTake(bitmap);
    // Stays null when the bitmap is saved directly, so only a converted copy is freed here and the
    // caller's bitmap is never unloaded.
    const BitmapPtr converted(direct ? nullptr : ConvertForJpeg(bitmap));
    if (!direct && !converted) {
        errno = ENOMEM; // the library's conversions fail only for want of memory
        return false;
    }
    FIBITMAP *toSave = direct ? bitmap : converted.get();
    // On a direct save these calls strip the metadata from the caller's own bitmap.
    FreeImage_SetMetadata(FIMD_EXIF_RAW, toSave, nullptr, nullptr);
    FreeImage_SetMetadata(FIMD_EXIF_MAIN, toSave, "Orientation", nullptr);
    return PictureLibrary::SaveJpeg(toSave, path, quality);
}
