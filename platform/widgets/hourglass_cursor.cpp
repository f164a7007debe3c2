/*
 * The constructor pushes the wait cursor onto Qt's override-cursor stack and the destructor pops
 * it, so nested instances unwind in order.
 */
#include "platform/widgets/hourglass_cursor.h"

#include <QApplication>
#include <QCursor>

HourglassCursor::HourglassCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

HourglassCursor::~HourglassCursor() { QApplication::restoreOverrideCursor(); }
