// Replaces a file only once its new contents are wholly on disk, for the settings and project savers.
#pragma once

#include <functional>
#include <string>

#include "kelp/code/xml_ofstream.h"

// Has `write` fill a temporary file beside `path`, then renames it over `path` once every
// write, the close and the sync to disk succeeded. False when the file could not be saved:
// `path` is then as it was and no temporary file is left. An existing file that this process
// may not write to, or that is no regular file, is refused the way an open for writing would
// refuse it. A symbolic link is followed: the file it points to is replaced, the link stays.
// The old file's permission bits are kept. Exceptions from `write` pass through, after the
// temporary file was removed.
bool ReplaceFileSafely(const std::string &path, const std::function<void(kelp::xml_ofstream &)> &write);

// The same for contents of any kind: `fill` writes the whole temporary file whose name it is
// given (it exists, empty) and answers whether every byte reached it.
bool ReplaceFileWith(const std::string &path, const std::function<bool(const std::string &temporaryPath)> &fill);
