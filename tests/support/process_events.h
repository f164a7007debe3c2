// Lets the UI event loop run until a condition holds: for tests that wait for queued calls.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

// Processes events, sleeping while there are none, until done() holds. The minute's cap only
// keeps a broken build from hanging; answers done().
template <typename Pred> bool ProcessEventsUntil(Pred done)
{
    const QDeadlineTimer deadline(60000);
    while (!done() && !deadline.hasExpired()) {
        QTimer::singleShot(20, [] {}); // wakes the wait below when no event comes
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return done();
}
