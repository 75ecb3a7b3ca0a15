#pragma once

// Tests of what a person may not write run as root, who writes through any
// permission: they check first that they really are refused.

#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace testsupport {

// Whether this process is refused a new file in the folder, as a person
// without the right to write it is.
inline bool refusedToWriteIn(const QString &folder)
{
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".written-by-root")));
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0600);
    if (fd >= 0) {
        ::close(fd);
        ::unlink(path.constData());
        return false;
    }
    return errno == EACCES;
}

} // namespace testsupport
