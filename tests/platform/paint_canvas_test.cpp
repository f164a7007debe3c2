// The painter canvas: fills and text on a painter someone else opened, by the bitmap canvas's rules.
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/paint_canvas.h"

using namespace platform;

namespace {

constexpr TColor kRed = RGBColor(255, 0, 0);

QImage White(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

TColor At(const QImage &image, int x, int y) { return FromQColor(image.pixelColor(x, y)); }

// Pixels of colour inside the image, with their bounding box.
struct Ink {
    int count = 0;
    QRect box;
};
Ink InkOf(const QImage &image, TColor colour)
{
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (At(image, x, y) == colour) {
                ++ink.count;
                ink.box |= QRect(x, y, 1, 1);
            }
    return ink;
}

// FillRect follows the bitmap canvas rule that the right and bottom edges are exclusive. Rect(2,
// 2, 5, 4) covers x 2 to 4 and y 2 to 3, which gives 6 pixels.
TEST(PaintCanvasTest, FillRectLeavesOutRightAndBottomEdges)
{
    QImage image = White(8, 8);
    {
        QPainter painter(&image);
        TPaintCanvas canvas(&painter);
        canvas.Brush.Color = kRed;
        canvas.FillRect(Rect(2, 2, 5, 4));
        // With a clear brush, FillRect paints nothing, so no black pixel may appear.
        canvas.Brush.Style = TBrushStyle::bsClear;
        canvas.Brush.Color = clBlack;
        canvas.FillRect(Rect(0, 0, 8, 8));
    }
    EXPECT_EQ(InkOf(image, kRed).count, 6);
    EXPECT_EQ(InkOf(image, kRed).box, QRect(2, 2, 3, 2));
    EXPECT_EQ(InkOf(image, clBlack).count, 0);
}

TEST(PaintCanvasTest, WithoutPainterItMeasuresLikeTheBitmapCanvas)
{
    TBitmap bitmap;
    bitmap.SetSize(10, 10);
    TPaintCanvas canvas;
    canvas.Font.Size = 12;
    // Both canvases get the same font, so their measurements can be compared.
    bitmap.Canvas().Font = canvas.Font;
    canvas.FillRect(Rect(0, 0, 10, 10)); // nothing to draw on: no effect, no crash
    TRect measured = Rect(5, 7, 6, 8);
    // With DT_CALCRECT, the rectangle is grown to fit the text and the text height is returned.
    const int height = canvas.DrawText(measured, "Wm", DT_CALCRECT);
    TRect onBitmap = Rect(5, 7, 6, 8);
    bitmap.Canvas().DrawText(onBitmap, "Wm", DT_CALCRECT);
    EXPECT_EQ(measured, onBitmap);
    EXPECT_EQ(measured.Height(), bitmap.Canvas().TextHeight("Wm"));
    EXPECT_NEAR(measured.Width(), bitmap.Canvas().TextWidth("Wm"), 1);
    EXPECT_EQ(height, measured.Height());
    // Without DT_CALCRECT, the rectangle is left exactly as it was given.
    TRect unmeasured = Rect(0, 0, 40, 20);
    canvas.DrawText(unmeasured, "Wm", DT_LEFT);
    EXPECT_EQ(unmeasured, Rect(0, 0, 40, 20));
}

// The same text through both canvases gives the same pixels, the brush's background included.
struct SameTextCase {
    const char *name;
    TRect rect;
    unsigned flags;
    TBrushStyle brush;
};

class PaintCanvasTextTest : public ::testing::TestWithParam<SameTextCase> {};

// The same text is drawn through the bitmap canvas and through a painter on a white image, and the
// results must agree pixel for pixel.
TEST_P(PaintCanvasTextTest, DrawsWhatTheBitmapCanvasDraws)
{
    const SameTextCase &c = GetParam();
    TBitmap bitmap;
    bitmap.SetPixelFormat(TPixelFormat::pf32bit);
    bitmap.SetSize(60, 30);
    TCanvas &reference = bitmap.Canvas();
    reference.Font.Color = clBlack;
    reference.Font.Size = 10;
    reference.Brush = TBrush{kRed, c.brush, nullptr};
    TRect r1 = c.rect;
    // The text mixes a prefix character and a tab, so the DT_NOPREFIX and DT_EXPANDTABS rows
    // change what gets drawn.
    reference.DrawText(r1, "A&b\tc", c.flags);

    QImage image = White(60, 30);
    {
        QPainter painter(&image);
        TPaintCanvas canvas(&painter);
        // Copying the font and brush leaves the canvas type as the only difference between the two
        // drawings.
        canvas.Font = reference.Font;
        canvas.Brush = reference.Brush;
        TRect r2 = c.rect;
        canvas.DrawText(r2, "A&b\tc", c.flags);
    }
    const Ink black = InkOf(image, clBlack);
    // Requiring more than 5 black pixels ensures that text was actually drawn before the
    // comparisons mean anything.
    ASSERT_GT(black.count, 5);
    // The ink must stay inside the given rectangle, which also covers the narrow, clipped case.
    EXPECT_TRUE(QRect(c.rect.Left, c.rect.Top, c.rect.Width(), c.rect.Height()).contains(black.box));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(At(image, x, y), reference.Pixel(x, y)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PaintCanvasTextTest,
    ::testing::Values(
        SameTextCase{"left_on_brush", Rect(2, 3, 58, 27), DT_LEFT, TBrushStyle::bsSolid},
        SameTextCase{"right_clear", Rect(0, 0, 50, 30), DT_RIGHT | DT_EXPANDTABS, TBrushStyle::bsClear},
        SameTextCase{"centred_no_prefix", Rect(0, 5, 60, 25), DT_CENTER | DT_NOPREFIX, TBrushStyle::bsClear},
        SameTextCase{"clipped_to_a_narrow_rect", Rect(4, 4, 12, 12), DT_LEFT, TBrushStyle::bsClear}),
    [](const auto &info) { return std::string(info.param.name); });

// On a right-to-left painter, DT_LEFT and DT_RIGHT still refer to the rectangle's left and right
// edges. Text is expected on the matching half of the 80-pixel width.
TEST(PaintCanvasTest, LeftAndRightMeanTheRectanglesEdgesOnAMirroredPainter)
{
    for (const unsigned flags : {unsigned{DT_LEFT}, unsigned{DT_RIGHT}}) {
        QImage image = White(80, 20);
        {
            QPainter painter(&image);
            painter.setLayoutDirection(Qt::RightToLeft);
            TPaintCanvas canvas(&painter);
            canvas.Font.Color = clBlack;
            canvas.Brush.Style = TBrushStyle::bsClear;
            TRect r = Rect(0, 0, 80, 20);
            canvas.DrawText(r, "ab", flags);
        }
        const Ink black = InkOf(image, clBlack);
        ASSERT_GT(black.count, 0);
        if (flags == DT_LEFT)
            EXPECT_LT(black.box.right(), 40);
        else
            EXPECT_GE(black.box.left(), 40);
    }
}

TEST(PaintCanvasTest, KeepsThePaintersOwnClip)
{
    QImage image = White(40, 20);
    {
        QPainter painter(&image);
        // The painter's own clip keeps columns 0 to 5. The canvas must draw inside it and leave it
        // as it was.
        painter.setClipRect(QRect(0, 0, 6, 20));
        TPaintCanvas canvas(&painter);
        canvas.Font.Color = clBlack;
        canvas.Font.Size = 12;
        canvas.Brush.Color = kRed;
        // The red fill is cut off at the painter's clip and does not reach the full rectangle.
        canvas.FillRect(Rect(0, 0, 40, 20));
        TRect r = Rect(0, 0, 40, 20);
        canvas.Brush.Style = TBrushStyle::bsClear;
        canvas.DrawText(r, "WWW", DT_LEFT);
        // The painter's clip is back as it was after the text.
        EXPECT_EQ(painter.clipBoundingRect().toRect(), QRect(0, 0, 6, 20));
    }
    // Column 5 is the last one inside the clip and column 6 the first one outside it.
    EXPECT_EQ(At(image, 5, 19), kRed);
    EXPECT_EQ(At(image, 6, 19), clWhite);
    // All text ink stays left of column 6, though "WWW" is wider than the clip.
    EXPECT_LE(InkOf(image, clBlack).box.right(), 5);
    EXPECT_GT(InkOf(image, clBlack).count, 0);
    EXPECT_EQ(At(image, 6, 10), clWhite);
}

} // namespace
