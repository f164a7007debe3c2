/*
 * A tree model of the file system for Qt item views, built lazily from Node records. Each node
 * owns its children through unique_ptr, and each index carries a node as its internal pointer. A
 * "Computer" top node holds at most two starting points, "Home" and "File System", so a folder
 * under home can appear twice. A folder is read on demand, by fetchMore or by a path lookup; its
 * entries are filtered through the enum filter, sorted with ListedBefore and watched. A 100 ms
 * single-shot timer merges each burst of watcher notifications into one Refresh per affected
 * listed node. Refresh drops vanished entries, inserts new ones at their sorted rows and repaints
 * the data columns.
 */
#include "platform/widgets/explorer_model.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <utility>

// The parent pointer does not own; children does. Until listed is set, a directory is shown as
// expandable without having been read.
struct ExplorerModel::Node {
    TNamespace item;
    QString name;
    QFileInfo info;
    QString type;
    Node *parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    bool listed = false;

    // Finds its row by a linear search among its siblings, so each IndexOf costs time in
    // proportion to the folder's size. The parentless top node is row 0.
    int Row() const
    {
        if (parent == nullptr)
            return 0;
        const auto &siblings = parent->children;
        const auto found = std::find_if(siblings.begin(), siblings.end(),
                                        [this](const std::unique_ptr<Node> &n) { return n.get() == this; });
        return static_cast<int>(found - siblings.begin());
    }
};

namespace {

QString PermissionText(const QFileInfo &info)
{
    // The nine permission bits in ls order: owner, group, other, each read, write, execute.
    static const std::pair<QFileDevice::Permission, char> bits[] = {
        {QFileDevice::ReadOwner, 'r'}, {QFileDevice::WriteOwner, 'w'}, {QFileDevice::ExeOwner, 'x'},
        {QFileDevice::ReadGroup, 'r'}, {QFileDevice::WriteGroup, 'w'}, {QFileDevice::ExeGroup, 'x'},
        {QFileDevice::ReadOther, 'r'}, {QFileDevice::WriteOther, 'w'}, {QFileDevice::ExeOther, 'x'},
    };
    // A symlink is tested before isDir, so a link to a folder gets 'l'. A folder with mode 0755
    // reads "drwxr-xr-x".
    QString text(info.isSymLink() ? QLatin1Char('l') : info.isDir() ? QLatin1Char('d') : QLatin1Char('-'));
    const QFileDevice::Permissions permissions = info.permissions();
    for (const auto &[bit, letter] : bits)
        text += permissions.testFlag(bit) ? QLatin1Char(letter) : QLatin1Char('-');
    return text;
}

QString DateText(const QDateTime &when)
{
    // An invalid time, such as a birth time the file system does not record, shows as an empty
    // cell.
    return when.isValid() ? QLocale().toString(when, QLocale::ShortFormat) : QString();
}

} // namespace

ExplorerModel::ExplorerModel(QObject *parent) : QAbstractItemModel(parent)
{
    // Names in the user's order, as a file manager lists them: "Été" beside "Eagle", "b" beside
    // "B", "Trip 2" before "Trip 10".
    names.setCaseSensitivity(Qt::CaseInsensitive);
    // Numeric mode compares runs of digits by value, which puts "Trip 2" before "Trip 10".
    names.setNumericMode(true);
    connect(&watcher, &QFileSystemWatcher::directoryChanged, this, &ExplorerModel::FolderChanged);
    // A burst of changes (a run writing into a listed folder) costs one listing.
    refreshTimer.setSingleShot(true);
    refreshTimer.setInterval(100);
    connect(&refreshTimer, &QTimer::timeout, this, &ExplorerModel::RefreshChanged);
}

ExplorerModel::~ExplorerModel() = default;

void ExplorerModel::SetEnumFilter(EnumFilter replacement) { filter = std::move(replacement); }

void ExplorerModel::SetRemovalGuard(std::function<bool(const QModelIndex &node)> guard)
{
    removalGuard = std::move(guard);
}

bool ExplorerModel::Populated() const { return top != nullptr; }

void ExplorerModel::SetPopulated(bool populated)
{
    // An unchanged state does nothing, which spares the views a reset.
    if (populated == Populated())
        return;
    // The reset frees every node, so every index held by a view becomes invalid. The watched
    // folders and pending changes are cleared with them, because their nodes are gone.
    beginResetModel();
    top.reset();
    home = root = nullptr;
    if (const QStringList watched = watcher.directories(); !watched.isEmpty())
        watcher.removePaths(watched);
    changedFolders.clear();
    if (populated) {
        top = std::make_unique<Node>();
        top->name = QStringLiteral("Computer");
        top->listed = true;
        const QString homePath = QDir::cleanPath(QDir::homePath());
        const QFileInfo homeInfo(homePath);
        // Home is skipped when it is "/" itself, which would duplicate "File System", or when it
        // is not a folder.
        if (homePath != QDir::rootPath() && homeInfo.isDir()) {
            // When the filter refuses home or root, that pointer stays null, and FindPath and
            // RefreshChanged skip it.
            if (auto node = MakeNode(homeInfo, top.get()); Admit(node->item)) {
                node->name = QStringLiteral("Home");
                home = node.get();
                top->children.push_back(std::move(node));
            }
        }
        if (auto node = MakeNode(QFileInfo(QDir::rootPath()), top.get()); Admit(node->item)) {
            node->name = QStringLiteral("File System");
            root = node.get();
            top->children.push_back(std::move(node));
        }
    }
    endResetModel();
}

QModelIndex ExplorerModel::FindPath(const QString &path)
{
    // A relative path, or a model that has not been populated, yields an invalid index.
    if (!top || !QDir::isAbsolutePath(path))
        return {};
    const QString clean = QDir::cleanPath(path);
    if (home != nullptr) {
        const QString homePath = home->item.NameParseAddress();
        // Adding '/' to the prefix keeps "/home/u" from matching "/home/ux". For "/home/u/docs",
        // the part "/docs" is then walked under Home.
        if (clean == homePath || clean.startsWith(homePath + QLatin1Char('/'))) {
            if (Node *found = Walk(home, clean.mid(homePath.size())))
                return IndexOf(found);
        }
    }
    // Falls back to File System when the path lies outside home or was not found there. Walk may
    // list folders and insert rows along the way.
    if (root != nullptr) {
        if (Node *found = Walk(root, clean))
            return IndexOf(found);
    }
    return {};
}

const TNamespace *ExplorerModel::Item(const QModelIndex &index) const
{
    const Node *node = NodeOf(index);
    return node != nullptr ? &node->item : nullptr;
}

void ExplorerModel::EnsureListed(const QModelIndex &index)
{
    if (Node *node = NodeOf(index))
        List(node);
}

QModelIndex ExplorerModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column < 0 || column >= ColumnCount || row < 0)
        return {};
    // The only top-level row is the "Computer" node.
    if (!parent.isValid())
        return top && row == 0 ? createIndex(0, column, top.get()) : QModelIndex();
    const Node *node = NodeOf(parent);
    if (node == nullptr || row >= static_cast<int>(node->children.size()))
        return {};
    return createIndex(row, column, node->children[static_cast<size_t>(row)].get());
}

QModelIndex ExplorerModel::parent(const QModelIndex &child) const
{
    const Node *node = NodeOf(child);
    if (node == nullptr || node->parent == nullptr)
        return {};
    return IndexOf(node->parent);
}

int ExplorerModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return top ? 1 : 0;
    // Only column 0 has children, so other columns show no expanders.
    if (parent.column() != 0)
        return 0;
    const Node *node = NodeOf(parent);
    return node != nullptr ? static_cast<int>(node->children.size()) : 0;
}

int ExplorerModel::columnCount(const QModelIndex &) const { return ColumnCount; }

bool ExplorerModel::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return top != nullptr;
    const Node *node = NodeOf(parent);
    if (node == nullptr || parent.column() != 0)
        return false;
    // An unread directory claims children so that the view draws an expander. Once it has been
    // listed, an empty folder loses the expander.
    return node->listed ? !node->children.empty() : node->item.Directory();
}

bool ExplorerModel::canFetchMore(const QModelIndex &parent) const
{
    const Node *node = NodeOf(parent);
    // An invalid parent has no node, so fetching is refused at the top level.
    return node != nullptr && !node->listed && node->item.Directory();
}

void ExplorerModel::fetchMore(const QModelIndex &parent) { EnsureListed(parent); }

QVariant ExplorerModel::data(const QModelIndex &index, int role) const
{
    const Node *node = NodeOf(index);
    if (node == nullptr)
        return {};
    const bool fileSystem = node->item.FileSystem();
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Name:
            return node->name;
        case Size:
            // Zero decimals in the traditional format, which counts in powers of 1024: 2048 bytes
            // shows as "2 KB".
            return fileSystem && !node->item.Directory()
                       ? QLocale().formattedDataSize(node->info.size(), 0, QLocale::DataSizeTraditionalFormat)
                       : QString();
        case Type:
            return node->type;
        case Modified:
            return fileSystem ? DateText(node->info.lastModified()) : QString();
        case Attributes:
            return fileSystem ? PermissionText(node->info) : QString();
        case Accessed:
            return fileSystem ? DateText(node->info.lastRead()) : QString();
        case Created:
            return fileSystem ? DateText(node->info.birthTime()) : QString();
        case DosName:
            return QString(); // Linux has no short names
        case Path:
            return node->item.NameParseAddress();
        default:
            return {};
        }
    case Qt::ToolTipRole:
        return fileSystem ? node->item.NameParseAddress() : node->name;
    case Qt::DecorationRole:
        if (index.column() != Name)
            return {};
        if (!fileSystem)
            return icons.icon(QFileIconProvider::Computer);
        // "File System" gets a drive icon; every other file-system node gets a folder or file
        // icon.
        if (node == root)
            return icons.icon(QFileIconProvider::Drive);
        return icons.icon(node->item.Directory() ? QFileIconProvider::Folder : QFileIconProvider::File);
    case Qt::TextAlignmentRole:
        return index.column() == Size ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default:
        return {};
    }
}

QVariant ExplorerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char *const titles[ColumnCount] = {
        "Name", "Size", "Type", "Modified", "Attributes", "Accessed", "Created", "DOS Name", "Path"};
    // The titles must follow the order of the column enumerators, because a section number indexes
    // them directly.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return QString::fromLatin1(titles[section]);
}

ExplorerModel::Node *ExplorerModel::NodeOf(const QModelIndex &index) const
{
    // Checking the model keeps an index from another model from being taken as a Node.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<Node *>(index.internalPointer());
}

QModelIndex ExplorerModel::IndexOf(const Node *node) const
{
    // Indexes made here are always in column 0.
    return createIndex(node->Row(), 0, const_cast<Node *>(node));
}

bool ExplorerModel::Admit(const TNamespace &item) const
{
    // The filter may clear allow to refuse the item. Without a filter, everything is admitted.
    bool allow = true;
    if (filter)
        filter(item, allow);
    return allow;
}

std::unique_ptr<ExplorerModel::Node> ExplorerModel::MakeNode(const QFileInfo &info, Node *parent) const
{
    auto node = std::make_unique<Node>();
    node->item = TNamespace(info);
    node->name = info.fileName();
    node->info = info;
    node->parent = parent;
    // A file's type is taken from its extension only, so listing does not read file contents.
    node->type = info.isDir() ? QStringLiteral("Folder")
                              : mimeTypes.mimeTypeForFile(info, QMimeDatabase::MatchExtension).comment();
    return node;
}

void ExplorerModel::List(Node *node)
{
    if (node->listed)
        return;
    // The flag is set before the folder is read, so a file or an unreadable folder is read once
    // only. After that, only Refresh reads it again.
    node->listed = true;
    if (!node->item.Directory())
        return;
    // The check avoids adding a folder the watcher already holds.
    if (!watcher.directories().contains(node->item.NameParseAddress()))
        watcher.addPath(node->item.NameParseAddress());
    std::vector<std::unique_ptr<Node>> admitted;
    for (const QFileInfo &entry : Entries(node)) {
        auto child = MakeNode(entry, node);
        if (Admit(child->item))
            admitted.push_back(std::move(child));
    }
    // Nothing is inserted for an empty result, since a row range ending at −1 would be invalid.
    if (admitted.empty())
        return;
    std::sort(admitted.begin(), admitted.end(),
              [this](const std::unique_ptr<Node> &a, const std::unique_ptr<Node> &b) {
                  return ListedBefore(*a, *b);
              });
    // The children were empty before the first listing, so all rows go in as one block starting at
    // 0.
    beginInsertRows(IndexOf(node), 0, static_cast<int>(admitted.size()) - 1);
    node->children = std::move(admitted);
    endInsertRows();
}

ExplorerModel::Node *ExplorerModel::Child(Node *node, const QString &name)
{
    // Names are matched exactly, so case counts.
    List(node);
    for (const auto &child : node->children) {
        if (child->info.fileName() == name)
            return child.get();
    }
    if (!node->item.Directory())
        return nullptr;
    // Not listed: hidden, or made after the folder was listed.
    const QFileInfo info(QDir(node->item.NameParseAddress()).filePath(name));
    if (!info.exists())
        return nullptr;
    auto child = MakeNode(info, node);
    if (!Admit(child->item))
        return nullptr;
    Node *added = child.get();
    Insert(node, std::move(child));
    return added;
}

ExplorerModel::Node *ExplorerModel::Walk(Node *start, const QString &relative)
{
    Node *node = start;
    // Empty parts are skipped, so "/usr/lib" walks "usr" then "lib", and an empty remainder
    // returns the start node.
    for (const QString &name : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        node = Child(node, name);
        if (node == nullptr)
            return nullptr;
    }
    return node;
}

bool ExplorerModel::ListedBefore(const Node &a, const Node &b) const
{
    // Items whose Folder() is true come first, then items are ordered by type text, then by the
    // collator.
    if (a.item.Folder() != b.item.Folder())
        return a.item.Folder();
    if (const int byType = a.type.compare(b.type, Qt::CaseInsensitive); byType != 0)
        return byType < 0;
    if (const int byName = names.compare(a.name, b.name); byName != 0)
        return byName < 0;
    // The plain comparison breaks collator ties, keeping the order strict: "B" and "b" collate
    // equal, but "B" sorts first by code unit.
    return a.name < b.name;
}

int ExplorerModel::InsertionRow(const Node *parent, const Node &node) const
{
    const auto &siblings = parent->children;
    // lower_bound needs the siblings sorted by ListedBefore, which both List and Insert keep.
    const auto at = std::lower_bound(
        siblings.begin(), siblings.end(), node,
        [this](const std::unique_ptr<Node> &a, const Node &b) { return ListedBefore(*a, b); });
    return static_cast<int>(at - siblings.begin());
}

void ExplorerModel::Insert(Node *parent, std::unique_ptr<Node> child)
{
    const int row = InsertionRow(parent, *child);
    beginInsertRows(IndexOf(parent), row, row);
    parent->children.insert(parent->children.begin() + row, std::move(child));
    endInsertRows();
}

QFileInfoList ExplorerModel::Entries(const Node *node) const
{
    // No sorting is asked for here, because List and Insert order the nodes with ListedBefore.
    return QDir(node->item.NameParseAddress())
        .entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::NoSort);
}

void ExplorerModel::FolderChanged(const QString &path)
{
    // Normalizing the path lets repeated notifications for one folder merge in the set.
    changedFolders.insert(QDir::cleanPath(path));
    // A running timer is not restarted, so the refresh comes 100 ms after the first change of a
    // burst, not after the last.
    if (!refreshTimer.isActive())
        refreshTimer.start();
}

void ExplorerModel::RefreshChanged()
{
    // Swapping the set out means notifications that arrive during the refresh collect in a fresh
    // set.
    const QSet<QString> folders = std::exchange(changedFolders, {});
    for (const QString &path : folders) {
        // One folder may have two nodes: under "Home" and under "File System".
        for (Node *start : {home, root}) {
            // Only folders that have already been listed are refreshed. An unlisted folder is read
            // fresh when it is first expanded.
            if (Node *node = start != nullptr ? FindListed(start, path) : nullptr)
                Refresh(node);
        }
    }
}

ExplorerModel::Node *ExplorerModel::FindListed(Node *start, const QString &path) const
{
    const QString startPath = start->item.NameParseAddress();
    QString relative;
    if (path != startPath) {
        // The root path "/" already ends in '/', so no second slash is added.
        const QString prefix =
            startPath.endsWith(QLatin1Char('/')) ? startPath : startPath + QLatin1Char('/');
        if (!path.startsWith(prefix))
            return nullptr;
        relative = path.mid(prefix.size());
    }
    Node *node = start;
    for (const QString &name : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // Unlike Walk, this only follows existing children and never lists a folder or creates a
        // node.
        const auto found =
            std::find_if(node->children.begin(), node->children.end(),
                         [&name](const std::unique_ptr<Node> &n) { return n->info.fileName() == name; });
        if (found == node->children.end())
            return nullptr;
        node = found->get();
    }
    return node->listed ? node : nullptr;
}

void ExplorerModel::Refresh(Node *node)
{
    const QModelIndex parentIndex = IndexOf(node);
    // Going backwards keeps each erase from shifting the rows still to be visited.
    for (int row = static_cast<int>(node->children.size()) - 1; row >= 0; --row) {
        Node *child = node->children[static_cast<size_t>(row)].get();
        child->info.refresh();
        // A guard that returns true keeps the row even though its file is gone.
        if (child->info.exists() || (removalGuard && removalGuard(IndexOf(child))))
            continue;
        beginRemoveRows(parentIndex, row, row);
        node->children.erase(node->children.begin() + row);
        endRemoveRows();
    }
    // The set includes kept rows whose files have vanished, so a file with the same name
    // reappearing is not added twice.
    QSet<QString> known;
    for (const auto &child : node->children)
        known.insert(child->info.fileName());
    for (const QFileInfo &entry : Entries(node)) {
        if (known.contains(entry.fileName()))
            continue;
        if (auto child = MakeNode(entry, node); Admit(child->item))
            Insert(node, std::move(child));
    }
    // Size through the last column are repainted because the refreshed file information may change
    // sizes and dates. Name and Type are left out.
    if (!node->children.empty())
        emit dataChanged(index(0, Size, parentIndex),
                         index(static_cast<int>(node->children.size()) - 1, ColumnCount - 1, parentIndex));
}
