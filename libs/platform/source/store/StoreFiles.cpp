#include "store/StoreFiles.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>

namespace mirvo {

bool syncPath(const QString &path, bool directory)
{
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

} // namespace mirvo
