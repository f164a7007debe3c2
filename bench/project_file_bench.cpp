// Saving and loading a project of 20,000 pictures with custom captions (about 3 MB), through
// ProjectData::SaveProjectAs and ProjectData::LoadProject, five rounds each.
// Prints the file size and the seconds of each pass.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/project_data.h"

namespace {

// Every round checks the loaded picture count against this number.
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
    // The folder comes from the first argument if one is given, otherwise the system temporary
    // folder.
    const std::filesystem::path folder =
        argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path();
    const std::string path = (folder / "project_file_bench.gproj").string();

    // The project is built once and saved five times over the same path.
    ProjectData project;
    project.CreateProject("/home/user/Pictures/2006/Holiday in the mountains");
    for (unsigned i = 0; i < kCount; ++i) {
        const PictureRecordPtr picture = project.FindOrAddPicture(
            "/home/user/Pictures/2006/Holiday in the mountains/IMG_" + std::to_string(100000 + i) + ".JPG");
        picture->captionType = mdCustom;
        // Every third picture (i = 0, 3, 6, ...) is excluded, so the file holds both values of
        // included.
        picture->included = i % 3 != 0;
        // i % 14 + 1 cycles the day from 1 to 14. The caption holds '&', '<' and '>'.
        picture->captions[mdCustom] =
            "Day " + std::to_string(i % 14 + 1) + ": the view from the hut & the valley <below>";
    }
    project.SetTitle("Holiday in the mountains");
    project.SetDescription("Two weeks of walking,\nand the pictures to show for it.");

    std::printf("%u pictures, file in %s\n", kCount, folder.string().c_str());
    std::printf("round  SaveProjectAs  LoadProject\n");
    for (int round = 1; round <= 5; ++round) {
        const double save = Timed([&] { project.SaveProjectAs(path); });
        // A fresh ProjectData each round makes every load start from an empty project.
        ProjectData loaded;
        const double load = Timed([&] { loaded.LoadProject(path); });
        // Only the picture count is compared after loading; the captions and flags are not
        // checked.
        if (loaded.GetPictureCount() != kCount) {
            std::printf("loading went wrong: %u pictures\n", loaded.GetPictureCount());
            return 1;
        }
        std::printf("%5d  %.4f s       %.4f s\n", round, save, load);
    }
    // This is the size of the file written in the last round.
    std::printf("file size: %ju bytes\n", static_cast<std::uintmax_t>(std::filesystem::file_size(path)));
    std::filesystem::remove(path);
    return 0;
}
