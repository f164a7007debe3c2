/*
 * Implements the shared string, path, encoding and folder helpers. Every case-insensitive
 * comparison goes through Fold, which changes only ASCII a-z, and ListFolder sorts with ILess, so
 * listing order follows the same rule. Path helpers split on the last "/" without touching the
 * file system. The copy reads a RegularFile by offset into WriteNewFile's temporary file, so the
 * destination is replaced only by a whole copy.
 */
#include "engine/string_utils.h"

#include "engine/regular_file.h"
#include "engine/safe_save.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace {

const char kSeparator = '/';

// To capitals, as Windows file systems fold names for their order: "_" (0x5F) then
// sorts after the letters.
unsigned char Fold(char c)
{
    const auto u = static_cast<unsigned char>(c);
    // 'b' (0x62) becomes 'B' (0x42), so under folding '_' (0x5F) sorts after every letter; bytes
    // from 0x80 up stay as they are.
    return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

bool FoldedLess(char a, char b) { return Fold(a) < Fold(b); }

} // namespace

std::string Trim(const std::string &text, const std::string &set)
{
    // Finding the last kept character first settles the all-trimmed case: when none exists, no
    // first one does either. "  ab " gives first 2 and last 3, so "ab".
    const auto last = text.find_last_not_of(set);
    if (last == std::string::npos)
        return {};
    const auto first = text.find_first_not_of(set);
    return text.substr(first, last - first + 1);
}

bool IEquals(const std::string &a, const std::string &b)
{
    // Sizes are compared first, so std::equal never reads past the end of b.
    return a.size() == b.size()
           && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Fold(x) == Fold(y); });
}

bool IDiffers(const std::string &a, const std::string &b) { return !IEquals(a, b); }

bool ILess(const std::string &a, const std::string &b)
{
    // A proper prefix sorts first: "ab" before "abc".
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), FoldedLess);
}

std::string PathFolder(const std::string &path)
{
    const auto sep = path.rfind(kSeparator);
    return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}

std::string PathFileName(const std::string &path)
{
    const auto sep = path.rfind(kSeparator);
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

std::string PathFileTitle(const std::string &path)
{
    // The dot is looked for in the whole path, the separator only before it.
    const auto dot = std::min(path.rfind('.'), path.size());
    // With no dot, dot is the length and the whole path is searched; at dot 0 the search is
    // skipped, since dot - 1 would wrap. "/photos/a.jpg": dot 9, separator 7, start 8, giving "a".
    const auto sep = dot == 0 ? std::string::npos : path.rfind(kSeparator, dot - 1);
    const auto start = sep == std::string::npos ? 0 : sep + 1;
    return path.substr(start, dot - start);
}

std::string PathExtension(const std::string &path)
{
    const auto dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

std::string AddTrailingBackslash(const std::string &path)
{
    if (path.empty() || path.back() == kSeparator)
        return path;
    return path + kSeparator;
}

bool PathExists(const std::string &path)
{
    std::error_code error;
    // The error_code overload turns a path that cannot be examined into false instead of an
    // exception.
    return !path.empty() && std::filesystem::exists(path, error);
}

bool CopyFileBinary(const std::string &source, const std::string &destination)
{
    // A source that is no regular file fails before the destination is touched.
    const RegularFile opened(source);
    return opened.IsOpen() && CopyFileBinary(opened, destination);
}

bool CopyFileBinary(const RegularFile &source, const std::string &destination)
{
    // Written as a new file beside the destination, then renamed over it: a copy that fails
    // leaves the destination as it was, and a link in its place is replaced, not written through.
    return WriteNewFile(destination, [&source](int fd) {
        char buffer[65536];
        for (off_t offset = 0;;) {
            // pread takes an explicit offset, so the copy starts at byte 0 whatever the
            // descriptor's own offset, and leaves that offset unmoved; a read of 0 bytes ends the
            // copy successfully.
            const ssize_t count = ::pread(source.Descriptor(), buffer, sizeof buffer, offset);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                return count == 0;
            if (!WriteWhole(fd, std::string_view(buffer, static_cast<std::size_t>(count))))
                return false;
            offset += count;
        }
    });
}

std::vector<FolderEntry> ListFolder(const std::string &folder)
{
    std::vector<FolderEntry> entries;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    // The first error ends the listing; entries gathered before it are still sorted and returned.
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::error_code typeError;
        // An entry whose type cannot be read is kept, marked as no directory.
        entries.push_back(FolderEntry{it->path().filename().string(), it->is_directory(typeError)});
    }
    std::sort(entries.begin(), entries.end(), [](const FolderEntry &a, const FolderEntry &b) {
        // Names equal under folding fall back to byte order: "B.jpg" and "b.jpg" tie for ILess,
        // and 'B' (0x42) comes before 'b'.
        return ILess(a.name, b.name) || (!ILess(b.name, a.name) && a.name < b.name);
    });
    return entries;
}

std::size_t DecodeUtf8(std::string_view text, std::size_t i, std::uint32_t &c)
{
    // i must be below text.size().
    const auto b0 = static_cast<unsigned char>(text[i]);
    std::size_t length;
    std::uint32_t min;
    if (b0 < 0x80) {
        c = b0;
        return 1;
    }
    // 0xC0 and 0xC1 could only begin overlong forms, and 0xF5 up could only exceed U+10FFFF.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        c = b0 & 0x1F;
        min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        c = b0 & 0x0F;
        min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        c = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        c = (c << 6) | (b & 0x3F);
    }
    // E0 80 80 decodes to 0, below the three-byte minimum 0x800, so it is refused.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return length;
}

void AppendUtf8(std::string &text, std::uint32_t c)
{
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC: 0x20AC >> 12 = 2 gives E2, then 82 and AC from the next two six-bit groups.
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::uint32_t Windows1252Character(unsigned char b)
{
    static const std::uint16_t high[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, // 0x88
        0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178, // 0x98
    };
    // Every byte outside 0x80-0x9F maps to the code point of its own value.
    return b >= 0x80 && b <= 0x9F ? high[b - 0x80] : b;
}
