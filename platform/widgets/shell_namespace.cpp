/*
 * An item built from a QFileInfo takes its cleaned absolute path and whether it is a directory;
 * only the default-constructed top item has fileSystem false.
 */
#include "platform/widgets/shell_namespace.h"

#include <QDir>

TNamespace::TNamespace(const QFileInfo &info)
    : path(QDir::cleanPath(info.absoluteFilePath())), directory(info.isDir()), fileSystem(true)
{}

// The virtual top node counts as a folder without being a directory.
bool TNamespace::Folder() const { return directory || !fileSystem; }

bool TNamespace::Directory() const { return directory; }

bool TNamespace::FileSystem() const { return fileSystem; }

QString TNamespace::NameParseAddress() const { return path; }
