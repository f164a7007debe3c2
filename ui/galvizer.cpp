// The program's entry: the application object, the main window, the message loop.
#include <QStringList>

#include <csignal>
#include <exception>
#include <memory>

#include "platform/widgets/application.h"
#include "ui/mainForm.h"

int main(int argc, char **argv)
{
    // A write to a pipe whose reader has gone fails with an error instead of ending the program.
    std::signal(SIGPIPE, SIG_IGN);
    TApplication application(argc, argv);
    std::unique_ptr<TfrmMain> frmMain;
    try {
        frmMain = std::make_unique<TfrmMain>(QCoreApplication::arguments().mid(1));
    } catch (...) {
        application.HandleException(std::current_exception());
        return 1;
    }
    frmMain->show();
    application.exec();
    return 0;
}
