/*
 * Checks the in-memory rules of ProjectData and the path index of ProjectDataImpl. The helpers set
 * up starting states: AddNumbered and Fill build projects, and FileNames reads back the album
 * order through the iterators. Most tests call SetModified(false) before the step under test, so
 * that IsModified shows whether that one step counts as a change. The ProjectDataImpl tests push
 * records straight into its pictures vector. They then call Reindex before any lookup, so that
 * FindOrAddPicture can search the list that was built by hand. The load and save tests here cover
 * only the paths where no project file is read or written.
 */
#include "engine/project_data.h"
#include "engine/project_data_impl.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// Walks PicturesBegin to PicturesEnd, so the result is the album order as bare file names without
// folders, e.g. "/pics/a.jpg" gives "a.jpg".
Names FileNames(const ProjectData &project)
{
    Names names;
    for (auto it = project.PicturesBegin(); it != project.PicturesEnd(); ++it)
        names.push_back((*it)->fileName);
    return names;
}

// A project holding /p/0.jpg ... /p/<count-1>.jpg in that order, not modified.
void AddNumbered(ProjectData &project, unsigned count)
{
    // Each new path is a change, so the flag is cleared afterwards; tests then start from an
    // unmodified project whose order is 0.jpg, 1.jpg and so on.
    for (unsigned i = 0; i < count; ++i)
        project.FindOrAddPicture("/p/" + std::to_string(i) + ".jpg");
    project.SetModified(false);
}

// Builds bare names to match AddNumbered's pictures, e.g. {2, 0} gives {"2.jpg", "0.jpg"}.
Names Numbered(std::initializer_list<int> order)
{
    Names names;
    for (int i : order)
        names.push_back(std::to_string(i) + ".jpg");
    return names;
}

// The values of a project that is new or was restarted by CreateProject or a failed open: no
// pictures, not modified, empty texts, sizes 100/30/1024/90. The input folder is left to each
// caller, because CreateProject sets it.
void ExpectEmptyDefaults(const ProjectData &project)
{
    EXPECT_EQ(project.GetPictureCount(), 0u);
    EXPECT_FALSE(project.IsModified());
    EXPECT_EQ(project.GetOutputFolder(true), "");
    EXPECT_EQ(project.GetTitle(), "");
    EXPECT_EQ(project.GetHeading(), "");
    EXPECT_EQ(project.GetDescription(), "");
    EXPECT_EQ(project.GetStyle(), "");
    EXPECT_EQ(project.GetTnMax(), 100u);
    EXPECT_EQ(project.GetTnQuality(), 30u);
    EXPECT_EQ(project.GetFullMax(), 1024u);
    EXPECT_EQ(project.GetFullQuality(), 90u);
}

// A project that differs from a new one everywhere, modified.
void Fill(ProjectData &project)
{
    // CreateProject resets everything, so it has to come before the setters; otherwise their
    // values would be lost.
    project.CreateProject("/pics");
    project.FindOrAddPicture("/pics/a.jpg");
    project.FindOrAddPicture("/pics/b.jpg");
    project.SetTitle("Trip");
    project.SetHeading("Heading");
    project.SetDescription("Text");
    project.SetStyle("dark");
    project.SetOutputFolder("/out");
    // Argument order is thumbnail max, thumbnail quality, full max, full quality, as the getters
    // in ChangesThatDoNotCount show.
    project.SetSizes(150, 40, 800, 75);
}

} // namespace

TEST(ProjectData, NewProject)
{
    const ProjectData project;
    ExpectEmptyDefaults(project);
    EXPECT_EQ(project.GetInputFolder(true), "");
    EXPECT_TRUE(project.PicturesBegin() == project.PicturesEnd());
}

// CreateProject on a filled project clears the pictures and every setting. It stores the folder
// trimmed, with a trailing slash added to a non-empty folder.
TEST(ProjectData, CreateProjectStartsAfresh)
{
    struct Case {
        const char *name;
        const char *folder;
        const char *stored;
    } const cases[] = {
        {"blanks around", "  /pics \t", "/pics/"},
        {"slash already there", "/pics/", "/pics/"},
        {"empty", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectData project;
        Fill(project);
        // Holds a shared pointer to the first record so that it can be checked after the reset.
        const PictureRecordPtr kept = project.GetPicture(0);
        project.CreateProject(c.folder);
        EXPECT_EQ(project.GetInputFolder(true), c.stored);
        ExpectEmptyDefaults(project);
        EXPECT_FALSE(project.SaveProject()); // no project file
        // A record still held elsewhere outlives the project that dropped it.
        EXPECT_EQ(kept->fileName, "a.jpg");
        // A new record for the same path shows that the path index was emptied along with the
        // list.
        EXPECT_NE(project.FindOrAddPicture("/pics/a.jpg"), kept);
    }
}

// The bool argument chooses whether the trailing slash is kept; an empty folder stays empty both
// ways.
TEST(ProjectData, FolderGetters)
{
    ProjectData project;
    project.CreateProject("/pics/");
    project.SetOutputFolder("/out/");
    EXPECT_EQ(project.GetInputFolder(true), "/pics/");
    EXPECT_EQ(project.GetInputFolder(false), "/pics");
    EXPECT_EQ(project.GetOutputFolder(true), "/out/");
    EXPECT_EQ(project.GetOutputFolder(false), "/out");
    project.CreateProject("");
    EXPECT_EQ(project.GetInputFolder(false), "");
    EXPECT_EQ(project.GetOutputFolder(false), "");
    // The root without its slash would be no folder.
    project.CreateProject("/");
    project.SetOutputFolder("/");
    EXPECT_EQ(project.GetInputFolder(false), "/");
    EXPECT_EQ(project.GetOutputFolder(false), "/");
}

// The setters normalise the given folder (trim, add a slash) and compare it exactly, with case, to
// the stored one. Only a difference sets the flag, e.g. "/pics" becomes "/pics/", which equals the
// stored folder, so there is no change.
TEST(ProjectData, FolderSettersStoreOnlyAChange)
{
    struct Case {
        const char *name;
        const char *before;
        const char *given;
        const char *stored;
        bool modified;
    } const cases[] = {
        {"same folder without slash", "/pics/", "/pics", "/pics/", false},
        {"same folder with blanks", "/pics/", " /pics/\n", "/pics/", false},
        {"other letter case is another folder", "/pics/", "/Pics", "/Pics/", true},
        {"parent folder", "/pics/2006/", "/pics", "/pics/", true},
        {"root", "/pics/", "/", "/", true},
        {"emptied", "/pics/", "  ", "", true},
        {"from empty", "", "/pics", "/pics/", true},
        {"empty stays empty", "", "", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectData project;
        // Both folders are seeded and the flag cleared, so that only the setter under test can set
        // it.
        project.CreateProject(c.before);
        project.SetOutputFolder(c.before);
        project.SetModified(false);
        project.SetInputFolder(c.given);
        EXPECT_EQ(project.GetInputFolder(true), c.stored);
        EXPECT_EQ(project.IsModified(), c.modified);

        // Cleared again so that the output check does not see the input setter's change.
        project.SetModified(false);
        project.SetOutputFolder(c.given);
        EXPECT_EQ(project.GetOutputFolder(true), c.stored);
        EXPECT_EQ(project.IsModified(), c.modified);
    }
}

// A new record starts present, not known, included and with no caption type, and adding it marks
// the project modified.
TEST(ProjectData, FindOrAddPictureAddsOnce)
{
    ProjectData project;
    const PictureRecordPtr added = project.FindOrAddPicture("/p/a.jpg");
    ASSERT_TRUE(added);
    EXPECT_EQ(added->sourcePath, "/p/a.jpg");
    EXPECT_TRUE(added->present);
    EXPECT_FALSE(added->known);
    EXPECT_TRUE(added->included);
    EXPECT_EQ(added->captionType, mdNone);
    EXPECT_TRUE(project.IsModified());

    // The rescan: found again, marked present, not a change.
    project.SetModified(false);
    added->present = false;
    EXPECT_EQ(project.FindOrAddPicture("/p/a.jpg"), added);
    EXPECT_TRUE(added->present);
    EXPECT_FALSE(project.IsModified());
    EXPECT_EQ(project.GetPictureCount(), 1u);
}

// Any difference in bytes (case, extension, a leading blank) makes a second record, appended at
// index 1.
TEST(ProjectData, FindOrAddPictureComparesPathsExactly)
{
    const char *const others[] = {"/p/A.jpg", "/p/a.JPG", "/p/a.jpgx", "/p/a.jp", " /p/a.jpg", "/P/a.jpg"};
    for (const char *other : others) {
        SCOPED_TRACE(other);
        ProjectData project;
        const PictureRecordPtr first = project.FindOrAddPicture("/p/a.jpg");
        project.SetModified(false);
        const PictureRecordPtr second = project.FindOrAddPicture(other);
        EXPECT_NE(first, second);
        EXPECT_EQ(second->sourcePath, other);
        EXPECT_EQ(project.GetPictureCount(), 2u);
        EXPECT_TRUE(project.IsModified());
        EXPECT_EQ(project.GetPicturePath(1), other);
    }
}

// Every index at or above the count throws the int -1, and MovePicture checks both of its indices.
// A failed call leaves the order and the flag untouched.
TEST(ProjectData, IndexNotBelowTheCountThrows)
{
    ProjectData project;
    AddNumbered(project, 3);
    EXPECT_THROW(project.GetPicture(3), int);
    EXPECT_THROW(project.GetPicturePath(3), int);
    EXPECT_THROW(project.SetPictureIncluded(3, false), int);
    EXPECT_THROW(project.MovePicture(3, 0), int);
    EXPECT_THROW(project.MovePicture(0, 3), int);
    EXPECT_THROW(project.MovePicture(7, 9), int);
    try {
        project.GetPicture(100);
        FAIL() << "no exception";
    } catch (int code) {
        EXPECT_EQ(code, -1);
    }
    EXPECT_EQ(FileNames(project), Numbered({0, 1, 2}));
    EXPECT_FALSE(project.IsModified());

    // On an empty list even index 0 is out of range.
    ProjectData empty;
    EXPECT_THROW(empty.GetPicture(0), int);
    EXPECT_THROW(empty.MovePicture(0, 0), int);
}

// MovePicture takes the record out and reinserts it at the target index, shifting the records in
// between. E.g. moving 2 to 5 gives 0,1,3,4,5,2,6,7, and moving 5 to 2 gives 0,1,5,2,3,4,6,7.
TEST(ProjectData, MovePicture)
{
    struct Case {
        const char *name;
        unsigned from;
        unsigned to;
        Names order;
    } const cases[] = {
        {"forward", 2, 5, Numbered({0, 1, 3, 4, 5, 2, 6, 7})},
        {"backward", 5, 2, Numbered({0, 1, 5, 2, 3, 4, 6, 7})},
        {"to the end", 0, 7, Numbered({1, 2, 3, 4, 5, 6, 7, 0})},
        {"to the front", 7, 0, Numbered({7, 0, 1, 2, 3, 4, 5, 6})},
        {"next neighbour", 3, 4, Numbered({0, 1, 2, 4, 3, 5, 6, 7})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectData project;
        AddNumbered(project, 8);
        const PictureRecordPtr moved = project.GetPicture(c.from);
        project.MovePicture(c.from, c.to);
        EXPECT_EQ(FileNames(project), c.order);
        EXPECT_EQ(project.GetPicture(c.to), moved);
        EXPECT_TRUE(project.IsModified());
        // Every picture is still found where it now stands.
        project.SetModified(false);
        for (unsigned i = 0; i < 8; ++i)
            EXPECT_EQ(project.FindOrAddPicture(project.GetPicturePath(i)), project.GetPicture(i));
        EXPECT_EQ(project.GetPictureCount(), 8u);
        EXPECT_FALSE(project.IsModified());
    }
}

// A move onto its own position is not a change.
TEST(ProjectData, MovePictureOntoItselfIsNoChange)
{
    ProjectData project;
    AddNumbered(project, 5);
    project.MovePicture(3, 3);
    EXPECT_EQ(FileNames(project), Numbered({0, 1, 2, 3, 4}));
    EXPECT_FALSE(project.IsModified());
}

// The sort key is the bare file name compared without case. Sorting always sets the flag, and the
// lookups afterwards check that the index follows the new order.
TEST(ProjectData, SortPicturesByFileNameIgnoringCase)
{
    struct Case {
        const char *name;
        bool descending;
        Names order;
    } const cases[] = {
        {"ascending", false, {"A.jpg", "a2.jpg", "b.jpg", "C.png"}},
        {"descending", true, {"C.png", "b.jpg", "a2.jpg", "A.jpg"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectData project;
        // The folder plays no part: only the bare file name is the key.
        for (const char *path : {"/a/b.jpg", "/z/A.jpg", "/y/C.png", "/b/a2.jpg"})
            project.FindOrAddPicture(path);
        project.SetModified(false);
        project.SortPictures(c.descending);
        EXPECT_EQ(FileNames(project), c.order);
        EXPECT_TRUE(project.IsModified());
        for (unsigned i = 0; i < project.GetPictureCount(); ++i)
            EXPECT_EQ(project.FindOrAddPicture(project.GetPicturePath(i)), project.GetPicture(i));
        EXPECT_EQ(project.GetPictureCount(), 4u);
    }
}

// "apple" and "APPLE" are neither less nor greater than each other, so records with equal names
// are equivalent under both comparators.
TEST(ProjectData, SortComparisons)
{
    const auto a = boost::make_shared<PictureRecord>("/x/apple.jpg");
    const auto b = boost::make_shared<PictureRecord>("/a/Banana.jpg");
    const auto sameName = boost::make_shared<PictureRecord>("/other/APPLE.JPG");
    EXPECT_TRUE(PictureNameLess(a, b));
    EXPECT_FALSE(PictureNameLess(b, a));
    EXPECT_TRUE(PictureNameGreater(b, a));
    EXPECT_FALSE(PictureNameGreater(a, b));
    EXPECT_FALSE(PictureNameLess(a, sameName));
    EXPECT_FALSE(PictureNameLess(sameName, a));
    EXPECT_FALSE(PictureNameGreater(a, sameName));
}

// Sorting counts as a change even with nothing to sort.
TEST(ProjectData, SortingNoPicturesIsAChange)
{
    ProjectData project;
    project.SortPictures(false);
    EXPECT_TRUE(project.IsModified());
    project.SetModified(false);
    project.SortPictures(true);
    EXPECT_TRUE(project.IsModified());
}

// ClearPictures drops every record and always sets the flag, even on an empty list.
TEST(ProjectData, ClearPictures)
{
    ProjectData project;
    AddNumbered(project, 3);
    const PictureRecordPtr old = project.GetPicture(0);
    project.ClearPictures();
    EXPECT_EQ(project.GetPictureCount(), 0u);
    EXPECT_TRUE(project.IsModified());
    // A count of 1 means only this test still holds the record: the project kept no copy of the
    // pointer anywhere.
    EXPECT_EQ(old.use_count(), 1); // the project let go of it

    // The same path is a new picture now.
    project.SetModified(false);
    const PictureRecordPtr again = project.FindOrAddPicture(old->sourcePath);
    EXPECT_NE(again, old);
    EXPECT_TRUE(project.IsModified());

    ProjectData empty;
    empty.ClearPictures();
    EXPECT_TRUE(empty.IsModified());
}

// The text setters store the value as given, blanks included. They set the flag even for an
// unchanged value, unlike the folder setters.
TEST(ProjectData, TextSettersAlwaysCount)
{
    using Setter = void (ProjectData::*)(const std::string &);
    using Getter = const std::string &(ProjectData::*)() const;
    struct Case {
        const char *name;
        Setter set;
        Getter get;
    } const cases[] = {
        {"title", &ProjectData::SetTitle, &ProjectData::GetTitle},
        {"heading", &ProjectData::SetHeading, &ProjectData::GetHeading},
        {"description", &ProjectData::SetDescription, &ProjectData::GetDescription},
        {"style", &ProjectData::SetStyle, &ProjectData::GetStyle},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectData project;
        (project.*c.set)("  kept as given \n");
        EXPECT_EQ((project.*c.get)(), "  kept as given \n");
        EXPECT_TRUE(project.IsModified());
        project.SetModified(false);
        (project.*c.set)("  kept as given \n"); // unchanged value
        EXPECT_TRUE(project.IsModified());
    }
}

// Sizes, the included tick and edits made through a record pointer leave the flag alone;
// SetModified sets it directly either way.
TEST(ProjectData, ChangesThatDoNotCount)
{
    ProjectData project;
    AddNumbered(project, 2);
    project.SetSizes(150, 40, 800, 75);
    EXPECT_EQ(project.GetTnMax(), 150u);
    EXPECT_EQ(project.GetTnQuality(), 40u);
    EXPECT_EQ(project.GetFullMax(), 800u);
    EXPECT_EQ(project.GetFullQuality(), 75u);
    project.SetPictureIncluded(1, false);
    EXPECT_FALSE(project.GetPicture(1)->included);
    EXPECT_TRUE(project.GetPicture(0)->included);
    project.GetPicture(0)->captionType = mdCustom;
    EXPECT_FALSE(project.IsModified());

    project.SetModified(true);
    EXPECT_TRUE(project.IsModified());
    project.SetModified(false);
    EXPECT_FALSE(project.IsModified());
}

TEST(ProjectData, IteratorsWalkTheAlbumOrder)
{
    ProjectData project;
    AddNumbered(project, 4);
    project.MovePicture(3, 0);
    // Range construction from the iterators must give the same records as GetPicture, index by
    // index, after a move.
    std::vector<PictureRecordPtr> walked(project.PicturesBegin(), project.PicturesEnd());
    ASSERT_EQ(walked.size(), 4u);
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(walked[i], project.GetPicture(i));
}

// Without a project file SaveProject returns false and leaves the flag as it was.
TEST(ProjectData, SaveProjectWithoutAFileWritesNothing)
{
    for (const bool modified : {true, false}) {
        SCOPED_TRACE(modified);
        ProjectData project;
        Fill(project);
        project.SetModified(modified);
        EXPECT_FALSE(project.SaveProject());
        EXPECT_EQ(project.IsModified(), modified);
    }
}

// A Save As into a folder that does not exist throws and writes nothing. The project stays
// modified and does not take that path as its file.
TEST(ProjectData, SaveAsThatFailsLeavesTheProjectModified)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.path().toStdString() + "/no-such-folder/album.gproj";
    ProjectData project;
    Fill(project);
    EXPECT_ANY_THROW(project.SaveProjectAs(path));
    EXPECT_TRUE(project.IsModified());
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(project.SaveProject()); // a failed Save As gives the project no file
}

// A missing file, a directory and an empty path all count as "no file". LoadProject returns true
// and the project is reset with no file. known is false because the loaded pictures are gone.
TEST(ProjectData, LoadingAFileThatCannotBeOpenedStartsAnEmptyProject)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    std::filesystem::create_directory(root + "/folder.gproj");
    const std::string paths[] = {root + "/missing.gproj", root + "/folder.gproj", ""};
    for (const auto &path : paths) {
        SCOPED_TRACE(path);
        ProjectData project;
        Fill(project);
        EXPECT_TRUE(project.LoadProject(path)) << "no file is no error";
        EXPECT_EQ(project.GetInputFolder(true), "");
        ExpectEmptyDefaults(project);
        EXPECT_FALSE(project.SaveProject()); // no project file
        EXPECT_EQ(project.FindOrAddPicture("/pics/a.jpg")->known, false);
    }
}

// Content that is present but unreadable makes LoadProject return false. The previous project
// stays as it was, down to the identity of its records and its modified flag.
TEST(ProjectData, LoadingAFileThatCannotBeReadKeepsTheProject)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.path().toStdString() + "/bad.gproj";
    struct Case {
        const char *name;
        const char *content;
    } const cases[] = {
        {"empty file", ""},
        {"settings file",
         "<?xml version=\"1.0\" ?>\n<galvizer_options threads=\"1\">\n</galvizer_options>\n"},
        {"not well formed", "<galvizer_project><input path=\"/x\">"},
        {"size that is not a number", "<galvizer_project><output tnmax=\"12a\" /></galvizer_project>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary stream writes and closes at the end of the statement, before LoadProject
        // opens the file.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.content;
        ProjectData project;
        Fill(project);
        const PictureRecordPtr first = project.GetPicture(0);
        EXPECT_FALSE(project.LoadProject(path));
        EXPECT_TRUE(project.IsModified());
        EXPECT_EQ(project.GetInputFolder(true), "/pics/");
        EXPECT_EQ(project.GetOutputFolder(true), "/out/");
        EXPECT_EQ(project.GetTitle(), "Trip");
        EXPECT_EQ(project.GetStyle(), "dark");
        EXPECT_EQ(project.GetTnMax(), 150u);
        EXPECT_EQ(project.GetFullQuality(), 75u);
        ASSERT_EQ(project.GetPictureCount(), 2u);
        EXPECT_EQ(project.GetPicture(0), first);
        EXPECT_FALSE(project.SaveProject());
    }
}

// The file reader fills the list directly and may give one path twice; the first picture of a
// path in album order is the one found, whatever the list went through since.
TEST(ProjectDataImpl, FindsTheFirstOfDuplicatePaths)
{
    // The list is filled directly, so Reindex must run before FindOrAddPicture can rely on the
    // index.
    ProjectDataImpl impl;
    for (const char *path : {"/p/x.jpg", "/p/y.jpg", "/p/x.jpg"})
        impl.pictures.push_back(boost::make_shared<PictureRecord>(path));
    impl.Reindex();
    const PictureRecordPtr first = impl.pictures[0];
    const PictureRecordPtr second = impl.pictures[2];
    EXPECT_EQ(impl.FindOrAddPicture("/p/x.jpg"), first);
    // Finding a path that is already listed is no change.
    EXPECT_FALSE(impl.modified);

    // After the moves, the first record with the path in the current order is the one found,
    // whichever copy that is.
    impl.MovePicture(2, 1); // x, x', y
    EXPECT_EQ(impl.FindOrAddPicture("/p/x.jpg"), first);
    impl.MovePicture(0, 2); // x', y, x
    EXPECT_EQ(impl.FindOrAddPicture("/p/x.jpg"), second);
    EXPECT_TRUE(second->present);
    EXPECT_EQ(impl.pictures.size(), 3u);
}

// Shuffles 24 records (6 paths × 4, including case variants and repeats) with random moves and
// occasional sorts. After each step every lookup must equal the first match found by a linear
// search.
TEST(ProjectDataImpl, IndexFollowsEveryRearrangement)
{
    const char *const paths[] = {"/p/a.jpg", "/p/b.jpg", "/p/B.jpg", "/q/a.jpg", "/p/c.jpg", "/p/a.jpg"};
    ProjectDataImpl impl;
    for (int round = 0; round < 4; ++round)
        for (const char *path : paths)
            impl.pictures.push_back(boost::make_shared<PictureRecord>(path));
    impl.Reindex();

    // A fixed seed makes every run take the same steps.
    std::mt19937 random(20061215);
    const auto size = static_cast<unsigned>(impl.pictures.size());
    std::uniform_int_distribution<unsigned> position(0, size - 1);
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        // Steps 49, 149, 249, 349 sort ascending and 99, 199, 299, 399 sort descending; all other
        // steps are moves.
        if (step % 50 == 49)
            impl.SortPictures(step % 100 == 99);
        else
            impl.MovePicture(position(random), position(random));
        for (const char *path : paths) {
            const auto expected =
                std::find_if(impl.pictures.begin(), impl.pictures.end(),
                             [&](const PictureRecordPtr &p) { return p->sourcePath == path; });
            ASSERT_EQ(impl.FindOrAddPicture(path), *expected);
        }
        // An unchanged size proves that no lookup added a record.
        ASSERT_EQ(impl.pictures.size(), size);
    }
}
