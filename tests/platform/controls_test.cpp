// The spin edit, folder edit, busy strip, message boxes, cursor, opener and project dialogs.
#include "platform/widgets/animate_bmp.h"
#include "platform/widgets/click_stamp.h"
#include "platform/widgets/desktop_opener.h"
#include "platform/widgets/directory_edit.h"
#include "platform/widgets/hourglass_cursor.h"
#include "platform/widgets/message_dialogs.h"
#include "platform/widgets/project_file_dialogs.h"
#include "platform/widgets/rx_spin_edit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include "tests/support/qt_print.h"
#include <gtest/gtest.h>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

// Types into the spin as a user would (replacing its text), then moves the focus away.
void TypeAndLeave(TRxSpinEdit &spin, const QString &text)
{
    // Selecting everything and deleting it makes the typed keys replace the text instead of
    // inserting into it.
    spin.findChild<QLineEdit *>()->selectAll();
    QTest::keyClick(&spin, Qt::Key_Delete);
    QTest::keyClicks(&spin, text);
    // Sending FocusOut directly triggers the clamp on leaving without a shown window or a real
    // focus change.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&spin, &out);
}

// Answers the next modal dialog with the given action once it is shown.
template <typename Dialog, typename Action> void AnswerNextModal(Action action)
{
    // A zero-delay single shot runs once the event loop turns, which happens inside the modal
    // dialog's exec, so the dialog is active by then. If none is, it throws logic_error instead of
    // acting.
    QTimer::singleShot(0, [action] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            throw std::logic_error("no modal dialog to answer");
        action(*dialog);
    });
}

} // namespace

// Thumbnail size spin of the output page: range 1 to 640, step 10, value 100.
class SpinEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        spin.setRange(1, 640);
        spin.setSingleStep(10);
        spin.setValue(100);
    }
    TRxSpinEdit spin;
};

// Against the range 1 to 640, 0 and -5 rise to 1, 700 falls to 640, and 90 and 640 stay as set.
TEST_F(SpinEdit, SettingTheValueClampsIt)
{
    const struct {
        const char *name;
        int set;
        int expected;
    } rows[] = {
        {"inside", 90, 90},  {"zero below the minimum", 0, 1}, {"above the maximum", 700, 640},
        {"negative", -5, 1}, {"at the maximum", 640, 640},
    };
    for (const auto &row : rows) {
        spin.setValue(row.set);
        EXPECT_EQ(spin.value(), row.expected) << row.name;
    }
}

// Typed text is clamped only when the focus leaves, and the text is then rewritten to the clamped
// value. Empty text and a lone '-' read as the minimum 1, and a number beyond int range counts as
// above the maximum, giving 640.
TEST_F(SpinEdit, TypedValuesAreClampedWhenTheFocusLeaves)
{
    const struct {
        const char *name;
        const char *typed;
        int value;
        const char *text;
    } rows[] = {
        {"inside the range", "250", 250, "250"},
        {"above the maximum", "5000", 640, "640"},
        {"zero", "0", 1, "1"},
        {"negative", "-20", 1, "1"},
        {"empty text reads as the minimum", "", 1, "1"},
        {"a lone sign reads as the minimum", "-", 1, "1"},
        {"beyond any integer", "99999999999999999999", 640, "640"},
    };
    for (const auto &row : rows) {
        // Each row starts from 100, so an earlier row cannot affect the next.
        spin.setValue(100);
        TypeAndLeave(spin, row.typed);
        EXPECT_EQ(spin.value(), row.value) << row.name;
        EXPECT_EQ(spin.text(), row.text) << row.name;
    }
}

TEST_F(SpinEdit, LettersCannotBeTyped)
{
    // Letters are refused as they are typed, so '1a2' leaves '12'.
    TypeAndLeave(spin, "1a2");
    EXPECT_EQ(spin.value(), 12);
}

// stepUp adds the step of 10 but stops at 640 when starting from 635, and stepDown from 5 stops at
// 1.
TEST_F(SpinEdit, ArrowsStepAndStopAtTheRange)
{
    spin.stepUp();
    EXPECT_EQ(spin.value(), 110);
    spin.setValue(635);
    spin.stepUp();
    EXPECT_EQ(spin.value(), 640);
    spin.setValue(5);
    spin.stepDown();
    EXPECT_EQ(spin.value(), 1);
}

// Without a range any integer is kept and empty text reads as 0. Once a range of 5 to 100 is set,
// NoNumberValue becomes its minimum 5.
TEST(SpinEditWithoutRange, KeepsAnyIntegerAndReadsNoNumberAsZero)
{
    TRxSpinEdit spin; // no range, like the history size of the options dialog
    EXPECT_FALSE(spin.HasRange());
    spin.setValue(-7);
    EXPECT_EQ(spin.value(), -7);
    TypeAndLeave(spin, "123456");
    EXPECT_EQ(spin.value(), 123456);
    TypeAndLeave(spin, "");
    EXPECT_EQ(spin.value(), 0);
    spin.setRange(5, 100);
    EXPECT_TRUE(spin.HasRange());
    EXPECT_EQ(spin.NoNumberValue(), 5);
}

// The browse dialog opens at the folder in the text, and accepting another folder writes that
// folder's path into the text.
TEST(DirectoryEdit, BrowsingPutsTheChosenFolderInTheText)
{
    QTemporaryDir start;
    QTemporaryDir chosen;
    TDirectoryEdit edit;
    edit.setText(start.path());
    QString openedAt;
    AnswerNextModal<QFileDialog>([&](QFileDialog &dialog) {
        openedAt = dialog.directory().absolutePath();
        dialog.setDirectory(chosen.path());
        static_cast<QDialog &>(dialog).accept(); // QFileDialog::accept is protected
    });
    edit.BrowseAction()->trigger();
    EXPECT_EQ(openedAt, QDir(start.path()).absolutePath());
    EXPECT_EQ(edit.text(), chosen.path());
}

// A leading "~/" is the home folder, as in a shell, and a relative name is taken under it (not
// under the working folder); "~" elsewhere is an ordinary character.
TEST(DirectoryEdit, LeadingTildeAndRelativeNamesAreInTheHomeFolder)
{
    // Surrounding spaces are trimmed before resolving. '~user' is not expanded but taken as a
    // relative name, an empty text gives an empty folder, and text of only spaces comes back
    // unchanged.
    const QString home = QDir::homePath();
    const struct {
        const char *text;
        QString folder;
    } rows[] = {
        {"~/Albums/trip", home + "/Albums/trip"},
        {"~", home},
        {"  ~/x ", home + "/x"},
        {"/data/~/x", "/data/~/x"},
        {"~user/x", home + "/~user/x"},
        {"Albums~/x", home + "/Albums~/x"},
        {"relalbum", home + "/relalbum"},
        {" albums/trip ", home + "/albums/trip"},
        {"", ""},
        {"  ", "  "},
    };
    TDirectoryEdit edit;
    for (const auto &row : rows) {
        edit.setText(row.text);
        EXPECT_EQ(edit.Folder(), row.folder) << row.text;
        EXPECT_EQ(edit.text(), row.text) << "the text stays as typed";
    }
}

// Rejecting the dialog leaves the text alone, even when it names a folder that does not exist.
TEST(DirectoryEdit, CancellingTheBrowseKeepsTheText)
{
    TDirectoryEdit edit;
    edit.setText("/no/such/folder");
    AnswerNextModal<QFileDialog>([](QFileDialog &dialog) { dialog.reject(); });
    edit.Browse();
    EXPECT_EQ(edit.text(), "/no/such/folder");
}

// The widget is 25x25 and inactive at first. Each frame differs from the one before it, and
// NextFrame after the last frame wraps to 0.
TEST(AnimateBmp, StepsThroughTwentyFourDifferentFramesAndWraps)
{
    TAnimateBmp clock;
    EXPECT_EQ(clock.size(), QSize(25, 25));
    EXPECT_FALSE(clock.Active());
    for (int i = 1; i < TAnimateBmp::FrameCount; ++i) {
        EXPECT_NE(clock.FrameImage(i), clock.FrameImage(i - 1)) << "frame " << i;
        clock.NextFrame();
        EXPECT_EQ(clock.Frame(), i);
    }
    clock.NextFrame();
    EXPECT_EQ(clock.Frame(), 0);
}

// While active, its timer advances the frame, and qWaitFor turns the event loop for up to 5
// seconds to see that. Deactivating puts it back on frame 0.
TEST(AnimateBmp, RunsOnItsTimerWhileActiveAndRestsOnTheFirstFrame)
{
    TAnimateBmp clock;
    clock.SetActive(true);
    EXPECT_TRUE(clock.Active());
    EXPECT_TRUE(QTest::qWaitFor([&] { return clock.Frame() != 0; }, 5000));
    clock.SetActive(false);
    EXPECT_FALSE(clock.Active());
    EXPECT_EQ(clock.Frame(), 0);
}

// Each call is answered by a press queued just before it. The box's text and buttons are captured
// to check what each helper shows.
TEST(MessageDialogs, ShowTheTextAndReportTheButtonPressed)
{
    QString seen;
    QMessageBox::StandardButtons offered;
    auto press = [&](QMessageBox::StandardButton button) {
        // button is copied into the lambda because press returns before the timer fires. seen and
        // offered live until the end of the test, so references to them stay valid.
        AnswerNextModal<QMessageBox>([&, button](QMessageBox &box) {
            seen = box.text();
            offered = box.standardButtons();
            box.button(button)->click();
        });
    };
    press(QMessageBox::Yes);
    EXPECT_TRUE(MessageDialogs::AskYesNo(nullptr, "Overwrite?"));
    EXPECT_EQ(seen, "Overwrite?");
    EXPECT_EQ(offered, QMessageBox::Yes | QMessageBox::No);
    press(QMessageBox::No);
    EXPECT_FALSE(MessageDialogs::AskYesNo(nullptr, "Overwrite?"));

    press(QMessageBox::Cancel);
    EXPECT_EQ(MessageDialogs::AskYesNoCancel(nullptr, "Save first?"), MessageDialogs::Answer::Cancel);
    EXPECT_EQ(offered, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    press(QMessageBox::No);
    EXPECT_EQ(MessageDialogs::AskYesNoCancel(nullptr, "Save first?"), MessageDialogs::Answer::No);
    press(QMessageBox::Yes);
    EXPECT_EQ(MessageDialogs::AskYesNoCancel(nullptr, "Save first?"), MessageDialogs::Answer::Yes);

    press(QMessageBox::Ok);
    MessageDialogs::Information(nullptr, "No pictures have been selected to Galvize");
    EXPECT_EQ(seen, "No pictures have been selected to Galvize");
    EXPECT_EQ(offered, QMessageBox::Ok);
}

// Escape gives false on the yes/no box and Cancel on the yes/no/cancel box.
TEST(MessageDialogs, EscapeAnswersNoOrCancel)
{
    auto escape = [] {
        AnswerNextModal<QMessageBox>([](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Escape); });
    };
    escape();
    EXPECT_FALSE(MessageDialogs::AskYesNo(nullptr, "Overwrite?"));
    escape();
    EXPECT_EQ(MessageDialogs::AskYesNoCancel(nullptr, "Save first?"), MessageDialogs::Answer::Cancel);
}

// The wait cursor is set as the application override for the object's lifetime and removed when it
// is destroyed.
TEST(HourglassCursor, ShowsTheBusyCursorForItsScopeOnly)
{
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    try {
        HourglassCursor busy;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Leaving by an exception shows that the cursor is restored during unwinding too, not only
        // on a normal exit.
        throw -1;
    } catch (int) {
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The stamp a button's clicked handler takes: the press of the mouse click being delivered, and
// nothing for a click by key or from code, even after a mouse release that clicked nothing.
struct ClickStampCase {
    // Also used as the name of each test instance.
    const char *name;
    std::function<void(QPushButton &)> act;
    std::vector<std::optional<std::uint64_t>> taken; // one per clicked signal, in order
};

class ClickStampTest : public ::testing::TestWithParam<ClickStampCase> {};

// Sends a synthetic left-button event with the given timestamp. A release reports no button held,
// and a press, move or double click reports the left button held.
void SendMouse(QWidget &widget, QEvent::Type type, QPoint at, ulong stamp)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(widget.mapToGlobal(at)), Qt::LeftButton, held,
                      Qt::NoModifier);
    event.setTimestamp(stamp);
    QApplication::sendEvent(&widget, &event);
}

TEST_P(ClickStampTest, GivesThePressOfTheMouseClickOnly)
{
    QPushButton button("Go");
    button.resize(80, 30);
    ClickStamp stamp(&button);
    std::vector<std::optional<std::uint64_t>> taken;
    // Take is called inside the clicked handler, so it reads the stamp while the click is being
    // delivered. There is one entry per clicked signal.
    QObject::connect(&button, &QPushButton::clicked, [&] { taken.push_back(stamp.Take()); });
    GetParam().act(button);
    EXPECT_EQ(taken, GetParam().taken);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClickStampTest,
    ::testing::Values(ClickStampCase{"MouseClick",
                                     [](QPushButton &b) {
                                         // A press at 1000 and a release at 1090 on the button
                                         // give one click stamped 1000.
                                         SendMouse(b, QEvent::MouseButtonPress, {40, 15}, 1000);
                                         SendMouse(b, QEvent::MouseButtonRelease, {40, 15}, 1090);
                                     },
                                     {1000}},
                      ClickStampCase{"DoubleClick",
                                     [](QPushButton &b) {
                                         // A double click gives two clicks, each stamped with its
                                         // own press, 1000 and 1200.
                                         SendMouse(b, QEvent::MouseButtonPress, {40, 15}, 1000);
                                         SendMouse(b, QEvent::MouseButtonRelease, {40, 15}, 1090);
                                         SendMouse(b, QEvent::MouseButtonPress, {40, 15}, 1200);
                                         SendMouse(b, QEvent::MouseButtonDblClick, {40, 15}, 1200);
                                         SendMouse(b, QEvent::MouseButtonRelease, {40, 15}, 1280);
                                     },
                                     {1000, 1200}},
                      ClickStampCase{"SpaceKey",
                                     [](QPushButton &b) { QTest::keyClick(&b, Qt::Key_Space); },
                                     {std::nullopt}},
                      ClickStampCase{"SpaceKeyAfterAReleaseOffTheButton",
                                     [](QPushButton &b) {
                                         // Dragging off the button and releasing there clicks
                                         // nothing. The Space click that follows must not take the
                                         // stale press stamp 1000.
                                         SendMouse(b, QEvent::MouseButtonPress, {40, 15}, 1000);
                                         SendMouse(b, QEvent::MouseMove, {200, 15}, 1050);
                                         SendMouse(b, QEvent::MouseButtonRelease, {200, 15}, 1090);
                                         QTest::keyClick(&b, Qt::Key_Space);
                                     },
                                     {std::nullopt}},
                      ClickStampCase{"FromCodeAfterAReleaseOffTheButton",
                                     [](QPushButton &b) {
                                         SendMouse(b, QEvent::MouseButtonPress, {40, 15}, 1000);
                                         SendMouse(b, QEvent::MouseMove, {200, 15}, 1050);
                                         SendMouse(b, QEvent::MouseButtonRelease, {200, 15}, 1090);
                                         // Delivers any events the release queued before the click
                                         // from code.
                                         QCoreApplication::processEvents();
                                         b.click();
                                     },
                                     {std::nullopt}}),
    [](const auto &info) { return std::string(info.param.name); });

// The handler gets each target as a URL. Absolute paths become file URLs even with a colon in the
// name, addresses with a scheme pass through, a relative name resolves against the working folder,
// and the bare host name row gets http added. An empty target returns false without calling the
// handler.
TEST(DesktopOpener, HandsFilesAndAddressesToTheHandler)
{
    QList<QUrl> opened;
    const auto previous = DesktopOpener::SetHandler([&](const QUrl &url) {
        opened << url;
        return true;
    });
    const struct {
        const char *name;
        QString target;
        QUrl expected;
    } rows[] = {
        {"local page", "/tmp/album/index.html", QUrl("file:///tmp/album/index.html")},
        {"colon in a file name", "/tmp/a:b/index.html", QUrl::fromLocalFile("/tmp/a:b/index.html")},
        {"web address", "https://example.org/galvizer", QUrl("https://example.org/galvizer")},
        {"mail address", "mailto:someone@example.org", QUrl("mailto:someone@example.org")},
        {"relative file", "index.html", QUrl::fromLocalFile(QDir::current().absoluteFilePath("index.html"))},
        {"bare web host", "www.example.org/galvizer", QUrl("http://www.example.org/galvizer")},
    };
    for (const auto &row : rows) {
        opened.clear();
        EXPECT_TRUE(DesktopOpener::Open(row.target)) << row.name;
        ASSERT_EQ(opened.size(), 1) << row.name;
        EXPECT_EQ(opened[0], row.expected) << row.name;
    }
    opened.clear();
    EXPECT_FALSE(DesktopOpener::Open(""));
    EXPECT_TRUE(opened.isEmpty());
    // The earlier handler is put back, so later opens go where they went before.
    DesktopOpener::SetHandler(previous);
}

// The open dialog requires an existing file, and the save dialog adds the project suffix by
// default. Both list the project filter first and all files second.
TEST(ProjectFileDialogs, OfferProjectFilesAndAllFiles)
{
    std::unique_ptr<QFileDialog> open(ProjectFileDialogs::CreateOpenDialog(nullptr));
    EXPECT_EQ(open->nameFilters(), QStringList({"Galvizer Projects (*.gproj)", "All Files (*)"}));
    EXPECT_EQ(open->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(open->acceptMode(), QFileDialog::AcceptOpen);

    std::unique_ptr<QFileDialog> save(ProjectFileDialogs::CreateSaveDialog(nullptr));
    EXPECT_EQ(save->nameFilters(), QStringList({"Galvizer Project (*.gproj)", "All Files (*)"}));
    EXPECT_EQ(save->defaultSuffix(), "gproj");
    EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
}

TEST(ProjectFileDialogs, SaveAddsTheProjectExtensionAndCancelGivesNothing)
{
    QTemporaryDir folder;
    std::unique_ptr<QFileDialog> save(ProjectFileDialogs::CreateSaveDialog(nullptr));
    // The widget-based dialog is used so that the queued answer can find it as the active modal
    // widget and drive it.
    save->setOption(QFileDialog::DontUseNativeDialog);
    save->setDirectory(folder.path());
    AnswerNextModal<QFileDialog>([](QFileDialog &dialog) {
        dialog.selectFile("trip");
        static_cast<QDialog &>(dialog).accept(); // QFileDialog::accept is protected
    });
    // Accepting the bare name 'trip' returns its full path in the folder with the project
    // extension added, and rejecting returns an empty string.
    EXPECT_EQ(ProjectFileDialogs::Execute(*save), QDir(folder.path()).filePath("trip.gproj"));

    AnswerNextModal<QFileDialog>([](QFileDialog &dialog) { dialog.reject(); });
    EXPECT_EQ(ProjectFileDialogs::Execute(*save), QString());
}

// A file name's completion list still showing when the dialog is accepted goes with the dialog.
TEST(ProjectFileDialogs, CompletionListClosesWithTheDialog)
{
    QTemporaryDir folder;
    std::unique_ptr<QFileDialog> open(ProjectFileDialogs::CreateOpenDialog(nullptr));
    open->setOption(QFileDialog::DontUseNativeDialog);
    open->setDirectory(folder.path());
    std::vector<QWidget *> popups;
    // Each completer's popup is shown while the dialog is up, and the dialog is then rejected.
    // After Execute, every popup must be hidden.
    AnswerNextModal<QFileDialog>([&popups](QFileDialog &dialog) {
        for (QCompleter *completer : dialog.findChildren<QCompleter *>()) {
            completer->popup()->show();
            popups.push_back(completer->popup());
        }
        dialog.reject();
    });
    ProjectFileDialogs::Execute(*open);
    // Makes sure at least one popup was opened, so the loop below cannot pass on nothing.
    ASSERT_FALSE(popups.empty());
    for (QWidget *popup : popups)
        EXPECT_FALSE(popup->isVisible());
}
