// Runs handlers one after another on the user-interface thread, never one inside another.
// A handler that processes pending events (TApplication::ProcessMessages) may thereby deliver
// the call that runs the next handler; Run then only queues it, and it runs as soon as the
// running handler has returned. Used for the workers' termination handlers. A handler may
// destroy the sequencer: the handlers still queued are then dropped.
#pragma once

#include <QObject>
#include <deque>
#include <functional>
#include <memory>

class HandlerSequencer : public QObject {
    Q_OBJECT

public:
    explicit HandlerSequencer(QObject *parent = nullptr);
    ~HandlerSequencer() override;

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
    // Cleared by the destructor, for a Drain whose handler destroyed this sequencer.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
