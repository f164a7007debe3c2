// The default style sheet and the styles as the build lays them out beside the executables:
// complete, decodable, and styling every class and id the album pages use.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// These paths come from compile definitions: the runtime folder beside the executables, the
// resources source folder, and the test data folder holding the sample album.
const fs::path runtimeDir = GALVIZER_RUNTIME_DIR;
const fs::path sourceDir = GALVIZER_RESOURCES_DIR;
const fs::path sampleAlbum = fs::path(GALVIZER_TEST_DATA) / "album-sample";

// Every class and id the index and picture pages carry, as selectors.
const std::vector<std::string> pageSelectors = {
    ".pgx_stackable", ".pgx_tnbox", ".pgx_thumbnail", ".pgx_container", "#pgx_navlist", "#pgx_navigation",
};

// Reads in binary mode so contents compare byte for byte with the source copies; a file that
// cannot be opened yields an empty string rather than an error.
std::string ReadAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string StripComments(std::string css)
{
    for (auto open = css.find("/*"); open != std::string::npos; open = css.find("/*", open)) {
        const auto close = css.find("*/", open + 2);
        css.erase(open, close == std::string::npos ? std::string::npos : close + 2 - open);
    }
    return css;
}

// Only spaces, tabs, CR and LF count as blank; an empty view is blank.
bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// Appends the selector list of every rule that declares something, looking into @media and
// @supports blocks. False when the braces do not pair up or text is left outside any rule.
bool CollectSelectors(std::string_view css, std::vector<std::string> &selectors)
{
    // Each pass reads a prelude up to the first {, ; or }, then consumes one whole rule or
    // statement and continues after it.
    std::size_t pos = 0;
    while (true) {
        const auto stop = css.find_first_of("{;}", pos);
        // Text after the last rule is accepted only if it is blank, so a trailing "p" makes the
        // sheet invalid.
        if (stop == std::string_view::npos)
            return IsBlank(css.substr(pos));
        // A } met before any { closes nothing, as with the stray brace in "div { color: red; } }".
        if (css[stop] == '}')
            return false;
        const std::string_view prelude = css.substr(pos, stop - pos);
        if (css[stop] == ';') { // a statement such as @import
            // A ; outside any block is allowed only in an at-statement; otherwise it is a
            // declaration outside any rule.
            if (prelude.find('@') == std::string_view::npos)
                return false;
            pos = stop + 1;
            continue;
        }
        std::size_t close = stop + 1;
        // Finds the matching brace while counting nested ones; for "a{b{}}" with stop at 1, depth
        // goes 2, 1, 0 and close ends at 6, one past the last brace.
        for (int depth = 1; depth > 0; ++close) {
            if (close == css.size())
                return false;
            depth += css[close] == '{' ? 1 : css[close] == '}' ? -1 : 0;
        }
        // The body excludes both outer braces; in the example above it is "b{}".
        const std::string_view body = css.substr(stop + 1, close - stop - 2);
        const auto at = prelude.find_first_not_of(" \t\r\n");
        // Other at-rules, such as @font-face, are skipped whole and their contents are not
        // collected.
        if (at != std::string_view::npos && prelude[at] == '@') {
            const auto keyword = prelude.substr(at);
            if ((keyword.starts_with("@media") || keyword.starts_with("@supports"))
                && !CollectSelectors(body, selectors))
                return false;
        } else if (body.find(':') != std::string_view::npos) {
            // The whole prelude is stored as it stands, including surrounding whitespace and every
            // comma-separated part.
            selectors.emplace_back(prelude);
        }
        pos = close;
    }
}

// Comments are stripped first, so selectors that appear only inside comments are never collected;
// nullopt means the braces did not pair up.
std::optional<std::vector<std::string>> RuleSelectors(const std::string &css)
{
    std::vector<std::string> selectors;
    if (!CollectSelectors(StripComments(css), selectors))
        return std::nullopt;
    return selectors;
}

// True when some rule's selector names the class or id (".pgx_tnbox" but not ".pgx_tnboxes").
bool Styles(const std::vector<std::string> &selectors, const std::string &name)
{
    // Dots are escaped so they match literally, and the lookahead rejects a following word
    // character or hyphen: ".pgx_tnbox" matches "div.pgx_tnbox" but not ".pgx_tnboxes". Ids and
    // classes never match each other because their first characters differ.
    const std::regex pattern(std::regex_replace(name, std::regex("[.]"), "\\.") + "(?![\\w-])");
    return std::any_of(selectors.begin(), selectors.end(),
                       [&](const std::string &selector) { return std::regex_search(selector, pattern); });
}

std::vector<std::string> Urls(const std::string &css)
{
    // Group 1 captures an optional quote and \1 requires the same one to close; group 2 stops at
    // any quote or closing parenthesis, so url(x.css) and url("x.css") both yield x.css.
    static const std::regex url(R"re(url\(\s*(['"]?)([^'")]*)\1\s*\))re");
    const std::string text = StripComments(css);
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), url); it != std::sregex_iterator(); ++it)
        found.push_back((*it)[2]);
    return found;
}

// A missing folder gives an empty list; sorting lets the source and runtime lists pair up by index
// in MatchTheSourceFolders.
std::vector<fs::path> StyleFolders(const fs::path &stylesDir)
{
    std::vector<fs::path> folders;
    if (fs::is_directory(stylesDir))
        for (const auto &entry : fs::directory_iterator(stylesDir))
            if (entry.is_directory())
                folders.push_back(entry.path());
    std::sort(folders.begin(), folders.end());
    return folders;
}

// Collects names only, as a set, so the order of the listing does not matter; subfolder names are
// included too.
std::set<std::string> FileNames(const fs::path &folder)
{
    std::set<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The sheets a run can copy: the default one and each style's.
std::vector<fs::path> AllSheets()
{
    // The default sheet comes first, directly in the runtime folder; each style's sheet sits one
    // folder deeper.
    std::vector<fs::path> sheets = {runtimeDir / "galvizer.css"};
    for (const auto &folder : StyleFolders(runtimeDir / "styles"))
        sheets.push_back(folder / "galvizer.css");
    return sheets;
}

} // namespace

// An inline sheet with a test name, the selector to look for, and whether that selector should
// count as styled.
struct SelectorCase {
    const char *name;
    const char *css;
    const char *selector;
    bool styled;
};

class SelectorCheck : public testing::TestWithParam<SelectorCase> {};

TEST_P(SelectorCheck, FindsOnlyRealRules)
{
    const auto selectors = RuleSelectors(GetParam().css);
    ASSERT_TRUE(selectors.has_value());
    EXPECT_EQ(Styles(*selectors, GetParam().selector), GetParam().styled);
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, SelectorCheck,
    testing::Values(SelectorCase{"plain_rule", "div.pgx_tnbox { flex: none; }", ".pgx_tnbox", true},
                    SelectorCase{"in_a_list", "a, #pgx_navlist li a { color: red }", "#pgx_navlist", true},
                    SelectorCase{"inside_media",
                                 "@media (max-width: 600px) { .pgx_container { padding: 0 } }",
                                 ".pgx_container", true},
                    SelectorCase{"only_in_comment", "/* .pgx_tnbox { float: none } */ p { margin: 0 }",
                                 ".pgx_tnbox", false},
                    SelectorCase{"empty_body", ".pgx_tnbox { }", ".pgx_tnbox", false},
                    SelectorCase{"longer_name", ".pgx_tnboxes { color: red }", ".pgx_tnbox", false},
                    SelectorCase{"class_not_id", ".pgx_navlist { color: red }", "#pgx_navlist", false},
                    SelectorCase{"after_import", "@import url(\"x.css\");\n.pgx_stackable { color: red }",
                                 ".pgx_stackable", true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SheetParsing, RejectsUnbalancedSheets)
{
    // Three invalid sheets: an unclosed brace, an extra closing brace, and text left after the
    // last rule.
    EXPECT_FALSE(RuleSelectors("div { color: red; ").has_value());
    EXPECT_FALSE(RuleSelectors("div { color: red; } }").has_value());
    EXPECT_FALSE(RuleSelectors("div { color: red; } p").has_value());
}

TEST(SamplePages, UseExactlyTheListedNames)
{
    // Group 1 picks the prefix: class values become ".name" and id values "#name"; only values
    // starting with pgx_ are collected.
    static const std::regex attribute(R"re((class|id)="(pgx_[^"]*)")re");
    std::set<std::string> used;
    for (const auto &entry : fs::directory_iterator(sampleAlbum)) {
        if (entry.path().extension() != ".html")
            continue;
        const std::string page = ReadAll(entry.path());
        for (auto it = std::sregex_iterator(page.begin(), page.end(), attribute);
             it != std::sregex_iterator(); ++it)
            used.insert(((*it)[1] == "class" ? "." : "#") + (*it)[2].str());
    }
    // Set equality fails both for a page name missing from the list and for a listed name that no
    // sample page uses.
    EXPECT_EQ(used, std::set<std::string>(pageSelectors.begin(), pageSelectors.end()));
}

TEST(RuntimeStyles, DefaultSheetStylesEveryPageName)
{
    const auto selectors = RuleSelectors(ReadAll(runtimeDir / "galvizer.css"));
    // ASSERT stops the test here, because an unbalanced sheet leaves no selectors to check.
    ASSERT_TRUE(selectors.has_value()) << "unbalanced " << runtimeDir / "galvizer.css";
    for (const auto &name : pageSelectors)
        EXPECT_TRUE(Styles(*selectors, name)) << name << " is not styled by the default sheet";
}

TEST(RuntimeStyles, EveryStyleSheetStylesEveryPageName)
{
    for (const auto &folder : StyleFolders(runtimeDir / "styles")) {
        const auto selectors = RuleSelectors(ReadAll(folder / "galvizer.css"));
        // An unbalanced sheet stops the whole test, so the folders after it are not checked.
        ASSERT_TRUE(selectors.has_value()) << "unbalanced " << folder / "galvizer.css";
        for (const auto &name : pageSelectors)
            EXPECT_TRUE(Styles(*selectors, name)) << name << " is not styled by " << folder;
    }
}

TEST(RuntimeStyles, AtLeastTwoStylesEachWithSheetAndPreview)
{
    const auto folders = StyleFolders(runtimeDir / "styles");
    EXPECT_GE(folders.size(), 2u);
    for (const auto &folder : folders) {
        SCOPED_TRACE(folder.string());
        // fs::file_size throws if the sheet is missing, and gtest reports that as a failure.
        EXPECT_GT(fs::file_size(folder / "galvizer.css"), 0u);
        const std::string preview = (folder / "preview.jpg").string();
        // The type is read from the file's contents, so a preview that only has a .jpg name fails.
        ASSERT_EQ(FreeImage_GetFileType(preview.c_str()), FIF_JPEG);
        FIBITMAP *bitmap = FreeImage_Load(FIF_JPEG, preview.c_str());
        ASSERT_NE(bitmap, nullptr);
        // The output page shows it in a panel of about 200 by 200 pixels.
        EXPECT_GE(FreeImage_GetWidth(bitmap), 100u);
        EXPECT_LE(FreeImage_GetWidth(bitmap), 400u);
        EXPECT_GE(FreeImage_GetHeight(bitmap), 75u);
        EXPECT_LE(FreeImage_GetHeight(bitmap), 400u);
        FreeImage_Unload(bitmap);
    }
}

// A run copies the files of the style's folder, but neither preview.jpg nor subfolders, and
// with no style only galvizer.css: a sheet may only point at files that arrive beside it.
TEST(RuntimeStyles, SheetsReferOnlyToFilesARunCopies)
{
    for (const auto &sheet : AllSheets()) {
        SCOPED_TRACE(sheet.string());
        // Only the default sheet sits directly in the runtime folder.
        const bool isDefault = sheet.parent_path() == runtimeDir;
        for (const auto &url : Urls(ReadAll(sheet))) {
            // Any url in the default sheet fails, because that sheet is copied on its own.
            EXPECT_FALSE(isDefault) << "the default sheet travels alone but needs " << url;
            // No slash allowed: the file must sit directly beside the sheet, since subfolders are
            // not copied.
            EXPECT_EQ(url.find('/'), std::string::npos) << url;
            EXPECT_NE(url, "preview.jpg");
            EXPECT_TRUE(fs::is_regular_file(sheet.parent_path() / url)) << url;
        }
    }
}

// Catches a style file committed but missing from the build's list, or a stale copy.
TEST(RuntimeStyles, MatchTheSourceFolders)
{
    // The default sheet must match its source byte for byte.
    EXPECT_EQ(ReadAll(runtimeDir / "galvizer.css"), ReadAll(sourceDir / "galvizer.css"));
    const auto sources = StyleFolders(sourceDir / "styles");
    const auto copies = StyleFolders(runtimeDir / "styles");
    // The folders are paired by index after sorting, so their counts must match before indexing.
    ASSERT_EQ(copies.size(), sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        SCOPED_TRACE(sources[i].string());
        ASSERT_EQ(copies[i].filename(), sources[i].filename());
        const auto names = FileNames(sources[i]);
        // Same file names first, so an extra or missing file fails before any contents are
        // compared.
        ASSERT_EQ(FileNames(copies[i]), names);
        for (const auto &name : names)
            EXPECT_TRUE(ReadAll(copies[i] / name) == ReadAll(sources[i] / name)) << name;
    }
}
