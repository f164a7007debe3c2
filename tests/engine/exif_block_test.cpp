// Which bytes of an EXIF block change so that the library reads no further than IFD0.
#include "engine/exif_block.h"

#include "bytes_reader.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// An EXIF segment's data: the signature, a TIFF header and IFD0 at offset 8 with one entry per
// tag, each a LONG of value 0, then the next-directory offset. `claimed` overrides the count.
std::string ExifSegment(bool bigEndian, const std::vector<std::uint16_t> &tags, std::uint32_t next,
                        int claimed = -1, std::size_t cut = std::string::npos)
{
    // Appends the low `bytes` bytes of `value` in the segment's byte order; for example, put(out,
    // 8, 4) gives 00 00 00 08 big-endian and 08 00 00 00 little-endian.
    const auto put = [bigEndian](std::string &out, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            const int shift = 8 * (bigEndian ? bytes - 1 - i : i);
            out += static_cast<char>((value >> shift) & 0xFF);
        }
    };
    // The TIFF header's byte-order mark and magic number, written in the same order the lambda
    // uses for every later field.
    std::string tiff = bigEndian ? std::string("MM\0*", 4) : std::string("II*\0", 4);
    // The IFD0 offset counts from the start of the TIFF header, not the segment, so 8 points just
    // past this 8-byte header.
    put(tiff, 8, 4);
    // A 2-byte count; a `claimed` of 0xFFFF announces far more 12-byte entries than the segment
    // holds.
    put(tiff, claimed < 0 ? static_cast<std::uint32_t>(tags.size()) : static_cast<std::uint32_t>(claimed), 2);
    for (const std::uint16_t tag : tags) {
        // Each entry is 12 bytes: tag (2), type 4 (2), count 1 (4), value 0 (4).
        put(tiff, tag, 2);
        put(tiff, 4, 2);
        put(tiff, 1, 4);
        put(tiff, 0, 4);
    }
    // Offsets count from the TIFF header. A one-entry IFD0 ends at 8 + 2 + 12 + 4 = 26, so a
    // `next` of 40 lands inside the 16 padding bytes that follow.
    put(tiff, next, 4);
    tiff += std::string(16, 'x'); // what the offsets point at, were they followed
    // `cut` truncates the whole segment, signature included; for example, 6 + 6 keeps only six of
    // the eight TIFF header bytes.
    return (std::string("Exif\0\0", 6) + tiff).substr(0, cut);
}

// Offsets in the segment: IFD0's entries start at 6 + 8 + 2.
constexpr std::uint64_t Entry(int i) { return 16 + 12 * i; }

// Two bytes written over an entry's tag field at Entry(i), replacing its tag number.
const std::string kPlain("\xFF\xFF", 2);
// Four zero bytes written over the next-directory offset. With one entry it sits at Entry(1) = 28,
// right after entry 0.
const std::string kNoNext(4, '\0');
// The single one-byte change at offset 0 that every case with an unreadable IFD0 expects.
const std::vector<ByteChange> kIgnored = {{0, std::string(1, '\0')}};

struct ExifCase {
    const char *name;
    std::string segment;
    std::vector<ByteChange> expected;
};

// The cut lengths are traced from the layout: 6 + 8 + 2 + 12 + 2 = 30 keeps two of the four
// next-offset bytes, and 6 + 9 keeps one of the two count bytes. The hand-built "beyond" segment
// has an IFD0 offset of 0x0000FFFF with only 22 bytes present, and it expects no change at all.
// The last two cases lack a valid byte-order mark or the Exif signature.
const ExifCase kCases[] = {
    {"caption_only_changes_nothing", ExifSegment(true, {0x010E, 0x0112}, 0), {}},
    {"thumbnail_is_cut_off", ExifSegment(true, {0x010E}, 40), {{Entry(1), kNoNext}}},
    {"thumbnail_is_cut_off_little_endian", ExifSegment(false, {0x010E}, 40), {{Entry(1), kNoNext}}},
    {"sub_directories_become_plain_tags",
     ExifSegment(false, {0x010E, 0x8769, 0x8825, 0xA005, 0x927C, 0x0112}, 0),
     {{Entry(1), kPlain}, {Entry(2), kPlain}, {Entry(3), kPlain}, {Entry(4), kPlain}}},
    {"exif_directory_and_thumbnail",
     ExifSegment(true, {0x8769}, 40),
     {{Entry(0), kPlain}, {Entry(1), kNoNext}}},
    {"ifd0_past_the_block_is_ignored", ExifSegment(true, {0x010E}, 0, 0xFFFF), kIgnored},
    {"next_offset_cut_off_is_ignored", ExifSegment(true, {0x010E}, 0, -1, 6 + 8 + 2 + 12 + 2), kIgnored},
    {"count_cut_off_is_ignored", ExifSegment(true, {}, 0, -1, 6 + 9), kIgnored},
    {"header_cut_off_is_ignored", ExifSegment(true, {}, 0, -1, 6 + 6), kIgnored},
    {"ifd0_beyond_the_block_is_left_to_the_library",
     std::string("Exif\0\0MM\0*\0\0\xFF\xFF", 14) + std::string(8, '\0'),
     {}},
    {"no_tiff_header", std::string("Exif\0\0XX\0*\0\0\0\x08", 14) + std::string(8, '\0'), {}},
    {"no_exif_block", std::string("http://ns.adobe.com/xap/1.0/\0<x/>", 33), {}},
};

class ExifBlock : public ::testing::TestWithParam<ExifCase> {};

TEST_P(ExifBlock, IsConfinedToItsFirstDirectory)
{
    // The assertion on size stops the test before the loop can index past the shorter vector.
    const std::vector<ByteChange> changes = ConfineExifToFirstDirectory(GetParam().segment);
    ASSERT_EQ(changes.size(), GetParam().expected.size());
    for (std::size_t i = 0; i < changes.size(); ++i) {
        EXPECT_EQ(changes[i].offset, GetParam().expected[i].offset) << i;
        EXPECT_EQ(changes[i].bytes, GetParam().expected[i].bytes) << i;
    }
}

// Each case's name becomes its test name, so names may use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Segments, ExifBlock, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// --- WebP ---------------------------------------------------------------------------------------

std::string Chunk(const std::string &name, const std::string &data)
{
    // Chunk name, then the data size as 4 little-endian bytes, then the data, with one zero pad
    // byte when the size is odd. For example, "abc" takes 8 + 3 + 1 = 12 bytes.
    std::string chunk = name;
    for (int i = 0; i < 4; ++i)
        chunk += static_cast<char>((data.size() >> (8 * i)) & 0xFF);
    return chunk + data + std::string(data.size() % 2, '\0');
}

// The RIFF size field is four 0x7F bytes whatever the content, so the tests never depend on it.
std::string Riff(const std::string &chunks) { return "RIFF" + std::string(4, '\x7F') + "WEBP" + chunks; }

const std::string kThumbnailExif = ExifSegment(true, {0x010E}, 40);
// Equals Entry(1): the next-directory offset of a one-entry IFD0, which is the only byte change
// expected inside each chunk.
const std::uint64_t kNextAt = 16 + 12; // in kThumbnailExif

struct WebpCase {
    const char *name;
    std::string file;
    std::vector<std::uint64_t> changedAt;
};

// Offsets are absolute. In the first case, 12 for the RIFF header, 18 for VP8X (8 + 10) and 12 for
// VP8L (8 + 3 + 1 pad) come before the EXIF chunk's 8-byte header and kNextAt. The cut case keeps
// 20 bytes of chunk data and expects one change at the data's start. EXIF bytes in a "VP8 " chunk,
// or in a WAVE file, stay untouched.
const WebpCase kWebps[] = {
    {"exif_after_the_image",
     Riff(Chunk("VP8X", std::string(10, '\0')) + Chunk("VP8L", "abc") + Chunk("EXIF", kThumbnailExif)),
     {12 + 18 + 12 + 8 + kNextAt}},
    {"every_exif_chunk",
     Riff(Chunk("EXIF", kThumbnailExif) + Chunk("EXIF", kThumbnailExif)),
     {12 + 8 + kNextAt, 12 + 8 + kThumbnailExif.size() + 8 + kNextAt}},
    {"exif_chunk_cut_off", Riff(Chunk("EXIF", kThumbnailExif)).substr(0, 12 + 8 + 20), {12 + 8}},
    {"no_exif_chunk", Riff(Chunk("VP8 ", kThumbnailExif)), {}},
    {"no_webp", "RIFF" + std::string(4, '\x7F') + "WAVE" + Chunk("EXIF", kThumbnailExif), {}},
};

class WebpExif : public ::testing::TestWithParam<WebpCase> {};

TEST_P(WebpExif, IsConfinedToItsFirstDirectoryInEveryChunk)
{
    BytesReader file(GetParam().file);
    // Only the offsets are compared here; the replacement bytes are checked by the EXIF suite
    // above.
    const std::vector<ByteChange> changes = ConfineWebpExifToFirstDirectory(file, GetParam().file.size());
    ASSERT_EQ(changes.size(), GetParam().changedAt.size());
    for (std::size_t i = 0; i < changes.size(); ++i)
        EXPECT_EQ(changes[i].offset, GetParam().changedAt[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Files, WebpExif, ::testing::ValuesIn(kWebps),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
