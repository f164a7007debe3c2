#include "engine/safe_save.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>

#include <grp.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/galvHtmlWriter.h"
#include "engine/options.h"
#include "engine/options_impl.h"
#include "engine/picture_library.h"
#include "engine/project_data.h"
#include "engine/project_data_impl.h"
#include "engine/string_utils.h"
#include "tests/engine/file_test_support.h"
#include "tests/support/fifo_guard.h"
#include "kelp/code/xml_writer.h"

using file_test::FolderEntries;
using file_test::ReadBytes;
using file_test::WriteBytes;

namespace {

const std::string kOld = "old contents\r\n";

// Runs the work in a child process, so that limits and a changed user do not reach this one;
// the work's result is the child's exit status (0 for success).
int InChild(const std::function<int()> &work)
{
    const pid_t child = ::fork();
    if (child == 0) {
        int status = 100;
        try {
            status = work();
        } catch (...) {
            status = 101;
        }
        ::_exit(status);
    }
    int status = -1;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

mode_t ModeOf(const std::string &path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

void WriteLines(kelp::xml_ofstream &out, unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
        out << "line " << std::to_string(i) << "\n";
}

class SafeSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path().toStdString();
        file_ = root_ + "/file.xml";
    }

    QTemporaryDir dir_;
    std::string root_;
    std::string file_;
};

} // namespace

TEST_F(SafeSave, ReplacesTheFileAndKeepsItsPermissions)
{
    WriteBytes(file_, kOld);
    ::chmod(file_.c_str(), 0640);
    EXPECT_TRUE(ReplaceFileSafely(file_, [](kelp::xml_ofstream &out) { WriteLines(out, 2); }));
    EXPECT_EQ(ReadBytes(file_), "line 0\r\nline 1\r\n");
    EXPECT_EQ(ModeOf(file_), 0640u);
    EXPECT_EQ(FolderEntries(root_), (std::set<std::string>{"file.xml"}));
}

TEST_F(SafeSave, ANewFileGetsTheUsualPermissions)
{
    const mode_t mask = ::umask(022);
    EXPECT_TRUE(ReplaceFileSafely(file_, [](kelp::xml_ofstream &out) { WriteLines(out, 1); }));
    ::umask(mask);
    EXPECT_EQ(ReadBytes(file_), "line 0\r\n");
    EXPECT_EQ(ModeOf(file_), 0644u);
}

TEST_F(SafeSave, ALinkStaysALink)
{
    std::filesystem::create_directory(root_ + "/real");
    WriteBytes(root_ + "/real/target.xml", kOld);
    std::filesystem::create_symlink("real/target.xml", file_);
    EXPECT_TRUE(ReplaceFileSafely(file_, [](kelp::xml_ofstream &out) { WriteLines(out, 1); }));
    EXPECT_TRUE(std::filesystem::is_symlink(file_));
    EXPECT_EQ(ReadBytes(root_ + "/real/target.xml"), "line 0\r\n");
    EXPECT_EQ(FolderEntries(root_ + "/real"), (std::set<std::string>{"target.xml"}));
}

TEST_F(SafeSave, AWriterThatThrowsLeavesTheOldFile)
{
    WriteBytes(file_, kOld);
    EXPECT_THROW(ReplaceFileSafely(file_,
                                   [](kelp::xml_ofstream &out) {
                                       WriteLines(out, 3);
                                       throw std::runtime_error("stop");
                                   }),
                 std::runtime_error);
    EXPECT_EQ(ReadBytes(file_), kOld);
    EXPECT_EQ(FolderEntries(root_), (std::set<std::string>{"file.xml"}));
}

// errno says why, as the caller tells the user.
TEST_F(SafeSave, FilesThatCannotBeWritten)
{
    std::filesystem::create_directory(root_ + "/folder");
    const struct {
        std::string path;
        int error;
    } rows[] = {{root_ + "/missing/file.xml", ENOENT}, {root_ + "/folder", EISDIR}, {"", ENOENT}};
    for (const auto &[path, error] : rows) {
        SCOPED_TRACE(path);
        errno = 0;
        EXPECT_FALSE(ReplaceFileSafely(path, [](kelp::xml_ofstream &out) { WriteLines(out, 1); }));
        EXPECT_EQ(errno, error);
        EXPECT_EQ(FolderEntries(root_), (std::set<std::string>{"folder"}));
        EXPECT_TRUE(std::filesystem::is_empty(root_ + "/folder"));
    }
}

// A read-only file in a folder that may be written to: renaming over it would succeed, but the
// file is not this user's to replace. Root may write anything, so the child runs as nobody.
TEST_F(SafeSave, AReadOnlyFileIsRefused)
{
    WriteBytes(file_, kOld);
    ::chmod(file_.c_str(), 0444);
    ::chmod(root_.c_str(), 0777);
    const int status = InChild([&] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            return 1;
        if (ReplaceFileSafely(file_, [](kelp::xml_ofstream &out) { WriteLines(out, 1); }))
            return 2;
        if (errno != EACCES)
            return 4;
        OptionsImpl settings;
        settings.settingsPath = file_;
        try {
            settings.Save();
            return 3;
        } catch (const XOutputError &) {
        }
        return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadBytes(file_), kOld);
    EXPECT_EQ(FolderEntries(root_), (std::set<std::string>{"file.xml"}));
}

// The disk fills up while saving: a file-size limit makes writes beyond it fail (SIGXFSZ
// ignored, so the write reports EFBIG instead of ending the process).
TEST_F(SafeSave, AWriteThatFailsPartWayLeavesTheOldFile)
{
    struct Case {
        const char *name;
        rlim_t limit;
        std::function<int(const std::string &)> save; // 0 when the failure was reported as it should be
    } const cases[] = {
        {"helper, failing at the close", 100,
         [](const std::string &path) {
             if (ReplaceFileSafely(path, [](kelp::xml_ofstream &out) { WriteLines(out, 30); }))
                 return 1;
             return errno == EFBIG ? 0 : 3;
         }},
        {"helper, failing in the middle", 16384,
         [](const std::string &path) {
             if (ReplaceFileSafely(path, [](kelp::xml_ofstream &out) { WriteLines(out, 20000); }))
                 return 1;
             return errno == EFBIG ? 0 : 3;
         }},
        {"settings", 200,
         [](const std::string &path) {
             OptionsImpl settings;
             settings.settingsPath = path;
             try {
                 settings.Save();
             } catch (const XOutputError &) {
                 return 0;
             }
             return 1;
         }},
        {"project", 16384,
         [](const std::string &path) {
             ProjectData project;
             for (int i = 0; i < 2000; ++i)
                 project.FindOrAddPicture("/pictures/trip/IMG_" + std::to_string(i) + ".jpg");
             try {
                 project.SaveProjectAs(path);
             } catch (int error) {
                 return error == -1 && project.IsModified() ? 0 : 2;
             }
             return 1;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(file_, kOld);
        const int status = InChild([&] {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{c.limit, c.limit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return 10;
            return c.save(file_);
        });
        EXPECT_EQ(status, 0);
        const std::string after = ReadBytes(file_);
        EXPECT_TRUE(after == kOld) << "the file now holds " << after.size() << " bytes";
        EXPECT_EQ(FolderEntries(root_), (std::set<std::string>{"file.xml"}));
    }
}

namespace {

// Runs the work in a child as the user nobody (without root's groups), which may write the
// test's folder only where the test allows it.
int AsNobody(const std::function<int()> &work)
{
    return InChild([&] {
        if (::geteuid() == 0
            && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            return 90;
        return work();
    });
}

struct Owner {
    uid_t uid;
    gid_t gid;
    bool operator==(const Owner &) const = default;
};

Owner OwnerOf(const std::string &path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    return {info.st_uid, info.st_gid};
}

const auto kTwoLines = [](kelp::xml_ofstream &out) { WriteLines(out, 2); };
const std::string kNew = "line 0\r\nline 1\r\n";

} // namespace

// A file the user may write in a folder the user may not: written in place, as a plain save would.
TEST_F(SafeSave, AWritableFileInAFolderThatIsNotIsWrittenInPlace)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    const std::string folder = root_ + "/shared";
    std::filesystem::create_directory(folder);
    const std::string file = folder + "/file.xml";
    WriteBytes(file, kOld);
    ::chmod(file.c_str(), 0666);
    ::chmod(folder.c_str(), 0755);
    ::chmod(root_.c_str(), 0755);
    EXPECT_EQ(AsNobody([&] { return ReplaceFileSafely(file, kTwoLines) ? 0 : 1; }), 0);
    EXPECT_EQ(ReadBytes(file), kNew);
    EXPECT_EQ(OwnerOf(file), (Owner{0, 0}));
    EXPECT_EQ(ModeOf(file), 0666u);
    EXPECT_EQ(FolderEntries(folder), (std::set<std::string>{"file.xml"}));

    // Part way full: the old contents come back.
    WriteBytes(file, kOld);
    const int status = AsNobody([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 10;
        return ReplaceFileSafely(file, [](kelp::xml_ofstream &out) { WriteLines(out, 30); }) ? 1 : 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadBytes(file), kOld);
    EXPECT_EQ(FolderEntries(folder), (std::set<std::string>{"file.xml"}));

    // A writer that throws: the old contents come back too.
    EXPECT_EQ(AsNobody([&] {
                  try {
                      ReplaceFileSafely(file, [](kelp::xml_ofstream &out) {
                          WriteLines(out, 3);
                          throw std::runtime_error("stop");
                      });
                  } catch (const std::runtime_error &) {
                      return 0;
                  }
                  return 1;
              }),
              0);
    EXPECT_EQ(ReadBytes(file), kOld);

    // A new file there cannot be made, as a plain save could not.
    EXPECT_EQ(AsNobody([&] { return ReplaceFileSafely(folder + "/new.xml", kTwoLines) ? 1 : 0; }), 0);
    EXPECT_EQ(FolderEntries(folder), (std::set<std::string>{"file.xml"}));
}

// Saving keeps the file's owner, group and mode: root saving a user's file, and a group member
// saving a shared file (written in place, since the replace would make it the member's).
TEST_F(SafeSave, OwnerGroupAndModeAreKept)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to own files as another user";
    ::chmod(root_.c_str(), 0777);
    const struct {
        const char *name;
        Owner owner;
        mode_t mode;
        bool asNobody;
    } cases[] = {
        {"root saves a user's file", {65534, 65534}, 0640, false},
        {"a group member saves a shared file", {0, 65534}, 0664, true},
        {"set-group-id bit", {65534, 65534}, 02640, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(file_, kOld);
        ASSERT_EQ(::chown(file_.c_str(), c.owner.uid, c.owner.gid), 0);
        ASSERT_EQ(::chmod(file_.c_str(), c.mode), 0);
        const auto save = [&] { return ReplaceFileSafely(file_, kTwoLines) ? 0 : 1; };
        EXPECT_EQ(c.asNobody ? AsNobody(save) : save(), 0);
        EXPECT_EQ(ReadBytes(file_), kNew);
        EXPECT_EQ(OwnerOf(file_), c.owner);
        EXPECT_EQ(ModeOf(file_), c.mode);
        EXPECT_EQ(FolderEntries(root_), (std::set<std::string>{"file.xml"}));
    }
}

// Names a plain save handles: one too long to add a suffix to, a link to a file not there yet,
// a file with a second hard link.
TEST_F(SafeSave, NamesAPlainSaveHandles)
{
    const std::string longName = std::string(250, 'n') + ".xml";
    const std::string longPath = root_ + "/" + longName;
    WriteBytes(longPath, kOld);
    EXPECT_TRUE(ReplaceFileSafely(longPath, kTwoLines));
    EXPECT_EQ(ReadBytes(longPath), kNew);
    EXPECT_EQ(FolderEntries(root_), (std::set<std::string>{longName}));
    std::filesystem::remove(longPath);

    std::filesystem::create_directory(root_ + "/real");
    std::filesystem::create_symlink("real/new.xml", file_);
    EXPECT_TRUE(ReplaceFileSafely(file_, kTwoLines));
    EXPECT_TRUE(std::filesystem::is_symlink(file_)) << "the link stays a link";
    EXPECT_EQ(ReadBytes(root_ + "/real/new.xml"), kNew);
    EXPECT_EQ(FolderEntries(root_ + "/real"), (std::set<std::string>{"new.xml"}));
    std::filesystem::remove(file_);

    WriteBytes(file_, kOld);
    std::filesystem::create_hard_link(file_, root_ + "/second.xml");
    EXPECT_TRUE(ReplaceFileSafely(file_, kTwoLines));
    EXPECT_EQ(ReadBytes(root_ + "/second.xml"), kNew) << "both names still show one file";
    EXPECT_EQ(std::filesystem::hard_link_count(file_), 2u);
}

// Links that a plain open cannot follow fail, and nothing replaces them.
TEST_F(SafeSave, LinkLoopsFailAsAPlainOpenWould)
{
    std::filesystem::create_symlink("file.xml", file_);
    std::filesystem::create_symlink("b.xml", root_ + "/a.xml");
    std::filesystem::create_symlink("a.xml", root_ + "/b.xml");
    for (const std::string &path : {file_, root_ + "/a.xml"}) {
        SCOPED_TRACE(path);
        errno = 0;
        EXPECT_FALSE(ReplaceFileSafely(path, kTwoLines));
        EXPECT_EQ(errno, ELOOP);
        EXPECT_TRUE(std::filesystem::is_symlink(path));
        EXPECT_EQ(FolderEntries(root_), (std::set<std::string>{"file.xml", "a.xml", "b.xml"}));
    }
    OptionsImpl settings;
    settings.settingsPath = file_;
    EXPECT_THROW(settings.Save(), XOutputError);
}

// --- new files, as the album's outputs are written ---

struct NewFileCase {
    const char *name;
    std::function<void(const std::string &root, const std::string &file)> make; // what holds the name
    bool fills;                                                                 // the fill succeeds
    bool written; // the answer, and the file then holds the new contents
};

class NewFile : public SafeSave, public ::testing::WithParamInterface<NewFileCase> {};

TEST_P(NewFile, TakesTheNameWithoutTouchingWhatItLedTo)
{
    const NewFileCase &c = GetParam();
    std::filesystem::create_directory(root_ + "/elsewhere");
    WriteBytes(root_ + "/elsewhere/user.xml", kOld);
    c.make(root_, file_);
    const bool wasFifo = std::filesystem::is_fifo(std::filesystem::symlink_status(file_));

    bool written = !c.written;
    EXPECT_TRUE(fifo_guard::FinishesWithin(file_, [&] {
        written = WriteNewFile(file_, [&c](int fd) {
            EXPECT_TRUE(WriteWhole(fd, "new"));
            return c.fills;
        });
    }));

    EXPECT_EQ(written, c.written);
    EXPECT_EQ(ReadBytes(root_ + "/elsewhere/user.xml"), kOld) << "the file elsewhere is untouched";
    EXPECT_EQ(FolderEntries(root_ + "/elsewhere"), (std::set<std::string>{"user.xml"}));
    EXPECT_EQ(FolderEntries(root_), (std::set<std::string>{"elsewhere", "file.xml"}))
        << "no temporary file is left";
    if (c.written) {
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file_)));
        EXPECT_EQ(ReadBytes(file_), "new");
    }
    EXPECT_EQ(std::filesystem::is_fifo(std::filesystem::symlink_status(file_)), wasFifo);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NewFile,
    ::testing::Values(
        NewFileCase{"NothingThere", [](const std::string &, const std::string &) {}, true, true},
        NewFileCase{"AFile", [](const std::string &, const std::string &f) { WriteBytes(f, kOld); }, true,
                    true},
        NewFileCase{"ALinkToAFileElsewhere",
                    [](const std::string &r, const std::string &f) {
                        std::filesystem::create_symlink(r + "/elsewhere/user.xml", f);
                    },
                    true, true},
        NewFileCase{"ALinkToNothing",
                    [](const std::string &r, const std::string &f) {
                        std::filesystem::create_symlink(r + "/elsewhere/missing.xml", f);
                    },
                    true, true},
        NewFileCase{"AHardLinkOfAFileElsewhere",
                    [](const std::string &r, const std::string &f) {
                        std::filesystem::create_hard_link(r + "/elsewhere/user.xml", f);
                    },
                    true, true},
        NewFileCase{"AFifo",
                    [](const std::string &, const std::string &f) { ASSERT_TRUE(fifo_guard::MakeFifo(f)); },
                    true, false},
        NewFileCase{"AFolder",
                    [](const std::string &, const std::string &f) { std::filesystem::create_directory(f); },
                    true, false},
        NewFileCase{"AFillThatFailsOverALink",
                    [](const std::string &r, const std::string &f) {
                        std::filesystem::create_symlink(r + "/elsewhere/user.xml", f);
                    },
                    false, false}),
    [](const auto &info) { return std::string(info.param.name); });

// --- a link raced in for a temporary file, as someone who may write to a shared output folder could ---

namespace {

// Swaps a link in for every temporary file that appears in the folder, the moment inotify tells
// of it; the links lead to each of the targets in turn. Stops when told or after ten seconds,
// whichever comes first.
class LinkRacer {
public:
    LinkRacer(const std::string &folder, std::vector<std::string> targets)
        : folder_(folder), targets_(std::move(targets)), inotify_(::inotify_init1(IN_CLOEXEC))
    {
        if (inotify_ >= 0 && ::inotify_add_watch(inotify_, folder.c_str(), IN_CREATE) >= 0)
            thread_ = std::thread([this] { Run(); });
    }
    ~LinkRacer()
    {
        Stop();
        if (inotify_ >= 0)
            ::close(inotify_);
    }
    LinkRacer(const LinkRacer &) = delete;
    LinkRacer &operator=(const LinkRacer &) = delete;

    bool Watching() const { return thread_.joinable(); }

    // Answers how many links it swapped in.
    int Stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        return swaps_;
    }

private:
    void Run()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        alignas(inotify_event) char buffer[4096];
        while (!stop_ && std::chrono::steady_clock::now() < end) {
            pollfd ready{inotify_, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0)
                continue;
            const ssize_t size = ::read(inotify_, buffer, sizeof buffer);
            for (ssize_t at = 0; at < size;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->len > 0 && std::string(event->name).rfind(".galvizer-", 0) == 0)
                    Swap(folder_ + "/" + event->name);
            }
        }
    }

    // Only a regular file is swapped: a link of this racer's own shows up as a new name too.
    void Swap(const std::string &name)
    {
        struct stat info {};
        if (::lstat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::unlink(name.c_str()) == 0
            && ::symlink(targets_[swaps_ % targets_.size()].c_str(), name.c_str()) == 0)
            ++swaps_;
    }

    const std::string folder_;
    const std::vector<std::string> targets_;
    const int inotify_;
    std::atomic<bool> stop_{false};
    std::atomic<int> swaps_{0};
    std::thread thread_;
};

} // namespace

// Files written many times while the racer swaps links in for their temporary files: the
// album's three kinds (a JPEG, the pages, a copied style file), a project and the settings.
// Nothing outside the album's folder is ever written, not even by a later save that would
// follow a link left in a saved file's place. A save the racer spoils may fail; that is not
// looked at here.
struct RaceCase {
    const char *name;
    std::function<void(const std::string &root, const std::string &album)> save; // one round
};

void PrintTo(const RaceCase &c, std::ostream *os) { *os << c.name; }

class RacedSave : public SafeSave, public ::testing::WithParamInterface<RaceCase> {};

TEST_P(RacedSave, ALinkRacedInForATemporaryFileIsNeverWrittenThrough)
{
    const std::string album = root_ + "/album";
    std::filesystem::create_directory(album);
    const std::string victim = root_ + "/user.xml";
    const std::string planted = root_ + "/planted";
    WriteBytes(victim, kOld);
    WriteBytes(root_ + "/style.css", std::string(256 * 1024, 'c'));

    LinkRacer racer(album, {victim, planted});
    ASSERT_TRUE(racer.Watching());
    for (int round = 0; round < 200; ++round)
        GetParam().save(root_, album);
    EXPECT_GT(racer.Stop(), 0) << "the racer never got in";
    EXPECT_TRUE(ReadBytes(victim) == kOld) << "the user's file was written through a link";
    EXPECT_EQ(FolderEntries(root_), (std::set<std::string>{"album", "style.css", "user.xml"}))
        << "nothing was planted beside the album";
}

void SaveAlbumFiles(const std::string &root, const std::string &album)
{
    std::unique_ptr<FIBITMAP, decltype(&FreeImage_Unload)> bitmap(FreeImage_Allocate(64, 64, 24),
                                                                  FreeImage_Unload);
    ASSERT_TRUE(bitmap);
    auto picture = boost::make_shared<PictureRecord>(root + "/a.jpg");
    picture->present = true;
    picture->processedOk = true;
    picture->pageName = "page_a.html";
    const std::vector<PictureRecordPtr> pictures{picture};
    PictureLibrary::SaveJpeg(bitmap.get(), album + "/a.jpg", 90);
    CopyFileBinary(root + "/style.css", album + "/galvizer.css");
    try {
        GalvHtmlWriter writer(album + "/index.html");
        writer.Write("Title", "Heading", "Description", pictures.begin(), pictures.end(), 100);
    } catch (int) {
    }
}

void SaveProject(const std::string &, const std::string &album)
{
    ProjectDataImpl project;
    project.title = std::string(2000, 't'); // long enough to be written in more than one go
    try {
        project.Save(album + "/album.gproj");
    } catch (int) {
    }
}

void SaveSettings(const std::string &, const std::string &album)
{
    OptionsImpl settings;
    settings.settingsPath = album + "/Galvizer.xml";
    settings.input.history.assign(200, "/pictures/somewhere/");
    try {
        settings.Save();
    } catch (const XOutputError &) {
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RacedSave,
                         ::testing::Values(RaceCase{"AlbumFiles", SaveAlbumFiles},
                                           RaceCase{"Project", SaveProject},
                                           RaceCase{"Settings", SaveSettings}),
                         [](const auto &info) { return std::string(info.param.name); });

// --- a link given the temporary file's inode number once the save no longer holds it ---

namespace {

// Takes the temporary file's name away the moment the save starts to fill it (the save writes on
// through its descriptor), then makes links at that name, one after another, until one carries
// the file's device and inode number: ext4 hands a freed number out again at once, and such a
// link passes any check by that number. Stops at that link, when told, or after ten seconds.
class NumberRacer {
public:
    explicit NumberRacer(std::string linkTarget) : linkTarget_(std::move(linkTarget)) {}
    ~NumberRacer() { Stop(); }
    NumberRacer(const NumberRacer &) = delete;
    NumberRacer &operator=(const NumberRacer &) = delete;

    // From the fill, which goes on once the first link is made, so that the race is on while the
    // save ends; only a temporary file is raced, the file itself when it is written in place not.
    void Race(int fd)
    {
        std::error_code error;
        const std::filesystem::path name =
            std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
        struct stat made {};
        if (thread_.joinable() || error || name.filename().string().rfind(".galvizer-", 0) != 0
            || ::fstat(fd, &made) != 0 || ::unlink(name.c_str()) != 0)
            return;
        name_ = name.string();
        thread_ = std::thread([this, made] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!stop_ && std::chrono::steady_clock::now() < end) {
                if (::symlink(linkTarget_.c_str(), name_.c_str()) != 0)
                    continue;
                ++links_;
                struct stat link {};
                if (::lstat(name_.c_str(), &link) == 0 && link.st_dev == made.st_dev
                    && link.st_ino == made.st_ino)
                    return; // left for the save to find
                ::unlink(name_.c_str());
            }
        });
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (links_ == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
    }

    // Answers how many links it made; a link of its own still at the name goes.
    int Stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        std::error_code error;
        if (!name_.empty() && std::filesystem::is_symlink(std::filesystem::symlink_status(name_, error)))
            ::unlink(name_.c_str());
        return links_;
    }

private:
    const std::string linkTarget_;
    std::string name_;
    std::atomic<bool> stop_{false};
    std::atomic<int> links_{0};
    std::thread thread_;
};

struct NumberRaceCase {
    const char *name;
    std::function<bool(const std::string &path, const std::function<bool(int fd)> &fill)> save;
};

void PrintTo(const NumberRaceCase &c, std::ostream *os) { *os << c.name; }

class NumberRacedSave : public SafeSave, public ::testing::WithParamInterface<NumberRaceCase> {};

} // namespace

// Saves of the settings and project files (ReplaceFileWith) and of the album's files
// (WriteNewFile), each raced; a save the racer spoils may fail, but the file's name never ends up
// a link, which a later save would follow.
TEST_P(NumberRacedSave, ALinkCarryingTheFilesNumberNeverTakesItsName)
{
    const std::string victim = root_ + "/victim";
    WriteBytes(victim, kOld);
    WriteBytes(file_, kOld);
    int links = 0;
    for (int round = 0; round < 300; ++round) {
        NumberRacer racer(victim);
        const bool saved = GetParam().save(file_, [&racer](int fd) {
            racer.Race(fd);
            return WriteWhole(fd, "new contents\r\n");
        });
        links += racer.Stop();
        ASSERT_FALSE(std::filesystem::is_symlink(file_))
            << "round " << round << ": a link took the file's name, and the save answered " << saved;
    }
    EXPECT_GT(links, 0) << "the racer never got in";
    EXPECT_EQ(ReadBytes(victim), kOld);
    EXPECT_EQ(FolderEntries(root_), (std::set<std::string>{"file.xml", "victim"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, NumberRacedSave,
                         ::testing::Values(NumberRaceCase{"ReplaceFileWith", ReplaceFileWith},
                                           NumberRaceCase{"WriteNewFile", WriteNewFile}),
                         [](const auto &info) { return std::string(info.param.name); });
