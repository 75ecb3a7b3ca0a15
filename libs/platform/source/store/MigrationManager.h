#pragma once

#include "core/Error.h"
#include "store/MappingModel.h"
#include "store/ObjectID.h"
#include "store/ObjectModel.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace mirvo {

class ManagedObject;
class ManagedObjectContext;
class PersistentStoreCoordinator;

inline constexpr auto kMigrationErrorDomain = "MirvoMigrationErrorDomain";
enum MigrationErrorCode {
    MigrationInvalidArgument = 1, // a relationship mapping that cannot be resolved
    MigrationStoreFailed = 2,     // the source or destination store could not be opened or saved
    MigrationCancelled = 3,
};

// Converts a store of one model into a new store of another, entity
// mapping by entity mapping: first every destination object is made (the
// mappings' policies), then the relationships are filled from the
// associations the first pass made, then the destination is saved once.
// Runs on one thread: the contexts are made on the thread that migrates.
class MigrationManager
{
public:
    MigrationManager(std::shared_ptr<const ObjectModel> sourceModel, std::shared_ptr<const ObjectModel> destinationModel);
    ~MigrationManager();
    MigrationManager(const MigrationManager &) = delete;
    MigrationManager &operator=(const MigrationManager &) = delete;

    // The source store is opened with the source model and only read; the
    // destination store is made at `destinationPath` (no file may be there).
    bool migrateStore(const QString &sourcePath, const QString &destinationPath, const MappingModel &mapping,
                      Error *error);

    // A consistent copy of the store at `sourcePath` (its log included),
    // read without writing a byte of it; `snapshotPath` must be free.
    static bool snapshotStore(const QString &sourcePath, const QString &snapshotPath, Error *error);

    const ObjectModel &sourceModel() const { return *m_sourceModel; }
    const ObjectModel &destinationModel() const { return *m_destinationModel; }
    ManagedObjectContext *sourceContext() const { return m_sourceContext.get(); }
    ManagedObjectContext *destinationContext() const { return m_destinationContext.get(); }
    // After a conversion, the context that wrote the new store, with every
    // object it made: the source side and the associations are freed, and
    // the manager is left without contexts. Its store writes with a journal
    // and synced from here on (new connections; the caller syncs the file).
    std::unique_ptr<ManagedObjectContext> takeDestinationContext();
    const MappingModel *mappingModel() const { return m_mapping; }
    const EntityMapping *currentEntityMapping() const { return m_current; }

    void associateSourceInstance(ManagedObject *source, ManagedObject *destination, const EntityMapping &mapping);
    // The destination attributes of the mapping with the source attributes
    // they are copied from, worked out once per mapping.
    using AttributePairs = std::vector<std::pair<const PropertyDescription *, const PropertyDescription *>>;
    const AttributePairs &attributePairs(const EntityMapping &mapping);
    // The destination objects made under the named mapping for the given
    // source objects, in their order.
    QList<ManagedObject *> destinationInstancesForEntityMappingNamed(const QString &mappingName,
                                                                    const QList<ManagedObject *> &sources) const;
    // The destination objects of the current mapping's destination
    // relationship that is filled from the named source relationship, for
    // the given source objects; none when no relationship mapping of the
    // current mapping names it. Fails for a mapping that cannot be resolved.
    std::optional<QList<ManagedObject *>> destinationInstancesForSourceRelationshipNamed(
        const QString &name, const QList<ManagedObject *> &sources, Error *error) const;

    // 0 .. 1 over both passes; told to the handler as it grows.
    double migrationProgress() const { return m_progress; }
    void setProgressHandler(std::function<void(double)> handler) { m_progressHandler = std::move(handler); }
    // Off: the destination is saved without validating its objects, for
    // conversions whose repairs come after them.
    void setValidatesDestination(bool validates) { m_validatesDestination = validates; }
    // The caller reopens, saves and syncs the new store before anyone reads
    // it, and removes it when the conversion fails or stops: it is written
    // without a journal and unsynced (a sync of the whole log, then a copy of
    // every page from the log into the file, spared). Off by default.
    void setWritesDestinationUnsynced(bool unsynced) { m_unsyncedDestination = unsynced; }
    // Asked between objects; answering true ends the conversion (MigrationCancelled).
    void setShouldCancel(std::function<bool()> shouldCancel) { m_shouldCancel = std::move(shouldCancel); }

private:
    bool open(const QString &sourcePath, const QString &destinationPath, Error *error);
    bool createInstances(const EntityMapping &mapping, Error *error);
    bool createRelationships(const EntityMapping &mapping, int index, bool deferred, Error *error);
    std::vector<RelationshipMapping> relationshipMappingsOf(const EntityMapping &mapping) const;
    ManagedObject *destinationOfRelated(ManagedObject *related, const EntityDescription *destination) const;
    void advance();
    bool cancelled(Error *error) const;

    std::shared_ptr<const ObjectModel> m_sourceModel;
    std::shared_ptr<const ObjectModel> m_destinationModel;
    std::shared_ptr<PersistentStoreCoordinator> m_sourceCoordinator;
    std::shared_ptr<PersistentStoreCoordinator> m_destinationCoordinator;
    std::unique_ptr<ManagedObjectContext> m_sourceContext;
    std::unique_ptr<ManagedObjectContext> m_destinationContext;
    const MappingModel *m_mapping = nullptr;
    const EntityMapping *m_current = nullptr;
    // Source object -> (mapping index, destination object), in the order made.
    QHash<ObjectID, QList<std::pair<int, ManagedObject *>>> m_associations;
    QHash<QString, int> m_mappingIndex;
    QHash<int, qsizetype> m_counts;
    QHash<const EntityMapping *, AttributePairs> m_attributePairs;
    // Per mapping, its (source, destination) pairs in the order made.
    std::vector<std::vector<std::pair<ManagedObject *, ManagedObject *>>> m_pairs;
    qint64 m_total = 0;
    qint64 m_done = 0;
    double m_progress = 0;
    std::function<void(double)> m_progressHandler;
    std::function<bool()> m_shouldCancel;
    bool m_validatesDestination = true;
    bool m_unsyncedDestination = false;
};

} // namespace mirvo
