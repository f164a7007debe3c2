// Shared set-up of the main window tests: a private home with its own settings and pictures
// folders, picture fixtures made on the spot, helpers that act as a user would, a list item drawn.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/options.h"
#include "engine/project_data.h"
#include "engine/string_utils.h"
#include "tests/support/qt_print.h"
#include "tests/support/recording_device.h"
#include "ui/mainForm.h"
#include "ui/mainFormImpl.h"

namespace mainwindow_test {

// Every test gets a fresh home: HOME and XDG_* point into it, the working folder is inside it
// (the settings are looked for there first), and the process-wide settings are the defaults.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
        qputenv("XDG_CONFIG_DIRS", (home.path() + "/etc-xdg").toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
        // Qt's own settings (the file dialog's) keep the folder they first found for the whole
        // process: pointed at this home, they do not bring back an earlier test's removed one.
        for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, home.path() + "/.config");
        QDir(home.path()).mkpath("Pictures");
        QDir(home.path()).mkpath("work");
        ASSERT_EQ(chdir(Path("work").c_str()), 0);
        *GetOptions() = Options();
    }

    void TearDown() override
    {
        *answering = false;
        window.reset();
    }

    std::string Path(const QString &relative) const { return (home.path() + "/" + relative).toStdString(); }
    QString QPath(const QString &relative) const { return home.path() + "/" + relative; }

    // A small picture file of one colour; the format follows the extension.
    void MakePicture(const QString &relative, QColor colour = Qt::darkGreen, QSize size = {12, 8}) const
    {
        QDir(home.path()).mkpath(QFileInfo(QPath(relative)).path());
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(QPath(relative))) << relative.toStdString();
    }

    // Copies a committed fixture of tests/ui/data.
    void CopyFixture(const QString &fixture, const QString &relative) const
    {
        QDir(home.path()).mkpath(QFileInfo(QPath(relative)).path());
        ASSERT_TRUE(QFile::copy(QString(GALVIZER_TEST_DATA) + "/" + fixture, QPath(relative)))
            << fixture.toStdString();
    }

    void MakeFile(const QString &relative, const QByteArray &bytes = "not a picture") const
    {
        QDir(home.path()).mkpath(QFileInfo(QPath(relative)).path());
        QFile file(QPath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Writes the per-user settings file the window will read, from the defaults and edit.
    void SaveSettings(const std::function<void(Options &)> &edit) const
    {
        Options options;
        options.Load(Path(".config"), Path("etc-xdg"));
        edit(options);
        options.Save();
    }

    QString SettingsFile() const { return QPath(".config/Galvizer/Galvizer.xml"); }

    // The settings as the file holds them now.
    Options SavedSettings() const
    {
        Options options;
        options.Load(Path(".config"), Path("etc-xdg"));
        return options;
    }

    TfrmMain &Start(const QStringList &parameters)
    {
        window = std::make_unique<TfrmMain>(parameters);
        window->show();
        return *window;
    }

    ProjectData &Project() const { return window->Impl().project; }

    int Page() const { return window->pgController->currentIndex(); }

    // Lays pending layouts out first: a click is delivered to whatever is at its position.
    static void Click(QAbstractButton *button)
    {
        QCoreApplication::processEvents();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // File names of the list's items, in list order, as the list draws them from the project.
    std::vector<std::string> Listed() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < window->pictureList->Count(); ++i)
            names.push_back(PathFileName(Project().GetPicture(static_cast<unsigned>(i))->sourcePath));
        return names;
    }

    std::vector<bool> Ticks() const
    {
        std::vector<bool> ticks;
        for (int i = 0; i < window->pictureList->Count(); ++i)
            ticks.push_back(window->pictureList->Checked(i));
        return ticks;
    }

    int IndexOf(const std::string &name) const
    {
        const std::vector<std::string> names = Listed();
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name)
                return static_cast<int>(i);
        }
        return -1;
    }

    // Clicks an item of the picture list in its text (not on the tick box), and lets its preview
    // arrive.
    void ClickItem(int index) const
    {
        QCoreApplication::processEvents();
        const QRect rect = window->pictureList->ItemRect(index);
        QTest::mouseClick(window->pictureList->viewport(), Qt::LeftButton, {},
                          QPoint(rect.right() - 4, rect.center().y()));
        WaitForPreview();
    }

    // Lets the preview of page 1 or 2, decoded while the window goes on, arrive (with its
    // captions); fails after 20 s.
    void WaitForPreview() const
    {
        QDeadlineTimer deadline(20'000);
        while (window->PreviewPending() && !deadline.hasExpired())
            QTest::qWait(2);
        EXPECT_FALSE(window->PreviewPending()) << "the preview arrives";
    }

    // Clicks the tick box of an item.
    void ClickTick(int index) const
    {
        QCoreApplication::processEvents();
        const QRect rect = window->pictureList->ItemRect(index);
        QTest::mouseClick(window->pictureList->viewport(), Qt::LeftButton, {},
                          QPoint(rect.left() + 8, rect.center().y()));
    }

    // Selects the file or folder in the tree and clicks it, as a user would, and lets its
    // preview arrive.
    void ClickInTree(const QString &relative) const
    {
        ASSERT_TRUE(window->tvPicFolder->BrowseTo(QPath(relative), false, false, true, true))
            << relative.toStdString();
        QCoreApplication::processEvents();
        const QRect rect = window->tvPicFolder->visualRect(window->tvPicFolder->GetFirstSelected());
        QTest::mouseClick(window->tvPicFolder->viewport(), Qt::LeftButton, {}, rect.center());
        WaitForPreview();
    }

    // Moves the focus out of a control, as Tab would.
    static void Leave(QWidget *control)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(control, &out);
    }

    static void Retype(QWidget *control, const QString &text)
    {
        QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(control, Qt::Key_Delete);
        QTest::keyClicks(control, text);
    }

    // Picks an item of a combo box as a user would: the box reports it as activated.
    static void Pick(QComboBox *box, const QString &text)
    {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

    // Calls step from the event loop every 5 ms until it answers true or the test has ended.
    // Each timer holds its own copy of the poll, so nothing is kept once it stops.
    void PollUntil(std::function<bool()> step) const
    {
        struct Poll {
            std::function<bool()> step;
            std::shared_ptr<bool> alive;
            void operator()() const
            {
                if (*alive && !step())
                    QTimer::singleShot(5, *this);
            }
        };
        QTimer::singleShot(0, Poll{std::move(step), answering});
    }

    // Runs action on the next modal widget of type Dialog once it shows; the texts of every
    // message box seen are collected in `seen`.
    template <typename Dialog> void AnswerNext(std::function<void(Dialog &)> action)
    {
        PollUntil([this, action] {
            auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return false;
            if (auto *box = qobject_cast<QMessageBox *>(dialog))
                seen.push_back(box->text());
            action(*dialog);
            return true;
        });
    }

    void Answer(QMessageBox::StandardButton answer)
    {
        AnswerNext<QMessageBox>([answer](QMessageBox &box) { box.button(answer)->click(); });
    }

    // Types the file's full path into the next file dialog's name box and accepts, as a user
    // would; tries again until the dialog has taken it.
    void ChooseFile(const QString &file)
    {
        PollUntil([file] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return false;
            if (auto *name = dialog->findChild<QLineEdit *>("fileNameEdit"))
                name->setText(file);
            QMetaObject::invokeMethod(dialog, "accept");
            return !dialog->isVisible();
        });
    }

    QTemporaryDir home;
    std::unique_ptr<TfrmMain> window;
    QStringList seen;
    std::shared_ptr<bool> answering = std::make_shared<bool>(true);
};

struct Drawn {
    QString text;
    bool bold = false;
    QColor colour;
};

// Draws item index of the window's picture list with a plain black font, as the list would:
// its text, and the font weight and pen colour of its last piece.
inline Drawn DrawListItem(TfrmMain &window, int index)
{
    RecordingDevice device(QSize(300, 20));
    QPainter canvas(&device);
    QFont plain = window.pictureList->font();
    plain.setBold(false);
    canvas.setFont(plain);
    canvas.setPen(Qt::black);
    window.pictureListDrawItem(index, canvas, QRect(0, 0, 300, 16), QStyle::State_Enabled);
    EXPECT_EQ(canvas.font(), plain) << "font restored";
    EXPECT_EQ(canvas.pen().color(), QColor(Qt::black)) << "pen restored";
    Drawn drawn;
    for (const RecordingEngine::Text &piece : device.engine.texts) {
        drawn.text += piece.text;
        drawn.bold = piece.font.bold();
        drawn.colour = piece.colour;
    }
    return drawn;
}

} // namespace mainwindow_test
