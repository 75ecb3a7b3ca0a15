/*
 * Carries out the atomic write as a fixed sequence of system calls, each of which must succeed
 * before the next. A small guard object owns the descriptor and the temporary name from the moment
 * they exist, so an early return cleans up by itself. The guard lets go of the name only after the
 * rename.
 */
#include "archive/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mirvo {

namespace {

Error systemError(int code, const QString &what, const QString &path)
{
    return Error(QString::fromLatin1(kFileWriteErrorDomain), code,
                 QStringLiteral("%1 \"%2\" failed: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(code))));
}

// Closes the descriptor and removes the temporary file unless released.
class TemporaryFile
{
public:
    TemporaryFile(int fd, QByteArray path) : m_fd(fd), m_path(std::move(path)) {}
    ~TemporaryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_path.isEmpty())
            ::unlink(m_path.constData());
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    int fd() const { return m_fd; }
    const QByteArray &path() const { return m_path; }
    // The descriptor is forgotten even when closing fails, so the destructor cannot close the same
    // number a second time.
    int close()
    {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }
    // An empty path tells the destructor that there is nothing to remove.
    void keep() { m_path.clear(); }

private:
    int m_fd;
    QByteArray m_path;
};

} // namespace

bool writeFileAtomically(const QString &path, const QByteArray &bytes, Error *error)
{
    const QFileInfo target(path);
    const QByteArray targetPath = QFile::encodeName(target.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(target.absolutePath());
    // The temporary file sits beside the target because rename cannot cross file systems. For
    // out.qif the pattern is ".out.qif.XXXXXX", and mkstemp fills in the X part in place.
    QByteArray pattern = folder + '/' + '.' + QFile::encodeName(target.fileName()) + ".XXXXXX";

    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        setError(error, systemError(errno, QStringLiteral("Creating a temporary file beside"), path));
        return false;
    }
    TemporaryFile temporary(fd, pattern);

    // mkstemp makes the file private; give it the mode the target had, or
    // the usual mode of a new file.
    struct stat existing;
    mode_t mode;
    if (::stat(targetPath.constData(), &existing) == 0) {
        // The mask keeps the permission bits with setuid, setgid and sticky, and drops the file
        // type.
        mode = existing.st_mode & 07777;
    } else {
        // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives
        // mode 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) {
        setError(error, systemError(errno, QStringLiteral("Setting the permissions of the file for"), path));
        return false;
    }

    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // A call may take fewer bytes than offered; the loop then goes on with the rest.
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            setError(error, systemError(errno, QStringLiteral("Writing"), path));
            return false;
        }
        data += written;
        left -= written;
    }
    // The content must reach the disk before the rename, or a crash could leave the new name on
    // incomplete data.
    if (::fsync(fd) != 0) {
        setError(error, systemError(errno, QStringLiteral("Flushing"), path));
        return false;
    }
    if (temporary.close() != 0) {
        setError(error, systemError(errno, QStringLiteral("Closing"), path));
        return false;
    }
    if (::rename(temporary.path().constData(), targetPath.constData()) != 0) {
        setError(error, systemError(errno, QStringLiteral("Replacing"), path));
        return false;
    }
    temporary.keep();

    // The rename is durable only once the folder's entry is on disk.
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        const int synced = ::fsync(folderFd);
        // Saved now because the close below may change errno.
        const int code = errno;
        ::close(folderFd);
        // EINVAL means the file system cannot flush folders, which does not count as a failure.
        if (synced != 0 && code != EINVAL) {
            setError(error, systemError(code, QStringLiteral("Flushing the folder of"), path));
            return false;
        }
    }
    return true;
}

} // namespace mirvo
