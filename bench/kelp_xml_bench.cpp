// Writes and reads back a project-sized XML file and prints the times.
#include "kelp/code/xml_ifstream.h"
#include "kelp/code/xml_parser.h"
#include "kelp/code/xml_writer.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Elapsed seconds since start, on the steady clock, so changes to the wall clock do not distort
// the figure.
double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main()
{
    const int pictures = 20000;
    const std::string path = (std::filesystem::temp_directory_path() / "kelp_xml_bench.gproj").string();

    // The write time is read after the block closes, so it includes building the 20,000 tags,
    // writing them, and destroying the tree and the stream.
    auto start = std::chrono::steady_clock::now();
    {
        kelp::XMLTree tree;
        kelp::XMLTagPtr root = tree.GetRoot();
        root->SetName("galvizer_project");
        kelp::XMLTagPtr list = root->AddChild("pictures");
        // Each pic tag gets three attributes plus a text value. The filename and the text contain
        // '&', '<' and '>', so the timed output includes XML special characters.
        for (int i = 0; i < pictures; ++i)
            list->AddChild("pic") << kelp::XMLAttribute("filename", "/home/user/Pictures/Trip & more/IMG_"
                                                                        + std::to_string(i) + ".jpg")
                                  << kelp::XMLAttribute("selected", "true")
                                  << kelp::XMLAttribute("metadata", "4")
                                  << kelp::XMLTextAttr("A caption with <special> characters & words");
        kelp::xml_ofstream out;
        out.open(path.c_str());
        out << tree;
        out.close();
        // If the stream has failed, the program returns 1 before printing any figure.
        if (!out.good())
            return 1;
    }
    const double writeSeconds = secondsSince(start);
    // The size is taken once and used for the MB/s rate of both passes.
    const auto bytes = std::filesystem::file_size(path);

    start = std::chrono::steady_clock::now();
    kelp::XMLTree tree;
    kelp::xml_ifstream in;
    in.open(path.c_str());
    kelp::XMLParser().Parse(&tree, in);
    const double readSeconds = secondsSince(start);
    // The file is removed before printing, since its size is already stored in bytes.
    std::filesystem::remove(path);

    std::printf("%d pictures, %ju bytes\n", pictures, static_cast<std::uintmax_t>(bytes));
    // The rate is bytes / seconds / 1e6. For example, 3,000,000 bytes in 0.5 s prints 6.0 MB/s.
    std::printf("build and write: %.1f ms (%.1f MB/s)\n", writeSeconds * 1e3, bytes / writeSeconds / 1e6);
    std::printf("parse into tree: %.1f ms (%.1f MB/s)\n", readSeconds * 1e3, bytes / readSeconds / 1e6);
    return 0;
}
