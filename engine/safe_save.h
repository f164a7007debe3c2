// Replaces a file only once its new contents are wholly written. The settings and project savers
// keep the file they replace (its links, owner and mode) and sync it to disk first; the album's
// outputs are new files, renamed into place once written and closed, without a sync.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <sys/stat.h>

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

// The same for contents of any kind: `fill` writes the whole file through the descriptor it is
// given (open for writing on an empty file: the temporary file, or the file itself when it is
// written in place, which may happen after a temporary file was written but not renamed) and
// answers whether every byte reached it. The fill opens no file by name and does not close the
// descriptor, so a link put in the temporary file's place meanwhile is never written through;
// nor does it take the file's name (a later save would follow it): the save then fails with
// EEXIST. The same holds for the temporary file of WriteNewFile.
bool ReplaceFileWith(const std::string &path, const std::function<bool(int fd)> &fill);

// Writes the file at `path` as a new file of its folder: `fill` writes the whole file through the
// descriptor it is given, that of a new, empty temporary file beside `path` (the fill neither
// closes it nor opens any file by name, so a link put in the temporary file's place meanwhile
// leads nowhere), and answers whether every byte reached it; the temporary file is then closed
// and renamed over `path`. A link at `path` is so replaced by the file, and whatever it leads to
// is left untouched, as is any other name of a file with several hard links. False, `path` as it
// was and no temporary file left, when the fill or the close fails or when a folder, FIFO, device
// or socket holds the name (EISDIR, EEXIST): nothing is ever opened there. errno says why. Not
// synced to disk.
bool WriteNewFile(const std::string &path, const std::function<bool(int fd)> &fill);

// The name of a temporary file beside `target`, the attempt-th: another attempt gives another
// name when one is taken.
std::string TemporaryNameBeside(const std::string &target, int attempt);

// Renames `name` over `target` only while `name` still leads to the file `held` describes (by
// device and inode; the caller holds that file open, so that its number is not given to another
// file meanwhile), so that something put in its place (a link) does not take the target's name;
// one put there between that look and the rename is removed from the target again, so that no
// later save follows it. False with EEXIST in both cases: the target does not hold the file.
// `name` is emptied once the rename is done.
bool RenameHeldFile(std::string &name, const std::string &target, const struct stat &held);

// Writes all of `bytes` through the descriptor at its offset, again after a short write or a
// signal; false when a write fails (errno says why).
bool WriteWhole(int fd, std::string_view bytes);
