// Block transfers of a 640 x 480 and a 1920 x 1080 work bitmap with the raster operations the mask effects
// use, in the 32-bit format of most screens.
#include <chrono>
#include <cstdio>
#include <memory>

#include <QGuiApplication>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

using namespace platform;

int main(int argc, char **argv)
{
    // The offscreen platform is used unless QT_QPA_PLATFORM is already set, so no display is
    // needed.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    constexpr int kRuns = 50;
    for (const auto &[w, h] : {std::pair{640, 480}, std::pair{1920, 1080}}) {
        // Both bitmaps have the same size and pixel format. The source is never drawn on.
        TBitmap work, source;
        for (TBitmap *b : {&work, &source}) {
            b->SetPixelFormat(TPixelFormat::pf32bit);
            b->SetSize(w, h);
        }
        // This 8 x 8 bitmap, with one black pixel at (3, 3), becomes the brush bitmap of the work
        // canvas before any transfer.
        auto pattern = std::make_shared<TBitmap>();
        pattern->SetSize(8, 8);
        pattern->Canvas().SetPixel(3, 3, clBlack);
        work.Canvas().Brush.Bitmap = pattern;
        std::printf("%dx%d, 32 bits per pixel, mean of %d transfers\n", w, h, kRuns);
        for (const auto &[name, rop] :
             {std::pair{"SRCCOPY", SRCCOPY}, std::pair{"SRCAND", SRCAND}, std::pair{"SRCPAINT", SRCPAINT},
              std::pair{"NOTSRCCOPY", NOTSRCCOPY}, std::pair{"0x00220326", TCopyMode{0x00220326}},
              std::pair{"0x00A000C9 (pattern)", TCopyMode{0x00A000C9}},
              std::pair{"0x00AE0B06 (pattern)", TCopyMode{0x00AE0B06}}}) {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kRuns; ++i)
                work.Canvas().StretchBlt(Rect(0, 0, w, h), source, Rect(0, 0, w, h), rop);
            // The total time divided by kRuns gives the mean per transfer.
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count()
                / kRuns;
            std::printf("  %-22s %6.2f ms\n", name, ms);
        }
    }
    return 0;
}
