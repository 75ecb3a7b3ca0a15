/*
 * Chooses the one sentence a person reads when a document does not open, or opens with a
 * restriction. A failed read is judged in a fixed order: one error is passed through, then come
 * missing permission, a full disk and damage, and what matches none of these is returned as it
 * came. Permission is tested on the disk itself, the rest is read from the error's domain and
 * code. The notices for documents that did open take their names from the same shownName().
 */
#include "QVTOpenFailure.h"

#include "AccountsDocument.h"

#include "base/QVTFLogging.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "store/PersistentStoreCoordinator.h"
#include "store/StoreError.h"
#include "store/StoreFiles.h"
#include "store/StoreJournal.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

using namespace mirvo;

namespace {

// The text arrives localized and with its name filled in; this only puts it in the application's
// error domain.
Error sentence(int code, const QString &text)
{
    return Error(QString::fromLatin1(QVTAppErrorDomain), code, text);
}

bool isDamage(const Error &error)
{
    if (error.domain() == QLatin1String(kStoreErrorDomain)) {
        if (error.code() == StoreFileNotADatabase || error.code() == StoreFileNotAMirvoStore)
            return true;
        // SQLite's extended codes carry the primary code in their low byte: 779,
        // SQLITE_CORRUPT_INDEX, masks to 11, SQLITE_CORRUPT. An error without the key gives 0 and
        // matches neither code.
        const int sqlite = error.userInfo().value(QString::fromLatin1(kStoreErrorSqliteCodeKey)).toInt() & 0xff;
        return error.code() == StoreSqliteError && (sqlite == SQLITE_CORRUPT || sqlite == SQLITE_NOTADB);
    }
    // A package without its store, or with settings that can't be read, counts as damaged too.
    return error.domain() == QLatin1String(kQVTAccountsPackageErrorDomain)
        && (error.code() == QVTAccountsPackageNoStore || error.code() == QVTAccountsPackageSettingsUnreadable);
}

} // namespace

QString QVTOpenFailure::shownName(const QString &path)
{
    // Cleaning drops a trailing slash, which would leave the file name empty. The absolute path
    // gives a bare "data" its real folder to look at. Nothing here needs the file to exist.
    const QFileInfo chosen(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    // Only the direct parent is looked at: "/home/Books.mirvo/data" is shown as "Books.mirvo", but
    // a file one folder deeper keeps its own name.
    const QFileInfo folder(chosen.path());
    // A data file inside a package is the package to the person.
    if (folder.suffix().compare(QStringLiteral("mirvo"), Qt::CaseInsensitive) == 0)
        return folder.fileName();
    return chosen.fileName();
}

// Has the same code as notADocument(), so the code alone does not tell the two apart; this one
// also carries a recovery suggestion.
Error QVTOpenFailure::notFound(const QString &path)
{
    Error error = sentence(QVTAppErrorNotADocument,
                           qvtLocalizedString(QStringLiteral("The document “%1” could not be found.")).arg(shownName(path)));
    error.setUserInfoValue(QString::fromLatin1(kLocalizedRecoverySuggestionErrorKey),
                           qvtLocalizedString(QStringLiteral("It may have been moved or deleted.")));
    return error;
}

Error QVTOpenFailure::notADocument(const QString &path)
{
    return sentence(QVTAppErrorNotADocument,
                    qvtLocalizedString(QStringLiteral("“%1” is not a Mirvo document.")).arg(shownName(path)));
}

Error QVTOpenFailure::damaged(const QString &path)
{
    return sentence(QVTAppErrorDamagedDocument,
                    qvtLocalizedString(QStringLiteral("“%1” is damaged and can't be opened.")).arg(shownName(path)));
}

Error QVTOpenFailure::notReadable(const QString &path)
{
    return sentence(QVTAppErrorNotReadable,
                    qvtLocalizedString(QStringLiteral("“%1” can't be opened because you don't have permission to read it."))
                        .arg(shownName(path)));
}

Error QVTOpenFailure::diskFull(const QString &path)
{
    return sentence(QVTAppErrorDiskFull,
                    qvtLocalizedString(QStringLiteral("“%1” can't be opened because the disk holding it is full.")).arg(shownName(path)));
}

QVTOpenFailure::Reach QVTOpenFailure::reach(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    // A folder on the way that can't be entered also fails here and answers Denied. Other
    // failures, a broken symbolic link among them, answer Missing.
    if (::stat(name.constData(), &status) != 0)
        return errno == EACCES || errno == EPERM ? Reach::Denied : Reach::Missing;
    // With the effective user's rights, as the open itself will have them.
    const int wanted = S_ISDIR(status.st_mode) ? (R_OK | X_OK) : R_OK;
    // Only a refusal of rights is Denied. After any other failure the path passes as Readable, and
    // the read that follows reports its own error.
    if (::faccessat(AT_FDCWD, name.constData(), wanted, AT_EACCESS) != 0)
        return errno == EACCES || errno == EPERM ? Reach::Denied : Reach::Readable;
    return Reach::Readable;
}

// Judged by the name alone, the path's own or its folder's, whatever is on the disk.
bool QVTOpenFailure::carriesDocumentName(const QString &path)
{
    const QFileInfo chosen(path);
    return chosen.suffix().compare(QStringLiteral("mirvo"), Qt::CaseInsensitive) == 0
        || QFileInfo(chosen.path()).suffix().compare(QStringLiteral("mirvo"), Qt::CaseInsensitive) == 0;
}

Error QVTOpenFailure::forReadFailure(const QString &path, const QString &packagePath, const Error &readError)
{
    // Stands before the log and the disk checks, so this error reaches the caller untouched and
    // leaves no warning.
    if (readError.domain() == QLatin1String(QVTAccountModelErrorsDomain) && readError.code() == 4)
        return readError;
    qCWarning(qvtfLogCategory).noquote() << "couldn't open" << path << ":" << readError.domain() << readError.code()
                                         << readError.localizedDescription() << readError.localizedFailureReason();
    // What the read needs of the package: the folder, its store and its settings.
    const QString store = QVTAccountsPackage::accountsDataURLPathForPackageAtPath(packagePath);
    const QString settings = QVTAccountsPackage::settingsURLPathForPackageAtPath(packagePath);
    // Asked before the error is interpreted, since a file without read permission may fail with a
    // less telling code. A missing part is no refusal and falls through. The sentence names what
    // the person chose, not the inner file that was denied.
    for (const QString &needed : {packagePath, store, settings}) {
        if (!needed.isEmpty() && reach(needed) == Reach::Denied)
            return notReadable(path);
    }
    if (PersistentStoreCoordinator::isDiskFullError(readError))
        return diskFull(path);
    // The same damage reads differently by name: a chosen "notes.txt" is not a Mirvo document,
    // while "Books.mirvo" is damaged.
    if (isDamage(readError))
        return carriesDocumentName(path) ? damaged(path) : notADocument(path);
    return readError;
}

QString QVTOpenNotice::readOnly(const QString &packagePath, QVTReadOnlyCause cause)
{
    // Drops only the last suffix, so "Books.2024.mirvo" is named "Books.2024".
    const QString document = QFileInfo(QVTOpenFailure::shownName(packagePath)).completeBaseName();
    switch (cause) {
    case QVTReadOnlyCause::None:
        return {};
    case QVTReadOnlyCause::DiskFull:
        return qvtLocalizedString(QStringLiteral("The disk holding “%1” is full, so changes you make cannot be saved there."))
            .arg(document);
    case QVTReadOnlyCause::StoreFile:
        return qvtLocalizedString(QStringLiteral("You cannot write to “%1”, so changes you make cannot be saved.")).arg(document);
    // Leaves the switch for the sentence at the end, which also answers for a value outside the
    // listed causes.
    case QVTReadOnlyCause::Folder:
        break;
    }
    return qvtLocalizedString(QStringLiteral("You cannot write to the folder of “%1”, so changes you make cannot be saved there."))
        .arg(document);
}

QString QVTOpenNotice::journalSetAside(const QString &packagePath, const PersistentStoreCoordinator &coordinator)
{
    const QString kept = coordinator.unappliedJournalPath();
    if (kept.isEmpty())
        return {};
    const QString document = QFileInfo(QVTOpenFailure::shownName(packagePath)).completeBaseName();
    // Still at the log's own path, the journal was not moved, so there is no new name to tell.
    if (kept == StoreJournal::logPath(coordinator.storePath()))
        return qvtLocalizedString(QStringLiteral("The journal beside “%1” did not belong to it, so it was not applied.")).arg(document);
    // Both names go in with one arg() call, so a "%2" inside the document's name is not taken for
    // a placeholder.
    return qvtLocalizedString(QStringLiteral("The journal beside “%1” did not belong to it, so it was not applied and was set aside as “%2”."))
        .arg(document, QFileInfo(kept).fileName());
}
