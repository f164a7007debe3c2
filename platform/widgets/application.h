// The program's application object: runs the message loop and reports every exception that
// leaves an event handler in a message box, after which the program goes on.
#pragma once

#include <QApplication>
#include <QString>
#include <exception>
#include <functional>

class TApplication : public QApplication {
    Q_OBJECT

public:
    // Shows the text of one unhandled exception; always called on the user-interface thread.
    using ExceptionPresenter = std::function<void(const QString &text)>;

    TApplication(int &argc, char **argv);

    // Catches whatever the delivery of the event throws and hands it to HandleException.
    bool notify(QObject *receiver, QEvent *event) override;

    // Shows the exception through the presenter. Safe to call from any thread: the text is
    // made where the exception was caught and shown on the user-interface thread.
    void HandleException(std::exception_ptr error);

    // Replaces the presenter (the default is a critical QMessageBox); returns the previous one.
    ExceptionPresenter SetExceptionPresenter(ExceptionPresenter presenter);

    // What the box says for an exception: the message of a std::exception (its type name when
    // the message is empty), the thrown text of a string, "The operation failed (error code N)."
    // for an integer and "The operation failed (TypeName)." for any other thrown object.
    static QString ExceptionText(std::exception_ptr error);

    // Processes the pending events once and returns (Application->ProcessMessages).
    // Handlers that call it must run through a HandlerSequencer if they must not nest.
    static void ProcessMessages();

private:
    ExceptionPresenter presenter;
};
