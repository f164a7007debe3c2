// The item of one node of the explorer tree: a file-system object, or the virtual top node,
// which is a folder of the tree but no file-system object and has no path.
#pragma once

#include <QFileInfo>
#include <QString>

class TNamespace {
public:
    // The virtual top node.
    TNamespace() = default;
    // A file or folder; a link to a folder counts as a folder.
    explicit TNamespace(const QFileInfo &info);

    // A folder of the tree: a directory, or the virtual top node.
    bool Folder() const;
    // A file-system directory.
    bool Directory() const;
    // A file-system object (file or directory); false only for the virtual top node.
    bool FileSystem() const;
    // The full path, without a trailing "/" except for "/" itself; empty for the virtual top.
    QString NameParseAddress() const;

private:
    QString path;
    bool directory = false;
    bool fileSystem = false;
};
