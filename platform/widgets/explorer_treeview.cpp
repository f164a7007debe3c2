/*
 * A tree view over an ExplorerModel that it creates and parents to itself, so the model goes when
 * the view does. The constructor sets up single-row selection and the starting columns. It turns
 * the selection model's signal into OnChange, emitted only when the first selected node differs
 * from the last one seen. It also hands the model a removal guard that spares the selected node
 * and its ancestors. BrowseTo resolves a path through FindPath before it touches the view, then
 * expands, scrolls, focuses and selects. lastSelected and lastClicked are persistent indexes, so
 * they keep following their nodes as the model inserts and removes rows around them.
 */
#include "platform/widgets/explorer_treeview.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>

TVirtualExplorerTreeview::TVirtualExplorerTreeview(QWidget *parent)
    : QTreeView(parent), explorer(new ExplorerModel(this))
{
    setModel(explorer);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setUniformRowHeights(true);
    header()->setSectionsMovable(true);
    header()->setStretchLastSection(false);
    // Every column, hidden ones included, starts 200 pixels wide, so a column shown later also
    // comes up at that width.
    for (int column = 0; column < ExplorerModel::ColumnCount; ++column)
        header()->resizeSection(column, 200);
    // Accessed, Created, DosName and Path start hidden; the loop counts on these being the last
    // entries before ColumnCount in the model's Column enum.
    for (int column = ExplorerModel::Accessed; column < ExplorerModel::ColumnCount; ++column)
        header()->setSectionHidden(column, true);
    // The selection model also reports rows moving under an unchanged selection (rows added
    // or removed above it); only a different selected node is a change.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // lastSelected is a QPersistentModelIndex, so it still names the same node after rows move
        // above it; the equality test therefore drops signals that only report moved rows.
        const QModelIndex now = GetFirstSelected();
        if (now == lastSelected)
            return;
        lastSelected = now;
        emit OnChange();
    });
    // A folder deleted on disk must not change the selection: only the user and BrowseTo do.
    explorer->SetRemovalGuard([this](const QModelIndex &node) {
        // selectedRows yields column-0 indexes, and the walk climbs from each of them through
        // every parent to the invalid index above the top node, so the guard answers true only for
        // a column-0 node that is the selection or one of its ancestors.
        for (QModelIndex selected : selectionModel()->selectedRows()) {
            for (; selected.isValid(); selected = selected.parent()) {
                if (selected == node)
                    return true;
            }
        }
        return false;
    });
}

bool TVirtualExplorerTreeview::Active() const { return explorer->Populated(); }

void TVirtualExplorerTreeview::SetActive(bool active)
{
    // SetPopulated(true) builds the top node with its two children; false removes every node, so
    // any node index held outside the view stops being usable.
    explorer->SetPopulated(active);
    if (active)
        expand(explorer->index(0, 0));
}

void TVirtualExplorerTreeview::SetOnEnumFolder(EnumFolderHandler handler)
{
    explorer->SetEnumFilter(std::move(handler));
}

bool TVirtualExplorerTreeview::BrowseTo(const QString &path, bool expandTarget, bool collapseFirst,
                                        bool focus, bool select)
{
    // FindPath is the only step that can fail, and it runs before collapsing, expanding, focusing
    // or selecting, so a false return leaves those untouched even though folders on the way may
    // have been listed.
    const QModelIndex target = explorer->FindPath(path);
    if (!target.isValid())
        return false;
    // Collapsing comes after the target is known, so the ancestors expanded next are the only open
    // branches.
    if (collapseFirst)
        collapseAll();
    // Ancestors are expanded from the target's parent upward; the loop ends at the invalid parent
    // above the top node.
    for (QModelIndex above = target.parent(); above.isValid(); above = above.parent())
        expand(above);
    if (expandTarget) {
        // The target's children are listed synchronously before expand, so the view has its rows
        // at once.
        explorer->EnsureListed(target);
        expand(target);
    }
    scrollTo(target);
    if (focus)
        setFocus(Qt::OtherFocusReason);
    // ClearAndSelect with Rows emits selectionChanged synchronously, so the constructor's handler
    // fires OnChange before BrowseTo returns, unless the target already was the selected node.
    if (select)
        selectionModel()->setCurrentIndex(target,
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return true;
}

QStringList TVirtualExplorerTreeview::GetSelectedFiles() const
{
    QStringList files;
    // The virtual top node is skipped through FileSystem(), and with single selection the list
    // holds at most one path.
    for (const QModelIndex &node : selectionModel()->selectedRows()) {
        const TNamespace *item = explorer->Item(node);
        if (item != nullptr && item->FileSystem())
            files << item->NameParseAddress();
    }
    return files;
}

QModelIndex TVirtualExplorerTreeview::GetFirstSelected() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? QModelIndex() : rows.first();
}

QModelIndex TVirtualExplorerTreeview::GetClickedNode() const { return lastClicked; }

// The item is copied into the caller's object; on false that object is left as it was.
bool TVirtualExplorerTreeview::ValidateNamespace(const QModelIndex &node, TNamespace &item) const
{
    const TNamespace *found = explorer->Item(node);
    if (found == nullptr)
        return false;
    item = *found;
    return true;
}

ExplorerModel *TVirtualExplorerTreeview::Model() const { return explorer; }

void TVirtualExplorerTreeview::mouseReleaseEvent(QMouseEvent *event)
{
    // The base handler runs first, so a click's selection change, and with it OnChange, comes
    // before OnClick.
    QTreeView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // indexAt gives an invalid index over empty space, and siblingAtColumn keeps it invalid; a
    // click on any column records the node's column-0 index.
    lastClicked = indexAt(event->position().toPoint()).siblingAtColumn(0);
    emit OnClick();
}
