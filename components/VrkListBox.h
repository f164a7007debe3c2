// List box whose horizontal scroll range follows its widest item and whose clipped items show
// their full text as a tool tip; TVrkListBox is the class forms place.
#pragma once

#include <QListView>
#include <QStyle>

#include <functional>

class QPainter;

// Items are plain texts (with a tick each, used by TVrkCheckListBox) in a flat model: every row
// has the same height and only visible rows are painted, so lists of tens of thousands of items
// rebuild and scroll cheaply. Rebuild large lists between BeginUpdate and EndUpdate.
// Positions (ItemAtPos, ItemRect, HintAt, drag and drop) are in viewport() coordinates.
// User-interface thread only.
class TVrkCustomListBox : public QListView {
    Q_OBJECT
    Q_PROPERTY(bool UseScrollBar READ UseScrollBar WRITE SetUseScrollBar)

public:
    enum class TListBoxStyle {
        lbStandard,       // the list draws each item's text
        lbOwnerDrawFixed, // OnDrawItem draws every item; all items are ItemHeight() high
    };
    enum class TDragMode {
        dmManual,    // no drag starts from the list
        dmAutomatic, // pressing on an item and moving starts a drag of the list itself
    };

    // What a tool tip request at a point gets: the text to show (empty: none) and the area
    // outside which the tip is asked for again (empty: the whole control).
    struct HintInfo {
        QString text;
        QRect area;
    };

    using TNotifyEvent = std::function<void()>;
    // The painter comes prepared for the item's state: brush (background), pen (text colour)
    // and font; rect is the item's area right of its tick box, if it has one.
    using TDrawItemEvent =
        std::function<void(int index, QPainter &canvas, const QRect &rect, QStyle::State state)>;
    // source: the widget the drag began in (the list itself for its own items), nullptr for a
    // drag from another program. accept starts true; leaving it true lets the drop happen.
    using TDragOverEvent = std::function<void(QObject *source, const QPoint &pos, bool &accept)>;
    using TDragDropEvent = std::function<void(QObject *source, const QPoint &pos)>;

    explicit TVrkCustomListBox(QWidget *parent = nullptr);
    ~TVrkCustomListBox() override;

    // Items. Out-of-range indexes are ignored (Insert accepts 0..Count()).
    int Count() const;
    int Add(const QString &text);
    void Insert(int index, const QString &text);
    void Delete(int index);
    void Clear();
    QString Text(int index) const;
    // Takes the item out at from and puts it in at to, keeping its tick and its selection.
    void Move(int from, int to);
    // Nestable bracket: changes inside it are shown once, at the outermost EndUpdate, which
    // also clears the selection. Only item changes belong inside it.
    void BeginUpdate();
    void EndUpdate();

    // Selection. MultiSelect means extended selection (shift and control clicks).
    bool MultiSelect() const;
    void SetMultiSelect(bool value);
    // The selected item of a single-select list, the current item of a multi-select one; -1: none.
    int ItemIndex() const;
    // Single-select: makes index the selected item (out of range: none). Multi-select: moves
    // only the current item and leaves the selection as it is.
    void SetItemIndex(int index);
    bool Selected(int index) const;
    void SetSelected(int index, bool value);
    // These three act only on a multi-select list with at least one item.
    void SelectAll();
    void UnselectAll();
    void InvertSelection();

    // Horizontal scroll range: the widest item text plus a margin, kept while UseScrollBar is on.
    bool UseScrollBar() const;
    void SetUseScrollBar(bool value);
    int HorizontalExtent() const;

    // Hints. Hint() is the control's own tool tip; while it is empty, items too wide for the
    // client area show their text instead. ShowHint off shows no tip at all.
    QString Hint() const;
    void SetHint(const QString &text);
    bool ShowHint() const;
    void SetShowHint(bool value);
    HintInfo HintAt(const QPoint &pos) const;
    // The item at pos; -1 for none, or Count() for empty client area when existing is false.
    int ItemAtPos(const QPoint &pos, bool existing) const;
    QRect ItemRect(int index) const;

    TListBoxStyle Style() const;
    void SetStyle(TListBoxStyle value);
    // Height of every item in lbOwnerDrawFixed (default 16); lbStandard follows the font.
    int ItemHeight() const;
    void SetItemHeight(int value);

    TDragMode DragMode() const;
    void SetDragMode(TDragMode value);
    // What a drag over pos from source gets: OnDragOver's verdict, false without a handler.
    bool DragOver(QObject *source, const QPoint &pos);
    void DragDrop(QObject *source, const QPoint &pos);

    // Fires when the user's mouse or keyboard changes the selection or the current item.
    TNotifyEvent OnClick;
    TDrawItemEvent OnDrawItem;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;

protected:
    // withChecks: every item shows a tick box at its left (TVrkCheckListBox).
    TVrkCustomListBox(QWidget *parent, bool withChecks);

    virtual bool ShowItemHint(int index) const;
    virtual QString ItemHintText(int index) const;
    // Sets the horizontal scroll range; every change of the range passes through here.
    virtual void SetHorizontalExtent(int extent);
    virtual void Click();
    // The user toggled the tick of an item.
    virtual void ClickCheck();

    bool ItemChecked(int index) const;
    void SetItemChecked(int index, bool value);
    int CheckWidth() const;

    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    class Model;
    class Delegate;

    int TextWidth(const QString &text) const;
    int ComputeExtentMargin() const;
    int RowHeight() const;
    void Relayout();
    QRect CheckRect(const QRect &itemRect) const;
    void ToggleCheck(int index);
    void PaintItem(QPainter &painter, const QStyleOptionViewItem &option, int index) const;
    template <typename Handler> void TrackUserSelection(Handler &&handler);

    Model *FModel;
    bool FWithChecks;
    bool FUseScrollBar = true;
    int FMaxItemWidth = 0;
    int FExtentMargin = 0;
    int FHorizontalExtent = 0;
    bool FShowHint = true;
    TListBoxStyle FStyle = TListBoxStyle::lbStandard;
    int FItemHeight = 16;
    bool FSelectionTouched = false;
};

// The list box forms place; everything is inherited.
class TVrkListBox : public TVrkCustomListBox {
    Q_OBJECT

public:
    using TVrkCustomListBox::TVrkCustomListBox;
};
