#include "engine/safe_save.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/options.h"
#include "engine/options_impl.h"
#include "engine/project_data.h"
#include "tests/engine/file_test_support.h"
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

TEST_F(SafeSave, FilesThatCannotBeWritten)
{
    std::filesystem::create_directory(root_ + "/folder");
    const std::string paths[] = {root_ + "/missing/file.xml", root_ + "/folder", ""};
    for (const auto &path : paths) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(ReplaceFileSafely(path, [](kelp::xml_ofstream &out) { WriteLines(out, 1); }));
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
             return ReplaceFileSafely(path, [](kelp::xml_ofstream &out) { WriteLines(out, 30); }) ? 1 : 0;
         }},
        {"helper, failing in the middle", 16384,
         [](const std::string &path) {
             return ReplaceFileSafely(path, [](kelp::xml_ofstream &out) { WriteLines(out, 20000); }) ? 1 : 0;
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
