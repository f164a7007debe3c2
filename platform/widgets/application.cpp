/*
 * Wraps event delivery in a catch-all, so that an exception thrown by a handler becomes text for a
 * replaceable presenter instead of ending the program. ExceptionText rethrows the captured
 * exception so that its catch clauses can sort it by type. HandleException calls the presenter
 * directly on the application's thread and queues the call from any other thread. The default
 * presenter is a critical message box titled with the product name.
 */
#include "platform/widgets/application.h"

#include "platform/widgets/version_info.h"

#include <QMessageBox>
#include <QMetaObject>
#include <QThread>
#include <boost/core/demangle.hpp>
#include <cxxabi.h>
#include <string>

namespace {

void ShowInMessageBox(const QString &text)
{
    QMessageBox::critical(QApplication::activeWindow(), VersionInfo::ProductName(), text);
}

QString Failed(const QString &detail) { return QStringLiteral("The operation failed (%1).").arg(detail); }

// Name of the exception being handled; only valid inside a catch block.
QString CurrentExceptionTypeName()
{
    // This Itanium C++ ABI call gives the type of the exception being handled, or null when there
    // is none.
    const std::type_info *type = abi::__cxa_current_exception_type();
    if (type == nullptr)
        return QStringLiteral("unknown error");
    return QString::fromStdString(boost::core::demangle(type->name()));
}

} // namespace

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv), presenter(ShowInMessageBox)
{
    setApplicationName(VersionInfo::ProductName());
    setApplicationVersion(VersionInfo::ProductVersion());
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException(std::current_exception());
        // False reports the event as not handled once the exception has been shown.
        return false;
    }
}

void TApplication::HandleException(std::exception_ptr error)
{
    const QString text = ExceptionText(error);
    // A call made off the application's thread is queued to it. The lambda holds its own copy of
    // the text, so the text outlives the caller's frame.
    if (QThread::currentThread() == thread()) {
        presenter(text);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, text] { presenter(text); }, Qt::QueuedConnection);
}

TApplication::ExceptionPresenter TApplication::SetExceptionPresenter(ExceptionPresenter replacement)
{
    ExceptionPresenter previous = std::move(presenter);
    // An empty replacement brings back the message box, so the presenter is never empty when it is
    // called.
    presenter = replacement ? std::move(replacement) : ExceptionPresenter(ShowInMessageBox);
    return previous;
}

QString TApplication::ExceptionText(std::exception_ptr error)
{
    if (!error)
        return Failed(QStringLiteral("unknown error"));
    try {
        // Rethrowing inside the try lets the catch clauses below choose by type. For example,
        // throw 42 gives "The operation failed (error code 42).".
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        const QString message = QString::fromUtf8(e.what());
        // When what() is empty, the demangled type name, for example "std::runtime_error", is used
        // instead.
        return message.isEmpty() ? CurrentExceptionTypeName() : message;
    } catch (const std::string &message) {
        return QString::fromStdString(message);
    } catch (const char *message) {
        return message != nullptr ? QString::fromUtf8(message) : Failed(QStringLiteral("unknown error"));
    } catch (int code) {
        return Failed(QStringLiteral("error code %1").arg(code));
    } catch (...) {
        return Failed(CurrentExceptionTypeName());
    }
}

void TApplication::ProcessMessages() { QCoreApplication::processEvents(); }
