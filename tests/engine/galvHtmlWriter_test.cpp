/*
 * These tests run GalvHtmlWriter into a fresh temporary folder and read back the index page and
 * the per-picture pages it writes. Published builds a picture record ready to publish, WriteAlbum
 * runs one Write and returns the index, and Between, Values, Hrefs and Sources pull attribute
 * values out of the HTML text. The tests check the following: pages against hand-written fixtures,
 * which pictures get pages, that failures are thrown as int and reported by Error() only after the
 * other pages are written, how captions are escaped into ISO-8859-1 with character references, how
 * the caption type is resolved, and that percent-encoded links reach files with any name.
 * FollowLink resolves a link the way a browser would.
 */
#include "engine/galvHtmlWriter.h"

#include <boost/make_shared.hpp>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include "tests/support/file_size_limit.h"

namespace {

// Returns an empty string when the file cannot be opened, so comparing a page that was never
// written gives a plain mismatch.
std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A picture as the run leaves it: selected and processed, with its output sizes.
PictureRecordPtr Published(const std::string &name, std::uint32_t thumbW, std::uint32_t thumbH,
                           std::uint32_t fullW, std::uint32_t fullH)
{
    // The path under /pictures/ is never created. Pages are named from the file name, so "a.jpg"
    // gets page_a.html.
    auto picture = boost::make_shared<PictureRecord>("/pictures/" + name);
    picture->present = true;
    picture->thumbWidth = thumbW;
    picture->thumbHeight = thumbH;
    picture->fullWidth = fullW;
    picture->fullHeight = fullH;
    return picture;
}

// Each test gets its own QTemporaryDir, which is removed with the fixture. File counts therefore
// see only what that test wrote.
class HtmlWriterTest : public ::testing::Test {
protected:
    std::string Path(const std::string &name) const { return dir.path().toStdString() + "/" + name; }
    bool Exists(const std::string &name) const { return std::filesystem::exists(Path(name)); }

    // Writes an album of `pictures` into the folder and answers the index page.
    std::string WriteAlbum(const std::vector<PictureRecordPtr> &pictures, const std::string &title = "Album",
                           const std::string &description = "")
    {
        GalvHtmlWriter writer(Path("index.html"));
        // The last argument is the thumbnail box size; BoxAndContainerSizesAddForty shows that it
        // and the full width each grow by 40 in the styles.
        writer.Write(title, "Heading", description, pictures.begin(), pictures.end(), 100);
        return ReadFile(Path("index.html"));
    }

    QTemporaryDir dir;
};

// Returns the text between the first `open` and the next `close`, or "<missing>" without `open`.
// Without `close`, end is npos and substr clamps, giving the rest of the text.
std::string Between(const std::string &text, const std::string &open, const std::string &close)
{
    const auto start = text.find(open);
    if (start == std::string::npos)
        return "<missing>";
    const auto end = text.find(close, start + open.size());
    return text.substr(start + open.size(), end - start - open.size());
}

// The values of every `attribute="..."` of a page, in order.
std::vector<std::string> Values(const std::string &page, const std::string &attribute)
{
    const std::string open = attribute + "=\"";
    std::vector<std::string> values;
    // The search is by substring and resumes one byte after each hit, so any attribute whose name
    // ends in `attribute` (such as a data-src) also counts.
    for (auto at = page.find(open); at != std::string::npos; at = page.find(open, at + 1))
        values.push_back(Between(page.substr(at), open, "\""));
    return values;
}

std::vector<std::string> Hrefs(const std::string &page) { return Values(page, "href"); }
std::vector<std::string> Sources(const std::string &page) { return Values(page, "src"); }

} // namespace

TEST_F(HtmlWriterTest, ThreePictureAlbumMatchesHandWrittenPages)
{
    // The six records cover one case each: comment caption, failed processing, a portrait picture,
    // a missing file, an unticked picture, and autodetect that finds only an IPTC caption. Only a,
    // b and c should get pages.
    auto a = Published("a.jpg", 100, 75, 640, 480);
    a->captionType = mdComment;
    a->captions[mdComment] = "Sunset <1>";
    auto failed = Published("failed.jpg", 100, 75, 640, 480);
    failed->processedOk = false;
    auto b = Published("b.jpg", 75, 100, 480, 640);
    auto missing = Published("missing.jpg", 100, 75, 640, 480);
    missing->present = false;
    auto unticked = Published("unticked.jpg", 100, 75, 640, 480);
    unticked->included = false;
    auto c = Published("c.jpg", 100, 67, 1024, 683);
    c->captionType = mdAutodetect;
    c->captions[mdIptc] = "Harbour \"old\"";
    const std::vector<PictureRecordPtr> pictures{a, failed, b, missing, unticked, c};

    GalvHtmlWriter writer(Path("index.html"));
    writer.Write("Summer & Sea", "Holiday", "Three days by the sea", pictures.begin(), pictures.end(), 100);

    // GALVIZER_TEST_DATA is a string literal, so the folder name joins it by literal
    // concatenation.
    const std::string fixtures = GALVIZER_TEST_DATA "/album-three/";
    for (const char *page : {"index.html", "page_a.html", "page_b.html", "page_c.html"})
        EXPECT_EQ(ReadFile(Path(page)), ReadFile(fixtures + page)) << page;
    // Exactly four files means there are no pages for the three unpublished records and no
    // leftover files. QDir::Files leaves out directories and hidden files.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4);
}

TEST_F(HtmlWriterTest, EmptyTitleLeavesOutTheTitleLine)
{
    const std::string index = WriteAlbum({Published("a.jpg", 1, 1, 1, 1)}, "");
    // With no title, the meta line follows the head tag directly.
    EXPECT_NE(index.find("<head>\r\n<meta http-equiv="), std::string::npos);
    EXPECT_EQ(index.find("<title>"), std::string::npos);
}

TEST_F(HtmlWriterTest, OnePictureHasOnlyTheIndexLink)
{
    WriteAlbum({Published("a.jpg", 1, 1, 1, 1)});
    const std::string page = ReadFile(Path("page_a.html"));
    // A lone picture gets neither Back nor Next. The navigation list numbers pages from 0.
    EXPECT_EQ(Between(page, "<ul id=\"pgx_navigation\">\r\n", "</ul>"),
              "<li class=\"left\"><a href=\"index.html\">Index</a></li>\r\n");
    EXPECT_EQ(Between(page, "<ul id=\"pgx_navlist\">\r\n", "</ul>"),
              "<li><a href=\"page_a.html\">0</a></li>\r\n");
}

TEST_F(HtmlWriterTest, NothingPublishedGivesHeadingOnly)
{
    auto failed = Published("a.jpg", 1, 1, 1, 1);
    failed->processedOk = false;
    const std::string index = WriteAlbum({failed});
    EXPECT_NE(index.find("<h1>Heading</h1>"), std::string::npos);
    // No thumbnail box is written, and no page other than the index.
    EXPECT_EQ(index.find("pgx_tnbox\"><div"), std::string::npos);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"index.html"});
}

// The writer holds the index page's name with an empty file while it lives; no empty page stays.
TEST_F(HtmlWriterTest, EmptyRangeThrowsAndLeavesNoIndex)
{
    const std::vector<PictureRecordPtr> none;
    {
        GalvHtmlWriter writer(Path("index.html"));
        // An empty range throws an int. While the writer lives, the index name holds an empty
        // file, which the writer's destruction removes.
        EXPECT_THROW(writer.Write("t", "h", "d", none.begin(), none.end(), 100), int);
        EXPECT_TRUE(Exists("index.html"));
        EXPECT_EQ(ReadFile(Path("index.html")), "");
    }
    EXPECT_FALSE(Exists("index.html"));
}

TEST_F(HtmlWriterTest, IndexThatCannotBeOpenedThrowsMinusOne)
{
    try {
        // The missing folder makes the constructor throw -1, so the FAIL line is never reached.
        GalvHtmlWriter writer(Path("no-such-folder/index.html"));
        FAIL() << "no exception";
    } catch (int value) {
        EXPECT_EQ(value, -1);
    }
}

// A disk that fills up: the writer says why, and leaves no empty or partial page; a page of an
// earlier album stays as it was.
TEST_F(HtmlWriterTest, IndexThatCannotBeWrittenThrowsMinusOne)
{
    const std::vector<PictureRecordPtr> pictures{Published("a.jpg", 1, 1, 1, 1),
                                                 Published("b.jpg", 1, 1, 1, 1)};
    std::ofstream(Path("page_b.html"), std::ios::binary) << "earlier page";
    {
        GalvHtmlWriter writer(Path("index.html"));
        {
            // The limit holds only for the Write call, inside this scope; the writer's state is
            // checked after it is lifted.
            const FileSizeLimit fullDisk(64); // every page is longer
            EXPECT_THROW(writer.Write("t", "h", "d", pictures.begin(), pictures.end(), 100), int);
        }
        EXPECT_FALSE(writer.IndexWritten());
        // Error() keeps the errno of the failed write, here EFBIG from the size limit.
        EXPECT_EQ(writer.Error(), EFBIG);
    }
    // QDir::Hidden is included so that a hidden temporary file left by the failed save would also
    // show up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"page_b.html"})
        << "a page not written whole does not take the name";
    EXPECT_EQ(ReadFile(Path("page_b.html")), "earlier page");
    // A device is no file to write a page into: refused before anything is written to it.
    try {
        // /dev/full is refused by the constructor itself, with the same -1 as an unopenable path.
        GalvHtmlWriter device("/dev/full");
        ADD_FAILURE() << "a device was taken for the index page";
    } catch (int value) {
        EXPECT_EQ(value, -1);
    }
}

namespace {

struct BlockedPageCase {
    const char *name;
    std::string picture; // the middle picture's file name
    bool folderInTheWay; // a folder holds the name of its page
};

class HtmlWriterBlockedPage : public HtmlWriterTest, public ::testing::WithParamInterface<BlockedPageCase> {};

} // namespace

TEST_P(HtmlWriterBlockedPage, IsNotLinkedAndTheOthersLinkPastIt)
{
    auto blocked = Published(GetParam().picture, 1, 1, 1, 1);
    // The folder takes the record's own pageName, so the writer's page for this picture cannot be
    // created.
    if (GetParam().folderInTheWay)
        std::filesystem::create_directory(Path(blocked->pageName));
    const std::vector<PictureRecordPtr> pictures{Published("a.jpg", 1, 1, 1, 1), blocked,
                                                 Published("c.jpg", 1, 1, 1, 1)};
    {
        GalvHtmlWriter writer(Path("index.html"));
        // Write finishes the album without the blocked page but still throws at the end.
        EXPECT_THROW(writer.Write("t", "h", "d", pictures.begin(), pictures.end(), 100),
                     int); // still reported
    }
    const std::string index = ReadFile(Path("index.html"));
    EXPECT_EQ(Hrefs(index), (std::vector<std::string>{"page_a.html", "page_c.html"}));
    // Numbering closes the gap, so c is item 1 rather than 2.
    const std::string navList = "<ul id=\"pgx_navlist\">\r\n<li><a href=\"page_a.html\">0</a></li>\r\n"
                                "<li><a href=\"page_c.html\">1</a></li>\r\n</ul>";
    for (const char *page : {"page_a.html", "page_c.html"}) {
        const std::string text = ReadFile(Path(page));
        EXPECT_NE(text.find(navList), std::string::npos) << page;
        // Every href on a surviving page must name a file that exists, so nothing links to the
        // blocked page.
        for (const std::string &href : Hrefs(text))
            EXPECT_TRUE(Exists(href)) << page << " links " << href;
    }
    EXPECT_NE(ReadFile(Path("page_a.html")).find("<a href=\"page_c.html\">Next >></a>"), std::string::npos);
    EXPECT_NE(ReadFile(Path("page_c.html")).find("<a href=\"page_a.html\"><< Back</a>"), std::string::npos);
}

// 246 + 4 = 250 bytes for the picture; the page name adds "page_" and swaps ".jpg" for ".html": 5
// + 246 + 5 = 256.
INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlWriterBlockedPage,
    ::testing::Values(BlockedPageCase{"FolderInTheWay", "b.jpg", true},
                      // ext4 allows a 250-byte file name, but not the 256-byte page name made from it
                      BlockedPageCase{"NameTooLong", std::string(246, 'n') + ".jpg", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(HtmlWriterTest, PageThatCannotBeWrittenIsReportedAfterTheRest)
{
    std::filesystem::create_directory(Path("page_b.html")); // the page's name is taken by a folder
    const std::vector<PictureRecordPtr> pictures{
        Published("a.jpg", 1, 1, 1, 1), Published("b.jpg", 1, 1, 1, 1), Published("c.jpg", 1, 1, 1, 1)};
    {
        GalvHtmlWriter writer(Path("index.html"));
        EXPECT_THROW(writer.Write("t", "h", "d", pictures.begin(), pictures.end(), 100), int);
    }
    // The closing tag on the index and on the page after the blocked one shows that both were
    // written whole before the throw.
    EXPECT_NE(ReadFile(Path("index.html")).find("</html>\r\n"), std::string::npos);
    EXPECT_NE(ReadFile(Path("page_c.html")).find("</html>\r\n"), std::string::npos);
}

TEST_F(HtmlWriterTest, BoxAndContainerSizesAddForty)
{
    const std::vector<PictureRecordPtr> pictures{Published("a.jpg", 1, 1, 640, 480)};
    GalvHtmlWriter writer(Path("index.html"));
    // With a 1 x 1 thumbnail, the box comes from the size argument: 250 + 40 = 290. The page's
    // container is the full width plus 40: 640 + 40 = 680px.
    writer.Write("t", "h", "d", pictures.begin(), pictures.end(), 250);
    EXPECT_NE(ReadFile(Path("index.html")).find("height:290; width:290;"), std::string::npos);
    EXPECT_NE(ReadFile(Path("page_a.html")).find("rgb(127,127,127);width:680px; }\r\n"), std::string::npos);
}

namespace {

struct TextCase {
    const char *name;
    std::string text;
    std::string written;
};

class HtmlWriterText : public HtmlWriterTest, public ::testing::WithParamInterface<TextCase> {};

} // namespace

TEST_P(HtmlWriterText, CaptionIsEscapedAndEncoded)
{
    auto picture = Published("a.jpg", 1, 1, 1, 1);
    picture->captionType = mdCustom;
    picture->captions[mdCustom] = GetParam().text;
    // The same text is passed as the caption and as the album description. All three checks
    // therefore compare one encoding: the alt attribute, the index paragraph from the description,
    // and the page paragraph from the caption.
    const std::string index = WriteAlbum({picture}, "x", GetParam().text);
    EXPECT_EQ(Between(index, "alt=\"", "\">"), GetParam().written);
    EXPECT_EQ(Between(index, "<p>", "</p>"), GetParam().written);
    EXPECT_EQ(Between(ReadFile(Path("page_a.html")), "<p>", "</p>"), GetParam().written);
}

// The cases encode these rules. UTF-8 within Latin-1 becomes single bytes, and characters beyond
// it become decimal references. Bytes that are not valid UTF-8 are read as Windows-1252, and its
// unassigned bytes become &#65533;. C0 and C1 controls and DEL are dropped, while tab is kept.
// Each LF becomes CR LF and a CR stays, so CR LF turns into CR CR LF. In "x\xE2\x82", the cut
// sequence leaves 0xE2 as a Latin-1 byte and turns 0x82 into &#8218;.
INSTANTIATE_TEST_SUITE_P(
    Texts, HtmlWriterText,
    ::testing::Values(TextCase{"ampersand", "Fish & chips", "Fish &amp; chips"},
                      TextCase{"markup_and_quotes", "<b>\"x\"</b>", "&lt;b&gt;&quot;x&quot;&lt;/b&gt;"},
                      TextCase{"apostrophe_and_backslash_kept", "it's a\\b", "it's a\\b"},
                      TextCase{"latin1_as_single_bytes", "\xC3\xA9t\xC3\xA9 \xC3\xBF", "\xE9t\xE9 \xFF"},
                      TextCase{"euro_beyond_latin1",
                               "\xE2\x82\xAC"
                               "5",
                               "&#8364;5"},
                      TextCase{"beyond_basic_plane", "\xF0\x9F\x98\x80", "&#128512;"},
                      TextCase{"stray_byte_kept_as_latin1", "caf\xE9", "caf\xE9"},
                      TextCase{"cut_sequence_read_as_windows1252", "x\xE2\x82", "x\xE2&#8218;"},
                      TextCase{"stray_quotes_and_dash_read_as_windows1252", "\x93Hi\x94 \x96 \x80",
                               "&#8220;Hi&#8221; &#8211; &#8364;"},
                      TextCase{"unassigned_windows1252_byte_replaced", "a\x81", "a&#65533;"},
                      TextCase{"c0_controls_and_delete_left_out",
                               "a\x01"
                               "b\x07"
                               "c\x1B"
                               "d\x7F"
                               "e\x0C",
                               "abcde"},
                      TextCase{"c1_controls_left_out",
                               "a\xC2\x80"
                               "b\xC2\x9F",
                               "ab"},
                      TextCase{"tab_kept", "a\tb", "a\tb"},
                      TextCase{"line_feed_becomes_crlf", "a\nb", "a\r\nb"},
                      TextCase{"crlf_becomes_cr_cr_lf", "a\r\nb", "a\r\r\nb"}),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

struct CaptionCase {
    const char *name;
    MetadataType type;
    std::array<std::string, 6> captions;
    std::string alt;
    std::string paragraph; // "<none>" when the page has no caption paragraph
};

class HtmlWriterCaption : public HtmlWriterTest, public ::testing::WithParamInterface<CaptionCase> {};

} // namespace

TEST_P(HtmlWriterCaption, CaptionIsResolved)
{
    auto picture = Published("a.jpg", 1, 1, 1, 1);
    picture->captionType = GetParam().type;
    // The captions array is indexed by MetadataType; these cases leave slots 0 and 5 empty.
    picture->captions = GetParam().captions;
    const std::string index = WriteAlbum({picture});
    EXPECT_EQ(Between(index, "alt=\"", "\">"), GetParam().alt);
    const std::string page = ReadFile(Path("page_a.html"));
    const bool hasParagraph = page.find("<p>") != std::string::npos;
    EXPECT_EQ(hasParagraph ? Between(page, "<p>", "</p>") : "<none>", GetParam().paragraph);
}

// Autodetect tries comment, then EXIF, then IPTC, and ignores the custom text. An explicitly
// chosen but empty caption still writes an empty paragraph. Autodetect that finds nothing, or an
// unknown type such as 9, writes none.
INSTANTIATE_TEST_SUITE_P(
    Types, HtmlWriterCaption,
    ::testing::Values(
        CaptionCase{"none_ignores_texts", mdNone, {"", "c", "e", "i", "u", ""}, "", "<none>"},
        CaptionCase{"comment", mdComment, {"", "c", "e", "i", "u", ""}, "c", "c"},
        CaptionCase{"exif", mdExif, {"", "c", "e", "i", "u", ""}, "e", "e"},
        CaptionCase{"iptc", mdIptc, {"", "c", "e", "i", "u", ""}, "i", "i"},
        CaptionCase{"custom", mdCustom, {"", "c", "e", "i", "u", ""}, "u", "u"},
        CaptionCase{"empty_custom_keeps_paragraph", mdCustom, {"", "c", "", "", "", ""}, "", ""},
        CaptionCase{"empty_comment_keeps_paragraph", mdComment, {"", "", "e", "", "", ""}, "", ""},
        CaptionCase{"autodetect_prefers_comment", mdAutodetect, {"", "c", "e", "i", "u", ""}, "c", "c"},
        CaptionCase{"autodetect_falls_to_exif", mdAutodetect, {"", "", "e", "i", "u", ""}, "e", "e"},
        CaptionCase{"autodetect_falls_to_iptc", mdAutodetect, {"", "", "", "i", "u", ""}, "i", "i"},
        CaptionCase{"autodetect_finds_nothing", mdAutodetect, {"", "", "", "", "u", ""}, "", "<none>"},
        CaptionCase{"unknown_type_shows_nothing",
                    static_cast<MetadataType>(9),
                    {"", "c", "", "", "", ""},
                    "",
                    "<none>"}),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

// What a browser requests for a link of a page that declares ISO-8859-1: the page's bytes are
// read as ISO-8859-1, character references are decoded, a backslash counts as a slash (as in
// every browser's file: and http: addresses), and the link is resolved against the page's own
// address; answers the local file that the resulting address names.
std::string FollowLink(const std::string &pagePath, const std::string &href)
{
    // Each byte becomes one character, as a page declared ISO-8859-1 is read.
    QString decoded = QString::fromLatin1(href.data(), static_cast<qsizetype>(href.size()));
    // &amp; is decoded last, so "&amp;lt;" yields "&lt;" rather than "<".
    decoded.replace("&quot;", "\"").replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&");
    decoded.replace('\\', '/');
    const QUrl page = QUrl::fromLocalFile(QString::fromStdString(pagePath));
    // toLocalFile also undoes percent escapes, so an encoded link compares equal to the plain
    // UTF-8 path.
    return page.resolved(QUrl(decoded)).toLocalFile().toStdString();
}

} // namespace

TEST_F(HtmlWriterTest, LinksReachFilesWithAnyName)
{
    // Names on disk are UTF-8 bytes; the writer makes each page under its own name.
    const std::vector<std::string> names{"\xC3\xA9t\xC3\xA9.jpg",
                                         "\xE2\x82\xAC"
                                         "uro.jpg",
                                         "a#1.jpg",
                                         "50%.jpg",
                                         "why?.jpg",
                                         "two words & more.jpg",
                                         "back\\slash.jpg",
                                         "tab\tand\x7F.jpg"};
    std::vector<PictureRecordPtr> pictures;
    for (const auto &name : names)
        pictures.push_back(Published(name, 1, 1, 1, 1));
    const std::string index = WriteAlbum(pictures);

    const std::string indexPath = Path("index.html");
    const std::vector<std::string> hrefs = Hrefs(index);
    ASSERT_EQ(hrefs.size(), names.size());
    const std::vector<std::string> thumbs = Sources(index);
    ASSERT_EQ(thumbs.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The name loses its 4-character extension, so "a#1.jpg" gets "page_a#1.html".
        const std::string pageName = "page_" + names[i].substr(0, names[i].size() - 4) + ".html";
        EXPECT_TRUE(Exists(pageName)) << pageName;
        EXPECT_EQ(FollowLink(indexPath, hrefs[i]), Path(pageName)) << hrefs[i];
        EXPECT_EQ(FollowLink(indexPath, thumbs[i]), Path("thumbnails/" + names[i])) << thumbs[i];
        const std::vector<std::string> images = Sources(ReadFile(Path(pageName)));
        ASSERT_EQ(images.size(), 1u) << pageName;
        EXPECT_EQ(FollowLink(Path(pageName), images[0]), Path("images/" + names[i])) << images[0];
        // All bytes stay below 0x80 because every byte outside plain ASCII is percent-encoded.
        for (unsigned char b : hrefs[i] + thumbs[i] + images[0])
            EXPECT_LT(b, 0x80) << hrefs[i]; // link bytes are the same in every code page
    }
    EXPECT_EQ(hrefs[0], "page_%C3%A9t%C3%A9.html");
    EXPECT_EQ(hrefs[2], "page_a%231.html");
    // Percent encoding comes first, and then HTML escaping turns the literal & into &amp;.
    EXPECT_EQ(hrefs[5], "page_two%20words%20&amp;%20more.html");
    EXPECT_EQ(hrefs[6], "page_back%5Cslash.html");
    EXPECT_EQ(hrefs[7], "page_tab%09and%7F.html");
    // A browser encodes a link's path as UTF-8 whatever the page declares, so even the raw
    // ISO-8859-1 byte would reach the UTF-8 name; the encoded form does not depend on that.
    EXPECT_EQ(FollowLink(indexPath, "page_\xE9t\xE9.html"), Path("page_\xC3\xA9t\xC3\xA9.html"));
    // The raw name would lose everything after "#" as a fragment.
    EXPECT_NE(FollowLink(indexPath, "page_a#1.html"), Path("page_a#1.html"));

    // The picture page links back to the index and to its image by the same rule.
    const std::string page = ReadFile(Path("page_" + names[0].substr(0, names[0].size() - 4) + ".html"));
    // The page's image and the index thumbnail use the same encoding as the page links, each byte
    // of the UTF-8 name as %XX.
    EXPECT_EQ(Between(page, "<img src=\"", "\""), "images/%C3%A9t%C3%A9.jpg");
    EXPECT_EQ(Between(index, "<img src=\"", "\""), "thumbnails/%C3%A9t%C3%A9.jpg");
}
