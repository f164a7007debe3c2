// String and path helpers shared by the models, the run and the pages. Stateless.
// Paths use "/" as their only separator: on Linux a backslash or a colon is an ordinary character.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A copy of `text` without the leading and trailing characters that belong to `set`.
std::string Trim(const std::string &text, const std::string &set = " \n\r\t");

// Comparisons that fold A-Z to a-z and leave every other byte as it is (bytes compare unsigned).
bool IEquals(const std::string &a, const std::string &b);
bool IDiffers(const std::string &a, const std::string &b);
bool ILess(const std::string &a, const std::string &b);

// Length of the UTF-8 sequence at text[i] (1 for ASCII) and its code point in `c`; 0 when it is
// not well formed (overlong, surrogate, beyond U+10FFFF or cut short).
std::size_t DecodeUtf8(std::string_view text, std::size_t i, std::uint32_t &c);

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
// replaced only by a whole copy (written beside it, then renamed over it); a source that cannot be
// read or a copy that fails leaves it as it was. Answers whether the copy was made; callers that
// only copy may ignore it.
bool CopyFileBinary(const std::string &source, const std::string &destination);
