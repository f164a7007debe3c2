/*
 * Keeps a read-only, non-blocking descriptor only when fstat shows a regular file, and closes it
 * at destruction.
 */
#include "engine/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

RegularFile::RegularFile(const std::string &path)
{
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat info {};
    // A failed fstat also drops the descriptor.
    if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(fd);
        fd = -1;
    }
}

RegularFile::~RegularFile()
{
    if (fd >= 0)
        ::close(fd);
}

std::string RegularFile::OpenedName() const { return "/proc/self/fd/" + std::to_string(fd); }
