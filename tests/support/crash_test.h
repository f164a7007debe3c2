// For tests that expect code to crash a child process (death tests).
#pragma once

#include <filesystem>
#include <string>

#include <fcntl.h>

namespace crash_test {

// For the statement of a death test whose child (a fresh run of the test, in the "threadsafe"
// style) made a file in a folder of its own: the file is opened, the folder removed, and the name
// that reaches the open file through its descriptor is answered. The child's crash then leaves
// nothing behind, where the folder's owner would have removed it on the way out.
inline std::string OpenAndRemoveFolder(const std::string &path, const std::string &folder)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC); // open until the crash ends the child
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    return "/proc/self/fd/" + std::to_string(fd);
}

} // namespace crash_test
