// Frame composition time of every transition effect with frames: the median time between two
// frames of one run, without Flip's 1 ms sleep (the clock only pretends to sleep, advancing
// 16 ms a frame), at 640 x 480 and 1920 x 1080. Targets: 4 ms and 8 ms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QApplication>

#include "bench/components/fx_transition_common.h"

namespace {

using Steady = std::chrono::steady_clock;

double MedianFrameMs(fxbench::Stage &stage, int value)
{
    std::vector<double> frames;
    Steady::time_point last;
    stage.view.OnTransitionStart = [&](platform::TObject *) {
        stage.started = stage.clock.Now();
        last = Steady::now();
    };
    stage.clock.OnFrame = [&](std::uint64_t) {
        const Steady::time_point now = Steady::now();
        frames.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    };
    stage.Run(value);
    stage.clock.OnFrame = nullptr;
    if (frames.empty())
        return 0.0;
    std::sort(frames.begin(), frames.end());
    return frames[frames.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    fxbench::Stage small(640, 480, 16);
    fxbench::Stage large(1920, 1080, 16);
    std::printf("median frame composition, ms (targets: 4 at 640x480, 8 at 1920x1080); work bitmap %d bits\n",
                small.view.Impl().WorkBitmap.Image().depth());
    std::printf("%3s %-22s %9s %10s\n", "", "effect", "640x480", "1920x1080");
    double worstSmall = 0.0, worstLarge = 0.0;
    for (const int value : fxbench::EffectsWithFrames()) {
        const double a = MedianFrameMs(small, value), b = MedianFrameMs(large, value);
        worstSmall = std::max(worstSmall, a);
        worstLarge = std::max(worstLarge, b);
        std::printf("%3d %-22s %9.2f %10.2f%s\n", value, fxbench::kNames[value], a, b,
                    a > 4.0 || b > 8.0 ? "  over" : "");
    }
    std::printf("slowest: %.2f ms at 640x480, %.2f ms at 1920x1080\n", worstSmall, worstLarge);
    return 0;
}
