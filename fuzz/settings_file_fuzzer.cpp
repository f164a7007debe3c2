// Any bytes as the per-user "Galvizer.xml": reading fails only with the exceptions the settings
// code names; Options::Load adopts everything that was read or nothing at all; and settings that
// were read are written and read back the same.
#include "engine/options.h"
#include "engine/options_impl.h"
#include "kelp/code/xml_exceptions.h"
#include "kelp/code/xml_ifstream.h"
#include "kelp/code/xml_ofstream.h"
#include "fuzz/fuzz_support.h"

#include <boost/lexical_cast.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <deque>

namespace {

// The per-user folder of every run, holding "Galvizer/Galvizer.xml".
struct SettingsFolder : ScratchFolder {
    // The argument is evaluated before the base constructor runs, so a Galvizer.xml in the current
    // folder aborts the run before any scratch folder exists.
    SettingsFolder() : ScratchFolder(NotInCurrentFolder("/tmp/settings_fuzz_XXXXXX"))
    {
        file = path + "/Galvizer/Galvizer.xml";
        // The subfolder must exist before the first input is written to file.
        std::filesystem::create_directory(path + "/Galvizer");
    }
    // Loading would find a file in the current folder first.
    static std::string NotInCurrentFolder(std::string name)
    {
        if (std::filesystem::exists("Galvizer.xml"))
            std::abort();
        return name;
    }
    std::string file;
};

[[noreturn]] void Fail(const char *why) { FailFuzz("settings file", why); }

// True when OptionsImpl::Read finished. XML errors, XInvalidConfigFile and failed number
// conversions mean a refused file; any other exception escapes and ends the run.
bool ReadFile(const std::string &path, OptionsImpl &impl)
{
    try {
        kelp::xml_ifstream in;
        in.open(path.c_str());
        // A scratch file that will not open is a fault of the harness, so it aborts rather than
        // counting as a refusal.
        if (!in)
            Fail("cannot open the scratch file");
        impl.Read(in);
    } catch (const kelp::XMLException &) {
        return false;
    } catch (const XInvalidConfigFile &) {
        return false;
    } catch (const boost::bad_lexical_cast &) {
        return false;
    }
    return true;
}

bool SameSizes(const OptionsImpl::SizeContainer &a, const OptionsImpl::SizeContainer &b)
{
    // Adds custom to max and quality, which SameVisible already compares.
    return a.max == b.max && a.quality == b.quality && a.custom == b.custom;
}

// The fields the handle shows through its getters.
bool SameVisible(const OptionsImpl &a, const OptionsImpl &b)
{
    return a.threads == b.threads && a.input.path == b.input.path && a.input.uselast == b.input.uselast
           && a.input.history == b.input.history && a.input.maxSize == b.input.maxSize
           && a.output.path == b.output.path && a.output.keepInSource == b.output.keepInSource
           && a.output.thumbnail.max == b.output.thumbnail.max
           && a.output.thumbnail.quality == b.output.thumbnail.quality
           && a.output.fullscreen.max == b.output.fullscreen.max
           && a.output.fullscreen.quality == b.output.fullscreen.quality;
}

// Same also covers recurse and the custom size fields, which only the round trip through Read and
// Write can check.
bool Same(const OptionsImpl &a, const OptionsImpl &b)
{
    return SameVisible(a, b) && a.input.recurse == b.input.recurse
           && SameSizes(a.output.thumbnail, b.output.thumbnail)
           && SameSizes(a.output.fullscreen, b.output.fullscreen);
}

// Gathers the history folders in the order ForEachHistoryEntry visits them, so history comparisons
// depend on that order.
class Collect : public InputHistoryFunctor {
public:
    void operator()(const std::string &folder) override { folders.push_back(folder); }
    std::deque<std::string> folders;
};

// Rebuilds an OptionsImpl from the getters alone. Fields without a getter stay at their defaults,
// which is why a snapshot is only compared with SameVisible.
OptionsImpl Snapshot(const Options &options)
{
    OptionsImpl impl;
    Collect history;
    options.ForEachHistoryEntry(history);
    impl.threads = options.GetThreads();
    impl.input.path = options.GetStartupFolder();
    impl.input.uselast = options.GetUseLast();
    impl.input.history = history.folders;
    impl.input.maxSize = options.GetHistoryMaxSize();
    impl.output.path = options.GetOutputRoot();
    impl.output.keepInSource = options.GetKeepInSource();
    impl.output.thumbnail.max = options.GetThumbnailMax();
    impl.output.thumbnail.quality = options.GetThumbnailQuality();
    impl.output.fullscreen.max = options.GetFullscreenMax();
    impl.output.fullscreen.quality = options.GetFullscreenQuality();
    return impl;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Static, so one folder serves every input and is removed at exit; each input replaces the
    // same file.
    static const SettingsFolder scratch;
    std::ofstream(scratch.file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));

    OptionsImpl expected;
    const bool read = ReadFile(scratch.file, expected);

    // Settings that differ from anything a file can give, so that any adoption shows.
    Options options;
    options.SetStartupFolder("previous");
    options.AddToHistory("previous");
    options.SetThumbnailQuality(1000);
    const OptionsImpl before = Snapshot(options);
    options.Load(scratch.path, "");
    // The comparison is against a standalone read, so Load must agree with OptionsImpl::Read on
    // the same bytes.
    if (!SameVisible(Snapshot(options), read ? expected : before))
        Fail(read ? "loading did not adopt what was read" : "a refused file changed the settings");
    if (!read)
        return 0;

    // Ranges a successful read must guarantee: at least one thread, a thumbnail maximum of at
    // least 5, and a full-size maximum of at most 4096 with quality at most 100.
    if (expected.threads == 0 || expected.output.thumbnail.max < 5 || expected.output.fullscreen.max > 4096
        || expected.output.fullscreen.quality > 100)
        Fail("a value outside its range");
    const std::string saved = scratch.path + "/saved.xml";
    {
        kelp::xml_ofstream out;
        out.open(saved.c_str());
        // Writes the record that was read directly, so the round trip tests Read and Write without
        // the handle.
        expected.Write(out);
        out.close();
        if (out.fail())
            Fail("write failed");
    }
    OptionsImpl back;
    if (!ReadFile(saved, back))
        Fail("written settings do not read");
    // Uses Same rather than SameVisible, so fields that have no getter must survive the write as
    // well.
    if (!Same(back, expected))
        Fail("settings read back differently");
    return 0;
}
