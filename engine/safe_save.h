// Replaces a file only once its new contents are wholly on disk: the settings and project savers
// keep the file they replace (its links, owner and mode), the album's outputs are new files.
#pragma once

#include <functional>
#include <string>

#include "kelp/code/xml_ofstream.h"

// Saves the file at `path` as a plain open for writing would, but safely: `write` fills a
// temporary file beside it, which is renamed over the file once every write, the close and the
// sync to disk succeeded; owner, group and permission bits of the old file are kept. Where no
// such replace can be done (a folder this user may not write, another user's file, a name too
// long to extend, a file with other hard links) the file is written in place, its old contents
// held in memory and put back when the write fails. False when the file could not be saved:
// it is then as it was, no temporary file is left, and errno says why. An existing file that this process may
// not write to, or that is no regular file, is refused the way an open for writing would refuse
// it. Links are followed: the file they lead to is written, even one that does not exist yet,
// and a loop of links (a link to itself) fails. Exceptions from `write` pass through, after
// the old state was restored.
bool ReplaceFileSafely(const std::string &path, const std::function<void(kelp::xml_ofstream &)> &write);

// The same for contents of any kind: `fill` writes the whole file whose name it is given (it
// exists: the temporary file, or the file itself when it is written in place; the fill
// truncates it) and answers whether every byte reached it.
bool ReplaceFileWith(const std::string &path, const std::function<bool(const std::string &name)> &fill);

// Writes the file at `path` as a new file of its folder: `fill` writes a temporary file beside it
// (its name is given; the fill truncates it) and answers whether every byte reached it; the
// temporary file is then renamed over `path`. A link at `path` is so replaced by the file, and
// whatever it leads to is left untouched, as is any other name of a file with several hard links.
// False, `path` as it was and no temporary file left, when the fill fails or when a folder, FIFO,
// device or socket holds the name: nothing is ever opened there.
bool WriteNewFile(const std::string &path, const std::function<bool(const std::string &name)> &fill);
