#include "ui/aboutForm.h"

#include <FreeImage.h>

#include "platform/widgets/version_info.h"
#include "platform/widgets/window_decoration.h"

TfrmAbout::TfrmAbout(QWidget *owner) : QDialog(owner)
{
    setupUi(this);
    // A dialog frame with a title only: no system menu and no buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    WindowDecoration::TitleBarOnly(*this);
    Label1->setText(VersionInfo::ProductName());
    Label2->setText(QStringLiteral("Version ") + VersionInfo::ProductVersion());
    Label3->setText(QStringLiteral(GALVIZER_LEGAL_COPYRIGHT));
    // FreeImage gives its notice as a C string, which is read here as UTF-8.
    FILabel->setText(QString::fromUtf8(FreeImage_GetCopyrightMessage()));
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmAbout::BitBtn1Click);
}

void TfrmAbout::Execute() { exec(); }

void TfrmAbout::BitBtn1Click() { accept(); }
