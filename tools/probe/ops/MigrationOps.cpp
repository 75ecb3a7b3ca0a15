// Document migration: older stores written from JSON, the conversion's
// steps, the repairs after it and the numbered repairs at open.
#include "DocumentOpSupport.h"
#include "ProbeRegistry.h"

#include "QVTLegacyStoreWriter.h"
#include "migration/QVT20toCurrentMigrationPolicy.h"
#include "migration/QVTDocumentConversion.h"
#include "migration/QVTStoreMigration.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTAccountsPackageFixupDatabase.h"
#include "primary/QVTAccountsPackageMigration.h"
#include "store/ManagedObjectContext.h"
#include "store/PersistentStoreCoordinator.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSaveFile>

namespace MIRVO_PROBE_FILE_ID {

// Keeps the order in which the issues were found; no issues give an empty list, not null.
QJsonArray issuesJson(const QVTMigrationIssues &issues)
{
    QJsonArray list;
    for (const QVTMigrationIssue &issue : issues)
        list.append(QJsonObject{{QStringLiteral("type"), issue.type()}, {QStringLiteral("message"), issue.message()}});
    return list;
}

// QJsonValue takes signed 64-bit integers but no unsigned ones, so the level is cast; levels up to
// 2^63 - 1 keep their value.
QJsonValue levelJson(quint64 level)
{
    return QJsonValue(qint64(level));
}

// The whole request goes to the writer, which reads its own fields and reports what it cannot use.
ProbeResult legacyWriteStore(const QJsonObject &request)
{
    mirvo::Error error;
    const std::optional<QVTLegacyStoreWritten> written = qvtWriteLegacyStore(request, &error);
    if (!written)
        return ProbeResult::fail(error);
    return ProbeResult::ok(QJsonObject{{QStringLiteral("store"), written->storePath}, {QStringLiteral("objects"), written->objects}});
}

// A package folder stands for its store.
QString storeOf(const QString &path)
{
    // A path that is not a folder, or does not exist, comes back unchanged, so the migration call
    // itself deals with it.
    return QFileInfo(path).isDir() ? QVTAccountsPackage::accountsDataURLPathForPackageAtPath(path) : path;
}

ProbeResult migrationNeeded(const QJsonObject &request)
{
    mirvo::Error error;
    const std::optional<QString> path = probeRequiredString(request, "path", &error);
    if (!path)
        return ProbeResult::fail(error);
    const std::optional<bool> needed = QVTStoreMigration::needToMigrateFileAtURL(storeOf(*path), &error);
    // Tests whether there is an answer, not what it is: an empty optional is a failed check, while
    // a held false means that no migration is needed.
    if (!needed)
        return ProbeResult::fail(error);
    return ProbeResult::ok(QJsonObject{{QStringLiteral("needed"), *needed}});
}

ProbeResult migrationMigrateData(const QJsonObject &request)
{
    mirvo::Error error;
    const std::optional<QString> source = probeRequiredString(request, "source", &error);
    // Read only when "source" was found, so that error is not overwritten by a second one; the
    // null optional lets one test below cover both fields.
    const std::optional<QString> destination = source ? probeRequiredString(request, "destination", &error) : std::nullopt;
    if (!destination)
        return ProbeResult::fail(error);
    QVariantMap info;
    QVTMigrationIssues issues;
    // Only the source may be a package folder; the destination is used exactly as given.
    if (!QVTStoreMigration::migrateDataAtURL(storeOf(*source), *destination, {}, &info, &issues, &error))
        return ProbeResult::fail(error);
    // "written" looks at the disk rather than taking success to mean that a file was made. An
    // empty info map is answered as null.
    return ProbeResult::ok(QJsonObject{{QStringLiteral("answer"), true},
                                       {QStringLiteral("info"), info.isEmpty() ? QJsonValue() : QJsonValue(QJsonObject::fromVariantMap(info))},
                                       {QStringLiteral("written"), QFileInfo::exists(*destination)}});
}

// Converts a whole document and can write the issues to a log file. Unlike the two ops above, it
// passes the source path on without storeOf.
ProbeResult migrationConvert(const QJsonObject &request)
{
    mirvo::Error error;
    const std::optional<QString> source = probeRequiredString(request, "source", &error);
    const std::optional<QString> savePath = source ? probeRequiredString(request, "savePath", &error) : std::nullopt;
    std::optional<QString> password;
    // The order matters: the password is read only once both paths are there, so the error
    // reported is the first one met.
    if (!savePath || !probeReadPassword(request, "password", &password, &error))
        return ProbeResult::fail(error);
    const std::optional<QString> log = probeOptionalString(request, "log", &error);
    if (!error.isNull())
        return ProbeResult::fail(error);
    const std::optional<QVTConversionResult> result = QVTDocumentConversion::convert(*source, *savePath, password, {}, &error);
    if (!result)
        return ProbeResult::fail(error);
    // A conversion that still needs a password is answered as a success with "passwordNeeded"
    // true, and no log is written for it.
    if (log && !result->passwordNeeded) {
        QSaveFile file(*log);
        const QByteArray text = qvtMigrationLogText(result->issues).toUtf8();
        // QSaveFile writes to a temporary file and replaces the target on commit(), so a failure
        // at any of the three steps leaves an earlier log as it was. The conversion is already
        // done by now and is not undone when the log fails.
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
            return ProbeResult::fail(mirvo::Error(QStringLiteral("QVTMigrationLog"), 1, file.errorString()));
    }
    return ProbeResult::ok(QJsonObject{{QStringLiteral("issues"), issuesJson(result->issues)},
                                       {QStringLiteral("passwordNeeded"), result->passwordNeeded}});
}

// Runs the repairs on an opened document. The issues are turned into JSON first, because
// answerAfterSaving takes the finished answer.
ProbeResult migrationFixupData(const QJsonObject &request)
{
    mirvo::Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    const QVTMigrationIssues issues = qvtFixupDataAfterMigration(document.package());
    return document.answerAfterSaving(QJsonObject{{QStringLiteral("issues"), issuesJson(issues)}});
}

// Works on the rules alone: no document is opened.
ProbeResult migrationRulesPredicate(const QJsonObject &request)
{
    if (!request.value(QLatin1String("rules")).isArray())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"rules\" must be a list")));
    // The lambda keeps its error to itself, so a bad "inclusionRule" does not fail the op; when
    // there is no value, 0 is used below.
    const std::optional<int> inclusion = [&] {
        mirvo::Error error;
        return probeOptionalInt(request, "inclusionRule", &error);
    }();
    const mirvo::Predicate predicate =
        qvtPredicateFromV2Rules(request.value(QLatin1String("rules")).toArray().toVariantList(), inclusion.value_or(0));
    // A null predicate is answered as null, which keeps it apart from one that has a format text.
    return ProbeResult::ok(QJsonObject{
        {QStringLiteral("predicate"), predicate.isNull() ? QJsonValue() : QJsonValue(predicate.predicateFormat())}});
}

// Reports the repair level before and after along with whether the repairs ran, so a caller can
// tell a document that needed nothing from one that was changed.
ProbeResult docFixupDatabase(const QJsonObject &request)
{
    mirvo::Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    const QVTDatabaseFixupRun run = qvtRunDatabaseFixupIfNeeded(document.package());
    // The answer below is built from the run's own values, so the document can be closed first.
    document.close();
    return ProbeResult::ok(QJsonObject{{QStringLiteral("levelBefore"), levelJson(run.levelBefore)},
                                       {QStringLiteral("ran"), run.ran},
                                       {QStringLiteral("issues"), issuesJson(run.issues)},
                                       {QStringLiteral("levelAfter"), levelJson(run.levelAfter)}});
}

MIRVO_PROBE_OP("legacy.writeStore", legacyWriteStore);
MIRVO_PROBE_OP("migration.needed", migrationNeeded);
MIRVO_PROBE_OP("migration.migrateData", migrationMigrateData);
MIRVO_PROBE_OP("migration.convert", migrationConvert);
MIRVO_PROBE_OP("migration.fixupData", migrationFixupData);
MIRVO_PROBE_OP("migration.rulesPredicate", migrationRulesPredicate);
MIRVO_PROBE_OP("doc.fixupDatabase", docFixupDatabase);

} // namespace
