// Small pictures made by the tests: a JPEG of four coloured quarters and hand-built EXIF blocks.
#pragma once

#include <FreeImage.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace fixtures {

inline std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void WriteFile(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

enum Quarter : char { Red = 'R', Green = 'G', Blue = 'B', White = 'W', Unclear = '?' };

// Red top left, green top right, blue bottom left, white bottom right; 48 x 32 unless told.
inline FIBITMAP *MakeQuarters(int width = 48, int height = 32)
{
    FIBITMAP *bitmap = FreeImage_Allocate(width, height, 24);
    for (int y = 0; y < height; ++y) // y counts from the top
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2, bottom = y >= height / 2;
            RGBQUAD c{};
            c.rgbRed = right == bottom ? 255 : 0;
            c.rgbGreen = right ? 255 : 0;
            c.rgbBlue = bottom ? 255 : 0;
            FreeImage_SetPixelColor(bitmap, x, height - 1 - y, &c); // rows are stored bottom up
        }
    return bitmap;
}

// The colour near the centre of a quarter, (0,0) the top left one, (1,1) the bottom right.
inline Quarter QuarterAt(FIBITMAP *bitmap, int column, int row)
{
    const int width = static_cast<int>(FreeImage_GetWidth(bitmap));
    const int height = static_cast<int>(FreeImage_GetHeight(bitmap));
    const int x = width / 4 + column * width / 2;
    const int yFromTop = height / 4 + row * height / 2;
    RGBQUAD c{};
    if (!FreeImage_GetPixelColor(bitmap, x, height - 1 - yFromTop, &c))
        return Unclear;
    const auto on = [](BYTE v) { return v > 200; };
    const auto off = [](BYTE v) { return v < 55; };
    if (on(c.rgbRed) && off(c.rgbGreen) && off(c.rgbBlue))
        return Red;
    if (off(c.rgbRed) && on(c.rgbGreen) && off(c.rgbBlue))
        return Green;
    if (off(c.rgbRed) && off(c.rgbGreen) && on(c.rgbBlue))
        return Blue;
    if (on(c.rgbRed) && on(c.rgbGreen) && on(c.rgbBlue))
        return White;
    return Unclear;
}

// The four quarters read row by row: "RGBW" for the picture as made.
inline std::string Quarters(FIBITMAP *bitmap)
{
    return {static_cast<char>(QuarterAt(bitmap, 0, 0)), static_cast<char>(QuarterAt(bitmap, 1, 0)),
            static_cast<char>(QuarterAt(bitmap, 0, 1)), static_cast<char>(QuarterAt(bitmap, 1, 1))};
}

// JPEG bytes of a bitmap, at a quality that keeps the quarters' colours clean.
inline std::string JpegBytes(FIBITMAP *bitmap, const std::string &scratchPath)
{
    FreeImage_Save(FIF_JPEG, bitmap, scratchPath.c_str(), JPEG_QUALITYSUPERB | JPEG_SUBSAMPLING_444);
    return ReadFile(scratchPath);
}

// One IFD entry as written in a big-endian TIFF block.
struct IfdEntry {
    std::uint16_t tag;
    std::uint16_t type; // 2 ASCII, 3 SHORT, 4 LONG
    std::uint32_t count;
    std::string value; // up to 4 bytes are stored in the entry, longer values after the IFD
};

inline void PutBig(std::string &out, std::uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline std::string Short(std::uint16_t v)
{
    std::string s;
    PutBig(s, v, 2);
    return s;
}

inline std::string Long(std::uint32_t v)
{
    std::string s;
    PutBig(s, v, 4);
    return s;
}

// A big-endian TIFF block with IFD0 holding the entries; `claimedCount` overrides the
// number of entries the IFD says it has.
inline std::string TiffBlock(const std::vector<IfdEntry> &entries, int claimedCount = -1)
{
    std::string tiff = "MM";
    PutBig(tiff, 42, 2);
    PutBig(tiff, 8, 4);
    PutBig(tiff,
           claimedCount < 0 ? static_cast<std::uint32_t>(entries.size())
                            : static_cast<std::uint32_t>(claimedCount),
           2);
    std::uint32_t extraOffset = static_cast<std::uint32_t>(8 + 2 + 12 * entries.size() + 4);
    std::string extra;
    for (const auto &e : entries) {
        PutBig(tiff, e.tag, 2);
        PutBig(tiff, e.type, 2);
        PutBig(tiff, e.count, 4);
        if (e.value.size() <= 4) {
            tiff += e.value + std::string(4 - e.value.size(), '\0');
        } else {
            PutBig(tiff, extraOffset + static_cast<std::uint32_t>(extra.size()), 4);
            extra += e.value;
        }
    }
    PutBig(tiff, 0, 4); // no next IFD
    return tiff + extra;
}

// The JPEG with an APP1 EXIF segment holding the TIFF block, put right after SOI.
inline std::string WithExif(const std::string &jpeg, const std::string &tiff)
{
    const std::string payload = std::string("Exif\0\0", 6) + tiff;
    std::string segment = "\xFF\xE1";
    PutBig(segment, static_cast<std::uint32_t>(payload.size() + 2), 2);
    return jpeg.substr(0, 2) + segment + payload + jpeg.substr(2);
}

// The JPEG with an APP0 JFXX segment holding `thumbnail` as a JPEG-coded thumbnail, put right
// after SOI.
inline std::string WithJfxxThumbnail(const std::string &jpeg, const std::string &thumbnail)
{
    const std::string payload = std::string("JFXX\0\x10", 6) + thumbnail;
    std::string segment = "\xFF\xE0";
    PutBig(segment, static_cast<std::uint32_t>(payload.size() + 2), 2);
    return jpeg.substr(0, 2) + segment + payload + jpeg.substr(2);
}

// The bitmap as a lossless WebP in the extended form, with an EXIF chunk holding the TIFF block.
inline std::string WebpWithExif(FIBITMAP *bitmap, const std::string &tiff)
{
    FIMEMORY *memory = FreeImage_OpenMemory();
    FreeImage_SaveToMemory(FIF_WEBP, bitmap, memory, WEBP_LOSSLESS);
    BYTE *data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory, &data, &size);
    const std::string simple(reinterpret_cast<const char *>(data), size);
    FreeImage_CloseMemory(memory);
    const auto little = [](std::uint32_t value, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i, value >>= 8)
            out += static_cast<char>(value & 0xFF);
        return out;
    };
    std::string exif = std::string("Exif\0\0", 6) + tiff;
    const std::string pad(exif.size() % 2, '\0');
    const std::string body = "WEBPVP8X" + little(10, 4) + little(0x08, 4) // the EXIF flag
                             + little(FreeImage_GetWidth(bitmap) - 1, 3)
                             + little(FreeImage_GetHeight(bitmap) - 1, 3)
                             + simple.substr(12) // the image chunk
                             + "EXIF" + little(static_cast<std::uint32_t>(exif.size()), 4) + exif + pad;
    return "RIFF" + little(static_cast<std::uint32_t>(body.size()), 4) + body;
}

inline IfdEntry OrientationEntry(std::uint16_t value) { return {0x0112, 3, 1, Short(value)}; }

// A Windows bitmap of the given size whose bits are `bits` (often far fewer than it claims).
// Compression 1 is RLE8, where "\0\x01" alone ends the picture.
inline std::string Bmp(std::uint32_t width, std::uint32_t height, std::uint16_t bpp,
                       std::uint32_t compression = 0, const std::string &bits = {})
{
    auto little = [](std::string &out, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i, v >>= 8) // a field wider than v is filled with zeros
            out += static_cast<char>(v & 0xFF);
    };
    const std::uint32_t paletteBytes = bpp <= 8 ? 4U << bpp : 0;
    std::string bmp = "BM";
    little(bmp, static_cast<std::uint32_t>(54 + paletteBytes + bits.size()), 4);
    little(bmp, 0, 4);
    little(bmp, 54 + paletteBytes, 4); // offset of the bits
    little(bmp, 40, 4);
    little(bmp, width, 4);
    little(bmp, height, 4);
    little(bmp, 1, 2);
    little(bmp, bpp, 2);
    little(bmp, compression, 4);
    little(bmp, 0, 4 * 5); // sizes and colours left to their defaults
    bmp += std::string(paletteBytes, '\xFF');
    return bmp + bits;
}

// What a BMP holds, whatever its info header.
struct BmpPicture {
    std::int32_t width, height; // a height below 0: rows top down
    std::uint16_t bpp;
    std::uint32_t compression;          // 0 none, 1 RLE8, 2 RLE4, 3 bit fields, 6 alpha bit fields
    std::array<std::uint32_t, 4> masks; // red, green, blue, alpha (bit fields)
    std::string palette;                // blue, green, red, 0 per colour
    std::string bits;                   // rows padded to 4 bytes
};

inline void PutLittle(std::string &out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i, value >>= 8)
        out += static_cast<char>(value & 0xFF);
}

// The values as little-endian fields of `bytes` bytes each, such as the pixels of a BMP.
inline std::string LittleFields(int bytes, std::initializer_list<std::uint32_t> values)
{
    std::string out;
    for (const std::uint32_t value : values)
        PutLittle(out, value, bytes);
    return out;
}

// The picture as a BMP with an info header of 40, 52, 56, 108 (V4) or 124 bytes (V5). With 40 bytes the
// red, green and blue masks follow the header (and alpha's with alpha bit fields); the others keep
// them in it, 52 bytes those three, the others all four; V4 and V5 say sRGB; V5 says its colours are
// in an embedded profile, which follows the pixels.
inline std::string BmpFile(const BmpPicture &p, std::uint32_t headerBytes)
{
    std::string info;
    PutLittle(info, headerBytes, 4);
    PutLittle(info, static_cast<std::uint32_t>(p.width), 4);
    PutLittle(info, static_cast<std::uint32_t>(p.height), 4);
    PutLittle(info, 1, 2);
    PutLittle(info, p.bpp, 2);
    PutLittle(info, p.compression, 4);
    PutLittle(info, static_cast<std::uint32_t>(p.bits.size()), 4);
    PutLittle(info, 2835, 4); // 72 dpi
    PutLittle(info, 2835, 4);
    PutLittle(info, static_cast<std::uint32_t>(p.palette.size() / 4), 4);
    PutLittle(info, 0, 4);
    const std::string profile = "a colour profile";
    if (headerBytes == 40) {
        if (p.compression == 3 || p.compression == 6)
            for (int i = 0; i < (p.compression == 6 ? 4 : 3); ++i)
                PutLittle(info, p.masks[i], 4);
    } else {
        for (std::size_t i = 0; i < (headerBytes == 52 ? 3U : 4U); ++i)
            PutLittle(info, p.masks[i], 4);
    }
    if (headerBytes >= 108) {
        info += headerBytes == 124 ? "DEBM" : "BGRs"; // 'MBED' or 'sRGB', stored backwards
        info += std::string(36 + 12, '\x11');         // colour end points and gammas
        if (headerBytes == 124) {
            PutLittle(info, 4, 4); // rendering intent
            PutLittle(info, static_cast<std::uint32_t>(headerBytes + p.palette.size() + p.bits.size()), 4);
            PutLittle(info, static_cast<std::uint32_t>(profile.size()), 4);
            PutLittle(info, 0, 4);
        }
    }
    const auto before = static_cast<std::uint32_t>(14 + info.size() + p.palette.size()); // the pixels' offset
    std::string file = "BM";
    PutLittle(file, static_cast<std::uint32_t>(before + p.bits.size()), 4);
    PutLittle(file, 0, 4);
    PutLittle(file, before, 4);
    file += info + p.palette + p.bits;
    return headerBytes == 124 ? file + profile : file;
}

// --- files that claim far more than they hold ---------------------------------------------------

// An uncompressed TIFF (one strip of `stripBytes` at offset 8) with `extra` entries after the
// standard ones; the samples are floats when `sampleFormat` is 3.
inline std::string Tiff(std::uint32_t width, std::uint32_t height, std::uint16_t samples, std::uint16_t bits,
                        std::uint16_t sampleFormat, std::uint32_t stripBytes,
                        const std::vector<IfdEntry> &extra = {})
{
    std::string perSample, format;
    for (int i = 0; i < samples; ++i)
        perSample += Short(bits), format += Short(sampleFormat);
    std::vector<IfdEntry> entries = {
        {256, 4, 1, Long(width)},
        {257, 4, 1, Long(height)},
        {258, 3, samples, perSample},
        {259, 3, 1, Short(1)},
        {262, 3, 1, Short(samples >= 3 ? 2 : 1)},
        {273, 4, 1, Long(8)},
        {277, 3, 1, Short(samples)},
        {278, 4, 1, Long(height)},
        {279, 4, 1, Long(stripBytes)},
    };
    if (samples == 4)
        entries.push_back({338, 3, 1, Short(2)}); // unassociated alpha
    entries.push_back({339, 3, samples, format});
    entries.insert(entries.end(), extra.begin(), extra.end());
    return TiffBlock(entries);
}

inline std::string Le16(std::uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

inline std::string Tga32(std::uint16_t width, std::uint16_t height)
{
    return std::string("\0\0\x02", 3) + std::string(9, '\0') + Le16(width) + Le16(height) + "\x20\x08"
           + std::string(64, '\0');
}

inline std::uint32_t Crc32(const std::string &bytes)
{
    std::uint32_t crc = 0xFFFFFFFF;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320 & (0U - (crc & 1)));
    }
    return ~crc;
}

inline std::string PngChunk(const std::string &type, const std::string &data)
{
    const std::string body = type + data;
    return Long(static_cast<std::uint32_t>(data.size())) + body + Long(Crc32(body));
}

// A PNG of 16-bit RGBA whose image data stops after a few bytes.
inline std::string PngRgba16(std::uint32_t width, std::uint32_t height)
{
    return std::string("\x89PNG\r\n\x1a\n", 8)
           + PngChunk("IHDR", Long(width) + Long(height) + std::string("\x10\x06\0\0\0", 5))
           + PngChunk("IDAT", std::string("\x78\x9c\x01\x00\x00", 5)) + PngChunk("IEND", "");
}

// A small JPEG whose frame header claims another size.
inline std::string JpegClaiming(std::uint16_t width, std::uint16_t height, const std::string &scratchPath)
{
    FIBITMAP *small = MakeQuarters(8, 8);
    std::string jpeg = JpegBytes(small, scratchPath);
    FreeImage_Unload(small);
    const auto frame = jpeg.find("\xFF\xC0");
    jpeg.replace(frame + 5, 4, Short(height) + Short(width));
    return jpeg;
}

} // namespace fixtures
