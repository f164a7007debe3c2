// Cost of decoding in the decoder process against decoding in this process, for 4000 x 3000 JPEGs.
// Prints the median time of each way and the difference as a share of the in-process time.
#include "engine/image_loader.h"
#include "engine/picture_decoder.h"

#include <FreeImage.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A photograph-like picture: smooth gradients with noise, so the JPEG is of a realistic size.
std::string MakeJpeg(const std::filesystem::path &folder, int index)
{
    // The width must stay 4000, because TimeOne treats any other decoded width as a failed load.
    const int width = 4000, height = 3000;
    FIBITMAP *bitmap = FreeImage_Allocate(width, height, 24);
    // The seed is index + 1, so each file gets its own noise and the same file comes out on every
    // run.
    std::minstd_rand random(static_cast<unsigned>(index + 1));
    for (int y = 0; y < height; ++y) {
        BYTE *row = FreeImage_GetScanLine(bitmap, y);
        for (int x = 0; x < width; ++x) {
            const int noise = static_cast<int>(random() % 48);
            // Noise from 0 to 47 is added to each gradient. The index * 40 term shifts red from
            // picture to picture, and & 0xFF wraps every channel into 0..255.
            row[3 * x + FI_RGBA_RED] = static_cast<BYTE>((x * 255 / width + noise + index * 40) & 0xFF);
            row[3 * x + FI_RGBA_GREEN] = static_cast<BYTE>((y * 255 / height + noise) & 0xFF);
            row[3 * x + FI_RGBA_BLUE] = static_cast<BYTE>(((x + y) * 128 / (width + height) + noise) & 0xFF);
        }
    }
    const std::string path = (folder / ("bench-" + std::to_string(index) + ".jpg")).string();
    FreeImage_Save(FIF_JPEG, bitmap, path.c_str(), 90);
    FreeImage_Unload(bitmap);
    return path;
}

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // This returns the upper of the two middle values for an even count. For example, 6 pictures x
    // 5 rounds gives 30 samples, and index 15 is taken.
    return values[values.size() / 2];
}

template <typename Load> double TimeOne(const std::string &path, Load load)
{
    // Only the load call is timed. The width check and the unload come after the clock stops.
    const auto start = Clock::now();
    FIBITMAP *bitmap = load(path.c_str());
    const auto elapsed = Clock::now() - start;
    if (!bitmap || FreeImage_GetWidth(bitmap) != 4000) {
        std::fprintf(stderr, "failed to load %s\n", path.c_str());
        std::exit(1);
    }
    FreeImage_Unload(bitmap);
    return Milliseconds(elapsed);
}

} // namespace

int main(int argc, char **argv)
{
    // The rounds come from the first argument, with at least 1 round; a non-numeric argument gives
    // atoi 0 and so 1 round. Without an argument there are 5 rounds.
    const int pictures = 6, rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const auto folder = std::filesystem::temp_directory_path() / "galvizer-decoder-bench";
    std::filesystem::create_directories(folder);
    std::vector<std::string> paths;
    for (int i = 0; i < pictures; ++i)
        paths.push_back(MakeJpeg(folder, i));
    std::printf(
        "%d JPEGs of 4000 x 3000, %.1f MB each on average; %d rounds\n", pictures,
        [&] {
            double total = 0;
            for (const auto &p : paths)
                total += static_cast<double>(std::filesystem::file_size(p));
            return total / pictures / 1e6;
        }(),
        rounds);

    const auto library = [](const char *path) { return FreeImage_Load(FIF_JPEG, path, 0); };
    // This warm-up load is timed but its result is discarded, so the first measured out-of-process
    // load does not carry the decoder's start.
    TimeOne(paths[0], LoadImageFile); // start the decoder outside the figures
    std::vector<double> direct, inProcess, outOfProcess;
    for (int round = 0; round < rounds; ++round)
        for (const auto &path : paths) {
            // Interleaved, so that both ways see the same machine state.
            direct.push_back(TimeOne(path, library));
            inProcess.push_back(TimeOne(path, [](const char *p) { return LoadImageFileInProcess(p); }));
            outOfProcess.push_back(TimeOne(path, LoadImageFile));
        }
    // For example, in = 100 ms and out = 104 ms prints +4.00 ms = +4.00 %.
    const double in = Median(inProcess), out = Median(outOfProcess);
    std::printf("FreeImage_Load alone:           %8.2f ms (median)\n", Median(direct));
    std::printf("LoadImageFileInProcess:         %8.2f ms (median)\n", in);
    std::printf("LoadImageFile (decoder process): %7.2f ms (median)\n", out);
    std::printf("difference: %+.2f ms = %+.2f %% of the in-process load (target: under 5 %%)\n", out - in,
                100.0 * (out - in) / in);
    // All generated JPEGs are removed together with their folder.
    std::filesystem::remove_all(folder);
    return 0;
}
