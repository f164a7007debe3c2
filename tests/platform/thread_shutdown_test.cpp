// Closing the program while a worker is in flight: its own executable, since ShutDown is final.
#include "platform/core/thread.h"

#include <atomic>
#include <future>

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

class GatedThread : public TThread {
public:
    GatedThread(std::shared_future<void> gate, std::atomic<bool> &called, std::atomic<bool> &returned,
                std::atomic<bool> &destroyed)
        : gate(std::move(gate)), called(called), returned(returned), destroyed(destroyed)
    {}
    ~GatedThread() override { destroyed = true; }

protected:
    void Execute() override
    {
        gate.wait();
        Synchronize([this] { called = true; });
        returned = true;
    }

private:
    std::shared_future<void> gate;
    std::atomic<bool> &called;
    std::atomic<bool> &returned;
    std::atomic<bool> &destroyed;
};

} // namespace

TEST(ThreadShutDown, WorkersInFlightFinishWithoutTouchingTheUi)
{
    std::atomic<bool> called{false}, returned{false}, destroyed{false};
    bool handled = false;
    std::promise<void> open;
    auto *thread = new GatedThread(open.get_future().share(), called, returned, destroyed);
    thread->SetFreeOnTerminate(true);
    thread->SetOnTerminate([&](TThread *) { handled = true; });
    thread->Start();

    open.set_value();
    TThread::ShutDown(); // the event loop never runs for the worker's call
    EXPECT_TRUE(returned);
    EXPECT_TRUE(destroyed);
    QCoreApplication::processEvents(); // a call posted before the close still does not run
    EXPECT_FALSE(called);
    EXPECT_FALSE(handled);
}
