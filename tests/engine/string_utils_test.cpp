/*
 * Checks the engine's string and file helpers against fixed inputs: trimming, ASCII case-folded
 * comparison, splitting a path into folder, file name, title and extension, UTF-8 and Windows-1252
 * conversion, a binary file copy and an ordered walk over one folder's entries. Each file test
 * builds its inputs in its own QTemporaryDir, so the tests share no state and may run in any
 * order. The copy tests require that a failed copy leaves the destination's old bytes in place and
 * adds no entry to the folder. The walk tests fix the exact order in which entries reach the
 * callback.
 */
#include "engine/string_utils.h"

#include "tests/support/fifo_guard.h"
#include "tests/support/file_size_limit.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <set>
#include <utility>
#include <vector>

namespace {

// Reads in binary mode so carriage returns, byte 26 and NUL bytes come back exactly as stored; the
// copy tests compare this string byte for byte with what was written.
std::string ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(Trim, Cases)
{
    // With no set given, spaces, tabs, carriage returns and line feeds are stripped from both
    // ends, so an input made only of them yields an empty string, just as an empty input does.
    EXPECT_EQ(Trim(" \t \t"), "");
    EXPECT_EQ(Trim(""), "");
    EXPECT_EQ(Trim(" a b\r\n"), "a b");
    // The second argument replaces the set of stripped characters, so only the x's at both ends
    // go.
    EXPECT_EQ(Trim("xxaxx", "x"), "a");
    EXPECT_EQ(Trim("a"), "a");
    EXPECT_EQ(Trim("\n/pics/ \n"), "/pics/");
}

TEST(CaseFolding, EqualsAndDiffers)
{
    EXPECT_TRUE(IEquals("/Pics/", "/pics/"));
    // Equality covers the whole string: a string that matches only a prefix of the other is
    // unequal, whichever side it is on.
    EXPECT_FALSE(IEquals("/Pics/", "/Pics/Sub/"));
    EXPECT_FALSE(IEquals("/Pics/Sub/", "/Pics/"));
    EXPECT_TRUE(IEquals("", ""));
    // Bytes above 127 are not folded.
    EXPECT_FALSE(IEquals("\xc3\xa9", "\xc3\x89"));
    // IDiffers is the negation of IEquals: different letters differ, and letters that differ only
    // in case do not.
    EXPECT_TRUE(IDiffers("a", "b"));
    EXPECT_FALSE(IDiffers("ABC", "abc"));
}

TEST(CaseFolding, Less)
{
    EXPECT_TRUE(ILess("apple", "Banana"));
    EXPECT_FALSE(ILess("Zebra", "apple"));
    // A proper prefix sorts first, and strings equal but for case are not less in either
    // direction, so such strings tie under ILess.
    EXPECT_TRUE(ILess("abc", "ABCD"));
    EXPECT_FALSE(ILess("abc", "ABC"));
    EXPECT_FALSE(ILess("ABC", "abc"));
    // Bytes compare unsigned: a byte above 127 sorts after every ASCII letter.
    EXPECT_TRUE(ILess("z", "\xc3\xa9"));
    // "_" (0x5F) lies between the capitals and the small letters: folded to capitals, letters of
    // either case come first.
    EXPECT_FALSE(ILess("_", "A"));
    // Traced on whole names: '_' against 'a' becomes 0x5F against 0x41 once folded, so "_x.jpg" is
    // not less and "a.jpg" is.
    EXPECT_FALSE(ILess("_x.jpg", "a.jpg"));
    EXPECT_TRUE(ILess("a.jpg", "_x.jpg"));
    EXPECT_TRUE(ILess("Z", "_"));
    EXPECT_TRUE(ILess("z", "_"));
}

struct PathCase {
    const char *path;
    const char *folder;
    const char *fileName;
    const char *title;
    const char *extension;
};

TEST(PathParts, Table)
{
    // The folder keeps everything up to and including the last '/', and the file name is the rest.
    // The extension follows the last '.' anywhere in the path. When that dot lies in the file
    // name, the title is the file name without the dot and extension; with no dot, the extension
    // is empty and the title is the whole file name.
    const PathCase cases[] = {
        {"/a/b.jpg", "/a/", "b.jpg", "b", "jpg"},
        {"b.jpg", "", "b.jpg", "b", "jpg"},
        {"/a/", "/a/", "", "", ""},
        {"/Photos/beach.day.jpg", "/Photos/", "beach.day.jpg", "beach.day", "jpg"},
        {"/Photos/beach", "/Photos/", "beach", "beach", ""},
        // A dot only in a folder name is still taken as the extension dot.
        {"/a.b/photo", "/a.b/", "photo", "a", "b/photo"},
        {"x.GPROJ", "", "x.GPROJ", "x", "GPROJ"},
        {"x", "", "x", "x", ""},
        // Backslashes and colons are ordinary characters here.
        {"C:\\a\\b.jpg", "", "C:\\a\\b.jpg", "C:\\a\\b", "jpg"},
        {".hidden", "", ".hidden", "", "hidden"},
    };
    for (const auto &c : cases) {
        // Adds the row's path to every failure message raised inside this iteration, so a failed
        // row can be identified.
        SCOPED_TRACE(c.path);
        EXPECT_EQ(PathFolder(c.path), c.folder);
        EXPECT_EQ(PathFileName(c.path), c.fileName);
        EXPECT_EQ(PathFileTitle(c.path), c.title);
        EXPECT_EQ(PathExtension(c.path), c.extension);
    }
}

TEST(PathParts, AddTrailingBackslash)
{
    // A '/' is appended only when the last character is not already '/'. An empty path stays empty
    // rather than becoming the root, and a trailing backslash does not count as a separator.
    EXPECT_EQ(AddTrailingBackslash("/pics"), "/pics/");
    EXPECT_EQ(AddTrailingBackslash("/pics/"), "/pics/");
    EXPECT_EQ(AddTrailingBackslash(""), "");
    EXPECT_EQ(AddTrailingBackslash("a\\"), "a\\/");
}

TEST(Files, ExistsAndCopy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Every name below is root plus a bare file name, so root carries the separator once.
    const std::string root = dir.path().toStdString() + "/";
    const std::string source = root + "source.bin";
    // The length is passed because the bytes begin with NUL, which would end a C string. They also
    // hold CR LF, byte 26 and 0xFF, so only a byte-exact copy matches.
    const std::string content("\x00\x01\r\n\x1a\xff tail", 12);
    std::ofstream(source, std::ios::binary) << content;

    EXPECT_TRUE(PathExists(source));
    // PathExists accepts folders as well as files, and it reports false for an empty path.
    EXPECT_TRUE(PathExists(root));
    EXPECT_FALSE(PathExists(root + "missing"));
    EXPECT_FALSE(PathExists(""));

    const std::string copy = root + "copy.bin";
    // The destination already holds longer content, so a copy that did not truncate would leave a
    // tail behind the new bytes.
    std::ofstream(copy, std::ios::binary) << "old and longer content that must vanish";
    EXPECT_TRUE(CopyFileBinary(source, copy));
    EXPECT_EQ(ReadAll(copy), content);

    const std::string empty = root + "empty.bin";
    std::ofstream(empty, std::ios::binary).flush();
    // An empty source is a successful copy that produces an empty file, not a failure.
    EXPECT_TRUE(CopyFileBinary(empty, root + "empty-copy.bin"));
    EXPECT_EQ(ReadAll(root + "empty-copy.bin"), "");

    // Both a missing source and a destination folder that does not exist make the copy return
    // false.
    EXPECT_FALSE(CopyFileBinary(root + "missing", root + "from-missing.bin"));
    EXPECT_FALSE(CopyFileBinary(source, root + "no-such-folder/copy.bin"));
}

TEST(Utf8, AppendedCharactersDecodeBack)
{
    // The last code point of each sequence length, and the first of the next.
    for (const std::uint32_t c : {0x41u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xFFFDu, 0x10000u, 0x10FFFFu}) {
        std::string text;
        AppendUtf8(text, c);
        std::uint32_t decoded = 0;
        // DecodeUtf8 returns the offset just past the character it read at offset 0. Equality with
        // the size therefore shows that everything AppendUtf8 wrote decodes as exactly one
        // character.
        EXPECT_EQ(DecodeUtf8(text, 0, decoded), text.size()) << c;
        EXPECT_EQ(decoded, c);
    }
    std::string euro;
    AppendUtf8(euro, 0x20AC);
    // 0x20AC lies between 0x800 and 0xFFFF, so it needs three bytes.
    EXPECT_EQ(euro, "\xE2\x82\xAC");
}

TEST(Windows1252, HighControlsAreQuotesDashesAndTheEuro)
{
    // Bytes below 0x80 and from 0xA0 up map to the same code point. The rows from 0x80 to 0x9F map
    // to other characters, and the five unassigned bytes listed map to 0xFFFD.
    const std::pair<unsigned char, std::uint32_t> cases[] = {
        {'A', 0x41},
        {0x7F, 0x7F},
        {0x80, 0x20AC},
        {0x85, 0x2026},
        {0x8A, 0x0160},
        {0x91, 0x2018},
        {0x92, 0x2019},
        {0x93, 0x201C},
        {0x94, 0x201D},
        {0x96, 0x2013},
        {0x97, 0x2014},
        {0x9F, 0x0178},
        {0xA0, 0xA0},
        {0xE9, 0xE9},
        {0xFF, 0xFF},
        // unassigned in Windows-1252
        {0x81, 0xFFFD},
        {0x8D, 0xFFFD},
        {0x8F, 0xFFFD},
        {0x90, 0xFFFD},
        {0x9D, 0xFFFD},
    };
    for (const auto &[byte, character] : cases)
        EXPECT_EQ(Windows1252Character(byte), character) << static_cast<int>(byte);
}

TEST(Files, CopyReplacesTheDestinationOnlyWithAWholeCopy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString() + "/";
    // 64 KiB of source is far above the 1000-byte limit of the last row, so that copy must run
    // into the limit partway through.
    std::ofstream(root + "big.bin", std::ios::binary) << std::string(64 * 1024, 'x');
    std::filesystem::create_directory(root + "folder.jpg");
    // Without the FIFO the third row would test nothing, so the test stops here if it cannot be
    // made.
    ASSERT_TRUE(fifo_guard::MakeFifo(root + "fifo.jpg"));
    const struct {
        const char *name;
        std::string source;
        rlim_t fileSizeLimit; // a full disk when below the source's size
    } cases[] = {
        {"source deleted", root + "missing.jpg", RLIM_INFINITY},
        {"source replaced by a folder", root + "folder.jpg", RLIM_INFINITY},
        {"source replaced by a FIFO", root + "fifo.jpg", RLIM_INFINITY},
        {"disk full during the copy", root + "big.bin", 1000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The destination is rewritten before each row, so each row checks that its own failed
        // copy left this content intact.
        const std::string destination = root + "small.jpg";
        std::ofstream(destination, std::ios::binary) << "the previous album's picture";
        bool copied = true;
        // Opening a FIFO for reading can block while no writer exists. FinishesWithin is given the
        // FIFO's path and must report that the copy returned.
        EXPECT_TRUE(fifo_guard::FinishesWithin(root + "fifo.jpg", [&] {
            // Constructed inside the lambda, the limit lives only for the copy call and not for
            // the reads that check the result afterwards.
            const FileSizeLimit limit(c.fileSizeLimit);
            copied = CopyFileBinary(c.source, destination);
        }));
        EXPECT_FALSE(copied);
        EXPECT_EQ(ReadAll(destination), "the previous album's picture");
        std::size_t entries = 0;
        // The four expected entries are big.bin, folder.jpg, fifo.jpg and small.jpg; a fifth would
        // be something left by the failed copy.
        for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(root))
            ++entries;
        EXPECT_EQ(entries, 4U); // no temporary file is left
    }
}

TEST(Files, FolderWalkListsFilesAndFoldersWithTheFolderPrefix)
{
    QTemporaryDir tmp;
    const std::string folder = tmp.path().toStdString();
    // put writes one byte, so each file is non-empty. The folder "s" checks that subfolders are
    // reported and flagged as directories.
    std::ofstream(folder + "/x.css").put('x');
    std::ofstream(folder + "/y").put('y');
    std::filesystem::create_directory(folder + "/s");

    std::map<std::string, bool> seen;
    std::set<std::string> prefixes;
    // The recorded names must equal exactly the three made below, so no "." or ".." entry may
    // reach the callback.
    ForEachFileInFolder(folder, [&](const std::string &prefix, const FolderEntry &entry) {
        prefixes.insert(prefix);
        seen[entry.name] = entry.directory;
    });

    EXPECT_EQ(seen, (std::map<std::string, bool>{{"s", true}, {"x.css", false}, {"y", false}}));
    EXPECT_EQ(prefixes, std::set<std::string>{folder + "/"});

    int calls = 0;
    // A folder that does not exist is not an error: the walk makes zero calls.
    ForEachFileInFolder(folder + "/missing", [&](const std::string &, const FolderEntry &) { ++calls; });
    EXPECT_EQ(calls, 0);
}

// Each row's names are made in a jumbled order, neither sorted nor reversed, so neither the
// creation order nor a file system that lists newest first can pass for name order.
TEST(Files, FolderWalkGivesNameOrderFoldedFirstExactForTies)
{
    // In the tie row all four names fold alike, so byte order decides. 'B' (0x42) comes before 'b'
    // (0x62), then 'J' before 'j', which gives the listed order.
    const struct {
        const char *name;
        std::vector<std::string> made;   // in this order; a trailing "/" makes a folder
        std::vector<std::string> listed; // expected order of the walk
    } cases[] = {
        {"numbered photos",
         {"photo_012.jpg", "photo_010.jpg", "photo_013.jpg", "photo_001.jpg", "photo_011.jpg"},
         {"photo_001.jpg", "photo_010.jpg", "photo_011.jpg", "photo_012.jpg", "photo_013.jpg"}},
        // Folded to capitals, "_" (0x5F) sorts after every letter; by bytes "A" and "C" would
        // come first, folded to small letters "_" would.
        {"capitals sort among small letters",
         {"b.jpg", "C.jpg", "_x.jpg", "a2.jpg", "A.jpg"},
         {"A.jpg", "a2.jpg", "b.jpg", "C.jpg", "_x.jpg"}},
        {"names equal but for case keep byte order",
         {"b.JPG", "B.jpg", "b.jpg", "B.JPG"},
         {"B.JPG", "B.jpg", "b.JPG", "b.jpg"}},
        {"folders sort among files", {"Sub/", "z.jpg", "a.jpg"}, {"a.jpg", "Sub", "z.jpg"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tmp;
        const std::string folder = tmp.path().toStdString();
        std::set<std::string> folders;
        for (const std::string &made : c.made) {
            // The folder's name is recorded without its slash, so the callback can check the
            // directory flag of every entry it receives.
            if (made.back() == '/') {
                std::filesystem::create_directory(folder + "/" + made);
                folders.insert(made.substr(0, made.size() - 1));
            } else {
                std::ofstream(folder + "/" + made).put('x');
            }
        }
        std::vector<std::string> listed;
        ForEachFileInFolder(folder, [&](const std::string &, const FolderEntry &entry) {
            listed.push_back(entry.name);
            EXPECT_EQ(entry.directory, folders.count(entry.name) == 1) << entry.name;
        });
        EXPECT_EQ(listed, c.listed);
    }
}
