// A whole album run of 48 pictures of 4000 x 3000 (thumbnails 100, full size 1024) at 1, 2 and
// 4 workers: wall time, pictures per second, the share of the run's own pauses, and the longest
// stretch in which the user-interface thread processed no events.
// Usage: bench_album_run [folder]  (pictures are generated there once; default a temporary folder)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include "engine/options.h"
#include "engine/string_utils.h"
#include "platform/core/clock.h"
#include "ui/albumRun.h"

namespace {

constexpr int kPictures = 48;
constexpr unsigned kWidth = 4000;
constexpr unsigned kHeight = 3000;

// The system clock, with the time spent in the run's pauses added up.
class CountingClock : public Clock {
public:
    std::uint64_t TickCount() override
    {
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count());
    }
    void Sleep(unsigned ms) override
    {
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        pausedUs += std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                        .count();
    }
    std::atomic<long long> pausedUs = 0;
};

class BenchWindow : public RunWindow {
public:
    std::string OutputFolderText() const override { return output; }
    int MaxThumbWidth() const override { return 100; }
    int MaxFullWidth() const override { return 1024; }
    int ThumbQuality() const override { return 30; }
    int FullQuality() const override { return 90; }
    int PictureListCount() const override { return kPictures; }
    void ClearLog() override { errors = 0; }
    void AppendLog(const std::string &line) override
    {
        if (line.rfind("Processed ", 0) != 0)
            ++errors;
    }
    void SetProgress(int p, int m) override
    {
        position = p;
        maximum = m;
    }
    void StepProgress() override { position = std::min(position + 1, maximum); }
    int ProgressPosition() const override { return position; }
    int ProgressMaximum() const override { return maximum; }
    void SetProgressCaption(const std::string &) override {}
    void SetGoCaption(const std::string &) override {}
    void SetBusyAnimation(bool) override {}
    void EnableOutputPage(bool) override {}
    void EnableProjectMenus(bool) override {}
    void ShowInformation(const std::string &text) override { std::printf("message: %s\n", text.c_str()); }
    bool AskYesNo(const std::string &) override { return true; }
    void ProcessMessages() override { QCoreApplication::processEvents(); }
    void ShowNextPage() override {}
    void OpenWithDefaultHandler(const std::string &) override {}
    std::string ProgramFolder() const override { return program; }

    std::string output;
    std::string program;
    int position = 0;
    int maximum = 100;
    int errors = 0;
};

// Smooth colour fields with a little grain, so the JPEGs are about the size of photographs.
void MakePicture(const std::string &path, unsigned seed)
{
    FIBITMAP *dib = FreeImage_Allocate(kWidth, kHeight, 24);
    unsigned noise = seed * 2654435761u + 1;
    for (unsigned y = 0; y < kHeight; ++y) {
        BYTE *p = FreeImage_GetScanLine(dib, static_cast<int>(y));
        for (unsigned x = 0; x < kWidth; ++x, p += 3) {
            noise = noise * 1103515245u + 12345u;
            const unsigned grain = (noise >> 16) & 15;
            p[FI_RGBA_RED] = static_cast<BYTE>((x / 16 + seed * 5) + grain);
            p[FI_RGBA_GREEN] = static_cast<BYTE>((y / 12 + x / 40) + grain);
            p[FI_RGBA_BLUE] = static_cast<BYTE>(((x + y) / 28 + seed * 11) + grain);
        }
    }
    FreeImage_Save(FIF_JPEG, dib, path.c_str(), 90);
    FreeImage_Unload(dib);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const std::string root = AddTrailingBackslash(argc > 1 ? argv[1] : tmp.path().toStdString());
    const std::string pictures = root + "pictures/";
    std::filesystem::create_directories(pictures);
    std::filesystem::create_directories(root + "program");
    {
        QElapsedTimer made;
        made.start();
        int generated = 0;
        for (int i = 0; i < kPictures; ++i) {
            const std::string path = pictures + "p" + std::to_string(100 + i) + ".jpg";
            if (!PathExists(path)) {
                MakePicture(path, static_cast<unsigned>(i));
                ++generated;
            }
        }
        std::printf("pictures: %d of %u x %u in %s (%d generated in %.1f s)\n", kPictures, kWidth, kHeight,
                    pictures.c_str(), generated, made.elapsed() / 1000.0);
    }

    {
        // The decoder process starts with the first picture; the runs below find it running.
        QElapsedTimer first;
        first.start();
        FreeImage_Unload(LoadImageFile((pictures + "p100.jpg").c_str()));
        std::printf("first picture decoded (decoder started) in %lld ms\n", static_cast<long long>(first.elapsed()));
    }
    CountingClock clock;
    SetClock(&clock);
    std::printf("%-8s %10s %10s %12s %14s %8s\n", "workers", "wall s", "pict/s", "pauses %", "longest UI gap", "errors");
    for (const unsigned workers : {1u, 2u, 4u}) {
        const std::string output = root + "out-" + std::to_string(workers);
        std::filesystem::remove_all(output);
        TfrmMainImpl state;
        state.project.CreateProject(pictures);
        for (int i = 0; i < kPictures; ++i)
            state.project.FindOrAddPicture(pictures + "p" + std::to_string(100 + i) + ".jpg");
        BenchWindow window;
        window.output = output;
        window.program = root + "program/";
        GetOptions()->SetThreads(workers);
        AlbumRun run(state, window); // pictures decoded as the program decodes them
        clock.pausedUs = 0;

        // The gap between two ticks of a 1 ms timer is how long the event loop was held up.
        QElapsedTimer sinceTick;
        qint64 longestGapMs = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestGapMs = std::max(longestGapMs, sinceTick.restart());
        });
        bool started = false;
        QElapsedTimer wall;
        QTimer::singleShot(0, [&] {
            wall.start();
            run.GoBtnClick();
            started = true;
        });
        sinceTick.start();
        ticker.start();
        while (!started || state.running || run.InFlight() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double seconds = wall.nsecsElapsed() / 1e9;
        ticker.stop();

        std::printf("%-8u %10.2f %10.2f %11.1f%% %11lld ms %8d\n", workers, seconds, kPictures / seconds,
                    100.0 * (clock.pausedUs / 1e6) / seconds, static_cast<long long>(longestGapMs), window.errors);
    }
    SetClock(nullptr);
    return 0;
}
