// A JPEG's markers walked as libjpeg, set up by FreeImage's loader, reads them, so that a file that
// would hold the decoder for many seconds is refused before the library reads it.
#pragma once

#include "engine/exif_block.h"
#include "engine/picture_headers.h"

#include <cstdint>
#include <vector>

// More scans than any encoder writes: libjpeg's progressive script has 10 for a colour picture and
// 6 for each component of others (24 for CMYK), a baseline picture has one per component at most.
// Each scan of a progressive picture has the library visit every block of the whole picture, even
// when it decodes at a reduced scale, so a few bytes per scan over a picture that claims a large
// size would hold the decoder for many seconds.
constexpr unsigned kMaxJpegScans = 100;

// More APPn and COM segments than any writer puts in a file: EXIF, JFIF, Adobe and a few more take
// one each, an ICC profile at most 255 and the extension of an XMP packet one per 64 KB (4096 of
// them would carry 256 MB). FreeImage has libjpeg keep every such segment, and libjpeg appends
// each one to its list by walking the whole list: n segments cost n * n / 2 steps. 40,000
// one-byte comments (200 KB) hold the decoder for 4 s, a megabyte of them past its time limit;
// 4096 cost some tens of milliseconds.
constexpr unsigned kMaxJpegKeptSegments = 4096;

enum class JpegMarkers {
    Readable,           // within both limits as far as the library reads the file
    TooManyScans,       // more than kMaxJpegScans start-of-scan markers
    TooManyKeptSegments // more than kMaxJpegKeptSegments APPn and COM segments
};

struct JpegWalk {
    JpegMarkers markers = JpegMarkers::Readable;
    // Changes to the file, in the order of their offsets, that keep the library from the JPEGs it
    // would decode inside it: a JFXX thumbnail (an APP0 "JFXX" segment of extension code 0x10)
    // becomes an extension of no meaning, and every EXIF block is kept to its first directory
    // (ConfineExifToFirstDirectory), so its thumbnail is never reached. The library decodes such
    // a thumbnail at full scale with a decoder of its own, which no limit of the walk would guard;
    // the program uses none.
    std::vector<ByteChange> changes;
};

// Walks a JPEG of `fileBytes` bytes from its start up to its end of image (EOI) or the end of the
// file, as the library
// reads it: marker segments are skipped by their lengths, one of length 0 or 1 as empty; a marker
// the library does not know (0x02-0xBF, DHP, EXP, JPGn) is its two bytes alone; coded data runs up
// to the next 0xFF that is not a stuffed 0x00 or fill. The changes are complete only for a
// readable file.
JpegWalk WalkJpegMarkers(picture_headers::Reader &file, std::uint64_t fileBytes);
