#include "platform/core/thread.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// What all threads share with the UI thread. Never destroyed, so a thread that is still
// finishing while static objects go away finds it intact.
struct Dispatch {
    std::mutex mutex;
    std::condition_variable changed;
    bool closed = false;          // ShutDown ran: no more calls into the UI thread
    int live = 0;                 // started threads that have not yet ended
    QObject *uiContext = nullptr; // lives on the UI thread; queued calls are posted to it

    // UI thread only.
    bool inTermination = false;
    std::deque<std::function<void()>> deferredTerminations;
};

Dispatch &D()
{
    static Dispatch *dispatch = new Dispatch;
    return *dispatch;
}

// One queued call. The worker waits until `done`, which is set when the posted functor is
// destroyed: after it ran, or when Qt drops it undelivered.
struct CallState {
    bool done = false;
    std::exception_ptr error;
};

struct Completion {
    explicit Completion(std::shared_ptr<CallState> state) : state(std::move(state)) {}
    Completion(const Completion &) = delete;
    Completion &operator=(const Completion &) = delete;
    ~Completion()
    {
        std::lock_guard lock(D().mutex);
        state->done = true;
        D().changed.notify_all();
    }
    std::shared_ptr<CallState> state;
};

bool OnUiThread()
{
    std::lock_guard lock(D().mutex);
    return D().uiContext && QThread::currentThread() == D().uiContext->thread();
}

// Runs on the UI thread: a termination that arrives while another one runs waits for it.
void RunTermination(std::function<void()> job)
{
    Dispatch &d = D();
    if (d.inTermination) {
        d.deferredTerminations.push_back(std::move(job));
        return;
    }
    d.inTermination = true;
    job();
    while (!d.deferredTerminations.empty()) {
        auto next = std::move(d.deferredTerminations.front());
        d.deferredTerminations.pop_front();
        next();
    }
    d.inTermination = false;
}

// Posts `method` to the UI thread and waits until it ran or the dispatch closed.
void CallOnUi(const std::function<void()> &method, bool termination)
{
    Dispatch &d = D();
    auto state = std::make_shared<CallState>();
    QObject *context;
    {
        std::lock_guard lock(d.mutex);
        if (d.closed)
            return;
        context = d.uiContext;
    }
    {
        auto completion = std::make_shared<Completion>(state);
        // `method` lives on this thread's stack; it is only reached while this thread waits,
        // and never once the dispatch closed (the waiter may have left by then).
        auto call = [completion, &method] {
            {
                std::lock_guard lock(D().mutex);
                if (D().closed)
                    return;
            }
            try {
                method();
            } catch (...) {
                completion->state->error = std::current_exception();
            }
        };
        std::function<void()> job = termination ? std::function<void()>([call] { RunTermination(call); })
                                                : std::function<void()>(call);
        completion.reset(); // only the posted functor keeps it from here
        QMetaObject::invokeMethod(context, std::move(job), Qt::QueuedConnection);
    }
    std::unique_lock lock(d.mutex);
    d.changed.wait(lock, [&] { return state->done || d.closed; });
    if (state->done && state->error)
        std::rethrow_exception(state->error);
}

void EnsureUiContext()
{
    Dispatch &d = D();
    std::lock_guard lock(d.mutex);
    if (d.uiContext)
        return;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        throw std::logic_error("TThread needs a QCoreApplication");
    d.uiContext = new QObject;
    d.uiContext->moveToThread(app->thread());
    QObject::connect(
        app, &QObject::destroyed, d.uiContext, [] { TThread::ShutDown(); }, Qt::DirectConnection);
}

void ApplyPriority(TThreadPriority priority)
{
    if (priority != tpLower)
        return;
    // On Linux the nice value belongs to the thread; raising it needs no privilege.
    const pid_t tid = gettid();
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, tid);
    if (errno == 0)
        setpriority(PRIO_PROCESS, tid, current + 5);
}

} // namespace

TThread::TThread() = default;

TThread::~TThread()
{
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
        thread.join();
}

void TThread::Start()
{
    if (thread.joinable())
        throw std::logic_error("TThread started twice");
    EnsureUiContext();
    Dispatch &d = D();
    {
        std::lock_guard lock(d.mutex);
        ++d.live;
    }
    try {
        thread = std::thread(&TThread::Run, this);
    } catch (...) {
        std::lock_guard lock(d.mutex);
        --d.live;
        d.changed.notify_all();
        throw;
    }
}

void TThread::Synchronize(const std::function<void()> &method)
{
    if (OnUiThread()) {
        method();
        return;
    }
    CallOnUi(method, false);
}

void TThread::Run()
{
    ApplyPriority(priority);
    try {
        Execute();
    } catch (...) {
    }
    if (onTerminate) {
        try {
            CallOnUi([this] { onTerminate(this); }, true);
        } catch (...) {
        }
    }
    if (freeOnTerminate) {
        thread.detach();
        delete this;
    }
    Dispatch &d = D();
    std::lock_guard lock(d.mutex);
    --d.live;
    d.changed.notify_all();
}

void TThread::ShutDown()
{
    Dispatch &d = D();
    std::unique_lock lock(d.mutex);
    d.closed = true;
    d.changed.notify_all();
    d.changed.wait(lock, [&] { return d.live == 0; });
}
