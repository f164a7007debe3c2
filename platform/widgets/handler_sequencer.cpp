#include "platform/widgets/handler_sequencer.h"

#include <QMetaObject>

HandlerSequencer::HandlerSequencer(QObject *parent) : QObject(parent) {}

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
    // Also on an exception: clear the flag, and leave the queued handlers to the event loop
    // so that the exception box does not swallow them.
    struct Finish {
        HandlerSequencer &sequencer;
        ~Finish()
        {
            sequencer.running = false;
            if (!sequencer.pending.empty())
                QMetaObject::invokeMethod(&sequencer, &HandlerSequencer::Drain, Qt::QueuedConnection);
        }
    } finish{*this};
    while (!pending.empty()) {
        std::function<void()> handler = std::move(pending.front());
        pending.pop_front();
        handler();
    }
}
