// Runs handlers one after another on the user-interface thread, never one inside another.
// A handler that processes pending events (TApplication::ProcessMessages) may thereby deliver
// the call that runs the next handler; Run then only queues it, and it runs as soon as the
// running handler has returned. Used for the workers' termination handlers.
#pragma once

#include <QObject>
#include <deque>
#include <functional>

class HandlerSequencer : public QObject {
    Q_OBJECT

public:
    explicit HandlerSequencer(QObject *parent = nullptr);

    // Runs the handler now, or, when a handler of this sequencer is running, right after it
    // (and after the ones queued before it). An exception from a handler leaves Run; handlers
    // still queued then run from the event loop.
    void Run(std::function<void()> handler);

    // True while a handler of this sequencer is running.
    bool Busy() const;

private:
    void Drain();

    std::deque<std::function<void()>> pending;
    bool running = false;
};
