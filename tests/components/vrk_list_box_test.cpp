/*
 * Tests the list box and the check list box through their public calls: horizontal range tracking,
 * frame and tick-box margins, item hints, hit testing, selection, moving items, update brackets,
 * owner drawing, clicks and drag and drop. The Recording subclass overrides SetHorizontalExtent to
 * log each range before passing it on, so the tests can compare the exact order of ranges sent.
 * MakeMarginless and ShowFramed show the widget at a known size first, because the expected ranges
 * are text widths plus a margin taken from the shown frame. Hint, hit and paint tests call
 * QApplication::processEvents after changes so the view is laid out before item rectangles are
 * read.
 */
#include "components/VrkCheckListBox.h"
#include "components/VrkListBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <set>
#include <vector>

namespace {

// Records every horizontal range the list sets.
template <class Base> class Recording : public Base {
public:
    // Parentless, so each test owns its list on the stack.
    Recording() : Base(nullptr) {}
    // Ranges in call order; tests clear it after setup so only the calls under test are compared.
    std::vector<int> sent;
    using Base::CheckWidth;

protected:
    // Logs and then forwards, so HorizontalExtent still returns the last range for the checks that
    // read it.
    void SetHorizontalExtent(int extent) override
    {
        sent.push_back(extent);
        Base::SetHorizontalExtent(extent);
    }
};

using RecordingList = Recording<TVrkListBox>;

// Qt delivers drag events only while a real drag runs; tests call the handlers themselves.
class DropTarget : public TVrkListBox {
public:
    using TVrkListBox::dragMoveEvent;
    using TVrkListBox::dropEvent;
};
using RecordingCheckList = Recording<TVrkCheckListBox>;

// Measured in the list's own font, which is what the expected ranges are compared against.
int WidthOf(const QWidget &list, const QString &text)
{
    return QFontMetrics(list.font()).horizontalAdvance(text);
}

// A frameless list without scroll bars: its outer and client widths are equal, so the margin
// of a plain list is 0 and every range sent is the widest text's width.
template <class List> void MakeMarginless(List &list)
{
    list.setFrameShape(QFrame::NoFrame);
    list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list.resize(200, 120);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    ASSERT_EQ(list.width(), list.viewport()->width());
}

// A framed list shown at a known size; its margin is twice the frame on both sides.
template <class List> int ShowFramed(List &list)
{
    // The frame stays and only the vertical bar is switched off, so the client area loses only the
    // frame on each side.
    list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list.resize(200, 120);
    list.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
    const int frame = list.frameWidth();
    EXPECT_GT(frame, 0);
    // Confirms that nothing but the frame narrows the viewport, e.g. a frame of 1 gives a client
    // width of 198.
    EXPECT_EQ(list.viewport()->width(), 200 - 2 * frame);
    // Outer minus client width is 2 * frame, and the expected margin is twice that: a frame of 1
    // gives 4.
    return 2 * frame * 2;
}

const QString kWide = QStringLiteral("a much, much wider item than the others");

// Collects the selected indexes by asking Selected for every row from 0 to Count() - 1.
std::set<int> SelectedOf(const TVrkCustomListBox &list)
{
    std::set<int> result;
    for (int i = 0; i < list.Count(); ++i)
        if (list.Selected(i))
            result.insert(i);
    return result;
}

} // namespace

// "a" raises the widest width from 0 and kWide raises it again; "b" is narrower than kWide, so it
// sends nothing.
TEST(VrkListBox, RangeIsSetOnlyWhenTheWidestItemGrows)
{
    RecordingList list;
    MakeMarginless(list);
    list.Add("a");
    list.Add(kWide);
    list.Add("b");
    EXPECT_EQ(list.sent, (std::vector<int>{WidthOf(list, "a"), WidthOf(list, kWide)}));
    EXPECT_EQ(list.HorizontalExtent(), WidthOf(list, kWide));
}

TEST(VrkListBox, InsertMeasuresLikeAdd)
{
    RecordingList list;
    MakeMarginless(list);
    list.Add("a");
    list.Insert(0, kWide);
    // Index 7 is past the end of a two-item list: the insert is dropped, Count stays 2 and no
    // range is sent.
    list.Insert(7, "ignored: out of range");
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Text(0), kWide);
    EXPECT_EQ(list.sent, (std::vector<int>{WidthOf(list, "a"), WidthOf(list, kWide)}));
}

TEST(VrkListBox, MarginIsTwiceTheFrameOnEveryPath)
{
    RecordingList list;
    const int margin = ShowFramed(list);
    list.Add("ab");
    list.Add("abcd");
    // Deleting "abcd" makes "ab" the widest again, and deleting "ab" leaves the empty list at
    // margin alone, which gives the four ranges below.
    list.Delete(1);
    list.Delete(0);
    EXPECT_EQ(list.sent, (std::vector<int>{WidthOf(list, "ab") + margin, WidthOf(list, "abcd") + margin,
                                           WidthOf(list, "ab") + margin, margin}));
}

TEST(VrkCheckListBox, MarginCountsTheTickBox)
{
    RecordingCheckList list;
    const int margin = ShowFramed(list);
    // Indicator width plus 4 pixels is the room the tick box takes beside each item.
    const int check = list.style()->pixelMetric(QStyle::PM_IndicatorWidth) + 4;
    ASSERT_EQ(list.CheckWidth(), check);
    list.Add("ab");
    list.Delete(0);
    // The tick-box width is added on top of the frame margin, even when the list is empty.
    EXPECT_EQ(list.sent, (std::vector<int>{WidthOf(list, "ab") + margin + check, margin + check}));
}

TEST(VrkListBox, DeletingTheWidestFallsBackToTheNextWidest)
{
    RecordingList list;
    MakeMarginless(list);
    list.Add("abc");
    list.Add(kWide);
    list.Add("a");
    // Only the range sent by the delete below is of interest.
    list.sent.clear();
    list.Delete(1);
    // The fallback is the widest remaining item, "abc", not the last one added.
    EXPECT_EQ(list.sent, std::vector<int>{WidthOf(list, "abc")});
}

TEST(VrkListBox, DeletingANarrowerItemSendsNothing)
{
    RecordingList list;
    MakeMarginless(list);
    list.Add("abc");
    list.Add(kWide);
    list.sent.clear();
    list.Delete(0);
    // Index 5 is out of range after the first delete: Count stays 1 and again nothing is sent.
    list.Delete(5);
    EXPECT_TRUE(list.sent.empty());
    EXPECT_EQ(list.Count(), 1);
}

TEST(VrkListBox, DeletingOneOfTwoWidestKeepsTheExtent)
{
    RecordingList list;
    MakeMarginless(list);
    list.Add(kWide);
    list.Add("a");
    list.Add(kWide);
    list.sent.clear();
    list.Delete(0);
    // A second item of the same width remains, so the range is sent again with the unchanged
    // value.
    EXPECT_EQ(list.sent, std::vector<int>{WidthOf(list, kWide)});
}

TEST(VrkListBox, ClearResetsTheExtentEvenWithoutScrollBar)
{
    RecordingList list;
    MakeMarginless(list);
    list.Add(kWide);
    // With the scroll bar off, Clear must still send 0.
    list.SetUseScrollBar(false);
    list.sent.clear();
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.sent, std::vector<int>{0});
    // The widest width went back to 0 as well: a short item counts as wider again.
    list.SetUseScrollBar(true);
    list.Add("a");
    // Clear sent 0; turning the bar back on sends the widest width, now 0; then "a" is wider than
    // 0 again.
    EXPECT_EQ(list.sent, (std::vector<int>{0, 0, WidthOf(list, "a")}));
}

TEST(VrkListBox, ScrollBarSwitchSendsWidestOrZero)
{
    RecordingList list;
    const int margin = ShowFramed(list);
    // Turning the scroll bar off sends 0 once.
    list.SetUseScrollBar(false);
    EXPECT_EQ(list.sent, std::vector<int>{0});
    list.sent.clear();
    list.Add("ab");
    list.Add(kWide);
    list.Delete(1);
    list.Add(kWide);
    // While the bar is off no range is sent, but the widest width is still tracked through adds
    // and deletes.
    EXPECT_TRUE(list.sent.empty());
    // Off when already off sends nothing, on sends the tracked widest plus margin, a repeated on
    // sends nothing, and off sends 0.
    list.SetUseScrollBar(false);
    list.SetUseScrollBar(true);
    list.SetUseScrollBar(true);
    list.SetUseScrollBar(false);
    EXPECT_EQ(list.sent, (std::vector<int>{WidthOf(list, kWide) + margin, 0}));
}

TEST(VrkListBox, ExtentBecomesTheScrollRange)
{
    TVrkListBox list;
    list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // An 80-pixel width makes kWide overflow the client area, so a real scroll range appears.
    list.resize(80, 120);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.Add(kWide);
    // Lets the view apply the range before the scroll bar is read.
    QApplication::processEvents();
    ASSERT_GT(list.HorizontalExtent(), list.viewport()->width());
    // Qt's scroll maximum is the content width minus the visible width, so the range behaves as
    // the content width.
    EXPECT_EQ(list.horizontalScrollBar()->maximum(), list.HorizontalExtent() - list.viewport()->width());
    list.Clear();
    QApplication::processEvents();
    EXPECT_EQ(list.horizontalScrollBar()->maximum(), 0);
}

namespace {

// One hint case: which list to use, which text width to add, and whether the item's text should
// come back as the hint.
struct HintRow {
    // Also used as the suffix of the generated test name.
    const char *name;
    bool checkList;
    bool wide;        // text wider than the client area
    bool withinCheck; // text fits the client area but not beside the tick box
    bool expectHint;
};

class ItemHints : public ::testing::TestWithParam<HintRow> {};

// The widest run of 'i' that still fits beside (or, with room false, not beside) the tick box.
QString TextBetween(const TVrkCustomListBox &list, int checkWidth)
{
    QString text;
    const int client = list.viewport()->width();
    while (WidthOf(list, text + "i") <= client - checkWidth)
        text += "i";
    text += "i";
    EXPECT_GT(WidthOf(list, text), client - checkWidth);
    EXPECT_LE(WidthOf(list, text), client);
    return text;
}

} // namespace

TEST_P(ItemHints, ShowOnlyForItemsTooWideForTheClientArea)
{
    const HintRow row = GetParam();
    RecordingList plain;
    RecordingCheckList checked;
    // Both lists are built so the check list's CheckWidth can be read whichever one is shown.
    TVrkCustomListBox &list = row.checkList ? static_cast<TVrkCustomListBox &>(checked) : plain;
    list.resize(150, 120);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    const int checkWidth = checked.CheckWidth();
    // Wide text is two copies of kWide, so it overflows the client area of either list.
    const QString text = row.wide          ? kWide + kWide
                         : row.withinCheck ? TextBetween(list, checkWidth)
                                           : QStringLiteral("short");
    list.Add(text);
    QApplication::processEvents();
    const QRect item = list.ItemRect(0);
    const TVrkCustomListBox::HintInfo hint = list.HintAt(item.center());
    // The item text is returned only when the text does not fit its drawing area, while the hint
    // area is the item's rectangle in every case.
    EXPECT_EQ(hint.text, row.expectHint ? text : QString());
    EXPECT_EQ(hint.area, item);
}

INSTANTIATE_TEST_SUITE_P(
    VrkListBoxes, ItemHints,
    ::testing::Values(HintRow{"plain_short", false, false, false, false},
                      HintRow{"plain_wide", false, true, false, true},
                      HintRow{"plain_fits_only_without_tick_box", false, false, true, false},
                      HintRow{"check_short", true, false, false, false},
                      HintRow{"check_wide", true, true, false, true},
                      HintRow{"check_fits_only_without_tick_box", true, false, true, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(VrkListBox, ControlHintWinsAndEmptySpaceShowsNone)
{
    TVrkListBox list;
    list.resize(150, 120);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.Add(kWide + kWide);
    QApplication::processEvents();
    // Twenty pixels below the only item: no item is hit, so the text is empty and the area is a
    // null rectangle.
    const QPoint below(5, list.ItemRect(0).bottom() + 20);
    EXPECT_EQ(list.HintAt(below).text, QString());
    EXPECT_EQ(list.HintAt(below).area, QRect());

    // Once the list has its own hint, that hint wins over item text and has no item area.
    list.SetHint("the list's own hint");
    for (const QPoint pos : {list.ItemRect(0).center(), below}) {
        EXPECT_EQ(list.HintAt(pos).text, "the list's own hint");
        EXPECT_EQ(list.HintAt(pos).area, QRect());
    }
}

TEST(VrkListBox, ToolTipEventShowsTheItemTextUnlessHintsAreOff)
{
    TVrkListBox list;
    list.resize(150, 120);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    const QString text = kWide + kWide;
    list.Add(text);
    QApplication::processEvents();
    const QPoint pos = list.ItemRect(0).center();
    // Sends a tooltip help event to the viewport just as Qt would, with the matching global
    // position.
    auto ask = [&] {
        QHelpEvent help(QEvent::ToolTip, pos, list.viewport()->mapToGlobal(pos));
        QApplication::sendEvent(list.viewport(), &help);
    };
    // Hiding a tip takes a while, so the silent case goes first.
    ASSERT_TRUE(QToolTip::text().isEmpty());
    // With hints off, the tooltip event leaves the tip empty even over an overflowing item.
    list.SetShowHint(false);
    ask();
    EXPECT_TRUE(QToolTip::text().isEmpty());
    list.SetShowHint(true);
    ask();
    EXPECT_EQ(QToolTip::text(), text);
    // Hides the tip so it cannot carry into later tests.
    QToolTip::hideText();
}

TEST(VrkListBox, ItemAtPos)
{
    TVrkListBox list;
    list.resize(150, 120);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.Add("zero");
    list.Add("one");
    QApplication::processEvents();
    // The second argument decides what a point past the last item returns: -1 when true, Count()
    // (here 2) when false.
    EXPECT_EQ(list.ItemAtPos(list.ItemRect(1).center(), true), 1);
    const QPoint below(5, list.ItemRect(1).bottom() + 10);
    EXPECT_EQ(list.ItemAtPos(below, true), -1);
    EXPECT_EQ(list.ItemAtPos(below, false), 2);
    // A point outside the widget gives -1 either way.
    EXPECT_EQ(list.ItemAtPos(QPoint(-5, -5), false), -1);
}

namespace {

struct SelectionRow {
    const char *name;
    bool multi;
    std::set<int> before;
    std::set<int> after;
};

class InvertSelection : public ::testing::TestWithParam<SelectionRow> {};

} // namespace

TEST_P(InvertSelection, SelectsExactlyTheOthers)
{
    const SelectionRow row = GetParam();
    TVrkListBox list;
    // In a single-select list, InvertSelection must leave the selection as it was.
    list.SetMultiSelect(row.multi);
    for (int i = 0; i < 6; ++i)
        list.Add(QString::number(i));
    for (int i : row.before)
        list.SetSelected(i, true);
    ASSERT_EQ(SelectedOf(list), row.before);
    list.InvertSelection();
    EXPECT_EQ(SelectedOf(list), row.after);
}

INSTANTIATE_TEST_SUITE_P(VrkListBoxes, InvertSelection,
                         ::testing::Values(SelectionRow{"some", true, {1, 2, 4}, {0, 3, 5}},
                                           SelectionRow{"none", true, {}, {0, 1, 2, 3, 4, 5}},
                                           SelectionRow{"all", true, {0, 1, 2, 3, 4, 5}, {}},
                                           SelectionRow{"ends", true, {0, 5}, {1, 2, 3, 4}},
                                           SelectionRow{"single_select_untouched", false, {2}, {2}}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(VrkListBox, SelectAllAndUnselectAllNeedAMultiSelectList)
{
    TVrkListBox list;
    // Inverting an empty list must do nothing.
    list.InvertSelection(); // empty: nothing to do, nothing to break
    for (int i = 0; i < 4; ++i)
        list.Add(QString::number(i));
    // In a single-select list, SelectAll and UnselectAll leave the current selection as it is.
    list.SetItemIndex(1);
    list.SelectAll();
    EXPECT_EQ(SelectedOf(list), std::set<int>{1});
    list.UnselectAll();
    EXPECT_EQ(SelectedOf(list), std::set<int>{1});

    list.SetMultiSelect(true);
    list.SelectAll();
    EXPECT_EQ(SelectedOf(list), (std::set<int>{0, 1, 2, 3}));
    list.UnselectAll();
    EXPECT_TRUE(SelectedOf(list).empty());
}

TEST(VrkListBox, ItemIndexOfMultiSelectListIsTheCurrentItem)
{
    TVrkListBox list;
    list.SetMultiSelect(true);
    for (int i = 0; i < 4; ++i)
        list.Add(QString::number(i));
    list.SetSelected(0, true);
    list.SetSelected(2, true);
    // In a multi-select list, SetItemIndex only moves the current item and leaves the selection
    // alone; -1 clears the current item.
    list.SetItemIndex(3);
    EXPECT_EQ(list.ItemIndex(), 3);
    EXPECT_EQ(SelectedOf(list), (std::set<int>{0, 2}));
    list.SetItemIndex(-1);
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_EQ(SelectedOf(list), (std::set<int>{0, 2}));
}

TEST(VrkListBox, EmptyingAListOfBlankItems)
{
    RecordingList list;
    MakeMarginless(list);
    for (int i = 0; i < 3; ++i)
        list.Add(QString());
    // An empty string measures 0, which is not wider than the starting widest width of 0.
    EXPECT_TRUE(list.sent.empty()) << "blank items are never wider than nothing";
    // Each delete removes an item as wide as the widest, so each one sends the recomputed width, 0
    // here.
    while (list.Count() > 0)
        list.Delete(0);
    EXPECT_EQ(list.sent, (std::vector<int>{0, 0, 0}));
}

TEST(VrkListBox, ItemIndexOfSingleSelectList)
{
    TVrkListBox list;
    EXPECT_EQ(list.ItemIndex(), -1);
    list.Add("zero");
    list.Add("one");
    list.SetItemIndex(1);
    EXPECT_EQ(list.ItemIndex(), 1);
    // Selecting another row in a single-select list replaces the earlier selection.
    list.SetSelected(0, true);
    EXPECT_EQ(SelectedOf(list), std::set<int>{0});
    // An out-of-range index clears the selection and gives -1.
    list.SetItemIndex(9);
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_TRUE(SelectedOf(list).empty());
}

namespace {

struct MoveRow {
    const char *name;
    int from;
    int to;
    QStringList order;
};

class MoveItem : public ::testing::TestWithParam<MoveRow> {};

} // namespace

// The tick and the selection travel with the moved item; "down" takes "b" out of row 1 and puts it
// back at row 3.
TEST_P(MoveItem, KeepsTickAndSelection)
{
    const MoveRow row = GetParam();
    TVrkCheckListBox list;
    for (const char *text : {"a", "b", "c", "d", "e"})
        list.Add(text);
    list.SetChecked(row.from, true);
    list.SetItemIndex(row.from);
    list.Move(row.from, row.to);
    QStringList order;
    for (int i = 0; i < list.Count(); ++i)
        order << list.Text(i);
    EXPECT_EQ(order, row.order);
    for (int i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list.Checked(i), i == row.to) << i;
        EXPECT_EQ(list.Selected(i), i == row.to) << i;
    }
    EXPECT_EQ(list.ItemIndex(), row.to);
}

INSTANTIATE_TEST_SUITE_P(VrkListBoxes, MoveItem,
                         ::testing::Values(MoveRow{"down", 1, 3, {"a", "c", "d", "b", "e"}},
                                           MoveRow{"up", 3, 0, {"d", "a", "b", "c", "e"}},
                                           MoveRow{"to_end", 0, 4, {"b", "c", "d", "e", "a"}},
                                           MoveRow{"onto_itself", 2, 2, {"a", "b", "c", "d", "e"}}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(VrkCheckListBox, RebuildInsideABracketResetsTheViewOnce)
{
    TVrkCheckListBox list;
    list.resize(200, 160);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.Add("old");
    // Counts resets and row inserts so the test can tell whether the bracket hid the individual
    // adds.
    QSignalSpy resets(list.model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(list.model(), &QAbstractItemModel::rowsInserted);
    list.BeginUpdate();
    list.Clear();
    // A nested bracket: only the outermost EndUpdate may refresh the view.
    list.BeginUpdate();
    for (int i = 0; i < 20000; ++i) {
        list.Add(QString());
        // Every third row is ticked: 19998 = 3 * 6666 is ticked, and 19999 is not.
        list.SetChecked(i, i % 3 == 0);
    }
    list.EndUpdate();
    EXPECT_EQ(resets.count(), 0) << "the inner end of a nested bracket shows nothing yet";
    list.EndUpdate();
    EXPECT_EQ(resets.count(), 1);
    // The adds inside the bracket surface as a single reset, never as row insertions.
    EXPECT_EQ(inserts.count(), 0);
    ASSERT_EQ(list.Count(), 20000);
    EXPECT_TRUE(list.Checked(19998));
    EXPECT_FALSE(list.Checked(19999));
    QApplication::processEvents();
    // After the reset the view still maps the first row's rectangle back to row 0.
    EXPECT_EQ(list.ItemAtPos(list.ItemRect(0).center(), true), 0);
}

TEST(VrkCheckListBox, OwnerDrawingPaintsOnlyVisibleRowsBesideTheTickBox)
{
    TVrkCheckListBox list;
    list.SetStyle(TVrkCustomListBox::TListBoxStyle::lbOwnerDrawFixed);
    list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list.resize(200, 16 * 10 + 2 * list.frameWidth());
    std::set<int> drawn;
    std::vector<QRect> rects;
    QColor selectedBrush;
    list.OnDrawItem = [&](int index, QPainter &canvas, const QRect &rect, QStyle::State state) {
        drawn.insert(index);
        rects.push_back(rect);
        if (state & QStyle::State_Selected)
            selectedBrush = canvas.brush().color();
        canvas.fillRect(rect, canvas.brush());
    };
    list.BeginUpdate();
    for (int i = 0; i < 1000; ++i)
        list.Add(QString());
    list.EndUpdate();
    list.SetItemIndex(2);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QApplication::processEvents();
    // Drops the paints from showing the widget, so only the grab below is counted.
    drawn.clear();
    rects.clear();
    list.viewport()->grab();

    EXPECT_EQ(list.ItemRect(3), QRect(0, 48, list.viewport()->width(), 16));
    // Of 1000 rows, only the ten that fit are drawn.
    EXPECT_EQ(drawn, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    for (const QRect &rect : rects) {
        // The handler's rectangle starts after the tick box at indicator width plus 4, while
        // ItemRect starts at 0.
        EXPECT_EQ(rect.left(), list.style()->pixelMetric(QStyle::PM_IndicatorWidth) + 4);
        EXPECT_EQ(rect.height(), 16);
    }
    // The selected row is painted with the active highlight color.
    EXPECT_EQ(selectedBrush, list.palette().color(QPalette::Active, QPalette::Highlight));
}

TEST(VrkCheckListBox, ClickOnTheTickBoxTogglesAndReports)
{
    TVrkCheckListBox list;
    list.resize(200, 160);
    for (const char *text : {"a", "b", "c"})
        list.Add(text);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QApplication::processEvents();
    int checks = 0;
    int clicks = 0;
    int selectedAtCheck = -2;
    list.OnClickCheck = [&] {
        ++checks;
        selectedAtCheck = list.ItemIndex();
    };
    list.OnClick = [&] { ++clicks; };

    const QRect item = list.ItemRect(2);
    // A point inside the tick box: 2 pixels in from the item's left edge plus half the indicator
    // width.
    const QPoint tick(item.left() + 2 + list.style()->pixelMetric(QStyle::PM_IndicatorWidth) / 2,
                      item.center().y());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, tick);
    EXPECT_TRUE(list.Checked(2));
    EXPECT_EQ(checks, 1);
    // The tick report already sees row 2 as current, so the click selects the row before
    // OnClickCheck runs.
    EXPECT_EQ(selectedAtCheck, 2);
    // A tick click is reported as an ordinary click as well.
    EXPECT_EQ(clicks, 1);

    // A click on the text selects but leaves the tick alone.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.ItemRect(1).center());
    EXPECT_FALSE(list.Checked(1));
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(clicks, 2);

    // Space toggles the current item; ticks set from code are not reported.
    QTest::keyClick(list.viewport(), Qt::Key_Space);
    EXPECT_TRUE(list.Checked(1));
    EXPECT_EQ(checks, 2);
    list.SetChecked(1, false);
    EXPECT_FALSE(list.Checked(1));
    EXPECT_EQ(checks, 2);
}

TEST(VrkListBox, OnClickFollowsTheUserNotTheCode)
{
    TVrkListBox list;
    list.resize(200, 160);
    for (const char *text : {"a", "b", "c"})
        list.Add(text);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QApplication::processEvents();
    std::vector<int> seen;
    list.OnClick = [&] { seen.push_back(list.ItemIndex()); };
    // Selecting from code does not call OnClick.
    list.SetItemIndex(0);
    EXPECT_TRUE(seen.empty());
    list.setFocus();
    // Down moves from row 0 to row 1, then the click picks row 2; both come from the user and are
    // reported.
    QTest::keyClick(list.viewport(), Qt::Key_Down);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.ItemRect(2).center());
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST(VrkListBox, DragOverAsksTheHandler)
{
    TVrkListBox list;
    // Without an OnDragOver handler nothing is accepted; with one, the handler's accept flag
    // becomes the result.
    EXPECT_FALSE(list.DragOver(&list, {1, 1})) << "without a handler nothing is accepted";
    QObject *askedSource = nullptr;
    list.OnDragOver = [&](QObject *source, const QPoint &, bool &accept) {
        askedSource = source;
        accept = source == &list;
    };
    EXPECT_TRUE(list.DragOver(&list, {1, 1}));
    EXPECT_EQ(askedSource, &list);
    QObject stranger;
    EXPECT_FALSE(list.DragOver(&stranger, {1, 1}));
}

TEST(VrkListBox, DropEventReachesDragDropOnlyWhenAccepted)
{
    DropTarget list;
    list.resize(200, 160);
    list.Add("a");
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    bool acceptAll = false;
    std::vector<QPoint> drops;
    list.OnDragOver = [&](QObject *, const QPoint &, bool &accept) { accept = acceptAll; };
    list.OnDragDrop = [&](QObject *, const QPoint &pos) { drops.push_back(pos); };
    QMimeData mime;
    // The drag data holds one empty entry under this format.
    mime.setData("application/x-galvizer-list-items", {});
    auto drop = [&](QPoint pos) {
        // Runs the move and drop handlers in the order a real drag would, and requires both to
        // agree on acceptance.
        QDragMoveEvent move(pos, Qt::MoveAction, &mime, Qt::LeftButton, {});
        list.dragMoveEvent(&move);
        QDropEvent event(pos, Qt::MoveAction, &mime, Qt::LeftButton, {});
        list.dropEvent(&event);
        EXPECT_EQ(move.isAccepted(), event.isAccepted());
        return event.isAccepted();
    };
    EXPECT_FALSE(drop({10, 40}));
    EXPECT_TRUE(drops.empty());
    acceptAll = true;
    EXPECT_TRUE(drop({10, 40}));
    // OnDragDrop receives the drop position unchanged, and only once the drag has been accepted.
    EXPECT_EQ(drops, std::vector<QPoint>{QPoint(10, 40)});
    EXPECT_EQ(list.Count(), 1) << "the list itself moves nothing";
}
