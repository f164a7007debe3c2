// Explorer tree: folders and files below a virtual top node ("Computer") that holds the home
// folder ("Home") and "/" ("File System"). Folders are listed synchronously when first
// expanded or browsed through; OnEnumFolder decides which items get a node. Nodes are the
// model indexes of the tree (column 0); a node's Parent is QModelIndex::parent(), invalid
// above the top node. An index is good until the tree changes (BrowseTo may add a node, and
// SetActive(false) removes all, and listed folders follow the disk); keep a
// QPersistentModelIndex across such calls. A vanished entry keeps its node while it is, or
// holds, the selection. Single selection.
#pragma once

#include "platform/widgets/explorer_model.h"
#include "platform/widgets/shell_namespace.h"

#include <QPersistentModelIndex>
#include <QStringList>
#include <QTreeView>

class TVirtualExplorerTreeview : public QTreeView {
    Q_OBJECT

public:
    using EnumFolderHandler = ExplorerModel::EnumFilter;

    explicit TVirtualExplorerTreeview(QWidget *parent = nullptr);

    // Set true: the tree fills from its root; set false: it empties. Starts false.
    bool Active() const;
    void SetActive(bool active);

    // Asked once per child item while a folder is listed. Set it before the tree is active.
    void SetOnEnumFolder(EnumFolderHandler handler);

    // Finds the node of an absolute path ("/" or without a trailing "/"; one is tolerated).
    // Returns false and changes nothing when the path cannot be reached (missing, refused by
    // OnEnumFolder, relative, or the tree inactive). Otherwise shows the node, after
    // collapsing the tree when collapseFirst, expands it when expand, focuses the tree when
    // setFocus, and selects it when select (which fires OnChange before BrowseTo returns).
    bool BrowseTo(const QString &path, bool expand, bool collapseFirst, bool setFocus, bool select);

    // Full paths of the selected items that are file-system objects (files and folders).
    QStringList GetSelectedFiles() const;
    // The first selected node, or an invalid index for none.
    QModelIndex GetFirstSelected() const;
    // The node the last click was released on, or an invalid index when it hit none.
    QModelIndex GetClickedNode() const;
    // The item of a node; false when the node is none or has no item.
    bool ValidateNamespace(const QModelIndex &node, TNamespace &item) const;

    ExplorerModel *Model() const;

signals:
    // The selection changed, by the user or by BrowseTo; emitted synchronously.
    void OnChange();
    // The user clicked the tree (after a click's selection change).
    void OnClick();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ExplorerModel *explorer;
    QPersistentModelIndex lastSelected;
    QPersistentModelIndex lastClicked;
};
