/*
 * Tests the Options settings object through its getters and setters, and OptionsImpl, the record
 * underneath, through its fields, Load and LocateSettingsFile. Copies of an Options share one
 * settings record, so a change made through one copy is seen through the other. History can only
 * be read by visiting it with an InputHistoryFunctor, which the History helper collects into a
 * vector. The load tests run in a fresh temporary folder set as the current folder, because Load
 * looks for a settings file there before it turns to the per-user and common folders it is given.
 */
#include "engine/options.h"
#include "engine/options_impl.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Records each folder in the order ForEachHistoryEntry hands them over, which the tests below show
// is newest first.
class RecordingVisitor : public InputHistoryFunctor {
public:
    void operator()(const std::string &folder) override { folders.push_back(folder); }
    std::vector<std::string> folders;
};

// Returns the whole history as one vector, so a test can compare its contents and order in a
// single check.
std::vector<std::string> History(const Options &options)
{
    RecordingVisitor visitor;
    options.ForEachHistoryEntry(visitor);
    return visitor.folders;
}

using Folders = std::vector<std::string>;

} // namespace

TEST(Options, Defaults)
{
    const Options options;
    EXPECT_EQ(options.GetThreads(), 1u);
    EXPECT_EQ(options.GetStartupFolder(), "");
    EXPECT_FALSE(options.GetUseLast());
    // A maximum of 0 means the history has no limit, as LoweringTheMaximumCutsAtOnce shows with
    // three entries kept.
    EXPECT_EQ(options.GetHistoryMaxSize(), 0u);
    EXPECT_EQ(options.GetLastFolder(), "");
    EXPECT_EQ(options.GetOutputRoot(), "");
    EXPECT_FALSE(options.GetKeepInSource());
    EXPECT_EQ(options.GetThumbnailMax(), 100u);
    EXPECT_EQ(options.GetThumbnailQuality(), 30u);
    EXPECT_EQ(options.GetFullscreenMax(), 640u);
    EXPECT_EQ(options.GetFullscreenQuality(), 90u);

    const OptionsImpl impl;
    // Until Load runs, the settings path is the bare file name, which resolves against the current
    // folder.
    EXPECT_EQ(impl.settingsPath, "Galvizer.xml");
    EXPECT_FALSE(impl.input.recurse);
    EXPECT_TRUE(impl.output.thumbnail.custom.empty());
    EXPECT_TRUE(impl.output.fullscreen.custom.empty());
}

TEST(Options, ThreadCountZeroIsIgnored)
{
    Options options;
    options.SetThreads(3);
    EXPECT_EQ(options.GetThreads(), 3u);
    // A count of 0 is ignored and the earlier 3 stays, so this setter never lets the thread count
    // drop to zero.
    options.SetThreads(0);
    EXPECT_EQ(options.GetThreads(), 3u);
}

TEST(Options, SizesAndQualitiesAreStoredWithoutRangeCheck)
{
    Options options;
    // No clamping is done: a size of 0 and a quality of 250 come back exactly as given.
    options.SetThumbnailMax(0);
    options.SetThumbnailQuality(250);
    options.SetFullscreenMax(100000);
    options.SetFullscreenQuality(1);
    EXPECT_EQ(options.GetThumbnailMax(), 0u);
    EXPECT_EQ(options.GetThumbnailQuality(), 250u);
    EXPECT_EQ(options.GetFullscreenMax(), 100000u);
    EXPECT_EQ(options.GetFullscreenQuality(), 1u);
    options.SetUseLast(true);
    EXPECT_TRUE(options.GetUseLast());
}

TEST(Options, FolderSettersTrimAndAddSlash)
{
    struct Case {
        const char *name;
        const char *given;
        const char *stored;
    } const cases[] = {
        {"blanks around", "  /pics  ", "/pics/"},
        {"line ends and tabs", "\t/pics\r\n", "/pics/"},
        {"slash already there", "/pics/", "/pics/"},
        {"blanks only", " \t \n", ""},
        {"empty", "", ""},
        {"inner blanks kept", " /my pics ", "/my pics/"},
        {"backslash is an ordinary character", "/pics\\", "/pics\\/"},
    };
    // Both folder setters normalise the same way. Blanks, tabs, CR and LF are trimmed from both
    // ends, and one slash is appended unless the text already ends in one. Text that trims to
    // nothing stays empty with no slash. A backslash is not taken as a separator, so "/pics\\"
    // becomes "/pics\\/".
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Options options;
        options.SetStartupFolder(c.given);
        options.SetOutputRoot(c.given);
        EXPECT_EQ(options.GetStartupFolder(), c.stored);
        EXPECT_EQ(options.GetOutputRoot(), c.stored);
    }
}

TEST(Options, HandleCopiesShareTheSettings)
{
    Options first;
    // The copy shares the original's settings rather than holding its own: setting 4 threads
    // through second is read back through first.
    Options second = first;
    second.SetThreads(4);
    second.AddToHistory("/a");
    EXPECT_EQ(first.GetThreads(), 4u);
    // History entries are stored normalised: "/a" is kept as "/a/".
    EXPECT_EQ(first.GetLastFolder(), "/a/");
}

TEST(Options, ProcessWideObject)
{
    ASSERT_NE(GetOptions(), nullptr);
    // Each call returns the same object, and gOptions holds that same pointer.
    EXPECT_EQ(GetOptions(), GetOptions());
    EXPECT_EQ(gOptions, GetOptions());
}

TEST(OptionsHistory, AddNormalisesAndPutsNewestFirst)
{
    Options options;
    EXPECT_TRUE(options.AddToHistory("/A"));
    EXPECT_EQ(History(options), (Folders{"/A/"}));
    EXPECT_TRUE(options.AddToHistory(" /B/ "));
    // Returns true only for a folder not yet in the history. "/A/" matches the stored "/A/", so
    // the call returns false and moves it back to the front, giving A then B.
    EXPECT_FALSE(options.AddToHistory("/A/"));
    EXPECT_EQ(History(options), (Folders{"/A/", "/B/"}));
    EXPECT_EQ(options.GetLastFolder(), "/A/");
}

TEST(OptionsHistory, FoldersCompareWithCase)
{
    Options options;
    options.AddToHistory("/A/");
    // Folders are compared exactly, so "/a/" counts as new beside "/A/".
    EXPECT_TRUE(options.AddToHistory("/a/"));
    EXPECT_EQ(History(options), (Folders{"/a/", "/A/"}));
}

TEST(OptionsHistory, MaximumSize)
{
    struct Case {
        const char *name;
        const char *added;
        bool isNew;
        Folders after;
    } const cases[] = {
        {"a new folder drops the oldest", "/C/", true, {"/C/", "/B/"}},
        {"a known folder moves to the front", "/A/", false, {"/A/", "/B/"}},
        {"the newest again changes nothing", "/B/", false, {"/B/", "/A/"}},
    };
    // Each case starts from B, A with a maximum of 2. Adding "/C/" evicts the oldest, "/A/".
    // Re-adding "/A/" only moves it to the front. Re-adding "/B/", already at the front, leaves
    // the order as it was.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Options options;
        options.SetHistoryMaxSize(2);
        options.AddToHistory("/A/");
        options.AddToHistory("/B/");
        EXPECT_EQ(options.AddToHistory(c.added), c.isNew);
        EXPECT_EQ(History(options), c.after);
    }
}

TEST(OptionsHistory, LoweringTheMaximumCutsAtOnce)
{
    Options options;
    options.AddToHistory("/A/");
    options.AddToHistory("/B/");
    options.AddToHistory("/C/");
    EXPECT_EQ(History(options), (Folders{"/C/", "/B/", "/A/"})); // 0: unlimited
    // Lowering the maximum to 1 trims the stored entries at once and keeps the newest. Setting 0
    // (no limit) afterwards does not bring the dropped entries back.
    options.SetHistoryMaxSize(1);
    EXPECT_EQ(History(options), (Folders{"/C/"}));
    options.SetHistoryMaxSize(0);
    EXPECT_EQ(History(options), (Folders{"/C/"}));
    EXPECT_EQ(options.GetHistoryMaxSize(), 0u);
}

TEST(OptionsHistory, EmptyHistory)
{
    const Options options;
    EXPECT_EQ(options.GetLastFolder(), "");
    EXPECT_TRUE(History(options).empty());
}

// Loading reads "Galvizer.xml" in the current folder first, so each test runs in a folder of its own.
class OptionsLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The current folder becomes a "work" subfolder, so that a Galvizer.xml written by a test
        // is the one Load finds. The "user" and "common" folders stand in for the two data folders
        // passed to Load.
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path().toStdString();
        previous_ = std::filesystem::current_path();
        std::filesystem::create_directory(root_ + "/work");
        std::filesystem::current_path(root_ + "/work");
        user_ = root_ + "/user";
        common_ = root_ + "/common";
        std::filesystem::create_directory(user_);
        std::filesystem::create_directory(common_);
    }
    // Restores the earlier current folder before dir_ removes the temporary tree.
    void TearDown() override { std::filesystem::current_path(previous_); }

    // Settings that differ from the defaults in every getter.
    static void Customise(Options &options)
    {
        // Every value differs from its default, so a setting that survives a load can be told
        // apart from one that was reset.
        options.SetThreads(5);
        options.SetStartupFolder("/start");
        options.SetUseLast(true);
        options.SetHistoryMaxSize(7);
        options.AddToHistory("/old");
        options.AddToHistory("/new");
        options.SetOutputRoot("/out");
        options.SetThumbnailMax(150);
        options.SetThumbnailQuality(40);
        options.SetFullscreenMax(800);
        options.SetFullscreenQuality(75);
    }
    static void ExpectCustomised(const Options &options)
    {
        EXPECT_EQ(options.GetThreads(), 5u);
        EXPECT_EQ(options.GetStartupFolder(), "/start/");
        EXPECT_TRUE(options.GetUseLast());
        EXPECT_EQ(options.GetHistoryMaxSize(), 7u);
        EXPECT_EQ(History(options), (Folders{"/new/", "/old/"}));
        EXPECT_EQ(options.GetOutputRoot(), "/out/");
        EXPECT_EQ(options.GetThumbnailMax(), 150u);
        EXPECT_EQ(options.GetThumbnailQuality(), 40u);
        EXPECT_EQ(options.GetFullscreenMax(), 800u);
        EXPECT_EQ(options.GetFullscreenQuality(), 75u);
    }

    QTemporaryDir dir_;
    std::string root_;
    std::string user_;
    std::string common_;
    std::filesystem::path previous_;
};

TEST_F(OptionsLoad, NoFileAnywherePreparesThePerUserFolder)
{
    OptionsImpl impl;
    impl.Load(user_, common_);
    // With no file in the current, user or common folder, Load points settingsPath at the per-user
    // location and creates its Galvizer folder, but writes no file.
    EXPECT_EQ(impl.settingsPath, user_ + "/Galvizer/Galvizer.xml");
    EXPECT_TRUE(std::filesystem::is_directory(user_ + "/Galvizer"));
    EXPECT_FALSE(std::filesystem::exists(impl.settingsPath)); // written by the first save only
    EXPECT_FALSE(std::filesystem::exists(common_ + "/Galvizer"));
    EXPECT_EQ(impl.threads, 1u);
    EXPECT_TRUE(impl.input.history.empty());

    // The folder existing already is no failure.
    OptionsImpl again;
    again.Load(user_, common_);
    EXPECT_EQ(again.settingsPath, user_ + "/Galvizer/Galvizer.xml");
}

TEST_F(OptionsLoad, NoFileAndNoPerUserFolderKeepsTheLastLocationTried)
{
    OptionsImpl impl;
    // An empty user folder moves the path to the common location, and nothing is created there.
    // With both folders empty, the path is built on an empty prefix: "/Galvizer/Galvizer.xml".
    impl.Load("", common_);
    EXPECT_EQ(impl.settingsPath, common_ + "/Galvizer/Galvizer.xml");
    EXPECT_FALSE(std::filesystem::exists(common_ + "/Galvizer"));

    OptionsImpl neither;
    neither.Load("", "");
    EXPECT_EQ(neither.settingsPath, "/Galvizer/Galvizer.xml");
}

TEST_F(OptionsLoad, AFolderNamedLikeTheFileIsPassedOver)
{
    // A directory with the settings file's name, in the current folder, is not taken as the
    // settings file.
    std::filesystem::create_directory("Galvizer.xml");
    OptionsImpl impl;
    impl.Load(user_, common_);
    EXPECT_EQ(impl.settingsPath, user_ + "/Galvizer/Galvizer.xml");
}

TEST_F(OptionsLoad, MissingConfigurationFolderIsCreated)
{
    OptionsImpl impl;
    // Missing parent folders, such as ".config" here, are created along with the Galvizer folder.
    impl.LocateSettingsFile(root_ + "/missing/.config");
    EXPECT_EQ(impl.settingsPath, root_ + "/missing/.config/Galvizer/Galvizer.xml");
    EXPECT_TRUE(std::filesystem::is_directory(root_ + "/missing/.config/Galvizer"));
}

TEST_F(OptionsLoad, SettingsFolderThatCannotBeCreated)
{
    // A plain file named Galvizer blocks creating the folder. LocateSettingsFile then throws
    // XDirectoryError and leaves settingsPath at its default. Options::Load does not pass the
    // failure on, and it keeps the customised settings.
    std::ofstream(user_ + "/Galvizer") << "a file where the folder should be";
    struct Case {
        const char *name;
        std::string appData;
    } const cases[] = {
        {"a file in the way", user_},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OptionsImpl impl;
        EXPECT_THROW(impl.LocateSettingsFile(c.appData), XDirectoryError);
        EXPECT_EQ(impl.settingsPath, "Galvizer.xml");

        Options options;
        Customise(options);
        options.Load(c.appData, common_);
        ExpectCustomised(options);
    }
}

TEST_F(OptionsLoad, FileThatCannotBeReadLeavesTheSettingsAsTheyWere)
{
    struct Case {
        const char *name;
        const char *content;
    } const cases[] = {
        {"empty file", ""},
        {"wrong root", "<?xml version=\"1.0\" ?>\n<galvizer_project>\n</galvizer_project>\n"},
        {"not well formed", "<galvizer_options threads=\"2\"><output>"},
        {"number that is not a number", "<galvizer_options threads=\"two\" />"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the file in the current folder. An empty file, a wrong root
        // element, malformed XML or a non-numeric attribute all leave every earlier setting in
        // place.
        std::ofstream("Galvizer.xml", std::ios::binary | std::ios::trunc) << c.content;
        Options options;
        Customise(options);
        options.Load(user_, common_);
        ExpectCustomised(options);
    }
}

TEST_F(OptionsLoad, NoFileAdoptsTheDefaults)
{
    // Loading builds fresh settings and adopts them when it succeeds, finding no file included.
    Options options;
    Customise(options);
    // Finding no file counts as success, so the customised values are replaced by the defaults.
    options.Load(user_, common_);
    EXPECT_EQ(options.GetThreads(), 1u);
    EXPECT_EQ(options.GetStartupFolder(), "");
    EXPECT_FALSE(options.GetUseLast());
    EXPECT_EQ(options.GetHistoryMaxSize(), 0u);
    EXPECT_TRUE(History(options).empty());
    EXPECT_EQ(options.GetOutputRoot(), "");
    EXPECT_EQ(options.GetThumbnailMax(), 100u);
    EXPECT_EQ(options.GetFullscreenQuality(), 90u);
    EXPECT_TRUE(std::filesystem::is_directory(user_ + "/Galvizer"));
}
