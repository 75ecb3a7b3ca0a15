#pragma once

#include "core/Error.h"
#include "migration/QVTMigrationIssue.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

inline constexpr auto QVTAccountsDocumentMigrationDomainError = "QVTAccountsDocumentMigrationDomainError";
// The domain of the error a store without readable metadata gives.
inline constexpr auto kQVTSourceMetadataNil = "Source Metadata Nil.";
inline constexpr int kQVTMigrationFailedCode = 420;

// Whether a store needs converting, and the conversion of one store file
// into a new store of the current model.
namespace mirvo {
class ManagedObjectContext;
}

namespace QVTStoreMigration {

// Stores of an older version need converting; stores of our own builds
// never do (the store's upgrade brings them along). None, with the
// "Source Metadata Nil." error, when the file has no readable metadata.
std::optional<bool> needToMigrateFileAtURL(const QString &path, mirvo::Error *error);

struct Options
{
    // Where the older document's pictures are ("images"); empty: beside the source.
    QString sourceStoreFolder;
    // A private folder for pictures made on the way; empty: one is made and removed.
    QString temporaryFolder;
    std::function<void(double)> progress;
    std::function<bool()> shouldCancel;
    // The caller opens, saves and syncs the new store before it is used, and
    // removes it on failure: it is written unsynced, without a journal.
    bool unsyncedDestination = false;
    // Set: receives, after a conversion, the context that wrote the new
    // store with all its objects, so that the caller works on in it
    // instead of reading the store again.
    std::unique_ptr<mirvo::ManagedObjectContext> *destinationContext = nullptr;
};

// Converts the store at `source` into a new store at `destination`. True
// also when there was nothing to convert ("mirvoxml", or a store of the
// current model): then nothing is written and `info` stays empty; after a
// conversion `info` is {"migrated": true}. False with the error otherwise:
// 420 ("Migration Failed") without a model for the store, and
// QVTAccountsDocumentMigrationDomainError 1 when a policy failed.
// `issues` receives what the conversion itself reports.
bool migrateDataAtURL(const QString &source, const QString &destination, const Options &options, QVariantMap *info,
                      QVTMigrationIssues *issues, mirvo::Error *error);

} // namespace QVTStoreMigration
