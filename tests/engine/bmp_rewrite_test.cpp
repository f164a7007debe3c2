/*
 * Checks how bmp_rewrite handles BMP files built by the fixtures. PlanReading sees only the first
 * kStartBytes and the total size, and returns a Plan whose action is Load, Refuse or Rewrite; a
 * Rewrite plan also names how the pixels are treated, what alpha the header declares, and a new
 * head with a 40-byte header. RewritePixels is then given that head followed by the source's pixel
 * bytes, located by pixelsAt and pixelBytes, and returns the head with the treated pixels. Three
 * tables drive plan choice, mask expansion to BGRA, and the mending of run-length endings.
 */
#include "engine/bmp_rewrite.h"

#include "picture_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace fixtures;
using bmp_rewrite::Action;
using bmp_rewrite::Pixels;

namespace {

// Each value becomes one byte, zeros included, which a plain string literal would stop at; values
// are meant to be 0 to 255.
std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (const int v : values)
        bytes += static_cast<char>(v);
    return bytes;
}

bmp_rewrite::Plan PlanFor(const std::string &file)
{
    // substr stops at the end of a file shorter than kStartBytes; the size passed is the whole
    // file's, so pixel data cut short can still be detected.
    return bmp_rewrite::PlanReading(file.substr(0, bmp_rewrite::kStartBytes), file.size());
}

// --- what each file is planned for ---------------------------------------------------------------

constexpr int kUnsaid = -1;

struct PlanCase {
    const char *name;
    std::string file;
    Action action;
    Pixels pixels;
    int alpha; // 0 or 1 as declared, kUnsaid when the header cannot say
};

// Masks are given as red, green, blue, alpha; a zero alpha mask means the format has no alpha.
const std::array<std::uint32_t, 4> kArgb4444{0x0F00, 0x00F0, 0x000F, 0xF000};
const std::array<std::uint32_t, 4> kArgb1555{0x7C00, 0x03E0, 0x001F, 0x8000};
const std::array<std::uint32_t, 4> kRgb565{0xF800, 0x07E0, 0x001F, 0};
const std::array<std::uint32_t, 4> kArgb8888{0xFF0000, 0xFF00, 0xFF, 0xFF000000};
const std::array<std::uint32_t, 4> kXrgb8888{0xFF0000, 0xFF00, 0xFF, 0};
const std::array<std::uint32_t, 4> kAbgr8888{0xFF, 0xFF00, 0xFF0000, 0xFF000000};
const std::array<std::uint32_t, 4> kRgba8888{0xFF000000, 0xFF0000, 0xFF00, 0xFF};

// 3 by 2 at 16 bits: a row is 6 bytes padded to 8, so each row is three 2-byte pixels and a zero
// filler field.
BmpPicture Picture16(std::uint32_t compression, std::array<std::uint32_t, 4> masks)
{
    return {3, 2, 16, compression, masks, {}, LittleFields(2, {1, 2, 3, 0, 4, 5, 6, 0})};
}

// 2 by 1 at 32 bits: one 8-byte row, which needs no padding.
BmpPicture Picture32(std::array<std::uint32_t, 4> masks)
{
    return {2, 1, 32, 3, masks, {}, LittleFields(4, {1, 2})};
}

// Two 4-byte palette entries for the 8-bit run-length cases below.
const std::string kPalette2 = std::string("\0\0\xFF\0\xFF\0\0\0", 8);

// Worked sizes: a 3 by 2 24-bit row is 9 bytes padded to 12, so 24 bytes is whole, 21 (the last
// row without its 3 padding bytes) still loads, and 20 is refused. A header claiming 10000 by
// 10000 at 24 bits in a 138-byte file is refused, as are run-length compression 1 at 4 bits, bit
// fields at 24 bits and compression 4.
const PlanCase kPlans[] = {
    {"no_bmp", "GIF89a and more", Action::Load, Pixels::Copy, kUnsaid},
    {"rgb24_whole", BmpFile({3, 2, 24, 0, {}, {}, std::string(24, '\1')}, 40), Action::Load, Pixels::Copy,
     kUnsaid},
    {"rgb24_last_row_without_its_padding", BmpFile({3, 2, 24, 0, {}, {}, std::string(12 + 9, '\1')}, 40),
     Action::Load, Pixels::Copy, kUnsaid},
    {"rgb24_a_byte_short", BmpFile({3, 2, 24, 0, {}, {}, std::string(12 + 8, '\1')}, 40), Action::Refuse,
     Pixels::Copy, kUnsaid},
    {"ten_thousand_squared_in_138_bytes", Bmp(10000, 10000, 24, 0, std::string(84, '\0')), Action::Refuse,
     Pixels::Copy, kUnsaid},
    {"v4_rgb24_short", BmpFile({3, 2, 24, 0, {}, {}, std::string(12, '\1')}, 108), Action::Refuse,
     Pixels::Copy, kUnsaid},
    {"os2_header_short",
     std::string("BM", 2) + LittleFields(4, {26 + 6 + 4, 0, 26 + 6, 12}) + LittleFields(2, {4, 4, 1, 8})
         + std::string(6, '\0') + std::string(4, '\1'),
     Action::Refuse, Pixels::Copy, kUnsaid},
    {"rgb32_without_masks", BmpFile({2, 1, 32, 0, {}, {}, LittleFields(4, {1, 2})}, 40), Action::Load,
     Pixels::Copy, kUnsaid},
    {"v5_rgb32_without_masks", BmpFile({2, 1, 32, 0, {}, {}, LittleFields(4, {1, 2})}, 124), Action::Rewrite,
     Pixels::Copy, 0},
    {"rle8", BmpFile({2, 1, 8, 1, {}, kPalette2, Bytes({2, 1, 0, 1})}, 40), Action::Rewrite, Pixels::MendRle,
     kUnsaid},
    {"v5_rle8", BmpFile({2, 1, 8, 1, {}, kPalette2, Bytes({2, 1, 0, 1})}, 124), Action::Rewrite,
     Pixels::MendRle, kUnsaid},
    {"rle8_of_4_bits", BmpFile({2, 1, 4, 1, {}, kPalette2, Bytes({2, 1, 0, 1})}, 40), Action::Refuse,
     Pixels::Copy, kUnsaid},
    {"rgb565", BmpFile(Picture16(3, kRgb565), 40), Action::Load, Pixels::Copy, kUnsaid},
    {"v5_rgb565", BmpFile(Picture16(3, kRgb565), 124), Action::Rewrite, Pixels::Copy, 0},
    {"rgb444", BmpFile(Picture16(3, {0xF00, 0xF0, 0xF, 0}), 40), Action::Rewrite, Pixels::ExpandToBgra, 0},
    {"v4_argb4444", BmpFile(Picture16(3, kArgb4444), 108), Action::Rewrite, Pixels::ExpandToBgra, 1},
    {"v5_argb1555", BmpFile(Picture16(3, kArgb1555), 124), Action::Rewrite, Pixels::ExpandToBgra, 1},
    {"alpha_bit_fields_argb1555", BmpFile(Picture16(6, kArgb1555), 40), Action::Rewrite, Pixels::ExpandToBgra,
     1},
    {"xrgb8888", BmpFile(Picture32(kXrgb8888), 40), Action::Load, Pixels::Copy, kUnsaid},
    {"v5_argb8888", BmpFile(Picture32(kArgb8888), 124), Action::Rewrite, Pixels::Copy, 1},
    {"v5_xrgb8888", BmpFile(Picture32(kXrgb8888), 124), Action::Rewrite, Pixels::Copy, 0},
    {"v5_a8b8g8r8", BmpFile(Picture32(kAbgr8888), 124), Action::Rewrite, Pixels::ExpandToBgra, 1},
    {"v5_r8g8b8a8", BmpFile(Picture32(kRgba8888), 124), Action::Rewrite, Pixels::ExpandToBgra, 1},
    // The 52-byte header holds the colour masks, the 56-byte one alpha's too.
    {"header_52_rgb565", BmpFile(Picture16(3, kRgb565), 52), Action::Rewrite, Pixels::Copy, kUnsaid},
    {"header_52_rgb444", BmpFile(Picture16(3, {0xF00, 0xF0, 0xF, 0}), 52), Action::Rewrite,
     Pixels::ExpandToBgra, 0},
    {"header_56_rgb565", BmpFile(Picture16(3, kRgb565), 56), Action::Rewrite, Pixels::Copy, 0},
    {"header_56_argb8888", BmpFile(Picture32(kArgb8888), 56), Action::Rewrite, Pixels::Copy, 1},
    {"header_56_argb4444", BmpFile(Picture16(3, kArgb4444), 56), Action::Rewrite, Pixels::ExpandToBgra, 1},
    {"masks_overlapping", BmpFile(Picture16(3, {0xFF00, 0x0FF0, 0x000F, 0}), 124), Action::Refuse,
     Pixels::Copy, kUnsaid},
    {"mask_in_two_runs", BmpFile(Picture16(3, {0xF00F, 0x00F0, 0x0F00, 0}), 124), Action::Refuse,
     Pixels::Copy, kUnsaid},
    {"no_red_mask", BmpFile(Picture16(3, {0, 0x00F0, 0x000F, 0}), 40), Action::Refuse, Pixels::Copy, kUnsaid},
    {"mask_past_16_bits", BmpFile(Picture16(3, {0x1F0000, 0x07E0, 0x001F, 0}), 124), Action::Refuse,
     Pixels::Copy, kUnsaid},
    {"bit_fields_of_24_bits", BmpFile({1, 1, 24, 3, kXrgb8888, {}, std::string(4, '\1')}, 124),
     Action::Refuse, Pixels::Copy, kUnsaid},
    {"v5_jpeg_inside", BmpFile({1, 1, 24, 4, {}, {}, std::string(4, '\1')}, 124), Action::Refuse,
     Pixels::Copy, kUnsaid},
};

class Planned : public ::testing::TestWithParam<PlanCase> {};

TEST_P(Planned, AsItsHeaderSays)
{
    const PlanCase &c = GetParam();
    const bmp_rewrite::Plan plan = PlanFor(c.file);
    EXPECT_EQ(plan.action, c.action);
    // Only a Rewrite plan carries pixels, alpha and a head, so the other actions stop once their
    // action is checked.
    if (c.action != Action::Rewrite)
        return;
    EXPECT_EQ(plan.pixels, c.pixels);
    // plan.alpha must be set exactly when the case gives 0 or 1, and then must match it.
    EXPECT_EQ(plan.alpha.has_value(), c.alpha != kUnsaid);
    if (plan.alpha && c.alpha != kUnsaid) {
        EXPECT_EQ(*plan.alpha, c.alpha == 1);
    }
    // The head is a 40-byte header whose offsets lead to the pixels that follow it.
    ASSERT_GE(plan.head.size(), 54u);
    // A 14-byte file header and a 40-byte header make the 54 bytes; bytes 14 to 17 hold the header
    // size and bytes 10 to 13 the pixel offset, which equals the head's length since anything
    // carried over, such as a palette, sits inside the head.
    EXPECT_EQ(plan.head.substr(0, 2), "BM");
    EXPECT_EQ(plan.head.substr(14, 4), LittleFields(4, {40}));
    EXPECT_EQ(plan.head.substr(10, 4), LittleFields(4, {static_cast<std::uint32_t>(plan.head.size())}));
}

INSTANTIATE_TEST_SUITE_P(Files, Planned, ::testing::ValuesIn(kPlans),
                         [](const auto &info) { return std::string(info.param.name); });

// --- bit-field pixels expanded by their masks ------------------------------------------------------

struct ExpandCase {
    const char *name;
    BmpPicture picture;
    // Size of the header BmpFile writes, 40, 108 or 124 in these rows.
    std::uint32_t headerBytes;
    std::string bgra; // the rows as blue, green, red, alpha, worked out by hand
};

const ExpandCase kExpansions[] = {
    // 0x8F3C: alpha 8, red F, green 3, blue C; each 4-bit level is 17 steps of 8 bits.
    {"argb4444",
     {2, 2, 16, 3, kArgb4444, {}, LittleFields(2, {0x8F3C, 0x0000, 0xFFFF, 0x1234})},
     124,
     Bytes({204, 51, 255, 136, 0, 0, 0, 0, 255, 255, 255, 255, 68, 51, 34, 17})},
    // 0xFE01: alpha 1, red 31, green 16 (16 * 255 / 31 = 131.6), blue 1 (8.2). The row of three
    // 2-byte pixels is padded to 8 bytes.
    {"argb1555",
     {3, 1, 16, 3, kArgb1555, {}, LittleFields(2, {0xFE01, 0x7FFF, 0x8000, 0})},
     124,
     Bytes({8, 132, 255, 255, 255, 255, 255, 0, 0, 0, 0, 255})},
    {"argb1555_in_alpha_bit_fields",
     {3, 1, 16, 6, kArgb1555, {}, LittleFields(2, {0xFE01, 0x7FFF, 0x8000, 0})},
     40,
     Bytes({8, 132, 255, 255, 255, 255, 255, 0, 0, 0, 0, 255})},
    // Without an alpha mask every pixel is opaque.
    {"rgb444",
     {2, 1, 16, 3, {0xF00, 0xF0, 0xF, 0}, {}, LittleFields(2, {0x0F00, 0x0123})},
     40,
     Bytes({0, 0, 255, 255, 51, 34, 17, 255})},
    {"a8b8g8r8",
     {2, 1, 32, 3, kAbgr8888, {}, LittleFields(4, {0x80112233, 0xFF0000FF})},
     124,
     Bytes({0x11, 0x22, 0x33, 0x80, 0, 0, 0xFF, 0xFF})},
    {"r8g8b8a8",
     {2, 1, 32, 3, kRgba8888, {}, LittleFields(4, {0x11223380, 0xFF0000FF})},
     124,
     Bytes({0x33, 0x22, 0x11, 0x80, 0, 0, 0xFF, 0xFF})},
    // 2-10-10-10: red 512 of 1023 is 127.6 of 255, alpha 3 of 3 is 255.
    {"a2r10g10b10",
     {1, 1, 32, 3, {0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000}, {}, LittleFields(4, {0xE00FFC00})},
     124,
     Bytes({0, 255, 128, 255})},
};

class Expanded : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(Expanded, GivesThePixelsTheMasksMean)
{
    const ExpandCase &c = GetParam();
    const std::string file = BmpFile(c.picture, c.headerBytes);
    const bmp_rewrite::Plan plan = PlanFor(file);
    ASSERT_EQ(plan.action, Action::Rewrite);
    ASSERT_EQ(plan.pixels, Pixels::ExpandToBgra);
    // The source's pixel bytes are cut out by the plan's offset and length and appended to the
    // head, as a caller would pass them.
    const std::string rewritten =
        bmp_rewrite::RewritePixels(plan, plan.head + file.substr(plan.pixelsAt, plan.pixelBytes));
    ASSERT_EQ(rewritten.substr(0, plan.head.size()), plan.head);
    EXPECT_EQ(rewritten.substr(plan.head.size()), c.bgra);
    // A 32-bit picture without compression of the same size, which the file header counts.
    EXPECT_EQ(plan.head.substr(28, 6), Bytes({32, 0, 0, 0, 0, 0}));
    // Bytes 2 to 5 hold the whole file's size, which must count the expanded pixels; bytes 18 to
    // 25, width and height, are copied from the source.
    EXPECT_EQ(plan.head.substr(2, 4), LittleFields(4, {static_cast<std::uint32_t>(rewritten.size())}));
    EXPECT_EQ(plan.head.substr(18, 8), file.substr(18, 8));
}

INSTANTIATE_TEST_SUITE_P(Masks, Expanded, ::testing::ValuesIn(kExpansions),
                         [](const auto &info) { return std::string(info.param.name); });

// --- run-length data ended the way common writers end it --------------------------------------------

struct RleCase {
    const char *name;
    std::uint16_t bpp;
    std::int32_t width, height;
    std::string codes, mended;
};

// In these codes 0 0 ends a row, 0 1 ends the bitmap, 0 2 dx dy moves and 0 n starts an absolute
// run of n pixels padded to an even byte count. Mending turns the end of row that closes the last
// row into an end of bitmap: in the first case 2 5 0 0 fills row one, 2 6 0 0 fills row two, and
// that second 0 0 becomes 0 1. A 4-bit run of five pixels takes three bytes, padded to four.
const RleCase kRle[] = {
    {"end_of_line_before_end_of_bitmap", 8, 2, 2, Bytes({2, 5, 0, 0, 2, 6, 0, 0, 0, 1}),
     Bytes({2, 5, 0, 0, 2, 6, 0, 1, 0, 1})},
    {"end_of_line_as_the_last_code", 8, 2, 2, Bytes({2, 5, 0, 0, 2, 6, 0, 0}),
     Bytes({2, 5, 0, 0, 2, 6, 0, 1})},
    {"ended_right_already", 8, 2, 2, Bytes({2, 5, 0, 0, 2, 6, 0, 1}), Bytes({2, 5, 0, 0, 2, 6, 0, 1})},
    // Zeros inside an absolute run are pixels, not ends of rows.
    {"absolute_run_of_zeros", 8, 4, 2, Bytes({0, 4, 0, 0, 0, 0, 0, 0, 4, 7, 0, 0, 0, 1}),
     Bytes({0, 4, 0, 0, 0, 0, 0, 0, 4, 7, 0, 1, 0, 1})},
    {"absolute_run_padded_to_two_bytes", 8, 3, 2, Bytes({0, 3, 0, 0, 0, 0, 0, 0, 3, 7, 0, 0, 0, 1}),
     Bytes({0, 3, 0, 0, 0, 0, 0, 0, 3, 7, 0, 1, 0, 1})},
    {"rle4_absolute_run_of_five", 4, 5, 2, Bytes({0, 5, 0, 0, 0, 0, 0, 0, 5, 0x11, 0, 0, 0, 1}),
     Bytes({0, 5, 0, 0, 0, 0, 0, 0, 5, 0x11, 0, 1, 0, 1})},
    // A move down one row counts as a row.
    {"move_down", 8, 2, 3, Bytes({0, 2, 0, 1, 2, 5, 0, 0, 2, 6, 0, 0, 0, 1}),
     Bytes({0, 2, 0, 1, 2, 5, 0, 0, 2, 6, 0, 1, 0, 1})},
};

class RleEnd : public ::testing::TestWithParam<RleCase> {};

TEST_P(RleEnd, EndsTheLastRowWithTheEndOfTheBitmap)
{
    const RleCase &c = GetParam();
    // Sixteen 4-byte entries, enough for every 4-bit index; the test checks they are carried into
    // the head.
    const std::string palette = std::string(4 * 16, '\x40');
    // Compression 1 is 8-bit run-length and 2 is 4-bit.
    const std::string file =
        BmpFile({c.width, c.height, c.bpp, c.bpp == 8 ? 1U : 2U, {}, palette, c.codes}, 124);
    const bmp_rewrite::Plan plan = PlanFor(file);
    ASSERT_EQ(plan.action, Action::Rewrite);
    ASSERT_EQ(plan.pixels, Pixels::MendRle);
    const std::string rewritten =
        bmp_rewrite::RewritePixels(plan, plan.head + file.substr(plan.pixelsAt, c.codes.size()));
    EXPECT_EQ(rewritten.substr(plan.head.size()), c.mended);
    // The palette follows the 54 header bytes in the head unchanged.
    EXPECT_EQ(plan.head.substr(54, palette.size()), palette);
}

INSTANTIATE_TEST_SUITE_P(Codes, RleEnd, ::testing::ValuesIn(kRle),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
