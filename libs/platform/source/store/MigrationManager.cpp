/*
 * Converts a store of one object model into a new store of another, and can copy a store file
 * through SQLite's backup API. migrateStore() opens both sides, has a policy make destination
 * objects mapping by mapping, links them in two relationship passes and saves once. What was made
 * from what is recorded by associateSourceInstance() in two places: by source id, to look up
 * related objects, and by mapping, for the relationship passes to walk. Both records hold plain
 * pointers into the two contexts, so they are cleared before the contexts go.
 * takeDestinationContext() comes last, as it gives up the source side.
 */
#include "store/MigrationManager.h"

#include "store/EntityMigrationPolicy.h"
#include "store/FetchRequest.h"
#include "store/ManagedObject.h"
#include "store/ManagedObjectContext.h"
#include "store/PersistentStoreCoordinator.h"
#include "store/RowFetch.h"
#include "store/SqliteConnection.h"

#include <sqlite3.h>

#include <QFileInfo>

namespace mirvo {

namespace {

Error invalidArgument(const QString &text)
{
    return Error(QString::fromLatin1(kMigrationErrorDomain), MigrationInvalidArgument, text);
}

// Sub-entities are left out because a mapping stands for an entity's own objects. With them, an
// object whose sub-entity has a mapping too would be converted once by each mapping.
FetchRequest ownObjects(const QString &entity)
{
    FetchRequest request(entity);
    request.includesSubentities = false;
    return request;
}

} // namespace

MigrationManager::MigrationManager(std::shared_ptr<const ObjectModel> sourceModel,
                                   std::shared_ptr<const ObjectModel> destinationModel)
    : m_sourceModel(std::move(sourceModel)), m_destinationModel(std::move(destinationModel))
{
}

MigrationManager::~MigrationManager()
{
    // Objects go with their contexts, before the coordinators.
    m_associations.clear();
    m_destinationContext.reset();
    m_sourceContext.reset();
}

// Hands the converted objects to the caller and drops the rest. The records go first, since they
// point at source objects that end with the source context. A second call answers null, as the
// context has been moved out; the null checks below allow for that.
std::unique_ptr<ManagedObjectContext> MigrationManager::takeDestinationContext()
{
    m_associations.clear();
    m_pairs.clear();
    m_sourceContext.reset();
    m_sourceCoordinator.reset();
    // The context shares ownership of its coordinator, which therefore outlives the reset below
    // and must be back to synced writes before this reference to it is given up.
    if (m_destinationCoordinator)
        m_destinationCoordinator->setWritesUnsynced(false);
    m_destinationCoordinator.reset();
    if (m_destinationContext)
        m_destinationContext->setValidatesOnSave(true);
    // A member is not moved from implicitly on return, so the std::move is needed; it leaves
    // m_destinationContext null.
    return std::move(m_destinationContext);
}

bool MigrationManager::snapshotStore(const QString &sourcePath, const QString &snapshotPath, Error *error)
{
    if (!QFileInfo(sourcePath).isFile()) {
        if (error)
            *error = Error(QString::fromLatin1(kMigrationErrorDomain), MigrationStoreFailed,
                           QStringLiteral("There is no store at %1.").arg(sourcePath));
        return false;
    }
    // The "-wal" file is SQLite's write-ahead log. It can hold committed pages that are not in the
    // main file yet, so its presence decides how the source is opened.
    const bool logExists = QFileInfo::exists(sourcePath + QStringLiteral("-wal"));
    SqliteConnection source;
    if (!source.open(sourcePath, logExists ? SqliteConnection::Mode::ReadOnly : SqliteConnection::Mode::ReadOnlyUnchanged, error))
        return false;
    SqliteConnection copy;
    if (!copy.open(snapshotPath, SqliteConnection::Mode::Scratch, error))
        return false;
    // The backup API takes the destination first, then the source. When init fails, SQLite leaves
    // the error on the destination connection, hence copy.lastError() below.
    sqlite3_backup *backup = sqlite3_backup_init(copy.handle(), "main", source.handle(), "main");
    if (!backup) {
        if (error)
            *error = copy.lastError(QStringLiteral("copy store"));
        return false;
    }
    // -1 copies all remaining pages in one step, so success is SQLITE_DONE; SQLITE_OK would mean
    // that pages are left. A busy or locked source is not retried but fails the copy.
    const int rc = sqlite3_backup_step(backup, -1);
    // Must run after a failed step too, and before the two connections close at the end of the
    // scope. The step's result was kept above for the error.
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        if (error)
            *error = SqliteConnection::sqliteError(rc, QString::fromUtf8(sqlite3_errstr(rc)), QStringLiteral("copy store"), snapshotPath);
        return false;
    }
    return true;
}

// Refuses an existing destination, so a conversion never adds to or replaces a file that is there.
// When a later step fails, the members set so far stay set and the contexts are not usable yet;
// callers must stop on false.
bool MigrationManager::open(const QString &sourcePath, const QString &destinationPath, Error *error)
{
    if (QFileInfo::exists(destinationPath)) {
        if (error)
            *error = Error(QString::fromLatin1(kMigrationErrorDomain), MigrationStoreFailed,
                           QStringLiteral("Something is already at %1.").arg(destinationPath));
        return false;
    }
    m_sourceCoordinator = std::make_shared<PersistentStoreCoordinator>(m_sourceModel);
    if (!m_sourceCoordinator->addPersistentStore(sourcePath, error))
        return false;
    m_destinationCoordinator = std::make_shared<PersistentStoreCoordinator>(m_destinationModel);
    // Set before the store is added, so that adding it already runs under this setting.
    m_destinationCoordinator->setWritesUnsynced(m_unsyncedDestination);
    if (!m_destinationCoordinator->addPersistentStore(destinationPath, error))
        return false;
    m_sourceContext = std::make_unique<ManagedObjectContext>(m_sourceCoordinator);
    m_destinationContext = std::make_unique<ManagedObjectContext>(m_destinationCoordinator);
    // A conversion is one save that nothing takes back: no undo steps.
    m_sourceContext->setUndoManager(nullptr);
    m_destinationContext->setUndoManager(nullptr);
    return true;
}

// Runs in four stages: check and count, make objects (linking what can be linked already), link
// the rest, save. The mapping is kept by address in m_mapping, and m_current points into its list,
// so it must stay alive and must not gain entries during the run.
bool MigrationManager::migrateStore(const QString &sourcePath, const QString &destinationPath,
                                    const MappingModel &mapping, Error *error)
{
    if (!open(sourcePath, destinationPath, error))
        return false;
    m_mapping = &mapping;
    m_mappingIndex.clear();
    // One empty list for each mapping, at the mapping's own position; associateSourceInstance()
    // fills them by that index.
    m_pairs.assign(mapping.entityMappings().size(), {});
    m_total = 0;
    const std::vector<EntityMapping> &mappings = mapping.entityMappings();
    for (int i = 0; i < int(mappings.size()); ++i) {
        // Mapping names need to be distinct: objects are recorded through this index, and a
        // repeated name keeps just its last position.
        m_mappingIndex.insert(mappings[size_t(i)].name, i);
        if (!m_sourceModel->entityNamed(mappings[size_t(i)].sourceEntity)) {
            if (error)
                *error = invalidArgument(QStringLiteral("No source entity %1 for mapping %2.")
                                             .arg(mappings[size_t(i)].sourceEntity, mappings[size_t(i)].name));
            return false;
        }
        // The rows counted by their keys alone: a count by fetch would load
        // every object of the store before its mapping runs.
        RowFetchRequest own;
        own.entityName = mappings[size_t(i)].sourceEntity;
        own.includesSubentities = false;
        // The counts serve progress alone, so a failed count is taken as 0 and does not stop the
        // conversion; createInstances() reports the errors of its own fetch.
        Error ignored;
        const std::optional<FetchedRows> rows = RowFetch::execute(*m_sourceContext, own, &ignored);
        const qsizetype count = rows ? rows->count() : 0;
        m_counts.insert(i, count);
        // Three steps for each object: one in createInstances() and one in each of the two
        // createRelationships() passes. With 100 objects in a single mapping the total is 300, and
        // progress stands at a third once they are made.
        m_total += 3 * count;
    }
    m_done = 0;
    m_progress = 0;
    if (m_progressHandler)
        m_progressHandler(0);

    // A mapping's relationships are filled as soon as every mapping they
    // can point into has run, so that later policies find earlier objects
    // linked (a category under its parent); the rest at the end.
    for (int i = 0; i < int(mappings.size()); ++i) {
        m_current = &mappings[size_t(i)];
        if (!createInstances(*m_current, error) || !createRelationships(*m_current, i, false, error))
            return false;
    }
    for (int i = 0; i < int(mappings.size()); ++i) {
        m_current = &mappings[size_t(i)];
        if (!createRelationships(*m_current, i, true, error))
            return false;
    }
    m_current = nullptr;
    // Set right before the save, so it governs the one write of the whole conversion.
    // takeDestinationContext() turns validation on again for later saves.
    m_destinationContext->setValidatesOnSave(m_validatesDestination);
    if (!m_destinationContext->save(error))
        return false;
    // advance() may have told 1 already at its last step, before the save, so the handler can get
    // 1 twice. For a store without objects advance() tells nothing, and this is the call that ends
    // the progress.
    m_progress = 1;
    if (m_progressHandler)
        m_progressHandler(1);
    return true;
}

// Asks the policy once for each source object. The policy may make no destination, one or several;
// the ones to be linked later must be recorded with associateSourceInstance().
bool MigrationManager::createInstances(const EntityMapping &mapping, Error *error)
{
    // An empty list is a valid answer, so failure shows only in the error. A local one is used
    // because the caller may pass null.
    Error fetchError;
    const QList<ManagedObject *> sources = m_sourceContext->executeFetchRequest(ownObjects(mapping.sourceEntity), &fetchError);
    if (!fetchError.isNull()) {
        if (error)
            *error = fetchError;
        return false;
    }
    // The default policy lives for this call only, so it carries nothing from one mapping to the
    // next.
    EntityMigrationPolicy fallback;
    EntityMigrationPolicy *policy = mapping.policy ? mapping.policy.get() : &fallback;
    for (ManagedObject *source : sources) {
        if (cancelled(error) || !policy->createDestinationInstances(source, mapping, *this, error))
            return false;
        advance();
    }
    return true;
}

// Explicit mappings come first, then the defaults while defaultRelationshipMappings is on. An
// explicit entry replaces just the default of the same destination name. Only to-one relationships
// of the destination get a default: a to-one "parent" whose source entity has a relationship
// "parent" gives {parent, parent}, while a to-many has to be listed. When either entity is
// unknown, the explicit ones are answered alone.
std::vector<RelationshipMapping> MigrationManager::relationshipMappingsOf(const EntityMapping &mapping) const
{
    std::vector<RelationshipMapping> result = mapping.relationshipMappings;
    if (!mapping.defaultRelationshipMappings)
        return result;
    const EntityDescription *destination = m_destinationModel->entityNamed(mapping.destinationEntity);
    const EntityDescription *source = m_sourceModel->entityNamed(mapping.sourceEntity);
    if (!destination || !source)
        return result;
    for (const PropertyDescription *property : destination->properties()) {
        if (!property->isToOne())
            continue;
        const bool given = std::any_of(result.begin(), result.end(),
                                       [&](const RelationshipMapping &r) { return r.name == property->name(); });
        const PropertyDescription *from = source->propertyNamed(property->name());
        if (!given && from && from->isRelationship())
            result.push_back({property->name(), property->name()});
    }
    return result;
}

// Answers the first live destination, in the order recorded, whose entity fits the relationship. A
// source object may have several from different mappings, so the entity check picks the one that
// may be stored there. Null means that the related object was not converted into anything fitting.
ManagedObject *MigrationManager::destinationOfRelated(ManagedObject *related, const EntityDescription *destination) const
{
    const auto found = m_associations.constFind(related->objectID());
    if (found == m_associations.constEnd())
        return nullptr;
    for (const auto &[index, object] : *found)
        if (object->entity()->isKindOfEntity(destination) && !object->isDeleted())
            return object;
    return nullptr;
}

// Called twice for each mapping: with deferred false right after its objects are made, and with
// deferred true once all mappings have run. Each relationship is filled in exactly one of the two
// calls, and each call counts one progress step per source object.
bool MigrationManager::createRelationships(const EntityMapping &mapping, int index, bool deferred, Error *error)
{
    // Not null here, as migrateStore() has checked the source entity of each mapping. The
    // destination entity is not checked there, so it may be null and is tested below.
    const EntityDescription *sourceEntity = m_sourceModel->entityNamed(mapping.sourceEntity);
    const EntityDescription *destinationEntity = m_destinationModel->entityNamed(mapping.destinationEntity);
    const std::vector<RelationshipMapping> relationships = relationshipMappingsOf(mapping);
    struct Resolved
    {
        const PropertyDescription *from;
        const PropertyDescription *to;
    };
    // Names are resolved once here, so the loop over the pairs works with property descriptions
    // alone. Both calls check every relationship, so a wrong name fails in the first one, before
    // this mapping is linked.
    std::vector<Resolved> resolved;
    for (const RelationshipMapping &relationship : relationships) {
        const PropertyDescription *from = sourceEntity->propertyNamed(relationship.sourceRelationship);
        const PropertyDescription *to = destinationEntity ? destinationEntity->propertyNamed(relationship.name) : nullptr;
        if (!from || !from->isRelationship()) {
            if (error)
                *error = invalidArgument(QStringLiteral("Can't find relationship for name (%1) for entity (%2) in source model.")
                                             .arg(relationship.sourceRelationship, sourceEntity->name()));
            return false;
        }
        if (!to || !to->isRelationship()) {
            if (error)
                *error = invalidArgument(QStringLiteral("Can't find relationship for name (%1) for entity (%2) in destination model.")
                                             .arg(relationship.name, mapping.destinationEntity));
            return false;
        }
        // The last mapping whose objects the relationship may reach.
        int last = -1;
        const std::vector<EntityMapping> &mappings = m_mapping->entityMappings();
        for (int i = 0; i < int(mappings.size()); ++i) {
            const EntityDescription *candidate = m_sourceModel->entityNamed(mappings[size_t(i)].sourceEntity);
            if (candidate && candidate->isKindOfEntity(from->destinationEntity()))
                last = i;
        }
        // For mapping 1, a relationship whose last reachable mapping is 1 or lower is filled in
        // the early pass (1 > 1 is false); one that reaches mapping 3 waits for the deferred pass.
        // A parent link within the same entity counts as early when no later mapping covers that
        // entity. With no mapping to reach, last stays -1 and falls to the early pass, too.
        if ((last > index) == deferred)
            resolved.push_back({from, to});
    }
    if (resolved.empty()) {
        // The steps of this pass were counted in the total, so they are taken even when there is
        // nothing to fill.
        for (qsizetype i = 0; i < m_counts.value(index); ++i)
            advance();
        return true;
    }

    // The pairs the first pass made: no second fetch, no lookup.
    static const std::vector<std::pair<ManagedObject *, ManagedObject *>> none;
    const auto &pairs = index >= 0 && size_t(index) < m_pairs.size() ? m_pairs[size_t(index)] : none;
    qsizetype step = 0;
    for (const auto &[source, destination] : pairs) {
        // Cancelling is asked for at every 1024th pair, since 1023 masks the low ten bits of the
        // step.
        if ((++step & 1023) == 0 && cancelled(error))
            return false;
        // A destination can have been deleted since it was recorded, by a policy or a delete rule;
        // its pointer is still in the list.
        if (destination->isDeleted())
            continue;
        for (const Resolved &r : resolved) {
            if (r.from->isToOne()) {
                ManagedObject *one = source->toOne(r.from);
                ManagedObject *target = one ? destinationOfRelated(one, r.to->destinationEntity()) : nullptr;
                // Without a target the destination keeps what it has, so a value set earlier by a
                // policy is not cleared. The comparison avoids recording a change that changes
                // nothing.
                if (r.to->isToOne()) {
                    if (target && destination->toOne(r.to) != target)
                        destination->setToOne(r.to, target);
                } else if (target && !destination->toManyContains(r.to, target)) {
                    destination->addToMany(r.to, target);
                }
                continue;
            }
            QList<ManagedObject *> related;
            for (ManagedObject *one : source->toMany(r.from))
                related.append(one);
            if (r.to->isToOne()) {
                // A to-many poured into a to-one keeps the first member that has a fitting
                // destination. With members A, B and C where only B and C were converted, B is
                // taken and C is dropped.
                ManagedObject *target = nullptr;
                for (ManagedObject *one : related)
                    if ((target = destinationOfRelated(one, r.to->destinationEntity())))
                        break;
                if (target && destination->toOne(r.to) != target)
                    destination->setToOne(r.to, target);
            } else {
                for (ManagedObject *one : related)
                    if (ManagedObject *target = destinationOfRelated(one, r.to->destinationEntity()))
                        if (!destination->toManyContains(r.to, target))
                            destination->addToMany(r.to, target);
            }
        }
    }
    // Counted by source objects, not by pairs, because a policy may have made more or fewer
    // destinations than there are sources.
    for (qsizetype i = 0; i < m_counts.value(index); ++i)
        advance();
    return true;
}

// Builds the attribute copy list once for each mapping and keeps it by the mapping's address, so
// later changes to its attributeSources or excludedAttributes are not seen. Do not hold the
// reference across a call for another mapping, which may insert into the cache.
const MigrationManager::AttributePairs &MigrationManager::attributePairs(const EntityMapping &mapping)
{
    auto found = m_attributePairs.find(&mapping);
    if (found != m_attributePairs.end())
        return *found;
    AttributePairs pairs;
    const EntityDescription *entity = m_destinationModel->entityNamed(mapping.destinationEntity);
    const EntityDescription *source = m_sourceModel->entityNamed(mapping.sourceEntity);
    if (entity && source)
        for (const PropertyDescription *property : entity->properties()) {
            if (!property->isAttribute() || property->isTransient() || mapping.excludedAttributes.contains(property->name()))
                continue;
            // The name falls back to the destination's own: with an entry title -> name, "title"
            // is read from "name"; without one, from "title".
            const PropertyDescription *from = source->propertyNamed(mapping.attributeSources.value(property->name(), property->name()));
            // Types must be equal, as no conversion is done. An attribute that fails this is left
            // out without an error and is for the policy to fill.
            if (from && from->isAttribute() && !from->isTransient() && from->attributeType() == property->attributeType())
                pairs.push_back({property, from});
        }
    return *m_attributePairs.insert(&mapping, std::move(pairs));
}

void MigrationManager::associateSourceInstance(ManagedObject *source, ManagedObject *destination,
                                               const EntityMapping &mapping)
{
    // An unknown mapping name gives -1. The object is then still found as the target of a
    // relationship, but it joins no pair list, so its own relationships are not filled here.
    const int index = m_mappingIndex.value(mapping.name, -1);
    m_associations[source->objectID()].append({index, destination});
    if (index >= 0 && size_t(index) < m_pairs.size())
        m_pairs[size_t(index)].push_back({source, destination});
}

// The result follows the order of the sources, but positions need not match: a source may add
// several objects or none. An unknown mapping name answers an empty list, not an error.
QList<ManagedObject *> MigrationManager::destinationInstancesForEntityMappingNamed(
    const QString &mappingName, const QList<ManagedObject *> &sources) const
{
    QList<ManagedObject *> result;
    const int index = m_mappingIndex.value(mappingName, -1);
    if (index < 0)
        return result;
    for (ManagedObject *source : sources) {
        if (!source)
            continue;
        const auto found = m_associations.constFind(source->objectID());
        if (found == m_associations.constEnd())
            continue;
        for (const auto &[mappingIndex, destination] : *found)
            if (mappingIndex == index)
                result.append(destination);
    }
    return result;
}

// Works for the mapping being run (m_current). From the source relationship it finds the one
// destination relationship filled from it, then the mappings that could have made objects for
// that, then at most one object per source. Null means failure, and without a current mapping no
// error is set. An empty list means that no relationship mapping uses the name or that nothing was
// converted.
std::optional<QList<ManagedObject *>> MigrationManager::destinationInstancesForSourceRelationshipNamed(
    const QString &name, const QList<ManagedObject *> &sources, Error *error) const
{
    const EntityMapping *mapping = m_current;
    if (!mapping)
        return std::nullopt;
    if (name.isEmpty()) {
        if (error)
            *error = invalidArgument(QStringLiteral("Property mapping in %1 missing required source relationship name argument "
                                                    "to destinationInstancesForSourceRelationshipNamed:sourceInstances:")
                                         .arg(mapping->name));
        return std::nullopt;
    }
    const EntityDescription *sourceEntity = m_sourceModel->entityNamed(mapping->sourceEntity);
    const PropertyDescription *sourceRelationship = sourceEntity ? sourceEntity->propertyNamed(name) : nullptr;
    if (!sourceRelationship || !sourceRelationship->isRelationship()) {
        if (error)
            *error = invalidArgument(QStringLiteral("Can't find relationship for name (%1) for entity (%2) in source model.")
                                         .arg(name, mapping->sourceEntity));
        return std::nullopt;
    }
    QString destinationName;
    for (const RelationshipMapping &relationship : relationshipMappingsOf(*mapping)) {
        if (relationship.sourceRelationship != name)
            continue;
        // Two destination relationships filled from the same source would leave the target entity
        // open, so this is an error and not a choice of the first.
        if (!destinationName.isEmpty()) {
            if (error)
                *error = invalidArgument(
                    QStringLiteral("More than one property mapping (%1, %2) in %3 calls destinationInstancesForSourceRelationshipNamed:"
                                   "sourceInstances: with the same source relationship name %4, can't determine the correct "
                                   "destination relationship")
                        .arg(destinationName, relationship.name, mapping->name, name));
            return std::nullopt;
        }
        destinationName = relationship.name;
    }
    if (destinationName.isEmpty())
        return QList<ManagedObject *>();
    const EntityDescription *destinationEntity = m_destinationModel->entityNamed(mapping->destinationEntity);
    const PropertyDescription *destinationRelationship =
        destinationEntity ? destinationEntity->propertyNamed(destinationName) : nullptr;
    if (!destinationRelationship || !destinationRelationship->isRelationship()) {
        if (error)
            *error = invalidArgument(QStringLiteral("Can't find relationship for name (%1) for entity (%2) in destination model.")
                                         .arg(destinationName, mapping->destinationEntity));
        return std::nullopt;
    }
    // Candidates: the mappings between the two relationships' destinations.
    QList<int> candidates;
    const std::vector<EntityMapping> &mappings = m_mapping->entityMappings();
    for (int i = 0; i < int(mappings.size()); ++i) {
        const EntityDescription *from = m_sourceModel->entityNamed(mappings[size_t(i)].sourceEntity);
        const EntityDescription *to = m_destinationModel->entityNamed(mappings[size_t(i)].destinationEntity);
        // Sub-entities count on both sides, so a relationship to a base entity also accepts
        // mappings between entities that inherit from it.
        if (from && to && from->isKindOfEntity(sourceRelationship->destinationEntity())
            && to->isKindOfEntity(destinationRelationship->destinationEntity()))
            candidates.append(i);
    }
    QList<ManagedObject *> result;
    for (ManagedObject *source : sources) {
        const auto found = m_associations.constFind(source->objectID());
        if (found == m_associations.constEnd())
            continue;
        ManagedObject *match = nullptr;
        for (int candidate : candidates) {
            int count = 0;
            for (const auto &[mappingIndex, destination] : *found)
                if (mappingIndex == candidate) {
                    ++count;
                    // match is kept from one candidate to the next, so a second object fails
                    // whether it comes from the same mapping or from another.
                    // destinationOfRelated() differs here: it takes the first that fits.
                    if (count > 1 || match) {
                        if (error)
                            *error = invalidArgument(QStringLiteral("More than one destination instance found for source instance "
                                                                    "of type (%1) for relationship mapping (%2).")
                                                         .arg(source->entity()->name(), destinationName));
                        return std::nullopt;
                    }
                    match = destination;
                }
        }
        if (match)
            result.append(match);
    }
    return result;
}

void MigrationManager::advance()
{
    ++m_done;
    // Also keeps the division below from dividing by zero.
    if (m_total <= 0)
        return;
    const double progress = double(m_done) / double(m_total);
    // Told at most every hundredth, so a large store does not flood the display.
    if (progress - m_progress >= 0.01 || m_done == m_total) {
        m_progress = progress;
        if (m_progressHandler)
            m_progressHandler(progress);
    }
}

// Without a callback nothing is ever cancelled. On true the error is already filled in, so callers
// just return false.
bool MigrationManager::cancelled(Error *error) const
{
    if (!m_shouldCancel || !m_shouldCancel())
        return false;
    if (error)
        *error = Error(QString::fromLatin1(kMigrationErrorDomain), MigrationCancelled, QStringLiteral("The conversion was cancelled."));
    return true;
}

} // namespace mirvo
