/*
 * Routes every tick reading and pause through one atomic Clock pointer that starts at a
 * steady-clock SystemClock. SetClock swaps it at any time, and GetTickCount and Sleep read it on
 * each call.
 */
#include "platform/core/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class SystemClock final : public Clock {
public:
    std::uint64_t TickCount() override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void Sleep(unsigned ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

SystemClock systemClock;
std::atomic<Clock *> installed{&systemClock};

} // namespace

Clock &GetClock() { return *installed.load(); }

// A null argument maps back to the system clock, so the installed pointer is never null.
Clock *SetClock(Clock *clock) { return installed.exchange(clock ? clock : &systemClock); }

std::uint64_t GetTickCount() { return GetClock().TickCount(); }

void Sleep(unsigned ms) { GetClock().Sleep(ms); }
