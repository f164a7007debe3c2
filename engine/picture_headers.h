// The few fields of GIF, PNM, TGA and TIFF files that the loader decides on before the library reads
// them: a few bytes can claim a huge picture, hold no pixels at all or mean another alpha.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace picture_headers {

// A file read anywhere: the picture file in the decoder, a byte string in tests.
class Reader {
public:
    virtual ~Reader() = default;
    // Reads `size` bytes at `offset`; false when the file is shorter.
    virtual bool ReadAt(std::uint64_t offset, void *buffer, std::size_t size) = 0;
};

// Reads a file of `end` bytes forward from an offset, a byte at a time, in chunks: the formats
// are made of small blocks, markers and numbers in text.
class Cursor {
public:
    Cursor(Reader &file, std::uint64_t at, std::uint64_t end) : file(file), at(at), end(end) {}

    // The next byte, or -1 at the end of the file.
    int Next()
    {
        if (at >= end)
            return -1;
        if (at < chunkAt || at >= chunkAt + chunkBytes) {
            chunkAt = at;
            chunkBytes = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), end - at));
            if (!file.ReadAt(chunkAt, chunk.data(), chunkBytes)) {
                chunkBytes = 0;
                return -1;
            }
        }
        return chunk[at++ - chunkAt];
    }
    void Skip(std::uint64_t bytes) { at += bytes; }
    // The offset of the next byte.
    std::uint64_t At() const { return at; }

private:
    Reader &file;
    std::uint64_t at, end;
    std::array<unsigned char, 4096> chunk{};
    std::uint64_t chunkAt = 0;
    std::size_t chunkBytes = 0;
};

// How much of its pixel data a file holds.
enum class PixelData {
    None,  // not one pixel: the library would make a blank picture of the claimed size
    Cut,   // some, but the file ends before the data does
    Whole, // up to the data's end
};

struct GifFrame {
    std::uint16_t width = 0, height = 0;
    PixelData pixels = PixelData::None;
    // Where the data sub-block the file ends in starts (its size byte), or the file's size when it
    // ends between sub-blocks; 0 when the file holds the frame's data up to its empty sub-block.
    std::uint64_t cutBlockAt = 0;
};

// The first frame of a GIF of `fileBytes` bytes, the one the library loads (as 8 bits per pixel,
// without allocating the logical screen); nothing when the file holds no frame. Its pixels are
// those its LZW codes give as the library decodes them, up to the end code or a code the table
// does not hold: a frame cut in its data is cut even when they fill it.
std::optional<GifFrame> GifFirstFrame(Reader &file, std::uint64_t fileBytes);

// The bytes of a GIF that ends in its first frame's data, `frame` as GifFirstFrame read it, with that frame's
// data ended where the file ends: the library refuses a frame whose data runs past the end of the
// file, where it decodes one that ends early and leaves the rest blank.
std::string EndCutGifFrame(const GifFrame &frame, std::string file);

// How much of its pixel data a TGA of `fileBytes` bytes holds, the data lying between the header,
// image ID and colour map and the areas a TGA 2.0 footer points to; nothing for a type the library
// does not read (it reads colour-mapped, true-colour and grey, raw or run-length).
std::optional<PixelData> TgaPixelData(Reader &file, std::uint64_t fileBytes);

struct PnmData {
    PixelData pixels = PixelData::None;
    // The rows the file holds some of, and where the header's height lies, in how many digits:
    // the library decodes every row the header claims, a sample at a time, however few it holds.
    std::uint64_t rows = 0;
    std::uint64_t heightAt = 0;
    std::size_t heightDigits = 0;
};

// How much of its pixel data a PNM (PBM, PGM or PPM, as text or raw) of `fileBytes` bytes holds,
// its header and samples read as the library reads them; nothing when it is no PNM or the library
// cannot read its header. A text sample counts when its first digit is in the file.
std::optional<PnmData> PnmPixelData(Reader &file, std::uint64_t fileBytes);

// ExtraSamples (tag 338) values.
enum : std::uint16_t { kUnspecifiedExtraSample = 0, kAssociatedAlpha = 1, kUnassociatedAlpha = 2 };

// The first ExtraSamples value of a TIFF's (or BigTIFF's) first directory; nothing without the tag
// or when it cannot be read.
std::optional<std::uint16_t> TiffFirstExtraSample(Reader &file);

} // namespace picture_headers
