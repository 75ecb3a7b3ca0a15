/*
 * Decides whether a store file is of an older version and, if so, converts it into a new store of
 * the current model. The version identifier in the store's metadata steers both entry points: it
 * tells our own builds' stores apart, and it picks the older model to read the others with.
 * migrateDataAtURL then brings that model, the current one and a mapping together in a
 * MigrationManager. An environment shared with the mapping carries the folders in and the issues
 * out.
 */
#include "migration/QVTStoreMigration.h"

#include "migration/QVT20toCurrentMigrationPolicy.h"
#include "migration/legacy/QVTLegacyModels.h"
#include "base/QVTFLogging.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsModel.h"
#include "store/ManagedObjectContext.h"
#include "store/MigrationManager.h"
#include "store/PersistentStoreCoordinator.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace mirvo;

namespace {

bool isOurBuildsStore(const QVariantMap &metadata)
{
    // The dash keeps a model name that merely begins with the same letters from matching: for a
    // name N, "N-5" matches and "N2-5" does not. Missing metadata gives an empty text and so
    // false.
    const QString version = metadata.value(QString::fromLatin1(kStoreModelVersionIdentifierKey)).toString();
    return version.startsWith(QString::fromLatin1(kQVTAccountsModelName) + QLatin1Char('-'));
}

Error migrationFailed()
{
    return Error(qvtLocalizedString(QStringLiteral("Migration Failed")), kQVTMigrationFailedCode, QVariantMap());
}

} // namespace

namespace QVTStoreMigration {

std::optional<bool> needToMigrateFileAtURL(const QString &path, Error *error)
{
    // Asked first, so that an encrypted store is answered without its metadata being read.
    if (StoreKey::isEncryptedStore(path))
        return false; // only this build's stores are encrypted
    Error readError;
    const QVariantMap metadata = PersistentStoreCoordinator::metadataForPersistentStore(path, &readError);
    if (metadata.isEmpty()) {
        if (error) {
            // The details of the failed read are kept; only the description is replaced.
            QVariantMap userInfo = readError.userInfo();
            userInfo.insert(QString::fromLatin1(kLocalizedDescriptionKey),
                            QStringLiteral("The file is nil or sandboxing prevented us from reading from it."));
            *error = Error(QString::fromLatin1(kQVTSourceMetadataNil), 0, userInfo);
        }
        return std::nullopt;
    }
    // A readable store of an unknown version answers true as well; it is migrateDataAtURL that
    // finds out that no model fits it.
    return !isOurBuildsStore(metadata);
}

bool migrateDataAtURL(const QString &source, const QString &destination, const Options &options, QVariantMap *info,
                      QVTMigrationIssues *issues, Error *error)
{
    if (QFileInfo(source).suffix() == QLatin1String("mirvoxml"))
        return true;
    // The read error is dropped: empty metadata is logged, fails the test for our own builds and
    // goes on to the model lookup, where a miss ends in the 420 error.
    Error ignored;
    const QVariantMap metadata = PersistentStoreCoordinator::metadataForPersistentStore(source, &ignored);
    if (metadata.isEmpty())
        qCWarning(qvtfLogCategory) << "Source metadata is nil, not good, can't migrate.";
    if (isOurBuildsStore(metadata))
        return true;
    const QVTLegacyModel *legacy = qvtLegacyModelForStoreMetadata(metadata);
    const std::shared_ptr<const ObjectModel> current = qvtAccountsObjectModel();
    if (!legacy || !legacy->model || !current) {
        qCWarning(qvtfLogCategory).noquote()
            << QStringLiteral("migration failed, destination model is: %1 and mapping model is: %2")
                   .arg(legacy ? QString::fromLatin1(kQVTLegacyModelName) : QStringLiteral("(null)"),
                        legacy ? QStringLiteral("Mirvo20 to current") : QStringLiteral("(null)"));
        if (error)
            *error = migrationFailed();
        return false;
    }

    // Shared because the mapping gets it too: the folders and hasVersionIdentifiers go in, and the
    // issues are read back after the run.
    auto environment = std::make_shared<QVTMigrationEnvironment>();
    environment->sourceStoreFolder =
        options.sourceStoreFolder.isEmpty() ? QFileInfo(source).absolutePath() : options.sourceStoreFolder;
    environment->destinationStoreFolder = QFileInfo(destination).absolutePath();
    environment->hasVersionIdentifiers = legacy->hasVersionIdentifiers();
    // Declared outside the branch so that the folder lasts through the conversion; QTemporaryDir
    // removes it when this function returns. A folder given by the caller is not removed here.
    std::optional<QTemporaryDir> temporary;
    if (options.temporaryFolder.isEmpty()) {
        temporary.emplace(QDir(environment->destinationStoreFolder).filePath(QStringLiteral(".pictures-XXXXXX")));
        environment->temporaryFolder = temporary->path();
    } else {
        environment->temporaryFolder = options.temporaryFolder;
    }

    const MappingModel mapping = qvt20ToCurrentMappingModel(environment);
    Error migrateError;
    bool migrated = false;
    {
        MigrationManager manager(legacy->model, current);
        manager.setProgressHandler(options.progress);
        manager.setShouldCancel(options.shouldCancel);
        // The repairs after the conversion make the document valid.
        manager.setValidatesDestination(false);
        manager.setWritesDestinationUnsynced(options.unsyncedDestination);
        migrated = manager.migrateStore(source, destination, mapping, &migrateError);
        // The context has to be taken before the manager ends with this block. After a failure the
        // caller's pointer is left as it was.
        if (migrated && options.destinationContext)
            *options.destinationContext = manager.takeDestinationContext();
    }
    // Appended before the outcome is looked at, so that a failed conversion also hands over what
    // it noted, behind the entries already in the list.
    if (issues)
        issues->append(environment->issues);
    if (!migrated) {
        // A policy that could not go on ends the conversion as one error.
        if (migrateError.domain() == QString::fromLatin1(kMigrationErrorDomain) && migrateError.code() == MigrationInvalidArgument) {
            // The policy's message becomes both reason and description. Errors of another domain
            // or code, a cancelled run's among them, go to the caller unchanged.
            QVariantMap userInfo;
            userInfo.insert(QString::fromLatin1(kLocalizedFailureReasonErrorKey), migrateError.localizedDescription());
            userInfo.insert(QString::fromLatin1(kLocalizedDescriptionKey), migrateError.localizedDescription());
            migrateError = Error(QString::fromLatin1(QVTAccountsDocumentMigrationDomainError), 1, userInfo);
        }
        if (error)
            *error = migrateError;
        return false;
    }
    if (info)
        *info = QVariantMap{{QStringLiteral("migrated"), true}};
    return true;
}

} // namespace QVTStoreMigration
