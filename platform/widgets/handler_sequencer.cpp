#include "platform/widgets/handler_sequencer.h"

#include <QMetaObject>

HandlerSequencer::HandlerSequencer(QObject *parent) : QObject(parent) {}

HandlerSequencer::~HandlerSequencer() { *alive = false; }

void HandlerSequencer::Run(std::function<void()> handler)
{
    pending.push_back(std::move(handler));
    if (!running)
        Drain();
}

bool HandlerSequencer::Busy() const { return running; }

void HandlerSequencer::Drain()
{
    if (running)
        return;
    running = true;
    const std::shared_ptr<bool> exists = alive;
    // Also on an exception: clear the flag, and leave the queued handlers to the event loop
    // so that the exception box does not swallow them. Nothing is left to do when a handler
    // destroyed the sequencer.
    struct Finish {
        HandlerSequencer &sequencer;
        const std::shared_ptr<bool> &exists;
        ~Finish()
        {
            if (!*exists)
                return;
            sequencer.running = false;
            if (!sequencer.pending.empty())
                QMetaObject::invokeMethod(&sequencer, &HandlerSequencer::Drain, Qt::QueuedConnection);
        }
    } finish{*this, exists};
    while (*exists && !pending.empty()) {
        std::function<void()> handler = std::move(pending.front());
        pending.pop_front();
        handler();
    }
}
