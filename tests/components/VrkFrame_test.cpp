// The frame: band, bevel colours and change reports, on pixels.
#include <gtest/gtest.h>

#include "components/VrkFrame.h"
#include "platform/graphics/bitmap.h"

using namespace platform;

namespace {

// Background colour that no frame colour equals, so any pixel the frame writes stands out; its red
// channel 1 is what an untouched pixel reads through Grey.
constexpr TColor kBack = RGBColor(1, 2, 3);
// Matches the default frame colour 8421504, which is 128 in each of its three bytes, so band
// pixels compare equal to it.
constexpr TColor kGrey = RGBColor(128, 128, 128);

// Builds a 24-bit bitmap of the given size, filled entirely with kBack, as a clean surface for one
// Paint call.
TBitmap Canvas(int w, int h)
{
    TBitmap b;
    b.SetPixelFormat(TPixelFormat::pf24bit);
    b.SetSize(w, h);
    b.Canvas().Brush.Color = kBack;
    b.Canvas().FillRect(Rect(0, 0, w, h));
    return b;
}

// Reads only the red channel. That is enough because every colour these tests use (default colour,
// white highlight, black shadow) has equal channels, so the bevel shades computed from them do
// too.
int Grey(TBitmap &b, int x, int y) { return RedOf(b.Canvas().Pixel(x, y)); }

struct FrameFixture : ::testing::Test {
    TVrkFrame frame{nullptr};
    int changes = 0;
    void SetUp() override
    {
        // Counts OnChange reports so the setter and Assign tests can check how many were fired.
        frame.SetOnChange([this](TObject *) { ++changes; });
    }
};

TEST_F(FrameFixture, DefaultsAreADisabledOnePixelGreyBand)
{
    EXPECT_EQ(frame.Depth(), 0);
    EXPECT_EQ(frame.FrameWidth(), 1);
    EXPECT_FALSE(frame.Enabled());
    EXPECT_EQ(frame.Color(), 8421504);
    EXPECT_EQ(frame.Highlight(), 16777215);
    EXPECT_EQ(frame.Shadow(), 0);
    EXPECT_EQ(frame.Type(), ftSolid);
}

TEST_F(FrameFixture, DisabledDrawsNothingForAnyType)
{
    // Depth 2 is set for each type, but Enabled stays at its false default, so the whole diagonal
    // must keep the background colour.
    for (auto type : {ftSolid, ftRaised, ftRaised2}) {
        frame.SetType(type);
        frame.SetDepth(2);
        TBitmap b = Canvas(10, 10);
        frame.Paint(&b.Canvas(), Rect(0, 0, 10, 10));
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ(b.Canvas().Pixel(i, i), kBack);
    }
}

TEST_F(FrameFixture, SolidBandCoversTheOuterPixels)
{
    frame.SetEnabled(true);
    frame.SetFrameWidth(2);
    TBitmap b = Canvas(12, 12);
    // Width 2 on rectangle (1, 1, 11, 11): columns 1–2 and 9–10 form the band, while 0 and 11 stay
    // background. The right and bottom bounds are therefore exclusive.
    frame.Paint(&b.Canvas(), Rect(1, 1, 11, 11));
    EXPECT_EQ(b.Canvas().Pixel(0, 0), kBack);
    EXPECT_EQ(b.Canvas().Pixel(1, 1), kGrey);
    EXPECT_EQ(b.Canvas().Pixel(2, 2), kGrey);
    EXPECT_EQ(b.Canvas().Pixel(3, 3), kBack);
    EXPECT_EQ(b.Canvas().Pixel(9, 9), kGrey);
    EXPECT_EQ(b.Canvas().Pixel(10, 10), kGrey);
    EXPECT_EQ(b.Canvas().Pixel(11, 11), kBack);
}

TEST_F(FrameFixture, RaisedWithoutDepthIsOnlyTheBand)
{
    frame.SetEnabled(true);
    frame.SetFrameWidth(2);
    frame.SetType(ftRaised);
    // Both a zero depth and a negative depth must give exactly the plain two-pixel band on the
    // left edge, with no bevel lines.
    for (int depth : {0, -3}) {
        frame.SetDepth(depth);
        TBitmap b = Canvas(12, 12);
        frame.Paint(&b.Canvas(), Rect(1, 1, 11, 11));
        EXPECT_EQ(b.Canvas().Pixel(1, 5), kGrey);
        EXPECT_EQ(b.Canvas().Pixel(2, 5), kGrey);
        EXPECT_EQ(b.Canvas().Pixel(3, 5), kBack);
        EXPECT_EQ(b.Canvas().Pixel(0, 5), kBack);
    }
}

TEST_F(FrameFixture, UnknownTypeDrawsNothingNotEvenTheBand)
{
    frame.SetEnabled(true);
    // Casts the integer 3 to the type; the test expects no pixels at all, not even the band at the
    // corner.
    frame.SetType(static_cast<TVrkFrameType>(3));
    TBitmap b = Canvas(6, 6);
    frame.Paint(&b.Canvas(), Rect(0, 0, 6, 6));
    EXPECT_EQ(b.Canvas().Pixel(0, 0), kBack);
}

TEST_F(FrameFixture, RaisedBevelShadesAndLights)
{
    // w = 3, D = 2, rectangle (2, 2, 12, 12). Shadow step (0 - 128) / 2 = -64: the inner left edge
    // lines are 64 (i = 0, column 5) and 96 (i = 1, column 4). Highlight step 127, half 1: line
    // j = 1 (column 3) is 128 + 127 - 127 / 2 = 192; j = 0 (column 2) is the colour itself.
    frame.SetEnabled(true);
    frame.SetFrameWidth(3);
    frame.SetDepth(2);
    frame.SetType(ftRaised);
    TBitmap b = Canvas(20, 20);
    frame.Paint(&b.Canvas(), Rect(2, 2, 12, 12));
    EXPECT_EQ(Grey(b, 5, 7), 64);
    EXPECT_EQ(Grey(b, 4, 7), 96);
    EXPECT_EQ(Grey(b, 3, 7), 192);
    EXPECT_EQ(Grey(b, 2, 7), 128);
    EXPECT_EQ(Grey(b, 6, 7), 1); // inside the band: untouched
    // The outer right edge (column R - i = 12 for i = 0) starts half-way to the shadow.
    EXPECT_EQ(Grey(b, 12, 7), 64);
    EXPECT_EQ(Grey(b, 11, 7), 96);
}

TEST_F(FrameFixture, ShadowEqualToColourDrawsShadowLinesInTheColour)
{
    frame.SetEnabled(true);
    frame.SetFrameWidth(3);
    frame.SetDepth(2);
    frame.SetType(ftRaised);
    frame.SetShadow(frame.Color());
    TBitmap b = Canvas(20, 20);
    frame.Paint(&b.Canvas(), Rect(2, 2, 12, 12));
    EXPECT_EQ(Grey(b, 5, 7), 128);
    EXPECT_EQ(Grey(b, 4, 7), 128);
}

TEST_F(FrameFixture, DoubleRaisedDrawsWholeRectangles)
{
    // Highlight rectangles i = 0, 1 from the outer edge: 128 and 192; shadow rectangles j = 0, 1
    // from the inner edge (L + w - j): 64 and 96.
    frame.SetEnabled(true);
    frame.SetFrameWidth(3);
    frame.SetDepth(2);
    frame.SetType(ftRaised2);
    TBitmap b = Canvas(20, 20);
    frame.Paint(&b.Canvas(), Rect(2, 2, 12, 12));
    EXPECT_EQ(Grey(b, 3, 7), 192);
    EXPECT_EQ(Grey(b, 5, 7), 64);
    EXPECT_EQ(Grey(b, 4, 7), 96);
    EXPECT_EQ(Grey(b, 7, 3), 192); // the same rectangle's top edge
    EXPECT_EQ(Grey(b, 9, 7), 64);  // and its right edge (R - w + j = 9)
}

TEST_F(FrameFixture, PaintLeavesPenAndBrushAsTheyWere)
{
    frame.SetEnabled(true);
    frame.SetDepth(2);
    frame.SetFrameWidth(3);
    frame.SetType(ftRaised);
    TBitmap b = Canvas(20, 20);
    TCanvas &c = b.Canvas();
    c.Pen = TPen{RGBColor(9, 9, 9), 5, TPenStyle::psSolid};
    c.Brush = TBrush{RGBColor(7, 7, 7), TBrushStyle::bsSolid, nullptr};
    frame.Paint(&c, Rect(2, 2, 12, 12));
    EXPECT_EQ(c.Pen, (TPen{RGBColor(9, 9, 9), 5, TPenStyle::psSolid}));
    EXPECT_EQ(c.Brush, (TBrush{RGBColor(7, 7, 7), TBrushStyle::bsSolid, nullptr}));
}

TEST_F(FrameFixture, SettersReportOnlyRealChanges)
{
    frame.SetDepth(0);
    frame.SetFrameWidth(1);
    frame.SetEnabled(false);
    frame.SetColor(8421504);
    frame.SetHighlight(16777215);
    frame.SetShadow(0);
    frame.SetType(ftSolid);
    EXPECT_EQ(changes, 0);
    frame.SetDepth(3);
    frame.SetType(ftRaised2);
    EXPECT_EQ(changes, 2);
}

TEST_F(FrameFixture, AssignReportsOnceEvenWhenNothingDiffers)
{
    TVrkFrame other(nullptr);
    frame.Assign(&other);
    EXPECT_EQ(changes, 1);
    other.SetDepth(4);
    other.SetEnabled(true);
    frame.Assign(&other);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(frame.Depth(), 4);
    EXPECT_TRUE(frame.Enabled());
}

} // namespace
