// A whole album run (thumbnails 100 at quality 30, full size 1024 at 90) at 1, 2 and 4 workers,
// with and without decoding ahead: pictures per second, the share of the run's own pauses, the
// peak memory of program and decoders together against (workers + 3) x decoded picture + 150 MB,
// and the longest stretch in which the user-interface thread processed no events, with the most
// any stretch lasted beyond the run's own pauses inside it, over the whole run and after the
// stretch of the Go click (which loads the first pictures before anything can be ahead).
//
// Usage: bench_album_run [FOLDER]
//   FOLDER: photographs to run over (every file in it, by name); without one, 48 pictures of
//   4000 x 3000 are generated in a temporary folder. The album is written to a temporary folder.
//
// To compare with ImageMagick on the same folder (8 processes, two converts per picture; divide
// the picture count by the seconds it takes):
//   mkdir -p /tmp/im/t /tmp/im/f && time (ls FOLDER/* | xargs -P 8 -I{} sh -c
//     'n=$(basename "{}"); convert "{}" -auto-orient -thumbnail 100x100 -quality 30 "/tmp/im/t/$n"
//      && convert "{}" -auto-orient -resize 1024x1024 -quality 90 "/tmp/im/f/$n"')
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include "engine/decode_ahead.h"
#include "engine/options.h"
#include "engine/string_utils.h"
#include "platform/core/clock.h"
#include "ui/albumRun.h"

namespace {

constexpr int kGenerated = 48;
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
        pausedUs +=
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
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
    int PictureListCount() const override { return pictures; }
    void ClearLog() override { log.clear(); }
    void AppendLog(const std::string &line) override { log.push_back(line); }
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
    int DoubleClickInterval() const override { return 0; }
    void ShowNextPage() override {}
    void OpenWithDefaultHandler(const std::string &) override {}
    std::string ProgramFolder() const override { return program; }

    std::string output;
    std::string program;
    int pictures = 0;
    int position = 0;
    int maximum = 100;
    std::vector<std::string> log;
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

// Megabytes of the largest picture of the folder as the program decodes it (in the decoder
// process: the folder's files are not trusted to be safe to parse here).
double LargestDecodedMb(const std::vector<std::string> &paths)
{
    unsigned long long largest = 0;
    for (const std::string &path : paths)
        if (FIBITMAP *bitmap = LoadImageFile(path.c_str())) {
            largest = std::max(largest, 1ULL * FreeImage_GetPitch(bitmap) * FreeImage_GetHeight(bitmap));
            FreeImage_Unload(bitmap);
        }
    return static_cast<double>(largest) / 1048576.0;
}

std::string StatusField(const std::string &path, const char *field)
{
    std::ifstream status(path);
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return line.substr(std::string(field).size());
    return {};
}

// This process and its decoders: resident memory that is not shared memory, plus the memfds
// they hold (the pixels crossing between them), each counted once. Sampled every 2 ms.
class MemorySampler {
public:
    MemorySampler()
        : thread([this] {
              auto lastScan = std::chrono::steady_clock::time_point{};
              std::vector<pid_t> pids;
              while (!stopping) {
                  if (std::chrono::steady_clock::now() - lastScan > std::chrono::milliseconds(50)) {
                      pids = Children();
                      pids.push_back(getpid());
                      lastScan = std::chrono::steady_clock::now();
                  }
                  const double mb = SampleMb(pids);
                  {
                      const std::lock_guard<std::mutex> lock(mutex);
                      peakMb = std::max(peakMb, mb);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(2));
              }
          })
    {}
    ~MemorySampler()
    {
        stopping = true;
        thread.join();
    }
    double TakePeakMb()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return std::exchange(peakMb, 0.0);
    }

private:
    static std::vector<pid_t> Children()
    {
        std::vector<pid_t> children;
        std::error_code error;
        for (std::filesystem::directory_iterator it("/proc", error);
             !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
            const std::string name = it->path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            const std::string parent = StatusField("/proc/" + name + "/status", "PPid:");
            if (!parent.empty() && std::stol(parent) == getpid())
                children.push_back(static_cast<pid_t>(std::stol(name)));
        }
        return children;
    }
    static double Kb(const std::string &value) { return value.empty() ? 0.0 : std::stod(value); }
    static double SampleMb(const std::vector<pid_t> &pids)
    {
        double kb = 0;
        std::set<ino_t> memfds;
        double memfdBytes = 0;
        for (const pid_t pid : pids) {
            const std::string proc = "/proc/" + std::to_string(pid);
            kb +=
                Kb(StatusField(proc + "/status", "VmRSS:")) - Kb(StatusField(proc + "/status", "RssShmem:"));
            std::error_code error;
            for (std::filesystem::directory_iterator it(proc + "/fd", error);
                 !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
                std::error_code linkError;
                const std::string target = std::filesystem::read_symlink(it->path(), linkError).string();
                struct stat info {};
                if (target.rfind("/memfd:", 0) == 0 && stat(it->path().c_str(), &info) == 0
                    && memfds.insert(info.st_ino).second)
                    memfdBytes += static_cast<double>(info.st_blocks) * 512;
            }
        }
        return kb / 1024.0 + memfdBytes / 1048576.0;
    }

    std::mutex mutex;
    double peakMb = 0;
    std::atomic<bool> stopping = false;
    std::thread thread;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const std::string root = AddTrailingBackslash(tmp.path().toStdString());
    std::filesystem::create_directories(root + "program");
    std::vector<std::string> paths;
    if (argc > 1) {
        std::error_code error;
        for (std::filesystem::directory_iterator it(argv[1], error);
             !error && it != std::filesystem::directory_iterator(); it.increment(error))
            if (it->is_regular_file())
                paths.push_back(std::filesystem::absolute(it->path()).string());
        std::sort(paths.begin(), paths.end());
        if (paths.empty()) {
            std::printf("no pictures in %s\n", argv[1]);
            return 1;
        }
    } else {
        std::filesystem::create_directories(root + "pictures");
        for (int i = 0; i < kGenerated; ++i) {
            paths.push_back(root + "pictures/p" + std::to_string(100 + i) + ".jpg");
            MakePicture(paths.back(), static_cast<unsigned>(i));
        }
    }
    // Also starts the shared decoder: the runs below find it running.
    const double pictureMb = LargestDecodedMb(paths);
    std::printf("pictures: %zu from %s; largest decoded picture %.1f MB\n", paths.size(),
                argc > 1 ? argv[1] : "generated", pictureMb);

    CountingClock clock;
    SetClock(&clock);
    MemorySampler memory;
    std::printf("%-6s %-8s %8s %8s %9s %10s %10s %12s %12s %12s %7s\n", "ahead", "workers", "wall s",
                "pict/s", "pauses %", "peak MB", "bound MB", "longest gap", "gap-pauses", "after Go",
                "errors");
    for (const bool decodeAhead : {true, false}) {
        for (const unsigned workers : {1u, 2u, 4u}) {
            const std::string output =
                root + "out-" + std::to_string(workers) + (decodeAhead ? "-ahead" : "");
            TfrmMainImpl state;
            state.project.CreateProject(std::filesystem::path(paths.front()).parent_path().string());
            for (const std::string &path : paths)
                state.project.FindOrAddPicture(path);
            BenchWindow window;
            window.output = output;
            window.program = root + "program/";
            window.pictures = static_cast<int>(paths.size());
            GetOptions()->SetThreads(workers);
            // Pictures decoded as the program decodes them.
            AlbumRun run(state, window, LoadImageFile, decodeAhead ? &DecodeAhead::Shared() : nullptr);
            clock.pausedUs = 0;

            // The gap between two ticks of a 1 ms timer is how long the event loop was held up;
            // the run's pauses inside that gap are taken off it in the last figure.
            QElapsedTimer sinceTick;
            qint64 longestGapMs = 0;
            double worstBeyondPausesMs = 0;
            double worstAfterGoMs = 0; // the same, leaving out the stretch of the Go click
            long long pausedAtTick = 0;
            bool started = false;
            bool goStretchSeen = false;
            QTimer ticker;
            ticker.setTimerType(Qt::PreciseTimer);
            ticker.setInterval(1);
            QObject::connect(&ticker, &QTimer::timeout, [&] {
                const qint64 gap = sinceTick.restart();
                const long long paused = clock.pausedUs;
                const double beyond =
                    static_cast<double>(gap) - static_cast<double>(paused - pausedAtTick) / 1000.0;
                longestGapMs = std::max(longestGapMs, gap);
                worstBeyondPausesMs = std::max(worstBeyondPausesMs, beyond);
                if (goStretchSeen)
                    worstAfterGoMs = std::max(worstAfterGoMs, beyond);
                goStretchSeen = goStretchSeen || started;
                pausedAtTick = paused;
            });
            QElapsedTimer wall;
            memory.TakePeakMb();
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
            const double peakMb = memory.TakePeakMb();
            const long errors =
                std::count_if(window.log.begin(), window.log.end(),
                              [](const std::string &line) { return line.rfind("Processed ", 0) != 0; });

            std::printf("%-6s %-8u %8.2f %8.2f %8.1f%% %10.0f %10.0f %9lld ms %9.0f ms %9.0f ms %7ld\n",
                        decodeAhead ? "yes" : "no", workers, seconds,
                        static_cast<double>(paths.size()) / seconds,
                        100.0 * (static_cast<double>(clock.pausedUs) / 1e6) / seconds, peakMb,
                        (workers + 3) * pictureMb + 150, static_cast<long long>(longestGapMs),
                        worstBeyondPausesMs, worstAfterGoMs, errors);
            std::fflush(stdout);
        }
    }
    SetClock(nullptr);
    return 0;
}
