// A clock for the transition tests: time moves only when an effect sleeps, in Flip by the next of
// the given frame times (cycling); a hook sees every frame while it is on show; sleeps are kept.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/clock.h"

class FrameClock : public Clock {
public:
    explicit FrameClock(std::vector<unsigned> frameTimes, std::uint64_t start = 1000)
        : times(std::move(frameTimes)), now(start)
    {}
    std::uint64_t TickCount() override { return now; }
    // Flip's 1 ms sleep: the frame just shown stays on screen for the next frame time. Other
    // pauses (the pattern effects' hold after a frame) take their own length.
    void Sleep(unsigned ms) override
    {
        pauses.push_back(ms);
        if (ms != 1) {
            now += ms;
            return;
        }
        if (OnFrame)
            OnFrame(now);
        now += times[frames % times.size()];
        ++frames;
    }
    std::uint64_t Now() const { return now; }
    // The frames shown so far; inside OnFrame, the number of the frame on show, from 0.
    int Frames() const { return static_cast<int>(frames); }
    const std::vector<unsigned> &Pauses() const { return pauses; }

    // Called with the current reading before the time moves on.
    std::function<void(std::uint64_t now)> OnFrame;

private:
    std::vector<unsigned> times;
    std::uint64_t now;
    std::size_t frames = 0;
    std::vector<unsigned> pauses;
};
