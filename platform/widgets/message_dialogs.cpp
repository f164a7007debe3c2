/*
 * Each box is built on the stack, titled with ProductName, and run modally with exec. Ask makes
 * Yes the default button and turns a close without a clicked button into the escape answer, so
 * callers always get a definite result.
 */
#include "platform/widgets/message_dialogs.h"

#include "platform/widgets/version_info.h"

#include <QMessageBox>

namespace {

QMessageBox::StandardButton Ask(QWidget *parent, const QString &text, QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton escape)
{
    QMessageBox box(QMessageBox::Question, VersionInfo::ProductName(), text, buttons, parent);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(escape);
    box.exec();
    const auto answer = box.standardButton(box.clickedButton());
    // With no button clicked, clickedButton is null and standardButton gives NoButton; that case
    // becomes the escape answer.
    return answer == QMessageBox::NoButton ? escape : answer;
}

} // namespace

void MessageDialogs::Information(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Information, VersionInfo::ProductName(), text, QMessageBox::Ok, parent);
    box.exec();
}

bool MessageDialogs::AskYesNo(QWidget *parent, const QString &text)
{
    return Ask(parent, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

MessageDialogs::Answer MessageDialogs::AskYesNoCancel(QWidget *parent, const QString &text)
{
    // Any answer other than Yes or No, including the Cancel that stands for Escape or a plain
    // close, maps to Answer::Cancel.
    switch (
        Ask(parent, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}
