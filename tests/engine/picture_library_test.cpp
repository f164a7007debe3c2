/*
 * Checks that PictureLibrary::ConvertTo24BitsOnWhite blends pixels onto white with exactly rounded
 * values, for 32-bit RGBA pictures and for 8-bit palette pictures that carry a transparency table.
 * Each case fills a 3 x 2 picture with one colour, converts it and compares all six pixels of the
 * 24-bit result.
 */
#include "engine/picture_library.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct OnWhiteCase {
    const char *name;
    RGBQUAD pixel;         // blue, green, red, alpha
    // For red 200 at alpha 200: (200 * 200 + 255 * 55) / 255 = 54025 / 255 = 211.9, so 212.
    BYTE red, green, blue; // on white, worked out as (c * a + 255 * (255 - a)) / 255 rounded
    bool palette = false;  // the pixel as the one colour of an 8-bit palette with a transparency table
};

const OnWhiteCase kOnWhite[] = {
    {"white_at_half_alpha_stays_white", {255, 255, 255, 128}, 255, 255, 255},
    {"red_at_half_alpha", {0, 0, 255, 128}, 255, 127, 127},
    {"black_at_alpha_1", {0, 0, 0, 1}, 254, 254, 254},
    {"mixed_colour_at_alpha_200", {40, 100, 200, 200}, 212, 133, 86},
    {"transparent_black_is_white", {0, 0, 0, 0}, 255, 255, 255},
    {"opaque_keeps_its_colour", {1, 2, 254, 255}, 254, 2, 1},
    {"palette_blue_at_alpha_64", {255, 0, 0, 64}, 191, 191, 255, true},
};

class OnWhite : public ::testing::TestWithParam<OnWhiteCase> {};

TEST_P(OnWhite, ComposesWithTheExactRoundedBlend)
{
    const OnWhiteCase &c = GetParam();
    const BitmapPtr picture(
        c.palette ? FreeImage_Allocate(3, 2, 8)
                  : FreeImage_Allocate(3, 2, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK));
    ASSERT_TRUE(picture);
    if (c.palette) {
        RGBQUAD *colours = FreeImage_GetPalette(picture.get());
        colours[0] = c.pixel;
        // The entry's own alpha is zeroed so that the alpha reaches the blend only through the
        // transparency table.
        colours[0].rgbReserved = 0;
        // One table entry, the alpha of palette index 0.
        BYTE table[1] = {c.pixel.rgbReserved};
        FreeImage_SetTransparencyTable(picture.get(), table, 1);
        // Every pixel uses index 0, the case's colour.
        for (unsigned y = 0; y < 2; ++y)
            for (unsigned x = 0; x < 3; ++x) {
                BYTE index = 0;
                FreeImage_SetPixelIndex(picture.get(), x, y, &index);
            }
    } else {
        for (unsigned y = 0; y < 2; ++y)
            for (unsigned x = 0; x < 3; ++x) {
                RGBQUAD pixel = c.pixel;
                FreeImage_SetPixelColor(picture.get(), x, y, &pixel);
            }
    }
    const BitmapPtr composed(PictureLibrary::ConvertTo24BitsOnWhite(picture.get()));
    ASSERT_TRUE(composed);
    // The result must be 24 bits whatever depth the source had.
    ASSERT_EQ(FreeImage_GetBPP(composed.get()), 24u);
    for (unsigned y = 0; y < 2; ++y)
        for (unsigned x = 0; x < 3; ++x) {
            RGBQUAD got{};
            ASSERT_TRUE(FreeImage_GetPixelColor(composed.get(), x, y, &got));
            // The coordinates name the failing pixel.
            EXPECT_EQ(got.rgbRed, c.red) << x << "," << y;
            EXPECT_EQ(got.rgbGreen, c.green) << x << "," << y;
            EXPECT_EQ(got.rgbBlue, c.blue) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Pixels, OnWhite, ::testing::ValuesIn(kOnWhite),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
