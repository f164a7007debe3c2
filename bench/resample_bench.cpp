// Triangle-filter resampling of a 4000 x 3000 picture to 640 x 480, against Qt's smooth scaling
// of the same picture in the same run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include <QGuiApplication>
#include <QImage>

#include "platform/graphics/resampler.h"

namespace {

// The work is called through std::function, so the call overhead is inside the timing for both
// ways alike.
double Milliseconds(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // This takes the upper middle value. With kRuns = 15 it is index 7, the exact middle.
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform is used unless QT_QPA_PLATFORM is already set.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    QImage picture(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = qRgb(x * 7 % 256, y * 5 % 256, (x ^ y) & 0xFF);
    }
    // The two alternate, so that a busy machine slows both alike; best and median are printed.
    constexpr int kRuns = 15;
    QImage qtResult;
    // The source bitmap is built from the QImage once, outside the timings, and target is reused
    // by every run.
    platform::TBitmap source(picture), target;
    std::vector<double> qt, ours;
    for (int i = 0; i < kRuns; ++i) {
        qt.push_back(Milliseconds(
            [&] { qtResult = picture.scaled(640, 480, Qt::IgnoreAspectRatio, Qt::SmoothTransformation); }));
        ours.push_back(Milliseconds(
            [&] { platform::Stretch(640, 480, platform::TResampleFilter::Triangle, 0.0, source, target); }));
    }
    // Best is the minimum over the 15 runs, the figure least affected by other load on the
    // machine.
    const double qtBest = *std::min_element(qt.begin(), qt.end()),
                 ourBest = *std::min_element(ours.begin(), ours.end());
    std::printf("4000x3000 -> 640x480, %d alternating runs each, %u hardware threads\n", kRuns,
                std::thread::hardware_concurrency());
    std::printf("  QImage::scaled (SmoothTransformation): best %7.2f ms, median %7.2f ms\n", qtBest,
                Median(qt));
    std::printf("  Stretch (triangle, radius 0):          best %7.2f ms, median %7.2f ms\n", ourBest,
                Median(ours));
    // A ratio above 1 means Stretch is slower. For example, best 30 ms against 20 ms prints 1.50,
    // which is within the 2.00 target.
    std::printf("  ratio ours / Qt: best %.2f, median %.2f (target at most 2.00)\n", ourBest / qtBest,
                Median(ours) / Median(qt));
    // After printing, the program returns 1 if either result is empty.
    return qtResult.isNull() || target.Empty() ? 1 : 0;
}
