// Writes, for every transition effect with frames, a strip of the frames on show at 0, 30, 55
// and 80 % of its duration as a PNG file (two distinct 320 x 240 pictures), so that the effects
// can be looked at. The slats and the snake run their eight bands one after another, each an
// eighth of the time: these marks fall 40 % into bands 2, 4 and 6, where the bands are moving. Usage:
// fx_transition_strips [output folder] (default: transition-strips).
#include <cstdio>
#include <string>

#include <QApplication>
#include <QDir>

#include "bench/components/fx_transition_common.h"

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("transition-strips");
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return 1;
    }
    constexpr int kW = 320, kH = 240, kGap = 4;
    constexpr double kMarks[] = {0.0, 0.3, 0.55, 0.8};
    fxbench::Stage stage(kW, kH, 10);
    int written = 0;
    for (const int value : fxbench::EffectsWithFrames()) {
        const std::uint64_t duration = stage.Run(value);
        QImage strip(4 * kW + 3 * kGap, kH, QImage::Format_RGB32);
        strip.fill(Qt::white);
        int next = 0;
        stage.clock.OnFrame = [&](std::uint64_t now) {
            while (next < 4
                   && static_cast<double>(now - stage.started)
                          >= kMarks[next] * static_cast<double>(duration)) {
                QPainter(&strip).drawImage(next * (kW + kGap), 0, stage.view.Impl().WorkBitmap.Image());
                ++next;
            }
        };
        stage.Run(value);
        stage.clock.OnFrame = nullptr;
        const QString name = QStringLiteral("%1/%2-%3.png")
                                 .arg(folder)
                                 .arg(value, 3, 10, QLatin1Char('0'))
                                 .arg(fxbench::kNames[value]);
        if (!strip.save(name)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
            return 1;
        }
        std::printf("%3d %-22s %5llu ms, %d of 4 frames\n", value, fxbench::kNames[value],
                    static_cast<unsigned long long>(duration), next);
        ++written;
    }
    std::printf("%d strips in %s\n", written, qPrintable(folder));
    return 0;
}
