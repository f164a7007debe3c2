#include "engine/bmp_rewrite.h"

#include "engine/picture_library.h"

#include <algorithm>
#include <bit>

#include <boost/endian/conversion.hpp>

namespace bmp_rewrite {
namespace {

constexpr std::size_t kFileHeaderBytes = 14;

enum : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

unsigned char *At(std::string &bytes, std::size_t at)
{
    return reinterpret_cast<unsigned char *>(bytes.data() + at);
}

const unsigned char *At(const std::string &bytes, std::size_t at)
{
    return reinterpret_cast<const unsigned char *>(bytes.data() + at);
}

std::uint32_t Le16(const std::string &bytes, std::size_t at)
{
    return boost::endian::load_little_u16(At(bytes, at));
}

std::uint32_t Le32(const std::string &bytes, std::size_t at)
{
    return boost::endian::load_little_u32(At(bytes, at));
}

// Stores the low `size` bytes (2 or 4) of value at `at`, least significant first.
void PutLe(std::string &bytes, std::size_t at, std::uint32_t value, int size)
{
    if (size == 2)
        boost::endian::store_little_u16(At(bytes, at), static_cast<std::uint16_t>(value));
    else
        boost::endian::store_little_u32(At(bytes, at), value);
}

void AppendLe32(std::string &bytes, std::uint32_t value)
{
    bytes.append(4, '\0');
    PutLe(bytes, bytes.size() - 4, value, 4);
}

std::uint64_t RowBytes(std::uint64_t width, unsigned bpp) { return (width * bpp + 31) / 32 * 4; }

// Whether the pixel data holds every row, the last one perhaps without its padding: the expansion
// pads it, and the library reads bytes past the end of the data as zeros.
bool HoldsEveryRow(const Plan &plan, std::uint64_t available)
{
    return available
           >= RowBytes(plan.width, plan.bpp) * (plan.rows - 1) + (1ULL * plan.width * plan.bpp + 7) / 8;
}

// The masks this build of the library honours: 5-5-5 and 5-6-5 for 16 bits, blue, green, red bytes
// for 32 (with the fourth byte as alpha or as nothing).
bool LibraryTakesMasks(const Plan &plan)
{
    const std::uint32_t *m = plan.masks;
    if (plan.bpp == 16)
        return m[3] == 0 && m[2] == 0x1F
               && ((m[0] == 0x7C00 && m[1] == 0x3E0) || (m[0] == 0xF800 && m[1] == 0x7E0));
    return m[0] == 0xFF0000 && m[1] == 0xFF00 && m[2] == 0xFF && (m[3] == 0 || m[3] == 0xFF000000);
}

// Colour masks of one run of bits each, an alpha mask of one run or none, all inside the pixel and
// apart from each other.
bool UsableMasks(const Plan &plan)
{
    std::uint32_t seen = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t mask = plan.masks[i];
        if (mask == 0 && i < 3)
            return false;
        const std::uint32_t run = mask == 0 ? 0 : mask >> std::countr_zero(mask);
        if ((run & (run + 1)) != 0 || (mask & seen) != 0 || (plan.bpp < 32 && (mask >> plan.bpp) != 0))
            return false;
        seen |= mask;
    }
    return true;
}

// The masked field of a pixel scaled to 0-255, rounded: 4 bits of 0xF give 255, 5 bits of 16 give 132.
std::uint8_t Channel(std::uint32_t pixel, std::uint32_t mask)
{
    const int shift = std::countr_zero(mask);
    const std::uint64_t most = mask >> shift, value = (pixel & mask) >> shift;
    return static_cast<std::uint8_t>((value * 255 + most / 2) / most);
}

// Whether the info header holds an alpha mask: the 56-byte one and those after it do.
bool HeaderHoldsAlphaMask(std::uint32_t headerBytes) { return headerBytes >= 56; }

// Reads the masks of a bit-field header, which follow the first 40 bytes of the info header: after
// a 40-byte header (three, four with alpha bit fields), inside the newer headers (three in the
// 52-byte one, else four). False when the start of the file holds too few bytes.
bool ReadMasks(const std::string &start, std::uint32_t headerBytes, std::uint32_t compression, Plan &plan)
{
    const std::size_t at = kFileHeaderBytes + 40;
    const int count = HeaderHoldsAlphaMask(headerBytes) || compression == kAlphaBitFields ? 4 : 3;
    if (start.size() < at + 4 * count)
        return false;
    for (int i = 0; i < count; ++i)
        plan.masks[i] = Le32(start, at + 4 * i);
    return true;
}

Plan Refused()
{
    Plan plan;
    plan.action = Action::Refuse;
    return plan;
}

} // namespace

Plan PlanReading(const std::string &start, std::uint64_t fileBytes)
{
    Plan plan;
    if (start.size() < kFileHeaderBytes + 12 || start[0] != 'B' || start[1] != 'M')
        return plan;
    const std::uint32_t headerBytes = Le32(start, 14);
    // Refused by this build of the library: the 52- and 56-byte headers (the 40-byte one with the
    // masks inside, those of colour and alpha's), the 108- and 124-byte ones.
    const bool newer = headerBytes == 52 || headerBytes == 56 || headerBytes == 108 || headerBytes == 124;
    if (headerBytes != 12 && headerBytes != 40 && headerBytes != 64 && !newer)
        return plan;
    if (start.size() < kFileHeaderBytes + headerBytes)
        return newer ? Refused() : plan;
    std::int64_t height = 0;
    std::uint32_t compression = kRgb;
    if (headerBytes == 12) { // the OS/2 header: 16-bit sizes, no compression
        plan.width = Le16(start, 18);
        height = static_cast<std::int16_t>(Le16(start, 20));
        plan.bpp = Le16(start, 24);
    } else {
        plan.width = Le32(start, 18);
        height = static_cast<std::int32_t>(Le32(start, 22)); // below 0: rows top down
        plan.bpp = Le16(start, 28);
        compression = Le32(start, 30);
    }
    plan.rows = static_cast<std::uint32_t>(height < 0 ? -height : height);
    const unsigned bpp = plan.bpp;
    if (static_cast<std::int32_t>(plan.width) <= 0 || plan.rows == 0
        || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        || !PictureLibrary::WithinLimits(plan.width, plan.rows, bpp))
        return Refused();
    plan.pixelsAt = Le32(start, 10);
    if (plan.pixelsAt > fileBytes)
        return Refused();
    const std::uint64_t available = fileBytes - plan.pixelsAt;
    if (headerBytes == 12 || headerBytes == 64) // the OS/2 headers: their compressions are the library's
        return compression != kRgb || HoldsEveryRow(plan, available) ? plan : Refused();

    const bool bitFields = compression == kBitFields || compression == kAlphaBitFields;
    if (compression == kRle8 || compression == kRle4) {
        if (bpp != (compression == kRle8 ? 8U : 4U))
            return Refused();
        plan.pixels = Pixels::MendRle;
        // Every code but the ends of rows and of the picture moves on by a pixel at least, and none
        // takes more than four bytes a pixel (a move of one pixel: 0 2 1 0); a row ends in two more
        // and the picture in two.
        plan.pixelBytes = std::min<std::uint64_t>(available, 2ULL * (2ULL * plan.width + 1) * plan.rows + 2);
    } else if (compression == kRgb || bitFields) {
        if (!HoldsEveryRow(plan, available))
            return Refused();
        plan.pixelBytes = std::min(available, RowBytes(plan.width, bpp) * plan.rows);
        if (bitFields) {
            if ((bpp != 16 && bpp != 32) || !ReadMasks(start, headerBytes, compression, plan)
                || !UsableMasks(plan))
                return Refused();
            if (HeaderHoldsAlphaMask(headerBytes) || compression == kAlphaBitFields)
                plan.alpha = plan.masks[3] != 0;
            if (!LibraryTakesMasks(plan)) {
                if (!PictureLibrary::WithinLimits(plan.width, plan.rows, 32))
                    return Refused();
                plan.pixels = Pixels::ExpandToBgra;
                plan.alpha = plan.masks[3] != 0; // the expansion makes the pixels opaque without one
            } else if (headerBytes == 40 && compression == kBitFields) {
                return plan; // the library reads it right as it is
            }
        } else if (!newer) {
            return plan;
        } else if (bpp == 32) {
            plan.alpha = false; // without masks the fourth byte is padding
        }
    } else {
        return newer ? Refused() : plan; // JPEG or PNG inside, or unknown: the library judges the old header
    }

    // The palette follows the info header; above 8 bits a palette only helps to reduce colours and
    // is left out.
    const std::uint32_t colours = Le32(start, 46);
    const std::uint64_t paletteColours = bpp > 8 ? 0 : colours == 0 ? 1U << bpp : colours;
    const std::uint64_t paletteAt = kFileHeaderBytes + headerBytes;
    const std::uint64_t paletteEnd = paletteAt + 4 * paletteColours;
    if (paletteColours > 256 || paletteEnd > start.size() || plan.pixelsAt < paletteEnd)
        return Refused();

    const bool expand = plan.pixels == Pixels::ExpandToBgra;
    const std::uint64_t outBytes = expand ? 4ULL * plan.width * plan.rows : plan.pixelBytes;
    std::string &head = plan.head;
    head.assign(start, 0, kFileHeaderBytes + 40); // width to colours used are kept as they are
    PutLe(head, 14, 40, 4);
    PutLe(head, 30, expand ? kRgb : bitFields ? kBitFields : compression, 4);
    if (expand) {
        PutLe(head, 28, 32, 2);
        PutLe(head, 34, static_cast<std::uint32_t>(outBytes), 4);
    }
    if (bpp > 8) {
        PutLe(head, 46, 0, 4);
        PutLe(head, 50, 0, 4);
    }
    if (bitFields && !expand)
        for (int i = 0; i < 3; ++i)
            AppendLe32(head, plan.masks[i]); // red, green and blue, as the 40-byte header has them
    head.append(start, paletteAt, paletteEnd - paletteAt);
    PutLe(head, 10, static_cast<std::uint32_t>(head.size()), 4);
    PutLe(head, 2, static_cast<std::uint32_t>(std::min<std::uint64_t>(head.size() + outBytes, UINT32_MAX)),
          4);
    plan.action = Action::Rewrite;
    return plan;
}

std::string RewritePixels(const Plan &plan, std::string bytes)
{
    const std::size_t start = plan.head.size();
    if (plan.pixels == Pixels::MendRle) {
        // Codes: a count and a colour; 0 0 ends a row, 0 1 the picture, 0 2 dx dy moves, 0 n is
        // followed by n pixels padded to two bytes. The library's reader fails on an end of row
        // past the last one, which common writers put before the end of the picture.
        std::uint64_t row = 0;
        for (std::size_t at = start; at + 1 < bytes.size();) {
            const unsigned count = static_cast<unsigned char>(bytes[at]);
            const unsigned code = static_cast<unsigned char>(bytes[at + 1]);
            if (count > 0) {
                at += 2;
            } else if (code == 0) {
                if (++row >= plan.rows) {
                    bytes[at + 1] = 1;
                    break;
                }
                at += 2;
            } else if (code == 1) {
                break;
            } else if (code == 2) {
                if (at + 3 < bytes.size())
                    row += static_cast<unsigned char>(bytes[at + 3]);
                at += 4;
            } else {
                const std::size_t pixels = plan.bpp == 4 ? (code + 1) / 2 : code;
                at += 2 + pixels + (pixels & 1);
            }
        }
        return bytes;
    }
    if (plan.pixels != Pixels::ExpandToBgra)
        return bytes;
    const std::uint64_t inRow = RowBytes(plan.width, plan.bpp);
    bytes.resize(start + inRow * plan.rows); // the last row's padding may be missing
    const unsigned pixelBytes = plan.bpp / 8;
    std::string out = plan.head;
    out.resize(start + 4ULL * plan.width * plan.rows);
    std::size_t to = start;
    for (std::uint64_t y = 0; y < plan.rows; ++y)
        for (std::uint64_t x = 0, from = start + y * inRow; x < plan.width;
             ++x, from += pixelBytes, to += 4) {
            const std::uint32_t pixel = pixelBytes == 2 ? Le16(bytes, from) : Le32(bytes, from);
            out[to] = static_cast<char>(Channel(pixel, plan.masks[2]));
            out[to + 1] = static_cast<char>(Channel(pixel, plan.masks[1]));
            out[to + 2] = static_cast<char>(Channel(pixel, plan.masks[0]));
            out[to + 3] = static_cast<char>(plan.masks[3] ? Channel(pixel, plan.masks[3]) : 0xFF);
        }
    return out;
}

} // namespace bmp_rewrite
