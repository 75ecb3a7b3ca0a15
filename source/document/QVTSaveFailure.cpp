/*
 * Turns the error of a failed save into a cause, and the cause into a sentence for the document's
 * box. forPresentation runs the whole path: causeOf reads domain and code, then lets the folder on
 * disk refine the result, and sentence words it, while the technical text goes to the log and the
 * details. The saved-path key in the user info marks an error as coming from a save; without it
 * only a store conflict counts. Nothing is kept between calls, but the same error can get another
 * cause once the folder has changed.
 */
#include "QVTSaveFailure.h"

#include "archive/AtomicFile.h"
#include "base/QVTFLogging.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "store/StoreError.h"
#include "store/StoreFiles.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>

using namespace mirvo;

namespace {

QVTSaveFailure::Cause causeOfSqlite(int extended)
{
    // Extended SQLite codes keep the primary code in their low byte, so masking covers every
    // variant: SQLITE_IOERR_WRITE is 778, and 778 & 0xff is 10, SQLITE_IOERR.
    switch (extended & 0xff) {
    case SQLITE_FULL:
        return QVTSaveFailure::Cause::DiskFull;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QVTSaveFailure::Cause::NotWritable;
    case SQLITE_IOERR:
        return QVTSaveFailure::Cause::DiskError;
    default:
        return QVTSaveFailure::Cause::Other;
    }
}

QVTSaveFailure::Cause causeOfFile(int code)
{
    switch (code) {
    // A used-up quota counts as a full disk: to the person saving, the remedy is the same.
    case ENOSPC:
    case EDQUOT:
        return QVTSaveFailure::Cause::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
        return QVTSaveFailure::Cause::NotWritable;
    case ENOENT: // where the folder was, once the folder is looked at
        return QVTSaveFailure::Cause::Other;
    case EIO:
        return QVTSaveFailure::Cause::DiskError;
    default:
        return QVTSaveFailure::Cause::Other;
    }
}

// The text of the error and of what lies under it, for the details and the log.
QString technicalText(const Error &error)
{
    QStringList lines;
    // Walks from the outermost error down through the underlying ones, one line each. An error
    // without an underlying one yields a null Error, which ends the loop.
    for (Error each = error; !each.isNull();
         each = each.userInfo().value(QString::fromLatin1(kUnderlyingErrorKey)).value<Error>()) {
        QString line = QStringLiteral("%1 %2: %3").arg(each.domain()).arg(each.code()).arg(each.localizedDescription());
        if (const QString reason = each.localizedFailureReason(); !reason.isEmpty())
            line += QStringLiteral(" (") + reason + QLatin1Char(')');
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

bool QVTSaveFailure::isSaveFailure(const Error &error)
{
    // The path key alone is enough, so a validation refused during a save is a save failure too,
    // although its cause is None.
    return error.userInfo().contains(QString::fromLatin1(kQVTAccountsPackageSavedPathKey))
        || causeOf(error) != Cause::None;
}

QVTSaveFailure::Cause QVTSaveFailure::causeOf(const Error &error)
{
    // Only a save says what it was writing; a conflict only a save meets.
    const bool saving = error.userInfo().contains(QString::fromLatin1(kQVTAccountsPackageSavedPathKey));
    // A store that fails to open can carry the same SQLite code as a failed save. Without the path
    // key it stays None and is not worded as a save.
    if (!saving)
        return error.domain() == QLatin1String(kStoreErrorDomain) && error.code() == StoreSaveConflict
            ? Cause::SavedElsewhere
            : Cause::None;
    return causeOfTheFolder(causeOfSaving(error), error);
}

QVTSaveFailure::Cause QVTSaveFailure::causeOfTheFolder(Cause cause, const Error &error)
{
    // Only these three causes can be a symptom of a missing or locked folder. A full disk, a
    // conflict or a cause already about the folder stands, and None must stay None so that a
    // refusal keeps its own words.
    if (cause != Cause::NotWritable && cause != Cause::Other && cause != Cause::DiskError)
        return cause;
    const QString package = error.userInfo().value(QString::fromLatin1(kQVTAccountsPackageSavedPathKey)).toString();
    if (package.isEmpty())
        return cause;
    // Existence is tested before permission, since a folder that is gone cannot be written either
    // and would be reported as a permission problem.
    if (!QFileInfo::exists(package))
        return Cause::FolderGone;
    // Only a permission failure is narrowed to the folder. DiskError and Other stay as they are
    // even when the folder cannot be written.
    if (cause == Cause::NotWritable && !mayWrite(package))
        return Cause::FolderNotWritable;
    return cause;
}

QVTSaveFailure::Cause QVTSaveFailure::causeOfSaving(const Error &error)
{
    const QString domain = error.domain();
    if (domain == QLatin1String(kStoreErrorDomain)) {
        switch (error.code()) {
        case StoreSaveConflict:
            return Cause::SavedElsewhere;
        case StoreFileWriteFailed:
        case StoreFileOpenFailed:
        case StoreSqliteError: {
            // The store's code tells which step failed, not why; the SQLite code tells why.
            // Without one the cause is Other, which causeOfTheFolder may still turn into
            // FolderGone.
            const QVariant sqlite = error.userInfo().value(QString::fromLatin1(kStoreErrorSqliteCodeKey));
            return sqlite.isValid() ? causeOfSqlite(sqlite.toInt()) : Cause::Other;
        }
        case StoreValidationMissingMandatoryProperty:
        case StoreValidationRelationshipDeniedDelete:
        case StoreValidationValueInvalid:
        case StoreValidationMultipleErrors:
            return Cause::None; // the model's refusal, in words already
        default:
            return Cause::Other;
        }
    }
    if (domain == QLatin1String(kFileWriteErrorDomain))
        return causeOfFile(error.code());
    if (domain == QLatin1String(kQVTAccountsPackageErrorDomain) && error.code() == QVTAccountsPackageFolderGone)
        return Cause::FolderGone;
    if (domain == QLatin1String(kQVTAccountsPackageErrorDomain) && error.code() == QVTAccountsPackageFolderNotWritable) {
        // A folder that may still be written holds a store that may not.
        const QString package = error.userInfo().value(QString::fromLatin1(kQVTAccountsPackageSavedPathKey)).toString();
        return QFileInfo(package).isDir() && mayWrite(package) ? Cause::NotWritable : Cause::FolderNotWritable;
    }
    if (domain == QLatin1String(kQVTAccountsPackageErrorDomain)
        && (error.code() == QVTAccountsPackageSettingsWriteFailed || error.code() == QVTAccountsPackageFolderError)) {
        // These package errors only wrap the real failure, so the one underneath is classified by
        // the same rules. A settings write that failed with ENOSPC comes out as DiskFull.
        const Error under = error.userInfo().value(QString::fromLatin1(kUnderlyingErrorKey)).value<Error>();
        const Cause cause = under.isNull() ? Cause::None : causeOfSaving(under);
        // None would make forPresentation hand the wrapper back unworded, so a missing or
        // unclassified underlying error becomes Other.
        return cause == Cause::None ? Cause::Other : cause;
    }
    // A refusal of the model (a validation) is in words already.
    return Cause::None;
}

QString QVTSaveFailure::documentName(const Error &error)
{
    QString package = error.userInfo().value(QString::fromLatin1(kQVTAccountsPackageSavedPathKey)).toString();
    if (package.isEmpty()) {
        // The store (or a file) inside the package names it.
        const QString file = error.userInfo().value(QString::fromLatin1(kStoreErrorPathKey)).toString();
        if (!file.isEmpty())
            package = QFileInfo(file).path();
    }
    // cleanPath drops a trailing slash, which would otherwise leave an empty file name. Only the
    // last suffix is cut: "/home/Home.2024.mirvo/" gives "Home.2024".
    return package.isEmpty() ? QString() : QFileInfo(QDir::cleanPath(package)).completeBaseName();
}

Error QVTSaveFailure::forPresentation(const Error &error)
{
    const Cause cause = causeOf(error);
    if (cause == Cause::None)
        return error;
    const QString technical = technicalText(error);
    // Logged before a box is considered, so a failure whose box is held back because one is
    // already showing still leaves its full text here.
    qCWarning(qvtfLogCategory).noquote() << "save failed:" << technical;

    const QString text = sentence(cause, documentName(error));
    // Domain and code stay the same for callers that test them. Of the user info only what is set
    // below is carried over directly; the rest is reached through the underlying error.
    Error worded(error.domain(), error.code(), text);
    // The document took the saved one's place (the package's own answer to a conflict).
    if (cause == Cause::SavedElsewhere)
        worded.setUserInfoValue(QString::fromLatin1(kLocalizedRecoverySuggestionErrorKey),
                                qvtLocalizedString(QStringLiteral("The window now shows the document as it was saved; make your change again.")));
    // What became of the changes, where the one who met the failure says it.
    else if (const QVariant kept = error.userInfo().value(QString::fromLatin1(kLocalizedRecoverySuggestionErrorKey)); kept.isValid())
        worded.setUserInfoValue(QString::fromLatin1(kLocalizedRecoverySuggestionErrorKey), kept);
    worded.setUserInfoValue(QString::fromLatin1(kDetailsKey), technical);
    // With the paths copied, documentName finds the same document in the worded error as in the
    // original.
    for (const char *key : {kQVTAccountsPackageSavedPathKey, kStoreErrorPathKey})
        if (error.userInfo().contains(QString::fromLatin1(key)))
            worded.setUserInfoValue(QString::fromLatin1(key), error.userInfo().value(QString::fromLatin1(key)));
    worded.setUserInfoValue(QString::fromLatin1(kUnderlyingErrorKey), QVariant::fromValue(error));
    return worded;
}

QString QVTSaveFailure::sentence(Cause cause, const QString &name)
{
    // An empty name takes the sentence without a placeholder, so no empty quotation marks are
    // shown.
    const auto pick = [&name](const QString &unnamed, const QString &named) {
        return name.isEmpty() ? unnamed : QString(named).arg(name);
    };
    switch (cause) {
    case Cause::DiskFull:
        return pick(qvtLocalizedString(QStringLiteral("The document could not be saved because the disk is full.")),
                    qvtLocalizedString(QStringLiteral("“%1” could not be saved because the disk is full.")));
    case Cause::DiskError:
        return pick(qvtLocalizedString(QStringLiteral("The document could not be saved because its disk could not be written.")),
                    qvtLocalizedString(QStringLiteral("“%1” could not be saved because its disk could not be written.")));
    case Cause::NotWritable:
        return pick(qvtLocalizedString(QStringLiteral("The document could not be saved because you don't have permission to change it.")),
                    qvtLocalizedString(QStringLiteral("“%1” could not be saved because you don't have permission to change it.")));
    case Cause::FolderGone:
        return pick(qvtLocalizedString(QStringLiteral("The folder of the document no longer exists.")),
                    qvtLocalizedString(QStringLiteral("The folder of “%1” no longer exists.")));
    case Cause::FolderNotWritable:
        return pick(qvtLocalizedString(QStringLiteral("The document could not be saved because you can no longer write to its folder.")),
                    qvtLocalizedString(QStringLiteral("“%1” could not be saved because you can no longer write to its folder.")));
    case Cause::SavedElsewhere:
        return pick(qvtLocalizedString(QStringLiteral("The document could not be saved because another window or program saved it first.")),
                    qvtLocalizedString(QStringLiteral("“%1” could not be saved because another window or program saved it first.")));
    case Cause::Other:
    case Cause::None:
        break;
    }
    return pick(qvtLocalizedString(QStringLiteral("The document could not be saved.")),
                    qvtLocalizedString(QStringLiteral("“%1” could not be saved.")));
}
