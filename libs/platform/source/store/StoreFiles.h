#pragma once

#include <QString>

#include <sys/types.h>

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

// Where a file that is open now lies, however its folder was moved or
// renamed since: the folder is held open (a descriptor of the folder
// itself, never of the file, so no lock on the file is touched) and the
// file known by its device and inode. The kernel keeps the folder's path
// up to date; a folder deleted, or a disk unmounted, leaves none.
class FileWhereabouts
{
public:
    enum class Place { Here, Moved, Gone };

    FileWhereabouts() = default;
    ~FileWhereabouts();
    FileWhereabouts(const FileWhereabouts &) = delete;
    FileWhereabouts &operator=(const FileWhereabouts &) = delete;

    // Notes the file at `path` as it is now; false (and nothing held) when
    // it is not there.
    bool note(const QString &path);
    void clear();
    bool isNoted() const { return m_folder >= 0; }
    // Whether the file is still at `path`, at another path (`*movedTo`), or
    // no longer at any path this process can reach.
    Place placeOf(const QString &path, QString *movedTo) const;

private:
    bool isTheFile(const QString &path) const;

    int m_folder = -1;
    QString m_name;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};

} // namespace mirvo
