#include "platform/widgets/alt_key_filter.h"

#include <QKeyEvent>
#include <QWidget>

AltKeyFilter::AltKeyFilter(QObject *parent) : QObject(parent) {}

bool AltKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // X11 reports AltGr as the group switch, and a layout may type with Ctrl+Alt as AltGr.
    const Qt::KeyboardModifiers held = key->modifiers();
    const bool alt =
        held.testFlag(Qt::AltModifier) && !(held & (Qt::ControlModifier | Qt::GroupSwitchModifier));
    // Whatever takes typed text (line edits, memos, spin boxes) asks for input methods.
    const bool typing = static_cast<QWidget *>(watched)->testAttribute(Qt::WA_InputMethodEnabled);
    const QString text = key->text();
    // Shortcuts matched before the key came here; a key no mnemonic took is dropped.
    return alt && typing && !text.isEmpty() && text.front().isPrint();
}
