#pragma once

#include <QString>

namespace mirvo {

// What replacing a store file by a copy needs of the file system.

// fsync of a file (opened for writing) or of a folder (its entries).
bool syncPath(const QString &path, bool directory);
// Removes a store file with its log, shared-memory and journal files.
void removeWithCompanions(const QString &path);
// Whether this process may write the file, or make and remove files in the
// folder, now: with its effective rights, as the write itself will have
// them. False with errno set (ENOENT for a path that is not there).
bool mayWrite(const QString &path);
// Whether any connection, of this process or another, has the store open
// in WAL mode now: SQLite holds a lock on its shared-memory file for as long
// as one does. Read from the kernel's list of locks, so no file of the
// store is opened (closing one would drop this process's own locks on it).
// True when that cannot be told.
bool isStoreInUse(const QString &storePath);

} // namespace mirvo
