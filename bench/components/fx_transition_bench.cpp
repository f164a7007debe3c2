// Frame times of every transition effect with frames, with the view shown (off screen) so that
// every frame includes Flip's copy of the work bitmap to the screen; only Flip's 1 ms sleep is
// left out (the clock only pretends to sleep, advancing 16 ms a frame). Three runs of every
// effect, first all at 640 x 480, then all at 1920 x 1080. Per effect and size:
//   median  the median of all frames of the three runs;
//   slowest the slowest frame after the first, the middle one of the three runs' values;
//   first   the first frame, from the effect's last clock reading before it (where its own
//           timing starts) until it is on screen, the middle one of the three runs' values;
//   set-up  from the start event to that clock reading (the old picture's repaint and any
//           preparation the effect does before its clock starts), the largest of the three.
// Budgets for median, slowest and first: 4 ms at 640 x 480, 8 ms at 1920 x 1080.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QApplication>

#include "bench/components/fx_transition_common.h"

namespace {

using Steady = std::chrono::steady_clock;

constexpr int kRuns = 3;

struct Figures {
    double median = 0.0, slowest = 0.0, first = 0.0, setup = 0.0;
};

double Ms(Steady::time_point from, Steady::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double Middle(std::array<double, kRuns> values)
{
    std::sort(values.begin(), values.end());
    return values[kRuns / 2];
}

Figures Measure(fxbench::Stage &stage, int value)
{
    std::vector<double> frames;
    std::array<double, kRuns> slowest{}, first{}, setup{};
    int run = 0;
    Steady::time_point started, last;
    bool firstFrame = true;
    stage.view.OnTransitionStart = [&](platform::TObject *) {
        stage.started = stage.clock.Now();
        started = Steady::now();
        firstFrame = true;
    };
    stage.clock.OnFrame = [&](std::uint64_t) {
        const Steady::time_point now = Steady::now();
        if (firstFrame) {
            setup[run] = Ms(started, stage.clock.lastRead);
            first[run] = Ms(stage.clock.lastRead, now);
            frames.push_back(first[run]);
        } else {
            frames.push_back(Ms(last, now));
            slowest[run] = std::max(slowest[run], frames.back());
        }
        firstFrame = false;
        last = now;
    };
    for (run = 0; run < kRuns; ++run)
        stage.Run(value);
    stage.clock.OnFrame = nullptr;
    Figures figures;
    if (!frames.empty()) {
        std::sort(frames.begin(), frames.end());
        figures.median = frames[frames.size() / 2];
    }
    figures.slowest = Middle(slowest);
    figures.first = Middle(first);
    figures.setup = *std::max_element(setup.begin(), setup.end());
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    struct Size {
        int w, h;
        double budget;
    } const sizes[] = {{640, 480, 4.0}, {1920, 1080, 8.0}};
    const std::vector<int> effects = fxbench::EffectsWithFrames();
    std::vector<std::vector<Figures>> figures;
    for (const Size &size : sizes) {
        fxbench::Stage stage(size.w, size.h, 16);
        stage.view.show();
        QApplication::processEvents();
        figures.emplace_back();
        for (const int value : effects)
            figures.back().push_back(Measure(stage, value));
    }
    std::printf("frame times with the copy to the screen, ms, %d runs each (budgets: 4 at 640x480, 8 at "
                "1920x1080)\n",
                kRuns);
    std::printf("%3s %-18s %30s %30s\n", "", "effect", "640x480", "1920x1080");
    std::printf("%3s %-18s", "", "");
    for (int s = 0; s < 2; ++s)
        std::printf("  %6s %6s %6s %7s", "median", "slow", "first", "set-up");
    std::printf("\n");
    std::vector<Figures> worst(2);
    int over = 0;
    for (std::size_t e = 0; e < effects.size(); ++e) {
        bool late = false;
        std::printf("%3d %-18s", effects[e], fxbench::kNames[effects[e]]);
        for (std::size_t s = 0; s < 2; ++s) {
            const Figures &f = figures[s][e];
            std::printf("  %6.2f %6.2f %6.2f %7.2f", f.median, f.slowest, f.first, f.setup);
            late = late || std::max({f.median, f.slowest, f.first}) > sizes[s].budget;
            worst[s].median = std::max(worst[s].median, f.median);
            worst[s].slowest = std::max(worst[s].slowest, f.slowest);
            worst[s].first = std::max(worst[s].first, f.first);
            worst[s].setup = std::max(worst[s].setup, f.setup);
        }
        over += late ? 1 : 0;
        std::printf("%s\n", late ? "  over" : "");
    }
    for (std::size_t s = 0; s < 2; ++s)
        std::printf("worst at %dx%d: median %.2f, slowest %.2f, first %.2f, set-up %.2f ms (budget %.0f)\n",
                    sizes[s].w, sizes[s].h, worst[s].median, worst[s].slowest, worst[s].first, worst[s].setup,
                    sizes[s].budget);
    std::printf("%d effects over a budget\n", over);
    return 0;
}
