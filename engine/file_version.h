// What tells one version of a file from another: a file whose device, inode, size or
// modification time differs is taken for another file.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

#include <sys/stat.h>

struct FileVersion {
    dev_t device;
    ino_t inode;
    off_t size;
    std::int64_t modifiedSeconds;
    long modifiedNanoseconds;
    auto operator<=>(const FileVersion &) const = default;

    static FileVersion Of(const struct stat &info)
    {
        return {info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
    }
    // The file at `path` as it is now (links followed); nothing when it cannot be examined.
    static std::optional<FileVersion> At(const std::string &path)
    {
        struct stat info {};
        if (stat(path.c_str(), &info) != 0)
            return std::nullopt;
        return Of(info);
    }
};
