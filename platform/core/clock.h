// The process-wide millisecond clock and sleep, replaceable so tests can run pauses without waiting.
#pragma once

#include <cstdint>

// A source of monotonic milliseconds and of pauses. Implementations must be safe to call from
// any thread, since workers and the user-interface thread share the one installed clock.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary fixed start; never goes back.
    virtual std::uint64_t TickCount() = 0;
    // Blocks the calling thread for about `ms` milliseconds.
    virtual void Sleep(unsigned ms) = 0;
};

// The installed clock: the system's steady clock unless a test installed its own.
Clock &GetClock();
// Installs `clock` for the whole process (not owned; it must outlive its use);
// nullptr puts the system clock back. Answers the clock that was installed before.
Clock *SetClock(Clock *clock);

// Shorthands for GetClock().TickCount() and GetClock().Sleep(ms).
std::uint64_t GetTickCount();
void Sleep(unsigned ms);
