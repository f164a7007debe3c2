/*
 * Builds a list box on QListView over a private flat model and a delegate. Add, Insert and Delete
 * keep the widest item width and set a horizontal extent from it. The delegate reports that extent
 * as every row's width, which gives the view its scroll range, and hands painting and tick clicks
 * back to the list. Tool tips come from HintAt through viewportEvent. Mouse and key handlers go
 * through TrackUserSelection so that a user change of selection fires Click. A drag carries only a
 * type marker, and the OnDragOver and OnDragDrop handlers decide what a drop does. Large rebuilds
 * go between BeginUpdate and EndUpdate, which turn every per-row notice into one model reset.
 */
#include "components/VrkListBox.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QDrag>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <vector>

namespace {

// A drag of the list carries nothing but its source; the handlers decide what a drop means.
const QString kDragMimeType = QStringLiteral("application/x-galvizer-list-items");

} // namespace

// Flat item store. Inside an update bracket it changes silently and resets the view once.
class TVrkCustomListBox::Model : public QAbstractListModel {
public:
    // The check flag lives with the text, so a move or a delete carries the tick along with its
    // item.
    struct Item {
        QString text;
        bool checked = false;
    };

    explicit Model(QObject *parent) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // The list is flat: a valid parent has no rows.
        return parent.isValid() ? 0 : static_cast<int>(items_.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const Item &item = items_[static_cast<size_t>(index.row())];
        // Only the text is exposed through a role; PaintItem reads the tick from at() directly.
        if (role == Qt::DisplayRole)
            return item.text;
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // The root accepts drops too, so a drop on empty space below the items is allowed.
        if (!index.isValid())
            return Qt::ItemIsDropEnabled;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled
               | Qt::ItemNeverHasChildren;
    }

    QStringList mimeTypes() const override { return {kDragMimeType}; }

    QMimeData *mimeData(const QModelIndexList &) const override
    {
        // The payload is empty; the drag owns the returned object once it is handed over.
        auto *mime = new QMimeData;
        mime->setData(kDragMimeType, {});
        return mime;
    }

    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }

    const Item &at(int row) const { return items_[static_cast<size_t>(row)]; }

    void insert(int row, const QString &text)
    {
        // Inside a bracket, the reset begun by beginUpdate stands for every change, so no per-row
        // notice is sent.
        if (!updating())
            beginInsertRows({}, row, row);
        items_.insert(items_.begin() + row, Item{text, false});
        if (!updating())
            endInsertRows();
    }

    void remove(int row)
    {
        if (!updating())
            beginRemoveRows({}, row, row);
        items_.erase(items_.begin() + row);
        if (!updating())
            endRemoveRows();
    }

    void clear()
    {
        if (!updating())
            beginResetModel();
        items_.clear();
        if (!updating())
            endResetModel();
    }

    void move(int from, int to)
    {
        // Qt counts the destination before the move: moving down names the row after 'to'.
        if (!updating())
            beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
        const auto first = items_.begin();
        // Example: moving from 1 to 3 in A B C D rotates B past C and D, giving A C D B; moving
        // from 3 to 1 gives A D B C.
        if (from < to)
            std::rotate(first + from, first + from + 1, first + to + 1);
        else
            std::rotate(first + to, first + from, first + from + 1);
        if (!updating())
            endMoveRows();
    }

    void setChecked(int row, bool value)
    {
        items_[static_cast<size_t>(row)].checked = value;
        // dataChanged makes the view repaint the row with its new tick.
        if (!updating())
            emit dataChanged(index(row), index(row));
    }

    void beginUpdate()
    {
        // Only the outermost call begins the reset; nested calls just count.
        if (updateDepth_++ == 0)
            beginResetModel();
    }

    void endUpdate()
    {
        // An unmatched call at depth 0 does nothing, and only the call that brings the depth back
        // to 0 ends the reset.
        if (updateDepth_ > 0 && --updateDepth_ == 0)
            endResetModel();
    }

    bool updating() const { return updateDepth_ > 0; }

private:
    std::vector<Item> items_;
    int updateDepth_ = 0;
};

// Sizes every row alike and hands painting and tick clicks back to the list.
class TVrkCustomListBox::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(TVrkCustomListBox *list) : QStyledItemDelegate(list), list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // The row width is the horizontal extent: the view's scroll range follows from it.
        return {list_->FHorizontalExtent, list_->RowHeight()};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        list_->PaintItem(*painter, option, index.row());
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        // Without ticks, every event goes to the view's default handling.
        if (!list_->FWithChecks)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::LeftButton
                || !list_->CheckRect(option.rect).contains(mouse->position().toPoint()))
                return false;
            // The press still selects the item; the release toggles it.
            if (event->type() == QEvent::MouseButtonPress)
                return false;
            if (event->type() == QEvent::MouseButtonRelease)
                list_->ToggleCheck(index.row());
            // A double click in the tick box is swallowed here and never reaches the view.
            return true;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key != Qt::Key_Space && key != Qt::Key_Select)
                return false;
            // Space or Select toggles the item the event is delivered for.
            list_->ToggleCheck(index.row());
            return true;
        }
        default:
            return false;
        }
    }

private:
    TVrkCustomListBox *list_;
};

TVrkCustomListBox::TVrkCustomListBox(QWidget *parent) : TVrkCustomListBox(parent, false) {}

TVrkCustomListBox::TVrkCustomListBox(QWidget *parent, bool withChecks)
    : QListView(parent), FModel(new Model(this)), FWithChecks(withChecks)
{
    setModel(FModel);
    setItemDelegate(new Delegate(this));
    // Uniform sizes let the view take one row size for all rows, which keeps layout cheap for long
    // lists.
    setUniformItemSizes(true);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setHorizontalScrollMode(ScrollPerPixel);
    // Drops are accepted but no drag starts until SetDragMode turns dragging on. The indicator is
    // hidden because the handlers decide where a drop goes.
    setDragDropMode(QAbstractItemView::DragDrop);
    setDragEnabled(false);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    // Both signals only set a flag; TrackUserSelection reads it after a user event to decide
    // whether to fire Click.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { FSelectionTouched = true; });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { FSelectionTouched = true; });
}

TVrkCustomListBox::~TVrkCustomListBox() = default;

int TVrkCustomListBox::Count() const { return FModel->rowCount(); }

int TVrkCustomListBox::Add(const QString &text)
{
    // The new item goes at the end, so its index is the count before the insert.
    const int index = Count();
    Insert(index, text);
    return index;
}

void TVrkCustomListBox::Insert(int index, const QString &text)
{
    if (index < 0 || index > Count())
        return;
    const int width = TextWidth(text);
    // The margin is measured again on each insert because the frame and the scroll bars may have
    // changed since the last one. Example: width 200 and a viewport of 180 give 40 plus the tick
    // width.
    FExtentMargin = ComputeExtentMargin();
    // The range is set before the item arrives, so the view lays the new row out only once.
    if (width > FMaxItemWidth) {
        FMaxItemWidth = width;
        if (FUseScrollBar)
            SetHorizontalExtent(FMaxItemWidth + FExtentMargin);
    }
    FModel->insert(index, text);
}

void TVrkCustomListBox::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    // The width is measured before the removal, while the text is still there.
    const int width = TextWidth(Text(index));
    FExtentMargin = ComputeExtentMargin();
    FModel->remove(index);
    // Removing any item narrower than the widest leaves the range as it is.
    if (width != FMaxItemWidth)
        return;
    // The widest item went: only a full rescan knows the new widest (none is needed when the
    // widest was 0 wide, which keeps emptying a list of blank items linear).
    if (FMaxItemWidth > 0) {
        FMaxItemWidth = 0;
        for (int i = 0; i < Count(); ++i)
            FMaxItemWidth = std::max(FMaxItemWidth, TextWidth(Text(i)));
    }
    // The range is set again even when the widest item was 0 wide, using the unchanged maximum.
    if (FUseScrollBar)
        SetHorizontalExtent(FMaxItemWidth + FExtentMargin);
}

void TVrkCustomListBox::Clear()
{
    FModel->clear();
    FMaxItemWidth = 0;
    // The range goes to 0 whatever UseScrollBar says.
    SetHorizontalExtent(0);
}

QString TVrkCustomListBox::Text(int index) const
{
    return index >= 0 && index < Count() ? FModel->at(index).text : QString();
}

void TVrkCustomListBox::Move(int from, int to)
{
    // An index out of range, or equal indexes, make this a no-op.
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
        return;
    FModel->move(from, to);
}

// The outermost call starts a model reset, which is what clears the selection at the end.
void TVrkCustomListBox::BeginUpdate() { FModel->beginUpdate(); }

void TVrkCustomListBox::EndUpdate()
{
    // The model's reset at the outermost end lays the rows out again, extent included.
    FModel->endUpdate();
}

bool TVrkCustomListBox::MultiSelect() const { return selectionMode() == ExtendedSelection; }

void TVrkCustomListBox::SetMultiSelect(bool value)
{
    setSelectionMode(value ? ExtendedSelection : SingleSelection);
}

int TVrkCustomListBox::ItemIndex() const
{
    // The current item can differ from the selection in a multi-select list, so the current item
    // is what counts there.
    if (MultiSelect())
        return currentIndex().isValid() ? currentIndex().row() : -1;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    // In a single-select list at most one index is selected; the first is taken.
    return selected.isEmpty() ? -1 : selected.first().row();
}

void TVrkCustomListBox::SetItemIndex(int index)
{
    const bool inRange = index >= 0 && index < Count();
    if (MultiSelect()) {
        // NoUpdate moves only the current item and leaves the selection untouched; out of range
        // clears the current item.
        selectionModel()->setCurrentIndex(inRange ? FModel->index(index) : QModelIndex(),
                                          QItemSelectionModel::NoUpdate);
        return;
    }
    if (!inRange) {
        selectionModel()->clear();
        return;
    }
    // ClearAndSelect drops the old selection and makes index both current and selected.
    selectionModel()->setCurrentIndex(FModel->index(index), QItemSelectionModel::ClearAndSelect);
}

bool TVrkCustomListBox::Selected(int index) const
{
    return index >= 0 && index < Count() && selectionModel()->isSelected(FModel->index(index));
}

void TVrkCustomListBox::SetSelected(int index, bool value)
{
    if (index < 0 || index >= Count())
        return;
    // Selecting in a single-select list goes through SetItemIndex, so the current item follows and
    // the old selection is cleared; deselecting falls through.
    if (!MultiSelect() && value) {
        SetItemIndex(index);
        return;
    }
    selectionModel()->select(FModel->index(index),
                             value ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

void TVrkCustomListBox::SelectAll()
{
    if (!MultiSelect() || Count() == 0)
        return;
    // The whole list is covered by one range from the first row to the last.
    selectionModel()->select(QItemSelection(FModel->index(0), FModel->index(Count() - 1)),
                             QItemSelectionModel::Select);
}

void TVrkCustomListBox::UnselectAll()
{
    if (!MultiSelect() || Count() == 0)
        return;
    selectionModel()->select(QItemSelection(FModel->index(0), FModel->index(Count() - 1)),
                             QItemSelectionModel::Deselect);
}

void TVrkCustomListBox::InvertSelection()
{
    if (!MultiSelect() || Count() == 0)
        return;
    selectionModel()->select(QItemSelection(FModel->index(0), FModel->index(Count() - 1)),
                             QItemSelectionModel::Toggle);
}

bool TVrkCustomListBox::UseScrollBar() const { return FUseScrollBar; }

void TVrkCustomListBox::SetUseScrollBar(bool value)
{
    if (value == FUseScrollBar)
        return;
    FUseScrollBar = value;
    // Turning the bar off sets the range to 0; turning it on restores it from the kept maximum and
    // margin, which were tracked all along.
    SetHorizontalExtent(value ? FMaxItemWidth + FExtentMargin : 0);
}

int TVrkCustomListBox::HorizontalExtent() const { return FHorizontalExtent; }

QString TVrkCustomListBox::Hint() const { return toolTip(); }

void TVrkCustomListBox::SetHint(const QString &text) { setToolTip(text); }

bool TVrkCustomListBox::ShowHint() const { return FShowHint; }

void TVrkCustomListBox::SetShowHint(bool value) { FShowHint = value; }

TVrkCustomListBox::HintInfo TVrkCustomListBox::HintAt(const QPoint &pos) const
{
    // The control's own hint wins everywhere, with an empty area meaning the tip holds over the
    // whole control.
    if (!Hint().isEmpty())
        return {Hint(), {}};
    const int index = ItemAtPos(pos, true);
    if (index < 0)
        return {};
    // The item's rect is the tip area, so moving onto another item asks again; an item that fits
    // gets empty text and so no tip.
    return {ShowItemHint(index) ? ItemHintText(index) : QString(), ItemRect(index)};
}

int TVrkCustomListBox::ItemAtPos(const QPoint &pos, bool existing) const
{
    const QModelIndex index = indexAt(pos);
    if (index.isValid())
        return index.row();
    // Past the last item but still inside the viewport gives Count(), which is an insertion point
    // at the end.
    return !existing && viewport()->rect().contains(pos) ? Count() : -1;
}

QRect TVrkCustomListBox::ItemRect(int index) const
{
    return index >= 0 && index < Count() ? visualRect(FModel->index(index)) : QRect();
}

TVrkCustomListBox::TListBoxStyle TVrkCustomListBox::Style() const { return FStyle; }

void TVrkCustomListBox::SetStyle(TListBoxStyle value)
{
    if (value == FStyle)
        return;
    FStyle = value;
    Relayout();
}

int TVrkCustomListBox::ItemHeight() const { return FItemHeight; }

void TVrkCustomListBox::SetItemHeight(int value)
{
    // Zero or negative heights are ignored.
    if (value <= 0 || value == FItemHeight)
        return;
    FItemHeight = value;
    Relayout();
}

TVrkCustomListBox::TDragMode TVrkCustomListBox::DragMode() const
{
    // Automatic dragging is just the view's drag-enabled flag.
    return dragEnabled() ? TDragMode::dmAutomatic : TDragMode::dmManual;
}

void TVrkCustomListBox::SetDragMode(TDragMode value) { setDragEnabled(value == TDragMode::dmAutomatic); }

bool TVrkCustomListBox::DragOver(QObject *source, const QPoint &pos)
{
    if (!OnDragOver)
        return false;
    // accept starts true, so a handler that leaves it alone lets the drop happen.
    bool accept = true;
    OnDragOver(source, pos, accept);
    return accept;
}

void TVrkCustomListBox::DragDrop(QObject *source, const QPoint &pos)
{
    if (OnDragDrop)
        OnDragDrop(source, pos);
}

bool TVrkCustomListBox::ShowItemHint(int index) const
{
    // An item needs a hint when its text plus the tick box is wider than the viewport.
    return TextWidth(Text(index)) + CheckWidth() > viewport()->width();
}

QString TVrkCustomListBox::ItemHintText(int index) const { return Text(index); }

void TVrkCustomListBox::SetHorizontalExtent(int extent)
{
    // The range is clamped at 0. Inside a bracket the layout is left to the reset at the end.
    FHorizontalExtent = std::max(0, extent);
    if (!FModel->updating())
        Relayout();
}

void TVrkCustomListBox::Click()
{
    if (OnClick)
        OnClick();
}

// This is an empty hook for subclasses, called after each user toggle.
void TVrkCustomListBox::ClickCheck() {}

bool TVrkCustomListBox::ItemChecked(int index) const
{
    return index >= 0 && index < Count() && FModel->at(index).checked;
}

void TVrkCustomListBox::SetItemChecked(int index, bool value)
{
    if (index >= 0 && index < Count())
        FModel->setChecked(index, value);
}

int TVrkCustomListBox::CheckWidth() const
{
    // The tick box with two pixels of space on either side.
    return FWithChecks ? style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) + 4 : 0;
}

bool TVrkCustomListBox::event(QEvent *event)
{
    // The frame around the viewport shows the control's own tip, unless tips are off.
    if (event->type() == QEvent::ToolTip && !FShowHint)
        return true;
    return QListView::event(event);
}

bool TVrkCustomListBox::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QListView::viewportEvent(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const HintInfo hint = FShowHint ? HintAt(help->pos()) : HintInfo{};
    if (hint.text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), hint.text, viewport(), hint.area);
    return true;
}

template <typename Handler> void TVrkCustomListBox::TrackUserSelection(Handler &&handler)
{
    // The flag is cleared first, so selection changes made by code between user events never fire
    // Click.
    FSelectionTouched = false;
    handler();
    // Several selection signals inside one event still give one Click.
    if (FSelectionTouched)
        Click();
}

void TVrkCustomListBox::keyPressEvent(QKeyEvent *event)
{
    TrackUserSelection([&] { QListView::keyPressEvent(event); });
}

void TVrkCustomListBox::mousePressEvent(QMouseEvent *event)
{
    TrackUserSelection([&] { QListView::mousePressEvent(event); });
}

void TVrkCustomListBox::mouseReleaseEvent(QMouseEvent *event)
{
    // Pressing on an already selected item of a draggable list selects on release.
    TrackUserSelection([&] { QListView::mouseReleaseEvent(event); });
}

void TVrkCustomListBox::startDrag(Qt::DropActions)
{
    // Qt's own drag would remove the dragged rows after a move; here the drop handler decides.
    const QModelIndexList indexes = selectionModel()->selectedIndexes();
    // With nothing selected, no drag starts.
    if (indexes.isEmpty())
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(FModel->mimeData(indexes));
    // Only a move is offered, so the drop target sees a move action.
    drag->exec(Qt::MoveAction);
}

void TVrkCustomListBox::dragEnterEvent(QDragEnterEvent *event)
{
    // The inherited handling runs first, then the handler's verdict overrides its acceptance.
    QListView::dragEnterEvent(event);
    if (DragOver(event->source(), event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TVrkCustomListBox::dragMoveEvent(QDragMoveEvent *event)
{
    // The inherited handling scrolls the list when the drag nears its edges.
    QListView::dragMoveEvent(event);
    if (DragOver(event->source(), event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TVrkCustomListBox::dropEvent(QDropEvent *event)
{
    // The inherited drop handling is not run, so the auto-scroll and the drag state it would end
    // are ended here.
    stopAutoScroll();
    setState(NoState);
    const QPoint pos = event->position().toPoint();
    if (!DragOver(event->source(), pos)) {
        event->ignore();
        return;
    }
    // The drop is accepted before the handler runs, so the handler sees a drop that has already
    // been taken.
    event->setDropAction(Qt::MoveAction);
    event->accept();
    DragDrop(event->source(), pos);
    // The viewport is repainted after the handler, which may have moved or inserted items.
    viewport()->update();
}

// The width is measured in the widget's font, the same font PaintItem draws with.
int TVrkCustomListBox::TextWidth(const QString &text) const { return fontMetrics().horizontalAdvance(text); }

int TVrkCustomListBox::ComputeExtentMargin() const
{
    return (width() - viewport()->width()) * 2 + CheckWidth();
}

int TVrkCustomListBox::RowHeight() const
{
    // Owner-drawn rows take the fixed height; standard rows are as tall as the font or the tick
    // box, whichever is taller.
    if (FStyle == TListBoxStyle::lbOwnerDrawFixed)
        return FItemHeight;
    const int checkHeight = FWithChecks ? style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this) : 0;
    return std::max(fontMetrics().height(), checkHeight);
}

void TVrkCustomListBox::Relayout()
{
    // Rows are uniform, so the view caches one row size; a new extent or height needs a new layout.
    scheduleDelayedItemsLayout();
}

QRect TVrkCustomListBox::CheckRect(const QRect &itemRect) const
{
    const int side = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
    // The box sits 2 pixels from the left and is centred vertically. Example: a row 20 high and a
    // 13-pixel box put the box at top + 3.
    return {itemRect.left() + 2, itemRect.top() + (itemRect.height() - side) / 2, side, side};
}

void TVrkCustomListBox::ToggleCheck(int index)
{
    // The tick is flipped first, so ClickCheck sees the new state.
    SetItemChecked(index, !ItemChecked(index));
    ClickCheck();
}

void TVrkCustomListBox::PaintItem(QPainter &painter, const QStyleOptionViewItem &option, int index) const
{
    // Save and restore keep brush, pen, font and clip changes from leaking to other rows.
    painter.save();
    QRect rect = option.rect;
    if (FWithChecks) {
        // The tick box sits on the plain background; the item proper starts to its right.
        const QRect checkArea(rect.left(), rect.top(), CheckWidth(), rect.height());
        painter.fillRect(checkArea, option.palette.brush(QPalette::Base));
        QStyleOptionButton check;
        check.initFrom(this);
        check.rect = CheckRect(rect);
        // Only the enabled bit is taken from the item, combined with On or Off from the stored
        // tick.
        check.state = (option.state & QStyle::State_Enabled)
                      | (ItemChecked(index) ? QStyle::State_On : QStyle::State_Off);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, &painter, this);
        // The item's area starts just past the tick box, at left + CheckWidth().
        rect.setLeft(checkArea.right() + 1);
    }

    const bool selected = option.state & QStyle::State_Selected;
    // A disabled widget uses the Disabled colours; otherwise Active or Inactive follows window
    // activation.
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                               : QPalette::Inactive;
    painter.setBrush(option.palette.brush(group, selected ? QPalette::Highlight : QPalette::Base));
    painter.setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter.setFont(font());
    // The clip keeps both owner drawing and default drawing inside the item area, clear of the
    // tick box.
    painter.setClipRect(rect);

    // lbOwnerDrawFixed without a handler falls back to the default drawing.
    if (FStyle == TListBoxStyle::lbOwnerDrawFixed && OnDrawItem) {
        OnDrawItem(index, painter, rect, option.state);
    } else {
        painter.fillRect(rect, painter.brush());
        // The text is indented 2 pixels and centred vertically.
        painter.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, Text(index));
    }

    // The focus frame is drawn only while the widget itself has focus, not just when the item is
    // current.
    if ((option.state & QStyle::State_HasFocus) && hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect;
        focus.backgroundColor = painter.brush().color();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
    painter.restore();
}
