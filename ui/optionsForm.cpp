/*
 * The dialog copies the process-wide Options into its controls on its first show and copies them
 * back only when it closes with Accepted. Execute runs it modally; showEvent leads to FormShow,
 * and done runs FormCloseQuery before the base class closes, so Options already holds the new
 * values when Execute returns true. The two radio buttons decide whether the startup-folder box
 * can be edited.
 */
#include "ui/optionsForm.h"

#include <QShowEvent>

#include <algorithm>

#include "engine/options.h"

namespace {

// Every spin of the form stops at 0 or above (the history and box sizes at 0, where a typed
// negative number reads as 0), so no value wraps round to four billion here.
unsigned SettingValue(const TRxSpinEdit *spin) { return static_cast<unsigned>(spin->value()); }

} // namespace

TfrmOptions::TfrmOptions(QWidget *owner) : QDialog(owner)
{
    setupUi(this);
    // Both radio buttons lead to the same slot, so StartupFolder stays enabled only while
    // DefInputSelected is checked, whichever button changed.
    connect(DefInputLast, &QRadioButton::toggled, this, &TfrmOptions::DefInputLastClick);
    connect(DefInputSelected, &QRadioButton::toggled, this, &TfrmOptions::DefInputLastClick);
}

bool TfrmOptions::Execute() { return exec() == QDialog::Accepted; }

void TfrmOptions::done(int result)
{
    // This runs before QDialog::done, so the settings are stored before exec returns in Execute.
    FormCloseQuery(result);
    QDialog::done(result);
}

void TfrmOptions::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmOptions::DefInputLastClick() { StartupFolder->setEnabled(DefInputSelected->isChecked()); }

void TfrmOptions::FormShow()
{
    // showEvent comes on every showing, and refilling the controls then would throw away edits the
    // user has made.
    if (shown)
        return;
    shown = true;
    const Options &options = *GetOptions();
    DefInputLast->setChecked(options.GetUseLast());
    // Both buttons are set, so the group is right whatever its starting state; the toggled signals
    // also bring StartupFolder's enabled state into line.
    DefInputSelected->setChecked(!options.GetUseLast());
    StartupFolder->setText(QString::fromStdString(options.GetStartupFolder()));
    HistorySize->SetUnsignedValue(options.GetHistoryMaxSize());
    RootOutputPath->setText(QString::fromStdString(options.GetOutputRoot()));
    DefThumbSize->SetUnsignedValue(options.GetThumbnailMax());
    DefThumbQual->SetUnsignedValue(options.GetThumbnailQuality());
    DefFullSize->SetUnsignedValue(options.GetFullscreenMax());
    DefFullQual->SetUnsignedValue(options.GetFullscreenQuality());
    ThreadCount->SetUnsignedValue(options.GetThreads());
}

void TfrmOptions::FormCloseQuery(int result)
{
    // Cancel, Escape or any other result leaves Options exactly as it was.
    if (result != QDialog::Accepted)
        return;
    Options &options = *GetOptions();
    options.SetUseLast(DefInputLast->isChecked());
    options.SetStartupFolder(StartupFolder->Folder().toStdString());
    options.SetHistoryMaxSize(SettingValue(HistorySize));
    options.SetOutputRoot(RootOutputPath->Folder().toStdString());
    options.SetThumbnailMax(SettingValue(DefThumbSize));
    options.SetThumbnailQuality(SettingValue(DefThumbQual));
    options.SetFullscreenMax(SettingValue(DefFullSize));
    options.SetFullscreenQuality(SettingValue(DefFullQual));
    options.SetThreads(SettingValue(ThreadCount));
}
