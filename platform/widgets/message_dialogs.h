// The program's message boxes: an information message and the Yes/No and Yes/No/Cancel
// confirmations. Each is a modal QMessageBox titled with the product name; Escape or the close
// box answers No (Yes/No) or Cancel (Yes/No/Cancel).
#pragma once

#include <QString>

class QWidget;

class MessageDialogs {
public:
    enum class Answer { Yes, No, Cancel };

    static void Information(QWidget *parent, const QString &text);
    static bool AskYesNo(QWidget *parent, const QString &text);
    static Answer AskYesNoCancel(QWidget *parent, const QString &text);
};
