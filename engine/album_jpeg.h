// Saving a picture of any depth as one of the album's JPEG files (a thumbnail or a full-size
// picture). Callable from any thread; the bitmaps stay the caller's.
#pragma once

#include <string>

#include <FreeImage.h>

// Whether the JPEG saver takes the bitmap as it is: 24-bit colour, or 8-bit grey without
// transparent entries.
bool JpegCanTake(FIBITMAP *bitmap);

// The bitmap as 24-bit colour for the JPEG saver: deep colour and grey scaled to 8 bits per
// channel, alpha composed onto white. A new bitmap owned by the caller; null when it cannot be made.
FIBITMAP *ConvertForJpeg(FIBITMAP *bitmap);

// Saves the bitmap as JPEG at the path (a new file: PictureLibrary::SaveJpeg), converted first
// when the saver cannot take it. The source's EXIF block is left out: the pixels may already have
// been turned upright, and a copied orientation tag would make a browser turn them a second time.
// A bitmap the saver takes as it is loses both itself. False when the file could not be written
// whole; errno then says why (ENOMEM when the picture could not be converted or encoded).
bool SaveAlbumJpeg(FIBITMAP *bitmap, const std::string &path, int quality);
