// The application object's exception box, ProcessMessages and the handler sequencer.
#include "platform/widgets/application.h"
#include "platform/widgets/handler_sequencer.h"
#include "platform/widgets/version_info.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include "tests/support/qt_print.h"
#include "tests/support/sanitizers.h"
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

// Carries no message, so ExceptionText names it by its type.
struct XOutputError {};

namespace fixtures {
// A std::exception whose what() is empty, so ExceptionText falls back to the qualified type name.
struct SilentError : std::exception {
    const char *what() const noexcept override { return ""; }
};
} // namespace fixtures

namespace {

// main creates a TApplication before any test runs, so the core application instance can be cast
// to it.
TApplication &App() { return *static_cast<TApplication *>(QCoreApplication::instance()); }

// Collects what the exception box would show, and restores the box afterwards.
class ExceptionBoxTest : public ::testing::Test {
protected:
    // Installs a presenter that records each message and whether it ran on the application's
    // thread. The earlier presenter is kept so TearDown can put it back for later tests.
    void SetUp() override
    {
        previous = App().SetExceptionPresenter([this](const QString &text) {
            shown << text;
            shownOnUiThread = QThread::currentThread() == App().thread();
        });
    }
    void TearDown() override { App().SetExceptionPresenter(previous); }

    QStringList shown;
    bool shownOnUiThread = false;
    TApplication::ExceptionPresenter previous;
};

struct ThrownCase {
    const char *name;
    std::exception_ptr error;
    const char *text;
};

// The auto parameter makes this a template, so each value keeps its own type inside the
// exception_ptr.
std::exception_ptr Thrown(auto value) { return std::make_exception_ptr(value); }

} // namespace

// ExceptionText chooses a message by the thrown type. A std::exception gives its what() text, or
// its type name when that is empty; an int gives an error code; strings appear as given; any other
// type gives its name; a null exception_ptr reads as unknown.
TEST(ExceptionText, EachKindOfThrownValue)
{
    const ThrownCase cases[] = {
        {"std exception shows its message", Thrown(std::runtime_error("Disk full")), "Disk full"},
        {"std exception without message shows its type", Thrown(fixtures::SilentError{}),
         "fixtures::SilentError"},
        {"integer thrown by the models", Thrown(-1), "The operation failed (error code -1)."},
        {"empty exception class", Thrown(XOutputError{}), "The operation failed (XOutputError)."},
        {"thrown C string", Thrown("Cannot open file"), "Cannot open file"},
        {"thrown std string", Thrown(std::string("Bad name")), "Bad name"},
        {"any other value", Thrown(2.5), "The operation failed (double)."},
        {"no exception at all", std::exception_ptr(), "The operation failed (unknown error)."},
    };
    for (const ThrownCase &c : cases)
        EXPECT_EQ(TApplication::ExceptionText(c.error).toStdString(), c.text) << c.name;
}

// Both timers are queued on the same loop. The second still runs after the first throws, which
// shows that the exception was presented without ending event processing.
TEST_F(ExceptionBoxTest, ExceptionFromATimerIsShownAndTheLoopGoesOn)
{
    bool later = false;
    QTimer::singleShot(0, [] { throw -1; });
    QTimer::singleShot(0, [&later] { later = true; });
    ASSERT_TRUE(QTest::qWaitFor([&later] { return later; }, 5000));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], "The operation failed (error code -1).");
    EXPECT_TRUE(shownOnUiThread);
}

// The first click throws and is presented. The second click still reaches the handler, so the
// connection survives the exception.
TEST_F(ExceptionBoxTest, ExceptionFromAClickHandlerLeavesTheButtonWorking)
{
    [[maybe_unused]] const sanitizers::LeaksIgnored
        qtLeaks; // the exception passes through Qt's event delivery
    QPushButton button("Save");
    button.show();
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&clicks] {
        ++clicks;
        if (clicks == 1)
            throw XOutputError{};
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], "The operation failed (XOutputError).");
}

// The exception is raised on the worker thread, yet the presenter must run on the application's
// thread. The worker is stopped and joined before its QThread is destroyed.
TEST_F(ExceptionBoxTest, ExceptionInAnotherThreadIsShownOnTheUserInterfaceThread)
{
    QThread worker;
    QObject inWorker;
    inWorker.moveToThread(&worker);
    worker.start();
    QMetaObject::invokeMethod(
        &inWorker, [] { throw std::runtime_error("Worker failed"); }, Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !shown.isEmpty(); }, 5000));
    worker.quit();
    worker.wait();
    EXPECT_EQ(shown[0], "Worker failed");
    EXPECT_TRUE(shownOnUiThread);
}

TEST(Application, CarriesTheProductIdentity)
{
    EXPECT_EQ(VersionInfo::ProductName(), "Galvizer");
    EXPECT_EQ(VersionInfo::ProductVersion(), "1.0");
    EXPECT_EQ(QCoreApplication::applicationName(), "Galvizer");
    EXPECT_EQ(QCoreApplication::applicationVersion(), "1.0");
}

// A queued call does not run until events are processed, and ProcessMessages handles it before
// returning.
TEST(Application, ProcessMessagesDeliversPendingCalls)
{
    bool delivered = false;
    QMetaObject::invokeMethod(
        &App(), [&delivered] { delivered = true; }, Qt::QueuedConnection);
    EXPECT_FALSE(delivered);
    TApplication::ProcessMessages();
    EXPECT_TRUE(delivered);
}

// An idle sequencer runs the handler at once and reports Busy only while the handler runs.
TEST(HandlerSequencer, RunsAnIdleHandlerAtOnce)
{
    HandlerSequencer sequencer;
    bool ran = false;
    sequencer.Run([&] {
        ran = true;
        EXPECT_TRUE(sequencer.Busy());
    });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(sequencer.Busy());
}

// Handlers that arrive while one is running, even through ProcessMessages inside it, are queued.
// They run in arrival order after it ends, and all before the outer Run returns.
TEST(HandlerSequencer, HandlersDeliveredWhileOneProcessesMessagesRunAfterIt)
{
    HandlerSequencer sequencer;
    QStringList order;
    auto second = [&] { order << "second"; };
    auto third = [&] { order << "third"; };
    sequencer.Run([&] {
        order << "first begins";
        // As a worker's termination notification would arrive while the first one repaints.
        QMetaObject::invokeMethod(
            &sequencer, [&] { sequencer.Run(second); }, Qt::QueuedConnection);
        QMetaObject::invokeMethod(
            &sequencer, [&] { sequencer.Run(third); }, Qt::QueuedConnection);
        TApplication::ProcessMessages();
        order << "first ends";
    });
    EXPECT_EQ(order, QStringList({"first begins", "first ends", "second", "third"}));
    EXPECT_FALSE(sequencer.Busy());
}

// A nested Run while the sequencer is busy is queued rather than run. When the outer handler
// throws, the exception leaves Run and Busy is cleared. The queued handler then runs later from
// the event loop, not at once, and a fresh Run executes immediately.
TEST(HandlerSequencer, AThrowingHandlerFreesTheGuardAndKeepsTheQueuedOnes)
{
    HandlerSequencer sequencer;
    bool queuedRan = false;
    try {
        sequencer.Run([&] {
            sequencer.Run([&] { queuedRan = true; });
            throw -1;
        });
        ADD_FAILURE() << "the handler's exception must leave Run";
    } catch (int code) {
        EXPECT_EQ(code, -1);
    }
    EXPECT_FALSE(sequencer.Busy());
    EXPECT_FALSE(queuedRan);
    ASSERT_TRUE(QTest::qWaitFor([&] { return queuedRan; }, 5000));

    bool nextRan = false;
    sequencer.Run([&] { nextRan = true; });
    EXPECT_TRUE(nextRan);
}

int main(int argc, char **argv)
{
    // The application object is created before the tests run, since App() casts the existing
    // instance and the tests rely on its event loop.
    TApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
