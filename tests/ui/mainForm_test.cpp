// The main window's frame: start-up from the command line and the settings, the wizard's
// navigation, and the menu's New with its question.
#include "tests/ui/main_window_support.h"

#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabBar>

namespace mainwindow_test {
namespace {

using Frame = MainWindowTest;

// Starts from a folder argument that holds one picture. The new project must take its sizes from
// the settings, stay unmodified, open on index 0, and leave the folder tree selecting that same
// folder.
TEST_F(Frame, FolderArgumentStartsANewProjectWithTheSettingsSizes)
{
    MakePicture("trip/a.jpg");
    TfrmMain &window = Start({QPath("trip")});

    EXPECT_EQ(window.windowTitle(), "Galvizer");
    // GetInputFolder(true) gives the folder back with a trailing separator, so the argument "trip"
    // comes back as trip/.
    EXPECT_EQ(Project().GetInputFolder(true), Path("trip/"));
    // Opening the folder is not an edit, so closing straight away would ask nothing about saving.
    EXPECT_FALSE(Project().IsModified());
    // Settings defaults 100/30/640/90, not the project's own 1024 full size.
    EXPECT_EQ(Project().GetTnMax(), 100u);
    EXPECT_EQ(Project().GetTnQuality(), 30u);
    EXPECT_EQ(Project().GetFullMax(), 640u);
    EXPECT_EQ(Project().GetFullQuality(), 90u);
    // Page() counts from zero: index 0 is what the comments call page 1, and index 4 is page 5,
    // the run's page.
    EXPECT_EQ(Page(), 0);
    // The wizard's pages are switched only in code, so the window must hold no tab bar that a user
    // could click.
    EXPECT_TRUE(window.findChildren<QTabBar *>().isEmpty()) << "the pages have no tabs";
    // Showing page 1 browsed to the folder without counting as a change of folder.
    TNamespace item;
    // ValidateNamespace fills item from the tree's first selected node. The ASSERT stops the test
    // before NameParseAddress reads an item that was never filled.
    ASSERT_TRUE(window.tvPicFolder->ValidateNamespace(window.tvPicFolder->GetFirstSelected(), item));
    EXPECT_EQ(item.NameParseAddress(), QPath("trip"));
}

// A relative argument is resolved against the process's working folder, which the expected path
// shows as work: "here" becomes work/here/.
TEST_F(Frame, RelativeFolderArgumentIsTakenFromTheWorkingFolder)
{
    // The relative mkpath creates the folder under the current working folder, so it exists when
    // Start resolves the argument.
    QDir().mkpath("here");
    Start({"here"});
    EXPECT_EQ(Project().GetInputFolder(true), Path("work/here/"));
}

// Only the exact extension "gproj" names a project; "trip.GPROJ" is a picture folder.
// No project file exists: loading it gives a new empty project with the project defaults.
struct ArgumentCase {
    // Suffix of the generated test name.
    const char *name;
    // Passed as the only command-line argument; it is relative, so it is joined to the working
    // folder.
    const char *argument;
    // True when the argument must be opened as a project file rather than as a folder.
    bool project;
};

// Each ArgumentCase runs the same body against a fresh MainWindowTest fixture.
class CommandLine : public MainWindowTest, public ::testing::WithParamInterface<ArgumentCase> {};

TEST_P(CommandLine, ExtensionDecidesBetweenProjectAndFolder)
{
    Start({GetParam().argument});
    if (GetParam().project) {
        // The project file is missing, yet a project is still opened. It has no input folder and
        // keeps the project's own full size of 1024 instead of the settings' 640.
        EXPECT_EQ(Project().GetInputFolder(true), "");
        EXPECT_EQ(Project().GetFullMax(), 1024u);
    } else {
        // Folder case: the argument is kept whole, extension included, so "trip.gproj.old" becomes
        // work/trip.gproj.old/.
        EXPECT_EQ(Project().GetInputFolder(true), Path(QString("work/") + GetParam().argument + "/"));
        EXPECT_EQ(Project().GetFullMax(), 640u);
    }
}

// The last lambda names each instance after its name field, so a failure reads, for example,
// Arguments/CommandLine.ExtensionDecidesBetweenProjectAndFolder/capitals_are_folder.
INSTANTIATE_TEST_SUITE_P(Arguments, CommandLine,
                         ::testing::Values(ArgumentCase{"lower_case_is_project", "trip.gproj", true},
                                           ArgumentCase{"capitals_are_folder", "trip.GPROJ", false},
                                           ArgumentCase{"other_extension_is_folder", "trip.gproj.old",
                                                        false}),
                         [](const auto &info) { return std::string(info.param.name); });

// With no argument, the start folder falls back to Pictures, the input folder follows it, and the
// output root is placed beneath it.
TEST_F(Frame, WithoutArgumentStartsInThePicturesFolderAndSetsTheDefaults)
{
    Start({});
    EXPECT_EQ(GetOptions()->GetStartupFolder(), Path("Pictures/"));
    EXPECT_EQ(Project().GetInputFolder(true), Path("Pictures/"));
    EXPECT_EQ(GetOptions()->GetOutputRoot(), Path("Pictures/Galvizer Output/"));
}

// The buttons' numbers do not follow the page order: pg3NextBtn leaves index 1 and pg2NextBtn
// leaves index 2, as the clicks below show.
TEST_F(Frame, NextAndPrevWalkThePagesAndStopAtTheEnds)
{
    TfrmMain &window = Start({QPath("Pictures")});
    // No Prev on page 1, no Next on pages 4 and 5.
    EXPECT_EQ(window.TabSheet1->findChildren<QPushButton *>().size(), 1);
    // These two sheets are the last two pages. Any Next found on them is named by its objectName
    // in the failure message.
    for (QWidget *page : {window.OutputOptionsTab, window.TabSheet4}) {
        for (QPushButton *button : page->findChildren<QPushButton *>())
            EXPECT_NE(button->text(), "&Next >>") << button->objectName().toStdString();
    }
    Click(window.pg1NextBtn);
    EXPECT_EQ(Page(), 1);
    Click(window.pg3NextBtn);
    EXPECT_EQ(Page(), 2);
    Click(window.pg2NextBtn);
    EXPECT_EQ(Page(), 3);
    Click(window.pg4PrevBtn);
    EXPECT_EQ(Page(), 2);
    Click(window.pg2PrevBtn);
    // From index 2, pg2PrevBtn goes to 1 and pg3PrevBtn goes to 0.
    Click(window.pg3PrevBtn);
    EXPECT_EQ(Page(), 0);
    // The Prev slot is called directly on index 0, where no button is shown. It must not move
    // below the first page.
    window.pg3PrevBtnClick();
    EXPECT_EQ(Page(), 0);
    // Next's slot is called on the last page (index 4) and must leave the page there rather than
    // step past the end.
    window.pgController->setCurrentIndex(4);
    window.pg1NextBtnClick();
    EXPECT_EQ(Page(), 4);
    // Button1 is the run page's way back: it moves from index 4 to index 3.
    Click(window.Button1);
    EXPECT_EQ(Page(), 3);
}

// Pages change only through the buttons, New, Load and the run: no key turns them.
TEST_F(Frame, NoKeyChangesThePage)
{
    MakePicture("trip/a.jpg");
    TfrmMain &window = Start({QPath("trip")});
    // Each page is paired with the control that is given the focus before the keys are sent to it.
    const struct {
        int page;
        QWidget *focus;
    } pages[] = {
        {0, window.PicFolderBox},    {1, window.pictureList}, {2, window.titleBox},
        {3, window.OutputFolderBox}, {4, window.LogView},
    };
    // These are the page-switching shortcuts that tab widgets usually react to. Each one must
    // leave the page unchanged.
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_Tab, Qt::ControlModifier},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
        {Qt::Key_PageDown, Qt::ControlModifier},
        {Qt::Key_PageUp, Qt::ControlModifier},
    };
    for (const auto &page : pages) {
        window.pgController->setCurrentIndex(page.page);
        // Lets the page change take effect before the focus is set on one of its controls.
        QCoreApplication::processEvents();
        page.focus->setFocus();
        for (const auto &[key, modifiers] : keys) {
            QTest::keyClick(page.focus, key, modifiers);
            EXPECT_EQ(Page(), page.page) << "key " << key << " on " << page.focus->objectName().toStdString();
            // Puts the page back after each key, so one key that did turn the page does not spoil
            // the checks for the keys after it.
            window.pgController->setCurrentIndex(page.page);
        }
    }
}

// Whenever a page is shown, the focus is on its first control, so typing goes there.
TEST_F(Frame, FocusGoesToTheFirstControlOfThePageShown)
{
    MakePicture("trip/a.jpg");
    TfrmMain &window = Start({QPath("trip")});
    // Focus is only tracked while the window is active, so the test waits for that before it
    // checks focusWidget.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    Click(window.pg1NextBtn); // the mouse puts the focus on the button first
    EXPECT_EQ(QApplication::focusWidget(), window.pictureList);
    Click(window.pg3NextBtn);
    ASSERT_EQ(QApplication::focusWidget(), window.titleBox);
    // Typing "Tr" into the title box lets the test show later that the text survives a visit to
    // index 3 and back.
    QTest::keyClicks(QApplication::focusWidget(), "Tr");
    Click(window.pg2NextBtn);
    EXPECT_EQ(Page(), 3);
    EXPECT_EQ(QApplication::focusWidget(), window.OutputFolderBox);
    // Page 4's proposed output folder is kept, to show that going back and typing the rest of the
    // title does not change it.
    const QString proposal = window.OutputFolderBox->text();
    window.pg4PrevBtn->click(); // as its key Alt+P does: the focus is not moved to the button
    EXPECT_EQ(Page(), 2);
    // The keys land in the title box because showing index 2 moved the focus there. "Tr" plus "ip"
    // gives "Trip".
    QTest::keyClicks(QApplication::focusWidget(), "ip");
    EXPECT_EQ(window.titleBox->text(), "Trip");
    EXPECT_EQ(window.OutputFolderBox->text(), proposal);
    Click(window.pg2PrevBtn);
    Click(window.pg3PrevBtn);
    EXPECT_EQ(Page(), 0);
    EXPECT_EQ(QApplication::focusWidget(), window.tvPicFolder);
    // Leaving the title box's page carried its text into the project.
    EXPECT_EQ(Project().GetTitle(), "Trip");

    // The run's page, and New from a page with a box being edited.
    window.pgController->setCurrentIndex(4);
    EXPECT_EQ(QApplication::focusWidget(), window.ViewBtn);
    window.pgController->setCurrentIndex(2);
    EXPECT_EQ(QApplication::focusWidget(), window.titleBox);
    // The typed title modified the project, so New asks about saving; No lets it start over.
    Answer(QMessageBox::No);
    window.New1->trigger();
    EXPECT_EQ(Page(), 0);
    // window.focusWidget is the window's own focus child. It holds even if the message box briefly
    // had the application's focus.
    EXPECT_EQ(window.focusWidget(), window.tvPicFolder) << "once the question has given the window back";
}

TEST_F(Frame, MenuHoldsTheEntriesInOrder)
{
    TfrmMain &window = Start({});
    QStringList entries;
    // Separators are written as "-", so the expected list also fixes where the separators sit.
    for (QAction *action : window.File1->actions())
        entries << (action->isSeparator() ? QString("-") : action->text());
    EXPECT_EQ(entries,
              QStringList({"&New", "&Load...", "&Save", "Save &As...", "-", "&Options...", "-", "E&xit"}));
    // Only the first Help entry is checked.
    EXPECT_EQ(window.Help1->actions().value(0)->text(), "&About");
}

TEST_F(Frame, NewOnAnUnmodifiedProjectAsksNothing)
{
    TfrmMain &window = Start({QPath("trip")});
    // The start folder is set after start-up, so New must read it at the time it is triggered.
    GetOptions()->SetStartupFolder(Path("Pictures"));
    // Any message box that does appear is rejected so the test cannot hang on it; seen must stay
    // empty.
    AnswerNext<QMessageBox>([](QMessageBox &box) { box.reject(); });
    window.New1->trigger();
    // Gives a box that was queued rather than shown at once the time to appear.
    QTest::qWait(20);
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(Project().GetInputFolder(true), Path("Pictures/"));
}

TEST_F(Frame, CancelOnTheSaveQuestionKeepsTheProject)
{
    MakePicture("trip/a.jpg");
    TfrmMain &window = Start({QPath("trip")});
    Click(window.pg1NextBtn);
    ASSERT_EQ(window.pictureList->Count(), 1);
    // Setting the title marks the project modified, which is what makes New ask its question.
    Project().SetTitle("Trip");
    window.pgController->setCurrentIndex(2);

    Answer(QMessageBox::Cancel);
    // NewWebBtn asks the same save question as the menu's New. Cancel must keep the title, the
    // folder, the list and the page as they were.
    Click(window.NewWebBtn);
    EXPECT_EQ(seen, QStringList({"Would you like to save your current project first?"}));
    EXPECT_EQ(Project().GetTitle(), "Trip");
    EXPECT_EQ(Project().GetInputFolder(true), Path("trip/"));
    EXPECT_EQ(window.pictureList->Count(), 1);
    EXPECT_EQ(Page(), 2);
}

TEST_F(Frame, NewWithoutStartFolderKeepsTheTreeOnItsFolder)
{
    // A folder argument sets no start folder: New's project has none, and page 2 scans the
    // folder the tree still shows.
    MakePicture("trip/a.jpg");
    TfrmMain &window = Start({QPath("trip")});
    window.New1->trigger();
    // New with no start folder leaves the input folder empty.
    EXPECT_EQ(Project().GetInputFolder(true), "");
    // Next then takes the folder the tree still shows and lists its one picture.
    Click(window.pg1NextBtn);
    EXPECT_EQ(Project().GetInputFolder(true), Path("trip/"));
    EXPECT_EQ(Listed(), std::vector<std::string>({"a.jpg"}));
}

TEST_F(Frame, NewAnsweredNoStartsOverInTheStartFolder)
{
    MakePicture("trip/a.jpg");
    TfrmMain &window = Start({QPath("trip")});
    Click(window.pg1NextBtn);
    Project().SetTitle("Trip");
    // outputEdited is set by hand so the test can show that New clears it.
    window.Impl().outputEdited = true;
    GetOptions()->SetStartupFolder(Path("Pictures"));

    Answer(QMessageBox::No);
    window.New1->trigger();
    EXPECT_EQ(seen.size(), 1);
    EXPECT_EQ(Project().GetTitle(), "");
    EXPECT_EQ(Project().GetInputFolder(true), Path("Pictures/"));
    EXPECT_EQ(Project().GetPictureCount(), 0u);
    EXPECT_EQ(window.pictureList->Count(), 0);
    EXPECT_FALSE(window.Impl().outputEdited);
    // folderChanged is left set so that the next page rescans the new input folder.
    EXPECT_TRUE(window.Impl().folderChanged);
    EXPECT_EQ(Page(), 0);
}

// Yes on a project without a file opens Save As; cancelling it keeps the project the user just
// said to keep: New and Load go no further (Load opens no file dialog of its own).
TEST_F(Frame, YesThenCancelInSaveAsKeepsTheProject)
{
    MakePicture("trip/a.jpg");
    const struct {
        const char *name;
        // A captureless lambda turns into this function pointer, which picks the menu entry each
        // row triggers.
        QAction *(*entry)(TfrmMain &);
    } rows[] = {
        {"New", [](TfrmMain &w) { return w.New1; }},
        {"Load", [](TfrmMain &w) { return w.Load1; }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts a fresh window, so the New row cannot leave its state to the Load row.
        TfrmMain &window = Start({QPath("trip")});
        GetOptions()->SetStartupFolder(Path("Pictures"));
        Click(window.pg1NextBtn);
        Project().SetTitle("Trip");
        QList<QFileDialog::AcceptMode> dialogs;
        // The poll callback may run after this iteration has ended, so the flag that stops it is
        // owned jointly through shared_ptr.
        const auto rowDone = std::make_shared<bool>(false);
        Answer(QMessageBox::Yes);
        // Every file dialog of this row is seen and cancelled.
        PollUntil([&dialogs, rowDone] {
            if (*rowDone)
                return true;
            // activeModalWidget is the file dialog only while its exec loop shows it. Each one is
            // recorded and then cancelled.
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                dialogs << dialog->acceptMode();
                dialog->reject();
            }
            return false;
        });
        row.entry(window)->trigger();
        // Gives the poll time to see the dialog before the flag stops it; otherwise it could
        // reject the next row's dialogs.
        QTest::qWait(20);
        *rowDone = true;
        EXPECT_EQ(seen, QStringList({"Would you like to save your current project first?"}));
        // Exactly one dialog, a save one, is allowed. If Load went on to open a file, a second
        // dialog in open mode would show up here.
        EXPECT_EQ(dialogs, QList<QFileDialog::AcceptMode>({QFileDialog::AcceptSave}));
        EXPECT_EQ(Project().GetTitle(), "Trip");
        EXPECT_EQ(Project().GetInputFolder(true), Path("trip/"));
        EXPECT_EQ(Listed(), std::vector<std::string>({"a.jpg"}));
        EXPECT_TRUE(Project().IsModified());
        // The page stays at index 1, where the Next click left it.
        EXPECT_EQ(Page(), 1);
        seen.clear();
        Project().SetModified(false); // the window closes without a question
    }
}

// Turning the project menus off disables only New and Load; Save and Exit stay usable.
TEST_F(Frame, ProjectMenusFollowTheRun)
{
    TfrmMain &window = Start({});
    window.EnableProjectMenus(false);
    EXPECT_FALSE(window.New1->isEnabled());
    EXPECT_FALSE(window.Load1->isEnabled());
    EXPECT_TRUE(window.Save1->isEnabled());
    EXPECT_TRUE(window.Exit1->isEnabled());
    window.EnableProjectMenus(true);
    EXPECT_TRUE(window.New1->isEnabled());
    EXPECT_TRUE(window.Load1->isEnabled());
}

// EnableOutputPage(false) disables the page's editing controls and its Prev. GoBtn and
// ProgressLabel keep their state, so the run can be started and its progress read.
TEST_F(Frame, OutputPageControlsFollowTheRunExceptGoAndTheLabel)
{
    TfrmMain &window = Start({});
    // GoBtn is enabled first, so the check after the call shows that the call left it as it was.
    window.GoBtn->setEnabled(true);
    window.EnableOutputPage(false);
    EXPECT_FALSE(window.OutputFolderBox->isEnabled());
    EXPECT_FALSE(window.maxThumbWidth->isEnabled());
    EXPECT_FALSE(window.styleSheetBox->isEnabled());
    EXPECT_FALSE(window.pg4PrevBtn->isEnabled());
    EXPECT_TRUE(window.GoBtn->isEnabled());
    EXPECT_TRUE(window.ProgressLabel->isEnabled());
    window.EnableOutputPage(true);
    EXPECT_TRUE(window.OutputFolderBox->isEnabled());
    EXPECT_TRUE(window.pg4PrevBtn->isEnabled());
}

} // namespace
} // namespace mainwindow_test

namespace mainwindow_test {
namespace {

TEST_F(Frame, OptionsClosedWithOkRefillsTheRecentFolders)
{
    MakePicture("trip/a.jpg");
    TfrmMain &window = Start({QPath("trip")});
    Click(window.pg1NextBtn);
    ASSERT_EQ(window.PicFolderBox->count(), 1);
    // The history gains an entry behind the box's back. The box is refilled from the history only
    // when Options closes with OK.
    GetOptions()->AddToHistory("/elsewhere");

    // invokeMethod calls the dialog's reject slot by name, so the test needs no knowledge of the
    // dialog's own type.
    AnswerNext<QDialog>([](QDialog &dialog) { QMetaObject::invokeMethod(&dialog, "reject"); });
    window.Options1->trigger();
    EXPECT_EQ(window.PicFolderBox->count(), 1) << "cancelled: the box stays";

    AnswerNext<QDialog>([](QDialog &dialog) { QMetaObject::invokeMethod(&dialog, "accept"); });
    window.Options1->trigger();
    ASSERT_EQ(window.PicFolderBox->count(), 2);
    // After the refill the box lists the history newest first, each entry with a trailing
    // separator added.
    EXPECT_EQ(window.PicFolderBox->itemText(0), "/elsewhere/");
    EXPECT_EQ(window.PicFolderBox->itemText(1), QPath("trip/"));
}

TEST_F(Frame, AboutOpensTheAboutBoxModally)
{
    TfrmMain &window = Start({});
    QString title;
    AnswerNext<QDialog>([&title](QDialog &dialog) {
        // The objectName identifies which dialog was opened modally.
        title = dialog.objectName();
        QMetaObject::invokeMethod(&dialog, "reject");
    });
    window.About1->trigger();
    EXPECT_EQ(title, "frmAbout");
}

} // namespace
} // namespace mainwindow_test

namespace mainwindow_test {
namespace {

TEST_F(Frame, StartInLastFolderTakesTheNewestHistoryEntry)
{
    // SaveSettings writes the settings before the window starts, so Start reads them from the
    // file.
    SaveSettings([this](Options &options) {
        options.SetUseLast(true);
        options.SetStartupFolder(Path("start"));
        options.AddToHistory(Path("older"));
        // The entry added last counts as the newest and is the one the start-up takes.
        options.AddToHistory(Path("newest"));
    });
    TfrmMain &window = Start({});
    EXPECT_EQ(Project().GetInputFolder(true), Path("newest/"));
    // The box lists the history newest first, as the settings hold it.
    ASSERT_EQ(window.PicFolderBox->count(), 2);
    EXPECT_EQ(window.PicFolderBox->itemText(0), QPath("newest/"));
    EXPECT_EQ(window.PicFolderBox->itemText(1), QPath("older/"));
}

TEST_F(Frame, StartInLastFolderWithoutHistoryTakesTheStartFolder)
{
    SaveSettings([this](Options &options) {
        options.SetUseLast(true);
        options.SetStartupFolder(Path("start"));
    });
    Start({});
    EXPECT_EQ(Project().GetInputFolder(true), Path("start/"));
}

TEST_F(Frame, CloseBoxWritesNoSettings)
{
    // Closing through the close box skips the settings save, so no settings file appears.
    Start({}).close();
    EXPECT_FALSE(QFile::exists(SettingsFile()));
}

TEST_F(Frame, ExitWritesTheSettledDefaults)
{
    TfrmMain &window = Start({});
    window.pgController->setCurrentIndex(4);
    Click(window.ExitBtn);
    ASSERT_TRUE(QFile::exists(SettingsFile()));
    EXPECT_FALSE(window.isVisible());
    // The settings read back from the file hold the defaults that were settled at start-up.
    const Options saved = SavedSettings();
    EXPECT_EQ(saved.GetStartupFolder(), Path("Pictures/"));
    EXPECT_EQ(saved.GetOutputRoot(), Path("Pictures/Galvizer Output/"));
}

TEST_F(Frame, ExitSavesEvenWhenNothingChanged)
{
    SaveSettings([this](Options &options) {
        options.SetStartupFolder(Path("start"));
        options.SetOutputRoot(Path("out"));
    });
    TfrmMain &window = Start({});
    // The file that SaveSettings wrote is removed, so the file found after Exit must be a new
    // write, even though nothing changed.
    ASSERT_TRUE(QFile::remove(SettingsFile()));
    window.Exit1->trigger();
    EXPECT_TRUE(QFile::exists(SettingsFile()));
    // "out" was stored without a separator and comes back as out/.
    EXPECT_EQ(SavedSettings().GetOutputRoot(), Path("out/"));
}

// Settings of all users (a folder the user may not write) come back from Exit in the user's own file.
TEST_F(Frame, ExitWritesSettingsOfAllUsersToThePerUserFile)
{
    {
        Options shared;
        // The loading folder is the all-users one, so Save writes there, as the file path checked
        // below shows.
        shared.Load("", Path("etc-xdg"));
        shared.SetOutputRoot(Path("shared-out"));
        QDir(home.path()).mkpath("etc-xdg/Galvizer");
        ASSERT_NO_THROW(shared.Save());
    }
    const QString sharedFile = QPath("etc-xdg/Galvizer/Galvizer.xml");
    ASSERT_TRUE(QFile::exists(sharedFile));
    // The all-users file is made read-only for everyone.
    QFile::setPermissions(sharedFile,
                          QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // The folder keeps read and search rights for the owner only, so nothing can be created or
    // replaced inside it.
    QFile::setPermissions(QPath("etc-xdg/Galvizer"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile shared(sharedFile);
    ASSERT_TRUE(shared.open(QIODevice::ReadOnly));
    const QByteArray before = shared.readAll();
    shared.close();

    // No per-user file exists yet, so the output root checked next shows that the all-users file
    // was read.
    TfrmMain &window = Start({QPath("trip")});
    ASSERT_EQ(GetOptions()->GetOutputRoot(), Path("shared-out/"));
    GetOptions()->AddToHistory(Path("trip"));
    window.Exit1->trigger();
    EXPECT_FALSE(window.isVisible());
    ASSERT_TRUE(QFile::exists(SettingsFile()));
    const Options saved = SavedSettings();
    EXPECT_EQ(saved.GetOutputRoot(), Path("shared-out/"));
    EXPECT_EQ(saved.GetLastFolder(), Path("trip/"));
    ASSERT_TRUE(shared.open(QIODevice::ReadOnly));
    // The shared file's bytes are compared with the copy read before the window started.
    EXPECT_EQ(shared.readAll(), before) << "the all-users file stays as it was";
    // Write permission is given back so the temporary folder tree can be removed after the test.
    QFile::setPermissions(QPath("etc-xdg/Galvizer"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(Frame, ProjectArgumentLoadsTheProjectWithItsOwnSizes)
{
    MakePicture("trip/a.jpg");
    {
        ProjectData project;
        project.CreateProject(Path("trip"));
        // SetSizes(77, 40, 800, 85) is checked as thumbnail max 77 and full max 800, not the
        // settings' 100 and 640.
        project.SetSizes(77, 40, 800, 85);
        project.SetTitle("Trip");
        project.SaveProjectAs(Path("work/trip.gproj"));
    }
    Start({"trip.gproj"});
    EXPECT_EQ(Project().GetInputFolder(true), Path("trip/"));
    EXPECT_EQ(Project().GetTitle(), "Trip");
    EXPECT_EQ(Project().GetTnMax(), 77u);
    EXPECT_EQ(Project().GetFullMax(), 800u);
    // Loading a project is not an edit.
    EXPECT_FALSE(Project().IsModified());
}

// A real project file named in capitals is still taken as a folder: the input becomes
// work/trip.GPROJ/ and the full size comes from the settings (640).
TEST_F(Frame, ProjectFileNamedInCapitalsIsTakenAsAFolder)
{
    {
        ProjectData project;
        project.CreateProject(Path("trip"));
        project.SaveProjectAs(Path("work/trip.GPROJ"));
    }
    Start({"trip.GPROJ"});
    EXPECT_EQ(Project().GetInputFolder(true), Path("work/trip.GPROJ/"));
    EXPECT_EQ(Project().GetFullMax(), 640u);
}

TEST_F(Frame, SaveAfterSaveAsWritesTheChosenFile)
{
    {
        ProjectData project;
        project.CreateProject(Path("trip"));
        project.SetTitle("Original");
        project.SaveProjectAs(Path("work/a.gproj"));
    }
    TfrmMain &window = Start({"a.gproj"});
    // The next file dialog answers with b.gproj.
    ChooseFile(QPath("work/b.gproj"));
    window.SaveAs1->trigger();
    ASSERT_TRUE(QFile::exists(QPath("work/b.gproj")));
    Project().SetTitle("Changed");
    // Save now writes to b.gproj, the file chosen by Save As, and leaves a.gproj as it was.
    window.Save1->trigger();

    // Each file is read back into a fresh ProjectData, separate from the window's project.
    const auto titleIn = [](const QString &file) {
        ProjectData check;
        check.LoadProject(file.toStdString());
        return check.GetTitle();
    };
    EXPECT_EQ(titleIn(QPath("work/b.gproj")), "Changed");
    EXPECT_EQ(titleIn(QPath("work/a.gproj")), "Original");
    EXPECT_FALSE(Project().IsModified());
}

// A project file that cannot be read is named in a message; the open project stays.
const char *const kUnreadableProjects[] = {
    "",
    "<galvizer_project><input path=\"/elsewhere\" /><title>Cut",
    "<?xml version=\"1.0\" ?>\r\n<galvizer_options threads=\"1\" />\r\n",
    "<galvizer_project><output tnmax=\"many\" /></galvizer_project>",
};

TEST_F(Frame, LoadingAProjectThatCannotBeReadSaysSoAndKeepsTheProject)
{
    MakePicture("trip/a.jpg");
    TfrmMain &window = Start({QPath("trip")});
    Click(window.pg1NextBtn);
    ASSERT_EQ(window.pictureList->Count(), 1);
    for (const char *content : kUnreadableProjects) {
        SCOPED_TRACE(content);
        MakeFile("bad.gproj", content);
        // Each entry starts from an unmodified project.
        Project().SetModified(false); // no question about saving first
        seen.clear();
        Answer(QMessageBox::Ok);
        ChooseFile(QPath("bad.gproj"));
        window.Load1->trigger();
        // The message names the file by its full path.
        EXPECT_EQ(seen, QStringList({"The project file " + QPath("bad.gproj")
                                     + " could not be read: it is damaged or not a Galvizer project."}));
        EXPECT_EQ(Project().GetInputFolder(true), Path("trip/"));
        EXPECT_EQ(Project().GetPictureCount(), 1u);
        EXPECT_EQ(window.pictureList->Count(), 1);
        // The list and the page stay as they were, so a failed load replaced nothing.
        EXPECT_EQ(Page(), 1);
    }
}

TEST_F(Frame, ProjectArgumentThatCannotBeReadIsNamedOnceTheWindowShows)
{
    MakeFile("work/bad.gproj", kUnreadableProjects[1]);
    // The Ok answer is queued before Start, because the message comes only after the window is
    // shown.
    Answer(QMessageBox::Ok);
    TfrmMain &window = Start({"bad.gproj"});
    // The message comes after start-up, so the test waits up to 5000 ms for it to be recorded.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !seen.isEmpty(); }, 5000));
    EXPECT_EQ(seen, QStringList({"The project file " + QPath("work/bad.gproj")
                                 + " could not be read: it is damaged or not a Galvizer project."}));
    EXPECT_TRUE(window.isVisible());
    // A project still exists, but it is empty: no input folder and no title.
    EXPECT_EQ(Project().GetInputFolder(true), "");
    EXPECT_EQ(Project().GetTitle(), "");
    // No project was loaded: the settings give the sizes, as for a new project.
    EXPECT_EQ(Project().GetFullMax(), 640u);
}

// The message names the file and the system's reason; the project keeps its file and stays modified.
TEST_F(Frame, FailedSaveSaysWhichFileAndWhyAndLeavesTheProjectModified)
{
    {
        ProjectData project;
        project.CreateProject(Path("trip"));
        project.SaveProjectAs(Path("work/trip.gproj"));
    }
    TfrmMain &window = Start({"trip.gproj"});
    Project().SetTitle("Changed");

    Answer(QMessageBox::Ok);
    // The folder does not exist, so writing the chosen file fails.
    ChooseFile(QPath("no-such-folder/trip.gproj"));
    window.SaveAs1->trigger();
    // The reason after the colon is the system's text for the error.
    EXPECT_EQ(seen, QStringList({"The project could not be saved to " + QPath("no-such-folder/trip.gproj")
                                 + ": No such file or directory."}));
    EXPECT_TRUE(Project().IsModified());
    // A failed Save As keeps the project's earlier file, so a later Save still goes there.
    EXPECT_EQ(Project().GetProjectFile(), Path("work/trip.gproj"));

    // Save, with a folder now where the project's file was.
    seen.clear();
    // A folder replaces the project's file under the same name, so Save's write fails with "Is a
    // directory".
    ASSERT_TRUE(QFile::remove(QPath("work/trip.gproj")));
    ASSERT_TRUE(QDir().mkpath(QPath("work/trip.gproj")));
    Answer(QMessageBox::Ok);
    window.Save1->trigger();
    EXPECT_EQ(seen, QStringList({"The project could not be saved to " + QPath("work/trip.gproj")
                                 + ": Is a directory."}));
    EXPECT_TRUE(Project().IsModified());
    EXPECT_EQ(Project().GetProjectFile(), Path("work/trip.gproj"));
}

// Exit (menu or page 5's button) and the close box ask about a modified project, after the box
// being edited was taken over; only Exit writes the settings.
struct CloseCase {
    // Suffix of the generated test name.
    const char *name;
    const char *how; // "menu", "button" or "box"
    bool edit;       // a title is typed into the title box first
    // Answer to the save question; NoButton where no question is expected.
    QMessageBox::StandardButton answer;
    // Whether the window must end up hidden.
    bool closes;
};

class Closing : public MainWindowTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(Closing, ModifiedProjectIsAskedAbout)
{
    const CloseCase &row = GetParam();
    MakePicture("trip/a.jpg");
    {
        ProjectData project;
        project.CreateProject(Path("trip"));
        project.SetTitle("Original");
        project.SaveProjectAs(Path("work/trip.gproj"));
    }
    // The loaded project is unmodified until something is typed into it.
    TfrmMain &window = Start({"trip.gproj"});
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.pgController->setCurrentIndex(2);
    if (row.edit) {
        window.titleBox->setFocus();
        // The typed text reaches the project only when the box is taken over on the way out; that
        // is what makes the question come.
        QTest::keyClicks(window.titleBox, " changed");
    }
    if (row.edit)
        Answer(row.answer);
    else
        AnswerNext<QMessageBox>([](QMessageBox &box) { box.reject(); }); // none is expected
    if (std::string(row.how) == "menu") {
        window.Exit1->trigger();
    } else if (std::string(row.how) == "button") {
        // ExitBtn sits on the run's page, so that page is shown first.
        window.pgController->setCurrentIndex(4);
        Click(window.ExitBtn);
    } else {
        window.close();
    }
    // Lets a close or a question that was queued run before the checks.
    QTest::qWait(20);

    if (row.edit)
        EXPECT_EQ(seen, QStringList({"Would you like to save your current project first?"}));
    else
        EXPECT_TRUE(seen.isEmpty()) << seen.join("|").toStdString();
    EXPECT_EQ(window.isVisible(), !row.closes);
    // The menu and the button both count as Exit; only the close box does not.
    const bool exiting = std::string(row.how) != "box";
    // Settings are written only when an Exit actually closes the window.
    EXPECT_EQ(QFile::exists(SettingsFile()), row.closes && exiting) << "settings written only by Exit";
    ProjectData saved;
    ASSERT_TRUE(saved.LoadProject(Path("work/trip.gproj")));
    // Only Yes writes the edit: the typed " changed" after "Original" gives "Original changed" in
    // the file.
    const bool savedFirst = row.edit && row.answer == QMessageBox::Yes;
    EXPECT_EQ(saved.GetTitle(), savedFirst ? "Original changed" : "Original");
    // On Cancel the edit stays in the project and the project stays modified.
    if (row.answer == QMessageBox::Cancel) {
        EXPECT_EQ(Project().GetTitle(), "Original changed");
        EXPECT_TRUE(Project().IsModified());
    }
}

// Nine ways to close. Rows without an edit use NoButton, because no question is expected.
INSTANTIATE_TEST_SUITE_P(
    Ways, Closing,
    ::testing::Values(CloseCase{"unmodified_exit", "menu", false, QMessageBox::NoButton, true},
                      CloseCase{"unmodified_close_box", "box", false, QMessageBox::NoButton, true},
                      CloseCase{"cancel_exit_menu", "menu", true, QMessageBox::Cancel, false},
                      CloseCase{"cancel_exit_button", "button", true, QMessageBox::Cancel, false},
                      CloseCase{"cancel_close_box", "box", true, QMessageBox::Cancel, false},
                      CloseCase{"no_exit_button", "button", true, QMessageBox::No, true},
                      CloseCase{"no_close_box", "box", true, QMessageBox::No, true},
                      CloseCase{"yes_exit_menu", "menu", true, QMessageBox::Yes, true},
                      CloseCase{"yes_close_box", "box", true, QMessageBox::Yes, true}),
    [](const auto &info) { return std::string(info.param.name); });

// Yes on a project without a file: a Save As that is cancelled or fails keeps the window open.
TEST_F(Frame, ExitWhoseSaveAsIsCancelledOrFailsStaysOpen)
{
    TfrmMain &window = Start({QPath("Pictures")});
    Project().SetTitle("Trip");

    Answer(QMessageBox::Yes);
    // Yes opens Save As because the project has no file; rejecting the dialog stops the Exit.
    AnswerNext<QFileDialog>([](QFileDialog &dialog) { dialog.reject(); });
    window.Exit1->trigger();
    EXPECT_TRUE(window.isVisible());
    // Exit stopped before the settings were written.
    EXPECT_FALSE(QFile::exists(SettingsFile()));

    // Second attempt, through the close box: Yes, then a path in a missing folder, then Ok on the
    // error message.
    Answer(QMessageBox::Yes);
    ChooseFile(QPath("no-such-folder/trip.gproj"));
    Answer(QMessageBox::Ok);
    window.close();
    EXPECT_TRUE(window.isVisible());
    // Three messages: the first question, the second question, and the save error, which comes
    // last at index 2.
    EXPECT_EQ(seen.size(), 3);
    EXPECT_TRUE(seen.value(2).startsWith("The project could not be saved to "))
        << seen.join("|").toStdString();
    EXPECT_TRUE(Project().IsModified());
}

} // namespace
} // namespace mainwindow_test

namespace mainwindow_test {
namespace {

// Tab goes round every control of a page and comes back to the first; Shift+Tab the other way.
TEST_F(Frame, TabReachesEveryControlOfEachPageAndWraps)
{
    MakePicture("trip/a.jpg");
    TfrmMain &window = Start({QPath("trip")});
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    Click(window.pg1NextBtn);
    ClickItem(0); // enables the caption box
    ASSERT_TRUE(window.meDescription->isEnabled());
    for (int page = 0; page < 5; ++page) {
        SCOPED_TRACE(page);
        window.pgController->setCurrentIndex(page);
        QCoreApplication::processEvents();
        QWidget *sheet = window.pgController->currentWidget();
        QSet<QWidget *> controls;
        // Candidates must be visible, enabled and reachable by Tab. A widget with a focus proxy
        // hands its focus on, so it is left out in favour of the proxy.
        for (QWidget *control : sheet->findChildren<QWidget *>()) {
            if (control->isVisible() && control->isEnabled() && (control->focusPolicy() & Qt::TabFocus)
                && control->focusProxy() == nullptr)
                controls.insert(control);
        }
        ASSERT_FALSE(controls.isEmpty());
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            // A QSet has no fixed order, but the controls form a ring, so any member can serve as
            // the start.
            QWidget *first = *controls.begin();
            first->setFocus(Qt::TabFocusReason);
            QSet<QWidget *> reached{first};
            bool wrapped = false;
            // The size + 2 limit makes a focus trap fail the test instead of looping. With 3
            // controls, wrapping takes 3 steps: second, third, first.
            for (int step = 0; step < controls.size() + 2 && !wrapped; ++step) {
                const Qt::KeyboardModifiers shift =
                    key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier;
                QTest::keyClick(QApplication::focusWidget(), key, shift);
                QWidget *now = QApplication::focusWidget();
                ASSERT_NE(now, nullptr);
                // The walk counts as wrapped once the focus is back on the first control.
                wrapped = now == first;
                reached.insert(now);
            }
            EXPECT_TRUE(wrapped) << "key " << key;
            QStringList missing;
            for (QWidget *control : controls)
                if (!reached.contains(control))
                    missing << control->objectName();
            EXPECT_TRUE(missing.isEmpty()) << missing.join(", ").toStdString();
        }
        // No tab character reached a text box on the way.
        for (QPlainTextEdit *memo : sheet->findChildren<QPlainTextEdit *>())
            EXPECT_FALSE(memo->toPlainText().contains('\t')) << memo->objectName().toStdString();
    }
}

} // namespace
} // namespace mainwindow_test

namespace mainwindow_test {
namespace {

// What each action leaves of the modified mark, on a loaded project of three pictures (b.jpg
// unticked, a.jpg with a caption of its own, the style Classic, no output folder), shown on
// page 2: every change of the pictures marks the project; showing a picture, New, Load, Save, a
// repeat that changes nothing and page 4's proposal leave it unmarked. Leaving a text box marks.
TEST_F(Frame, EachActionLeavesTheModifiedMarkItMust)
{
    MakePicture("trip/a.jpg");
    MakePicture("trip/b.jpg");
    MakePicture("trip/c.jpg");
    // Clicks the page-2 button of that name.
    const auto press = [](const char *button) {
        return [button](TfrmMain &w) {
            QAbstractButton *found = w.findChild<QAbstractButton *>(button);
            ASSERT_NE(found, nullptr) << button;
            Click(found);
        };
    };
    // Presses it, saves, and presses it again: the second press changes nothing.
    const auto pressAgainAfterASave = [press](const char *button) {
        return [press, button](TfrmMain &w) {
            // The Save between the two presses clears the mark, so the second press must not set
            // it again.
            press(button)(w);
            w.Save1->trigger();
            press(button)(w);
        };
    };
    const struct {
        const char *name;
        std::function<void(TfrmMain &)> act;
        bool modified;
        int questions; // "save first?" asked (and answered No)
    } rows[] = {
        {"a picture clicked", [this](TfrmMain &) { ClickItem(IndexOf("a.jpg")); }, false, 0},
        {"caption type changed",
         [this](TfrmMain &w) {
             ClickItem(IndexOf("c.jpg"));
             Pick(w.DescTypeBox, "Use Metadata Comments");
         },
         true, 0},
        {"caption type picked again",
         [this](TfrmMain &w) {
             ClickItem(IndexOf("a.jpg"));
             Pick(w.DescTypeBox, "Use Custom Text ...");
         },
         false, 0},
        {"caption typed",
         [this](TfrmMain &w) {
             ClickItem(IndexOf("c.jpg"));
             QTest::keyClicks(w.meDescription, "Dusk");
         },
         true, 0},
        {"one tick", [this](TfrmMain &) { ClickTick(IndexOf("c.jpg")); }, true, 0},
        {"tick all", press("CheckAllBtn"), true, 0},
        {"untick all", press("CheckNoneBtn"), true, 0},
        {"tick all again after a save", pressAgainAfterASave("CheckAllBtn"), false, 0},
        {"all captions none", press("BitBtn1"), true, 0},
        {"all captions comments", press("BitBtn2"), true, 0},
        {"all captions custom", press("BitBtn5"), true, 0},
        {"all captions none again after a save", pressAgainAfterASave("BitBtn1"), false, 0},
        {"sorted", press("SortAscending"), true, 0},
        {"dragged",
         [this](TfrmMain &w) {
             ClickItem(0);
             w.pictureList->DragDrop(w.pictureList, w.pictureList->ItemRect(2).center());
         },
         true, 0},
        {"dropped on itself",
         [this](TfrmMain &w) {
             ClickItem(1);
             w.pictureList->DragDrop(w.pictureList, w.pictureList->ItemRect(1).center());
         },
         false, 0},
        {"New", [](TfrmMain &w) { w.New1->trigger(); }, false, 0},
        {"New after a change",
         [this](TfrmMain &w) {
             ClickTick(0);
             w.New1->trigger();
         },
         false, 1},
        {"Load after a change",
         [this](TfrmMain &w) {
             ClickTick(0);
             ChooseFile(QPath("trip.gproj"));
             w.Load1->trigger();
         },
         false, 1},
        {"Save after a change",
         [this](TfrmMain &w) {
             ClickTick(0);
             w.Save1->trigger();
         },
         false, 0},
        {"page 4 and back, its proposal left",
         [](TfrmMain &w) {
             w.pgController->setCurrentIndex(3);
             Leave(w.OutputFolderBox);
             Click(w.pg4PrevBtn);
         },
         false, 0},
        {"an output folder typed",
         [this](TfrmMain &w) {
             w.pgController->setCurrentIndex(3);
             Retype(w.OutputFolderBox, QPath("albums/own"));
             Leave(w.OutputFolderBox);
         },
         true, 0},
        {"the title box left",
         [](TfrmMain &w) {
             // Leaving the title box marks the project even when its text did not change.
             w.pgController->setCurrentIndex(2);
             Leave(w.titleBox);
         },
         true, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        {
            // The project is rebuilt and saved for each row, so each row starts from the same
            // loaded state.
            ProjectData project;
            project.CreateProject(Path("trip"));
            for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
                project.FindOrAddPicture(Path(QString("trip/") + name));
            // Index 1 is b.jpg, the picture left unticked.
            project.GetPicture(1)->included = false;
            project.GetPicture(0)->captions[mdCustom] = "Sand";
            project.GetPicture(0)->captionType = mdCustom;
            project.SetStyle("Classic");
            project.SaveProjectAs(Path("trip.gproj"));
        }
        TfrmMain &window = Start({QPath("trip.gproj")});
        // The start folder gives the New rows a folder to start over in.
        GetOptions()->SetStartupFolder(Path("Pictures"));
        Click(window.pg1NextBtn);
        ASSERT_EQ(Listed(), std::vector<std::string>({"a.jpg", "b.jpg", "c.jpg"}));
        ASSERT_FALSE(Project().IsModified()) << "as loaded";
        seen.clear();

        // Every question of the row is answered No, so a question that should not come is seen.
        const auto rowDone = std::make_shared<bool>(false);
        // The poll answers every save question No and records its text, so the question count per
        // row can be checked.
        PollUntil([this, rowDone] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                box != nullptr && !*rowDone) {
                seen.push_back(box->text());
                box->button(QMessageBox::No)->click();
            }
            return *rowDone;
        });
        row.act(window);
        *rowDone = true;
        EXPECT_EQ(Project().IsModified(), row.modified);
        EXPECT_EQ(seen.size(), row.questions) << seen.join("|").toStdString();
        Project().SetModified(false); // the window closes without a question
    }
}

} // namespace
} // namespace mainwindow_test
