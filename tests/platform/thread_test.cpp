/*
 * Drives TThread from the UI side: each test builds a FunctionThread whose body is a lambda,
 * starts it, then pumps the Qt event loop with ProcessEventsUntil until the OnTerminate handler,
 * which runs on the UI thread, reports completion. Work the body passes to Synchronize is
 * delivered through that event loop while the worker waits for it, so bodies and handlers can
 * share test locals in a fixed order. The tests cover start rules, exceptions, self-deletion,
 * per-thread priority, and termination handlers that are queued while another handler is running.
 */
#include "platform/core/thread.h"

#include <atomic>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <gtest/gtest.h>

#include "tests/support/process_events.h"

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Compares the calling thread with the thread that owns the application object, which these tests
// treat as the UI thread.
bool OnUiThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

// A thread whose body is a function, so each test states what it does.
class FunctionThread : public TThread {
public:
    // destroyed is optional; when given, the destructor sets it so a test can tell when a
    // self-freeing thread has been deleted.
    explicit FunctionThread(std::function<void(FunctionThread &)> body,
                            std::atomic<bool> *destroyed = nullptr)
        : body(std::move(body)), destroyed(destroyed)
    {}
    ~FunctionThread() override
    {
        if (destroyed)
            *destroyed = true;
    }
    using TThread::Synchronize;

protected:
    // The body receives the thread itself so it can call Synchronize, which is made public above.
    void Execute() override { body(*this); }

private:
    std::function<void(FunctionThread &)> body;
    std::atomic<bool> *destroyed; // set on the thread itself when it frees itself
};

} // namespace

TEST(Thread, RunsOnlyAfterStart)
{
    std::atomic<bool> ran{false};
    bool terminated = false;
    FunctionThread thread([&](FunctionThread &) { ran = true; });
    thread.SetOnTerminate([&](TThread *) { terminated = true; });
    // Pumping events before Start shows that constructing the thread does not run its body.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    thread.Start();
    ASSERT_TRUE(ProcessEventsUntil([&] { return terminated; }));
    EXPECT_TRUE(ran);
    // A second Start on a thread that has already run throws std::logic_error.
    EXPECT_THROW(thread.Start(), std::logic_error);
}

TEST(Thread, SynchronizeRunsOnTheUiThreadAndWaits)
{
    std::vector<std::string> order;
    bool terminated = false;
    bool bodyOnUi = true;
    bool callOnUi = false;
    FunctionThread thread([&](FunctionThread &self) {
        bodyOnUi = OnUiThread();
        self.Synchronize([&] {
            callOnUi = OnUiThread();
            order.push_back("call");
        });
        order.push_back("after call"); // the UI thread is done with `order` by now
    });
    thread.SetOnTerminate([&](TThread *sender) {
        EXPECT_EQ(sender, &thread);
        EXPECT_TRUE(OnUiThread());
        order.push_back("terminate");
        terminated = true;
    });
    thread.Start();
    ASSERT_TRUE(ProcessEventsUntil([&] { return terminated; }));
    EXPECT_FALSE(bodyOnUi);
    EXPECT_TRUE(callOnUi);
    // The handler runs only after the body has finished, so "terminate" comes last.
    EXPECT_EQ(order, (std::vector<std::string>{"call", "after call", "terminate"}));
}

TEST(Thread, ExceptionsStayInsideTheThread)
{
    bool terminated = false;
    bool rethrown = false;
    FunctionThread thread([&](FunctionThread &self) {
        try {
            // The int thrown inside the synchronized call comes back to the worker and is rethrown
            // there, where the catch sees the same value.
            self.Synchronize([] { throw -1; });
        } catch (int value) {
            rethrown = value == -1;
        }
        // This escaping exception must not reach the test; the thread still terminates and its
        // handler still runs.
        throw std::runtime_error("dropped");
    });
    thread.SetOnTerminate([&](TThread *) { terminated = true; });
    thread.Start();
    ASSERT_TRUE(ProcessEventsUntil([&] { return terminated; }));
    EXPECT_TRUE(rethrown);
}

TEST(Thread, FreesItselfAfterItsHandler)
{
    std::atomic<bool> destroyed{false};
    // Starts as true so the check below fails if the handler never ran.
    bool destroyedDuringHandler = true;
    auto *thread = new FunctionThread([](FunctionThread &) {}, &destroyed);
    thread->SetFreeOnTerminate(true);
    thread->SetOnTerminate([&](TThread *) { destroyedDuringHandler = destroyed; });
    thread->Start();
    // Waits on the destructor's flag rather than a handler flag, because the object is deleted
    // after the handler and cannot be inspected afterwards.
    ASSERT_TRUE(ProcessEventsUntil([&] { return destroyed.load(); }));
    EXPECT_FALSE(destroyedDuringHandler);
}

TEST(Thread, LowerPriorityRaisesTheNiceValueOfTheThreadOnly)
{
    // On Linux, getpriority with PRIO_PROCESS and a thread id reads that one thread's nice value.
    const int creatorNice = getpriority(PRIO_PROCESS, gettid());
    // -100 lies outside the nice range, so a body that never ran cannot pass the check below.
    int workerNice = -100;
    bool terminated = false;
    FunctionThread thread([&](FunctionThread &) { workerNice = getpriority(PRIO_PROCESS, gettid()); });
    thread.SetPriority(tpLower);
    EXPECT_EQ(thread.GetPriority(), tpLower);
    thread.SetOnTerminate([&](TThread *) { terminated = true; });
    thread.Start();
    ASSERT_TRUE(ProcessEventsUntil([&] { return terminated; }));
    // tpLower is expected to add 5 to the creator's nice value, capped at the maximum nice value
    // of 19, while the creator's own value stays unchanged.
    EXPECT_EQ(workerNice, std::min(creatorNice + 5, 19));
    EXPECT_EQ(getpriority(PRIO_PROCESS, gettid()), creatorNice);
}

namespace {

// Counts queued calls delivered to objects of the UI thread.
class MetaCallCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Counts queued calls only, and returns false so every event still reaches its target.
        if (event->type() == QEvent::MetaCall)
            ++count;
        return false;
    }
};

} // namespace

TEST(Thread, TerminationHandlersNeverNest)
{
    std::vector<std::string> order;
    std::promise<void> releaseSecond;
    std::shared_future<void> secondMayEnd = releaseSecond.get_future().share();
    MetaCallCounter counter;

    FunctionThread first([](FunctionThread &) {});
    FunctionThread second([&](FunctionThread &) { secondMayEnd.wait(); });
    first.SetOnTerminate([&](TThread *) {
        order.push_back("first begins");
        // The filter is installed only while the first handler runs, so it counts only the queued
        // calls that arrive during that handler.
        QCoreApplication::instance()->installEventFilter(&counter);
        releaseSecond.set_value();
        // Let the window repaint until the second thread's termination has been delivered.
        ProcessEventsUntil([&] { return counter.count > 0; });
        QCoreApplication::instance()->removeEventFilter(&counter);
        order.push_back("first ends");
    });
    second.SetOnTerminate([&](TThread *) { order.push_back("second"); });
    first.Start();
    second.Start();
    ASSERT_TRUE(ProcessEventsUntil([&] { return order.size() == 3; }));
    // Exactly one queued call arrived during the first handler, and "second" comes after "first
    // ends", so that termination was held back until the first handler returned.
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(order, (std::vector<std::string>{"first begins", "first ends", "second"}));
}
