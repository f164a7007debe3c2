// The program's entry: the application object, the main window, the message loop.
#include <QStringList>

#include <exception>
#include <memory>

#include "platform/widgets/application.h"
#include "ui/mainForm.h"

int main(int argc, char **argv)
{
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
