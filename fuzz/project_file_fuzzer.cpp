// Any bytes as a project file: reading fails only with the exceptions the project code names;
// ProjectData::LoadProject adopts everything that was read or keeps the open project exactly;
// every caption type read is one of the six; and a project that was read is written and read
// back the same.
#include "engine/project_data.h"
#include "engine/project_data_impl.h"
#include "kelp/code/xml_exceptions.h"
#include "kelp/code/xml_ifstream.h"
#include "kelp/code/xml_ofstream.h"
#include "fuzz/fuzz_support.h"

#include <boost/lexical_cast.hpp>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

[[noreturn]] void Fail(const char *why) { FailFuzz("project file", why); }

// True when ProjectDataImpl::Read finished. An XML exception, the integer -1 or a failed number
// conversion counts as a refused file; any other exception escapes and ends the run, so libFuzzer
// keeps the input.
bool ReadFile(const std::string &path, ProjectDataImpl &impl)
{
    try {
        kelp::xml_ifstream in;
        in.open(path.c_str());
        // A scratch file that will not open is a fault of the harness, not of the input, so it
        // aborts instead of counting as a refusal.
        if (!in)
            Fail("cannot open the scratch file");
        impl.Read(in);
    } catch (const kelp::XMLException &) {
        return false;
    } catch (int error) {
        // The only integer accepted is -1; any other value is treated as a finding.
        if (error != -1)
            Fail("an integer other than -1");
        return false;
    } catch (const boost::bad_lexical_cast &) {
        return false;
    }
    return true;
}

// Per picture: the source path, the three flags, the caption type and the custom caption.
typedef std::tuple<std::string, bool, bool, bool, int, std::string> PictureFields;

std::vector<PictureFields> Pictures(ProjectData::PictureIterator begin, ProjectData::PictureIterator end)
{
    std::vector<PictureFields> fields;
    for (auto it = begin; it != end; ++it) {
        const PictureRecord &p = **it;
        fields.emplace_back(p.sourcePath, p.included, p.known, p.present, p.captionType,
                            p.captions[mdCustom]);
    }
    return fields;
}

// What the handle shows, the pictures included; the modified flag and the file apart.
typedef std::tuple<std::string, std::string, std::string, std::string, std::string, std::string, unsigned,
                   unsigned, unsigned, unsigned, std::vector<PictureFields>>
    ProjectFields;

// Shown and Fields build the same tuple, one from the public handle and one from the raw record,
// so the two can be compared directly.
ProjectFields Shown(const ProjectData &p)
{
    return {p.GetInputFolder(true),
            p.GetOutputFolder(true),
            p.GetTitle(),
            p.GetHeading(),
            p.GetDescription(),
            p.GetStyle(),
            p.GetTnMax(),
            p.GetTnQuality(),
            p.GetFullMax(),
            p.GetFullQuality(),
            Pictures(p.PicturesBegin(), p.PicturesEnd())};
}

ProjectFields Fields(const ProjectDataImpl &p)
{
    return {p.inputFolder,
            p.outputFolder,
            p.title,
            p.heading,
            p.description,
            p.style,
            p.tnMax,
            p.tnQuality,
            p.fullMax,
            p.fullQuality,
            Pictures(p.pictures.cbegin(), p.pictures.cend())};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Static, so one folder serves every input and is removed at exit; each input overwrites the
    // same file.
    static const ScratchFolder scratch("/tmp/project_fuzz_XXXXXX");
    const std::string file = scratch.path + "/album.gproj";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));

    ProjectDataImpl expected;
    const bool read = ReadFile(file, expected);
    // mdAutodetect is taken as the highest caption type; a picture that was read must also be
    // known and not present.
    for (const auto &picture : expected.pictures)
        if (picture->captionType > mdAutodetect || !picture->known || picture->present)
            Fail("a picture read with impossible values");

    // An open project that no file can give, so that any adoption shows.
    ProjectData project;
    project.CreateProject("previous");
    project.FindOrAddPicture("previous.jpg")->captionType = mdAutodetect;
    project.SetTitle("\r");
    const ProjectFields before = Shown(project);
    project.LoadProject(file);
    // The comparison is against a standalone read, so LoadProject must give the same result as
    // ProjectDataImpl::Read on the same bytes.
    if (Shown(project) != (read ? Fields(expected) : before))
        Fail(read ? "loading did not adopt what was read" : "a refused file changed the project");
    // After a successful load the project is unmodified and saves. After a refusal, the earlier
    // edits keep it modified and SaveProject must return false.
    if (project.IsModified() != !read || project.SaveProject() != read)
        Fail("modified flag or project file wrong after loading");
    if (!read)
        return 0;

    const std::string saved = scratch.path + "/saved.gproj";
    {
        kelp::xml_ofstream out;
        out.open(saved.c_str());
        // Writes the record that was read directly, not through the handle, so the round trip
        // tests Read and Write alone.
        expected.Write(out);
        out.close();
        if (out.fail())
            Fail("write failed");
    }
    ProjectDataImpl back;
    if (!ReadFile(saved, back))
        Fail("written project does not read");
    // recurse is compared separately because the tuple built by Fields leaves it out.
    if (Fields(back) != Fields(expected) || back.recurse != expected.recurse)
        Fail("project read back differently");
    return 0;
}
