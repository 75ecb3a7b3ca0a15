#pragma once

#include "core/Error.h"
#include "notifications/NotificationCenter.h"
#include "store/FetchRequest.h"
#include "store/ManagedObject.h"
#include "store/ObjectCast.h"
#include "store/ObjectID.h"
#include "store/ObjectRegistry.h"
#include "store/UndoManager.h"

#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class QObject;
struct sqlite3_stmt;
class QThread;

namespace mirvo {

class PersistentStoreCoordinator;
class SqliteConnection;
class StoreSchema;
struct ToOneRef;

// Posted (through NotificationCenter::defaultCenter(), object: the context)
// when the context processes its pending changes: once per event-loop pass
// after changes, at processPendingChanges, and before a save. User info:
// kInsertedObjectsKey, kUpdatedObjectsKey, kDeletedObjectsKey (and
// kRefreshedObjectsKey / kInvalidatedObjectsKey after a merge), each a
// ManagedObjectList; after a merge also kInsertedObjectIDsKey, the
// ObjectIDList of objects the store gained that this context has not made
// yet. Only non-empty lists are present.
inline constexpr auto ManagedObjectContextObjectsDidChangeNotification = "NSManagedObjectContextObjectsDidChangeNotification";
// Posted after a save committed, on the saving thread. User info: the three
// ManagedObjectLists of the saving context (valid on its thread only) and
// kInsertedObjectIDsKey, kUpdatedObjectIDsKey, kDeletedObjectIDsKey as
// ObjectIDLists, which other contexts merge on their own threads.
inline constexpr auto ManagedObjectContextDidSaveNotification = "NSManagedObjectContextDidSaveNotification";

inline constexpr auto kInsertedObjectsKey = "inserted";
inline constexpr auto kUpdatedObjectsKey = "updated";
inline constexpr auto kDeletedObjectsKey = "deleted";
inline constexpr auto kRefreshedObjectsKey = "refreshed";
inline constexpr auto kInvalidatedObjectsKey = "invalidated";
inline constexpr auto kInsertedObjectIDsKey = "insertedObjectIDs";
inline constexpr auto kUpdatedObjectIDsKey = "updatedObjectIDs";
inline constexpr auto kDeletedObjectIDsKey = "deletedObjectIDs";

// A scratch space of objects over the coordinator's store: it owns its
// objects, tracks their changes until save or rollback, and answers fetches
// that see those changes. A context and its objects belong to the thread
// that made it (main, a scratch pad, a background operation); it has its
// own SQLite connection, so contexts on other threads read at the same time.
class ManagedObjectContext
{
public:
    explicit ManagedObjectContext(std::shared_ptr<PersistentStoreCoordinator> coordinator);
    ~ManagedObjectContext();
    ManagedObjectContext(const ManagedObjectContext &) = delete;
    ManagedObjectContext &operator=(const ManagedObjectContext &) = delete;

    const std::shared_ptr<PersistentStoreCoordinator> &persistentStoreCoordinator() const { return m_coordinator; }
    QThread *thread() const { return m_thread; }

    // Every context starts with an undo manager (no level limit); null
    // turns undo off.
    UndoManager *undoManager() const { return m_undo.get(); }
    void setUndoManager(std::unique_ptr<UndoManager> manager);

    // Objects. Inserting sets the attributes' defaults and calls
    // awakeFromInsert; the object has a temporary id until saved.
    ManagedObject *insertNewObject(const QString &entityName, Error *error = nullptr);
    ManagedObject *insertNewObject(const EntityDescription *entity);
    template <typename T>
    T *insertNewObject(const QString &entityName)
    {
        return objectCast<T>(insertNewObject(entityName));
    }
    // Applies the delete rules now (nullify, cascade); Deny is checked by save.
    void deleteObject(ManagedObject *object);

    // The object of the id, as a fault when it is not registered yet; no
    // query. A fault of a row that is gone fails when it is first read
    // (its values read as nil); use existingObjectWithID to be sure.
    ManagedObject *objectWithID(const ObjectID &id);
    // The object, loaded; null and StoreObjectNotFound when the row is gone.
    ManagedObject *existingObjectWithID(const ObjectID &id, Error *error);
    ManagedObject *objectRegisteredForID(const ObjectID &id) const;

    QList<ManagedObject *> executeFetchRequest(const FetchRequest &request, Error *error);
    // Fills the faults among the objects of the saved rows the request finds,
    // in one query, for a walk about to read them all (a batched fetch's
    // results, say); objects already loaded keep their values and unsaved
    // changes are not judged. Does nothing when SQL cannot answer the
    // predicate.
    bool loadFaultsFetchedBy(const FetchRequest &request, Error *error);
    qsizetype countForFetchRequest(const FetchRequest &request, Error *error);
    // Loads the destinations of one relationship (a key of the objects'
    // entity) of many objects at once, in a few queries instead of one per
    // object; what is loaded already costs nothing. For callers about to read
    // that relationship of every object of a long list.
    bool prefetchRelationship(const QList<ManagedObject *> &objects, const QString &key, Error *error);

    bool hasChanges() const;
    ManagedObjectList insertedObjects() const;
    ManagedObjectList updatedObjects() const;
    ManagedObjectList deletedObjects() const;
    qsizetype registeredObjectCount() const { return qsizetype(m_registry.size()); }

    // Validates, then writes every change in one SQLite transaction (all or
    // nothing). Fails with the validation error, or with StoreSaveConflict
    // when another context saved a change of an object this one changed
    // (or deleted) since it read it; nothing is written then and the
    // context keeps its changes.
    bool save(Error *error);
    // Off: saves write what the objects hold without asking them to
    // validate (willSave still runs). For tools that write stores as given,
    // such as fixtures of broken documents; never for a document.
    void setValidatesOnSave(bool validates) { m_validatesOnSave = validates; }
    // Forgets every unsaved change; objects go back to their saved values.
    void rollback();
    // Forgets every object (pointers to them become invalid) and the undo stack.
    void reset();
    // Turns the object into a fault (mergeChanges false: dropping its
    // changes), or reloads its saved values under its own changed keys.
    void refreshObject(ManagedObject *object, bool mergeChanges);

    // Posts the objects-did-change notification for changes since the last one.
    void processPendingChanges();

    // Grows whenever an object of the entity (or of one inheriting from it)
    // may have changed in this
    // context: inserted, changed, deleted (undo and redo included), or
    // touched by a rollback, reset, refresh or merge. Unlike objects-did-change
    // it moves at once, so a cache kept by it never answers from before an
    // unsaved change. Unknown entities answer the context-wide part only.
    quint64 changeCountOfEntity(const QString &entityName) const;
    // The same for objects of exactly this entity (not of those inheriting
    // from it): cheap enough to ask at every step of a long loop.
    quint64 changeCountOfObjectsOf(const EntityDescription *entity) const
    {
        const size_t index = entity ? size_t(entity->entityIndex()) : m_entityChanges.size();
        return m_wideChanges + (index < m_entityChanges.size() ? m_entityChanges[index] : 0);
    }

    // Brings the context up to a save of another context on the same store.
    // Rules: a deleted object is invalidated (its unsaved changes here are
    // lost with it); an updated object without changes here becomes a fault
    // and reloads on next use; one with changes here keeps its own values
    // for the keys it changed and takes the saved values of every other key,
    // and its next save does not conflict with the merged save; to-many
    // relationships of updated objects reload on next use, keeping this
    // context's unsaved additions and removals. Posts objects-did-change
    // with the refreshed and invalidated objects. Call on this context's thread.
    void mergeChangesFromContextDidSave(const Notification &didSave);

    // Whether changes are being reverted by undo (objects may then see
    // relationships in an intermediate state).
    bool isUndoing() const { return m_undo && (m_undo->isUndoing() || m_undo->isRedoing()); }
    // Whether a change made now becomes an undo step: there is an undo
    // manager, its registration is on, and no merge is being applied.
    // Models ask before they build steps or names of their own.
    bool recordsUndo() const { return m_undo && !m_merging && m_undo->isUndoRegistrationEnabled(); }

private:
    friend class ManagedObject;
    friend class ContextWorkerScope;
    friend class RowFetch;
    struct Observer;
    struct Lending;
    class ObserverRegistry;
    struct FetchPlan;
    struct SaveState;

    SqliteConnection *connection(Error *error);
    const StoreSchema &schema() const;

    // Registry and lifetime.
    ManagedObject *registerObject(const ObjectID &id, bool *created);
    ManagedObject *objectForRef(const ToOneRef &ref);
    ObjectID idForRef(const ToOneRef &ref) const;
    void forget(ManagedObject *object);

    // Loading.
    bool loadRow(ManagedObject *object, Error *error);
    ManagedObject *materialize(sqlite3_stmt *statement, bool *fresh);
    void fillFromRow(ManagedObject *object, sqlite3_stmt *statement);
    bool loadToMany(ManagedObject *owner, const PropertyDescription *p, Error *error);
    bool prefetch(const QList<ManagedObject *> &objects, const QString &key, Error *error);
    // Loads the rows of the entity's table with these keys (ascending,
    // each once) that are not loaded yet.
    bool loadRowsWithKeys(const EntityDescription *entity, const std::vector<qint64> &keys, int statementSize,
                          Error *error);
    bool runQuery(const QString &sql, const QVariantList &parameters, std::vector<ManagedObject *> *out, Error *error,
                  const std::function<bool()> &shouldCancel = {});

    // Changes.
    void markChanged(ManagedObject *object, quint32 flag);
    // A change of an object already listed as inserted: only counted.
    void countChangeOfInserted(const ManagedObject *object)
    {
        const size_t index = size_t(object->entity()->entityIndex());
        if (index < m_entityChanges.size())
            ++m_entityChanges[index];
    }
    void scheduleProcessing();
    // Runs the work on the context's own thread by its event loop, once no
    // other thread has the context lent.
    void queueOnOwnThread(std::function<void()> work);
    void runQueued(std::function<void()> work);
    void adoptUndoManager();
    bool isLentToCurrentThread() const;
    bool lendToCurrentThread();
    void returnFromCurrentThread();
    // Undo steps are made only when recorded: the callable becomes a
    // std::function (an allocation for most captures) only then. A run
    // with registration turned off (an import) makes none to be dropped.
    template <typename Action>
    void registerUndo(ManagedObject *object, Action &&action)
    {
        if (recordsUndo())
            addUndo(object, std::function<void()>(std::forward<Action>(action)));
    }
    void addUndo(ManagedObject *object, std::function<void()> action);
    void undelete(ManagedObject *object, bool wasInserted);
    ObserverToken addKeyObserver(ManagedObject *object, const QString &key, ManagedObject::ChangeHandler handler);
    void notifyObservers(ManagedObject *object, const PropertyDescription *p);
    void notifyKey(ManagedObject *object, const QString &key, int depth);

    // Saving and merging.
    bool validateChanges(Error *error);
    bool writeChanges(SaveState &state, Error *error);
    void didSave(SaveState &state);
    // Empties the changed list (and its index by table), answering it.
    std::vector<ManagedObject *> takeChangedObjects();
    void refaultToManys(ManagedObject *object);
    // Faults of a batched fetch, each with the fetch's results and its own
    // place in them: reading one loads its neighbours with it.
    struct FaultBatch
    {
        std::shared_ptr<const std::vector<ManagedObject *>> members;
        size_t index = 0;
        int size = 0;
    };
    // Stops (false, StoreFetchCancelled) when shouldCancel answers true.
    bool forEachRow(const QString &sql, const QVariantList &parameters, const std::function<void(sqlite3_stmt *)> &row,
                    Error *error, const std::function<bool()> &shouldCancel = {});
    QList<ManagedObject *> fetchObjects(const FetchRequest &request, bool savedRowsOnly, Error *error);
    bool runFaultQuery(const QString &sql, const QVariantList &parameters, const EntityDescription *soleEntity,
                       int batchSize, std::vector<ManagedObject *> *out, Error *error,
                       const std::function<bool()> &shouldCancel = {});
    bool fillFaultsByKey(QList<ManagedObject *> faults, int statementSize, Error *error);
    bool loadFaultBatch(ManagedObject *object, const FaultBatch &batch, Error *error);

    std::shared_ptr<PersistentStoreCoordinator> m_coordinator;
    std::shared_ptr<SqliteConnection> m_connection;
    std::unique_ptr<UndoManager> m_undo;
    std::shared_ptr<ObserverRegistry> m_observers;
    std::unique_ptr<QObject> m_hook;
    QThread *m_thread = nullptr;

    ObjectRegistry m_registry;
    std::unordered_map<const ManagedObject *, FaultBatch> m_faultBatches;
    std::map<std::pair<const void *, int>, QString> m_faultBatchQueries; // by table and batch size
    // Gone rows, kept so pointers stay valid (and found again by undo).
    std::unordered_map<const ManagedObject *, std::unique_ptr<ManagedObject>> m_zombies;
    std::vector<ManagedObject *> m_changed;  // objects that may have changes, first change first
    // m_changed by root entity index: a fetch looks only at the tables it
    // involves, not at every object a long pass has inserted.
    std::vector<std::vector<ManagedObject *>> m_changedByRoot;
    std::vector<ManagedObject *> m_pending;  // objects to announce in objects-did-change
    quint64 m_invalidationEpoch = 1;
    bool m_validatesOnSave = true;
    std::vector<quint64> m_entityChanges; // by entity index in the model
    quint64 m_wideChanges = 0; // rollbacks, resets, refreshes and merges
    std::unique_ptr<Lending> m_lending;
    std::atomic<bool> m_processingScheduled{false};
    bool m_processing = false;
    bool m_saving = false;
    bool m_merging = false;
};

// Lends a context made on another thread to the calling thread for a
// stretch of work, such as an operation filling a scratch pad while the
// main thread waits for it or serves its callbacks. Meanwhile what the
// context queues on its own thread's event loop (change processing, log
// checkpoints, the end of its undo manager's event group) stands back, as
// it would otherwise run there while this thread writes; at the end it is
// queued there again, with the pass the work owes. Waits for such work that
// is running there already. Nothing happens on the context's own thread or
// in a scope nested in another.
class ContextWorkerScope
{
public:
    explicit ContextWorkerScope(ManagedObjectContext &context);
    ~ContextWorkerScope();
    ContextWorkerScope(const ContextWorkerScope &) = delete;
    ContextWorkerScope &operator=(const ContextWorkerScope &) = delete;

private:
    ManagedObjectContext &m_context;
    bool m_lent = false;
};

} // namespace mirvo
