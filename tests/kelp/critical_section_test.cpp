/*
 * Tests the library's critical_section lock. In the first test, four threads bump a shared counter
 * under it. In the second, one thread's nested entries keep another thread out until it has left
 * as often as it entered.
 */
#include "kelp/code/critical_section.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(CriticalSection, ExcludesOtherThreads)
{
    kelp::critical_section lock;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                lock.enter();
                long seen = counter;
                // The yield between reading and writing the counter lets other threads run inside
                // that window, so without exclusion increments would be lost and the total would
                // fall short of 80000.
                std::this_thread::yield();
                counter = seen + 1;
                lock.leave();
            }
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(counter, 4 * 20000);
}

TEST(CriticalSection, OwnerMayEnterAgainAndMustLeaveAsOften)
{
    kelp::critical_section lock;
    lock.enter();
    lock.enter();
    lock.leave();
    // Still owned once: another thread must not get in.
    std::atomic<bool> gotIn = false;
    std::thread other([&] {
        lock.enter();
        gotIn = true;
        lock.leave();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(gotIn);
    lock.leave();
    other.join();
    EXPECT_TRUE(gotIn);
}
