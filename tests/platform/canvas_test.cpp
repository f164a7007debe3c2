// The canvas's drawing rules, checked on pixels of small bitmaps.
#include <array>
#include <memory>
#include <random>
#include <tuple>

#include <QImage>
#include <gtest/gtest.h>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

using namespace platform;

namespace {

constexpr TColor kRed = RGBColor(255, 0, 0);
constexpr TColor kGreen = RGBColor(0, 255, 0);
constexpr TColor kBlue = RGBColor(0, 0, 255);

// Builds a w by h bitmap filled with one colour. The format is set before the size so that the
// image is allocated in that format.
TBitmap MakeBitmap(int w, int h, TColor fill, TPixelFormat format = TPixelFormat::pf24bit)
{
    TBitmap b;
    b.SetPixelFormat(format);
    b.SetSize(w, h);
    b.Canvas().Brush.Color = fill;
    b.Canvas().FillRect(Rect(0, 0, w, h));
    return b;
}

// A row of one-pixel colours, left to right.
TBitmap Row(std::initializer_list<TColor> colours)
{
    // The bitmap is exactly as wide as the list, so each colour gets one pixel and no white is
    // left.
    TBitmap b = MakeBitmap(static_cast<int>(colours.size()), 1, clWhite);
    int x = 0;
    for (TColor c : colours)
        b.Canvas().SetPixel(x++, 0, c);
    return b;
}

// FillRect covers the left and top edges but not the right and bottom ones. Rect(2,2,5,4) fills x
// 2 to 4 and y 2 to 3, so (5,3) and (4,4) stay white.
TEST(CanvasTest, FillRectLeavesOutRightAndBottomEdges)
{
    TBitmap b = MakeBitmap(8, 8, clWhite);
    b.Canvas().Brush.Color = kRed;
    b.Canvas().FillRect(Rect(2, 2, 5, 4));
    EXPECT_EQ(b.Canvas().Pixel(2, 2), kRed);
    EXPECT_EQ(b.Canvas().Pixel(4, 3), kRed);
    EXPECT_EQ(b.Canvas().Pixel(5, 3), clWhite);
    EXPECT_EQ(b.Canvas().Pixel(4, 4), clWhite);
    EXPECT_EQ(b.Canvas().Pixel(1, 2), clWhite);
}

TEST(CanvasTest, ClearBrushFillsNothing)
{
    TBitmap b = MakeBitmap(4, 4, clWhite);
    // A clear brush style fills nothing, even with a colour set.
    b.Canvas().Brush = TBrush{kRed, TBrushStyle::bsClear, nullptr};
    b.Canvas().FillRect(Rect(0, 0, 4, 4));
    EXPECT_EQ(b.Canvas().Pixel(1, 1), clWhite);
}

// LineTo draws from the pen position up to the target but not onto it, then moves the pen there.
// From (0,0) to (5,0) it colours x 0 to 4, and PenPos becomes (5,0).
TEST(CanvasTest, LineToLeavesOutItsEndPoint)
{
    TBitmap b = MakeBitmap(8, 8, clWhite);
    TCanvas &c = b.Canvas();
    c.Pen.Color = kBlue;
    c.MoveTo(0, 0);
    c.LineTo(5, 0);
    EXPECT_EQ(c.Pixel(0, 0), kBlue);
    EXPECT_EQ(c.Pixel(4, 0), kBlue);
    EXPECT_EQ(c.Pixel(5, 0), clWhite);
    EXPECT_EQ(c.PenPos(), QPoint(5, 0));
    // A diagonal line, end point left out as well.
    c.LineTo(5, 3);
    c.MoveTo(0, 7);
    c.LineTo(3, 4);
    EXPECT_EQ(c.Pixel(5, 2), kBlue);
    EXPECT_EQ(c.Pixel(5, 3), clWhite);
    EXPECT_EQ(c.Pixel(1, 6), kBlue);
    EXPECT_EQ(c.Pixel(3, 4), clWhite);
}

// Every segment leaves out its end point, but the next segment starts there, so only the final
// point (4,0) stays white.
TEST(CanvasTest, PolylineJoinsSegmentsAndLeavesOutOnlyTheLastPoint)
{
    TBitmap b = MakeBitmap(6, 6, clWhite);
    TCanvas &c = b.Canvas();
    c.Pen.Color = kBlue;
    const std::array<QPoint, 3> points{QPoint(0, 4), QPoint(0, 0), QPoint(4, 0)};
    c.Polyline(points);
    EXPECT_EQ(c.Pixel(0, 4), kBlue);
    EXPECT_EQ(c.Pixel(0, 0), kBlue); // the corner: drawn by the second segment
    EXPECT_EQ(c.Pixel(3, 0), kBlue);
    EXPECT_EQ(c.Pixel(4, 0), clWhite);
}

TEST(CanvasTest, ClearPenDrawsNoLine)
{
    TBitmap b = MakeBitmap(4, 4, clWhite);
    // With a clear pen style, LineTo draws nothing along the path.
    b.Canvas().Pen.Style = TPenStyle::psClear;
    b.Canvas().MoveTo(0, 0);
    b.Canvas().LineTo(3, 0);
    EXPECT_EQ(b.Canvas().Pixel(1, 0), clWhite);
}

// A width-2 psInsideFrame pen keeps the outline within Rect(1,1,8,8): the border covers x and y 1
// to 2 and 6 to 7, and (0,0) and (8,8) stay untouched.
TEST(CanvasTest, InsideFramePenKeepsTheOutlineInsideTheRectangle)
{
    TBitmap b = MakeBitmap(10, 10, clWhite);
    TCanvas &c = b.Canvas();
    // The brush is cleared so that the inside stays white and only the pen is checked.
    c.Brush.Style = TBrushStyle::bsClear;
    c.Pen = TPen{kGreen, 2, TPenStyle::psInsideFrame};
    c.Rectangle(Rect(1, 1, 8, 8));
    EXPECT_EQ(c.Pixel(0, 0), clWhite);
    EXPECT_EQ(c.Pixel(1, 1), kGreen);
    EXPECT_EQ(c.Pixel(2, 2), kGreen);
    EXPECT_EQ(c.Pixel(3, 3), clWhite); // inside, brush clear
    EXPECT_EQ(c.Pixel(6, 6), kGreen);
    EXPECT_EQ(c.Pixel(7, 7), kGreen);
    EXPECT_EQ(c.Pixel(8, 8), clWhite);
    EXPECT_EQ(c.Pixel(5, 2), kGreen);
    EXPECT_EQ(c.Pixel(5, 3), clWhite);
}

// The pen draws the outermost pixels, 0 and 4 (right and bottom exclusive), and the brush fills
// the pixels between them.
TEST(CanvasTest, RectangleFillsItsInsideWithTheBrush)
{
    TBitmap b = MakeBitmap(6, 6, clWhite);
    TCanvas &c = b.Canvas();
    c.Brush.Color = kRed;
    c.Pen.Color = kBlue;
    c.Rectangle(Rect(0, 0, 5, 5));
    EXPECT_EQ(c.Pixel(0, 0), kBlue);
    EXPECT_EQ(c.Pixel(4, 4), kBlue);
    EXPECT_EQ(c.Pixel(2, 2), kRed);
    EXPECT_EQ(c.Pixel(5, 5), clWhite);
}

// Pattern tiles line up with the bitmap's origin, not the rectangle's. The pattern's black pixel
// lands at (8,8), (8,16) and (16,16), while the fill's corner (3,3) gets pattern pixel (3,3),
// which is white.
TEST(CanvasTest, PatternBrushIsTiledFromTheBitmapOrigin)
{
    // A pattern with one black pixel at its top-left corner.
    auto pattern = std::make_shared<TBitmap>(MakeBitmap(8, 8, clWhite));
    pattern->Canvas().SetPixel(0, 0, clBlack);
    TBitmap b = MakeBitmap(24, 24, kRed);
    b.Canvas().Brush.Bitmap = pattern;
    b.Canvas().FillRect(Rect(3, 3, 20, 20));
    EXPECT_EQ(b.Canvas().Pixel(8, 8), clBlack);
    EXPECT_EQ(b.Canvas().Pixel(16, 16), clBlack);
    EXPECT_EQ(b.Canvas().Pixel(16, 8), clBlack);
    EXPECT_EQ(b.Canvas().Pixel(9, 8), clWhite);
    EXPECT_EQ(b.Canvas().Pixel(3, 3), clWhite);
    // (2,2) lies outside the fill and keeps the red background.
    EXPECT_EQ(b.Canvas().Pixel(2, 2), kRed);
}

// The clip bounds fills, lines and single pixels alike, so only x and y 2 to 4 can change: the
// full fill turns only that square red, the line along y 3 is blue only inside it, and SetPixel at
// (8,8) does nothing.
TEST(CanvasTest, ClipRectangleLimitsEveryDrawing)
{
    TBitmap b = MakeBitmap(10, 10, clWhite);
    TCanvas &c = b.Canvas();
    c.SetClipRect(Rect(2, 2, 5, 5));
    EXPECT_EQ(c.ClipRect(), Rect(2, 2, 5, 5));
    c.Brush.Color = kRed;
    c.FillRect(Rect(0, 0, 10, 10));
    c.Pen.Color = kBlue;
    c.MoveTo(0, 3);
    c.LineTo(10, 3);
    c.SetPixel(8, 8, kBlue);
    EXPECT_EQ(c.Pixel(1, 1), clWhite);
    EXPECT_EQ(c.Pixel(2, 2), kRed);
    EXPECT_EQ(c.Pixel(5, 5), clWhite);
    EXPECT_EQ(c.Pixel(3, 3), kBlue);
    EXPECT_EQ(c.Pixel(6, 3), clWhite);
    EXPECT_EQ(c.Pixel(8, 8), clWhite);
    c.ResetClip();
    // ResetClip sets the clip back to the whole 10x10 bitmap.
    EXPECT_EQ(c.ClipRect(), Rect(0, 0, 10, 10));
}

// Stretching 2 source pixels over 4 gives each source pixel two destination pixels: red, red,
// green, green.
TEST(CanvasTest, StretchDrawTakesTheNearestPixel)
{
    const TBitmap source = Row({kRed, kGreen});
    TBitmap b = MakeBitmap(4, 1, clWhite);
    b.Canvas().StretchDraw(Rect(0, 0, 4, 1), source);
    EXPECT_EQ(b.Canvas().Pixel(0, 0), kRed);
    EXPECT_EQ(b.Canvas().Pixel(1, 0), kRed);
    EXPECT_EQ(b.Canvas().Pixel(2, 0), kGreen);
    EXPECT_EQ(b.Canvas().Pixel(3, 0), kGreen);
}

// A destination whose right edge lies left of its left edge mirrors the picture. Source pixel 0
// goes to x 3 and pixel 3 to x 0.
TEST(CanvasTest, StretchDrawIntoARectangleGivenRightToLeftMirrors)
{
    const TBitmap source = Row({kRed, kGreen, kBlue, clBlack});
    TBitmap b = MakeBitmap(4, 1, clWhite);
    b.Canvas().StretchDraw(Rect(3, 0, -1, 1), source); // (W - 1, 0, -1, H)
    EXPECT_EQ(b.Canvas().Pixel(0, 0), clBlack);
    EXPECT_EQ(b.Canvas().Pixel(1, 0), kBlue);
    EXPECT_EQ(b.Canvas().Pixel(2, 0), kGreen);
    EXPECT_EQ(b.Canvas().Pixel(3, 0), kRed);
}

// Pixel x starts as red x*20. Copying x 0 to 7 onto x 2 to 9 of the same bitmap overlaps itself.
// Every destination must get the value from before the copy (x 9 gets 140, not a value already
// overwritten), and x 1 keeps 20.
TEST(CanvasTest, CopyRectOntoItselfHandlesOverlap)
{
    TBitmap b = MakeBitmap(10, 1, clWhite);
    for (int x = 0; x < 10; ++x)
        b.Canvas().SetPixel(x, 0, RGBColor(x * 20, 0, 0));
    b.Canvas().CopyRect(Rect(2, 0, 10, 1), b, Rect(0, 0, 8, 1));
    for (int x = 2; x < 10; ++x)
        EXPECT_EQ(b.Canvas().Pixel(x, 0), RGBColor((x - 2) * 20, 0, 0)) << x;
    EXPECT_EQ(b.Canvas().Pixel(1, 0), RGBColor(20, 0, 0));
}

// The source is only 2 pixels wide, so the destination pixels whose source lies beyond it, x 2 and
// 3, keep their white.
TEST(CanvasTest, CopyRectLeavesPixelsWhoseSourceIsOutside)
{
    const TBitmap source = Row({kRed, kGreen});
    TBitmap b = MakeBitmap(4, 1, clWhite);
    b.Canvas().CopyRect(Rect(0, 0, 4, 1), source, Rect(0, 0, 4, 1));
    EXPECT_EQ(b.Canvas().Pixel(0, 0), kRed);
    EXPECT_EQ(b.Canvas().Pixel(1, 0), kGreen);
    EXPECT_EQ(b.Canvas().Pixel(2, 0), clWhite);
    EXPECT_EQ(b.Canvas().Pixel(3, 0), clWhite);
}

// Unlike StretchDraw, CopyRect changes no pixel when any edge pair is reversed, whether in the
// destination, in the source, or in both at once.
TEST(CanvasTest, CopyRectWithReversedEdgesCopiesNothing)
{
    const TBitmap source = Row({kRed, kGreen, kBlue, clBlack});
    struct Case {
        const char *name;
        TRect dest, from;
    } cases[] = {
        {"destination right to left", Rect(3, 0, -1, 1), Rect(0, 0, 4, 1)},
        {"source right to left", Rect(0, 0, 4, 1), Rect(3, 0, -1, 1)},
        {"a strip between crossed positions", Rect(3, 0, 1, 1), Rect(3, 0, 1, 1)},
        {"destination bottom to top", Rect(0, 1, 4, 0), Rect(0, 0, 4, 1)},
    };
    for (const Case &c : cases) {
        TBitmap b = MakeBitmap(4, 1, clWhite);
        b.Canvas().CopyRect(c.dest, source, c.from);
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(b.Canvas().Pixel(x, 0), clWhite) << c.name << ", pixel " << x;
    }
}

// Halving 4 pixels into 2 takes source pixels 1 and 3 in each of the three formats, when source
// and destination share that format.
TEST(CanvasTest, ScaledCopyBetweenEqualFormatsTakesTheNearestPixel)
{
    for (TPixelFormat format : {TPixelFormat::pf16bit, TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
        TBitmap source = MakeBitmap(4, 1, clWhite, format);
        const TColor colours[] = {kRed, kGreen, kBlue, clBlack};
        for (int x = 0; x < 4; ++x)
            source.Canvas().SetPixel(x, 0, colours[x]);
        TBitmap b = MakeBitmap(2, 1, clWhite, format);
        b.Canvas().CopyRect(Rect(0, 0, 2, 1), source, Rect(0, 0, 4, 1)); // halved: source pixels 1 and 3
        EXPECT_EQ(b.Canvas().Pixel(0, 0), kGreen);
        EXPECT_EQ(b.Canvas().Pixel(1, 0), clBlack);
    }
}

// Draw converts the 32-bit source to 16 bits. Pure red survives the narrowing, and the 2x2 source
// placed at (1,1) covers (1,1) to (2,2) only.
TEST(CanvasTest, DrawConvertsBetweenPixelFormats)
{
    TBitmap source = MakeBitmap(2, 2, kRed, TPixelFormat::pf32bit);
    TBitmap b = MakeBitmap(4, 4, clWhite, TPixelFormat::pf16bit);
    b.Canvas().Draw(1, 1, source);
    EXPECT_EQ(b.Canvas().Pixel(1, 1), kRed);
    EXPECT_EQ(b.Canvas().Pixel(3, 3), clWhite);
}

// Pixels of the mask composition the pattern effects use: keep the old picture where the
// tiled pattern is white and take the new one where it is black.
class MaskedCopyTest : public ::testing::TestWithParam<TPixelFormat> {};

// The pattern is a checkerboard, black where x+y is odd. The first pass blackens the work bitmap
// at those cells, and the second lets the fresh picture through only there. Each cell ends as the
// new colour when x+y is odd and the old one otherwise, in every format.
TEST_P(MaskedCopyTest, PatternSelectsOldOrNewPicture)
{
    auto pattern = std::make_shared<TBitmap>(MakeBitmap(8, 8, clWhite));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if ((x + y) % 2 == 1)
                pattern->Canvas().SetPixel(x, y, clBlack);
    // Colours that 16 bits per pixel hold exactly (132 is 5-bit 16 widened).
    const TColor oldColour = RGBColor(132, 0, 255), newColour = RGBColor(0, 255, 132);
    TBitmap work = MakeBitmap(16, 16, oldColour, GetParam());
    const TBitmap fresh = MakeBitmap(16, 16, newColour, GetParam());
    TCanvas &c = work.Canvas();
    c.Brush.Bitmap = pattern;
    c.CopyMode = 0x00A000C9; // D and P: black where the pattern is black
    // The work bitmap is drawn onto itself, but this code combines only the destination and the
    // pattern, so the source's content does not matter.
    c.Draw(0, 0, work);
    EXPECT_EQ(c.Pixel(1, 0), clBlack);
    c.CopyMode = 0x00AE0B06; // D or (S and not P): the new picture into the black places
    c.Draw(0, 0, fresh);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(c.Pixel(x, y), (x + y) % 2 == 1 ? newColour : oldColour) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Formats, MaskedCopyTest,
                         ::testing::Values(TPixelFormat::pf16bit, TPixelFormat::pf24bit,
                                           TPixelFormat::pf32bit));

// Unscaled transfers between bitmaps of one format take whole rows at once; a source of another
// format goes pixel by pixel. Both must give the same pixels for every code, with a pattern.
class RowTransferTest : public ::testing::TestWithParam<std::tuple<TPixelFormat, TCopyMode>> {};

// The same transfer runs on two identical starting bitmaps, once from a source in their own format
// and once from a copy converted to another format, and every pixel must agree. The generator is
// seeded with the code, so each case draws the same noise every run.
TEST_P(RowTransferTest, WholeRowsMatchPixelByPixel)
{
    const auto [format, rop] = GetParam();
    std::mt19937 random(rop);
    const auto noise = [&](TPixelFormat f, int w, int h) {
        TBitmap b = MakeBitmap(w, h, clWhite, f);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                b.Canvas().SetPixel(x, y, static_cast<TColor>(random() & 0xFFFFFF));
        return b;
    };
    const TBitmap source = noise(format, 21, 13);
    // 16 and 24 bits widen to 24 and 32 and back without loss.
    TBitmap otherSource(source);
    // The other format holds the source's colours exactly, so any mismatch comes from the transfer
    // and not from the conversion.
    otherSource.SetPixelFormat(format == TPixelFormat::pf32bit   ? TPixelFormat::pf24bit
                               : format == TPixelFormat::pf24bit ? TPixelFormat::pf32bit
                                                                 : TPixelFormat::pf24bit);
    auto pattern = std::make_shared<TBitmap>(noise(TPixelFormat::pf24bit, 8, 8));
    const TBitmap start = noise(format, 24, 16);
    TBitmap rows(start), pixels(start);
    for (TBitmap *b : {&rows, &pixels})
        b->Canvas().Brush.Bitmap = pattern;
    // The destination is 21 by 13, the source size, so nothing is scaled. The offset (2,1) inside
    // the 24x16 bitmap leaves a border that must stay the same in both bitmaps.
    const TRect dest = Rect(2, 1, 23, 14);
    rows.Canvas().StretchBlt(dest, source, Rect(0, 0, 21, 13), rop);
    pixels.Canvas().StretchBlt(dest, otherSource, Rect(0, 0, 21, 13), rop);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(rows.Canvas().Pixel(x, y), pixels.Canvas().Pixel(x, y)) << x << "," << y;
}

// Each format is paired with each listed code, including the three raw codes used by the pattern
// and shape tests.
INSTANTIATE_TEST_SUITE_P(FormatsAndCodes, RowTransferTest,
                         ::testing::Combine(::testing::Values(TPixelFormat::pf16bit, TPixelFormat::pf24bit,
                                                              TPixelFormat::pf32bit),
                                            ::testing::Values(SRCCOPY, SRCAND, SRCPAINT, NOTSRCCOPY,
                                                              TCopyMode{0x00220326}, TCopyMode{0x00A000C9},
                                                              TCopyMode{0x00AE0B06}, SRCINVERT, MERGECOPY)));

// PatBlt combines each pixel inside the rectangle with the pattern pixel tiled from the bitmap
// origin, (x%8, y%8). The expected colour is TRasterOp::Apply given that pattern pixel, zero and
// the old pixel, then cut to 24 bits.
TEST(CanvasTest, PatternFillCombinesEveryPixelWithItsPatternPixel)
{
    // In 24 and 32 bits a colour's channels are its raw bytes, so Apply works on colours too.
    std::mt19937 random(7);
    auto pattern = std::make_shared<TBitmap>(MakeBitmap(8, 8, clWhite));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pattern->Canvas().SetPixel(x, y, static_cast<TColor>(random() & 0xFFFFFF));
    for (TPixelFormat format : {TPixelFormat::pf24bit, TPixelFormat::pf32bit})
        for (TCopyMode rop : {PATCOPY, TCopyMode{0x00A000C9}, PATINVERT}) {
            TBitmap b = MakeBitmap(19, 11, kRed, format);
            for (int y = 0; y < 11; ++y)
                for (int x = 0; x < 19; ++x)
                    b.Canvas().SetPixel(x, y, static_cast<TColor>(random() & 0xFFFFFF));
            // A copy taken before the fill, read back to build each expected value.
            const TBitmap start(b);
            b.Canvas().Brush.Bitmap = pattern;
            b.Canvas().PatBlt(Rect(1, 2, 18, 11), rop);
            for (int y = 0; y < 11; ++y)
                for (int x = 0; x < 19; ++x) {
                    // Canvas is only reachable on a non-const bitmap, hence the cast on the const
                    // copy.
                    const TColor before = const_cast<TBitmap &>(start).Canvas().Pixel(x, y);
                    // Rect(1,2,18,11) covers x 1 to 17 and y 2 to 10. The bitmap is 11 rows tall,
                    // so no upper bound on y is needed.
                    const bool inside = x >= 1 && x < 18 && y >= 2;
                    const TColor expected =
                        inside ? static_cast<TColor>(
                            TRasterOp(rop).Apply(
                                static_cast<std::uint32_t>(pattern->Canvas().Pixel(x % 8, y % 8)), 0,
                                static_cast<std::uint32_t>(before))
                            & 0xFFFFFF)
                               : before;
                    ASSERT_EQ(b.Canvas().Pixel(x, y), expected)
                        << std::hex << rop << std::dec << " at " << x << "," << y;
                }
        }
}

// The mask is white at x 0 and 1 and black at x 2 and 3. Step one blackens the old picture at x 0
// and leaves red at x 3. ANDing the mask with blue gives blue, blue, black, black, and ORing in
// the old picture fills x 2 and 3 with red.
TEST(CanvasTest, AndPaintCompositionOfTheShapeEffects)
{
    // Mask white where the new picture shows: old = old AND NOT mask, work = new AND mask, then OR.
    TBitmap mask = MakeBitmap(4, 1, clBlack);
    mask.Canvas().SetPixel(0, 0, clWhite);
    mask.Canvas().SetPixel(1, 0, clWhite);
    TBitmap old = MakeBitmap(4, 1, kRed);
    const TBitmap fresh = MakeBitmap(4, 1, kBlue);
    old.Canvas().CopyMode = 0x00220326;
    old.Canvas().Draw(0, 0, mask);
    EXPECT_EQ(old.Canvas().Pixel(0, 0), clBlack);
    EXPECT_EQ(old.Canvas().Pixel(3, 0), kRed);
    mask.Canvas().CopyMode = SRCAND;
    mask.Canvas().Draw(0, 0, fresh);
    mask.Canvas().CopyMode = SRCPAINT;
    mask.Canvas().Draw(0, 0, old);
    EXPECT_EQ(mask.Canvas().Pixel(0, 0), kBlue);
    EXPECT_EQ(mask.Canvas().Pixel(1, 0), kBlue);
    EXPECT_EQ(mask.Canvas().Pixel(2, 0), kRed);
    EXPECT_EQ(mask.Canvas().Pixel(3, 0), kRed);
    // NOTSRCCOPY writes the inverse of the source whatever the destination held: black becomes
    // white, and red becomes 0,255,255.
    TBitmap inverted = MakeBitmap(2, 1, kRed);
    inverted.Canvas().CopyMode = NOTSRCCOPY;
    inverted.Canvas().Draw(0, 0, Row({clBlack, kRed}));
    EXPECT_EQ(inverted.Canvas().Pixel(0, 0), clWhite);
    EXPECT_EQ(inverted.Canvas().Pixel(1, 0), RGBColor(0, 255, 255));
}

// The fill stays inside Rect(1,1,11,11), right edge exclusive. The middle row runs from x 1 to 10,
// and the corners (1,1) and (10,10) fall outside the curve.
TEST(CanvasTest, EllipseStaysInsideItsRectangle)
{
    TBitmap b = MakeBitmap(12, 12, clWhite);
    TCanvas &c = b.Canvas();
    c.Pen.Style = TPenStyle::psClear;
    c.Brush.Color = kRed;
    c.Ellipse(Rect(1, 1, 11, 11));
    EXPECT_EQ(c.Pixel(6, 6), kRed);
    EXPECT_EQ(c.Pixel(1, 6), kRed);
    EXPECT_EQ(c.Pixel(10, 6), kRed);
    EXPECT_EQ(c.Pixel(11, 6), clWhite);
    EXPECT_EQ(c.Pixel(0, 6), clWhite);
    EXPECT_EQ(c.Pixel(1, 1), clWhite);
    EXPECT_EQ(c.Pixel(10, 10), clWhite);
}

TEST(CanvasTest, PieRunsCounterClockwiseFromStartToEnd)
{
    TBitmap b = MakeBitmap(20, 20, clWhite);
    TCanvas &c = b.Canvas();
    c.Pen.Style = TPenStyle::psClear;
    c.Brush.Color = kRed;
    // The two points only give directions from the centre (10,10). Running counter-clockwise from
    // due right to due up fills the upper right quarter, so (14,6) is red and the other three
    // quarters stay white.
    c.Pie(Rect(0, 0, 20, 20), QPoint(20, 10), QPoint(10, 0)); // from 3 o'clock to 12 o'clock
    EXPECT_EQ(c.Pixel(14, 6), kRed);
    EXPECT_EQ(c.Pixel(5, 6), clWhite);
    EXPECT_EQ(c.Pixel(14, 14), clWhite);
    EXPECT_EQ(c.Pixel(5, 14), clWhite);
}

// The pen draws the diamond's corners, including the rightmost one at (11,6), the brush fills the
// middle, and the corner region (1,1) outside the diamond stays white.
TEST(CanvasTest, PolygonFillsAndOutlines)
{
    TBitmap b = MakeBitmap(12, 12, clWhite);
    TCanvas &c = b.Canvas();
    c.Pen.Color = kBlue;
    c.Brush.Color = kRed;
    const std::array<QPoint, 4> diamond{QPoint(6, 0), QPoint(0, 6), QPoint(6, 11), QPoint(11, 6)};
    c.Polygon(diamond);
    EXPECT_EQ(c.Pixel(6, 6), kRed);
    EXPECT_EQ(c.Pixel(6, 0), kBlue);
    EXPECT_EQ(c.Pixel(11, 6), kBlue);
    EXPECT_EQ(c.Pixel(1, 1), clWhite);
}

TEST(CanvasTest, FloodFillStopsAtTheBorderColour)
{
    TBitmap b = MakeBitmap(10, 10, clWhite);
    TCanvas &c = b.Canvas();
    c.Brush.Style = TBrushStyle::bsClear;
    c.Pen.Color = clBlack;
    c.Rectangle(Rect(2, 2, 8, 8));
    c.Brush = TBrush{kRed, TBrushStyle::bsSolid, nullptr};
    // fsBorder spreads from (5,5) until it meets black, so the outline and everything outside it
    // keep their colours.
    c.FloodFill(5, 5, clBlack, TFillStyle::fsBorder);
    EXPECT_EQ(c.Pixel(5, 5), kRed);
    EXPECT_EQ(c.Pixel(3, 3), kRed);
    EXPECT_EQ(c.Pixel(2, 5), clBlack);
    EXPECT_EQ(c.Pixel(1, 1), clWhite);
    EXPECT_EQ(c.Pixel(9, 9), clWhite);
    // A surface fill replaces exactly the connected area of one colour.
    c.Brush.Color = kGreen;
    // fsSurface replaces only the white connected to (0,0), which is the ring outside the outline.
    // The red inside it is left alone.
    c.FloodFill(0, 0, clWhite, TFillStyle::fsSurface);
    EXPECT_EQ(c.Pixel(9, 9), kGreen);
    EXPECT_EQ(c.Pixel(5, 5), kRed);
}

TEST(CanvasTest, PixelRoundTripsInEveryFormat)
{
    for (TPixelFormat f : {TPixelFormat::pf16bit, TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
        TBitmap b = MakeBitmap(2, 2, clWhite, f);
        b.Canvas().SetPixel(1, 1, kGreen);
        EXPECT_EQ(b.Canvas().Pixel(1, 1), kGreen);
        EXPECT_EQ(b.Canvas().Pixel(0, 0), clWhite);
        // Reading outside the bitmap, (2,0) of a 2x2 bitmap, gives -1, which differs from every
        // colour.
        EXPECT_EQ(b.Canvas().Pixel(2, 0), -1);
    }
}

// TextOut paints the text's background with the brush, so some red pixels must appear, and the
// glyphs in the font colour. Every black pixel must lie between x 2 and 2 plus the measured width.
TEST(CanvasTest, TextOutDrawsInTheFontColourOnTheBrush)
{
    TBitmap b = MakeBitmap(80, 30, clWhite);
    TCanvas &c = b.Canvas();
    c.Font.Color = clBlack;
    c.Font.Size = 12;
    c.Brush.Color = kRed;
    const int width = c.TextWidth("Wm");
    ASSERT_GT(width, 0);
    EXPECT_GT(c.TextWidth("Wmm"), width);
    c.TextOut(2, 2, "Wm");
    int black = 0, red = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x) {
            const TColor p = c.Pixel(x, y);
            if (p == clBlack) {
                ++black;
                EXPECT_GE(x, 2);
                EXPECT_LT(x, 2 + width);
            }
            if (p == kRed)
                ++red;
        }
    EXPECT_GT(black, 10);
    EXPECT_GT(red, 10);
    // Just past the measured width, the bitmap stays white, so the background box is no wider than
    // the text.
    EXPECT_EQ(c.Pixel(2 + width + 1, 5), clWhite);
}

// With DT_CALCRECT, DrawText only measures: it sets the rectangle's width to TextWidth and returns
// the height without drawing. The centred draw must put the middle of the ink within 3 pixels of x
// 50.
TEST(CanvasTest, DrawTextMeasuresAndCentres)
{
    TBitmap b = MakeBitmap(100, 20, clWhite);
    TCanvas &c = b.Canvas();
    c.Font.Color = clBlack;
    c.Brush.Style = TBrushStyle::bsClear;
    TRect measured = Rect(0, 0, 100, 20);
    const int height = c.DrawText(measured, "abc", DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(measured.Width(), c.TextWidth("abc"));
    EXPECT_EQ(height, measured.Height());
    EXPECT_EQ(c.Pixel(1, 10), clWhite); // measuring draws nothing
    TRect area = Rect(0, 0, 100, 20);
    c.DrawText(area, "abc", DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    int left = 100, right = -1;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x)
            if (c.Pixel(x, y) == clBlack) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, 0);
    EXPECT_NEAR((left + right) / 2.0, 50.0, 3.0);
}

} // namespace
