// Runs code that must not block on a FIFO, with a short time limit: when the code is still
// waiting after the limit, the FIFO is opened for writing and closed again, which releases a
// reader stuck in open() or read(), and the wait counts as a failure instead of hanging the suite.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fifo_guard {

inline bool MakeFifo(const std::string &path) { return ::mkfifo(path.c_str(), 0600) == 0; }

// True when `code` returned within `limit`.
inline bool FinishesWithin(const std::string &fifo, const std::function<void()> &code,
                           std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    auto done = std::async(std::launch::async, code);
    if (done.wait_for(limit) == std::future_status::ready) {
        done.get();
        return true;
    }
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
    }
    return false;
}

} // namespace fifo_guard
