// String and path helpers shared by the models, the run and the pages. Stateless.
// Paths use "/" as their only separator: on Linux a backslash or a colon is an ordinary character.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class RegularFile;

// A copy of `text` without the leading and trailing characters that belong to `set`.
std::string Trim(const std::string &text, const std::string &set = " \n\r\t");

// Comparisons that fold a-z to A-Z and leave every other byte as it is (bytes compare unsigned),
// so "_x" sorts after "a" and "Z".
bool IEquals(const std::string &a, const std::string &b);
bool IDiffers(const std::string &a, const std::string &b);
bool ILess(const std::string &a, const std::string &b);

// Length of the UTF-8 sequence at text[i] (1 for ASCII) and its code point in `c`; 0 when it is
// not well formed (overlong, surrogate, beyond U+10FFFF or cut short).
std::size_t DecodeUtf8(std::string_view text, std::size_t i, std::uint32_t &c);
// Appends code point `c` as UTF-8.
void AppendUtf8(std::string &text, std::uint32_t c);
// The character of a Windows-1252 byte: ISO-8859-1 for all but 0x80-0x9F, which hold quotes,
// dashes and the euro sign there (0x93 gives U+201C); its five unassigned bytes give U+FFFD.
std::uint32_t Windows1252Character(unsigned char b);

// "/photos/a.jpg" -> "/photos/"; "" when the path has no separator.
std::string PathFolder(const std::string &path);
// "/photos/a.jpg" -> "a.jpg"; the whole path when it has no separator.
std::string PathFileName(const std::string &path);
// The file name without its extension; the extension dot is the last dot of the whole path,
// so "/a.b/photo" gives "a".
std::string PathFileTitle(const std::string &path);
// The text after the last dot of the whole path; "" when there is none.
std::string PathExtension(const std::string &path);
// Appends "/" unless the path is empty or already ends in "/".
std::string AddTrailingBackslash(const std::string &path);
// True when a file or folder of that name exists.
bool PathExists(const std::string &path);
// Copies the source, a regular file, byte for byte over the destination. The destination is
// replaced only by a whole copy, as a new file (WriteNewFile: written beside it, then renamed over
// it, so a link there is replaced and its target untouched); a source that cannot be read, a
// folder, FIFO, device or socket in the destination's place, or a copy that fails leaves it as it
// was. Answers whether the copy was made; callers that only copy may ignore it.
bool CopyFileBinary(const std::string &source, const std::string &destination);
// The same from a source already open.
bool CopyFileBinary(const RegularFile &source, const std::string &destination);

// What ForEachFileInFolder hands over of one folder entry.
struct FolderEntry {
    std::string name;
    bool directory = false;
};

// The entries of a folder in name order: case-insensitive (ILess) first, byte order for names
// that differ only in case ("B.jpg" before "b.jpg"), whatever order the file system keeps them
// in. Windows' pattern "*.*" means every entry here, files and folders alike, except the "." and
// ".." that Linux does not count as entries. A folder that cannot be listed gives nothing.
std::vector<FolderEntry> ListFolder(const std::string &folder);

// Calls visit(folder + "/", entry) for every entry of ListFolder(folder), in that order; "/" is
// put in only when the folder text holds a "/" anywhere (so a root gives "//name").
template <typename Visitor> void ForEachFileInFolder(const std::string &folder, Visitor &&visit)
{
    const std::string prefix = folder.find('/') != std::string::npos ? folder + "/" : folder;
    for (const FolderEntry &entry : ListFolder(folder))
        visit(prefix, entry);
}
