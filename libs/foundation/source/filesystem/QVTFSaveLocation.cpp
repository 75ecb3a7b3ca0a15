/*
 * Compares paths by the file system object they lead to, not by their text. Each path is resolved
 * with stat to a device and inode pair, and two paths are equivalent when both pairs match. The
 * ancestor test repeats that comparison while it shortens the second path one component at a time.
 * Failed reads are turned into an error that carries the path and the underlying POSIX error.
 */
#include "QVTFSaveLocation.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace {

// The error codes and keys a file read failure carries, as the document
// layer reports them elsewhere.
constexpr auto kCocoaErrorDomain = "NSCocoaErrorDomain";
constexpr auto kPosixErrorDomain = "NSPOSIXErrorDomain";
constexpr auto kFilePathErrorKey = "NSFilePath";
constexpr int kFileReadUnknownError = 256;
constexpr int kFileReadNoPermissionError = 257;
constexpr int kFileReadNoSuchFileError = 260;

struct FileIdentity
{
    dev_t device = 0;
    ino_t node = 0;
};

mirvo::Error readError(const QString &path, int posixError)
{
    int code = kFileReadUnknownError;
    // ENOTDIR arises when a component before the last is not a folder, as in "/notes.txt/a", so
    // nothing can exist at that path either.
    if (posixError == ENOENT || posixError == ENOTDIR)
        code = kFileReadNoSuchFileError;
    else if (posixError == EACCES || posixError == EPERM)
        code = kFileReadNoPermissionError;

    const mirvo::Error underlying(QString::fromLatin1(kPosixErrorDomain), posixError,
                                  QString::fromLocal8Bit(std::strerror(posixError)));
    QVariantMap userInfo;
    userInfo.insert(QString::fromLatin1(kFilePathErrorKey), path);
    userInfo.insert(QString::fromLatin1(mirvo::kUnderlyingErrorKey), QVariant::fromValue(underlying));
    userInfo.insert(QString::fromLatin1(mirvo::kLocalizedDescriptionKey),
                    QStringLiteral("The file \u201C%1\u201D couldn\u2019t be examined.").arg(path));
    return mirvo::Error(QString::fromLatin1(kCocoaErrorDomain), code, userInfo);
}

// Follows symbolic links, so links and the objects they point to compare equal.
bool identityOfPath(const QString &path, FileIdentity *identity, mirvo::Error *error)
{
    if (path.isEmpty()) {
        *error = readError(path, ENOENT);
        return false;
    }
    const QByteArray encoded = QFile::encodeName(path);
    if (encoded.contains('\0')) {
        // A path with an embedded NUL would name a different file to the kernel.
        *error = readError(path, ENOENT);
        return false;
    }
    struct stat info;
    // errno is passed on directly as an argument, so the string and map work inside readError
    // can't change it first.
    if (::stat(encoded.constData(), &info) != 0) {
        *error = readError(path, errno);
        return false;
    }
    identity->device = info.st_dev;
    identity->node = info.st_ino;
    *error = mirvo::Error();
    return true;
}

} // namespace

bool qvtfIsPathEquivalentToPath(const QString &path, const QString &otherPath, mirvo::Error *error)
{
    FileIdentity other;
    mirvo::Error readFailure;
    // The second path is examined first. If that fails, the first one is not looked at, and the
    // error describes the second path.
    if (!identityOfPath(otherPath, &other, &readFailure)) {
        mirvo::setError(error, readFailure);
        return false;
    }
    FileIdentity first;
    // A successful read resets readFailure to an empty error, so what is handed to the caller next
    // reflects this read alone.
    const bool readFirst = identityOfPath(path, &first, &readFailure);
    mirvo::setError(error, readFailure);
    // Inode numbers are unique only within one device, so both fields must match.
    return readFirst && first.device == other.device && first.node == other.node;
}

// Starts with otherPath itself, so a path counts as its own ancestor. A candidate that can't be
// examined, such as a file not yet created, is no match, and the walk goes on with its parent. For
// "/a/b/c" the candidates are "/a/b/c", "/a/b" and "/a"; the loop ends on reaching "/" without
// comparing it.
bool qvtfIsPathAnsestorOfPath(const QString &path, const QString &otherPath, mirvo::Error *error)
{
    QString candidate = otherPath;
    while (!candidate.isEmpty() && candidate != QLatin1String("/")) {
        mirvo::Error testError;
        if (qvtfIsPathEquivalentToPath(path, candidate, &testError)) {
            mirvo::setError(error, testError);
            return true;
        }
        const QString parent = qvtfPathByDeletingLastPathComponent(candidate);
        if (parent == candidate)
            break;
        candidate = parent;
    }
    return false;
}

// Works on the text alone, without touching the disk. "/a/b//" gives "/a", "/a" gives "/", and "a"
// gives a null string, which ends the walk in qvtfIsPathAnsestorOfPath.
QString qvtfPathByDeletingLastPathComponent(const QString &path)
{
    qsizetype end = path.size();
    // Stops at one character, so a path made up of slashes alone shrinks to "/" and is caught by
    // the next test.
    while (end > 1 && path.at(end - 1) == QLatin1Char('/'))
        --end;
    if (end == 1 && path.at(0) == QLatin1Char('/'))
        return QStringLiteral("/");
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), end - 1);
    if (slash < 0)
        return QString();
    qsizetype parentEnd = slash;
    // Drops repeated separators before the removed component: "/a//b" gives "/a", not "/a/".
    while (parentEnd > 0 && path.at(parentEnd - 1) == QLatin1Char('/'))
        --parentEnd;
    if (parentEnd == 0)
        return QStringLiteral("/");
    return path.left(parentEnd);
}
