// Picture loading: the one way the program decodes a picture file, upright by its EXIF orientation.
#pragma once

#include <FreeImage.h>

// Decodes the picture in the shared decoder process (PictureDecoder), so that a file that crashes
// the library costs only that picture, or takes it from DecodeAhead::Shared() when it was decoded
// ahead from the file as it still is. The answer is owned by the caller (FreeImage_Unload) and
// carries, of all metadata, only the "Comment", "ImageDescription" and "Caption-Abstract" tags,
// and PictureLibrary::kDamageTag when the library complained while it decoded the picture; null
// when the picture cannot be loaded. Thread-safe; meant for the user-interface thread.
FIBITMAP *LoadImageFile(const char *path);

// As LoadImageFile, for a preview in a box of boxWidth x boxHeight pixels: a JPEG comes decoded
// at 1/2, 1/4 or 1/8 scale when that still covers the box whichever way the picture is turned;
// other formats, and pictures too small to reduce, come at full size. `fullWidth` x `fullHeight`
// receive the upright picture's size at full scale (0 x 0 when it cannot be loaded). Always
// decoded in the shared decoder: nothing decoded ahead for the run is taken.
FIBITMAP *LoadPreviewFile(const char *path, unsigned boxWidth, unsigned boxHeight, unsigned &fullWidth,
                          unsigned &fullHeight);

// The decoding itself, in this process: only a regular file, opened without waiting; format from
// the contents, else from the name; only accepted formats; pictures above PictureLibrary's pixel
// or byte limit refused from their header; bytes past the end of the file read as zeros; more than
// 8 bits per channel brought down to 8-bit grey, 24 or 32 bits; a 32-bit picture made opaque unless
// its file declares alpha (or, where the format cannot say, its fourth byte is not 0 everywhere);
// BMPs the library would read wrongly rewritten or refused (engine/bmp_rewrite); a JPEG or WebP
// read so that the library decodes no thumbnail inside it and no EXIF directory past IFD0
// (engine/jpeg_markers, engine/exif_block); turned upright; what the library said while it decoded the pixels
// in PictureLibrary::kDamageTag, of which it prints only the first few kilobytes. Unsafe on hostile files:
// only the decoder process and benchmarks call it.
FIBITMAP *LoadImageFileInProcess(const char *path);
// The same for a preview in a box of boxWidth x boxHeight pixels (LoadPreviewFile).
FIBITMAP *LoadPreviewFileInProcess(const char *path, unsigned boxWidth, unsigned boxHeight,
                                   unsigned &fullWidth, unsigned &fullHeight);

// The same bitmap (possibly mirrored in place), a new turned bitmap (the caller then frees the
// old one) or null when a turn failed. Reads "Orientation" only as a SHORT with a count of 1 or more.
FIBITMAP *ApplyExifOrientation(FIBITMAP *bitmap);

// The first metadata model from `firstModel` up to 9 that holds a tag; 10 when there is none,
// when the bitmap is null or when `firstModel` is 10 or more.
int FirstMetadataModel(FIBITMAP *bitmap, int firstModel);
