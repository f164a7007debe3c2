#include "platform/widgets/click_stamp.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QTimer>

#include <utility>

ClickStamp::ClickStamp(QAbstractButton *button) : QObject(button) { button->installEventFilter(this); }

std::optional<std::uint64_t> ClickStamp::Take() { return std::exchange(click, std::nullopt); }

bool ClickStamp::eventFilter(QObject *watched, QEvent *event)
{
    const auto isLeft = [event] { return static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton; };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: // the second press of a double click
        if (isLeft())
            press = static_cast<QMouseEvent *>(event)->timestamp();
        break;
    case QEvent::MouseButtonRelease:
        // The button emits clicked while it handles this release, right after this filter. A
        // release that clicks nothing (the pointer moved off) leaves no stamp for a later click
        // by key: it is dropped once the release has been delivered.
        if (isLeft() && press) {
            click = std::exchange(press, std::nullopt);
            QTimer::singleShot(0, this, [this] { click.reset(); });
        }
        break;
    case QEvent::KeyPress: // Space, or the button's shortcut: a click without a mouse
    case QEvent::Shortcut:
        click.reset();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
