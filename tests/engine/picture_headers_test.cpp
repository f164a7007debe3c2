/*
 * Parameterised tests build small GIF, PNM, TGA and TIFF files byte by byte in memory and check
 * what the picture_headers readers report about them. Each GIF, PNM and TGA case pairs a file with
 * its expected pixel verdict (whole, cut or none), or with no result when the reader should reject
 * the file. GIF cases also check where a cut sub-block lies, and PNM cases check where the
 * height's digits lie. Each test wraps the bytes in a BytesReader and hands it, with the file size
 * for all but TIFF, to one reader. EndCutGifFrame only runs on a frame GifFirstFrame first judged
 * Cut. TIFF cases expect the first ExtraSamples value read in the file's byte order.
 */
#include "engine/picture_headers.h"

#include "bytes_reader.h"
#include "picture_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

using namespace fixtures;
using picture_headers::PixelData;

namespace {

// --- GIF ------------------------------------------------------------------------------------------

// A GIF of a 2-colour screen up to its first image descriptor, of a frame of 300 x 200 with
// `frameFlags`, followed by `rest`.
std::string Gif(const std::string &rest, char frameFlags = 0, const std::string &extensions = {})
{
    // The packed byte 0x80 declares a global colour table of 2 to the power of (0 + 1) = 2
    // entries, so 6 colour bytes follow the 13-byte header; extensions then come before the 0x2C
    // image descriptor.
    return "GIF89a" + Le16(10) + Le16(10) + std::string("\x80\0\0", 3) + std::string(6, '\x7F') + extensions
           + "\x2C" + Le16(0) + Le16(0) + Le16(300) + Le16(200) + frameFlags + rest;
}

// 13 bytes of signature and screen descriptor, 6 of global colour table and 10 of image descriptor
// give 29; only cases without extensions or a local table use this offset.
constexpr std::size_t kGifData = 13 + 6 + 10; // where the LZW code size of Gif() lies

// LZW data of minimum code size 2 (that byte and sub-blocks of up to `blockBytes` bytes, up to the
// empty one) giving exactly `pixels` pixels of colour 0 in `runs` runs, then the end code. Each run
// is the clear code, a root and codes that are each the one the table is about to add, a string
// one longer than the last; the last code is an earlier one of the length still wanted.
std::string LzwRun(std::uint64_t pixels, std::size_t blockBytes = 255, std::uint64_t runs = 1)
{
    // Codes are packed into `bits`, holding `bitCount` pending bits; `width` starts at code size 2
    // plus 1, and `next` at 6, the first code after clear (4) and end (5).
    std::string bytes;
    std::uint32_t bits = 0;
    unsigned bitCount = 0, width = 3, next = 6;
    // Codes go in least significant bit first, as GIF packs them, and each full byte is shifted
    // out at once, so fewer than 8 bits stay pending between codes.
    const auto put = [&](unsigned code) {
        bits |= code << bitCount;
        for (bitCount += width; bitCount >= 8; bitCount -= 8, bits >>= 8)
            bytes += static_cast<char>(bits & 0xFF);
    };
    // Each run starts the table again with a clear code and a single root pixel.
    for (std::uint64_t run = 0; run < runs; ++run) {
        // The clear code goes out at the width the previous run left, before width and next are
        // reset, since a decoder reads it at that width.
        put(4); // clear
        width = 3;
        next = 6;
        put(0);
        // Runs share the pixels evenly and the last also takes the remainder: 60000 in 2 runs
        // gives 30000 each, and 7 in 2 gives 3 then 4.
        const std::uint64_t runPixels = pixels / runs + (run + 1 == runs ? pixels % runs : 0);
        // `given` counts pixels already coded, `last` the length of the previous code's string;
        // for 4 pixels: root 0 (given 1), code 6 for two zeros (given 3, last 2), then root 0 for
        // the one left.
        for (std::uint64_t given = 1, last = 1; given < runPixels;) {
            const std::uint64_t wanted = runPixels - given;
            // After a clear, code 6 holds two zeros and each later code holds one more, so code 4
            // + k holds k zeros; emitting `next` is the case where the decoder builds the entry
            // from the previous string plus its first pixel.
            const unsigned code = wanted > last ? next : wanted == 1 ? 0 : static_cast<unsigned>(4 + wanted);
            put(code);
            given += code == next ? ++last : wanted;
            // Every code after the root adds a table entry, and the width grows once `next`
            // reaches its limit, e.g. from 3 to 4 bits when next becomes 8.
            if (++next == 1U << width)
                ++width;
        }
    }
    put(5); // end
    // Pending bits of the end code make a last, partly filled byte.
    if (bitCount > 0)
        bytes += static_cast<char>(bits);
    // The data starts with the minimum code size 2, then size-prefixed sub-blocks of at most
    // blockBytes bytes, then the empty block that ends them.
    std::string data = "\x02";
    for (std::size_t at = 0; at < bytes.size(); at += blockBytes) {
        const std::size_t size = std::min(blockBytes, bytes.size() - at);
        data += static_cast<char>(size) + bytes.substr(at, size);
    }
    return data + '\0';
}

// The frame area from Gif()'s image descriptor: 300 * 200 = 60000.
constexpr std::uint64_t kGifPixels = 300 * 200;

struct GifCase {
    const char *name;
    // local_colour_table_passed's flags 0x81 add a local table of 2 to the power of (1 + 1) = 4
    // entries, the 12 bytes before its data; behind_extensions puts an 8-byte graphic control and
    // a 6-byte comment extension before the descriptor.
    std::string file;
    std::optional<PixelData> pixels; // nothing: no frame
    // Nonzero only where the file ends inside the data sub-blocks: the offset of the size byte of
    // the sub-block it ends in, or of the one due next; "\x02\x01\x4C" puts the next size byte at
    // 29 + 3 = 32.
    std::uint64_t cutBlockAt;
};

// Whole once the sub-blocks hold codes for all 60000 pixels, more included; Cut for fewer, and for
// any file ending inside the data after a pixel; None when no pixel is decoded, as with 0x3C
// giving clear then 7, above the next free code 6.
const GifCase kGifs[] = {
    {"whole", Gif(LzwRun(kGifPixels) + ";"), PixelData::Whole, 0},
    {"many_sub_blocks", Gif(LzwRun(kGifPixels, 7) + ";"), PixelData::Whole, 0},
    {"more_pixels_than_the_frame", Gif(LzwRun(kGifPixels + 1) + ";"), PixelData::Whole, 0},
    {"without_a_trailer", Gif(LzwRun(kGifPixels)), PixelData::Whole, 0},
    {"local_colour_table_passed", Gif(std::string(12, '\0') + LzwRun(kGifPixels) + ";", '\x81'),
     PixelData::Whole, 0},
    {"behind_extensions",
     Gif(LzwRun(kGifPixels), 0, std::string("\x21\xF9\x04\0\0\0\0\0\x21\xFE\x02hi\0", 14)), PixelData::Whole,
     0},
    {"table_started_again_by_a_clear_code", Gif(LzwRun(kGifPixels, 255, 2) + ";"), PixelData::Whole, 0},
    {"a_pixel_short_of_the_frame", Gif(LzwRun(kGifPixels - 1) + ";"), PixelData::Cut, 0},
    {"half_the_frame_in_small_sub_blocks", Gif(LzwRun(kGifPixels / 2, 5) + ";"), PixelData::Cut, 0},
    // Codes of 3 bits from the low bits up: clear (4), the root 0, end (5).
    {"one_pixel", Gif(std::string("\x02\x02\x4C\x01\0\x3B", 6)), PixelData::Cut, 0},
    {"clear_and_end_alone", Gif(std::string("\x02\x01\x2C\0\x3B", 5)), PixelData::None, 0},
    {"nothing_after_the_end_code", Gif(std::string("\x02\x02\x2C\x00\0\x3B", 6)), PixelData::None, 0},
    {"nothing_after_a_code_the_table_lacks", Gif(std::string("\x02\x02\x3C\x00\0\x3B", 6)), PixelData::None,
     0},
    {"code_size_above_11", Gif(std::string("\x0C\x02\x4C\x01\0\x3B", 6)), PixelData::None, 0},
    {"no_code_size", Gif(""), PixelData::None, 0},
    {"code_size_alone", Gif("\x02"), PixelData::None, kGifData + 1},
    {"no_data_sub_block", Gif(std::string("\x02\0\x3B", 3)), PixelData::None, 0},
    {"a_size_byte_alone", Gif("\x02\x05"), PixelData::None, kGifData + 1},
    {"cut_in_a_sub_block", Gif("\x02\x05\x4C\x01"), PixelData::Cut, kGifData + 1},
    {"cut_between_sub_blocks", Gif("\x02\x01\x4C"), PixelData::Cut, kGifData + 3},
    {"cut_in_the_second_sub_block", Gif("\x02\x01\x4C\x09\x01"), PixelData::Cut, kGifData + 3},
    // In its second sub-block, after codes of more pixels than the frame has.
    {"cut_after_all_its_pixels", Gif(LzwRun(2 * kGifPixels)).substr(0, kGifData + 400), PixelData::Cut,
     kGifData + 1 + 256},
    {"no_gif", "GIF", std::nullopt, 0},
    {"no_frame", Gif("").substr(0, kGifData - 10) + ";", std::nullopt, 0},
    {"descriptor_cut", Gif("").substr(0, kGifData - 3), std::nullopt, 0},
    {"extension_cut", Gif("").substr(0, kGifData - 10) + "\x21\xFE\x09hi", std::nullopt, 0},
};

class GifFrame : public ::testing::TestWithParam<GifCase> {};

TEST_P(GifFrame, SaysHowMuchOfItsDataTheFileHolds)
{
    const GifCase &c = GetParam();
    BytesReader reader(c.file);
    // The file size bounds how far the reader may look.
    const std::optional<picture_headers::GifFrame> frame =
        picture_headers::GifFirstFrame(reader, c.file.size());
    // With no frame there are no dimensions to check, so the case ends here.
    ASSERT_EQ(frame.has_value(), c.pixels.has_value());
    if (!frame)
        return;
    // The size comes from the frame's descriptor, not the 10 x 10 screen.
    EXPECT_EQ(frame->width, 300u);
    EXPECT_EQ(frame->height, 200u);
    EXPECT_EQ(frame->pixels, *c.pixels);
    EXPECT_EQ(frame->cutBlockAt, c.cutBlockAt);
}

// Case names become test names, so each must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Files, GifFrame, ::testing::ValuesIn(kGifs),
                         [](const auto &info) { return std::string(info.param.name); });

struct EndCase {
    const char *name;
    // `cut` follows the code size in the cut file, and `ended` follows it in the copy
    // EndCutGifFrame should return.
    std::string cut, ended; // after the code size
};

// A short sub-block's size byte shrinks to the bytes present (5 to 2), a size byte with nothing
// after it is dropped, and the empty block and the 0x3B trailer are appended.
const EndCase kEnds[] = {
    {"in_a_sub_block", "\x05\x4C\x01", std::string("\x02\x4C\x01\0\x3B", 5)},
    {"between_sub_blocks", "\x01\x4C", std::string("\x01\x4C\0\x3B", 4)},
    {"after_a_size_byte", "\x01\x4C\x07", std::string("\x01\x4C\0\x3B", 4)},
};

class EndCutGif : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndCutGif, EndsTheDataWhereTheFileEnds)
{
    const std::string file = Gif("\x02" + GetParam().cut);
    BytesReader reader(file);
    const std::optional<picture_headers::GifFrame> frame =
        picture_headers::GifFirstFrame(reader, file.size());
    // EndCutGifFrame is only exercised on a frame the reader judged Cut.
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->pixels, PixelData::Cut);
    // The whole rebuilt file is compared, so every byte before the data must come back unchanged.
    EXPECT_EQ(picture_headers::EndCutGifFrame(*frame, file), Gif("\x02" + GetParam().ended));
}

INSTANTIATE_TEST_SUITE_P(Files, EndCutGif, ::testing::ValuesIn(kEnds),
                         [](const auto &info) { return std::string(info.param.name); });

// --- PNM ------------------------------------------------------------------------------------------

struct PnmCase {
    const char *name;
    // Raw colour takes 3 bytes a pixel at max value 255 and 6 at 65535, so 2 x 2 needs 12 or 24; a
    // raw bitmap row is rounded up to whole bytes (9 pixels, 2 bytes); text files count samples,
    // with comments skipped.
    std::string file;
    // None can still come with rows 1, as with 2 of the 3 bytes of the first colour pixel; no
    // result for a header lacking the whitespace byte after its max value, a max value of 0 or
    // above 65535, or magic P7.
    std::optional<PixelData> pixels; // nothing: no header the library reads
    // 0 for a header alone, 1 while the file ends within the first row, as with 6 of 12 bytes.
    std::uint64_t rows;              // that the file holds some of
};

// 2 x 2 pixels; the byte after the header's last number is the last of the header.
const PnmCase kPnms[] = {
    {"raw_colour_whole", "P6\n2 2\n255\n" + std::string(12, 'p'), PixelData::Whole, 2},
    {"raw_colour_and_more", "P6\n2 2\n255\n" + std::string(20, 'p'), PixelData::Whole, 2},
    {"raw_colour_a_byte_short", "P6\n2 2\n255\n" + std::string(11, 'p'), PixelData::Cut, 2},
    {"raw_colour_first_row_alone", "P6\n2 2\n255\n" + std::string(6, 'p'), PixelData::Cut, 1},
    {"raw_colour_a_byte_short_of_one_pixel", "P6\n2 2\n255\n" + std::string(2, 'p'), PixelData::None, 1},
    {"raw_colour_header_alone", "P6\n2 2\n255\n", PixelData::None, 0},
    {"raw_colour_of_two_byte_samples_whole", "P6\n2 2\n65535\n" + std::string(24, 'p'), PixelData::Whole, 2},
    {"raw_colour_of_two_byte_samples_cut", "P6\n2 2\n65535\n" + std::string(23, 'p'), PixelData::Cut, 2},
    {"raw_colour_half_a_two_byte_pixel", "P6\n2 2\n65535\n" + std::string(5, 'p'), PixelData::None, 1},
    {"raw_grey_whole", "P5 2 2 255 pppp", PixelData::Whole, 2},
    {"raw_grey_cut", "P5 2 2 255 ppp", PixelData::Cut, 2},
    {"raw_grey_header_with_comments", "P5\n# made by\n#hand\n2 # of\n2\n255\npppp", PixelData::Whole, 2},
    // Rows of whole bytes: 9 pixels take 2 bytes.
    {"raw_bitmap_whole", "P4\n9 2\npppp", PixelData::Whole, 2},
    {"raw_bitmap_a_byte_short", "P4\n9 2\nppp", PixelData::Cut, 2},
    {"raw_bitmap_header_alone", "P4\n9 2\n", PixelData::None, 0},
    {"text_colour_whole", "P3\n2 2\n255\n1 2 3 4 5 6 7 8 9 10 11 12\n", PixelData::Whole, 2},
    {"text_colour_a_sample_short", "P3\n2 2\n255\n1 2 3 4 5 6 7 8 9 10 11\n", PixelData::Cut, 2},
    {"text_colour_less_than_a_pixel", "P3\n2 2\n255\n1 2\n", PixelData::None, 1},
    {"text_colour_header_alone", "P3\n2 2\n255\n", PixelData::None, 0},
    {"text_grey_between_comments", "P2\n2 2\n255\n1 # 7 7 7\n#\n2 3\n4", PixelData::Whole, 2},
    {"text_grey_ended_in_a_comment", "P2\n2 2\n255\n1 2 3 # 4", PixelData::Cut, 2},
    {"text_bitmap_whole", "P1\n2 2\n0 1\n1 0\n", PixelData::Whole, 2},
    {"text_bitmap_a_sample_short", "P1\n2 2\n0 1\n1\n", PixelData::Cut, 2},
    {"header_cut_after_its_last_number", "P6\n2 2\n255", std::nullopt, 0},
    {"header_cut", "P6\n2 ", std::nullopt, 0},
    {"max_value_0", "P5\n2 2\n0\npppp", std::nullopt, 0},
    {"max_value_above_65535", "P5\n2 2\n65536\npppp", std::nullopt, 0},
    {"no_pnm", "P7\n2 2\n255\npppp", std::nullopt, 0},
};

class PnmPixels : public ::testing::TestWithParam<PnmCase> {};

TEST_P(PnmPixels, SaysHowMuchOfThemTheFileHolds)
{
    const PnmCase &c = GetParam();
    BytesReader reader(c.file);
    const std::optional<picture_headers::PnmData> data = picture_headers::PnmPixelData(reader, c.file.size());
    ASSERT_EQ(data.has_value(), c.pixels.has_value());
    if (!data)
        return;
    EXPECT_EQ(data->pixels, *c.pixels);
    EXPECT_EQ(data->rows, c.rows);
    // heightAt and heightDigits locate the height's text in the header; every case's height is the
    // single digit 2.
    EXPECT_EQ(c.file.substr(data->heightAt, data->heightDigits), "2");
}

INSTANTIATE_TEST_SUITE_P(Files, PnmPixels, ::testing::ValuesIn(kPnms),
                         [](const auto &info) { return std::string(info.param.name); });

// --- TGA ------------------------------------------------------------------------------------------

// A TGA header of 4 x 2 pixels of `depth` bits of that image type, with an image ID of `idBytes`
// bytes and a colour map of `mapEntries` 24-bit entries, followed by `rest`.
std::string Tga(int type, int depth, const std::string &rest, int idBytes = 0, std::uint16_t mapEntries = 0)
{
    // The header opens with the ID length, the colour map type (1 only when there are entries) and
    // the image type.
    std::string header = {static_cast<char>(idBytes), static_cast<char>(mapEntries ? 1 : 0),
                          static_cast<char>(type)};
    // The map's first index 0, its length and an entry size of 24 bits (0x18), or 0 without a map.
    header += Le16(0) + Le16(mapEntries) + (mapEntries ? "\x18" : std::string(1, '\0'));
    // Origins 0, width 4, height 2, pixel depth and a descriptor byte of 0 complete 18 header
    // bytes.
    header += Le16(0) + Le16(0) + Le16(4) + Le16(2) + static_cast<char>(depth) + '\0';
    // The ID and 3-byte map entries precede the pixels, so 5 ID bytes and 4 entries put them at 18
    // + 5 + 12 = 35.
    return header + std::string(static_cast<std::size_t>(idBytes), 'i') + std::string(3U * mapEntries, 'm')
           + rest;
}

// A TGA 2.0 footer whose extension area lies at `extensionAt`.
std::string TgaFooter(std::uint32_t extensionAt)
{
    // A 26-byte TGA 2.0 footer: the extension area offset, a developer directory offset of 0, then
    // the 18-byte signature.
    return LittleFields(4, {extensionAt, 0}) + std::string("TRUEVISION-XFILE.\0", 18);
}

struct TgaCase {
    const char *name;
    // At 24 bits a pixel is 3 bytes, so 4 x 2 needs 24; 15-bit pixels take 2 bytes, so 15 bytes
    // fall one short of 16.
    std::string file;
    std::optional<PixelData> pixels; // nothing: a type the library does not read
};

// Run packets repeat one pixel (low 7 bits + 1) times, so 0x87 and one grey byte make all 8.
// Footer bytes never count as pixels: footer_alone's 26 bytes exceed the 24 needed yet give None,
// and an extension area at 30 leaves 12 pixel bytes. Image type 32 gets no result.
const TgaCase kTgas[] = {
    {"raw_whole", Tga(2, 24, std::string(24, 'p')), PixelData::Whole},
    {"raw_and_more", Tga(2, 24, std::string(30, 'p')), PixelData::Whole},
    {"raw_a_pixel_short", Tga(2, 24, std::string(21, 'p')), PixelData::Cut},
    {"raw_a_byte_short_of_one_pixel", Tga(2, 24, "pp"), PixelData::None},
    {"raw_header_alone", Tga(2, 24, ""), PixelData::None},
    {"raw_15_bits_as_two_bytes", Tga(2, 15, std::string(15, 'p')), PixelData::Cut},
    {"grey_whole", Tga(3, 8, std::string(8, 'p')), PixelData::Whole},
    {"image_id_and_colour_map_passed", Tga(1, 8, std::string(8, 'p'), 5, 4), PixelData::Whole},
    {"image_id_and_colour_map_alone", Tga(1, 8, "", 5, 4), PixelData::None},
    {"colour_map_cut", Tga(1, 8, "", 5, 4).substr(0, 25), PixelData::None},
    // Packets: 0x83 repeats the next pixel four times, 0x01 gives the next two pixels.
    {"rle_whole", Tga(10, 24, "\x83ppp\x83ppp"), PixelData::Whole},
    {"rle_of_raw_packets", Tga(10, 24, "\x01pppppp\x85ppp"), PixelData::Whole},
    {"rle_cut_after_a_packet", Tga(10, 24, "\x83ppp"), PixelData::Cut},
    {"rle_cut_in_a_raw_packet", Tga(10, 24, "\x07pppppp"), PixelData::Cut},
    {"rle_cut_in_its_first_packet", Tga(10, 24, "\x83pp"), PixelData::None},
    {"rle_header_alone", Tga(10, 24, ""), PixelData::None},
    {"rle_grey", Tga(11, 8, "\x87p"), PixelData::Whole},
    {"footer_alone", Tga(2, 24, TgaFooter(0)), PixelData::None},
    {"extension_area_and_footer_alone", Tga(2, 24, std::string(495, 'e') + TgaFooter(18)), PixelData::None},
    {"whole_before_its_footer", Tga(2, 24, std::string(24, 'p') + TgaFooter(0)), PixelData::Whole},
    {"cut_before_its_extension_area",
     Tga(2, 24, std::string(12, 'p') + std::string(495, 'e') + TgaFooter(30)), PixelData::Cut},
    {"header_cut", Tga(2, 24, "").substr(0, 10), PixelData::None},
    {"huffman_coded", Tga(32, 8, std::string(8, 'p')), std::nullopt},
};

class TgaPixels : public ::testing::TestWithParam<TgaCase> {};

TEST_P(TgaPixels, SaysHowMuchOfThemTheFileHolds)
{
    const TgaCase &c = GetParam();
    BytesReader reader(c.file);
    // The optional itself is compared, so a nullopt case also checks that the reader returns
    // nothing.
    EXPECT_EQ(picture_headers::TgaPixelData(reader, c.file.size()), c.pixels);
}

INSTANTIATE_TEST_SUITE_P(Files, TgaPixels, ::testing::ValuesIn(kTgas),
                         [](const auto &info) { return std::string(info.param.name); });

// --- TIFF -----------------------------------------------------------------------------------------

// A TIFF of one directory of entries, in either byte order or as a BigTIFF (little-endian).
struct TiffEntry {
    // Field type 3 is SHORT and 4 is LONG in TIFF.
    std::uint16_t tag, type;
    std::uint32_t count;
    std::uint32_t value; // stored in the entry, or the offset of values stored elsewhere
};

// Big is classic big-endian TIFF; BigTiff is written little-endian, as its "II" shows.
enum class Layout { Little, Big, BigTiff };

std::string TiffOf(Layout layout, const std::vector<TiffEntry> &entries, const std::string &after = {})
{
    const bool big = layout == Layout::Big;
    // Writes `value` in `bytes` bytes in the layout's byte order.
    const auto put = [big](std::string &out, std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((value >> (8 * (big ? bytes - 1 - i : i))) & 0xFF);
    };
    std::string tiff = big ? "MM" : "II";
    const bool bigTiff = layout == Layout::BigTiff;
    // Count and value fields are 4 bytes in classic TIFF and 8 in BigTIFF, which also sizes the
    // offset to the first directory.
    const int field = bigTiff ? 8 : 4;
    // 42 marks classic TIFF, 43 BigTIFF.
    put(tiff, bigTiff ? 43 : 42, 2);
    if (bigTiff) {
        put(tiff, 8, 2); // bytes of an offset
        put(tiff, 0, 2);
    }
    // The directory follows the header directly: at 8 after a classic header, 16 after a BigTIFF
    // one.
    put(tiff, bigTiff ? 16 : 8, field);
    // The entry count takes 2 bytes in classic TIFF and 8 in BigTIFF.
    put(tiff, entries.size(), bigTiff ? 8 : 2);
    for (const TiffEntry &e : entries) {
        put(tiff, e.tag, 2);
        put(tiff, e.type, 2);
        put(tiff, e.count, field);
        if (e.type == 3 && e.count == 1) { // a SHORT lies in the field's first two bytes
            put(tiff, e.value, 2);
            put(tiff, 0, field - 2);
        } else {
            // The whole field is written as one number; in big-endian, 0x00010002 gives bytes 00
            // 01 00 02, two SHORTs of 1 then 2.
            put(tiff, e.value, field);
        }
    }
    // A next-directory offset of 0 ends the chain after this one directory.
    put(tiff, 0, field);
    return tiff + after;
}

// Where values stored after the directory of `entries` entries lie.
std::uint32_t After(Layout layout, std::size_t entries)
{
    // Header, entry count, entries and next-directory offset: one classic entry puts values at 8 +
    // 2 + 12 + 4 = 26, one BigTIFF entry at 16 + 8 + 20 + 8 = 52.
    return layout == Layout::BigTiff ? static_cast<std::uint32_t>(16 + 8 + 20 * entries + 8)
                                     : static_cast<std::uint32_t>(8 + 2 + 12 * entries + 4);
}

struct TiffCase {
    const char *name;
    std::string file;
    // The first ExtraSamples value expected, or nullopt when none should be read.
    std::optional<std::uint16_t> sample;
};

// Tag 256 with one SHORT of 2 gives a directory an entry other than 338.
const TiffEntry kWidth{256, 3, 1, 2};

// Tag 338 is ExtraSamples: 0 unspecified, 1 associated and 2 unassociated alpha. No value is
// expected when it is absent, not SHORT, has count 0 or points past the file, or when the
// directory offset, the version (0x012A, not 42) or the signature is wrong.
const TiffCase kTiffs[] = {
    {"associated_little_endian", TiffOf(Layout::Little, {kWidth, {338, 3, 1, 1}}), 1},
    {"unassociated_big_endian", TiffOf(Layout::Big, {kWidth, {338, 3, 1, 2}}), 2},
    {"unspecified", TiffOf(Layout::Big, {kWidth, {338, 3, 1, 0}}), 0},
    {"bigtiff_associated", TiffOf(Layout::BigTiff, {kWidth, {338, 3, 1, 1}}), 1},
    // Two SHORTs fit in a classic entry; three are stored after the directory.
    {"two_in_the_entry", TiffOf(Layout::Big, {{338, 3, 2, 0x00010002}}), 1},
    {"three_stored_after_the_directory",
     TiffOf(Layout::Little, {{338, 3, 3, After(Layout::Little, 1)}}, LittleFields(2, {2, 1, 0})), 2},
    {"five_stored_after_a_bigtiff_directory",
     TiffOf(Layout::BigTiff, {{338, 3, 5, After(Layout::BigTiff, 1)}}, LittleFields(2, {1, 0, 0, 0, 0})), 1},
    {"stored_past_the_end", TiffOf(Layout::Little, {{338, 3, 3, 4000}}), std::nullopt},
    {"no_extra_samples", TiffOf(Layout::Little, {kWidth}), std::nullopt},
    {"not_shorts", TiffOf(Layout::Little, {{338, 4, 1, 1}}), std::nullopt},
    {"no_values", TiffOf(Layout::Little, {{338, 3, 0, 1}}), std::nullopt},
    {"directory_past_the_end", TiffOf(Layout::Little, {kWidth}).replace(4, 4, LittleFields(4, {4000})),
     std::nullopt},
    {"other_version", TiffOf(Layout::Little, {{338, 3, 1, 1}}).replace(2, 2, "\x2A\x01"), std::nullopt},
    {"no_tiff", "PK\x03\x04 and more bytes", std::nullopt},
};

class TiffExtraSample : public ::testing::TestWithParam<TiffCase> {};

TEST_P(TiffExtraSample, IsReadInTheFilesByteOrder)
{
    BytesReader reader(GetParam().file);
    // This reader takes the BytesReader alone, with no file size.
    EXPECT_EQ(picture_headers::TiffFirstExtraSample(reader), GetParam().sample);
}

INSTANTIATE_TEST_SUITE_P(Files, TiffExtraSample, ::testing::ValuesIn(kTiffs),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
