// Runs the engine's picture pipeline (load, TResizer with thumbnail 100 and full size 1024, save
// both as JPEG) over 24 generated 4000 x 3000 JPEGs at 1 and at 4 workers; prints pictures per
// second and peak resident memory against the budget (workers + 2) x 48 MB + 100 MB.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <FreeImage.h>

#include "engine/image_loader.h"
#include "engine/mtResizer.h"

namespace {

constexpr int pictureCount = 24;
constexpr int width = 4000;
constexpr int height = 3000;

// Peak resident set since the last reset, in MB (Linux: VmHWM, reset through clear_refs).
double PeakResidentMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return -1;
}

bool ResetPeakResident()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return static_cast<bool>(clear);
}

// A photo-like picture: smooth gradients with a little noise, so JPEG has real work to do.
void MakePicture(const std::string &path, unsigned seed)
{
    FIBITMAP *dib = FreeImage_Allocate(width, height, 24);
    unsigned noise = seed * 2654435761u;
    for (int y = 0; y < height; ++y) {
        BYTE *row = FreeImage_GetScanLine(dib, y);
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int n = static_cast<int>(noise >> 28);
            row[3 * x + FI_RGBA_RED] = static_cast<BYTE>((x * 255 / width + n + seed * 10) & 0xFF);
            row[3 * x + FI_RGBA_GREEN] = static_cast<BYTE>((y * 255 / height + n) & 0xFF);
            row[3 * x + FI_RGBA_BLUE] = static_cast<BYTE>(((x + y) * 127 / (width + height) + 2 * n) & 0xFF);
        }
    }
    FreeImage_Save(FIF_JPEG, dib, path.c_str(), 90);
    FreeImage_Unload(dib);
}

// The run's loop, without its pauses and its window: keeps `workers` pictures in flight and
// saves each one in the worker's termination handler on the UI thread.
class Pipeline {
public:
    Pipeline(const std::vector<std::string> &sources, const std::string &output, int workers)
        : sources(sources), output(output), workers(workers)
    {}

    void Run()
    {
        for (int i = 0; i < workers; ++i)
            StartNext();
        QCoreApplication::exec();
    }

    int errors = 0;

private:
    void StartNext()
    {
        if (next >= static_cast<int>(sources.size()))
            return;
        const int index = next++;
        auto *record = new ResizerRecord(index, sources[index].c_str());
        record->srcDib = LoadImageFile(sources[index].c_str());
        auto *worker = new TResizer(record, 1024, 100);
        worker->SetOnTerminate([this](TThread *sender) { Finished(static_cast<TResizer *>(sender)); });
        worker->Start();
    }

    void Finished(TResizer *worker)
    {
        ResizerRecord *record = worker->GetRecord();
        if (!record->ok)
            ++errors;
        if (record->thumbDib)
            FreeImage_Save(FIF_JPEG, record->thumbDib, (output + "thumbnails/" + record->fileName).c_str(),
                           30);
        if (record->fullDib)
            FreeImage_Save(FIF_JPEG, record->fullDib, (output + "images/" + record->fileName).c_str(), 90);
        delete record;
        if (++done == static_cast<int>(sources.size()))
            QCoreApplication::quit();
        else
            StartNext();
    }

    const std::vector<std::string> &sources;
    std::string output;
    int workers;
    int next = 0;
    int done = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    std::vector<std::string> sources;
    std::printf("generating %d JPEGs of %d x %d...\n", pictureCount, width, height);
    for (int i = 0; i < pictureCount; ++i) {
        sources.push_back(folder + "picture_" + std::to_string(i) + ".jpg");
        MakePicture(sources.back(), static_cast<unsigned>(i));
    }
    std::printf("baseline resident: %.0f MB\n", PeakResidentMb());

    for (int workers : {1, 4}) {
        const std::string output = folder + "out" + std::to_string(workers) + "/";
        QDir().mkpath(QString::fromStdString(output + "images"));
        QDir().mkpath(QString::fromStdString(output + "thumbnails"));
        const bool reset = ResetPeakResident();
        Pipeline pipeline(sources, output, workers);
        const auto start = std::chrono::steady_clock::now();
        pipeline.Run();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double peak = PeakResidentMb();
        const double budget = (workers + 2) * 48.0 + 100.0;
        std::printf("%d worker(s): %d pictures in %.2f s: %.2f pictures/s; peak resident %.0f MB%s "
                    "(budget %.0f MB: %s); errors %d\n",
                    workers, pictureCount, seconds, pictureCount / seconds, peak,
                    reset ? "" : " (not reset: whole process)", budget, peak < budget ? "ok" : "OVER",
                    pipeline.errors);
    }
    TThread::ShutDown();
    return 0;
}
