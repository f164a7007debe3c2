// Whole journeys through the real window, as a user makes them: from a picture folder to an
// album on disk, and a project saved, replaced and loaded back.
#include "tests/ui/main_window_support.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStyleHints>
#include <QTextStream>

#include <utility>

#include "platform/widgets/desktop_opener.h"
#include "tests/support/manual_clock.h"

namespace mainwindow_test {
namespace {

QString ReadText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll());
}

class Journey : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        previousOpener = DesktopOpener::SetHandler([this](const QUrl &url) {
            opened << url.toLocalFile();
            return true;
        });
    }
    void TearDown() override
    {
        DesktopOpener::SetHandler(previousOpener);
        MainWindowTest::TearDown();
    }

    // Presses Go and waits for the run to reach page 5.
    void RunAlbum()
    {
        Click(window->GoBtn);
        EXPECT_TRUE(QTest::qWaitFor([this] { return Page() == 4 && !window->Impl().running; }, 20000));
    }

    // Pictures p0.jpg ... of 200 by 150 in trip/, the window started on that folder and on page 4
    // with the output folder album/, ready for Go.
    TfrmMain &StartOnOutputPage(int pictures)
    {
        for (int i = 0; i < pictures; ++i)
            MakePicture(QString("trip/p%1.jpg").arg(i), Qt::blue, {200, 150});
        TfrmMain &started = Start({QPath("trip")});
        Click(started.pg1NextBtn);
        started.pgController->setCurrentIndex(3);
        Retype(started.OutputFolderBox, QPath("album"));
        QCoreApplication::processEvents();
        return started;
    }

    DesktopOpener::Handler previousOpener;
    QStringList opened;
};

TEST_F(Journey, FromAFolderToAnAlbumOnDisk)
{
    MakePicture("trip/beach.jpg", Qt::yellow, {64, 48});
    MakePicture("trip/forest.jpg", Qt::darkGreen, {48, 64});
    MakePicture("trip/night.png", Qt::black, {20, 20});
    CopyFixture("comment-and-exif-16x12.jpg", "trip/harbour.jpg");
    TfrmMain &window = Start({QPath("trip")});

    // Page 2: every picture is new, so bold, and ticked.
    Click(window.pg1NextBtn);
    ASSERT_EQ(window.pictureList->Count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(DrawListItem(window, i).bold) << i;
    Click(window.SortAscending);
    ASSERT_EQ(Listed(), std::vector<std::string>({"beach.jpg", "forest.jpg", "harbour.jpg", "night.png"}));
    ClickTick(IndexOf("night.png"));
    // Drag the harbour to the top.
    ClickItem(IndexOf("harbour.jpg"));
    window.pictureList->DragDrop(window.pictureList, window.pictureList->ItemRect(0).center());
    ASSERT_EQ(Listed(), std::vector<std::string>({"harbour.jpg", "beach.jpg", "forest.jpg", "night.png"}));
    // Captions: the harbour's comment, the beach's own text.
    Pick(window.DescTypeBox, "Use Metadata Comments");
    EXPECT_EQ(window.meDescription->toPlainText(), "Harbour at dawn");
    ClickItem(IndexOf("beach.jpg"));
    QTest::keyClicks(window.meDescription, "Sand & sun");

    // Page 3: the texts.
    Click(window.pg3NextBtn);
    Retype(window.titleBox, "Trip");
    Leave(window.titleBox);
    Retype(window.headingBox, "Our trip");
    Leave(window.headingBox);

    // Page 4: an output folder of our own and a style.
    Click(window.pg2NextBtn);
    Retype(window.OutputFolderBox, QPath("album"));
    Leave(window.OutputFolderBox);
    Pick(window.styleSheetBox, "Classic");
    RunAlbum();

    const QString album = QPath("album");
    for (const char *name : {"harbour.jpg", "beach.jpg", "forest.jpg"}) {
        EXPECT_TRUE(QFile::exists(album + "/images/" + name)) << name;
        EXPECT_TRUE(QFile::exists(album + "/thumbnails/" + name)) << name;
    }
    EXPECT_FALSE(QFile::exists(album + "/images/night.png")) << "unticked";
    EXPECT_TRUE(QFile::exists(album + "/galvizer.css"));
    EXPECT_FALSE(QFile::exists(album + "/preview.jpg"));
    const QString index = ReadText(album + "/index.html");
    EXPECT_TRUE(index.contains("Trip"));
    EXPECT_TRUE(index.contains("Our trip"));
    EXPECT_LT(index.indexOf("page_harbour.html"), index.indexOf("page_beach.html")) << "the dragged order";
    EXPECT_TRUE(ReadText(album + "/page_harbour.html").contains("Harbour at dawn"));
    EXPECT_TRUE(ReadText(album + "/page_beach.html").contains("Sand &amp; sun"));
    EXPECT_TRUE(window.LogView->toPlainText().contains("Processed beach.jpg"));

    Click(window.ViewBtn);
    EXPECT_EQ(opened, QStringList({album + "/index.html"}));
}

// A key held with Alt types nothing into an edit box: Alt+G is Go's key before the run, and
// after it (Go! has no key then) it types no "g" into the output folder. AltGr, which X11
// reports as the group switch, and Ctrl+Alt still type what the layout gives.
TEST_F(Journey, AKeyHeldWithAltTypesNothingIntoAnEditBox)
{
    TfrmMain &window = StartOnOutputPage(1);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.OutputFolderBox->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(window.GoBtn->text(), "&Go!");
    QTest::keyClick(window.OutputFolderBox, Qt::Key_G, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([this] { return Page() == 4 && !this->window->Impl().running; }, 20000));
    EXPECT_EQ(window.OutputFolderBox->text(), QPath("album")) << "Go's key";
    EXPECT_TRUE(QFile::exists(QPath("album/index.html")));
    window.pgController->setCurrentIndex(3);
    ASSERT_EQ(window.GoBtn->text(), "Go!");

    const struct {
        const char *name;
        Qt::Key key;
        const char *text;
        Qt::KeyboardModifiers held;
        const char *typed;
    } keys[] = {
        {"Alt+G after the run", Qt::Key_G, "g", Qt::AltModifier, ""},
        {"Alt+K, no key of the page", Qt::Key_K, "k", Qt::AltModifier, ""},
        {"Alt+Shift+K", Qt::Key_K, "K", Qt::AltModifier | Qt::ShiftModifier, ""},
        {"Alt+1", Qt::Key_1, "1", Qt::AltModifier, ""},
        {"AltGr+Q of a German layout", Qt::Key_At, "@", Qt::GroupSwitchModifier, "@"},
        // X11 gives the euro sign's code point as its key.
        {"AltGr+E of a German layout", Qt::Key(0x20ac), "\u20ac", Qt::GroupSwitchModifier, "\u20ac"},
        {"Ctrl+Alt+7 of a layout that types with it", Qt::Key_BraceLeft, "{",
         Qt::ControlModifier | Qt::AltModifier, "{"},
        {"a plain letter", Qt::Key_X, "x", Qt::NoModifier, "x"},
    };
    const struct {
        QWidget *box;
        int page;
    } boxes[] = {{window.OutputFolderBox, 3},
                 {window.titleBox, 2},
                 {window.descBox, 2},
                 {window.meDescription, 1}};
    for (const auto &[box, page] : boxes) {
        window.pgController->setCurrentIndex(page);
        if (box == window.meDescription)
            ClickItem(0);
        for (const auto &key : keys) {
            SCOPED_TRACE(box->objectName().toStdString() + ": " + key.name);
            box->setFocus(Qt::OtherFocusReason);
            Retype(box, "holiday");
            QTest::sendKeyEvent(QTest::Click, box, key.key, QString::fromUtf8(key.text), key.held);
            const QString text = box == window.OutputFolderBox || box == window.titleBox
                                     ? static_cast<QLineEdit *>(box)->text()
                                     : static_cast<QPlainTextEdit *>(box)->toPlainText();
            EXPECT_EQ(text, "holiday" + QString::fromUtf8(key.typed));
            EXPECT_EQ(Page(), page);
        }
    }
    Project().SetModified(false); // the window closes without a question
}

} // namespace
} // namespace mainwindow_test

namespace mainwindow_test {
namespace {

TEST_F(Journey, ClickedPictureShowsItsMetadataCaptions)
{
    CopyFixture("comment-and-exif-16x12.jpg", "trip/harbour.jpg");
    TfrmMain &window = Start({QPath("trip")});
    Click(window.pg1NextBtn);
    ClickItem(0);
    Pick(window.DescTypeBox, "Use EXIF Image Description");
    EXPECT_EQ(window.meDescription->toPlainText(), "EXIF harbour");
    Pick(window.DescTypeBox, "Use Metadata Comments");
    EXPECT_EQ(window.meDescription->toPlainText(), "Harbour at dawn");
}

// A close during a run asks about the project first, while the run goes on. Cancel leaves the
// run going to its index page; Yes or No stop it, and the window stays until the pictures in
// flight are saved.
struct CloseDuringRunCase {
    const char *name;
    QMessageBox::StandardButton answer;
};

class ClosingDuringARun : public Journey, public ::testing::WithParamInterface<CloseDuringRunCase> {};

TEST_P(ClosingDuringARun, AsksFirstAndStopsOnlyOnYesOrNo)
{
    const CloseDuringRunCase &row = GetParam();
    const int pictures = 8;
    for (int i = 0; i < pictures; ++i)
        MakePicture(QString("trip/p%1.jpg").arg(i), Qt::blue, {200, 150});
    {
        ProjectData project;
        project.CreateProject(Path("trip"));
        project.SaveProjectAs(Path("work/trip.gproj"));
    }
    TfrmMain &window = Start({"trip.gproj"});
    Click(window.pg1NextBtn);
    window.pgController->setCurrentIndex(3);
    Retype(window.OutputFolderBox, QPath("album"));
    Click(window.GoBtn);
    ASSERT_TRUE(window.Impl().running);
    EXPECT_EQ(window.GoBtn->text(), "Stop");
    EXPECT_FALSE(window.New1->isEnabled());
    bool runningAtAnswer = false;
    AnswerNext<QMessageBox>([&](QMessageBox &box) {
        seen.clear(); // only this question counts
        seen.push_back(box.text());
        runningAtAnswer = window.Impl().running;
        box.button(row.answer)->click();
    });
    window.close(); // Go changed the project's output folder: it is asked about

    const bool closes = row.answer != QMessageBox::Cancel;
    if (closes)
        EXPECT_TRUE(QTest::qWaitFor([&window] { return !window.isVisible(); }, 20000));
    else
        EXPECT_TRUE(QTest::qWaitFor([&window] { return !window.Impl().running; }, 20000));
    EXPECT_EQ(seen, QStringList({"Would you like to save your current project first?"}));
    EXPECT_TRUE(runningAtAnswer) << "asked while the run went on";
    EXPECT_EQ(window.isVisible(), !closes);
    const int saved = static_cast<int>(QDir(QPath("album/images")).entryList(QDir::Files).size());
    EXPECT_EQ(saved, window.LogView->toPlainText().count("Processed")) << "every picture started is saved";
    EXPECT_EQ(saved == pictures, !closes);
    EXPECT_EQ(QFile::exists(QPath("album/index.html")), !closes);
    ProjectData onDisk;
    ASSERT_TRUE(onDisk.LoadProject(Path("work/trip.gproj")));
    EXPECT_EQ(onDisk.GetOutputFolder(false) == Path("album"), row.answer == QMessageBox::Yes);
}

INSTANTIATE_TEST_SUITE_P(Answers, ClosingDuringARun,
                         ::testing::Values(CloseDuringRunCase{"cancel", QMessageBox::Cancel},
                                           CloseDuringRunCase{"no", QMessageBox::No},
                                           CloseDuringRunCase{"yes", QMessageBox::Yes}),
                         [](const auto &info) { return std::string(info.param.name); });

// A close that comes in while the run lets the window take its events between pictures that
// cannot be loaded: the run stops before the window goes, and nothing is loaded or saved after.
TEST_F(Journey, CloseBetweenUnloadablePicturesStopsTheRunFirst)
{
    for (int i = 1; i <= 3; ++i)
        MakeFile(QString("trip/a%1.jpg").arg(i));
    for (int i = 1; i <= 3; ++i)
        MakePicture(QString("trip/b%1.jpg").arg(i), Qt::blue, {200, 150});
    TfrmMain &window = Start({QPath("trip")});
    Click(window.pg1NextBtn);
    Click(window.SortAscending);
    ASSERT_EQ(Listed().front(), "a1.jpg");
    window.pgController->setCurrentIndex(3);
    Retype(window.OutputFolderBox, QPath("album"));
    QCoreApplication::processEvents();
    // Comes in at the first chance the run gives: after a1 has failed its three tries.
    QTimer::singleShot(0, &window, [&window] { window.close(); });
    Answer(QMessageBox::No);
    window.GoBtn->click();

    EXPECT_TRUE(QTest::qWaitFor([&window] { return !window.isVisible(); }, 20000));
    QTest::qWait(100);
    EXPECT_EQ(seen, QStringList({"Would you like to save your current project first?"}));
    EXPECT_FALSE(window.Impl().running);
    EXPECT_EQ(window.LogView->toPlainText(), "Unable to load file a1.jpg");
    EXPECT_TRUE(QDir(QPath("album/images")).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QFile::exists(QPath("album/index.html")));
}

// A mouse event at the centre of the widget, stamped as the desktop's server stamps it.
QMouseEvent *MouseEvent(QEvent::Type type, QWidget *widget, ulong stamp)
{
    const QPointF at = QRectF(widget->rect()).center();
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    auto *event = new QMouseEvent(type, at, widget->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    event->setTimestamp(stamp);
    return event;
}

// The second thing done on Go is done while Go is starting: it arrives once Go has returned. By
// the stamps of the presses, the second click of a double click is no Stop, and a click made
// after the double-click interval is one; so is the space key, which has no mouse stamp.
struct SecondOnGoCase {
    const char *name;
    std::function<std::vector<QEvent *>(QWidget *button, ulong goPress, ulong interval)> events;
    bool stops;
};

class SecondOnGo : public Journey, public ::testing::WithParamInterface<SecondOnGoCase> {};

TEST_P(SecondOnGo, StopsUnlessItIsTheSecondClickOfADoubleClick)
{
    const int pictures = 3;
    TfrmMain &window = StartOnOutputPage(pictures);
    const ulong goPress = 100000;
    const auto interval = static_cast<ulong>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    for (QEvent *event : GetParam().events(window.GoBtn, goPress, interval))
        QCoreApplication::postEvent(window.GoBtn, event);

    for (const auto &[type, stamp] : {std::pair{QEvent::MouseButtonPress, goPress},
                                      std::pair{QEvent::MouseButtonRelease, goPress + 60}}) {
        const std::unique_ptr<QMouseEvent> event(MouseEvent(type, window.GoBtn, stamp));
        QApplication::sendEvent(window.GoBtn, event.get());
    }
    ASSERT_TRUE(window.Impl().running);
    ASSERT_TRUE(QTest::qWaitFor([&window] { return !window.Impl().running; }, 20000));
    QTest::qWait(100); // pictures still in flight after a Stop

    EXPECT_EQ(window.Impl().stopRequested, GetParam().stops);
    EXPECT_EQ(window.LogView->toPlainText().count("Processed") < pictures, GetParam().stops);
    EXPECT_EQ(QFile::exists(QPath("album/index.html")), !GetParam().stops);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SecondOnGo,
    ::testing::Values(SecondOnGoCase{"SecondClickOfADoubleClick",
                                     [](QWidget *button, ulong go, ulong interval) {
                                         const ulong second = go + interval / 2;
                                         return std::vector<QEvent *>{
                                             MouseEvent(QEvent::MouseButtonPress, button, second),
                                             MouseEvent(QEvent::MouseButtonDblClick, button, second),
                                             MouseEvent(QEvent::MouseButtonRelease, button, second + 60)};
                                     },
                                     false},
                      SecondOnGoCase{"ClickAfterTheInterval",
                                     [](QWidget *button, ulong go, ulong interval) {
                                         const ulong second = go + interval + 100;
                                         return std::vector<QEvent *>{
                                             MouseEvent(QEvent::MouseButtonPress, button, second),
                                             MouseEvent(QEvent::MouseButtonRelease, button, second + 60)};
                                     },
                                     true},
                      SecondOnGoCase{
                          "SpaceKey",
                          [](QWidget *, ulong, ulong) {
                              return std::vector<QEvent *>{
                                  new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " "),
                                  new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ")};
                          },
                          true}),
    [](const auto &info) { return std::string(info.param.name); });

// A Stop that comes while the first of two pictures is being saved: one picture was never
// begun, and View says so.
TEST_F(Journey, StopWhileAPictureIsSavedSaysThePicturesLeftUndone)
{
    TfrmMain &window = StartOnOutputPage(2);
    // The first picture's step of the progress bar comes while it is saved, and the window then
    // takes its events: a Stop clicked then arrives.
    QObject::connect(window.outputProgress, &QProgressBar::valueChanged, &window, [&window](int value) {
        if (value != 1)
            return;
        const ulong stamp = static_cast<ulong>(QTest::lastMouseTimestamp) + 5000;
        QCoreApplication::postEvent(window.GoBtn, MouseEvent(QEvent::MouseButtonPress, window.GoBtn, stamp));
        QCoreApplication::postEvent(window.GoBtn,
                                    MouseEvent(QEvent::MouseButtonRelease, window.GoBtn, stamp + 60));
    });
    Click(window.GoBtn);
    ASSERT_TRUE(QTest::qWaitFor([&window] { return window.Impl().stopRequested; }, 20000));
    QTest::qWait(200); // the picture in flight is saved

    EXPECT_EQ(window.LogView->toPlainText().count("Processed"), 1);
    EXPECT_FALSE(QFile::exists(QPath("album/index.html")));
    Answer(QMessageBox::Ok);
    Click(window.ViewBtn);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(seen,
              QStringList({"No album page was written: the run was stopped before every picture was done."}));
}

// A second close while the window waits for the pictures in flight asks nothing: the first
// answer stands and the window closes once they are saved. Exit, first or second, saves the settings.
struct SecondCloseCase {
    const char *name;
    bool firstByExit, secondByExit;
};

class SecondCloseWhileWaiting : public Journey, public ::testing::WithParamInterface<SecondCloseCase> {};

TEST_P(SecondCloseWhileWaiting, AsksNothingAndTheFirstAnswerStands)
{
    const SecondCloseCase &row = GetParam();
    const int pictures = 8;
    TfrmMain &window = StartOnOutputPage(pictures);
    Click(window.GoBtn);
    ASSERT_TRUE(window.Impl().running);
    const auto closeBy = [&window](bool exit) {
        if (exit)
            window.ExitBtnClick();
        else
            window.close();
    };

    Answer(QMessageBox::No);
    closeBy(row.firstByExit); // Go changed the project's output folder: it is asked about
    ASSERT_EQ(seen, QStringList({"Would you like to save your current project first?"}));
    ASSERT_TRUE(window.isVisible()) << "waits for the picture in flight";
    Answer(QMessageBox::Cancel); // were it asked again
    closeBy(row.secondByExit);

    EXPECT_TRUE(QTest::qWaitFor([&window] { return !window.isVisible(); }, 20000));
    EXPECT_EQ(seen.size(), 1) << seen.join("|").toStdString();
    EXPECT_EQ(QFile::exists(SettingsFile()), row.firstByExit || row.secondByExit);
    const int saved = static_cast<int>(QDir(QPath("album/images")).entryList(QDir::Files).size());
    EXPECT_EQ(saved, window.LogView->toPlainText().count("Processed")) << "every picture started is saved";
    EXPECT_LT(saved, pictures);
}

INSTANTIATE_TEST_SUITE_P(Cases, SecondCloseWhileWaiting,
                         ::testing::Values(SecondCloseCase{"CloseBoxTwice", false, false},
                                           SecondCloseCase{"ExitWhileWaiting", false, true},
                                           SecondCloseCase{"CloseBoxWhileWaitingForExit", true, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// Page 3 can be reached again after Stop: a title typed there while the pictures in flight are
// saved is not the title of the album Go was pressed for.
TEST_F(Journey, IndexWrittenAfterStopHasTheTitleOfGo)
{
    ManualClock clock;
    ScopedClock scopedClock{clock};
    for (int i = 0; i < 2; ++i)
        MakePicture(QString("trip/p%1.jpg").arg(i), Qt::blue, {200, 150});
    TfrmMain &window = Start({QPath("trip")});
    GetOptions()->SetThreads(2);
    Click(window.pg1NextBtn);
    Click(window.pg3NextBtn);
    Retype(window.titleBox, "Beach days");
    Leave(window.titleBox);
    Click(window.pg2NextBtn);
    Retype(window.OutputFolderBox, QPath("album"));
    Click(window.GoBtn);
    clock.Sleep(static_cast<unsigned>(QApplication::doubleClickInterval()));
    window.GoBtn->click(); // Stop, with both pictures in flight
    window.pgController->setCurrentIndex(2);
    Retype(window.titleBox, "Mountain days");
    Leave(window.titleBox);
    ASSERT_EQ(Project().GetTitle(), "Mountain days");

    ASSERT_TRUE(QTest::qWaitFor([this] { return QFile::exists(QPath("album/index.html")); }, 20000));
    QTest::qWait(50);
    const QString index = ReadText(QPath("album/index.html"));
    EXPECT_TRUE(index.contains("Beach days"));
    EXPECT_FALSE(index.contains("Mountain days"));
}

} // namespace
} // namespace mainwindow_test

namespace mainwindow_test {
namespace {

// "~/" typed as the output folder is the home folder, not a folder named "~" here.
TEST_F(Journey, TildeOutputFolderIsInTheHomeFolder)
{
    MakePicture("trip/a.jpg");
    TfrmMain &window = Start({QPath("trip")});
    Click(window.pg1NextBtn);
    Click(window.pg3NextBtn);
    Click(window.pg2NextBtn);
    Retype(window.OutputFolderBox, "~/Albums/trip");
    Leave(window.OutputFolderBox);
    RunAlbum();
    EXPECT_TRUE(QFile::exists(QPath("Albums/trip/images/a.jpg")));
    EXPECT_TRUE(QFile::exists(QPath("Albums/trip/index.html")));
    EXPECT_FALSE(QFile::exists(QPath("work/~"))) << "no folder named ~ in the working folder";
    EXPECT_EQ(Project().GetOutputFolder(true), Path("Albums/trip/"));
}

// An output folder that cannot be made is said once in the log, and nothing is processed.
TEST_F(Journey, OutputFolderThatCannotBeMadeIsReportedOnce)
{
    MakePicture("trip/a.jpg");
    MakePicture("trip/b.jpg");
    MakeFile("blocked");
    const struct {
        const char *name;
        QString folder;
    } rows[] = {
        {"below a file", QPath("blocked/album")},
        {"a file itself", QPath("blocked")},
    };
    TfrmMain &window = Start({QPath("trip")});
    Click(window.pg1NextBtn);
    Click(window.pg3NextBtn);
    Click(window.pg2NextBtn);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Retype(window.OutputFolderBox, row.folder);
        Leave(window.OutputFolderBox);
        AnswerNext<QMessageBox>([](QMessageBox &box) { box.accept(); }); // no box is expected
        RunAlbum();
        const QString log = window.LogView->toPlainText();
        EXPECT_EQ(log.count("The output folder " + row.folder + " could not be created"), 1)
            << log.toStdString();
        EXPECT_FALSE(log.contains("Processed")) << log.toStdString();
        EXPECT_FALSE(log.contains("Error processing")) << log.toStdString();
        EXPECT_TRUE(seen.isEmpty()) << seen.join("|").toStdString();
        EXPECT_EQ(window.GoBtn->text(), "Go!");
        EXPECT_TRUE(window.OutputFolderBox->isEnabled());
        Click(window.Button1);
    }
}

} // namespace
} // namespace mainwindow_test

namespace mainwindow_test {
namespace {

// Stop right after Go: with every selected picture already in flight the album is still whole,
// so the index page is written; with pictures left undone there is none, and View says so.
TEST_F(Journey, StopRightAfterGoWritesTheIndexOnlyWhenEveryPictureWasInFlight)
{
    const struct {
        const char *name;
        int pictures;
        bool index;
    } rows[] = {{"all in flight", 2, true}, {"one left undone", 3, false}};
    ManualClock clock;
    ScopedClock scopedClock{clock};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString folder = QString("trip-%1").arg(row.pictures);
        for (int i = 0; i < row.pictures; ++i)
            MakePicture(QString("%1/p%2.jpg").arg(folder).arg(i), Qt::blue, {200, 150});
        window.reset(); // one window at a time: a run takes the workers' log for its window
        TfrmMain &window = Start({QPath(folder)});
        GetOptions()->SetThreads(2);
        Click(window.pg1NextBtn);
        window.pgController->setCurrentIndex(3);
        Retype(window.OutputFolderBox, QPath("album-" + folder));
        Click(window.GoBtn);
        clock.Sleep(static_cast<unsigned>(QApplication::doubleClickInterval())); // no double click
        window.GoBtn->click(); // Stop, before any picture is back
        EXPECT_EQ(Page(), 4);
        EXPECT_TRUE(QTest::qWaitFor(
            [&window] { return window.LogView->toPlainText().count("Processed") == 2; }, 20000));
        QTest::qWait(50);
        const QString index = QPath("album-" + folder + "/index.html");
        EXPECT_EQ(QFile::exists(index), row.index);
        EXPECT_EQ(Page(), 4);
        EXPECT_EQ(window.GoBtn->text(), "Go!");

        opened.clear();
        seen.clear();
        if (!row.index)
            Answer(QMessageBox::Ok);
        Click(window.ViewBtn);
        if (row.index) {
            EXPECT_EQ(opened, QStringList({index}));
            EXPECT_TRUE(seen.isEmpty());
        } else {
            EXPECT_TRUE(opened.isEmpty());
            EXPECT_EQ(seen, QStringList({"No album page was written: the run was stopped before every "
                                         "picture was done."}));
        }
    }
}

} // namespace
} // namespace mainwindow_test

namespace mainwindow_test {
namespace {

QStringList Files(const QString &folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

// A project keeps its own output folder: typed on page 4 it is saved without a run, shown again
// after a restart and Load, and Go writes there, even when another album was made just before;
// Yes at "Folder already exists" then replaces the project's own album, not the other one.
TEST_F(Journey, LoadedProjectWritesToItsOwnFolderAndLeavesAnotherAlbumAlone)
{
    MakePicture("trip/beach.jpg", Qt::yellow, {64, 48});
    MakePicture("trip/forest.jpg", Qt::darkGreen, {48, 64});
    MakePicture("real/x.jpg", Qt::red, {40, 30});
    const QString tripAlbum = QPath("albums/trip");
    const QString realAlbum = QPath("albums/real");

    TfrmMain *window = &Start({QPath("trip")});
    Click(window->pg1NextBtn);
    Click(window->pg3NextBtn);
    Retype(window->titleBox, "Trip");
    Click(window->pg2NextBtn);
    Retype(window->OutputFolderBox, tripAlbum);
    Leave(window->OutputFolderBox);
    ChooseFile(QPath("trip.gproj"));
    window->SaveAs1->trigger();
    {
        ProjectData saved;
        ASSERT_TRUE(saved.LoadProject(Path("trip.gproj")));
        EXPECT_EQ(saved.GetOutputFolder(false), tripAlbum.toStdString()) << "saved before any run";
    }
    RunAlbum();
    ASSERT_TRUE(QFile::exists(tripAlbum + "/index.html"));

    // A restart, an album of another folder, then the trip project loaded in the same session.
    window = &Start({QPath("real")});
    Click(window->pg1NextBtn);
    Click(window->pg3NextBtn);
    Click(window->pg2NextBtn);
    Retype(window->OutputFolderBox, realAlbum);
    Leave(window->OutputFolderBox);
    RunAlbum();
    const QString realIndex = ReadText(realAlbum + "/index.html");
    ASSERT_TRUE(realIndex.contains("x.jpg"));

    Answer(QMessageBox::No);
    ChooseFile(QPath("trip.gproj"));
    window->Load1->trigger();
    Click(window->pg1NextBtn);
    Click(window->pg3NextBtn);
    Click(window->pg2NextBtn);
    EXPECT_EQ(window->OutputFolderBox->text(), tripAlbum);
    Answer(QMessageBox::Yes); // "Folder already exists. Overwrite existing files in the folder?"
    RunAlbum();
    EXPECT_EQ(seen.value(1), "Folder already exists. Overwrite existing files in the folder?");
    EXPECT_EQ(Project().GetOutputFolder(false), tripAlbum.toStdString());
    EXPECT_EQ(ReadText(realAlbum + "/index.html"), realIndex);
    EXPECT_EQ(Files(realAlbum + "/images"), QStringList({"x.jpg"}));
    EXPECT_EQ(Files(tripAlbum + "/images"), QStringList({"beach.jpg", "forest.jpg"}));
    EXPECT_TRUE(ReadText(tripAlbum + "/index.html").contains("Trip"));
    EXPECT_FALSE(QFile::exists(tripAlbum + "/index_000.html")) << "replaced, as the user agreed";
}

// Go with an empty box says so and makes nothing; a relative name is taken under the home
// folder and the box shows it in full. The working folder never receives anything.
TEST_F(Journey, EmptyOrRelativeOutputFolderNeverWritesToTheWorkingFolder)
{
    MakePicture("trip/a.jpg");
    const struct {
        const char *name;
        QString typed;
        QString album; // empty: Go is refused
    } rows[] = {
        {"empty", "", ""},
        {"blanks", "   ", ""},
        {"relative name", "relalbum", QPath("relalbum")},
        {"relative path", "albums/rel", QPath("albums/rel")},
    };
    TfrmMain &window = Start({QPath("trip")});
    Click(window.pg1NextBtn);
    Click(window.pg3NextBtn);
    Click(window.pg2NextBtn);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        seen.clear();
        Retype(window.OutputFolderBox, row.typed);
        Leave(window.OutputFolderBox);
        if (row.album.isEmpty()) {
            const QString caption = window.GoBtn->text();
            Answer(QMessageBox::Ok);
            Click(window.GoBtn);
            EXPECT_EQ(seen, QStringList({"Choose the folder to output your album to."}));
            EXPECT_FALSE(window.Impl().running);
            EXPECT_EQ(window.GoBtn->text(), caption);
            EXPECT_EQ(Page(), 3);
        } else {
            EXPECT_EQ(window.OutputFolderBox->text(), row.album);
            RunAlbum();
            EXPECT_TRUE(QFile::exists(row.album + "/images/a.jpg"));
            EXPECT_TRUE(QFile::exists(row.album + "/index.html"));
            EXPECT_EQ(Project().GetOutputFolder(false), row.album.toStdString());
            Click(window.Button1);
        }
        EXPECT_TRUE(QDir(QPath("work")).isEmpty()) << Files(QPath("work")).join("|").toStdString();
        EXPECT_FALSE(QFile::exists(QPath("images"))) << "nothing made in the home folder itself";
    }
}

} // namespace
} // namespace mainwindow_test
