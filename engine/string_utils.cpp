#include "engine/string_utils.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

const char kSeparator = '/';

unsigned char Fold(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

bool FoldedLess(char a, char b) { return Fold(a) < Fold(b); }

} // namespace

std::string Trim(const std::string &text, const std::string &set)
{
    const auto last = text.find_last_not_of(set);
    if (last == std::string::npos)
        return {};
    const auto first = text.find_first_not_of(set);
    return text.substr(first, last - first + 1);
}

bool IEquals(const std::string &a, const std::string &b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Fold(x) == Fold(y); });
}

bool IDiffers(const std::string &a, const std::string &b) { return !IEquals(a, b); }

bool ILess(const std::string &a, const std::string &b)
{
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
    return !path.empty() && std::filesystem::exists(path, error);
}

bool CopyFileBinary(const std::string &source, const std::string &destination)
{
    std::ofstream out(destination, std::ios::binary | std::ios::trunc);
    std::ifstream in(source, std::ios::binary);
    if (!in || !out)
        return false;
    if (in.peek() != std::ifstream::traits_type::eof())
        out << in.rdbuf();
    out.close();
    return !in.bad() && out.good();
}
