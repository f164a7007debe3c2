// Picture loading: the one way the program decodes a picture file, upright by its EXIF orientation.
#pragma once

#include <FreeImage.h>

#include <functional>

// Decodes the picture in the shared decoder process (PictureDecoder), so that a file that crashes
// the library costs only that picture, or takes it from DecodeAhead::Shared() when it was decoded
// ahead from the file as it still is. The answer is owned by the caller (FreeImage_Unload) and
// carries, of all metadata, only the "Comment", "ImageDescription" and "Caption-Abstract" tags;
// null when the picture cannot be loaded. Thread-safe; meant for the user-interface thread.
FIBITMAP *LoadImageFile(const char *path);

// The decoding itself, in this process: format from the contents, else from the name; only
// accepted formats; pictures above PictureLibrary::kMaxPixels refused from their header; turned
// upright. Unsafe on hostile files: only the decoder process and benchmarks call it.
// `onHeader`, when given, is called before the pixels are decoded with the picture's header
// (a bitmap without pixels) and whether the picture will be turned by a quarter.
FIBITMAP *LoadImageFileInProcess(const char *path,
                                 const std::function<void(FIBITMAP *header, bool quarterTurn)> &onHeader = {});

// The same bitmap (possibly mirrored in place), a new turned bitmap (the caller then frees the
// old one) or null when a turn failed. Reads "Orientation" only as a SHORT with a count of 1 or more.
FIBITMAP *ApplyExifOrientation(FIBITMAP *bitmap);

// The first metadata model from `firstModel` up to 9 that holds a tag; 10 when there is none,
// when the bitmap is null or when `firstModel` is 10 or more.
int FirstMetadataModel(FIBITMAP *bitmap, int firstModel);
