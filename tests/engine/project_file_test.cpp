/*
 * Checks how projects are written to and read from the project file. Saved calls SaveProjectAs
 * into a temporary folder and returns the raw bytes, which are compared with exact CRLF lines or a
 * fixture file. Read writes a document and passes it to ProjectDataImpl::Read through a
 * kelp::xml_ifstream, so cases can inspect the fields directly. The failure tests check the
 * exception types for bad numbers, a wrong root and malformed XML, and that a failed load or Save
 * As leaves the ProjectData as it was.
 */
#include "engine/project_data.h"
#include "engine/project_data_impl.h"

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

// KELP_TEST_DATA names the folder that holds the expected-output fixtures.
std::string KelpFixture(const char *name) { return std::string(KELP_TEST_DATA) + "/" + name; }

// Wraps a body in the project root element.
std::string Document(const std::string &body) { return "<galvizer_project>" + body + "</galvizer_project>"; }

// A comparable snapshot of the per-picture values: path, included tick, caption type and custom
// caption.
struct Picture {
    std::string path;
    bool included;
    MetadataType type;
    std::string caption;
    bool operator==(const Picture &) const = default;
};

// Only the mdCustom caption is taken, so other caption slots play no part in the comparisons.
std::vector<Picture> Pictures(const std::vector<PictureRecordPtr> &list)
{
    std::vector<Picture> pictures;
    for (const auto &p : list)
        pictures.push_back({p->sourcePath, p->included, p->captionType, p->captions[mdCustom]});
    return pictures;
}

// Lets gtest print a Picture in failure messages, with the caption type shown as a number.
void PrintTo(const Picture &p, std::ostream *out)
{
    *out << "{" << p.path << ", " << p.included << ", " << int(p.type) << ", \"" << p.caption << "\"}";
}

class ProjectFile : public ::testing::Test {
protected:
    // Each test gets its own temporary folder; a failed ASSERT in SetUp stops the test before it
    // runs.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path().toStdString();
    }

    std::string Path(const std::string &name) const { return root_ + "/" + name; }

    // Reads a project document the way loading does: from a file, in text mode.
    ProjectDataImpl Read(const std::string &document) const
    {
        // The same file name is reused and overwritten on every call.
        WriteBytes(Path("read.gproj"), document);
        kelp::xml_ifstream in;
        in.open(Path("read.gproj").c_str());
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(in);
        ProjectDataImpl impl;
        // Exceptions from Read reach the calling test, which is how DocumentsThatDoNotRead checks
        // them.
        impl.Read(in);
        return impl;
    }

    std::string Saved(ProjectData &project, const std::string &name = "saved.gproj") const
    {
        // SaveProjectAs throws on failure, so Saved throws as well.
        project.SaveProjectAs(Path(name));
        return ReadBytes(Path(name));
    }

    QTemporaryDir dir_;
    std::string root_;
};

} // namespace

// Empty texts are written as self-closing elements, and the pictures element is left out when
// there are none.
TEST_F(ProjectFile, NewProjectIsWrittenWithoutPictures)
{
    ProjectData project;
    EXPECT_EQ(Saved(project),
              CrLf({
                  "<?xml version=\"1.0\" ?>",
                  "<galvizer_project>",
                  "<input path=\"\" recurse=\"false\" />",
                  "<title />",
                  "<heading />",
                  "<description />",
                  "<style file=\"\" />",
                  "<output path=\"\" tnmax=\"100\" tnquality=\"30\" fullmax=\"1024\" fullquality=\"90\" />",
                  "</galvizer_project>",
              }));
}

// The saved bytes must equal the fixture, and saving clears the modified flag.
TEST_F(ProjectFile, TwoPicturesInAlbumOrder)
{
    ProjectData project;
    project.CreateProject("/pics");
    const PictureRecordPtr first = project.FindOrAddPicture("/pics/a.jpg");
    first->captionType = mdCustom;
    first->captions[mdCustom] = "Sunset";
    first->captions[mdComment] = "not stored";
    const PictureRecordPtr second = project.FindOrAddPicture("/pics/b.jpg");
    second->included = false;
    EXPECT_EQ(Saved(project), ReadBytes(KelpFixture("project_two_pictures.xml")));
    EXPECT_FALSE(project.IsModified());
}

// Shows the escaping of & < > " in attributes and text. A multi-line description is split over
// lines, mdAutodetect is written as metadata 5, and folders get their trailing slash.
TEST_F(ProjectFile, EveryFieldInItsPlace)
{
    ProjectData project;
    project.CreateProject("/in");
    project.FindOrAddPicture("/in/x & y.jpg")->captionType = mdAutodetect;
    project.SetTitle("Trip <2006>");
    project.SetHeading("\"Heading\"");
    project.SetDescription("one\ntwo");
    project.SetStyle("dark");
    project.SetOutputFolder("/out");
    project.SetSizes(150, 40, 800, 75);
    EXPECT_EQ(
        Saved(project),
        CrLf({
            "<?xml version=\"1.0\" ?>",
            "<galvizer_project>",
            "<input path=\"/in/\" recurse=\"false\" />",
            "<pictures>",
            "<pic filename=\"/in/x &amp; y.jpg\" selected=\"true\" metadata=\"5\" />",
            "</pictures>",
            "<title>",
            "Trip &lt;2006&gt;",
            "</title>",
            "<heading>",
            "&quot;Heading&quot;",
            "</heading>",
            "<description>",
            "one",
            "two",
            "</description>",
            "<style file=\"dark\" />",
            "<output path=\"/out/\" tnmax=\"150\" tnquality=\"40\" fullmax=\"800\" fullquality=\"75\" />",
            "</galvizer_project>",
        }));
}

// Round trip with characters that need escaping, all six caption types and sizes beyond usual
// ranges (0, 4000000000, 101). The loaded project must match and save to identical bytes.
TEST_F(ProjectFile, SavedProjectLoadsBackTheSame)
{
    ProjectData project;
    project.CreateProject("/in & out");
    const char *const names[] = {"c.jpg", "a.jpg", "b 'q'.png", "d.jpg", "e.jpg", "f.jpg"};
    for (unsigned i = 0; i < 6; ++i) {
        const PictureRecordPtr picture = project.FindOrAddPicture(std::string("/in & out/") + names[i]);
        picture->captionType = static_cast<MetadataType>(i);
        picture->included = i % 2 == 0;
        picture->captions[mdCustom] = i == 4 ? "Über <den> Wolken & \"mehr\"\nzweite Zeile" : "";
    }
    project.SetTitle("Title");
    project.SetHeading("Heading & more");
    project.SetDescription("Line one\nLine two");
    project.SetStyle(" my style ");
    project.SetOutputFolder("/out");
    project.SetSizes(7, 0, 4000000000u, 101);
    const std::string path = Path("album.gproj");
    project.SaveProjectAs(path);

    ProjectData back;
    ASSERT_TRUE(back.LoadProject(path));
    EXPECT_EQ(back.GetInputFolder(true), "/in & out/");
    EXPECT_EQ(back.GetOutputFolder(true), "/out/");
    EXPECT_EQ(back.GetTitle(), "Title");
    EXPECT_EQ(back.GetHeading(), "Heading & more");
    EXPECT_EQ(back.GetDescription(), "Line one\nLine two");
    EXPECT_EQ(back.GetStyle(), " my style ");
    EXPECT_EQ(back.GetTnMax(), 7u);
    EXPECT_EQ(back.GetTnQuality(), 0u);
    EXPECT_EQ(back.GetFullMax(), 4000000000u);
    EXPECT_EQ(back.GetFullQuality(), 101u);
    EXPECT_FALSE(back.IsModified());
    std::vector<PictureRecordPtr> original(project.PicturesBegin(), project.PicturesEnd());
    std::vector<PictureRecordPtr> loaded(back.PicturesBegin(), back.PicturesEnd());
    EXPECT_EQ(Pictures(loaded), Pictures(original));
    for (const auto &picture : loaded) {
        // Loaded records are known but not present until a folder scan finds them.
        EXPECT_TRUE(picture->known);
        EXPECT_FALSE(picture->present);
    }
    EXPECT_EQ(loaded[2]->fileName, "b 'q'.png");
    // The page name is "page_" plus the file name with its extension replaced by ".html", e.g. "b
    // 'q'.png" gives "page_b 'q'.html".
    EXPECT_EQ(loaded[2]->pageName, "page_b 'q'.html");

    ProjectDataImpl impl;
    // Load records the file as projectFile and leaves the project unmodified.
    impl.Load(path);
    EXPECT_EQ(impl.projectFile, path);
    EXPECT_FALSE(impl.modified);

    // Saving again gives the same bytes.
    EXPECT_EQ(Saved(back, "again.gproj"), ReadBytes(path));
}

// Each case reads one document through Read and checks ProjectDataImpl fields directly.
TEST_F(ProjectFile, ValuesAsRead)
{
    using Pics = std::vector<Picture>;
    struct Case {
        const char *name;
        std::string document;
        std::function<void(const ProjectDataImpl &)> check;
    };
    const Case cases[] = {
        {"texts are trimmed, the style is not",
         Document(
             "<title> \t Trip \r\n</title><heading>\n Head\n</heading><description>\n\nA\n B \n</description>"
             "<style file=\" dark \" />"),
         [](auto &p) {
             EXPECT_EQ(p.title, "Trip");
             EXPECT_EQ(p.heading, "Head");
             // Only the ends are trimmed: the inner newline and the blank before B remain.
             EXPECT_EQ(p.description, "A\n B");
             EXPECT_EQ(p.style, " dark ");
         }},
        {"folders are trimmed and get a slash",
         Document("<input path=\" /pics \" recurse=\"true\" /><output path=\"/out/\" />"),
         [](auto &p) {
             EXPECT_EQ(p.inputFolder, "/pics/");
             EXPECT_TRUE(p.recurse);
             EXPECT_EQ(p.outputFolder, "/out/");
         }},
        {"recurse True is false; absent values are empty", Document("<input recurse=\"True\" /><style />"),
         [](auto &p) {
             // Only the exact lowercase "true" reads as true.
             EXPECT_FALSE(p.recurse);
             EXPECT_EQ(p.inputFolder, "");
             EXPECT_EQ(p.style, "");
         }},
        {"empty and absent sizes keep the defaults", Document("<output tnmax=\"\" fullquality=\"\" />"),
         [](auto &p) {
             EXPECT_EQ(p.tnMax, 100u);
             EXPECT_EQ(p.tnQuality, 30u);
             EXPECT_EQ(p.fullMax, 1024u);
             EXPECT_EQ(p.fullQuality, 90u);
         }},
        {"sizes have no ranges",
         Document("<output tnmax=\"1\" tnquality=\"0\" fullmax=\"99999\" fullquality=\"250 \" />"),
         [](auto &p) {
             // No range is enforced, and a trailing blank after the digits is accepted ("250 "),
             // unlike a leading one.
             EXPECT_EQ(p.tnMax, 1u);
             EXPECT_EQ(p.tnQuality, 0u);
             EXPECT_EQ(p.fullMax, 99999u);
             EXPECT_EQ(p.fullQuality, 250u);
         }},
        {"pictures: ticks, caption types and trimmed captions",
         Document("<pictures><pic filename=\"/p/a.jpg\" selected=\"true\" metadata=\"4\">\n  Sunset \n</pic>"
                  "<pic filename=\"/p/b.jpg\" selected=\"TRUE\" metadata=\"3\" />"
                  "<pic filename=\"/p/c.jpg\" metadata=\"0\" /></pictures>"),
         [](auto &p) {
             // selected is true only for exact "true", and a missing selected is false. The text
             // inside pic is the custom caption, trimmed.
             EXPECT_EQ(Pictures(p.pictures), (Pics{{"/p/a.jpg", true, mdCustom, "Sunset"},
                                                   {"/p/b.jpg", false, mdIptc, ""},
                                                   {"/p/c.jpg", false, mdNone, ""}}));
             for (const auto &picture : p.pictures) {
                 EXPECT_TRUE(picture->known);
                 EXPECT_FALSE(picture->present);
             }
         }},
        {"caption types beyond autodetect read as none",
         Document("<pictures><pic filename=\"/p/a.jpg\" metadata=\"6\">kept</pic>"
                  "<pic filename=\"/p/b.jpg\" metadata=\"260\" /><pic filename=\"/p/c.jpg\" metadata=\"5\" />"
                  "</pictures>"),
         [](auto &p) {
             // Numbers above 5 read as mdNone, but the caption text is kept.
             EXPECT_EQ(Pictures(p.pictures), (Pics{{"/p/a.jpg", false, mdNone, "kept"},
                                                   {"/p/b.jpg", false, mdNone, ""},
                                                   {"/p/c.jpg", false, mdAutodetect, ""}}));
         }},
        {"pictures without a file name, other elements and pics outside pictures are skipped",
         Document(
             "<pic filename=\"/p/outside.jpg\" metadata=\"1\" /><pictures><pic metadata=\"1\" />"
             "<pic filename=\"\" metadata=\"x\" /><picture filename=\"/p/other.jpg\" metadata=\"1\" />"
             "<pic filename=\"/p/in.jpg\" metadata=\"2\" colour=\"red\" /></pictures><album title=\"x\" />"),
         [](auto &p) {
             // Only pic elements directly inside pictures with a non-empty filename are taken, and
             // unknown attributes are ignored.
             EXPECT_EQ(Pictures(p.pictures), (Pics{{"/p/in.jpg", false, mdExif, ""}}));
         }},
        {"a second pictures element appends, a second title replaces",
         Document("<title>One</title><pictures><pic filename=\"/p/a.jpg\" metadata=\"1\" /></pictures>"
                  "<pictures><pic filename=\"/p/b.jpg\" metadata=\"2\" /><pic filename=\"/p/a.jpg\" "
                  "metadata=\"3\" />"
                  "</pictures><title>Two</title>"),
         [](auto &p) {
             // Pictures accumulate across elements, duplicates included, while a later title
             // replaces the earlier one.
             EXPECT_EQ(p.title, "Two");
             EXPECT_EQ(Pictures(p.pictures), (Pics{{"/p/a.jpg", false, mdComment, ""},
                                                   {"/p/b.jpg", false, mdExif, ""},
                                                   {"/p/a.jpg", false, mdIptc, ""}}));
         }},
        {"names compare with case",
         Document("<Title>x</Title><input PATH=\"/x\" /><pictures><PIC filename=\"/p\" /></pictures>"),
         [](auto &p) {
             // Element and attribute names that differ only in case are not recognised.
             EXPECT_EQ(p.title, "");
             EXPECT_EQ(p.inputFolder, "");
             EXPECT_TRUE(p.pictures.empty());
         }},
        {"carriage returns are dropped, a byte 26 ends the file",
         "<galvizer_project>\r\n<title>\r\nA\r\nB\r\n</title>\r\n</galvizer_project>\r\n\x1a<garbage",
         [](auto &p) { EXPECT_EQ(p.title, "A\nB"); }},
    };
    // In the last case the CRs are removed from the title text, and the byte 26 after the root
    // ends reading before the garbage.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.check(Read(c.document));
    }
}

// Bad numbers throw boost::bad_lexical_cast, a missing or wrong root throws an int, and malformed
// XML throws kelp::XMLException. A byte 26 inside the root is malformed rather than an end of
// file.
TEST_F(ProjectFile, DocumentsThatDoNotRead)
{
    const std::pair<const char *, std::string> badNumbers[] = {
        {"size with letters after the digits", Document("<output tnmax=\"12a\" />")},
        {"size with a blank before it", Document("<output fullmax=\" 5\" />")},
        {"negative size", Document("<output tnquality=\"-1\" />")},
        {"picture without metadata", Document("<pictures><pic filename=\"/p/a.jpg\" /></pictures>")},
        {"picture with empty metadata",
         Document("<pictures><pic filename=\"/p/a.jpg\" metadata=\"\" /></pictures>")},
        {"picture with metadata that is no number",
         Document("<pictures><pic filename=\"/p/a.jpg\" metadata=\"four\" /></pictures>")},
        {"caption type above the unsigned range",
         Document("<pictures><pic filename=\"/p/a.jpg\" metadata=\"4294967300\" /></pictures>")},
    };
    for (const auto &[name, document] : badNumbers) {
        SCOPED_TRACE(name);
        EXPECT_THROW(Read(document), boost::bad_lexical_cast);
    }
    const std::pair<const char *, std::string> wrongRoots[] = {
        {"empty file", ""},
        {"a settings file",
         "<?xml version=\"1.0\" ?>\n<galvizer_options threads=\"1\">\n</galvizer_options>\n"},
        {"root in other case", "<Galvizer_Project />"},
    };
    for (const auto &[name, document] : wrongRoots) {
        SCOPED_TRACE(name);
        EXPECT_THROW(Read(document), int);
    }
    EXPECT_THROW(Read("<galvizer_project><title>x</galvizer_project>"), kelp::XMLException);
    EXPECT_THROW(Read("<galvizer_project>\x1a</galvizer_project>"), kelp::XMLException);
}

// A load that fails partway, after input and title were read, must leave the earlier project
// intact, its records included. The project also stays modified and gets no file.
TEST_F(ProjectFile, AFailedLoadKeepsTheWholeProject)
{
    const std::string documents[] = {
        Document("<input path=\"/new\" /><title>New</title><pictures><pic filename=\"/new/a.jpg\" "
                 "metadata=\"1\" />"
                 "<pic filename=\"/new/b.jpg\" /></pictures>"),
        Document("<input path=\"/new\" /><output tnmax=\"12a\" />"),
        "<galvizer_project><input path=\"/new\" /><pictures>",
    };
    for (const auto &document : documents) {
        SCOPED_TRACE(document);
        WriteBytes(Path("bad.gproj"), document);
        ProjectData project;
        project.CreateProject("/old");
        const PictureRecordPtr picture = project.FindOrAddPicture("/old/x.jpg");
        project.SetTitle("Old");
        EXPECT_FALSE(project.LoadProject(Path("bad.gproj")));
        EXPECT_EQ(project.GetInputFolder(true), "/old/");
        EXPECT_EQ(project.GetTitle(), "Old");
        ASSERT_EQ(project.GetPictureCount(), 1u);
        EXPECT_EQ(project.GetPicture(0), picture);
        EXPECT_TRUE(project.IsModified());
        EXPECT_FALSE(project.SaveProject());
    }
}

// SaveProject writes to the file of the last Save As that succeeded, not to the file that was
// loaded. A failed Save As keeps the previous file.
TEST_F(ProjectFile, SaveProjectWritesToTheFileOfTheLastSaveAs)
{
    const std::string a = Path("a.gproj");
    const std::string b = Path("b.gproj");
    ProjectData project;
    project.CreateProject("/pics");
    project.SetTitle("First");
    project.SaveProjectAs(a);

    ProjectData loaded;
    loaded.LoadProject(a);
    loaded.SetTitle("Second");
    loaded.SaveProjectAs(b);
    EXPECT_FALSE(loaded.IsModified());
    loaded.SetTitle("Third");
    EXPECT_TRUE(loaded.SaveProject());
    EXPECT_FALSE(loaded.IsModified());

    const auto titleIn = [](const std::string &path) {
        ProjectData check;
        check.LoadProject(path);
        return check.GetTitle();
    };
    EXPECT_EQ(titleIn(a), "First");
    EXPECT_EQ(titleIn(b), "Third");

    // A Save As that fails keeps the file the project had.
    EXPECT_THROW(loaded.SaveProjectAs(Path("missing/c.gproj")), int);
    loaded.SetTitle("Fifth");
    EXPECT_TRUE(loaded.SaveProject());
    EXPECT_EQ(titleIn(b), "Fifth");
    EXPECT_EQ(titleIn(a), "First");

    // A project that was never loaded gets its file from Save As too.
    ProjectData fresh;
    fresh.CreateProject("/pics");
    EXPECT_FALSE(fresh.SaveProject());
    fresh.SaveProjectAs(a);
    fresh.SetTitle("Fourth");
    EXPECT_TRUE(fresh.SaveProject());
    EXPECT_EQ(titleIn(a), "Fourth");
}

// After a load, finding a listed path returns the loaded record and marks it present without a
// change, while a new path adds an unknown record and sets the flag.
TEST_F(ProjectFile, FolderScanAfterALoadFindsTheLoadedPictures)
{
    WriteBytes(Path("album.gproj"),
               Document("<pictures><pic filename=\"/p/a.jpg\" selected=\"false\" metadata=\"4\">Hi</pic>"
                        "<pic filename=\"/p/b.jpg\" selected=\"true\" metadata=\"0\" /></pictures>"));
    ProjectData project;
    project.LoadProject(Path("album.gproj"));
    ASSERT_EQ(project.GetPictureCount(), 2u);
    const PictureRecordPtr a = project.GetPicture(0);
    EXPECT_EQ(project.FindOrAddPicture("/p/a.jpg"), a);
    EXPECT_TRUE(a->present);
    EXPECT_FALSE(a->included);
    EXPECT_EQ(a->captions[mdCustom], "Hi");
    EXPECT_FALSE(project.GetPicture(1)->present);
    EXPECT_FALSE(project.IsModified());
    EXPECT_EQ(project.GetPictureCount(), 2u);

    project.FindOrAddPicture("/p/c.jpg");
    EXPECT_TRUE(project.IsModified());
    EXPECT_EQ(project.GetPictureCount(), 3u);
    EXPECT_FALSE(project.GetPicture(2)->known);
}

// A failed Save As does not create the missing folder.
TEST_F(ProjectFile, SavingToAFolderThatDoesNotExist)
{
    ProjectData project;
    project.SetTitle("x");
    EXPECT_THROW(project.SaveProjectAs(Path("missing/album.gproj")), int);
    EXPECT_TRUE(project.IsModified());
    EXPECT_FALSE(std::filesystem::exists(Path("missing")));
}

// Reading from a FIFO with no writer could block, so FinishesWithin reports whether the load
// returned. The FIFO is then treated like a file that cannot be opened, and the project starts
// empty.
TEST_F(ProjectFile, AFifoCountsAsAProjectFileThatCannotBeOpened)
{
    ASSERT_TRUE(fifo_guard::MakeFifo(Path("pipe.gproj")));
    ProjectData project;
    project.CreateProject("/old");
    project.FindOrAddPicture("/old/x.jpg");
    EXPECT_TRUE(
        fifo_guard::FinishesWithin(Path("pipe.gproj"), [&] { project.LoadProject(Path("pipe.gproj")); }));
    EXPECT_EQ(project.GetPictureCount(), 0u);
    EXPECT_EQ(project.GetInputFolder(true), "");
}
