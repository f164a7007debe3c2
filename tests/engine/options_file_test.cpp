/*
 * Tests the settings file in both directions. OptionsImpl::Read parses a document from a
 * kelp::xml_ifstream, and Save writes the fields to settingsPath; Options::Load searches for the
 * file, and Options::Save writes back to where Load decided. The OptionsFile fixture keeps every
 * file in a temporary folder, writes documents byte for byte before reading them, and returns the
 * saved file's bytes. OptionsFileSearch moves the current folder into that temporary tree for each
 * test, with per-user and all-users folders beside it, and restores the previous current folder
 * afterwards, since Load looks in the current folder first.
 */
#include "engine/options.h"
#include "engine/options_impl.h"

#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>

#include <QTemporaryDir>

#include <filesystem>
#include <functional>
#include <vector>

#include "kelp/code/xml_exceptions.h"
#include "kelp/code/xml_ifstream.h"
#include "tests/engine/file_test_support.h"
#include "tests/support/fifo_guard.h"

using file_test::CrLf;
using file_test::ReadBytes;
using file_test::WriteBytes;

namespace {

using Folders = std::deque<std::string>;
using Sizes = std::vector<unsigned>;

// KELP_TEST_DATA names the folder holding the expected byte-for-byte files.
std::string KelpFixture(const char *name) { return std::string(KELP_TEST_DATA) + "/" + name; }

class OptionsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a temporary folder every path below would point nowhere; the folder and its
        // files are removed when the fixture is destroyed.
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path().toStdString();
    }

    std::string Path(const std::string &name) const { return root_ + "/" + name; }

    // Reads a settings document the way loading does: from a file, in text mode.
    OptionsImpl Read(const std::string &document) const
    {
        // Written as raw bytes, so carriage returns and byte 26 reach the reader exactly as the
        // cases spell them.
        WriteBytes(Path("read.xml"), document);
        kelp::xml_ifstream in;
        in.open(Path("read.xml").c_str());
        EXPECT_TRUE(in);
        OptionsImpl impl;
        // Exceptions from Read pass straight out of this helper, which DocumentsThatDoNotRead
        // relies on.
        impl.Read(in);
        return impl;
    }

    // Takes its argument by value, so pointing settingsPath at saved.xml never touches the
    // caller's object.
    std::string Saved(OptionsImpl impl) const
    {
        impl.settingsPath = Path("saved.xml");
        impl.Save();
        // The whole file, line endings included, for exact comparisons.
        return ReadBytes(impl.settingsPath);
    }

    QTemporaryDir dir_;
    std::string root_;
};

std::string Document(const std::string &body) { return "<galvizer_options>" + body + "</galvizer_options>"; }

} // namespace

TEST_F(OptionsFile, DefaultsAreWrittenAsNineLines)
{
    // Compared byte for byte against a stored file, so line endings and attribute order count too.
    EXPECT_EQ(Saved(OptionsImpl()), ReadBytes(KelpFixture("settings_defaults.xml")));
}

TEST_F(OptionsFile, HistoryAndCustomSizeLines)
{
    OptionsImpl impl;
    // One history folder and one thumbnail custom size: the lines these add beyond the defaults.
    impl.input.maxSize = 10;
    impl.input.history = {"C:\\Pictures\\Trip\\"};
    impl.output.thumbnail.custom = {150};
    EXPECT_EQ(Saved(impl), ReadBytes(KelpFixture("settings_history_custom.xml")));
}

TEST_F(OptionsFile, EveryFieldInItsPlace)
{
    OptionsImpl impl;
    impl.threads = 4;
    // The fields in order are startup path, recurse, uselast, history and history maximum;
    // thumbnail and full size each take max, quality and custom sizes.
    impl.input = {"/start & go/", true, true, {"/new/", "/old/"}, 3};
    impl.output.path = "/out/";
    impl.output.keepInSource = true;
    impl.output.thumbnail = {120, 35, {150, 200}};
    impl.output.fullscreen = {800, 85, {1024}};
    // Every line ends in CR LF, & in a path is written as &amp;, history keeps its order, and
    // custom sizes list thumbnails before full sizes inside one custom_sizes element.
    EXPECT_EQ(Saved(impl),
              CrLf({
                  "<?xml version=\"1.0\" ?>",
                  "<galvizer_options threads=\"4\">",
                  "<startup_folder path=\"/start &amp; go/\" recurse=\"true\" uselast=\"true\" />",
                  "<folder_history max_size=\"3\">",
                  "<folder path=\"/new/\" />",
                  "<folder path=\"/old/\" />",
                  "</folder_history>",
                  "<output path=\"/out/\" keep_in_source=\"true\">",
                  "<thumbnail_default max=\"120\" quality=\"35\" />",
                  "<fullscreen_default max=\"800\" quality=\"85\" />",
                  "<custom_sizes>",
                  "<thumbnail max=\"150\" />",
                  "<thumbnail max=\"200\" />",
                  "<fullscreen max=\"1024\" />",
                  "</custom_sizes>",
                  "</output>",
                  "</galvizer_options>",
              }));
}

TEST_F(OptionsFile, OnlyFullSizeCustomSizesStillWriteTheElement)
{
    OptionsImpl impl;
    // With no thumbnail custom sizes, custom_sizes is still written for the single full-size
    // entry.
    impl.output.fullscreen.custom = {2000};
    const std::string saved = Saved(impl);
    EXPECT_NE(saved.find("<custom_sizes>\r\n<fullscreen max=\"2000\" />\r\n</custom_sizes>\r\n"),
              std::string::npos)
        << saved;
}

TEST_F(OptionsFile, ValuesAsRead)
{
    // Each case reads one document into fresh defaults and checks only the fields it is about.
    struct Case {
        const char *name;
        std::string document;
        std::function<void(const OptionsImpl &)> check;
    };
    const Case cases[] = {
        {"threads 0 reads as 1", "<galvizer_options threads=\"0\" />",
         [](auto &o) { EXPECT_EQ(o.threads, 1u); }},
        {"threads 12, no upper limit", "<galvizer_options threads=\"12\" />",
         [](auto &o) { EXPECT_EQ(o.threads, 12u); }},
        {"empty threads keeps the default", "<galvizer_options threads=\"\" />",
         [](auto &o) { EXPECT_EQ(o.threads, 1u); }},
        {"white space after a number", "<galvizer_options threads=\"7 \t\" />",
         [](auto &o) { EXPECT_EQ(o.threads, 7u); }},
        {"leading zeros", "<galvizer_options threads=\"007\" />", [](auto &o) { EXPECT_EQ(o.threads, 7u); }},
        {"sizes below their ranges",
         Document("<output><thumbnail_default max=\"2\" quality=\"0\" />"
                  "<fullscreen_default max=\"3\" quality=\"0\" /></output>"),
         [](auto &o) {
             // Thumbnail max is limited to 5..640, full-size max to 10..4096 and full-size quality
             // to 5..100.
             EXPECT_EQ(o.output.thumbnail.max, 5u);
             EXPECT_EQ(o.output.thumbnail.quality, 0u); // no lower limit for thumbnails
             EXPECT_EQ(o.output.fullscreen.max, 10u);
             EXPECT_EQ(o.output.fullscreen.quality, 5u);
         }},
        {"sizes above their ranges",
         Document("<output><thumbnail_default max=\"1000\" quality=\"101\" />"
                  "<fullscreen_default max=\"5000\" quality=\"4000000000\" /></output>"),
         [](auto &o) {
             // 4000000000 still fits an unsigned, so it is read and then limited to 100; a value
             // past the unsigned range throws instead.
             EXPECT_EQ(o.output.thumbnail.max, 640u);
             EXPECT_EQ(o.output.thumbnail.quality, 100u);
             EXPECT_EQ(o.output.fullscreen.max, 4096u);
             EXPECT_EQ(o.output.fullscreen.quality, 100u);
         }},
        {"range ends stay",
         Document("<output><thumbnail_default max=\"640\" quality=\"4\" />"
                  "<fullscreen_default max=\"10\" quality=\"100\" /></output>"),
         [](auto &o) {
             // The ends of each range lie inside it and are kept unchanged.
             EXPECT_EQ(o.output.thumbnail.max, 640u);
             EXPECT_EQ(o.output.thumbnail.quality, 4u);
             EXPECT_EQ(o.output.fullscreen.max, 10u);
             EXPECT_EQ(o.output.fullscreen.quality, 100u);
         }},
        {"empty and absent values keep the defaults",
         Document("<output><thumbnail_default max=\"\" quality=\"\" /><fullscreen_default /></output>"),
         [](auto &o) {
             // The defaults are thumbnail 100 at quality 30 and full size 640 at quality 90; an
             // empty number attribute reads like an absent one.
             EXPECT_EQ(o.output.thumbnail.max, 100u);
             EXPECT_EQ(o.output.thumbnail.quality, 30u);
             EXPECT_EQ(o.output.fullscreen.max, 640u);
             EXPECT_EQ(o.output.fullscreen.quality, 90u);
         }},
        {"size elements directly under the root are ignored",
         Document("<thumbnail_default max=\"200\" quality=\"50\" /><custom_sizes><thumbnail max=\"9\" />"
                  "</custom_sizes>"),
         [](auto &o) {
             // Size elements count only under output; directly under the root they change nothing.
             EXPECT_EQ(o.output.thumbnail.max, 100u);
             EXPECT_EQ(o.output.thumbnail.quality, 30u);
             EXPECT_TRUE(o.output.thumbnail.custom.empty());
         }},
        {"flags are true only for exactly true",
         Document("<startup_folder recurse=\"TRUE\" uselast=\"1\" /><output keep_in_source=\"true \" />"),
         [](auto &o) {
             // TRUE, 1 and a trailing blank all read as false.
             EXPECT_FALSE(o.input.recurse);
             EXPECT_FALSE(o.input.uselast);
             EXPECT_FALSE(o.output.keepInSource);
         }},
        {"flags that are true",
         Document("<startup_folder recurse=\"true\" uselast=\"true\" /><output keep_in_source=\"true\" />"),
         [](auto &o) {
             EXPECT_TRUE(o.input.recurse);
             EXPECT_TRUE(o.input.uselast);
             EXPECT_TRUE(o.output.keepInSource);
         }},
        {"folders get a slash but keep their blanks",
         Document("<startup_folder path=\" /pics \" /><output path=\"/out\" />"),
         [](auto &o) {
             // A slash is appended unless the value is empty or already ends in one; blanks around
             // the path are not trimmed.
             EXPECT_EQ(o.input.path, " /pics /");
             EXPECT_EQ(o.output.path, "/out/");
         }},
        {"folders already ending in a slash, and empty ones",
         Document("<startup_folder path=\"/pics/\" /><output path=\"\" />"),
         [](auto &o) {
             EXPECT_EQ(o.input.path, "/pics/");
             // An empty folder stays empty rather than becoming a lone slash.
             EXPECT_EQ(o.output.path, "");
         }},
        {"history in file order with duplicates and beyond its maximum",
         Document("<folder_history max_size=\"2\"><folder path=\"/a\" /><folder path=\"/b/\" /><folder />"
                  "<other path=\"/x\" /><folder path=\"/a\" /></folder_history>"),
         [](auto &o) {
             // max_size is read but not applied: four entries stay against a maximum of 2.
             EXPECT_EQ(o.input.maxSize, 2u);
             // Entries keep file order and duplicates; a folder element without a path gives an
             // empty entry, and the other element is skipped.
             EXPECT_EQ(o.input.history, (Folders{"/a/", "/b/", "", "/a/"}));
         }},
        {"history maximum has no range", Document("<folder_history max_size=\"100000\" />"),
         [](auto &o) { EXPECT_EQ(o.input.maxSize, 100000u); }},
        {"custom sizes in list order, empty ones and other elements skipped",
         Document(
             "<output><custom_sizes><thumbnail max=\"150\" /><fullscreen max=\"2\" /><thumbnail max=\"\" />"
             "<size max=\"7\" /><thumbnail max=\"90000\" /></custom_sizes></output>"),
         [](auto &o) {
             // An empty max and the unknown size element are skipped; custom sizes have no limits,
             // so 2 and 90000 stay.
             EXPECT_EQ(o.output.thumbnail.custom, (Sizes{150, 90000}));
             EXPECT_EQ(o.output.fullscreen.custom, (Sizes{2}));
         }},
        {"repeated elements: later values win, lists accumulate",
         Document("<startup_folder path=\"/one\" uselast=\"true\" /><startup_folder path=\"/two\" />"
                  "<folder_history><folder path=\"/a\" /></folder_history>"
                  "<folder_history max_size=\"4\"><folder path=\"/b\" /></folder_history>"
                  "<output><custom_sizes><thumbnail max=\"1\" /></custom_sizes></output>"
                  "<output><custom_sizes><thumbnail max=\"2\" /></custom_sizes></output>"),
         [](auto &o) {
             // Later attributes overwrite earlier ones. uselast falls back to false because the
             // second startup_folder leaves it out, while max_size takes the 4 that only the later
             // element sets.
             EXPECT_EQ(o.input.path, "/two/");
             EXPECT_FALSE(o.input.uselast);
             EXPECT_EQ(o.input.maxSize, 4u);
             EXPECT_EQ(o.input.history, (Folders{"/a/", "/b/"}));
             // Lists from repeated elements join in file order.
             EXPECT_EQ(o.output.thumbnail.custom, (Sizes{1, 2}));
         }},
        {"names compare with case; text and other attributes are ignored",
         Document("text<Startup_Folder path=\"/x\" /><startup_folder PATH=\"/y\" "
                  "colour=\"red\">/z</startup_folder>"),
         [](auto &o) { EXPECT_EQ(o.input.path, ""); }},
        {"entities are decoded", Document("<startup_folder path=\"/a &amp; b &lt;c&gt;\" />"),
         [](auto &o) { EXPECT_EQ(o.input.path, "/a & b <c>/"); }},
        {"carriage returns are dropped, a byte 26 ends the file",
         "<galvizer_options threads=\"3\">\r\n<startup_folder path=\"/p\r\ng\" />\r\n</galvizer_options>\r\n"
         "\x1a<garbage",
         [](auto &o) {
             // Reading stops at byte 26, so the unclosed tag after it is never parsed; the CR
             // inside the attribute is dropped too, leaving a plain newline.
             EXPECT_EQ(o.threads, 3u);
             EXPECT_EQ(o.input.path, "/p\ng/");
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh OptionsImpl from Read, and SCOPED_TRACE tags any failure with the
        // case name.
        c.check(Read(c.document));
    }
}

TEST_F(OptionsFile, DocumentsThatDoNotRead)
{
    // A failed number conversion escapes Read as boost::bad_lexical_cast. A leading blank, a sign,
    // trailing letters or a value over 4294967295 all fail this way, though trailing blanks were
    // accepted above.
    const std::pair<const char *, std::string> badNumbers[] = {
        {"letters", "<galvizer_options threads=\"abc\" />"},
        {"a blank before the number", Document("<output><thumbnail_default quality=\" 50\" /></output>")},
        {"letters after the digits", Document("<folder_history max_size=\"12a\" />")},
        {"a minus sign", "<galvizer_options threads=\"-1\" />"},
        {"a plus sign", Document("<output><fullscreen_default max=\"+5\" /></output>")},
        {"above the unsigned range", Document("<output><fullscreen_default max=\"4294967296\" /></output>")},
        {"a custom size that is not a number",
         Document("<output><custom_sizes><fullscreen max=\"big\" /></custom_sizes></output>")},
    };
    for (const auto &[name, document] : badNumbers) {
        SCOPED_TRACE(name);
        EXPECT_THROW(Read(document), boost::bad_lexical_cast);
    }
    // A document with no root, or with a root other than galvizer_options in exactly that case,
    // throws XInvalidConfigFile.
    const std::pair<const char *, std::string> wrongRoots[] = {
        {"empty file", ""},
        {"declaration only", "<?xml version=\"1.0\" ?>\n"},
        {"a project file", "<?xml version=\"1.0\" ?>\n<galvizer_project>\n</galvizer_project>\n"},
        {"root in other case", "<Galvizer_Options threads=\"2\" />"},
    };
    for (const auto &[name, document] : wrongRoots) {
        SCOPED_TRACE(name);
        EXPECT_THROW(Read(document), XInvalidConfigFile);
    }
    // Malformed XML throws kelp::XMLException; here a byte 26 ends the document before its root
    // closes.
    const std::pair<const char *, std::string> damaged[] = {
        {"element left open", "<galvizer_options threads=\"2\"><output>"},
        {"end tag that does not match", "<galvizer_options></output></galvizer_options>"},
        {"attribute without quotes", "<galvizer_options threads=2 />"},
        {"cut off by a byte 26", "<galvizer_options>\x1a</galvizer_options>"},
    };
    for (const auto &[name, document] : damaged) {
        SCOPED_TRACE(name);
        EXPECT_THROW(Read(document), kelp::XMLException);
    }
}

TEST_F(OptionsFile, SavedSettingsReadBackTheSame)
{
    OptionsImpl impl;
    impl.threads = 6;
    // A path with every character XML escapes, plus a history with duplicates, an empty entry and
    // more entries than max_size.
    impl.input = {"/start <\"here\"> & 'there'/", true, false, {"/b/", "/a/", "/b/", ""}, 2};
    impl.output.path = "/out/ü/";
    impl.output.keepInSource = true;
    // The thumbnail sits at its lowest max and quality and the full size at its highest, so the
    // limits change nothing on the way back.
    impl.output.thumbnail = {5, 0, {7, 3}};
    impl.output.fullscreen = {4096, 100, {900, 900}};
    // Writes saved.xml in the fixture's folder; the returned bytes are not needed here.
    Saved(impl);
    kelp::xml_ifstream in;
    in.open(Path("saved.xml").c_str());
    OptionsImpl back;
    back.Read(in);
    EXPECT_EQ(back.threads, 6u);
    EXPECT_EQ(back.input.path, impl.input.path);
    EXPECT_TRUE(back.input.recurse);
    EXPECT_FALSE(back.input.uselast);
    // All four entries survive, and the empty one comes back empty since empty folders get no
    // slash.
    EXPECT_EQ(back.input.history, impl.input.history);
    EXPECT_EQ(back.input.maxSize, 2u);
    EXPECT_EQ(back.output.path, impl.output.path);
    EXPECT_TRUE(back.output.keepInSource);
    EXPECT_EQ(back.output.thumbnail.max, 5u);
    EXPECT_EQ(back.output.thumbnail.quality, 0u);
    EXPECT_EQ(back.output.thumbnail.custom, (Sizes{7, 3}));
    EXPECT_EQ(back.output.fullscreen.max, 4096u);
    EXPECT_EQ(back.output.fullscreen.quality, 100u);
    EXPECT_EQ(back.output.fullscreen.custom, (Sizes{900, 900}));
}

TEST_F(OptionsFile, ValuesOutsideTheRangesComeBackLimited)
{
    Options options;
    // What comes back lies inside the ranges: 1 becomes 5, 250 becomes 100, 100000 becomes 4096
    // and 1 becomes 5.
    options.SetThumbnailMax(1);
    options.SetThumbnailQuality(250);
    options.SetFullscreenMax(100000);
    options.SetFullscreenQuality(1);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(root_);
    options.Save(); // a new object saves to "Galvizer.xml" in the current folder
    Options back;
    // With both folders empty, the file just saved in the current folder is the one read.
    back.Load("", "");
    // Restored before checking, so the process's current folder is back for later tests whatever
    // the checks find.
    std::filesystem::current_path(previous);
    EXPECT_EQ(back.GetThumbnailMax(), 5u);
    EXPECT_EQ(back.GetThumbnailQuality(), 100u);
    EXPECT_EQ(back.GetFullscreenMax(), 4096u);
    EXPECT_EQ(back.GetFullscreenQuality(), 5u);
}

// The search order of Options::Load, each case in a current folder of its own.
class OptionsFileSearch : public OptionsFile {
protected:
    void SetUp() override
    {
        OptionsFile::SetUp();
        user_ = Path("user");
        common_ = Path("common");
        userFile_ = Path("user/Galvizer/Galvizer.xml");
        commonFile_ = Path("common/Galvizer/Galvizer.xml");
        // The current folder is recorded before moving into work, and TearDown puts it back.
        previous_ = std::filesystem::current_path();
        // work becomes the current folder; user and common stand for the per-user and all-users
        // roots, each with the Galvizer subfolder Load looks in.
        for (const char *folder : {"/work", "/user/Galvizer", "/common/Galvizer"})
            std::filesystem::create_directories(root_ + folder);
        std::filesystem::current_path(root_ + "/work");
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

    void Place(const std::string &path, unsigned threads) const
    {
        // A minimal valid document whose threads value tells which file was read.
        WriteBytes(path, "<galvizer_options threads=\"" + std::to_string(threads) + "\" />");
    }

    std::string user_;
    std::string common_;
    std::string userFile_;
    std::string commonFile_;
    std::filesystem::path previous_;
};

TEST_F(OptionsFileSearch, CurrentFolderThenPerUserThenAllUsers)
{
    // All three files exist at first and are removed one by one, so each step sees the next file
    // in line.
    Place("Galvizer.xml", 2);
    Place(userFile_, 3);
    Place(commonFile_, 4);
    struct Step {
        const char *name;
        std::string removeFirst;
        unsigned threads;
        std::string settingsPath;
    } const steps[] = {
        {"the current folder wins", "", 2, "Galvizer.xml"},
        {"then the per-user file", "Galvizer.xml", 3, userFile_},
        // Read from the all-users file, saved to the user's own.
        {"then the all-users file", userFile_, 4, userFile_},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        // Removals carry over: the third step runs with both earlier files gone.
        if (!step.removeFirst.empty())
            std::filesystem::remove(step.removeFirst);
        OptionsImpl impl;
        impl.Load(user_, common_);
        EXPECT_EQ(impl.threads, step.threads);
        // settingsPath is where Save will write: the relative name for the current folder's file,
        // otherwise the per-user file, even when the all-users file was read.
        EXPECT_EQ(impl.settingsPath, step.settingsPath);
    }
}

TEST_F(OptionsFileSearch, SavingWritesBackWhereTheFileWasFound)
{
    Place(userFile_, 4);
    Options options;
    options.Load(user_, common_);
    ASSERT_EQ(options.GetThreads(), 4u);
    options.SetThreads(9);
    options.Save();
    // Save writes to the per-user file Load found, with CR LF line endings.
    EXPECT_NE(ReadBytes(userFile_).find("<galvizer_options threads=\"9\">\r\n"), std::string::npos);

    Options again;
    again.Load(user_, common_);
    EXPECT_EQ(again.GetThreads(), 9u);
}

// The all-users file is every user's starting point: saving writes the per-user file (made
// with its folder when missing), which is read first from then on; the shared file stays.
TEST_F(OptionsFileSearch, SettingsOfAllUsersAreSavedToThePerUserFile)
{
    struct Case {
        const char *name;
        bool userFolderExists;
    } const cases[] = {{"per-user folder there", true}, {"per-user folder made", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without the per-user tree; in the second case not even the folder
        // exists, so Save must make it.
        std::filesystem::remove_all(user_);
        if (c.userFolderExists)
            std::filesystem::create_directories(user_ + "/Galvizer");
        Place(commonFile_, 4);
        const std::string shared = ReadBytes(commonFile_);
        Options options;
        options.Load(user_, common_);
        ASSERT_EQ(options.GetThreads(), 4u);
        options.SetThreads(9);
        options.Save();
        // The save leaves the shared file's bytes untouched.
        EXPECT_EQ(ReadBytes(commonFile_), shared);
        EXPECT_NE(ReadBytes(userFile_).find("<galvizer_options threads=\"9\">\r\n"), std::string::npos);

        Options again;
        again.Load(user_, common_);
        EXPECT_EQ(again.GetThreads(), 9u);
    }
}

// Without a per-user folder to save in, the all-users file is where saving is tried.
TEST_F(OptionsFileSearch, WithoutAPerUserFolderTheAllUsersFileIsKept)
{
    Place(commonFile_, 4);
    // A plain file where the per-user folder would be makes that folder impossible to create.
    WriteBytes(root_ + "/blocked", "a file where the per-user folder would be");
    OptionsImpl impl;
    impl.Load(root_ + "/blocked", common_);
    EXPECT_EQ(impl.threads, 4u);
    // With no per-user folder to save in, settingsPath keeps the all-users file that was read.
    EXPECT_EQ(impl.settingsPath, commonFile_);
    OptionsImpl none;
    // An empty per-user root behaves the same way.
    none.Load("", common_);
    EXPECT_EQ(none.threads, 4u);
    EXPECT_EQ(none.settingsPath, commonFile_);
}

TEST_F(OptionsFileSearch, FirstSaveCreatesThePerUserFile)
{
    // No settings file exists anywhere, so Load reads nothing and must not create one.
    std::filesystem::remove_all(user_ + "/Galvizer");
    Options options;
    options.Load(user_, common_);
    EXPECT_FALSE(std::filesystem::exists(userFile_));
    options.AddToHistory("/trip");
    options.Save();
    Options again;
    again.Load(user_, common_);
    // AddToHistory stores the folder with a slash appended, and Save and Load carry it through.
    EXPECT_EQ(again.GetLastFolder(), "/trip/");
}

TEST_F(OptionsFileSearch, AFileThatDoesNotReadIsNotPassedOver)
{
    // The first file that opens is the one; a damaged one does not give way to the next.
    WriteBytes("Galvizer.xml", "<galvizer_options threads=\"2\">");
    Place(userFile_, 3);
    Options options;
    options.SetThreads(8);
    options.Load(user_, common_);
    // The search stops at the damaged file and the read fails, so the per-user file's 3 is never
    // seen and the value set before Load stays.
    EXPECT_EQ(options.GetThreads(), 8u);
}

TEST_F(OptionsFileSearch, FailedLoadsLeaveEverySettingAsItWas)
{
    // Wrong roots, a bad number after good fields, and an unclosed element: each fails partway,
    // and nothing read before the failure is applied.
    const std::string documents[] = {
        "",
        "<galvizer_project />",
        "<galvizer_options threads=\"3\"><startup_folder path=\"/new\" />"
        "<output><thumbnail_default quality=\" 50\" /></output></galvizer_options>",
        "<galvizer_options threads=\"3\"><folder_history><folder path=\"/x\" /></folder_history><output>",
    };
    for (const auto &document : documents) {
        SCOPED_TRACE(document);
        WriteBytes("Galvizer.xml", document);
        Options options;
        options.SetThreads(5);
        options.SetStartupFolder("/start");
        options.AddToHistory("/old");
        options.SetThumbnailQuality(44);
        // Load handles these failures itself, since no exception reaches the test.
        options.Load(user_, common_);
        EXPECT_EQ(options.GetThreads(), 5u);
        // Setters append the slash too.
        EXPECT_EQ(options.GetStartupFolder(), "/start/");
        EXPECT_EQ(options.GetLastFolder(), "/old/");
        EXPECT_EQ(options.GetThumbnailQuality(), 44u);
    }
}

TEST_F(OptionsFileSearch, AFifoIsPassedOverWithoutWaiting)
{
    // Opening a FIFO for reading blocks until a writer appears; Load must skip it and go on to the
    // per-user file.
    ASSERT_TRUE(fifo_guard::MakeFifo(root_ + "/work/Galvizer.xml"));
    Place(userFile_, 3);
    Options options;
    // Fails if Load is still held up on the FIFO when the time runs out.
    EXPECT_TRUE(
        fifo_guard::FinishesWithin(root_ + "/work/Galvizer.xml", [&] { options.Load(user_, common_); }));
    EXPECT_EQ(options.GetThreads(), 3u);
}
