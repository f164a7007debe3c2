// One full rendering of a 640 x 480 picture view: one picture on a two-colour horizontal
// gradient. One frame at 60 Hz is 16.7 ms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QApplication>

#include "components/VrkFXImage.h"
#include "components/VrkFXImageImpl.h"

namespace {

// Each run calls PictureChanged, which renders the whole view again, and the middle time of the
// sorted runs is returned, so single slow runs do not count; runs must be at least 1.
double MedianRenderMs(TVrkFXImage &view, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        view.PictureChanged(&view);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    // With 21 runs this is index 10, the eleventh fastest time.
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // At 1600 x 1200 the picture must shrink by 0.4 in each direction to fit 640 x 480, so every
    // rendering includes a scaled draw.
    QImage picture(1600, 1200, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));

    TVrkFXImage view;
    // All settings are made inside the update bracket, so the timed runs start from a view that is
    // already fully set up.
    view.BeginUpdate();
    view.SetBounds(0, 0, 640, 480);
    view.Gradient()->Colors()->Clear();
    view.Gradient()->Colors()->AddColor(platform::RGBColor(20, 40, 200));
    view.Gradient()->Colors()->AddColor(platform::RGBColor(240, 220, 30));
    view.Gradient()->SetDirection(gtHorizontal);
    view.SetPosition(fxCentered);
    view.SetStretch(fxShrinkOnly);
    view.Picture()->Bitmap().AssignImage(picture);
    view.EndUpdate();

    constexpr int kRuns = 21;
    std::printf("640x480 view, 1600x1200 picture shrunk to fit, two-colour horizontal gradient\n");
    // The depth is printed because the cost of every pixel written depends on the work bitmap's
    // format.
    std::printf("  work bitmap: %d bits per pixel\n", view.Impl().WorkBitmap.Image().depth());
    std::printf("  full rendering, plain stretch drawing: %7.2f ms (median of %d)\n",
                MedianRenderMs(view, kRuns), kRuns);
    // The same view is timed again with only the filter changed, so the two lines differ only in
    // the way the picture is scaled.
    view.SetStretchFilter(filtTriangle);
    std::printf("  full rendering, triangle resampling:   %7.2f ms (median of %d)\n",
                MedianRenderMs(view, kRuns), kRuns);
    std::printf("  one frame at 60 Hz:                     16.67 ms\n");
    return 0;
}
