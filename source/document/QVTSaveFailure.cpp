#include "QVTSaveFailure.h"

#include "archive/AtomicFile.h"
#include "base/QVTFLogging.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>

using namespace mirvo;

namespace {

QVTSaveFailure::Cause causeOfSqlite(int extended)
{
    switch (extended & 0xff) {
    case SQLITE_FULL:
        return QVTSaveFailure::Cause::DiskFull;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QVTSaveFailure::Cause::NotWritable;
    default:
        return QVTSaveFailure::Cause::Other;
    }
}

QVTSaveFailure::Cause causeOfFile(int code)
{
    switch (code) {
    case ENOSPC:
    case EDQUOT:
        return QVTSaveFailure::Cause::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
        return QVTSaveFailure::Cause::NotWritable;
    default:
        return QVTSaveFailure::Cause::Other;
    }
}

// The text of the error and of what lies under it, for the details and the log.
QString technicalText(const Error &error)
{
    QStringList lines;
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
    return error.userInfo().contains(QString::fromLatin1(kQVTAccountsPackageSavedPathKey))
        || causeOf(error) != Cause::None;
}

QVTSaveFailure::Cause QVTSaveFailure::causeOf(const Error &error)
{
    // Only a save says what it was writing; a conflict only a save meets.
    const bool saving = error.userInfo().contains(QString::fromLatin1(kQVTAccountsPackageSavedPathKey));
    if (!saving)
        return error.domain() == QLatin1String(kStoreErrorDomain) && error.code() == StoreSaveConflict
            ? Cause::SavedElsewhere
            : Cause::None;
    return causeOfSaving(error);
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
    if (domain == QLatin1String(kQVTAccountsPackageErrorDomain)
        && (error.code() == QVTAccountsPackageSettingsWriteFailed || error.code() == QVTAccountsPackageFolderError)) {
        const Error under = error.userInfo().value(QString::fromLatin1(kUnderlyingErrorKey)).value<Error>();
        const Cause cause = under.isNull() ? Cause::None : causeOfSaving(under);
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
    return package.isEmpty() ? QString() : QFileInfo(QDir::cleanPath(package)).completeBaseName();
}

Error QVTSaveFailure::forPresentation(const Error &error)
{
    const Cause cause = causeOf(error);
    if (cause == Cause::None)
        return error;
    const QString technical = technicalText(error);
    qCWarning(qvtfLogCategory).noquote() << "save failed:" << technical;

    const QString name = documentName(error);
    QString text;
    switch (cause) {
    case Cause::DiskFull:
        text = name.isEmpty() ? qvtLocalizedString(QStringLiteral("The document could not be saved because the disk is full."))
                              : qvtLocalizedString(QStringLiteral("“%1” could not be saved because the disk is full.")).arg(name);
        break;
    case Cause::NotWritable:
        text = name.isEmpty()
            ? qvtLocalizedString(QStringLiteral("The document could not be saved because you don't have permission to change it."))
            : qvtLocalizedString(QStringLiteral("“%1” could not be saved because you don't have permission to change it.")).arg(name);
        break;
    case Cause::SavedElsewhere:
        text = name.isEmpty()
            ? qvtLocalizedString(QStringLiteral("The document could not be saved because another window or program saved it first."))
            : qvtLocalizedString(QStringLiteral("“%1” could not be saved because another window or program saved it first.")).arg(name);
        break;
    case Cause::Other:
    case Cause::None:
        text = name.isEmpty() ? qvtLocalizedString(QStringLiteral("The document could not be saved."))
                              : qvtLocalizedString(QStringLiteral("“%1” could not be saved.")).arg(name);
        break;
    }
    Error worded(error.domain(), error.code(), text);
    // The document took the saved one's place (the package's own answer to a conflict).
    if (cause == Cause::SavedElsewhere)
        worded.setUserInfoValue(QString::fromLatin1(kLocalizedRecoverySuggestionErrorKey),
                                qvtLocalizedString(QStringLiteral("The window now shows the document as it was saved; make your change again.")));
    worded.setUserInfoValue(QString::fromLatin1(kDetailsKey), technical);
    for (const char *key : {kQVTAccountsPackageSavedPathKey, kStoreErrorPathKey})
        if (error.userInfo().contains(QString::fromLatin1(key)))
            worded.setUserInfoValue(QString::fromLatin1(key), error.userInfo().value(QString::fromLatin1(key)));
    worded.setUserInfoValue(QString::fromLatin1(kUnderlyingErrorKey), QVariant::fromValue(error));
    return worded;
}
