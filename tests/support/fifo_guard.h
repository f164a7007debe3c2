// Runs code that must not block on a FIFO, with a short time limit: when the code is still
// waiting after the limit, the FIFO is opened from both ends and closed again, which releases a
// reader or a writer stuck in open(), read() or write(), and the wait counts as a failure instead
// of hanging the suite.
#pragma once

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fifo_guard {

inline bool MakeFifo(const std::string &path) { return ::mkfifo(path.c_str(), 0600) == 0; }

// Opens the FIFO without waiting from either end and closes it again. A writer so released
// writes to a pipe without a reader: SIGPIPE is ignored from then on, so that write fails instead
// of ending the test program.
inline void Release(const std::string &fifo)
{
    std::signal(SIGPIPE, SIG_IGN);
    for (const int mode : {O_WRONLY, O_RDONLY}) {
        const int end = ::open(fifo.c_str(), mode | O_NONBLOCK | O_CLOEXEC);
        if (end >= 0)
            ::close(end);
    }
}

// True when `code` returned within `limit`.
inline bool FinishesWithin(const std::string &fifo, const std::function<void()> &code,
                           std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    auto done = std::async(std::launch::async, code);
    if (done.wait_for(limit) == std::future_status::ready) {
        done.get();
        return true;
    }
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        Release(fifo);
    return false;
}

// The same for code that must run on this thread (the user-interface thread): while the watch
// lives, the FIFOs are released over and over once `limit` has passed. Fired() tells whether they
// had to be.
class Watch {
public:
    explicit Watch(std::vector<std::string> fifos, std::chrono::milliseconds limit = std::chrono::seconds(5))
        : watcher([this, fifos = std::move(fifos), limit] {
              const auto deadline = std::chrono::steady_clock::now() + limit;
              while (!done && std::chrono::steady_clock::now() < deadline)
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              while (!done) {
                  fired = true;
                  for (const std::string &fifo : fifos)
                      Release(fifo);
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
              }
          })
    {}
    ~Watch()
    {
        done = true;
        watcher.join();
    }
    Watch(const Watch &) = delete;
    Watch &operator=(const Watch &) = delete;

    bool Fired() const { return fired; }

private:
    std::atomic<bool> done = false;
    std::atomic<bool> fired = false;
    std::thread watcher;
};

} // namespace fifo_guard
