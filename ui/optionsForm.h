// The options dialog: edits the settings of the process-wide Options object. The settings change
// only when the dialog closes with OK; nothing is written to disk here.
#pragma once

#include <QDialog>

#include "ui_optionsForm.h"

// The controls are the form's own members (DefInputLast, HistorySize, btOk, ...).
// User-interface thread only. Build one dialog per showing: the controls are filled from the
// settings on its first show only. The history and box-size spins stop at 0, so a negative
// entry reads (and is stored) as 0.
class TfrmOptions : public QDialog, public Ui::TfrmOptions {
    Q_OBJECT

public:
    explicit TfrmOptions(QWidget *owner);

    // Shows the dialog modally; true when it closed with OK, and the settings took its values.
    bool Execute();

    // Closing with Accepted hands the controls to the settings first; any other result changes
    // nothing.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void DefInputLastClick();

private:
    void FormShow();
    void FormCloseQuery(int result);

    bool shown = false;
};
