// Bitmaps: formats, sizes that keep what fits, change reports and BMP files.
#include <limits>
#include <new>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

using namespace platform;

namespace {

constexpr TColor kRed = RGBColor(255, 0, 0);

TEST(BitmapTest, PixelFormatsMapToQImageFormats)
{
    EXPECT_EQ(ToQImageFormat(TPixelFormat::pf16bit), QImage::Format_RGB16);
    EXPECT_EQ(ToQImageFormat(TPixelFormat::pf24bit), QImage::Format_RGB888);
    EXPECT_EQ(ToQImageFormat(TPixelFormat::pf32bit), QImage::Format_RGB32);
    // The format is changed after the size, so it must also convert the existing image, not only
    // later ones.
    TBitmap b;
    b.SetSize(2, 2);
    b.SetPixelFormat(TPixelFormat::pf16bit);
    EXPECT_EQ(b.Image().format(), QImage::Format_RGB16);
}

// Depths 24 and 32 keep their own format, while 16, and 8 below it, fall back to pf16bit. The
// screen depth must be positive and the same on every call.
TEST(BitmapTest, ScreenDepthChoosesTheWorkFormat)
{
    EXPECT_EQ(PixelFormatForDepth(24), TPixelFormat::pf24bit);
    EXPECT_EQ(PixelFormatForDepth(32), TPixelFormat::pf32bit);
    EXPECT_EQ(PixelFormatForDepth(16), TPixelFormat::pf16bit);
    EXPECT_EQ(PixelFormatForDepth(8), TPixelFormat::pf16bit);
    EXPECT_GT(ScreenColorDepth(), 0);
    EXPECT_EQ(ScreenColorDepth(), ScreenColorDepth());
}

TEST(BitmapTest, ResizingKeepsWhatFitsAndWhitensTheRest)
{
    TBitmap b;
    b.SetPixelFormat(TPixelFormat::pf24bit);
    b.SetSize(4, 4);
    b.Canvas().Brush.Color = kRed;
    b.Canvas().FillRect(Rect(0, 0, 4, 4));
    // Cutting the 4x4 red bitmap to width 2 keeps columns 0 and 1. Widening it to 6 and then
    // heightening it to 5 keeps that 2x4 red block at the top left, so (1,3) stays red while the
    // new column 2 and the new row 4 read white.
    b.SetWidth(2);
    EXPECT_EQ(b.Width(), 2);
    EXPECT_EQ(b.Height(), 4);
    EXPECT_EQ(b.Canvas().Pixel(1, 3), kRed);
    b.SetWidth(6);
    b.SetHeight(5);
    EXPECT_EQ(b.Canvas().Pixel(1, 3), kRed);
    EXPECT_EQ(b.Canvas().Pixel(2, 0), clWhite);
    EXPECT_EQ(b.Canvas().Pixel(0, 4), clWhite);
}

// Width zero empties the bitmap and nulls its image, but the height stays 3.
TEST(BitmapTest, ZeroWidthEmptiesButKeepsTheHeight)
{
    TBitmap b;
    b.SetSize(3, 3);
    b.SetWidth(0);
    EXPECT_TRUE(b.Empty());
    EXPECT_TRUE(b.Image().isNull());
    EXPECT_EQ(b.Height(), 3);
}

TEST(BitmapTest, SizeThatCannotBeAllocatedThrowsAndLeavesItEmpty)
{
    TBitmap b;
    b.SetSize(4, 4);
    // An INT_MAX by INT_MAX image cannot be allocated. SetSize throws std::bad_alloc and leaves
    // the bitmap empty with width 0 rather than keeping its old 4x4 image.
    EXPECT_THROW(b.SetSize(std::numeric_limits<int>::max(), std::numeric_limits<int>::max()), std::bad_alloc);
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(b.Width(), 0);
    b.SetSize(2, 2); // still usable afterwards
    EXPECT_FALSE(b.Image().isNull());
}

// OnChange fires once for each real change, with the bitmap as sender. The first SetSize, the
// format change and AssignImage make 3, and repeating the same size adds none.
TEST(BitmapTest, ChangesAreReported)
{
    TBitmap b;
    int changes = 0;
    b.OnChange = [&](TObject *sender) {
        EXPECT_EQ(sender, &b);
        ++changes;
    };
    b.SetSize(2, 2);
    b.SetSize(2, 2); // unchanged
    b.SetPixelFormat(TPixelFormat::pf16bit);
    QImage image(3, 1, QImage::Format_RGB32);
    image.fill(Qt::red);
    b.AssignImage(image);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(b.Width(), 3);
    // AssignImage takes the format from the image, so an RGB32 image turns the 16-bit bitmap into
    // pf32bit.
    EXPECT_EQ(b.PixelFormat(), TPixelFormat::pf32bit);
}

// An image format with no pixel format of its own, such as premultiplied ARGB, is converted to
// RGB32 and reported as pf32bit. An RGB16 image keeps pf16bit.
TEST(BitmapTest, ImagesOfOtherFormatsBecome32Bit)
{
    QImage argb(2, 2, QImage::Format_ARGB32_Premultiplied);
    argb.fill(Qt::blue);
    const TBitmap b(argb);
    EXPECT_EQ(b.PixelFormat(), TPixelFormat::pf32bit);
    EXPECT_EQ(b.Image().format(), QImage::Format_RGB32);
    QImage rgb16(2, 2, QImage::Format_RGB16);
    EXPECT_EQ(TBitmap(rgb16).PixelFormat(), TPixelFormat::pf16bit);
}

TEST(BitmapTest, SaveToFileWrites24BitBmpFromA16BitBitmap)
{
    QTemporaryDir dir;
    TBitmap b;
    b.SetPixelFormat(TPixelFormat::pf16bit);
    b.SetSize(3, 2);
    b.Canvas().Brush.Color = kRed;
    b.Canvas().FillRect(Rect(0, 0, 3, 2));
    const QString path = dir.filePath("out.bmp");
    // Saving writes a 24-bit BMP even from a 16-bit bitmap, and it leaves the bitmap's own format
    // at pf16bit.
    b.SaveToFile(path.toStdString());
    EXPECT_EQ(b.PixelFormat(), TPixelFormat::pf16bit);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // 54 bytes are the BMP file header plus the info header, so pixel data must follow them.
    ASSERT_GT(bytes.size(), 54);
    EXPECT_EQ(bytes.left(2), QByteArray("BM"));
    EXPECT_EQ(static_cast<unsigned char>(bytes[28]), 24); // biBitCount
    const QImage back(path);
    // Pure red survives the 16-bit bitmap, the 24-bit file and the read back through QImage
    // unchanged.
    EXPECT_EQ(back.pixel(2, 1), qRgb(255, 0, 0));
}

// Both a missing folder and an empty bitmap make SaveToFile throw runtime_error instead of
// returning quietly.
TEST(BitmapTest, SaveToFileReportsAFolderThatDoesNotExist)
{
    TBitmap b;
    b.SetSize(2, 2);
    EXPECT_THROW(b.SaveToFile("/nonexistent-folder/x.bmp"), std::runtime_error);
    TBitmap empty;
    EXPECT_THROW(empty.SaveToFile("/tmp/never.bmp"), std::runtime_error);
}

} // namespace
