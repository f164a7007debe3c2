// The pattern transitions' 48 mask bitmaps against their table of rows.
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/VrkFXMaskBitmaps.h"
#include "platform/graphics/canvas.h"

using namespace platform;

namespace {

// One suite parameter: the family name, to which LoadMaskBitmap's name gets a digit from 0 to 7
// appended, and the eight expected masks in that order.
struct MaskRow {
    std::string name;
    // Masks 0 to 7, each as eight hexadecimal rows from top to bottom.
    std::vector<std::string> masks;
};

// Each string holds eight bytes, one per row from the top, and a set bit means a white pixel.
// Within every family the test also requires that the white count never rises from mask 0 to mask
// 7.
const std::vector<MaskRow> kTable = {
    {"BRUSH",
     {"FF BB FF FF FF BB FF FF", "FF BB FF EE FF BB FF EE", "FF AA FF AA FF AA FF AA",
      "55 AA 55 AA 55 AA 55 AA", "55 88 55 22 55 88 55 22", "55 00 55 00 55 00 55 00",
      "44 00 11 00 44 00 11 00", "00 00 11 00 00 00 11 00"}},
    {"HSTRIPE",
     {"FF FF FF 00 FF FF FF FF", "FF FF FF 00 00 FF FF FF", "FF FF 00 00 00 FF FF FF",
      "FF FF 00 00 00 00 FF FF", "FF 00 00 00 00 00 FF FF", "FF 00 00 00 00 00 00 FF",
      "00 00 00 00 00 00 00 FF", "00 00 00 00 00 00 00 00"}},
    {"VSTRIPE",
     {"EF EF EF EF EF EF EF EF", "E7 E7 E7 E7 E7 E7 E7 E7", "C7 C7 C7 C7 C7 C7 C7 C7",
      "C3 C3 C3 C3 C3 C3 C3 C3", "83 83 83 83 83 83 83 83", "81 81 81 81 81 81 81 81",
      "01 01 01 01 01 01 01 01", "00 00 00 00 00 00 00 00"}},
    {"CROSS",
     {"EF EF EF 00 EF EF EF EF", "E7 E7 E7 00 E7 E7 E7 E7", "E7 E7 E7 00 00 E7 E7 E7",
      "C7 C7 C7 00 00 C7 C7 C7", "C7 C7 00 00 00 C7 C7 C7", "C3 C3 00 00 00 C3 C3 C3",
      "C3 C3 00 00 00 00 C3 C3", "81 00 00 00 00 00 00 81"}},
    {"MESH",
     {"7E BD DB EF F7 DB BD 7E", "3E 9D CB E7 E3 D9 BC 7E", "3E 9C C9 E3 E3 C9 9C 3E",
      "3E 1C 89 C3 E3 C1 98 3C", "3C 18 81 C3 C3 81 18 3C", "1C 08 81 C3 C1 80 18 3C",
      "1C 08 80 C1 C1 80 08 1C", "14 08 00 81 41 80 00 18"}},
    {"HOLES",
     {"7E BD DB EF F7 DB BD 7E", "7E BD DB C7 E3 DB BD 7E", "7E BD CB C3 C3 D3 BD 7E",
      "7E BD C1 83 C1 83 BD 7E", "7E 95 81 81 81 81 A9 7E", "7E 80 01 80 01 80 01 7E",
      "2A 00 00 00 00 00 00 54", "20 00 00 00 00 00 00 04"}},
};

class MaskBitmapTest : public ::testing::TestWithParam<MaskRow> {};

TEST_P(MaskBitmapTest, EveryPixelMatchesItsRowBit)
{
    const MaskRow &row = GetParam();
    // Starts at 64, the count for an all-white 8 x 8 mask, so mask 0 passes whatever its count.
    int previousWhite = 64;
    for (int k = 0; k < 8; ++k) {
        TBitmap bitmap;
        // For example "HOLES" and k = 3 give the name "HOLES3".
        LoadMaskBitmap(bitmap, row.name + std::to_string(k));
        ASSERT_EQ(bitmap.Width(), 8);
        ASSERT_EQ(bitmap.Height(), 8);
        std::istringstream hex(row.masks[static_cast<std::size_t>(k)]);
        int white = 0;
        for (int y = 0; y < 8; ++y) {
            unsigned bits = 0;
            // std::hex reads each space-separated token as hexadecimal, so "FF" gives 255. The
            // flag stays set on the stream for the following rows.
            hex >> std::hex >> bits;
            for (int x = 0; x < 8; ++x) {
                // Bit 7 - x puts the most significant bit on the left, so a row of 0x80 would
                // light only x = 0.
                const bool set = ((bits >> (7 - x)) & 1) != 0;
                white += set ? 1 : 0;
                EXPECT_EQ(bitmap.Canvas().Pixel(x, y), set ? clWhite : clBlack)
                    << row.name << k << " at " << x << "," << y;
            }
        }
        // The white count may stay the same or fall from one mask to the next, but never rise.
        EXPECT_LE(white, previousWhite) << row.name << k;
        previousWhite = white;
    }
}

// The family name becomes the test-name suffix, so every name must be a valid identifier.
INSTANTIATE_TEST_SUITE_P(Names, MaskBitmapTest, ::testing::ValuesIn(kTable),
                         [](const auto &info) { return info.param.name; });

TEST(MaskBitmapTest, UnknownNamesThrow)
{
    // The cases are index 8 past the last mask, a missing digit, an unknown family, an empty
    // string, a digit alone, and lower case. The last case expects the lookup to be
    // case-sensitive.
    for (const char *name : {"BRUSH8", "BRUSH", "DOTS0", "", "7", "brush0"}) {
        TBitmap bitmap;
        EXPECT_THROW(LoadMaskBitmap(bitmap, name), std::invalid_argument) << '"' << name << '"';
    }
}

} // namespace
