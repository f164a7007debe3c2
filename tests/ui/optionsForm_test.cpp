/*
 * Tests the options dialog by driving it with keys and clicks as a user would, then reading the
 * process-wide Options object. SetUp gives every test the same known settings, and Run opens a
 * dialog with Execute as the main window does. A zero-delay timer, queued before Execute, runs the
 * test's actions inside the dialog's modal loop. The tests check what the controls show when the
 * dialog first appears, that OK stores every control, and that Escape, Cancel and the close box
 * store nothing. They also check how out-of-range, negative, empty and oversized values are
 * clamped.
 */
#include "ui/optionsForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>

#include <climits>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/options.h"
#include "tests/support/qt_print.h"

namespace {

// Returns the history folders in the order ForEachHistoryEntry visits them; after SetUp adds /a/
// to /d/, the tests expect /d/, /c/, /b/, /a/, newest first.
std::vector<std::string> History()
{
    // A local InputHistoryFunctor that keeps each folder it is handed, so the visit can be
    // returned as a vector.
    struct Collect : InputHistoryFunctor {
        std::vector<std::string> folders;
        void operator()(const std::string &folder) override { folders.push_back(folder); }
    } collect;
    GetOptions()->ForEachHistoryEntry(collect);
    return collect.folders;
}

// Replaces the text of a spin or folder box as a user would: select all, type.
void Retype(QWidget *control, const QString &text)
{
    // Ctrl+A selects the whole text, so the typed text replaces what was there.
    QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(control, text);
}

// Moves the focus out of a control, as Tab or a click elsewhere would.
void Leave(QWidget *control)
{
    // The event is sent straight to the control without moving the real focus, so the control's
    // own leave handling runs; the negative-spin test relies on it to see the text rewritten to
    // "0".
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(control, &out);
}

// Clicks a radio button on its indicator (the button may be wider than its text).
void ClickRadio(QRadioButton *radio)
{
    // The indicator sits at the left end and is about one height wide, so the click lands at
    // (height/2, height/2); a 20-pixel-high button is clicked at (10, 10).
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(radio->height() / 2, radio->height() / 2));
}

// Every test starts from the same known settings in the process-wide object.
class OptionsDialog : public ::testing::Test {
protected:
    // Resets to the defaults first, so nothing a previous test stored is carried over.
    void SetUp() override
    {
        *GetOptions() = Options();
        Options &options = *GetOptions();
        options.SetUseLast(false);
        // Stored without a trailing slash; the dialog shows it as "/pics/start/".
        options.SetStartupFolder("/pics/start");
        // With a maximum of 0, the tests still expect all four folders added below to be kept.
        options.SetHistoryMaxSize(0);
        options.SetOutputRoot("/albums");
        options.SetThumbnailMax(120);
        options.SetThumbnailQuality(35);
        options.SetFullscreenMax(800);
        options.SetFullscreenQuality(85);
        // The thread spin is hidden, but its value still goes back to the settings on OK.
        options.SetThreads(2);
        for (const char *folder : {"/a/", "/b/", "/c/", "/d/"})
            options.AddToHistory(folder);
    }

    // Runs a new dialog the way the main window does; `user` acts on it once it is shown.
    // A dialog the user left open is closed with Cancel and fails the test.
    bool Run(const std::function<void(TfrmOptions &)> &user)
    {
        // Lives on the stack, so each Run gets a fresh dialog that fills its controls from the
        // current settings.
        TfrmOptions dialog(&owner_);
        bool leftOpen = false;
        // The dialog is the timer's context, so the lambda only runs while the dialog exists, and
        // the by-reference captures stay valid. It first runs inside Execute's event loop.
        QTimer::singleShot(0, &dialog, [&] {
            user(dialog);
            // If the actions did not close the dialog, reject ends Execute so the test cannot
            // hang, and leftOpen makes the test fail.
            if (dialog.isVisible()) {
                leftOpen = true;
                dialog.reject();
            }
        });
        // True only when closed with OK; Escape, Cancel and the close box give false.
        const bool ok = dialog.Execute();
        EXPECT_FALSE(leftOpen) << "the dialog was still open";
        return ok;
    }

    QWidget owner_;
};

} // namespace

TEST_F(OptionsDialog, ShowsTheSettingsWhenShown)
{
    const bool ok = Run([](TfrmOptions &d) {
        EXPECT_FALSE(d.DefInputLast->isChecked());
        EXPECT_TRUE(d.DefInputSelected->isChecked());
        EXPECT_TRUE(d.StartupFolder->isEnabled());
        EXPECT_EQ(d.StartupFolder->text(), "/pics/start/");
        EXPECT_EQ(d.HistorySize->value(), 0);
        EXPECT_EQ(d.RootOutputPath->text(), "/albums/");
        EXPECT_EQ(d.DefThumbSize->value(), 120);
        EXPECT_EQ(d.DefThumbQual->value(), 35);
        EXPECT_EQ(d.DefFullSize->value(), 800);
        EXPECT_EQ(d.DefFullQual->value(), 85);
        EXPECT_EQ(d.ThreadCount->value(), 2);
        // The thread count and its label are hidden, even though the spin holds the value 2.
        EXPECT_FALSE(d.ThreadCount->isVisible());
        EXPECT_FALSE(d.Label7->isVisible());
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    EXPECT_FALSE(ok);
}

TEST_F(OptionsDialog, StartInLastFolderSettingChecksTheFirstButtonAndDisablesTheFolder)
{
    GetOptions()->SetUseLast(true);
    Run([](TfrmOptions &d) {
        EXPECT_TRUE(d.DefInputLast->isChecked());
        EXPECT_FALSE(d.DefInputSelected->isChecked());
        EXPECT_FALSE(d.StartupFolder->isEnabled());
        EXPECT_EQ(d.StartupFolder->text(), "/pics/start/");
        QTest::keyClick(&d, Qt::Key_Escape);
    });
}

// Spaces around the folder text are dropped and a trailing slash is added, so "  /new/start " is
// stored as "/new/start/".
TEST_F(OptionsDialog, OkHandsEveryControlToTheSettings)
{
    const bool ok = Run([](TfrmOptions &d) {
        Retype(d.StartupFolder, "  /new/start ");
        Retype(d.HistorySize, "3");
        Retype(d.RootOutputPath, "/new/out/");
        Retype(d.DefThumbSize, "150");
        Retype(d.DefThumbQual, "40");
        Retype(d.DefFullSize, "1024");
        Retype(d.DefFullQual, "95");
        QTest::mouseClick(d.btOk, Qt::LeftButton);
    });
    EXPECT_TRUE(ok);
    const Options &options = *GetOptions();
    EXPECT_FALSE(options.GetUseLast());
    EXPECT_EQ(options.GetStartupFolder(), "/new/start/");
    EXPECT_EQ(options.GetHistoryMaxSize(), 3u);
    EXPECT_EQ(options.GetOutputRoot(), "/new/out/");
    EXPECT_EQ(options.GetThumbnailMax(), 150u);
    EXPECT_EQ(options.GetThumbnailQuality(), 40u);
    EXPECT_EQ(options.GetFullscreenMax(), 1024u);
    EXPECT_EQ(options.GetFullscreenQuality(), 95u);
    EXPECT_EQ(options.GetThreads(), 2u); // carried through the hidden spin
}

// A leading "~" is replaced by QDir::homePath() before the trailing slash is added.
TEST_F(OptionsDialog, TildeInTheFolderBoxesIsTheHomeFolder)
{
    const bool ok = Run([](TfrmOptions &d) {
        Retype(d.StartupFolder, "~/Pictures/start");
        Retype(d.RootOutputPath, "~/Albums");
        QTest::mouseClick(d.btOk, Qt::LeftButton);
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(GetOptions()->GetStartupFolder(), (QDir::homePath() + "/Pictures/start/").toStdString());
    EXPECT_EQ(GetOptions()->GetOutputRoot(), (QDir::homePath() + "/Albums/").toStdString());
}

// Return in a spin accepts the dialog, and the typed value is stored.
TEST_F(OptionsDialog, EnterInASpinClosesWithOk)
{
    const bool ok = Run([](TfrmOptions &d) {
        Retype(d.DefFullSize, "1600");
        QTest::keyClick(d.DefFullSize, Qt::Key_Return);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(GetOptions()->GetFullscreenMax(), 1600u);
}

// name labels a row both in failure output, through PrintTo, and in the test name, through the
// generator passed to INSTANTIATE_TEST_SUITE_P.
struct DismissCase {
    const char *name;
    std::function<void(TfrmOptions &)> dismiss;
    friend void PrintTo(const DismissCase &row, std::ostream *out) { *out << row.name; }
};

class OptionsDialogDismissed : public OptionsDialog, public ::testing::WithParamInterface<DismissCase> {};

// Changes every control and asserts that two of the changes took hold, so an unchanged result
// proves the dismissal discarded them.
TEST_P(OptionsDialogDismissed, ChangesNothing)
{
    const bool ok = Run([](TfrmOptions &d) {
        ClickRadio(d.DefInputLast);
        Retype(d.StartupFolder, "/elsewhere");
        Retype(d.HistorySize, "1");
        Retype(d.RootOutputPath, "/other");
        Retype(d.DefThumbSize, "50");
        Retype(d.DefThumbQual, "10");
        Retype(d.DefFullSize, "400");
        Retype(d.DefFullQual, "50");
        ASSERT_TRUE(d.DefInputLast->isChecked());
        ASSERT_EQ(d.DefThumbSize->value(), 50);
        GetParam().dismiss(d);
    });
    EXPECT_FALSE(ok);
    const Options &options = *GetOptions();
    EXPECT_FALSE(options.GetUseLast());
    EXPECT_EQ(options.GetStartupFolder(), "/pics/start/");
    EXPECT_EQ(options.GetHistoryMaxSize(), 0u);
    // The history is untouched, although HistorySize was set to 1 before dismissing.
    EXPECT_EQ(History(), (std::vector<std::string>{"/d/", "/c/", "/b/", "/a/"}));
    EXPECT_EQ(options.GetOutputRoot(), "/albums/");
    EXPECT_EQ(options.GetThumbnailMax(), 120u);
    EXPECT_EQ(options.GetThumbnailQuality(), 35u);
    EXPECT_EQ(options.GetFullscreenMax(), 800u);
    EXPECT_EQ(options.GetFullscreenQuality(), 85u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, OptionsDialogDismissed,
    ::testing::Values(
        DismissCase{"Escape", [](TfrmOptions &d) { QTest::keyClick(d.DefFullQual, Qt::Key_Escape); }},
        DismissCase{"CancelButton", [](TfrmOptions &d) { QTest::mouseClick(d.btCancel, Qt::LeftButton); }},
        DismissCase{"CloseBox", [](TfrmOptions &d) { d.close(); }}),
    [](const ::testing::TestParamInfo<DismissCase> &info) { return std::string(info.param.name); });

// The thread spin tops out at 4: a stored 9 is shown as 4 and stored back as 4 on OK.
TEST_F(OptionsDialog, ThreadCountAboveFourIsShownAndStoredAsFour)
{
    GetOptions()->SetThreads(9);
    Run([](TfrmOptions &d) {
        EXPECT_EQ(d.ThreadCount->value(), 4);
        QTest::mouseClick(d.btOk, Qt::LeftButton);
    });
    EXPECT_EQ(GetOptions()->GetThreads(), 4u);
}

// Qualities are clamped to 5..100 both ways: the stored 2 and 0 show as 5, and a typed 250 is
// stored as 100.
TEST_F(OptionsDialog, QualitiesAreKeptBetweenFiveAndAHundred)
{
    GetOptions()->SetThumbnailQuality(2);
    GetOptions()->SetFullscreenQuality(0);
    Run([](TfrmOptions &d) {
        EXPECT_EQ(d.DefThumbQual->value(), 5);
        EXPECT_EQ(d.DefFullQual->value(), 5);
        QTest::mouseClick(d.btOk, Qt::LeftButton);
    });
    EXPECT_EQ(GetOptions()->GetThumbnailQuality(), 5u);
    EXPECT_EQ(GetOptions()->GetFullscreenQuality(), 5u);

    Run([](TfrmOptions &d) {
        Retype(d.DefThumbQual, "250");
        QTest::mouseClick(d.btOk, Qt::LeftButton);
    });
    EXPECT_EQ(GetOptions()->GetThumbnailQuality(), 100u);
}

// Typing "-5" reads as 0 at once, and leaving the spin rewrites its text to "0". The four history
// folders stay, since the maximum stays 0.
TEST_F(OptionsDialog, NegativeEntriesInTheOpenSpinsAreStoredAsZero)
{
    Run([](TfrmOptions &d) {
        for (TRxSpinEdit *spin : {d.HistorySize, d.DefThumbSize, d.DefFullSize}) {
            Retype(spin, "-5");
            EXPECT_EQ(spin->value(), 0) << spin->objectName().toStdString();
            Leave(spin); // leaving the spin shows the value it will store
            EXPECT_EQ(spin->text(), "0") << spin->objectName().toStdString();
        }
        QTest::mouseClick(d.btOk, Qt::LeftButton);
    });
    EXPECT_EQ(GetOptions()->GetHistoryMaxSize(), 0u);
    EXPECT_EQ(GetOptions()->GetThumbnailMax(), 0u);
    EXPECT_EQ(GetOptions()->GetFullscreenMax(), 0u);
    EXPECT_EQ(History().size(), 4u);
}

// An emptied spin reads as its minimum: 0 for the history and thumbnail sizes, and 5 for the
// quality.
TEST_F(OptionsDialog, EmptiedSpinsReadAsTheirMinimum)
{
    Run([](TfrmOptions &d) {
        for (TRxSpinEdit *spin : {d.HistorySize, d.DefThumbSize, d.DefThumbQual}) {
            QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(spin, Qt::Key_Delete);
            EXPECT_TRUE(spin->text().isEmpty());
        }
        QTest::mouseClick(d.btOk, Qt::LeftButton);
    });
    EXPECT_EQ(GetOptions()->GetHistoryMaxSize(), 0u);
    EXPECT_EQ(GetOptions()->GetThumbnailMax(), 0u);
    EXPECT_EQ(GetOptions()->GetThumbnailQuality(), 5u);
}

// 3000000000 is above INT_MAX (2147483647). The spin shows INT_MAX rather than the wrapped
// -1294967296, and OK stores 2147483647.
TEST_F(OptionsDialog, SettingsAboveTheLargestIntAreShownAsItNotWrapped)
{
    GetOptions()->SetHistoryMaxSize(3000000000u);
    Run([](TfrmOptions &d) {
        EXPECT_EQ(d.HistorySize->value(), INT_MAX);
        QTest::mouseClick(d.btOk, Qt::LeftButton);
    });
    EXPECT_EQ(GetOptions()->GetHistoryMaxSize(), 2147483647u);
    EXPECT_EQ(History().size(), 4u);
}

// Choosing the last folder only disables the folder box; its text is kept, and it is stored with a
// trailing slash.
TEST_F(OptionsDialog, FolderBoxIsDisabledByLastFolderChoiceButKeptAndStored)
{
    Run([](TfrmOptions &d) {
        Retype(d.StartupFolder, "/typed/here");
        ClickRadio(d.DefInputLast);
        EXPECT_TRUE(d.DefInputLast->isChecked());
        EXPECT_FALSE(d.StartupFolder->isEnabled());
        EXPECT_EQ(d.StartupFolder->text(), "/typed/here");
        ClickRadio(d.DefInputSelected);
        EXPECT_TRUE(d.StartupFolder->isEnabled());
        ClickRadio(d.DefInputLast);
        QTest::mouseClick(d.btOk, Qt::LeftButton);
    });
    EXPECT_TRUE(GetOptions()->GetUseLast());
    EXPECT_EQ(GetOptions()->GetStartupFolder(), "/typed/here/");
}

// The history is cut only when OK stores the new size: with 2, the oldest two folders go and /d/,
// /c/ remain.
TEST_F(OptionsDialog, LowerHistorySizeCutsTheOldestFoldersAtOk)
{
    Run([](TfrmOptions &d) {
        Retype(d.HistorySize, "2");
        EXPECT_EQ(History().size(), 4u); // nothing is cut before OK
        QTest::mouseClick(d.btOk, Qt::LeftButton);
    });
    EXPECT_EQ(GetOptions()->GetHistoryMaxSize(), 2u);
    EXPECT_EQ(History(), (std::vector<std::string>{"/d/", "/c/"}));
}

// Escape does not store, so the third dialog shows 150 from the first OK, not the 300 typed in the
// second.
TEST_F(OptionsDialog, ReopeningShowsTheValuesLastConfirmed)
{
    Run([](TfrmOptions &d) {
        Retype(d.DefThumbSize, "150");
        QTest::mouseClick(d.btOk, Qt::LeftButton);
    });
    Run([](TfrmOptions &d) {
        EXPECT_EQ(d.DefThumbSize->value(), 150);
        Retype(d.DefThumbSize, "300");
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    Run([](TfrmOptions &d) {
        EXPECT_EQ(d.DefThumbSize->value(), 150);
        QTest::keyClick(&d, Qt::Key_Escape);
    });
}

// Without Run: the same dialog shown a second time keeps what was typed (150), even though the
// settings now hold 999.
TEST_F(OptionsDialog, OneDialogFillsItsControlsOnItsFirstShowOnly)
{
    TfrmOptions dialog(&owner_);
    dialog.show();
    Retype(dialog.DefThumbSize, "150");
    dialog.hide();
    GetOptions()->SetThumbnailMax(999);
    dialog.show();
    EXPECT_EQ(dialog.DefThumbSize->value(), 150);
    dialog.reject();
}

// The tooltips keep their embedded line breaks. Each control is findable by its object name, and
// OK is the dialog's default button.
TEST_F(OptionsDialog, HintsBreakTheirLinesWhereGiven)
{
    TfrmOptions dialog(&owner_);
    EXPECT_EQ(dialog.windowTitle(), "Options");
    EXPECT_EQ(dialog.RootOutputPath->toolTip(),
              "Set the root folder for Galvizer output.  By default, our web will be output to the\n"
              "path {Root Output Folder}\\{Project}, where {Project} is taken from the name \n"
              "of the folder you are galvizing.");
    EXPECT_EQ(dialog.DefFullQual->toolTip(),
              "Set the default quality to save your full-sized pictures at. The higher the quality, \n"
              "the lower the compression and the larger your filesizes.");
    EXPECT_EQ(dialog.findChild<TRxSpinEdit *>("HistorySize"), dialog.HistorySize);
    EXPECT_TRUE(dialog.btOk->isDefault());
}
