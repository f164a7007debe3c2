// Item model of the explorer tree. A virtual top node holds the home folder and "/"; a folder's
// children are listed synchronously the first time they are needed, each admitted by the
// enumeration filter, folders first, then files by type; names in the order of the locale the
// model was made under (QLocale(): the system's). Hidden entries are not listed, but FindPath
// adds any entry that exists on its way (hidden or created since). Listed folders are watched:
// entries that appear are added (through the filter), entries that vanish are removed unless
// the removal guard keeps them.
#pragma once

#include "platform/widgets/shell_namespace.h"

#include <QAbstractItemModel>
#include <QCollator>
#include <QFileIconProvider>
#include <QFileSystemWatcher>
#include <QMimeDatabase>
#include <QSet>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class ExplorerModel : public QAbstractItemModel {
    Q_OBJECT

public:
    enum Column { Name, Size, Type, Modified, Attributes, Accessed, Created, DosName, Path, ColumnCount };

    // Asked once per child item while a folder is listed; allowAsChild starts true.
    using EnumFilter = std::function<void(const TNamespace &item, bool &allowAsChild)>;

    explicit ExplorerModel(QObject *parent = nullptr);
    ~ExplorerModel() override;

    void SetEnumFilter(EnumFilter filter);

    // Asked before a vanished entry's node is removed; true keeps it (the tree keeps the
    // selected node and its ancestors, so that no selection change comes from the disk).
    void SetRemovalGuard(std::function<bool(const QModelIndex &node)> guard);

    // Builds the top node (listing its two children) or removes every node.
    void SetPopulated(bool populated);
    bool Populated() const;

    // The node of a clean absolute path, listing folders on the way; invalid when the path
    // cannot be reached (missing, refused by the filter, or the model is empty).
    QModelIndex FindPath(const QString &path);

    // The item of a node; null for an invalid index.
    const TNamespace *Item(const QModelIndex &index) const;

    // Lists the node's children now if they were not listed yet.
    void EnsureListed(const QModelIndex &index);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Node;

    Node *NodeOf(const QModelIndex &index) const;
    QModelIndex IndexOf(const Node *node) const;
    bool Admit(const TNamespace &item) const;
    std::unique_ptr<Node> MakeNode(const QFileInfo &info, Node *parent) const;
    void List(Node *node);
    Node *Child(Node *node, const QString &name);
    Node *Walk(Node *start, const QString &relative);
    // Folders first, then by type, then by name; the exact name last for a stable order.
    bool ListedBefore(const Node &a, const Node &b) const;
    int InsertionRow(const Node *parent, const Node &node) const;
    void Insert(Node *parent, std::unique_ptr<Node> child);
    QFileInfoList Entries(const Node *node) const;
    void FolderChanged(const QString &path);
    void RefreshChanged();
    Node *FindListed(Node *start, const QString &path) const;
    void Refresh(Node *node);

    std::unique_ptr<Node> top;
    Node *home = nullptr;
    Node *root = nullptr;
    EnumFilter filter;
    std::function<bool(const QModelIndex &node)> removalGuard;
    QFileSystemWatcher watcher;
    QSet<QString> changedFolders;
    QTimer refreshTimer;
    QCollator names;
    QFileIconProvider icons;
    QMimeDatabase mimeTypes;
};
