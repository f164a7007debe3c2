// Merging a folder scan into a project: 20,000 new pictures, then the same 20,000 again (the
// rescan that finds them all), over five rounds. The first round runs in memory the process has
// never touched, as a scan right after start does; later rounds reuse the memory freed before.
// With the argument "records", times only building the 20,000 picture records, for comparison.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "engine/project_data.h"

namespace {

const unsigned kCount = 20000;

template <typename Work> double Timed(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> paths;
    paths.reserve(kCount);
    for (unsigned i = 0; i < kCount; ++i)
        paths.push_back("/home/user/Pictures/2006/Holiday in the mountains/IMG_" + std::to_string(100000 + i)
                        + ".JPG");

    if (argc > 1 && std::strcmp(argv[1], "records") == 0) {
        std::vector<PictureRecordPtr> records;
        const double build = Timed([&] {
            for (const auto &path : paths)
                records.push_back(boost::make_shared<PictureRecord>(path));
        });
        std::printf("building %u picture records alone: %.4f s\n", kCount, build);
        return 0;
    }

    std::printf("%u pictures; seconds per pass\n", kCount);
    std::printf("round  merge   rescan  sort    move first->last  rescan after\n");
    for (int round = 1; round <= 5; ++round) {
        ProjectData project;
        const double merge = Timed([&] {
            for (const auto &path : paths)
                project.FindOrAddPicture(path);
        });
        project.SetModified(false);
        unsigned found = 0;
        const double rescan = Timed([&] {
            for (const auto &path : paths)
                found += project.FindOrAddPicture(path)->present ? 1 : 0;
        });
        if (found != kCount || project.GetPictureCount() != kCount || project.IsModified()) {
            std::printf("rescan went wrong: %u found, %u pictures\n", found, project.GetPictureCount());
            return 1;
        }
        const double sort = Timed([&] { project.SortPictures(true); });
        const double move = Timed([&] { project.MovePicture(0, kCount - 1); });
        const double rescanAfter = Timed([&] {
            for (const auto &path : paths)
                project.FindOrAddPicture(path);
        });
        std::printf("%5d  %.4f  %.4f  %.4f  %.4f            %.4f\n", round, merge, rescan, sort, move,
                    rescanAfter);
    }
    return 0;
}
