// A clock for tests: time moves only when someone sleeps, and every pause is recorded.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/core/clock.h"

class ManualClock : public Clock {
public:
    std::uint64_t TickCount() override
    {
        std::lock_guard lock(mutex);
        return now;
    }
    void Sleep(unsigned ms) override
    {
        std::lock_guard lock(mutex);
        now += ms;
        pauses.push_back(ms);
    }
    std::vector<unsigned> Pauses()
    {
        std::lock_guard lock(mutex);
        return pauses;
    }

private:
    std::mutex mutex;
    std::uint64_t now = 1000;
    std::vector<unsigned> pauses;
};

// Installs a clock for the lifetime of the object and puts the previous one back.
class ScopedClock {
public:
    explicit ScopedClock(Clock &clock) : previous(SetClock(&clock)) {}
    ~ScopedClock() { SetClock(previous); }
    ScopedClock(const ScopedClock &) = delete;
    ScopedClock &operator=(const ScopedClock &) = delete;

private:
    Clock *previous;
};
