// The separable resampler: weights worked out by hand on tiny rows.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/graphics/canvas.h"
#include "platform/graphics/resampler.h"

using namespace platform;

namespace {

// Builds a one-row bitmap whose pixels are the given grey levels in the requested pixel format, so
// expected outputs can be worked out by hand.
TBitmap Grey(std::initializer_list<int> values, TPixelFormat format = TPixelFormat::pf24bit)
{
    TBitmap b;
    b.SetPixelFormat(format);
    b.SetSize(static_cast<int>(values.size()), 1);
    int x = 0;
    for (int v : values)
        b.Canvas().SetPixel(x++, 0, RGBColor(v, v, v));
    return b;
}

// Reads only the red channel; every pixel made by Grey has equal channels, so red stands for the
// grey level.
int GreyAt(TBitmap &b, int x, int y = 0) { return RedOf(b.Canvas().Pixel(x, y)); }

TEST(ResamplerTest, BoxHalvingAveragesPairs)
{
    TBitmap source = Grey({0, 100, 200, 50});
    TBitmap target;
    // Going from 4 to 2 pixels, each output box covers two source pixels: (0 + 100) / 2 = 50 and
    // (200 + 50) / 2 = 125.
    Stretch(2, 1, TResampleFilter::Box, 0.0, source, target);
    EXPECT_EQ(GreyAt(target, 0), 50);
    EXPECT_EQ(GreyAt(target, 1), 125);
}

TEST(ResamplerTest, TriangleDoublingInterpolatesBetweenCentres)
{
    // Output centres fall at -0.25, 0.25, 0.75 and 1.25 source pixels: weights 3/4 and 1/4.
    TBitmap source = Grey({0, 255});
    TBitmap target;
    Stretch(4, 1, TResampleFilter::Triangle, 0.0, source, target);
    // The outer outputs are expected to equal the end pixels even though their centres lie outside
    // the span of the two source centres.
    EXPECT_EQ(GreyAt(target, 0), 0);
    // 0.75 * 0 + 0.25 * 255 = 63.75, rounded to 64; the next output is 0.25 * 0 + 0.75 * 255 =
    // 191.25, rounded to 191.
    EXPECT_EQ(GreyAt(target, 1), 64);
    EXPECT_EQ(GreyAt(target, 2), 191);
    EXPECT_EQ(GreyAt(target, 3), 255);
}

class FlatColourTest : public ::testing::TestWithParam<TResampleFilter> {};

TEST_P(FlatColourTest, KeepsAFlatColourExactly)
{
    TBitmap source;
    source.SetPixelFormat(TPixelFormat::pf32bit);
    source.SetSize(11, 9);
    source.Canvas().Brush.Color = RGBColor(10, 20, 250);
    source.Canvas().FillRect(Rect(0, 0, 11, 9));
    // One size shrinks the 11 by 9 source and the other enlarges it; weights that did not sum to
    // one would shift the flat colour in either direction.
    for (const auto &[w, h] : {std::pair{3, 7}, std::pair{25, 30}}) {
        TBitmap target;
        Stretch(w, h, GetParam(), 0.0, source, target);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(target.Canvas().Pixel(x, y), RGBColor(10, 20, 250)) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Filters, FlatColourTest,
                         ::testing::Values(TResampleFilter::Box, TResampleFilter::Triangle,
                                           TResampleFilter::Hermite, TResampleFilter::Bell,
                                           TResampleFilter::Spline, TResampleFilter::Lanczos3,
                                           TResampleFilter::Mitchell));

TEST(ResamplerTest, DefaultRadiiAreTheFiltersOwnSupport)
{
    EXPECT_EQ(DefaultFilterRadius(TResampleFilter::Box), 0.5);
    EXPECT_EQ(DefaultFilterRadius(TResampleFilter::Triangle), 1.0);
    EXPECT_EQ(DefaultFilterRadius(TResampleFilter::Hermite), 1.0);
    EXPECT_EQ(DefaultFilterRadius(TResampleFilter::Bell), 1.5);
    EXPECT_EQ(DefaultFilterRadius(TResampleFilter::Spline), 2.0);
    EXPECT_EQ(DefaultFilterRadius(TResampleFilter::Lanczos3), 3.0);
    EXPECT_EQ(DefaultFilterRadius(TResampleFilter::Mitchell), 2.0);
}

TEST(ResamplerTest, RadiusZeroMeansTheDefaultSupport)
{
    // The alternating values make the result depend on how far the filter reaches, so radius 1
    // must change at least one output while 0 and 3 must agree on all of them.
    TBitmap source = Grey({0, 255, 0, 255, 255, 0, 0, 255, 30, 200});
    TBitmap byDefault, explicitThree, narrow;
    Stretch(4, 1, TResampleFilter::Lanczos3, 0.0, source, byDefault);
    Stretch(4, 1, TResampleFilter::Lanczos3, 3.0, source, explicitThree);
    Stretch(4, 1, TResampleFilter::Lanczos3, 1.0, source, narrow);
    bool narrowDiffers = false;
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(GreyAt(byDefault, x), GreyAt(explicitThree, x));
        narrowDiffers = narrowDiffers || GreyAt(byDefault, x) != GreyAt(narrow, x);
    }
    EXPECT_TRUE(narrowDiffers);
}

TEST(ResamplerTest, TargetGrowsButNeverShrinks)
{
    TBitmap source = Grey({10, 20, 30, 40});
    TBitmap target;
    target.SetSize(50, 40);
    // A target already larger than the request keeps its 50 by 40 size.
    Stretch(2, 1, TResampleFilter::Triangle, 0.0, source, target);
    EXPECT_EQ(target.Width(), 50);
    EXPECT_EQ(target.Height(), 40);
    // Width grows to 60 because 60 exceeds 50, but height stays 40 because 2 is smaller.
    Stretch(60, 2, TResampleFilter::Triangle, 0.0, source, target);
    EXPECT_EQ(target.Width(), 60);
    EXPECT_EQ(target.Height(), 40);
}

TEST(ResamplerTest, SixteenBitSourceIsTurnedInto24Bit)
{
    TBitmap source = Grey({0, 255}, TPixelFormat::pf16bit);
    TBitmap target;
    Stretch(1, 1, TResampleFilter::Box, 0.0, source, target);
    // Stretch converts the source itself in place to 24-bit, not only the target.
    EXPECT_EQ(source.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(target.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(GreyAt(target, 0), 128); // (0 + 255) / 2 rounded
}

TEST(ResamplerTest, RefusesWhatItCannotDo)
{
    TBitmap empty, target;
    TBitmap source = Grey({1, 2});
    // An empty source, zero width, negative radius and NaN radius each throw; NaN gets its own
    // check because it fails every ordered comparison, including radius < 0.
    EXPECT_THROW(Stretch(2, 2, TResampleFilter::Box, 0.0, empty, target), std::invalid_argument);
    EXPECT_THROW(Stretch(0, 2, TResampleFilter::Box, 0.0, source, target), std::invalid_argument);
    EXPECT_THROW(Stretch(2, 2, TResampleFilter::Box, -1.0, source, target), std::invalid_argument);
    EXPECT_THROW(
        Stretch(2, 2, TResampleFilter::Box, std::numeric_limits<double>::quiet_NaN(), source, target),
        std::invalid_argument);
}

} // namespace
