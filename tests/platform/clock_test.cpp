/*
 * Checks that an installed clock answers GetTickCount and Sleep in place of the system clock for
 * as long as it is installed, records each pause, and that setting null puts the system clock
 * back.
 */
#include "platform/core/clock.h"

#include <gtest/gtest.h>

#include "tests/support/manual_clock.h"

TEST(Clock, InstalledClockAnswersTicksAndSleeps)
{
    ManualClock manual;
    {
        ScopedClock scope(manual);
        // The manual clock reads 1000 here, and each Sleep advances it by its argument, so 100
        // then 10 give 1110.
        EXPECT_EQ(GetTickCount(), 1000u);
        Sleep(100);
        Sleep(10);
        EXPECT_EQ(GetTickCount(), 1110u);
        EXPECT_EQ(&GetClock(), &manual);
    }
    EXPECT_NE(&GetClock(), &manual);
    EXPECT_EQ(manual.Pauses(), (std::vector<unsigned>{100, 10}));
}

TEST(Clock, NullPutsTheSystemClockBack)
{
    ManualClock manual;
    // SetClock returns the clock it replaces, which is the one null must restore.
    Clock *system = SetClock(&manual);
    EXPECT_EQ(SetClock(nullptr), &manual);
    EXPECT_EQ(&GetClock(), system);
    const auto before = GetTickCount();
    Sleep(2);
    EXPECT_GE(GetTickCount(), before + 2); // the system clock really waits and never goes back
}
