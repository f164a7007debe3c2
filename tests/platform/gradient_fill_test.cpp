// The gradient fill: linear per-channel interpolation and shaded triangles.
#include <gtest/gtest.h>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/gradient_fill.h"

using namespace platform;

namespace {

// The clip test reads untouched pixels as clWhite, so a newly sized bitmap is expected to start
// white.
TBitmap White(int w, int h)
{
    TBitmap b;
    b.SetPixelFormat(TPixelFormat::pf24bit);
    b.SetSize(w, h);
    return b;
}

TEST(GradientFillTest, HorizontalInterpolatesEachChannel)
{
    TBitmap b = White(100, 4);
    // Red runs from 0 at x 0 to 255 at x 100, and blue from 0 to 100. 65280 is 255 shifted left by
    // 8, and 25600 is 100 shifted left by 8.
    GradientFillRect(b.Canvas(), MakeVertex(0, 0, clBlack), MakeVertex(100, 4, RGBColor(255, 0, 100)),
                     TGradientFillMode::RectH);
    // Red at x: (65280 * x / 100) >> 8; blue: (25600 * x / 100) >> 8.
    EXPECT_EQ(b.Canvas().Pixel(0, 0), clBlack);
    // At x 50, red is 32640 >> 8 = 127 and blue is 12800 >> 8 = 50.
    EXPECT_EQ(b.Canvas().Pixel(50, 2), RGBColor(127, 0, 50));
    // At x 99, red is 64627 >> 8 = 252 and blue is 25344 >> 8 = 99. The end vertex at 100 is never
    // painted.
    EXPECT_EQ(b.Canvas().Pixel(99, 3), RGBColor(252, 0, 99));
}

TEST(GradientFillTest, VerticalRunsTopToBottom)
{
    TBitmap b = White(3, 10);
    GradientFillRect(b.Canvas(), MakeVertex(0, 0, RGBColor(0, 200, 0)), MakeVertex(3, 10, RGBColor(0, 0, 0)),
                     TGradientFillMode::RectV);
    // Green at y: 51200 - 51200 * y / 10, shifted right by 8.
    EXPECT_EQ(b.Canvas().Pixel(1, 0), RGBColor(0, 200, 0));
    // At y 5, green is (51200 - 25600) >> 8 = 100.
    EXPECT_EQ(b.Canvas().Pixel(2, 5), RGBColor(0, 100, 0));
    // At y 9, green is 5120 >> 8 = 20. The bottom row never reaches the end colour.
    EXPECT_EQ(b.Canvas().Pixel(0, 9), RGBColor(0, 20, 0));
}

TEST(GradientFillTest, StaysInsideTheClipRectangle)
{
    TBitmap b = White(10, 9);
    // The clip covers rows 3 to 5, with its bottom edge at 6 excluded.
    b.Canvas().SetClipRect(Rect(0, 3, 10, 6));
    GradientFillRect(b.Canvas(), MakeVertex(0, 0, clBlack), MakeVertex(10, 9, clBlack),
                     TGradientFillMode::RectH);
    EXPECT_EQ(b.Canvas().Pixel(5, 2), clWhite);
    EXPECT_EQ(b.Canvas().Pixel(5, 3), clBlack);
    // Row 6 lies on the clip's exclusive bottom edge, so it stays white.
    EXPECT_EQ(b.Canvas().Pixel(5, 6), clWhite);
}

TEST(GradientFillTest, TrianglesShadeFromTheirCorners)
{
    TBitmap b = White(64, 64);
    const TTriVertex tl = MakeVertex(0, 0, clBlack), tr = MakeVertex(64, 0, RGBColor(255, 255, 255));
    const TTriVertex br = MakeVertex(64, 64, clBlack), bl = MakeVertex(0, 64, RGBColor(255, 255, 255));
    // The two triangles split the square along its top-left to bottom-right diagonal. Black sits
    // at both ends of that diagonal, and white at the other two corners.
    GradientFillTriangle(b.Canvas(), tl, tr, br);
    GradientFillTriangle(b.Canvas(), br, bl, tl);
    // On the diagonal both black corners weigh everything.
    EXPECT_LE(RedOf(b.Canvas().Pixel(32, 32)), 8);
    // Pixels near the white corners come out almost white, with tolerance left for rounding.
    EXPECT_GE(RedOf(b.Canvas().Pixel(62, 1)), 240);
    EXPECT_GE(RedOf(b.Canvas().Pixel(1, 62)), 240);
    // Half way from the diagonal to the top-right corner: half the white.
    EXPECT_NEAR(RedOf(b.Canvas().Pixel(48, 16)), 128, 6);
}

} // namespace
