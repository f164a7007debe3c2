/*
 * Exercises TVrkURLLabel inside a shown form, with DesktopOpener's handler replaced by one that
 * records each open instead of launching anything. SetUp installs that recorder and an OnClick
 * that logs into the same events_ vector, so a test checks both what happened and in what order;
 * TearDown puts the earlier handler back. The helpers send enter and leave events straight to the
 * label and read the colour it paints text with, its palette's WindowText.
 */
#include "components/VrkURLLabel.h"
#include "platform/widgets/desktop_opener.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QTest>
#include <QUrl>

#include <string>
#include <vector>

namespace {

// Swaps the desktop opener for a recorder, so that no browser ever starts.
class UrlLabel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetHandler hands back the handler it replaces; keeping it lets TearDown restore it and
        // lets the empty-opener test swap it back in. Returning true reports each open as done.
        previous_ = DesktopOpener::SetHandler([this](const QUrl &url) {
            events_.push_back("open " + url.toString().toStdString());
            return true;
        });
        label_.OnClick = [this] { events_.push_back("click"); };
        label_.setText("Visit us");
        label_.setParent(&form_);
        // At 120 by 20 the point (5, 5) lies inside the label and x = 500 lies outside it.
        label_.setGeometry(0, 0, 120, 20);
        form_.resize(200, 50);
        form_.show();
        // Mouse clicks and mapToGlobal need the window on screen; if it never appears the test
        // stops here.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form_));
    }
    void TearDown() override { DesktopOpener::SetHandler(previous_); }

    QColor Shown() const { return label_.palette().color(QPalette::WindowText); }
    void Enter()
    {
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), label_.mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(&label_, &event);
    }
    void Leave()
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(&label_, &event);
    }
    // WA_SetCursor is set only once a cursor is set on the widget itself, so false means it shows
    // whatever its parent shows.
    bool HasOwnCursor() const { return label_.testAttribute(Qt::WA_SetCursor); }

    QWidget form_;
    TVrkURLLabel label_;
    std::vector<std::string> events_;
    DesktopOpener::Handler previous_;
};

} // namespace

TEST_F(UrlLabel, StartsAsABlueUnderlinedPlainLabel)
{
    EXPECT_EQ(label_.MouseOverColor(), QColor(255, 0, 0));
    EXPECT_EQ(label_.TextColor(), QColor(0, 0, 255));
    EXPECT_TRUE(label_.URL().isEmpty());
    EXPECT_EQ(Shown(), QColor(0, 0, 255));
    EXPECT_TRUE(label_.font().underline());
    EXPECT_FALSE(HasOwnCursor());
}

TEST_F(UrlLabel, WithoutTargetItStaysPutAndOnlyReportsTheClick)
{
    // With no target the hover colour is never applied, and the click runs OnClick without opening
    // anything.
    Enter();
    EXPECT_EQ(Shown(), QColor(0, 0, 255));
    QTest::mouseClick(&label_, Qt::LeftButton);
    EXPECT_EQ(events_, std::vector<std::string>{"click"});
}

TEST_F(UrlLabel, TargetGivesHandCursorHoverColourAndOpensAfterOnClick)
{
    label_.SetURL("https://example.org/galvizer");
    ASSERT_TRUE(HasOwnCursor());
    EXPECT_EQ(label_.cursor().shape(), Qt::PointingHandCursor);
    Enter();
    EXPECT_EQ(Shown(), QColor(255, 0, 0));
    Leave();
    EXPECT_EQ(Shown(), QColor(0, 0, 255));
    QTest::mouseClick(&label_, Qt::LeftButton);
    // OnClick is logged before the open, so it runs first.
    EXPECT_EQ(events_, (std::vector<std::string>{"click", "open https://example.org/galvizer"}));
}

TEST_F(UrlLabel, BareHostNameOpensAsWebAddress)
{
    label_.SetURL("www.example.org");
    QTest::mouseClick(&label_, Qt::LeftButton);
    EXPECT_EQ(events_, (std::vector<std::string>{"click", "open http://www.example.org"}));
}

// A relative file name is a file of the working folder, not a web host.
TEST_F(UrlLabel, RelativeFileNamesOpenTheLocalFile)
{
    // Expected URLs are built from the working folder at run time, so the rows hold wherever the
    // tests run; an absolute path becomes a file URL as it stands.
    const struct {
        const char *target;
        QUrl expected;
    } rows[] = {
        {"readme.txt", QUrl::fromLocalFile(QDir::current().absoluteFilePath("readme.txt"))},
        {"docs/index.html", QUrl::fromLocalFile(QDir::current().absoluteFilePath("docs/index.html"))},
        {"/usr/share/doc/index.html", QUrl("file:///usr/share/doc/index.html")},
    };
    for (const auto &row : rows) {
        events_.clear();
        label_.SetURL(row.target);
        QTest::mouseClick(&label_, Qt::LeftButton);
        EXPECT_EQ(events_,
                  (std::vector<std::string>{"click", "open " + row.expected.toString().toStdString()}))
            << row.target;
    }
}

TEST_F(UrlLabel, ReleaseOutsideOrOtherButtonIsNoClick)
{
    label_.SetURL("https://example.org");
    QTest::mousePress(&label_, Qt::LeftButton, {}, QPoint(5, 5));
    // Pressed at (5, 5) but released at x = 500, outside the label, then a right click: neither
    // counts, so not even OnClick is logged.
    QTest::mouseRelease(&label_, Qt::LeftButton, {}, QPoint(500, 5));
    QTest::mouseClick(&label_, Qt::RightButton);
    EXPECT_TRUE(events_.empty());
}

TEST_F(UrlLabel, TextColourChangeWhileHoveringShowsOnLeave)
{
    label_.SetURL("https://example.org");
    Enter();
    label_.SetTextColor(Qt::darkGreen);
    // While hovering, the new text colour is only stored; Leave shows it.
    EXPECT_EQ(Shown(), QColor(255, 0, 0));
    Leave();
    EXPECT_EQ(Shown(), QColor(Qt::darkGreen));
}

TEST_F(UrlLabel, TextColourChangeWhileNormalShowsAtOnce)
{
    label_.SetTextColor(Qt::darkGreen);
    EXPECT_EQ(Shown(), QColor(Qt::darkGreen));
}

TEST_F(UrlLabel, HoverColourChangeShowsOnlyWhileHovering)
{
    label_.SetURL("https://example.org");
    label_.SetMouseOverColor(Qt::magenta);
    // Before Enter the hover colour is stored, not shown; once hovering, a change repaints at
    // once.
    EXPECT_EQ(Shown(), QColor(0, 0, 255));
    Enter();
    EXPECT_EQ(Shown(), QColor(Qt::magenta));
    label_.SetMouseOverColor(Qt::cyan);
    EXPECT_EQ(Shown(), QColor(Qt::cyan));
}

TEST_F(UrlLabel, LeaveRestoresTextColourOverAnyOtherColour)
{
    QPalette other = label_.palette();
    other.setColor(QPalette::WindowText, Qt::yellow);
    label_.setPalette(other);
    // Leave resets WindowText to the text colour even with no Enter before it, overwriting what
    // the palette was given.
    Leave();
    EXPECT_EQ(Shown(), QColor(0, 0, 255));
}

TEST_F(UrlLabel, ClearingTheTargetReturnsTheDefaultCursor)
{
    label_.SetURL("https://example.org");
    label_.SetURL("");
    EXPECT_FALSE(HasOwnCursor());
    EXPECT_EQ(label_.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(UrlLabel, UnchangedTargetLeavesAnotherCursorAlone)
{
    label_.SetURL("https://example.org");
    label_.setCursor(Qt::WaitCursor);
    // Setting the same target again does not reset the cursor, so the WaitCursor set meanwhile
    // stays.
    label_.SetURL("https://example.org");
    EXPECT_EQ(label_.cursor().shape(), Qt::WaitCursor);
}

TEST_F(UrlLabel, PropertiesGoThroughTheSetters)
{
    // The way a Designer form sets them.
    label_.setProperty("URL", QStringLiteral("https://example.org"));
    EXPECT_EQ(label_.URL(), "https://example.org");
    // setProperty reaches SetURL, which also gives the hand cursor.
    EXPECT_EQ(label_.cursor().shape(), Qt::PointingHandCursor);
    label_.setProperty("TextColor", QColor(Qt::darkRed));
    EXPECT_EQ(Shown(), QColor(Qt::darkRed));
}

TEST_F(UrlLabel, EmptyOpenerFallsBackToTheDesktopDefault)
{
    DesktopOpener::SetHandler({});
    // What was stored in place of the empty opener is a working one.
    const DesktopOpener::Handler stored = DesktopOpener::SetHandler(previous_);
    EXPECT_TRUE(static_cast<bool>(stored));
}
