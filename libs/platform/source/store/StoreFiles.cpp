/*
 * Handles files for a store on Linux: flushing, removing, testing access, looking for held locks,
 * and following a file whose folder moves. Files are recognised by device and inode, both in the
 * kernel's lock list and in FileWhereabouts. There note() must succeed first; placeOf() then
 * compares what it recorded with what a path holds now.
 */
#include "store/StoreFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

namespace mirvo {

bool syncPath(const QString &path, bool directory)
{
    // A folder cannot be opened for writing, so it is opened read-only; a file this process may
    // not write gives false here.
    const int fd = ::open(QFile::encodeName(path).constData(), directory ? O_RDONLY | O_DIRECTORY : O_RDWR);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void removeWithCompanions(const QString &path)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

bool mayWrite(const QString &path)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

bool isStoreInUse(const QString &storePath)
{
    struct stat sharedMemory {};
    if (::stat(QFile::encodeName(storePath + QLatin1String("-shm")).constData(), &sharedMemory) != 0)
        return false; // no connection runs without it
    FILE *locks = std::fopen("/proc/locks", "re");
    if (!locks)
        return true;
    // "1: POSIX  ADVISORY  READ 4242 00:2d:1234 128 128": the file is major:minor:inode.
    char line[256];
    bool held = false;
    while (!held && std::fgets(line, sizeof line, locks)) {
        // Major and minor are read as hex, the inode as decimal: 00:2d:1234 gives 0, 45 and 1234.
        // The lock's kind and byte range are not compared.
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        char kind[16], mode[16], access[16];
        long pid = 0;
        // A waiting lock's line has "->" after its number; it holds nothing.
        if (std::sscanf(line, "%*d: %15s %15s %15s %ld %x:%x:%llu", kind, mode, access, &pid, &major, &minor, &inode) == 7)
            held = major == ::major(sharedMemory.st_dev) && minor == ::minor(sharedMemory.st_dev) && inode == sharedMemory.st_ino;
    }
    std::fclose(locks);
    return held;
}

FileWhereabouts::~FileWhereabouts()
{
    clear();
}

void FileWhereabouts::clear()
{
    if (m_folder >= 0)
        ::close(m_folder);
    m_folder = -1;
    m_name.clear();
}

bool FileWhereabouts::note(const QString &path)
{
    // Dropping the earlier folder first makes isNoted() false if a step below fails.
    clear();
    const QFileInfo info(path);
    struct stat file {};
    if (::stat(QFile::encodeName(info.absoluteFilePath()).constData(), &file) != 0)
        return false;
    m_folder = ::open(QFile::encodeName(info.absolutePath()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0)
        return false;
    m_name = info.fileName();
    m_device = file.st_dev;
    m_inode = file.st_ino;
    return true;
}

bool FileWhereabouts::isTheFile(const QString &path) const
{
    struct stat file {};
    // Inode numbers are unique only within one device, so both must match.
    return ::stat(QFile::encodeName(path).constData(), &file) == 0 && file.st_dev == m_device && file.st_ino == m_inode;
}

FileWhereabouts::Place FileWhereabouts::placeOf(const QString &path, QString *movedTo) const
{
    // Here is also the answer when nothing is noted; isNoted() tells the two apart.
    if (m_folder < 0 || isTheFile(path))
        return Place::Here;
    // The folder's path as the kernel knows it now: a folder removed reads
    // "… (deleted)", and one on a disk detached lies outside this tree,
    // where the file is not found by its inode.
    char target[PATH_MAX + 1];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(m_folder);
    const ssize_t length = ::readlink(link.constData(), target, PATH_MAX);
    if (length <= 0)
        return Place::Gone;
    const QString folder = QFile::decodeName(QByteArray(target, int(length)));
    const QString candidate = QDir(folder).filePath(m_name);
    // With the folder moved from /a to /b and s.db noted, /b/s.db is tried. No other name is, so a
    // file renamed inside its folder counts as Gone.
    if (!folder.startsWith(QLatin1Char('/')) || !isTheFile(candidate))
        return Place::Gone;
    if (movedTo)
        *movedTo = candidate;
    return Place::Moved;
}

} // namespace mirvo
