#include "engine/safe_save.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links as the kernel follows before an open fails with ELOOP.
constexpr int kMaxLinks = 40;

// Runs a clean-up after a failed step without losing the errno that step left.
template <typename Cleanup> void KeepingErrno(Cleanup cleanup)
{
    const int error = errno;
    cleanup();
    errno = error;
}

// The file a plain open of path would write: links followed one by one, so that a link whose
// target does not exist yet names that target. False where the open would fail (a loop, a
// link to itself included, or a link that cannot be read).
bool FollowLinks(const std::string &path, std::string &target)
{
    std::filesystem::path current = path;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, error))) {
            target = current.string();
            return true;
        }
        const std::filesystem::path link = std::filesystem::read_symlink(current, error);
        if (error) {
            errno = error.value();
            return false;
        }
        current = link.is_absolute() ? link : current.parent_path() / link;
    }
    errno = ELOOP;
    return false;
}

using Fill = std::function<bool(int fd)>;

// Has `fill` write the whole file through fd (open for writing, empty); true when every byte and
// the sync to disk succeeded.
bool WriteFile(int fd, const Fill &fill) { return fill(fd) && ::fsync(fd) == 0; }

// Removes the temporary file unless the rename took it over; holds it open from its creation
// until it goes, so that its inode number is not given out again before the rename is checked.
class TemporaryFile {
public:
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;
    ~TemporaryFile()
    {
        KeepingErrno([this] {
            Close();
            Remove();
        });
    }

    // Creates a new, empty file in the folder of target, open for writing. A new target gets the
    // umask's permissions; an existing one's owner, group and permission bits are given to the
    // temporary file, and when that cannot be done (another user's file) no temporary file is
    // left: replacing the file would make it this user's.
    bool Create(const std::string &target, const struct stat *old)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string name = TemporaryNameBeside(target, attempt);
            fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0) {
                if (errno == EEXIST)
                    continue;
                return false;
            }
            name_ = name;
            bool kept = ::fstat(fd_, &made_) == 0;
            if (kept && old)
                kept =
                    ((made_.st_uid == old->st_uid && made_.st_gid == old->st_gid)
                     || ::fchown(fd_, old->st_uid, old->st_gid) == 0)
                    && ::fchmod(fd_, old->st_mode & 07777) == 0; // after fchown, which may clear set-id bits
            if (!kept) {
                Close();
                Remove();
                return false;
            }
            return true;
        }
        return false;
    }

    int Descriptor() const { return fd_; }

    // Closes the descriptor written through, where some file systems (NFS) report a failed write
    // (at every close, a duplicate's too); false when that close fails. A duplicate keeps the file
    // open until the temporary file goes: a closed file's inode number is given out again at once
    // (ext4), and a link made at the temporary name with it would pass RenameTo's checks.
    bool CloseWritten()
    {
        const int held = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
        if (held < 0)
            return false;
        const bool closed = ::close(fd_) == 0;
        fd_ = held;
        return closed;
    }

    // False with EEXIST when the target does not hold the file made (see RenameHeldFile).
    bool RenameTo(const std::string &target) { return RenameHeldFile(name_, target, made_); }

    void Remove()
    {
        if (!name_.empty())
            ::unlink(name_.c_str());
        name_.clear();
    }

private:
    void Close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    int fd_ = -1;
    std::string name_;
    struct stat made_ {}; // the file made, to know it again by its device and inode
};

bool ReadWhole(const std::string &name, std::string &contents)
{
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[65536];
    ssize_t count;
    while ((count = ::read(fd, buffer, sizeof buffer)) > 0 || (count < 0 && errno == EINTR))
        if (count > 0)
            contents.append(buffer, static_cast<std::size_t>(count));
    ::close(fd);
    return count == 0;
}

// Puts the old contents back through fd after a failed write in place.
void Restore(int fd, const std::string &old)
{
    if (::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0 && WriteWhole(fd, old))
        ::fsync(fd);
}

// Writes the file itself, as a plain save would, keeping its old contents in memory so that
// a write that fails part way can put them back; a file the save created goes again. Owner,
// group, mode and links stay.
bool WriteInPlace(const std::string &target, bool exists, const Fill &fill)
{
    std::string old;
    if (exists && !ReadWhole(target, old))
        return false;
    // Only a file this open creates may be removed again.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | (exists ? O_TRUNC : O_CREAT | O_EXCL), 0666);
    if (fd < 0)
        return false;
    const auto undo = [&] {
        if (exists)
            Restore(fd, old);
        else
            ::unlink(target.c_str());
        ::close(fd);
    };
    bool written = false;
    try {
        written = WriteFile(fd, fill);
    } catch (...) {
        undo();
        throw;
    }
    if (!written) {
        KeepingErrno(undo);
        return false;
    }
    ::close(fd); // after a sync that succeeded: the contents are on disk
    return true;
}

} // namespace

bool ReplaceFileSafely(const std::string &path, const std::function<void(kelp::xml_ofstream &)> &write)
{
    return ReplaceFileWith(path, [&write](int fd) {
        kelp::xml_ofstream out;
        out.open(fd);
        if (out.fail())
            return false;
        write(out);
        out.close(); // fails when the last buffered bytes cannot be written
        return !out.fail();
    });
}

bool ReplaceFileWith(const std::string &path, const std::function<bool(int fd)> &fill)
{
    std::string target;
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    if (!FollowLinks(path, target))
        return false;
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        return false;
    if (exists && !S_ISREG(old.st_mode)) {
        // As an open for writing says of a folder, and of a pipe or socket nobody reads.
        errno = S_ISDIR(old.st_mode) ? EISDIR : ENXIO;
        return false;
    }
    if (exists && ::access(target.c_str(), W_OK) != 0)
        return false;

    // Renaming over a file with other hard links would part it from them: written in place.
    if (!exists || old.st_nlink == 1) {
        TemporaryFile temporary;
        // Written through the descriptor that made it: a link put in its place meanwhile leads
        // nowhere.
        if (temporary.Create(target, exists ? &old : nullptr)) {
            if (!WriteFile(temporary.Descriptor(), fill) || !temporary.CloseWritten()) {
                KeepingErrno([&] { temporary.Remove(); });
                return false;
            }
            if (temporary.RenameTo(target))
                return true;
            if (errno == EEXIST) // something was put in the temporary file's place: not saved
                return false;
        }
    }
    // No temporary file could be made or renamed beside the file (a folder this user may not
    // write, another user's file, a name too long to extend): the file is written in place.
    return WriteInPlace(target, exists, fill);
}

bool WriteNewFile(const std::string &path, const std::function<bool(int fd)> &fill)
{
    struct stat old {};
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    if (::lstat(path.c_str(), &old) == 0 && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode)) {
        errno = S_ISDIR(old.st_mode) ? EISDIR : EEXIST;
        return false;
    }
    TemporaryFile temporary;
    return temporary.Create(path, nullptr) && fill(temporary.Descriptor()) && temporary.CloseWritten()
           && temporary.RenameTo(path);
}

std::string TemporaryNameBeside(const std::string &target, int attempt)
{
    // Short, so that a long target name still leaves room for it.
    const std::string leaf = ".galvizer-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    const std::filesystem::path folder = std::filesystem::path(target).parent_path();
    return folder.empty() ? leaf : (folder / leaf).string();
}

bool RenameHeldFile(std::string &name, const std::string &target, const struct stat &held)
{
    const auto isHeld = [&held](const struct stat &info) {
        return info.st_dev == held.st_dev && info.st_ino == held.st_ino;
    };
    struct stat now {};
    if (::lstat(name.c_str(), &now) != 0)
        return false;
    if (!isHeld(now)) {
        errno = EEXIST;
        return false;
    }
    if (::rename(name.c_str(), target.c_str()) != 0)
        return false;
    name.clear();
    if (::lstat(target.c_str(), &now) == 0 && !isHeld(now) && S_ISLNK(now.st_mode)) {
        ::unlink(target.c_str());
        errno = EEXIST;
        return false;
    }
    return true;
}

bool WriteWhole(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}
