/*
 * Checks xml_ofstream and the escaping buffer under it by writing trees and tags into a temporary
 * folder and comparing the exact bytes. Writing a tree emits a declaration line, then each element
 * and each text node on its own line, with attributes in stored order and CRLF line ends. A tag
 * with neither children nor text closes with " />". Escaping of the five special characters is a
 * flag on the stream; values and text are escaped, while names are written raw. Some cases parse
 * the output back, and the /dev/full cases check that write, flush and close failures reach the
 * stream state.
 */
#include "kelp/code/xml_ifstream.h"
#include "kelp/code/xml_ofstream.h"
#include "kelp/code/xml_parser.h"
#include "kelp/code/xml_writer.h"

#include "kelp_test_support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <boost/make_shared.hpp>

#include <functional>
#include <sstream>

using kelp::XMLAttribute;
using kelp::XMLTag;
using kelp::XMLTagPtr;
using kelp::XMLTextAttr;
using kelp::XMLTree;
using kelp_test::fixturePath;
using kelp_test::readBytes;

namespace {

// Gives each test a fresh temporary folder, which is removed with the fixture, plus helpers that
// write through xml_ofstream and read the file back.
class WriterTest : public testing::Test {
protected:
    std::string path(const std::string &name) const
    {
        return dir.filePath(QString::fromStdString(name)).toStdString();
    }

    // Writes the tree as the savers do and returns the file's bytes.
    std::string written(XMLTree &tree)
    {
        // The stream is destroyed, and so closed, at the end of the inner block, which puts every
        // byte on disk before readBytes runs.
        const std::string file = path("out.xml");
        {
            kelp::xml_ofstream out;
            out.open(file.c_str());
            EXPECT_TRUE(out.good());
            out << tree;
        }
        return readBytes(file);
    }

    // Writes a lone tag, which emits no declaration line, unlike writing the tree.
    std::string written(const XMLTag &tag)
    {
        const std::string file = path("tag.xml");
        {
            kelp::xml_ofstream out;
            out.open(file.c_str());
            out << tag;
        }
        return readBytes(file);
    }

    QTemporaryDir dir;
};

// Written out, this gives seven lines: the declaration, <r a="true">, <c />, the three lines of d
// with its escaped text, and </r>.
void buildSevenLines(XMLTree &tree)
{
    XMLTagPtr root = tree.GetRoot();
    root->SetName("r");
    root << XMLAttribute("a", "true");
    root->AddChild("c");
    root->AddChild("d") << XMLTextAttr("x & y");
}

// Builds the options document with default values. The attribute order in the file follows the
// order of the << calls, so it must match the fixture's order.
void buildSettingsDefaults(XMLTree &tree)
{
    XMLTagPtr root = tree.GetRoot();
    root->SetName("galvizer_options");
    root << XMLAttribute("threads", "1");
    root->AddChild("startup_folder") << XMLAttribute("path", "") << XMLAttribute("recurse", "false")
                                     << XMLAttribute("uselast", "false");
    root->AddChild("folder_history") << XMLAttribute("max_size", "0");
    XMLTagPtr output = root->AddChild("output")
                       << XMLAttribute("path", "") << XMLAttribute("keep_in_source", "false");
    output->AddChild("thumbnail_default") << XMLAttribute("max", "100") << XMLAttribute("quality", "30");
    output->AddChild("fullscreen_default") << XMLAttribute("max", "640") << XMLAttribute("quality", "90");
}

// The defaults plus a history entry with a backslash path and a nested custom size, which adds a
// third level of nesting and a non-zero max_size.
void buildSettingsHistoryCustom(XMLTree &tree)
{
    XMLTagPtr root = tree.GetRoot();
    root->SetName("galvizer_options");
    root << XMLAttribute("threads", "1");
    root->AddChild("startup_folder") << XMLAttribute("path", "") << XMLAttribute("recurse", "false")
                                     << XMLAttribute("uselast", "false");
    XMLTagPtr history = root->AddChild("folder_history") << XMLAttribute("max_size", "10");
    history->AddChild("folder") << XMLAttribute("path", "C:\\Pictures\\Trip\\");
    XMLTagPtr output = root->AddChild("output")
                       << XMLAttribute("path", "") << XMLAttribute("keep_in_source", "false");
    output->AddChild("thumbnail_default") << XMLAttribute("max", "100") << XMLAttribute("quality", "30");
    output->AddChild("fullscreen_default") << XMLAttribute("max", "640") << XMLAttribute("quality", "90");
    output->AddChild("custom_sizes")->AddChild("thumbnail") << XMLAttribute("max", "150");
}

// Mixes attributes, picture text and elements given empty text in one document.
void buildProjectTwoPictures(XMLTree &tree)
{
    XMLTagPtr root = tree.GetRoot();
    root->SetName("galvizer_project");
    root->AddChild("input") << XMLAttribute("path", "/pics/") << XMLAttribute("recurse", "false");
    XMLTagPtr pictures = root->AddChild("pictures");
    pictures->AddChild("pic") << XMLAttribute("filename", "/pics/a.jpg") << XMLAttribute("selected", "true")
                              << XMLAttribute("metadata", "4") << XMLTextAttr("Sunset");
    pictures->AddChild("pic") << XMLAttribute("filename", "/pics/b.jpg") << XMLAttribute("selected", "false")
                              << XMLAttribute("metadata", "0") << XMLTextAttr("");
    root->AddChild("title") << XMLTextAttr("");
    root->AddChild("heading") << XMLTextAttr("");
    root->AddChild("description") << XMLTextAttr("");
    root->AddChild("style") << XMLAttribute("file", "");
    root->AddChild("output") << XMLAttribute("path", "") << XMLAttribute("tnmax", "100")
                             << XMLAttribute("tnquality", "30") << XMLAttribute("fullmax", "1024")
                             << XMLAttribute("fullquality", "90");
}

// Pairs a builder with the fixture file whose bytes the written tree must match exactly.
struct FixtureRow {
    const char *description;
    std::function<void(XMLTree &)> build;
    const char *fixture;
};

class WriterFixtureTest : public WriterTest, public testing::WithParamInterface<FixtureRow> {};

} // namespace

TEST_P(WriterFixtureTest, WritesTheExactBytes)
{
    XMLTree tree;
    GetParam().build(tree);
    const std::string expected = readBytes(fixturePath(GetParam().fixture));
    // An unreadable or empty fixture would make an empty expectation, so it is rejected before
    // comparing.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(written(tree), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WriterFixtureTest,
    testing::Values(FixtureRow{"seven_lines", buildSevenLines, "seven_lines.xml"},
                    FixtureRow{"settings_defaults", buildSettingsDefaults, "settings_defaults.xml"},
                    FixtureRow{"settings_history_custom", buildSettingsHistoryCustom,
                               "settings_history_custom.xml"},
                    FixtureRow{"project_two_pictures", buildProjectTwoPictures, "project_two_pictures.xml"},
                    FixtureRow{"empty_tree", [](XMLTree &) {}, "empty_tree.xml"}),
    [](const testing::TestParamInfo<FixtureRow> &info) { return std::string(info.param.description); });

// Only values and text are escaped; element and attribute names go out byte for byte. A tag with
// nothing inside becomes a single line ending in " />".
TEST_F(WriterTest, NamesAreWrittenUnescaped)
{
    XMLTag tag("a&b", nullptr);
    tag.SetAttribute("x<y", "v");
    EXPECT_EQ(written(tag), "<a&b x<y=\"v\" />\r\n");
}

// Each of the five characters becomes its entity, both in an attribute value and in text. Reading
// back restores the value exactly. The text, however, comes back as "\n<&>\n", because it sat on
// its own line and each CRLF reads back as a line feed.
TEST_F(WriterTest, AllFiveSpecialCharactersBecomeEntitiesAndReadBack)
{
    XMLTree tree;
    tree.GetRoot()->SetName("r");
    tree.GetRoot() << XMLAttribute("v", "\"&'<>") << XMLTextAttr("<&>");
    EXPECT_EQ(written(tree),
              "<?xml version=\"1.0\" ?>\r\n<r v=\"&quot;&amp;&apos;&lt;&gt;\">\r\n&lt;&amp;&gt;\r\n</r>\r\n");

    kelp::xml_ifstream in;
    in.open(path("out.xml").c_str());
    XMLTree back;
    kelp::XMLParser().Parse(&back, in);
    EXPECT_EQ(back.GetRoot()->GetAttribute("v"), "\"&'<>");
    EXPECT_EQ(back.GetRoot()->GetText(), "\n<&>\n");
}

// Only a line feed is expanded to CRLF. A lone carriage return, a tab and the byte 0xE9 are
// written unchanged, inside attribute values too.
TEST_F(WriterTest, LineFeedBecomesCrLfAndCarriageReturnStays)
{
    XMLTag tag("t", nullptr);
    tag.SetAttribute("v", "a\nb\rc\td\xE9");
    EXPECT_EQ(written(tag), "<t v=\"a\r\nb\rc\td\xE9\" />\r\n");
}

// Text is written on its own line between the start and end tags, so a round trip adds a line feed
// on each side of the original text.
TEST_F(WriterTest, ElementWithOnlyTextIsThreeLinesAndReadsBackWithLineFeeds)
{
    XMLTree tree;
    tree.GetRoot()->SetName("title");
    tree.GetRoot() << XMLTextAttr("My album");
    EXPECT_EQ(written(tree), "<?xml version=\"1.0\" ?>\r\n<title>\r\nMy album\r\n</title>\r\n");

    kelp::xml_ifstream in;
    in.open(path("out.xml").c_str());
    XMLTree back;
    kelp::XMLParser().Parse(&back, in);
    EXPECT_EQ(back.GetRoot()->GetName(), "title");
    EXPECT_EQ(back.GetRoot()->GetText(), "\nMy album\n");
}

// SetText runs while the name is still empty, so the text stays on the tag instead of going into a
// child. The writer does not emit it, but the tag still gets separate start and end lines.
TEST_F(WriterTest, OwnTextWithoutChildrenGivesStartAndEndLines)
{
    XMLTag tag;
    tag.SetText("kept only in the tag");
    tag.SetName("e");
    EXPECT_EQ(written(tag), "<e>\r\n</e>\r\n");
}

// SetText replaced only the first text node. The writer emits every child in order, so the
// untouched "two" still follows <c />.
TEST_F(WriterTest, EveryTextNodeIsWrittenEvenWhenSetTextChangedTheFirst)
{
    XMLTree tree;
    kelp::XMLParser parser;
    std::istringstream in("<e>one<c/>two</e>");
    parser.Parse(&tree, in);
    tree.GetRoot()->SetText("new");
    EXPECT_EQ(written(*tree.GetRoot()), "<e>\r\nnew\r\n<c />\r\ntwo\r\n</e>\r\n");
}

// The marker attribute makes a text node only on an unnamed tag; on a named tag it is written as
// an ordinary attribute.
TEST_F(WriterTest, MarkedButNamedTagIsAnOrdinaryElement)
{
    XMLTag tag("n", nullptr);
    tag.SetAttribute("KELP_text_only", "true");
    EXPECT_EQ(written(tag), "<n KELP_text_only=\"true\" />\r\n");
}

TEST_F(WriterTest, AttributeSetAgainKeepsItsPlace)
{
    XMLTagPtr tag = boost::make_shared<XMLTag>("t", nullptr);
    tag << XMLAttribute("a", "1") << XMLAttribute("b", "2") << XMLAttribute("a", "3");
    EXPECT_EQ(written(*tag), "<t a=\"3\" b=\"2\" />\r\n");
}

// escape(bool) sets the flag and returns its previous value, while escape() only reads it.
// escaped() turns escaping on for its one value and then restores the earlier state. That state is
// off on the first output line, so the plain "&" stays raw, and on for the second line, where the
// plain "&" is escaped too.
TEST_F(WriterTest, EscapedRestoresTheFlagAndPlainTextIsNotEscaped)
{
    const std::string file = path("flag.xml");
    {
        kelp::xml_ofstream out;
        out.open(file.c_str());
        EXPECT_FALSE(out.escape());
        out << "<" << std::string("&") << kelp::escaped("<&>") << ">";
        EXPECT_FALSE(out.escape());
        EXPECT_FALSE(out.escape(true));
        out << "&" << kelp::escaped("\"");
        EXPECT_TRUE(out.escape(false));
        out << "'";
    }
    EXPECT_EQ(readBytes(file), "<&&lt;&amp;&gt;>&amp;&quot;'");
}

// xmlobuf escapes only the five characters and only while the flag is on. Line feeds pass through
// unchanged here, unlike in the files written by xml_ofstream.
TEST(XmlObuf, EscapesOnlyTheFiveAndOnlyWhileOn)
{
    std::stringbuf target;
    kelp::xmlobuf buffer(&target);
    std::ostream out(&buffer);
    const std::string sample = "\"&'<>a\n\r\t\xE9;#";
    out << sample;
    EXPECT_FALSE(buffer.escape(true));
    out << sample;
    EXPECT_TRUE(buffer.escape());
    // Flushing pushes any bytes still held in the buffer into target before its contents are
    // compared.
    out.flush();
    EXPECT_TRUE(out.good());
    EXPECT_EQ(target.str(), sample + "&quot;&amp;&apos;&lt;&gt;a\n\r\t\xE9;#");
}

// Runs are passed on whole for speed; one character at a time must give the same bytes.
TEST_F(WriterTest, RunsAndSingleCharactersGiveTheSameBytes)
{
    const std::string sample = "a<b>&\"c'\n\nline\r\n\xE9&amp;\n";
    const auto writtenWith = [&](const char *name, bool oneByOne) {
        const std::string file = path(name);
        {
            kelp::xml_ofstream out;
            out.open(file.c_str());
            out.escape(true);
            if (oneByOne)
                for (const char c : sample)
                    out.put(c);
            else
                out.write(sample.data(), static_cast<std::streamsize>(sample.size()));
            // Closes before checking fail, so an error from the final flush would show up.
            out.close();
            EXPECT_FALSE(out.fail());
        }
        return readBytes(file);
    };
    // Every \n becomes \r\n, even after a \r, so "\r\n" in the input ends up as "\r\r\n". The
    // already escaped "&amp;" is escaped again into "&amp;amp;".
    const std::string expected = "a&lt;b&gt;&amp;&quot;c&apos;\r\n\r\nline\r\r\n\xE9&amp;amp;\r\n";
    EXPECT_EQ(writtenWith("runs.xml", false), expected);
    EXPECT_EQ(writtenWith("single.xml", true), expected);
}

// open reports a missing folder through the fail bit at once, before any write.
TEST_F(WriterTest, OpenFailureSetsFailBitAtOnce)
{
    kelp::xml_ofstream out;
    out.open(path("missing-folder/out.xml").c_str());
    EXPECT_TRUE(out.fail());
}

// open empties an existing file, so the longer earlier content leaves no tail after "new".
TEST_F(WriterTest, OpenTruncatesAnExistingFile)
{
    const std::string file = path("old.xml");
    kelp_test::writeBytes(file, "a much longer earlier content");
    {
        kelp::xml_ofstream out;
        out.open(file.c_str());
        out << "new";
        out.close();
        EXPECT_TRUE(out.good());
    }
    EXPECT_EQ(readBytes(file), "new");
}

class WriteFailureTest : public testing::Test {
protected:
    // Skips the failure tests where /dev/full cannot be opened; every write to that device fails
    // for lack of space.
    void SetUp() override
    {
        std::ofstream probe("/dev/full");
        if (!probe)
            GTEST_SKIP() << "/dev/full is not available";
    }
};

TEST_F(WriteFailureTest, FailedFlushIsSeenInTheStreamState)
{
    XMLTree tree;
    buildSevenLines(tree);
    kelp::xml_ofstream out;
    out.open("/dev/full");
    ASSERT_TRUE(out.good());
    out << tree;
    // The small tree may still be buffered; the explicit flush forces the write that /dev/full
    // rejects, and badbit must record it.
    out.flush();
    EXPECT_TRUE(out.bad());
}

TEST_F(WriteFailureTest, FailedWriteWhileWritingIsSeen)
{
    kelp::xml_ofstream out;
    out.open("/dev/full");
    ASSERT_TRUE(out.good());
    // Writes 1 << 20 bytes, so the failure must surface during << itself, with no flush or close.
    const std::string large(1 << 20, 'x');
    out << large;
    EXPECT_TRUE(out.bad());
}

TEST_F(WriteFailureTest, FailedCloseIsSeen)
{
    kelp::xml_ofstream out;
    out.open("/dev/full");
    out << "<a />\n";
    // The short write is still buffered, so the error first appears when close flushes, and close
    // must set failbit.
    ASSERT_TRUE(out.good()); // still buffered
    out.close();
    EXPECT_TRUE(out.fail());
}
