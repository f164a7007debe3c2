#include "engine/picture_headers.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <boost/endian/conversion.hpp>

namespace picture_headers {
namespace {

// The bytes of the colour table that a GIF's screen or image descriptor flags announce.
std::uint64_t GifColourTableBytes(unsigned flags) { return flags & 0x80 ? 3U << ((flags & 7) + 1) : 0; }

// Counts the pixels that a GIF frame's LZW codes give, as the library decodes them: only each
// code's string length is kept. Codes are read from the low bits up, 1 + the minimum code size
// bits wide at first, a bit wider each time the table reaches a power of two, up to 12.
class LzwPixelCount {
public:
    // Of a minimum code size up to 11: above it the library's table of 4096 codes cannot hold the
    // roots and the clear and end codes.
    LzwPixelCount(unsigned minCodeSize, std::uint64_t total)
        : minCodeSize(minCodeSize), clear(1U << minCodeSize), total(total)
    {
        std::fill_n(lengths.begin(), clear, 1U); // the roots
        Clear();
    }

    // The next byte of the data; none is needed once Done().
    void Feed(unsigned char byte)
    {
        bits |= static_cast<std::uint32_t>(byte) << bitCount;
        bitCount += 8;
        while (!done && bitCount >= width) {
            const unsigned code = bits & ((1U << width) - 1);
            bits >>= width;
            bitCount -= width;
            Take(code);
        }
    }
    // At the end code, a code the table does not hold, or once the frame is full.
    bool Done() const { return done; }
    std::uint64_t Pixels() const { return std::min(pixels, total); }

private:
    static constexpr unsigned kCodes = 4096, kNone = kCodes;

    void Clear()
    {
        next = clear + 2;
        width = minCodeSize + 1;
        previous = kNone;
    }

    void Take(unsigned code)
    {
        if (code > next || code == clear + 1) {
            done = true;
            return;
        }
        if (code == clear) {
            Clear(); // the library keeps the strings of the codes past the roots
            return;
        }
        const bool grows = previous != kNone && next < kCodes;
        if (grows)
            lengths[next] = lengths[previous] + 1;
        pixels += lengths[code];
        if (grows && ++next < kCodes && (next & ((1U << width) - 1)) == 0)
            ++width;
        previous = code;
        done = pixels >= total;
    }

    unsigned minCodeSize, clear;
    std::uint64_t total;
    std::array<std::uint32_t, kCodes + 1> lengths{}; // of each code's string
    unsigned next = 0, width = 0, previous = kNone;
    std::uint32_t bits = 0;
    unsigned bitCount = 0;
    std::uint64_t pixels = 0;
    bool done = false;
};

// Passes an extension's sub-blocks up to the empty one; false when the file ends first.
bool PassSubBlocks(Cursor &in)
{
    int size;
    while ((size = in.Next()) > 0)
        in.Skip(static_cast<std::uint64_t>(size));
    return size == 0;
}

// The pixels that the run-length packets from `at` up to `end` give, at most `total`. A packet is
// a byte n and the pixels it gives, (n & 0x7F) + 1 of them: with the high bit set one pixel
// repeated, else each pixel in turn.
std::uint64_t RunLengthPixels(Reader &file, std::uint64_t at, std::uint64_t end, std::uint64_t pixelBytes,
                              std::uint64_t total)
{
    std::uint64_t pixels = 0;
    unsigned char packet = 0;
    while (pixels < total && at < end && file.ReadAt(at++, &packet, 1)) {
        const std::uint64_t count = (packet & 0x7FU) + 1;
        if (packet & 0x80) {
            if (end - at < pixelBytes)
                break;
            pixels += count;
            at += pixelBytes;
        } else {
            const std::uint64_t whole = std::min(count, (end - at) / pixelBytes);
            pixels += whole;
            at += whole * pixelBytes;
            if (whole < count)
                break;
        }
    }
    return std::min(pixels, total);
}

// Passes the bytes before a PNM's next number as the library does: any byte but a digit, and from
// '#' to the end of the line. The number's first digit, or -1 at the end of the file.
int PassToNumber(Cursor &in)
{
    int c = in.Next();
    while (c >= 0 && (c < '0' || c > '9')) {
        if (c == '#')
            while (c >= 0 && c != '\n')
                c = in.Next();
        c = in.Next();
    }
    return c;
}

// Passes the digits from `c`, a number's first, and the byte after them.
void PassNumber(Cursor &in, int c)
{
    while (c >= '0' && c <= '9')
        c = in.Next();
}

// A number of a PNM's header: its value as the library reads it, into an int that wraps, and
// where its digits lie.
struct PnmNumber {
    std::int32_t value = 0;
    std::uint64_t at = 0;
    std::size_t digits = 0;
};

// The next number of a PNM's header; nothing when the file ends before the byte after it.
std::optional<PnmNumber> PnmHeaderNumber(Cursor &in)
{
    int c = PassToNumber(in);
    PnmNumber number{0, in.At() - 1, 0};
    std::uint32_t value = 0;
    for (; c >= '0' && c <= '9'; c = in.Next(), ++number.digits)
        value = value * 10 + static_cast<unsigned>(c - '0');
    number.value = static_cast<std::int32_t>(value);
    return c < 0 ? std::nullopt : std::optional(number);
}

// A TIFF number of 2, 4 or 8 bytes in the file's byte order.
std::uint64_t TiffNumber(const unsigned char *bytes, int size, bool bigEndian)
{
    using namespace boost::endian;
    switch (size) {
    case 2:
        return bigEndian ? load_big_u16(bytes) : load_little_u16(bytes);
    case 4:
        return bigEndian ? load_big_u32(bytes) : load_little_u32(bytes);
    default:
        return bigEndian ? load_big_u64(bytes) : load_little_u64(bytes);
    }
}

} // namespace

std::optional<GifFrame> GifFirstFrame(Reader &file, std::uint64_t fileBytes)
{
    std::array<unsigned char, 13> header{};
    if (!file.ReadAt(0, header.data(), header.size()) || std::memcmp(header.data(), "GIF", 3) != 0)
        return std::nullopt;
    Cursor in(file, header.size(), fileBytes);
    in.Skip(GifColourTableBytes(header[10]));
    for (int block; (block = in.Next()) != 0x2C;) // extensions, up to the image descriptor
        if (block != 0x21 || in.Next() < 0 || !PassSubBlocks(in))
            return std::nullopt;
    std::array<unsigned char, 9> descriptor{}; // left, top, width, height, flags
    if (!file.ReadAt(in.At(), descriptor.data(), descriptor.size()))
        return std::nullopt;
    GifFrame frame;
    frame.width = boost::endian::load_little_u16(&descriptor[4]);
    frame.height = boost::endian::load_little_u16(&descriptor[6]);
    in.Skip(descriptor.size() + GifColourTableBytes(descriptor[8]));
    const std::uint64_t total = 1ULL * frame.width * frame.height;
    const int minCodeSize = in.Next();
    if (minCodeSize < 0 || minCodeSize > 11)
        return frame;
    LzwPixelCount count(static_cast<unsigned>(minCodeSize), total);
    // The LZW data: sub-blocks of a size byte and that many bytes, up to an empty one.
    for (;;) {
        const std::uint64_t blockAt = in.At();
        const int size = in.Next();
        if (size == 0)
            break;
        const bool cut = size < 0 || blockAt + 1 + static_cast<unsigned>(size) > fileBytes;
        for (int i = 0; i < size && !count.Done(); ++i) {
            const int byte = in.Next();
            if (byte < 0)
                break;
            count.Feed(static_cast<unsigned char>(byte));
        }
        if (cut) {
            frame.cutBlockAt = blockAt;
            break;
        }
        in.Skip(blockAt + 1 + static_cast<unsigned>(size) - in.At());
    }
    const std::uint64_t pixels = count.Pixels();
    frame.pixels = pixels == 0                               ? PixelData::None
                   : frame.cutBlockAt != 0 || pixels < total ? PixelData::Cut
                                                             : PixelData::Whole;
    return frame;
}

std::string EndCutGifFrame(const GifFrame &frame, std::string file)
{
    const std::uint64_t at = frame.cutBlockAt;
    if (at + 1 < file.size())
        file[at] = static_cast<char>(file.size() - at - 1); // the part of the sub-block that is there
    else
        file.resize(std::min<std::uint64_t>(at, file.size()));
    return file + std::string("\0\x3B", 2); // the empty sub-block and the trailer
}

std::optional<PixelData> TgaPixelData(Reader &file, std::uint64_t fileBytes)
{
    // ID length, colour map type, image type, colour map first entry, length and entry bits,
    // origin, width, height, bits per pixel, descriptor.
    std::array<unsigned char, 18> header{};
    if (!file.ReadAt(0, header.data(), header.size()))
        return PixelData::None;
    const unsigned type = header[2];
    if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11)
        return std::nullopt;
    const std::uint64_t mapBytes =
        header[1] == 1 ? boost::endian::load_little_u16(&header[5]) * ((header[7] + 7ULL) / 8) : 0;
    const std::uint64_t start = header.size() + header[0] + mapBytes;
    const std::uint64_t pixelBytes = (header[16] + 7U) / 8;
    const std::uint64_t total =
        1ULL * boost::endian::load_little_u16(&header[12]) * boost::endian::load_little_u16(&header[14]);
    // A TGA 2.0 footer: the extension and developer areas' offsets and a signature.
    std::uint64_t end = fileBytes;
    std::array<unsigned char, 26> footer{};
    if (fileBytes >= header.size() + footer.size()
        && file.ReadAt(fileBytes - footer.size(), footer.data(), footer.size())
        && std::memcmp(&footer[8], "TRUEVISION-XFILE.", 18) == 0) {
        end = fileBytes - footer.size();
        for (const std::size_t at : {0, 4})
            if (const std::uint64_t area = boost::endian::load_little_u32(&footer[at]); area >= start)
                end = std::min(end, area);
    }
    if (pixelBytes == 0 || end <= start)
        return PixelData::None;
    const std::uint64_t held = type >= 9 ? RunLengthPixels(file, start, end, pixelBytes, total)
                                         : std::min(total, (end - start) / pixelBytes);
    return held == 0 ? PixelData::None : held < total ? PixelData::Cut : PixelData::Whole;
}

std::optional<PnmData> PnmPixelData(Reader &file, std::uint64_t fileBytes)
{
    std::array<unsigned char, 2> magic{};
    if (!file.ReadAt(0, magic.data(), magic.size()) || magic[0] != 'P' || magic[1] < '1' || magic[1] > '6')
        return std::nullopt;
    const int kind = magic[1] - '0'; // 1 to 3 text, 4 to 6 raw; bitmap, grey, colour
    const bool bitmap = kind == 1 || kind == 4, text = kind <= 3;
    Cursor in(file, magic.size(), fileBytes);
    const std::optional<PnmNumber> width = PnmHeaderNumber(in), height = PnmHeaderNumber(in);
    const std::optional<PnmNumber> maxValue = bitmap ? PnmNumber{1} : PnmHeaderNumber(in);
    if (!width || !height || !maxValue || width->value < 0 || height->value < 0 || maxValue->value <= 0
        || maxValue->value > 65535)
        return std::nullopt;
    const auto columns = static_cast<std::uint64_t>(width->value),
               rows = static_cast<std::uint64_t>(height->value);
    const std::uint64_t channels = kind == 3 || kind == 6 ? 3 : 1;
    // What the file holds, what a row needs and the least that makes a pixel: samples, in text or
    // raw (of two bytes above 255), or the bytes of a raw bitmap's rows of whole bytes.
    std::uint64_t held = 0, row = columns * channels, pixel = channels;
    if (text) {
        for (int c; held < row * rows && (c = PassToNumber(in)) >= 0; ++held)
            PassNumber(in, c);
    } else if (bitmap) {
        row = (columns + 7) / 8;
        pixel = 1;
        held = fileBytes - in.At();
    } else {
        held = (fileBytes - in.At()) / (maxValue->value > 255 ? 2 : 1);
    }
    PnmData data;
    data.pixels = held >= row * rows ? PixelData::Whole : held < pixel ? PixelData::None : PixelData::Cut;
    data.rows = row == 0 ? 0 : std::min(rows, (held + row - 1) / row);
    data.heightAt = height->at;
    data.heightDigits = height->digits;
    return data;
}

std::optional<std::uint16_t> TiffFirstExtraSample(Reader &file)
{
    std::array<unsigned char, 16> header{};
    if (!file.ReadAt(0, header.data(), header.size()) || (header[0] != 'I' && header[0] != 'M'))
        return std::nullopt;
    const bool bigEndian = header[0] == 'M';
    const auto number = [bigEndian](const unsigned char *bytes, int size) {
        return TiffNumber(bytes, size, bigEndian);
    };
    const std::uint64_t version = number(&header[2], 2);
    if (version != 42 && version != 43) // classic TIFF, BigTIFF
        return std::nullopt;
    const int field = version == 42 ? 4 : 8; // bytes of an offset or a count
    const int countBytes = version == 42 ? 2 : 8, entryBytes = 4 + 2 * field;
    const std::uint64_t directory = number(&header[version == 42 ? 4 : 8], field);
    std::array<unsigned char, 8> count{};
    if (!file.ReadAt(directory, count.data(), static_cast<std::size_t>(countBytes)))
        return std::nullopt;
    const std::uint64_t entries = std::min<std::uint64_t>(number(count.data(), countBytes), 0xFFFF);
    for (std::uint64_t i = 0; i < entries; ++i) {
        std::array<unsigned char, 20> entry{}; // tag, type, count, value or its offset
        if (!file.ReadAt(directory + countBytes + i * entryBytes, entry.data(),
                         static_cast<std::size_t>(entryBytes)))
            return std::nullopt;
        if (number(&entry[0], 2) != 338)
            continue;
        const std::uint64_t values = number(&entry[4], field);
        if (number(&entry[2], 2) != 3 || values == 0) // SHORT values, at least one
            return std::nullopt;
        unsigned char *value = &entry[4 + field];
        if (values > static_cast<std::uint64_t>(field / 2) // stored elsewhere
            && !file.ReadAt(number(value, field), value, 2))
            return std::nullopt;
        return static_cast<std::uint16_t>(number(value, 2));
    }
    return std::nullopt;
}

} // namespace picture_headers
