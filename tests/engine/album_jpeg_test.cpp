// The album's JPEG outputs from bitmaps of every depth the decoder hands back.
#include "engine/album_jpeg.h"

#include <cstdlib>
#include <functional>
#include <string>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "engine/picture_library.h"
#include "tests/engine/picture_fixtures.h"

namespace {

// A 2 x 1 bitmap: its left pixel is the colour the case looks at, its right one another value
// where a type is scaled between its smallest and largest sample.
struct DepthCase {
    const char *name;
    std::function<FIBITMAP *()> make;
    bool takenAsItIs;
    RGBQUAD left; // what the left pixel must look like in the saved JPEG
};

void PrintTo(const DepthCase &c, std::ostream *os) { *os << c.name; }

FIBITMAP *Colour24()
{
    FIBITMAP *bitmap = FreeImage_Allocate(2, 1, 24);
    RGBQUAD c{50, 100, 200, 0}; // blue, green, red
    FreeImage_SetPixelColor(bitmap, 0, 0, &c);
    FreeImage_SetPixelColor(bitmap, 1, 0, &c);
    return bitmap;
}

// 8 bits with a grey ramp palette; `transparentLeft` makes entry 10 (the left pixel) transparent.
FIBITMAP *Grey8(bool transparentLeft)
{
    FIBITMAP *bitmap = FreeImage_Allocate(2, 1, 8);
    RGBQUAD *palette = FreeImage_GetPalette(bitmap);
    for (int i = 0; i < 256; ++i)
        palette[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    BYTE *bits = FreeImage_GetScanLine(bitmap, 0);
    bits[0] = 10;
    bits[1] = 200;
    if (transparentLeft) {
        BYTE table[256];
        std::fill(std::begin(table), std::end(table), BYTE{255});
        table[10] = 0;
        FreeImage_SetTransparencyTable(bitmap, table, 256);
    }
    return bitmap;
}

FIBITMAP *Palette8()
{
    FIBITMAP *bitmap = FreeImage_Allocate(2, 1, 8);
    RGBQUAD *palette = FreeImage_GetPalette(bitmap);
    palette[0] = RGBQUAD{0, 0, 255, 0}; // red
    palette[1] = RGBQUAD{255, 0, 0, 0}; // blue
    BYTE *bits = FreeImage_GetScanLine(bitmap, 0);
    bits[0] = bits[1] = 0; // one colour: the saver averages colour over neighbouring pixels
    return bitmap;
}

FIBITMAP *Opaque32()
{
    FIBITMAP *bitmap = FreeImage_Allocate(2, 1, 32);
    RGBQUAD c{0, 255, 0, 255}; // green
    FreeImage_SetPixelColor(bitmap, 0, 0, &c);
    FreeImage_SetPixelColor(bitmap, 1, 0, &c);
    return bitmap;
}

FIBITMAP *Rgb16()
{
    FIBITMAP *bitmap = FreeImage_AllocateT(FIT_RGB16, 2, 1);
    auto *pixels = reinterpret_cast<FIRGB16 *>(FreeImage_GetScanLine(bitmap, 0));
    pixels[0] = FIRGB16{65535, 0, 0}; // red, green, blue
    pixels[1] = pixels[0];
    return bitmap;
}

FIBITMAP *Rgba16()
{
    FIBITMAP *bitmap = FreeImage_AllocateT(FIT_RGBA16, 2, 1);
    auto *pixels = reinterpret_cast<FIRGBA16 *>(FreeImage_GetScanLine(bitmap, 0));
    pixels[0] = FIRGBA16{0, 0, 65535, 65535}; // opaque blue
    pixels[1] = pixels[0];
    return bitmap;
}

// Grey of 16 bits is scaled between its smallest and largest sample: 0 becomes black.
FIBITMAP *Grey16()
{
    FIBITMAP *bitmap = FreeImage_AllocateT(FIT_UINT16, 2, 1);
    auto *pixels = reinterpret_cast<WORD *>(FreeImage_GetScanLine(bitmap, 0));
    pixels[0] = 0;
    pixels[1] = 4000;
    return bitmap;
}

FIBITMAP *Float32()
{
    FIBITMAP *bitmap = FreeImage_AllocateT(FIT_FLOAT, 2, 1);
    auto *pixels = reinterpret_cast<float *>(FreeImage_GetScanLine(bitmap, 0));
    pixels[0] = 2.5f; // the largest sample: white
    pixels[1] = -1.0f;
    return bitmap;
}

class AlbumJpegDepths : public ::testing::TestWithParam<DepthCase> {};

TEST_P(AlbumJpegDepths, AreSavedAsJpegWithTheirColours)
{
    const DepthCase &c = GetParam();
    const BitmapPtr bitmap(c.make());
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(JpegCanTake(bitmap.get()), c.takenAsItIs);
    const BitmapPtr converted(ConvertForJpeg(bitmap.get()));
    ASSERT_TRUE(converted);
    EXPECT_TRUE(JpegCanTake(converted.get()));

    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/out.jpg";
    ASSERT_TRUE(SaveAlbumJpeg(bitmap.get(), path, 100));
    const BitmapPtr saved(FreeImage_Load(FIF_JPEG, path.c_str()));
    ASSERT_TRUE(saved);
    EXPECT_EQ(FreeImage_GetFileType(path.c_str()), FIF_JPEG);
    RGBQUAD got{};
    ASSERT_TRUE(FreeImage_GetPixelColor(saved.get(), 0, 0, &got)
                || FreeImage_GetPixelIndex(saved.get(), 0, 0, &got.rgbRed));
    if (FreeImage_GetBPP(saved.get()) == 8)
        got.rgbGreen = got.rgbBlue = got.rgbRed;
    // JPEG is lossy: a few levels either way.
    const auto near = [](BYTE a, BYTE b) { return std::abs(int{a} - int{b}) <= 8; };
    EXPECT_TRUE(near(got.rgbRed, c.left.rgbRed) && near(got.rgbGreen, c.left.rgbGreen)
                && near(got.rgbBlue, c.left.rgbBlue))
        << int{got.rgbRed} << "," << int{got.rgbGreen} << "," << int{got.rgbBlue};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AlbumJpegDepths,
    ::testing::Values(
        DepthCase{"Colour24", Colour24, true, {50, 100, 200, 0}},
        DepthCase{"Grey8", [] { return Grey8(false); }, true, {10, 10, 10, 0}},
        DepthCase{"Grey8TransparentOnWhite", [] { return Grey8(true); }, false, {255, 255, 255, 0}},
        DepthCase{"Palette8", Palette8, false, {0, 0, 255, 0}},
        DepthCase{"Opaque32", Opaque32, false, {0, 255, 0, 0}},
        DepthCase{"Rgb16", Rgb16, false, {0, 0, 255, 0}}, DepthCase{"Rgba16", Rgba16, false, {255, 0, 0, 0}},
        DepthCase{"Grey16", Grey16, false, {0, 0, 0, 0}},
        DepthCase{"Float", Float32, false, {255, 255, 255, 0}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AlbumJpeg, LeavesTheOrientationOut)
{
    QTemporaryDir dir;
    const std::string source = dir.path().toStdString() + "/turned.jpg";
    const BitmapPtr quarters(fixtures::MakeQuarters());
    fixtures::WriteFile(source, fixtures::WithExif(fixtures::JpegBytes(quarters.get(), source),
                                                   fixtures::TiffBlock({fixtures::OrientationEntry(6)})));
    const BitmapPtr loaded(FreeImage_Load(FIF_JPEG, source.c_str()));
    ASSERT_TRUE(loaded);
    FITAG *tag = nullptr;
    ASSERT_TRUE(
        FreeImage_GetMetadata(FIMD_EXIF_MAIN, loaded.get(), "Orientation", &tag)); // the fixture has one

    const std::string path = dir.path().toStdString() + "/out.jpg";
    ASSERT_TRUE(SaveAlbumJpeg(loaded.get(), path, 90));
    const BitmapPtr saved(FreeImage_Load(FIF_JPEG, path.c_str()));
    ASSERT_TRUE(saved);
    EXPECT_FALSE(FreeImage_GetMetadata(FIMD_EXIF_MAIN, saved.get(), "Orientation", &tag));
    EXPECT_EQ(fixtures::Quarters(saved.get()), "RGBW");
}

} // namespace
