// Writes an album of 2,000 published pictures several times and prints the page throughput.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include <QTemporaryDir>

#include "engine/galvHtmlWriter.h"

int main()
{
    constexpr int pictureCount = 2000;
    constexpr int rounds = 6;
    QTemporaryDir dir;

    std::vector<PictureRecordPtr> pictures;
    for (int i = 0; i < pictureCount; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/pictures/holiday/IMG_%04d.jpg", i);
        // The names run from IMG_0000 to IMG_1999, with the number padded to four digits.
        auto picture = boost::make_shared<PictureRecord>(name);
        picture->present = true;
        picture->captionType = mdCustom;
        // The caption holds a two-byte UTF-8 character and an ampersand, so the written pages
        // contain non-ASCII text and a character that HTML reserves.
        picture->captions[mdCustom] = "Caf\xC3\xA9 & harbour at dusk, picture " + std::to_string(i);
        picture->thumbWidth = 100;
        picture->thumbHeight = 75;
        picture->fullWidth = 1024;
        picture->fullHeight = 768;
        pictures.push_back(picture);
    }

    std::vector<double> rates;
    for (int round = 0; round < rounds; ++round) {
        // Each round into a new folder: ext4 flushes a truncated file on close, so overwriting
        // measures the disk; the last round overwrites the previous one to show that too.
        const bool overwrite = round == rounds - 1;
        // The last round (index 5) writes into the folder round4 left by the round before it, and
        // every other round gets a folder of its own.
        const std::string folder =
            dir.path().toStdString() + "/round" + std::to_string(overwrite ? round - 1 : round) + "/";
        std::filesystem::create_directories(folder);
        const auto start = std::chrono::steady_clock::now();
        {
            GalvHtmlWriter writer(folder + "index.html");
            writer.Write("Holiday", "Summer by the sea", "Two thousand pictures", pictures.begin(),
                         pictures.end(), 100);
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Only files directly in the folder are summed, because directory_iterator does not go
        // into subfolders.
        std::uintmax_t bytes = 0;
        for (const auto &entry : std::filesystem::directory_iterator(folder))
            bytes += entry.file_size();
        // For example, 50 MB written in 0.25 s gives 200 MB/s.
        const double rate = bytes / 1e6 / seconds;
        // The overwriting round is printed but not ranked, so the median is index 2 of the five
        // new-folder rates.
        if (!overwrite)
            rates.push_back(rate);
        std::printf("round %d%s: %d pictures, %.1f MB in %.3f s: %.0f MB/s\n", round + 1,
                    overwrite ? " (overwriting)" : "", pictureCount, bytes / 1e6, seconds, rate);
    }
    // After sorting, front holds the worst rate and back the best.
    std::sort(rates.begin(), rates.end());
    std::printf("new folders: median %.0f MB/s, best %.0f MB/s, worst %.0f MB/s (target at least 200 MB/s)\n",
                rates[rates.size() / 2], rates.back(), rates.front());
    return 0;
}
