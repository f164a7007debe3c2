#include "engine/safe_save.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Target(const std::string &path)
{
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error))
        return path;
    const auto target = std::filesystem::canonical(path, error);
    return error ? path : target.string();
}

// Removes the temporary file unless the rename took it over.
class TemporaryFile {
public:
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;
    ~TemporaryFile()
    {
        if (!name_.empty())
            ::unlink(name_.c_str());
    }

    // Creates a new, empty file beside target; its mode is the umask's, or `mode` when given.
    bool Create(const std::string &target, const mode_t *mode)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string name =
                target + ".saving-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
            const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
                return false;
            }
            name_ = name;
            if (mode)
                ::fchmod(fd, *mode); // the permissions are a courtesy; the save goes on without them
            return ::close(fd) == 0;
        }
        return false;
    }

    // Forces the contents to disk, so a crash after the rename cannot leave an empty file.
    bool Sync() const
    {
        const int fd = ::open(name_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool synced = ::fsync(fd) == 0;
        return ::close(fd) == 0 && synced;
    }

    bool RenameTo(const std::string &target)
    {
        if (::rename(name_.c_str(), target.c_str()) != 0)
            return false;
        name_.clear();
        return true;
    }

    const std::string &Name() const { return name_; }

private:
    std::string name_;
};

} // namespace

bool ReplaceFileSafely(const std::string &path, const std::function<void(kelp::xml_ofstream &)> &write)
{
    return ReplaceFileWith(path, [&write](const std::string &temporaryPath) {
        kelp::xml_ofstream out;
        out.open(temporaryPath.c_str());
        if (out.fail())
            return false;
        write(out);
        out.close(); // fails when the last buffered bytes cannot be written
        return !out.fail();
    });
}

bool ReplaceFileWith(const std::string &path, const std::function<bool(const std::string &temporaryPath)> &fill)
{
    const std::string target = Target(path);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && (!S_ISREG(old.st_mode) || ::access(target.c_str(), W_OK) != 0))
        return false;
    const mode_t mode = old.st_mode & 07777;

    TemporaryFile temporary;
    if (!temporary.Create(target, exists ? &mode : nullptr) || !fill(temporary.Name()))
        return false;
    return temporary.Sync() && temporary.RenameTo(target);
}
