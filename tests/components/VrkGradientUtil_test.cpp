// The gradient background: bands, clip, concentric steps and change reports, on pixels.
#include <QGuiApplication>
#include <QPalette>
#include <gtest/gtest.h>

#include "components/VrkGradientUtil.h"
#include "platform/graphics/bitmap.h"

using namespace platform;

namespace {

// Pure single-channel colours, so every expected pixel shows which channel a band is blending and
// by how much.
constexpr TColor kRed = RGBColor(255, 0, 0);
constexpr TColor kBlue = RGBColor(0, 0, 255);

// Canvas builds a 24-bit bitmap filled with the marker colour (1, 2, 3) by default, so any pixel
// that still carries the marker was left untouched by the gradient.
TBitmap Canvas(int w, int h, TColor fill = RGBColor(1, 2, 3))
{
    TBitmap b;
    b.SetPixelFormat(TPixelFormat::pf24bit);
    b.SetSize(w, h);
    b.Canvas().Brush.Color = fill;
    b.Canvas().FillRect(Rect(0, 0, w, h));
    return b;
}

// Each test gets a gradient with no owner and a counter of its change reports; SetUp installs the
// handler before any test code runs, so every change made in a test is counted.
struct GradientFixture : ::testing::Test {
    TVrkGradient gradient{nullptr};
    int changes = 0;
    void SetUp() override
    {
        gradient.SetOnChange([this](TObject *) { ++changes; });
    }
    // Colours are appended in the given order, and the first one starts the first band.
    void Colours(std::initializer_list<TColor> colours)
    {
        for (TColor c : colours)
            gradient.Colors()->AddColor(c);
    }
};

TEST_F(GradientFixture, EmptyListPaintsNothing)
{
    TBitmap b = Canvas(10, 10);
    gradient.Paint(&b.Canvas(), Rect(0, 0, 10, 10));
    // With no colours nothing is drawn, so the centre pixel keeps the marker colour.
    EXPECT_EQ(b.Canvas().Pixel(5, 5), RGBColor(1, 2, 3));
    gradient.Paint(nullptr, Rect(0, 0, 10, 10)); // no canvas: nothing, no crash
}

TEST_F(GradientFixture, OneColourIsASolidFillWhateverTheDirection)
{
    Colours({kRed});
    // Every direction is tried in turn, because a single colour must give the same solid fill in
    // each of them.
    for (auto direction :
         {gtNone, gtHorizontal, gtVertical, gtCenter, gtRectangular, gtDiagTopLeft, gtDiagBotLeft}) {
        gradient.SetDirection(direction);
        TBitmap b = Canvas(12, 8);
        gradient.Paint(&b.Canvas(), Rect(0, 0, 12, 8));
        // ASSERT stops at the first wrong pixel, and the streamed direction names the direction
        // that failed.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x)
                ASSERT_EQ(b.Canvas().Pixel(x, y), kRed) << int(direction);
    }
}

TEST_F(GradientFixture, TwoColoursMakeOneBandAcrossTheRectangle)
{
    Colours({clBlack, kRed});
    TBitmap b = Canvas(100, 4);
    gradient.Paint(&b.Canvas(), Rect(0, 0, 100, 4));
    // Red at x is (65280 * x / 100) >> 8.
    EXPECT_EQ(b.Canvas().Pixel(0, 1), clBlack);
    // At x = 50 the red value is 65280 * 50 / 100 = 32640, and 32640 >> 8 = 127.
    EXPECT_EQ(b.Canvas().Pixel(50, 1), RGBColor(127, 0, 0));
    // The last column stops short of the end colour: 65280 * 99 / 100 = 64627, and 64627 >> 8 =
    // 252. Checking row 3 shows that the band covers every row.
    EXPECT_EQ(b.Canvas().Pixel(99, 3), RGBColor(252, 0, 0));
}

TEST_F(GradientFixture, ThreeColoursSplitAtTheMiddle)
{
    Colours({clBlack, kRed, kBlue});
    TBitmap b = Canvas(100, 2);
    gradient.Paint(&b.Canvas(), Rect(0, 0, 100, 2));
    EXPECT_EQ(b.Canvas().Pixel(49, 0), RGBColor(249, 0, 0)); // 65280 * 49 / 50 >> 8
    EXPECT_EQ(b.Canvas().Pixel(50, 0), kRed);                // the second band starts on its colour
    // x = 75 lies 25 pixels into the second 50-pixel band. Blue rises to (65280 * 25 / 50) >> 8 =
    // 127, and red falls by the same amount to 127.
    EXPECT_EQ(b.Canvas().Pixel(75, 0), RGBColor(127, 0, 127));
}

TEST_F(GradientFixture, VerticalBandsRunDown)
{
    Colours({kRed, clBlack});
    gradient.SetDirection(gtVertical);
    TBitmap b = Canvas(3, 10);
    gradient.Paint(&b.Canvas(), Rect(0, 0, 3, 10));
    // In a vertical gradient the top row holds the first colour in every column.
    EXPECT_EQ(b.Canvas().Pixel(2, 0), kRed);
    EXPECT_EQ(b.Canvas().Pixel(0, 5), RGBColor(127, 0, 0)); // (65280 - 65280 * 5 / 10) >> 8
}

TEST_F(GradientFixture, HorizontalFillsOnlyTheClippedThird)
{
    Colours({clBlack, kRed});
    TBitmap b = Canvas(30, 30);
    // Only rows 10 to 19 are open to drawing, while the gradient is given the whole 30 by 30
    // rectangle.
    b.Canvas().SetClipRect(Rect(0, 10, 30, 20));
    gradient.Paint(&b.Canvas(), Rect(0, 0, 30, 30));
    // Rows 9 and 20 lie just outside the clip and keep the marker colour.
    EXPECT_EQ(b.Canvas().Pixel(15, 9), RGBColor(1, 2, 3));
    // Rows 10 and 19, the first and last rows inside the clip, are painted; at x = 0 the
    // horizontal band is still on its first colour.
    EXPECT_EQ(b.Canvas().Pixel(0, 10), clBlack);
    EXPECT_EQ(b.Canvas().Pixel(0, 19), clBlack);
    EXPECT_EQ(b.Canvas().Pixel(15, 20), RGBColor(1, 2, 3));
}

TEST_F(GradientFixture, CentreShowsTheFirstColourInTheCorners)
{
    Colours({kRed, kBlue});
    gradient.SetDirection(gtCenter);
    TBitmap b = Canvas(40, 40);
    gradient.Paint(&b.Canvas(), Rect(0, 0, 40, 40));
    // Both opposite corners hold the first colour, so the steps grow inward from the edges.
    EXPECT_EQ(b.Canvas().Pixel(0, 0), kRed);
    EXPECT_EQ(b.Canvas().Pixel(39, 39), kRed);
    // The innermost step is 19 of 20: red 255 - 19 * 255 / 20, blue 19 * 255 / 20.
    EXPECT_EQ(b.Canvas().Pixel(19, 20), RGBColor(13, 0, 242));
}

TEST_F(GradientFixture, RectangularStepsShrinkInwards)
{
    Colours({kRed, kBlue});
    gradient.SetDirection(gtRectangular);
    TBitmap b = Canvas(10, 10);
    gradient.Paint(&b.Canvas(), Rect(0, 0, 10, 10));
    // half = 5: step i has colour red 255 - i * 255 / 5 and covers (i, i, 10 - i, 10 - i).
    EXPECT_EQ(b.Canvas().Pixel(0, 5), kRed);
    // (1, 5) lies on the edge of step 1: red is 255 - 255 / 5 = 204 and blue is 51.
    EXPECT_EQ(b.Canvas().Pixel(1, 5), RGBColor(204, 0, 51));
    // (4, 4) lies in step 4, the innermost step when half = 5: red is 255 - 4 * 255 / 5 = 51 and
    // blue is 204.
    EXPECT_EQ(b.Canvas().Pixel(4, 4), RGBColor(51, 0, 204));
}

TEST_F(GradientFixture, MoreSegmentsThanHalfWidthStepsDoNotDivideByZero)
{
    // half = 2 and four segments: steps 0 and 1 land in segments 1 and 3, the empty ones are passed.
    const TColor c0 = RGBColor(10, 0, 0), c1 = RGBColor(20, 0, 0), c2 = RGBColor(30, 0, 0),
                 c3 = RGBColor(40, 0, 0), c4 = RGBColor(50, 0, 0);
    Colours({c0, c1, c2, c3, c4});
    for (auto direction : {gtCenter, gtRectangular}) {
        gradient.SetDirection(direction);
        TBitmap b = Canvas(4, 4);
        gradient.Paint(&b.Canvas(), Rect(0, 0, 4, 4));
        if (direction == gtRectangular) {
            EXPECT_EQ(b.Canvas().Pixel(0, 0), c1);
            EXPECT_EQ(b.Canvas().Pixel(1, 1), c3);
        } else {
            // In the centre direction the corner keeps the first colour, as in the two-colour
            // case.
            EXPECT_EQ(b.Canvas().Pixel(0, 0), c0);
        }
    }
    // Half width 0: no steps; the centre direction still fills with the first colour first.
    TBitmap tiny = Canvas(1, 1);
    gradient.Paint(&tiny.Canvas(), Rect(0, 0, 1, 1));
    // The direction is still gtRectangular from the last pass of the loop, and with no steps it
    // leaves the marker colour in place.
    EXPECT_EQ(tiny.Canvas().Pixel(0, 0), RGBColor(1, 2, 3));
    gradient.SetDirection(gtCenter);
    gradient.Paint(&tiny.Canvas(), Rect(0, 0, 1, 1));
    EXPECT_EQ(tiny.Canvas().Pixel(0, 0), c0);
}

TEST_F(GradientFixture, DiagonalsUseOnlyTheFirstTwoColours)
{
    // The third colour, red, has green 0. A bright green therefore shows white, the second colour,
    // and never the third.
    Colours({clBlack, RGBColor(255, 255, 255), kRed});
    gradient.SetDirection(gtDiagTopLeft);
    TBitmap b = Canvas(64, 64);
    gradient.Paint(&b.Canvas(), Rect(0, 0, 64, 64));
    // For gtDiagTopLeft the centre is near black, and the top-right and bottom-left corners are
    // near white.
    EXPECT_LE(RedOf(b.Canvas().Pixel(32, 32)), 8);
    EXPECT_GE(GreenOf(b.Canvas().Pixel(62, 1)), 240);
    EXPECT_GE(GreenOf(b.Canvas().Pixel(1, 62)), 240);
    gradient.SetDirection(gtDiagBotLeft);
    // The same bitmap is painted again: gtDiagBotLeft brightens the top-left corner and darkens
    // the top-right one.
    gradient.Paint(&b.Canvas(), Rect(0, 0, 64, 64));
    EXPECT_GE(GreenOf(b.Canvas().Pixel(1, 1)), 240);
    EXPECT_LE(GreenOf(b.Canvas().Pixel(62, 1)), 8);
}

TEST_F(GradientFixture, NothingIsPaintedInsideAnUpdateBracket)
{
    Colours({kRed});
    TBitmap b = Canvas(4, 4);
    gradient.Colors()->BeginUpdate();
    // While the colour list is inside BeginUpdate, Paint leaves the canvas untouched.
    gradient.Paint(&b.Canvas(), Rect(0, 0, 4, 4));
    EXPECT_EQ(b.Canvas().Pixel(1, 1), RGBColor(1, 2, 3));
    // The bracket is closed so the list leaves the test balanced.
    gradient.Colors()->EndUpdate();
}

TEST_F(GradientFixture, UnchangedValuesReportNothing)
{
    Colours({kRed});
    // The counter is reset after the list is filled, so only the four setters below are counted.
    changes = 0;
    gradient.SetDirection(gtHorizontal);
    gradient.Colors()->SetColor(0, kRed);
    // A zero here means gtHorizontal is already the direction and kRed is already colour 0, so
    // neither setter reports.
    EXPECT_EQ(changes, 0);
    gradient.SetDirection(gtVertical);
    gradient.Colors()->SetColor(0, kBlue);
    // Two real changes give one report each.
    EXPECT_EQ(changes, 2);
}

TEST_F(GradientFixture, AssigningAGradientReportsExactlyOnce)
{
    TVrkGradient other(nullptr);
    other.SetDirection(gtCenter);
    other.Colors()->AddColor(kRed);
    other.Colors()->AddColor(kBlue);
    changes = 0;
    gradient.Assign(&other);
    // Copying both the direction and the colours still gives a single report.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(gradient.Direction(), gtCenter);
    ASSERT_EQ(gradient.Colors()->Count(), 2);
    EXPECT_EQ(gradient.Colors()->GetColor(1), kBlue);
    // The source keeps its own two colours after the copy.
    EXPECT_EQ(other.Colors()->Count(), 2);
}

TEST_F(GradientFixture, ColourIndexOutsideTheListRaisesListError)
{
    Colours({kRed});
    // Index 1 is one past the single colour and -1 is one below the first, so both raise
    // EListError.
    EXPECT_THROW(gradient.Colors()->GetColor(1), EListError);
    EXPECT_THROW(gradient.Colors()->SetColor(-1, kRed), EListError);
}

TEST_F(GradientFixture, SystemColoursResolveThroughThePalette)
{
    Colours({clBtnFace});
    TBitmap b = Canvas(2, 2);
    gradient.Paint(&b.Canvas(), Rect(0, 0, 2, 2));
    // The system colour is resolved before painting, so the pixel holds its RGB value and not the
    // system constant.
    EXPECT_EQ(b.Canvas().Pixel(0, 0), ColorToRGB(clBtnFace));
    // clBtnFace resolves to the Button role of the application palette.
    EXPECT_EQ(ColorToRGB(clBtnFace), FromQColor(QGuiApplication::palette().color(QPalette::Button)));
}

} // namespace
