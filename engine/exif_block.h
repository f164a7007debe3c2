// An EXIF block (a JPEG's APP1 "Exif" segment) read by the library no further than the program
// needs: its first directory, IFD0, which holds the caption and the orientation.
#pragma once

#include "engine/picture_headers.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Bytes of a file that the library is to read otherwise, at `offset`.
struct ByteChange {
    std::uint64_t offset;
    std::string bytes;
};

// The changes, at offsets within `segment` (the segment's data, from its "Exif\0\0" on), that keep
// the library to IFD0: its next-directory offset, which leads to the thumbnail (IFD1, decoded as a
// JPEG of its own), becomes 0, and its links to the Exif, GPS, interoperability and maker-note
// directories become a tag of no meaning. Those directories hold nothing the program uses, and the
// library reads them without care: a maker note of a few bytes can hold it for seconds, a
// thumbnail of a few kilobytes for half a minute. When IFD0 does not lie whole within the segment
// (the library would read past it), the signature is changed and the library ignores the block.
// Nothing changes in a segment that is no EXIF block.
std::vector<ByteChange> ConfineExifToFirstDirectory(std::string_view segment);

// The changes, at offsets in the file, that keep the library to IFD0 of every "EXIF" chunk of a
// WebP file of `fileBytes` bytes (a RIFF container), whose data the library reads as a JPEG's EXIF
// block. Nothing for a file that is no RIFF WebP container.
std::vector<ByteChange> ConfineWebpExifToFirstDirectory(picture_headers::Reader &file,
                                                        std::uint64_t fileBytes);
