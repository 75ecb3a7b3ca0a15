#include "QVTExportFileSaver.h"

#include "primary/QVTAccountModelErrors.h"

#include "QVTExportErrors.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace {

mirvo::Error writeError(const QString &path, const QString &why)
{
    return mirvo::Error(QString::fromLatin1(kQVTExportErrorDomain), QVTExportWriteError,
                        qvtLocalizedString(QStringLiteral("The file \u201C%1\u201D could not be saved: %2"))
                            .arg(QFileInfo(path).fileName(), why));
}

} // namespace

bool QVTExportFileSaver::saveData(const QByteArray &data, const QString &path, mirvo::Error *error)
{
    if (path.isEmpty() || QFileInfo(path).isDir()) {
        if (error)
            *error = writeError(path, QStringLiteral("it is a folder"));
        return false;
    }
    QSaveFile file(path);
    // Never write straight into the target: a failed write must not leave half a file.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = writeError(path, file.errorString());
        return false;
    }
    if (file.write(data) != data.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        file.commit();
        if (error)
            *error = writeError(path, why);
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = writeError(path, file.errorString());
        return false;
    }
    return true;
}

bool QVTExportFileSaver::saveString(const QString &text, const QString &path, qint64 *bytes, mirvo::Error *error)
{
    const QByteArray data = text.toUtf8();
    if (!saveData(data, path, error))
        return false;
    if (bytes)
        *bytes = data.size();
    return true;
}

QString QVTExportFileSaver::makePrivateTemporaryFolder(mirvo::Error *error)
{
    // One folder per user, kept between calls: made with mode 0700, and an
    // existing one used only when it is a real folder of this user that
    // nobody else may enter (never a link someone else planted).
    const QString fixed = QDir(QDir::tempPath()).filePath(QStringLiteral("mirvo-export-%1").arg(::getuid()));
    const QByteArray fixedPath = QFile::encodeName(fixed);
    if (::mkdir(fixedPath.constData(), 0700) == 0 || errno == EEXIST) {
        struct stat info {};
        if (::lstat(fixedPath.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid()
            && (info.st_mode & 0077) == 0)
            return fixed;
    }
    // Taken by someone else: a fresh folder with a name nobody can guess.
    QTemporaryDir folder(QDir(QDir::tempPath()).filePath(QStringLiteral("mirvo-export-XXXXXX")));
    if (!folder.isValid()) {
        if (error)
            *error = mirvo::Error(QString::fromLatin1(kQVTExportErrorDomain), QVTExportWriteError,
                                  qvtLocalizedString(QStringLiteral("No private folder could be made: %1")).arg(folder.errorString()));
        return QString();
    }
    folder.setAutoRemove(false);
    return folder.path();
}
