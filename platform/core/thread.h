// A worker thread in the manner the program was designed around: created suspended, started
// later, optionally freeing itself, with calls and a termination handler run on the UI thread.
#pragma once

#include <functional>
#include <thread>

enum TThreadPriority {
    tpLower,  // one step below normal: the thread's nice value is raised by 5
    tpNormal, // the nice value of the thread that called Start
};

// Threading contract:
// - The user-interface (UI) thread is the thread of the QCoreApplication; one must exist when
//   the first thread starts. Synchronize and the termination handler are queued calls into its
//   event loop, so they run only while that loop (or processEvents) runs.
// - Termination handlers of different threads never nest: one that arrives while another is
//   running (say, because that one processes events) runs right after it, in arrival order.
// - A thread that frees itself must not be touched by anyone after its handler has returned.
//   A thread that does not free itself is deleted by its owner, only after its termination
//   handler has run (or before it was started); the destructor then waits for the thread's end.
// - Closing: the UI thread calls ShutDown before the application object goes (it is also
//   called when the QCoreApplication is destroyed). From then on Synchronize returns without
//   running its function and no termination handler runs; ShutDown waits until every started
//   thread has left Execute and freed itself. So a worker in flight at exit never touches the
//   window, and nothing runs after main returns. ShutDown must not be called from inside a
//   synchronised method or a termination handler.
class TThread {
public:
    using TNotifyEvent = std::function<void(TThread *sender)>;

    TThread();
    virtual ~TThread();
    TThread(const TThread &) = delete;
    TThread &operator=(const TThread &) = delete;

    // Runs Execute on a new thread. Call once, after the settings below are in place.
    void Start();

    // Delete the object on its own thread once the termination handler has run.
    void SetFreeOnTerminate(bool value) { freeOnTerminate = value; }
    bool GetFreeOnTerminate() const { return freeOnTerminate; }
    // Takes effect when the thread starts.
    void SetPriority(TThreadPriority value) { priority = value; }
    TThreadPriority GetPriority() const { return priority; }
    // Called on the UI thread after Execute has returned, while the thread waits.
    void SetOnTerminate(TNotifyEvent handler) { onTerminate = std::move(handler); }

    // See the closing contract above. UI thread only.
    static void ShutDown();

protected:
    // The thread body. Whatever it throws is dropped: nothing leaves the thread.
    virtual void Execute() = 0;
    // Runs `method` on the UI thread and waits for it; an exception it throws is rethrown here.
    // On the UI thread itself the method runs at once; after ShutDown it does not run at all.
    void Synchronize(const std::function<void()> &method);

private:
    void Run();

    bool freeOnTerminate = false;
    TThreadPriority priority = tpNormal;
    TNotifyEvent onTerminate;
    std::thread thread;
};
