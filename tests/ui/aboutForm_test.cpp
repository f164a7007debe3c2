#include "ui/aboutForm.h"

#include <gtest/gtest.h>

#include <FreeImage.h>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <vector>

#include "platform/widgets/desktop_opener.h"
#include "tests/support/qt_print.h"

namespace {

// Records what the link would open instead of starting a browser.
class AboutBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousHandler_ = DesktopOpener::SetHandler([this](const QUrl &url) {
            opened_.push_back(url.toString());
            return true;
        });
    }
    void TearDown() override { DesktopOpener::SetHandler(previousHandler_); }

    // Runs a new box the way the main window does; `user` acts on it once it is shown.
    // A box the user left open is closed and fails the test.
    int Run(const std::function<void(TfrmAbout &)> &user)
    {
        TfrmAbout box(&owner_);
        bool leftOpen = false;
        QTimer::singleShot(0, &box, [&] {
            user(box);
            if (box.isVisible()) {
                leftOpen = true;
                box.reject();
            }
        });
        box.Execute();
        EXPECT_FALSE(leftOpen) << "the box was still open";
        return box.result();
    }

    QWidget owner_;
    std::vector<QString> opened_;
    DesktopOpener::Handler previousHandler_;
};

} // namespace

TEST_F(AboutBox, ShowsProductVersionNoticeAndFreeImageNotice)
{
    TfrmAbout box(&owner_);
    EXPECT_EQ(box.windowTitle(), "About Galvizer");
    EXPECT_EQ(box.Label1->text(), "Galvizer");
    EXPECT_EQ(box.Label2->text(), "Version 1.0");
    EXPECT_EQ(box.Label3->text(), QString::fromUtf8("Copyright \u00a9 2026 The Galvizer developers"));
    const QString notice = QString::fromUtf8(FreeImage_GetCopyrightMessage());
    EXPECT_TRUE(notice.contains("FreeImage")) << notice.toStdString();
    EXPECT_EQ(box.FILabel->text(), notice);
    EXPECT_TRUE(box.FILabel->wordWrap());
}

TEST_F(AboutBox, TitleBarHasNoCloseButtonOrSystemMenu)
{
    TfrmAbout box(&owner_);
    EXPECT_TRUE(box.windowFlags() & Qt::WindowTitleHint);
    EXPECT_FALSE(box.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(box.windowFlags() & Qt::WindowSystemMenuHint);
}

TEST_F(AboutBox, EnterClosesThroughTheDefaultOkButton)
{
    EXPECT_EQ(Run([](TfrmAbout &box) {
                  ASSERT_TRUE(box.BitBtn1->isDefault());
                  QTest::keyClick(&box, Qt::Key_Return);
              }),
              QDialog::Accepted);
}

TEST_F(AboutBox, OkButtonCloses)
{
    EXPECT_EQ(Run([](TfrmAbout &box) { QTest::mouseClick(box.BitBtn1, Qt::LeftButton); }), QDialog::Accepted);
}

TEST_F(AboutBox, LinkShowsAHandAndOpensTheWebSiteThroughTheDesktop)
{
    Run([this](TfrmAbout &box) {
        TVrkURLLabel *link = box.VrkURLLabel1;
        EXPECT_EQ(link->text(), "Visit the Galvizer web site");
        EXPECT_EQ(link->URL(), "https://galvizer.example/");
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_TRUE(link->font().underline());
        QTest::mouseClick(link, Qt::LeftButton);
        EXPECT_TRUE(box.isVisible()); // the link leaves the box open
        EXPECT_EQ(opened_, std::vector<QString>{"https://galvizer.example/"});
        QTest::mouseClick(box.BitBtn1, Qt::LeftButton);
    });
}
