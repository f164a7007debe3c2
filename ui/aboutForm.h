// The About box: the product's name, version and legal notice, a link to the program's web site
// and FreeImage's notice.
#pragma once

#include <QDialog>

#include "ui_aboutForm.h"

// The controls are the form's own members (Label1, VrkURLLabel1, FILabel, BitBtn1, ...).
// User-interface thread only. The link opens through DesktopOpener, so tests replace its handler
// to keep the browser shut.
class TfrmAbout : public QDialog, public Ui::TfrmAbout {
    Q_OBJECT

public:
    explicit TfrmAbout(QWidget *owner);

    // Shows the box modally until OK (or Enter, or Esc) closes it.
    void Execute();

private slots:
    void BitBtn1Click();
};
