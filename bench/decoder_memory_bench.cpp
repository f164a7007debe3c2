// Peak memory of the program and of its decoder for files of a few hundred bytes that claim
// 14142 x 14142 pixels, and for a genuine 100-megapixel 24-bit photograph; and how long a load
// keeps the caller waiting for a FIFO and for any files given on the command line (first and
// second load: a file that crashed the decoder or ran out of time is refused at once after).
// Each file is loaded in a fresh process with a fresh decoder, so that each peak is its own.
#include "engine/image_loader.h"
#include "engine/picture_decoder.h"
#include "tests/engine/picture_fixtures.h"

#include <FreeImage.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

double PeakMegabytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Runs in the child: loads the file twice and prints one line of figures.
int Measure(const char *path, const char *label)
{
    PictureDecoder decoder(PictureDecoder::DefaultDecoderPath());
    auto start = Clock::now();
    FIBITMAP *bitmap = decoder.Load(path);
    const double first = Seconds(start);
    const pid_t child = decoder.DecoderProcessId();
    const double decoderPeak = child > 0 ? PeakMegabytes(child) : 0;
    const double programPeak = PeakMegabytes(getpid());
    std::string answer = "null";
    if (bitmap)
        answer = std::to_string(FreeImage_GetWidth(bitmap)) + "x"
                 + std::to_string(FreeImage_GetHeight(bitmap)) + "x"
                 + std::to_string(FreeImage_GetBPP(bitmap));
    FreeImage_Unload(bitmap);
    start = Clock::now();
    FreeImage_Unload(decoder.Load(path));
    const double second = Seconds(start);
    std::printf("%-24s %8ju B  %-18s program %7.1f MB  decoder %7.1f MB  together %7.1f MB  load %6.2f s, "
                "again %6.2f s\n",
                label,
                static_cast<std::uintmax_t>(
                    std::filesystem::is_regular_file(path) ? std::filesystem::file_size(path) : 0),
                answer.c_str(), programPeak, decoderPeak, programPeak + decoderPeak, first, second);
    return 0;
}

void RunMeasure(const std::string &path, const std::string &label)
{
    std::fflush(stdout);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string mode = "--measure";
    std::vector<char *> argv{self.data(), mode.data(), const_cast<char *>(path.c_str()),
                             const_cast<char *>(label.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv.data(), environ) == 0)
        waitpid(child, nullptr, 0);
    std::fflush(stdout);
}

// A photograph-like 10000 x 10000 picture: gradients with noise.
void MakePhoto(const std::string &path)
{
    const int size = 10000;
    FIBITMAP *bitmap = FreeImage_Allocate(size, size, 24);
    unsigned noise = 1;
    for (int y = 0; y < size; ++y) {
        BYTE *row = FreeImage_GetScanLine(bitmap, y);
        for (int x = 0; x < size; ++x) {
            noise = noise * 1103515245U + 12345U;
            const int n = static_cast<int>((noise >> 16) % 32);
            row[3 * x + FI_RGBA_RED] = static_cast<BYTE>((x * 255 / size + n) & 0xFF);
            row[3 * x + FI_RGBA_GREEN] = static_cast<BYTE>((y * 255 / size + n) & 0xFF);
            row[3 * x + FI_RGBA_BLUE] = static_cast<BYTE>(((x + y) * 128 / size + n) & 0xFF);
        }
    }
    FreeImage_Save(FIF_JPEG, bitmap, path.c_str(), 90);
    FreeImage_Unload(bitmap);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::string(argv[1]) == "--measure")
        return Measure(argv[2], argv[3]);

    const auto folder =
        std::filesystem::temp_directory_path() / ("galvizer-memory-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto file = [&](const std::string &name, const std::string &bytes) {
        const std::string path = (folder / name).string();
        fixtures::WriteFile(path, bytes);
        return path;
    };
    using namespace fixtures;
    const std::vector<std::pair<std::string, std::string>> hostile = {
        {"float RGBA TIFF", file("rgba-float.tif", Tiff(14142, 14142, 4, 32, 3, 16))},
        {"16-bit PPM", file("rgb16.ppm", "P6\n14142 14142\n65535\n" + std::string(64, '\0'))},
        {"32-bit BMP", file("bgra.bmp", Bmp(14142, 14142, 32, 0, std::string(64, '\0')))},
        {"32-bit TGA", file("bgra.tga", Tga32(14142, 14142))},
        {"JPEG", file("claim.jpg", JpegClaiming(14142, 14142, (folder / "scratch.jpg").string()))},
        {"RGBA16 PNG", file("rgba16.png", PngRgba16(14142, 14142))},
    };
    // The largest each can claim now: just under the byte limit.
    const std::vector<std::pair<std::string, std::string>> atLimit = {
        {"float RGBA TIFF 4579^2", file("rgba-float-limit.tif", Tiff(4579, 4579, 4, 32, 3, 16))},
        {"32-bit BMP 9158^2", file("bgra-limit.bmp", Bmp(9158, 9158, 32, 0, std::string(64, '\0')))},
        {"RGBA16 PNG 6476^2", file("rgba16-limit.png", PngRgba16(6476, 6476))},
        {"JPEG 10570^2 turned",
         file("claim-limit.jpg", WithExif(JpegClaiming(10570, 10570, (folder / "scratch.jpg").string()),
                                          TiffBlock({OrientationEntry(6)})))},
    };
    std::printf("Files that claim 14142 x 14142 pixels:\n");
    for (const auto &[label, path] : hostile)
        RunMeasure(path, label);
    std::printf("\nFiles that claim as much as the limits let through, and a genuine photograph:\n");
    for (const auto &[label, path] : atLimit)
        RunMeasure(path, label);
    const std::string photo = (folder / "photo-100mp.jpg").string();
    MakePhoto(photo);
    RunMeasure(photo, "100-megapixel JPEG");

    const std::string fifo = (folder / "pipe.jpg").string();
    mkfifo(fifo.c_str(), 0600);
    std::printf("\nWaits:\n");
    RunMeasure(fifo, "FIFO");
    for (int i = 1; i < argc; ++i)
        RunMeasure(argv[i], std::filesystem::path(argv[i]).filename().string());
    std::filesystem::remove_all(folder);
}
