/*
 * Keeps one live object per stored row and moves values between those objects and SQLite. Fetches
 * turn rows into objects or into faults that load later, singly or in groups, and then lay the
 * unsaved changes over what SQL answered. Setters, inserts and deletes pass through markChanged,
 * which feeds the list a save writes and the list the next queued pass announces. A save runs the
 * hooks, writes one transaction and, once committed, rekeys new objects and posts what changed,
 * for other contexts to merge. Queued work waits while a worker thread borrows the context.
 */
#include "store/ManagedObjectContext.h"

#include "predicate/PredicateSqlTranslator.h"
#include "predicate/PredicateValues.h"
#include "store/ObjectValues.h"
#include "store/PersistentStoreCoordinator.h"
#include "store/SqliteConnection.h"
#include "store/StoreError.h"
#include "store/StoreSchema.h"

#include <QDebug>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QStringEncoder>
#include <QThread>
#include <QTimeZone>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace mirvo {

namespace {

using Storage = ValueLayout::Slot::Storage;

// One counter for the whole process, so that two contexts cannot hand out the same temporary key.
// It is raised before it is read, which makes the first key -1.
std::atomic<qint64> g_temporaryKeys{0};

// Texts of the rows being bound, encoded once into blocks that stay put
// until the statement has stepped, so SQLite binds them without a copy.
class BindBuffer
{
public:
    // Hands out the next piece of the last block and opens a new block when the piece does not
    // fit. With 60 KiB used, a text of 8 KiB starts a second block and the 4 KiB left in the first
    // stay unused. A piece larger than kBlockSize gets a block of exactly its own size. The
    // pointer holds until clear().
    char *allocate(qsizetype size)
    {
        if (m_blocks.empty() || m_used + size > m_blocks.back().capacity) {
            const qsizetype capacity = std::max(size, kBlockSize);
            m_blocks.push_back({std::make_unique<char[]>(size_t(capacity)), capacity});
            m_used = 0;
        }
        char *out = m_blocks.back().data.get() + m_used;
        m_used += size;
        return out;
    }
    // After the step: keeps one block for the next rows.
    void clear()
    {
        // One block of the standard size is worth keeping for the next rows. Several blocks, or
        // one made to measure for a long text, are given back, so that a single large row does not
        // hold its memory for the rest of the save.
        if (m_blocks.size() > 1 || (!m_blocks.empty() && m_blocks.front().capacity != kBlockSize))
            m_blocks.clear();
        m_used = 0;
    }
    QStringEncoder &encoder() { return m_encoder; }

private:
    static constexpr qsizetype kBlockSize = 64 * 1024;
    struct Block
    {
        std::unique_ptr<char[]> data;
        qsizetype capacity = 0;
    };
    // Growing the vector moves the owning pointers and not the character arrays, so texts already
    // bound keep their addresses when another block is added.
    std::vector<Block> m_blocks;
    // Counts within the last block alone; earlier blocks are not filled any further.
    qsizetype m_used = 0;
    // Stateless: a broken surrogate at the end of one text must not carry
    // into the next column.
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
};

// Binds an attribute's slot straight from the value block; nil leaves the
// parameter NULL (statements come from the cache with bindings cleared).
void bindAttribute(sqlite3_stmt *st, int index, const std::byte *block, const ValueLayout::Slot &s, BindBuffer &buffer)
{
    // Callers rely on this early return: they pass the parameter's index whether or not there is a
    // value, and move on to the next index themselves.
    if (ObjectValues::isNil(block, s))
        return;
    switch (s.storage) {
    case Storage::Int64:
    case Storage::Date:
        sqlite3_bind_int64(st, index, ObjectValues::at<qint64>(block, s));
        break;
    case Storage::Bool:
        sqlite3_bind_int64(st, index, ObjectValues::at<bool>(block, s) ? 1 : 0);
        break;
    case Storage::Double:
        sqlite3_bind_double(st, index, ObjectValues::at<double>(block, s));
        break;
    case Storage::Decimal: {
        // Decimals are kept as text, written without a terminator being needed since the length is
        // bound with it. The buffer has to be as large as the longest encoding, because the real
        // length is known only after encoding.
        char *text = buffer.allocate(StoreSchema::kMaxEncodedDecimal);
        const int n = StoreSchema::encodeDecimal(ObjectValues::at<Decimal>(block, s), text);
        sqlite3_bind_text(st, index, text, n, SQLITE_STATIC);
        break;
    }
    case Storage::String: {
        const QString &text = ObjectValues::at<QString>(block, s);
        // requiredSpace answers an upper bound for the UTF-8 form, so the length bound comes from
        // where the encoder stopped. SQLITE_STATIC tells SQLite to keep the pointer and make no
        // copy, hence the buffer may be cleared only after the statement has stepped.
        char *out = buffer.allocate(buffer.encoder().requiredSpace(text.size()));
        const char *end = buffer.encoder().appendToBuffer(out, text);
        sqlite3_bind_text(st, index, out, int(end - out), SQLITE_STATIC);
        break;
    }
    case Storage::Bytes: {
        // The block outlives the step: nothing changes objects while a save writes.
        const QByteArray &bytes = ObjectValues::at<QByteArray>(block, s);
        sqlite3_bind_blob64(st, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_STATIC);
        break;
    }
    default:
        break;
    }
}

// Temporary keys are negative while row numbers handed out by a save start at 1, so the two ranges
// cannot meet. The save code leans on the sign: a key of zero or less is not written as a
// reference.
qint64 nextTemporaryKey()
{
    return -(++g_temporaryKeys);
}

Error makeError(int code, const QString &text, const QVariantMap &extra = {})
{
    // The text goes in last and replaces a description that the extra entries may already carry.
    QVariantMap info = extra;
    info.insert(QLatin1String(kLocalizedDescriptionKey), text);
    return Error(kStoreErrorDomain, code, info);
}

// How often a long read asks whether to stop: rare enough to cost nothing,
// often enough to stop within a few milliseconds.
constexpr size_t kRowsBetweenCancelChecks = 4096;

Error fetchCancelledError()
{
    return makeError(StoreFetchCancelled, QStringLiteral("The fetch was cancelled."));
}

// Gathers the key paths a predicate reads, from both sides of each comparison and from expressions
// nested in collections. Compound predicates are walked recursively, and other kinds add nothing.
// Paths may appear twice; fetchObjects puts what it derives from them into sets or runs a prefetch
// that finds the work done.
void collectKeyPaths(const Predicate &p, QStringList &out)
{
    if (p.kind() == Predicate::Kind::Compound) {
        for (const Predicate &sub : p.subpredicates())
            collectKeyPaths(sub, out);
        return;
    }
    if (p.kind() != Predicate::Kind::Comparison)
        return;
    // A std::function because the lambda has to call itself for the members of a collection.
    std::function<void(const Expression &)> visit = [&](const Expression &e) {
        if (e.type() == Expression::Type::KeyPath)
            out.append(e.keyPath());
        for (const Expression &c : e.collection())
            visit(c);
    };
    visit(p.leftExpression());
    visit(p.rightExpression());
}

// Root entities whose objects' values a key path reads beyond the fetched
// object's own row, and whether the path needs anything beyond the first step.
void relatedRoots(const EntityDescription *entity, const QString &path, QSet<const EntityDescription *> &roots)
{
    const EntityDescription *e = entity;
    const QStringList keys = path.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < keys.size() && e; ++i) {
        const PropertyDescription *p = e->propertyNamed(keys[i]);
        if (!p || !p->isRelationship())
            return;
        e = p->destinationEntity();
        // A to-one at the end of a path is answered by the reference in the object's own row, so
        // its destination does not count. For "a.b.name" with two to-ones the roots of both
        // destinations are added; for "a" alone none is. A to-many counts even as the last step,
        // since its members' rows decide what it holds.
        if (p->isToMany() || i + 1 < keys.size())
            roots.insert(e->rootEntity());
    }
}

// Orders two values for sorting in memory: below zero when a comes first. Nil comes before any
// value and equals nil, so ascending order gives nil, 3, 7. SQLite sorts NULL first as well, which
// lets fetchObjects insert changed objects into a list that SQL has sorted.
int compareForSort(const QVariant &a, const QVariant &b)
{
    const bool nilA = predicates::valueKind(a) == predicates::ValueKind::Nil;
    const bool nilB = predicates::valueKind(b) == predicates::ValueKind::Nil;
    if (nilA || nilB)
        return nilA == nilB ? 0 : (nilA ? -1 : 1);
    const auto order = predicates::compareValues(a, b);
    // Values that have no order between them count as equal, so a sort goes on to the next
    // descriptor or leaves them as they stand.
    return order ? *order : 0;
}

} // namespace

// ---- observers ----------------------------------------------------------

struct ManagedObjectContext::Observer
{
    quint64 id = 0;
    QString key;
    ManagedObject::ChangeHandler handler;
};

// Holds the observers in two tables that must change together: byObject finds the handlers when an
// object changes, owners finds the object from the id a token carries. The context shares the
// registry with the tokens it gives out.
class ManagedObjectContext::ObserverRegistry : public detail::ObserverRemover
{
public:
    void removeObserver(quint64 id) override
    {
        // An id that was already dropped, by forget() or by a reset, takes a null object here,
        // finds no entry and ends quietly. That makes it harmless for a token to outlive the
        // object it observed.
        ManagedObject *o = owners.take(id);
        auto it = byObject.find(o);
        if (it == byObject.end())
            return;
        std::erase_if(it->second, [id](const Observer &obs) { return obs.id == id; });
        // Empty lists are removed, since notifyObservers takes an empty table to mean that nobody
        // listens and skips all the work.
        if (it->second.empty())
            byObject.erase(it);
    }
    // Drops the observers of one object when it leaves the registry. The ids go from owners too,
    // which also stops handlers that notifyKey has already copied but not yet called.
    void forget(ManagedObject *o)
    {
        auto it = byObject.find(o);
        if (it == byObject.end())
            return;
        for (const Observer &obs : it->second)
            owners.remove(obs.id);
        byObject.erase(it);
    }

    std::unordered_map<ManagedObject *, std::vector<Observer>> byObject;
    QHash<quint64, ManagedObject *> owners;
    // Ids only grow, and reset() does not start them again. A token from before a reset therefore
    // cannot remove an observer added after it.
    quint64 nextId = 1;
};

// Adds the handler under the object and its id under owners. Handlers of one object and key are
// called in the order they were added, as notifyKey walks the vector from the front.
ObserverToken ManagedObjectContext::addKeyObserver(ManagedObject *object, const QString &key,
                                                    ManagedObject::ChangeHandler handler)
{
    const quint64 id = m_observers->nextId++;
    m_observers->byObject[object].push_back({id, key, std::move(handler)});
    m_observers->owners.insert(id, object);
    return ObserverToken(m_observers, id);
}

void ManagedObjectContext::notifyObservers(ManagedObject *object, const PropertyDescription *p)
{
    // Each setter may come through here, so the usual case of a context without observers is left
    // before any name or dependent key is looked up.
    if (m_observers->byObject.empty())
        return;
    notifyKey(object, p->name(), 0);
}

// Calls the handlers of one key on one object, then follows the keys declared to depend on it, on
// the same object or across a relationship. The depth bound ends declarations that lead back to
// themselves: the first call has depth 0, so a chain is followed through depth 6 and dropped at 7.
void ManagedObjectContext::notifyKey(ManagedObject *object, const QString &key, int depth)
{
    if (depth > 6)
        return;
    auto it = m_observers->byObject.find(object);
    if (it != m_observers->byObject.end()) {
        // The handlers are copied before the first one runs. A handler may add or remove
        // observers, which can move this vector or erase the map entry, so neither the iterator
        // nor the list is used once the calls begin.
        std::vector<std::pair<quint64, ManagedObject::ChangeHandler>> calls;
        for (const Observer &obs : it->second) {
            if (obs.key == key)
                calls.emplace_back(obs.id, obs.handler);
        }
        // A handler removed by one that ran before it is still in the copy; the look-up in owners
        // keeps it from being called.
        for (auto &[id, handler] : calls) {
            if (m_observers->owners.contains(id))
                handler(object, key);
        }
    }
    for (const EntityDescription::DependentKey &dep : object->entity()->dependentKeys(key)) {
        // Without a relationship the dependent key sits on this same object. With one, it sits on
        // the objects the relationship reaches, and the search goes on from each of them with its
        // own dependent keys.
        if (!dep.via) {
            notifyKey(object, dep.key, depth + 1);
        } else if (object->m_values && object->ensureLoaded(dep.via)) {
            const auto &s = ObjectValues::slot(object->entity(), dep.via);
            if (dep.via->isToOne()) {
                if (!ObjectValues::isNil(object->m_values, s)) {
                    // The reference may produce a fault here, but a target without loaded values
                    // is passed over: what has not been read cannot be out of date, and notifying
                    // must not pull rows in. The same holds for a to-many that is not loaded.
                    if (ManagedObject *target = objectForRef(ObjectValues::at<ToOneRef>(object->m_values, s));
                        target && target->m_values)
                        notifyKey(target, dep.key, depth + 1);
                }
            } else if (RelationshipSet *set = ObjectValues::at<RelationshipSet *>(object->m_values, s);
                       set && set->isLoaded()) {
                // A copy of the members, because a handler called further down may change the set
                // while it is being walked.
                const std::vector<ManagedObject *> members = set->items();
                for (ManagedObject *m : members)
                    notifyKey(m, dep.key, depth + 1);
            }
        }
    }
}

// ---- life ---------------------------------------------------------------

// Who works in the context when it is lent to another thread than its own.
struct ManagedObjectContext::Lending
{
    std::mutex mutex;
    std::condition_variable changed;
    // The borrowing thread, or null while the context works on its own thread. It is written under
    // the mutex with release order and may be read without the mutex by isLentToCurrentThread.
    std::atomic<QThread *> worker{nullptr};
    bool queuedRunning = false;   // queued work is running on the context's thread
    // Set by a change made on the borrowing thread in place of queueing a pass;
    // returnFromCurrentThread turns it into a queued pass.
    std::atomic<bool> passOwed{false};
    // Filled by runQueued while a worker has the context, and emptied by returnFromCurrentThread,
    // which queues the work again in the same order.
    std::vector<std::function<void()>> owed;   // queued work held back meanwhile
};

// The thread that makes the context becomes its own thread: m_hook belongs to it, and queued calls
// aimed at m_hook run in its event loop. No connection is opened yet.
ManagedObjectContext::ManagedObjectContext(std::shared_ptr<PersistentStoreCoordinator> coordinator)
    : m_coordinator(std::move(coordinator)),
      m_undo(std::make_unique<UndoManager>()),
      m_observers(std::make_shared<ObserverRegistry>()),
      m_hook(std::make_unique<QObject>()),
      m_thread(QThread::currentThread()),
      m_lending(std::make_unique<Lending>())
{
    adoptUndoManager();
}

ManagedObjectContext::~ManagedObjectContext()
{
    // The order matters. Queued calls are cut off first, since they hold the context's address.
    // The undo actions and fault batches go next, because both hold plain pointers to objects, and
    // only then the objects themselves.
    m_hook.reset(); // drops queued passes
    m_undo.reset();
    m_faultBatches.clear();
    // The objects go one by one (their texts and sets with them), their
    // memory with the arena's chunks afterwards.
    m_arena.beginTeardown();
    m_registry.clear();
    m_zombies.clear();
}

void ManagedObjectContext::setUndoManager(std::unique_ptr<UndoManager> manager)
{
    m_undo = std::move(manager);
    adoptUndoManager();
}

void ManagedObjectContext::adoptUndoManager()
{
    // A context may be given no undo manager, and then there is nothing to connect.
    if (!m_undo)
        return;
    // Pending changes are announced before an undo or redo begins, so that observers hear of them
    // as a step of their own and not mixed with what the undo changes back. Work the manager wants
    // to run later goes through the context's queue and so also waits while a worker has the
    // context.
    m_undo->setWillUndoOrRedo([this] { processPendingChanges(); });
    m_undo->setEventLoopQueue([this](std::function<void()> work) { queueOnOwnThread(std::move(work)); });
}

// Opens the connection on first need and keeps it. When opening fails the pointer stays null, the
// caller gets null with the error, and the next call tries again.
SqliteConnection *ManagedObjectContext::connection(Error *error)
{
    if (!m_connection)
        m_connection = m_coordinator->openConnection(error);
    return m_connection.get();
}

const StoreSchema &ManagedObjectContext::schema() const
{
    return m_coordinator->schema();
}

// ---- registry -----------------------------------------------------------

ManagedObject *ManagedObjectContext::registerObject(const ObjectID &id, bool *created)
{
    // Answers the one instance for an id and makes a fault for it when there is none. No row is
    // read, so the object may stand for a row that does not exist.
    if (created)
        *created = false;
    // One look-up for both outcomes: the registry is the largest table a
    // fetch or an insert touches.
    bool added = false;
    ManagedObject *object = m_registry.findOrAdd(
        id,
        [&] {
            // While this scope is alive the model's factory allocates from the context's arena.
            // Objects of one context so lie together, and their memory goes with the arena.
            const ObjectArena::Scope inArena(&m_arena);
            return m_coordinator->model()->makeObject(id.entity());
        },
        &added);
    if (!added)
        return object;
    // Until these three are set the new object does not know its own id. They are not touched for
    // an object that was already registered.
    object->m_context = this;
    object->m_entity = id.entity();
    object->m_key = id.key();
    if (created)
        *created = true;
    return object;
}

// Gives the object a stored to-one points at. The slot holds either the object's address or a pair
// of entity index and row key; in the second case the object is looked up and, if need be,
// registered as a fault. An entity index the model does not know gives null.
ManagedObject *ManagedObjectContext::objectForRef(const ToOneRef &ref)
{
    if (ManagedObject *o = ref.object())
        return o;
    const EntityDescription *e = m_coordinator->model()->entityAt(ref.entity);
    if (!e)
        return nullptr;
    return objectWithID(ObjectID(e, qint64(ref.bits)));
}

// The id without making an object, for callers that want to compare or collect keys. An object
// that is pointed at answers with its present id, which is a temporary one until its first save.
ObjectID ManagedObjectContext::idForRef(const ToOneRef &ref) const
{
    if (ManagedObject *o = ref.object())
        return o->objectID();
    const EntityDescription *e = m_coordinator->model()->entityAt(ref.entity);
    return e ? ObjectID(e, qint64(ref.bits)) : ObjectID();
}

ManagedObject *ManagedObjectContext::objectWithID(const ObjectID &id)
{
    if (id.isNull())
        return nullptr;
    // No row carries a temporary id, so a fault made for one could not be loaded. Such an id finds
    // an object already registered here or gives null.
    if (id.isTemporaryID())
        return objectRegisteredForID(id);
    return registerObject(id, nullptr);
}

ManagedObject *ManagedObjectContext::objectRegisteredForID(const ObjectID &id) const
{
    return m_registry.find(id);
}

// Unlike objectWithID, this answers an object whose row has been read. A fault is loaded now, and
// the two ways loading can fail are told apart: a database error is passed on as it is, while a
// load that ends without an error means that the row is missing.
ManagedObject *ManagedObjectContext::existingObjectWithID(const ObjectID &id, Error *error)
{
    ManagedObject *o = objectWithID(id);
    if (o && !o->isInvalid()) {
        if (o->m_values)
            return o;
        Error loadError;
        if (loadRow(o, &loadError))
            return o;
        if (loadError) {
            setError(error, loadError);
            return nullptr;
        }
        // Marked so that later calls fail at once without asking the store again, and so that the
        // object no longer counts as a fault.
        o->m_flags |= ManagedObject::Invalid;
    }
    QVariantMap info;
    info.insert(QLatin1String(kStoreErrorObjectIDKey), id.toString());
    setError(error, makeError(StoreObjectNotFound, QStringLiteral("The object no longer exists in the document."), info));
    return nullptr;
}

// Takes an object out of the context without freeing it. Ownership moves from the registry to
// m_zombies, so pointers held by callers and undo actions can still be followed, and undelete can
// find the object there.
void ManagedObjectContext::forget(ManagedObject *object)
{
    // Pointers to the object stay valid: it becomes a zombie until reset.
    if (m_registry.find(object->objectID()) != object)
        return;
    // Comes after the test above, so a second call for the same object changes nothing and does
    // not raise the epoch again.
    m_observers->forget(object);
    m_zombies.emplace(object, m_registry.take(object->objectID()));
    object->m_flags |= ManagedObject::Invalid;
    ++m_invalidationEpoch;
}

// ---- loading ------------------------------------------------------------

const std::vector<ManagedObjectContext::ColumnFill> &ManagedObjectContext::columnFills(const EntityDescription *entity)
{
    // Built once for the whole model and indexed by entity, on the first row that is read. Each
    // entry pairs a column with its place in the value block, so filling an object needs no
    // look-up by property.
    if (m_columnFills.empty()) {
        const StoreSchema &sc = schema();
        const auto &entities = m_coordinator->model()->entities();
        m_columnFills.resize(entities.size());
        for (size_t i = 0; i < entities.size(); ++i) {
            const EntityDescription *e = entities[i].get();
            for (const PropertyDescription *p : e->properties()) {
                if (!p->isStoredInRow())
                    continue;
                const auto &s = ObjectValues::slot(e, p);
                m_columnFills[i].push_back({sc.columnOf(p), s.offset, s.nilBit, s.storage});
            }
        }
    }
    return m_columnFills[size_t(entity->entityIndex())];
}

// Tells whether a partly loaded object has a property's value. Transient attributes and to-manys
// are not columns of the row, so no plan can lack them and they count as held. For the rest the
// entity's one plan decides, which is why partialPlan must not replace a plan while objects loaded
// by it exist.
bool ManagedObjectContext::holdsKey(const ManagedObject *object, const PropertyDescription *property) const
{
    if (!property || !property->isStoredInRow())
        return true;
    const size_t e = size_t(object->entity()->entityIndex());
    const PartialPlan *plan = e < m_partialPlans.size() ? m_partialPlans[e].get() : nullptr;
    return plan && size_t(property->index()) < plan->holds.size() && plan->holds[size_t(property->index())];
}

const ManagedObjectContext::PartialPlan *ManagedObjectContext::partialPlan(const EntityDescription *entity,
                                                                          const QStringList &keys)
{
    // A table of one entity only: the columns of a family's other members
    // would need plans of their own.
    if (keys.isEmpty() || entity->rootEntity()->selfAndDescendants().size() != 1)
        return nullptr;
    const size_t count = size_t(m_coordinator->model()->propertyCount());
    // One flag for each property of the model by its index, so that comparing two plans is a walk
    // over flags and not over names. Unknown keys and keys that are not in the row are left out
    // without an error.
    std::vector<bool> wanted(count, false);
    for (const QString &key : keys) {
        const PropertyDescription *p = entity->propertyNamed(key);
        if (p && p->isStoredInRow())
            wanted[size_t(p->index())] = true;
    }
    const size_t e = size_t(entity->entityIndex());
    if (e >= m_partialPlans.size())
        m_partialPlans.resize(m_coordinator->model()->entities().size());
    if (const PartialPlan *made = m_partialPlans[e].get()) {
        // Every partly loaded object of the entity holds the same keys: a
        // plan holding fewer keys than asked loads whole rows instead.
        for (size_t i = 0; i < count; ++i) {
            if (wanted[i] && !made->holds[i])
                return nullptr;
        }
        return made;
    }
    const StoreSchema &sc = schema();
    const StoreSchema::Table &t = sc.table(entity);
    auto plan = std::make_unique<PartialPlan>();
    plan->holds = std::move(wanted);
    // These three lead in the same order as in a whole row, because materialize reads the key, the
    // entity code and the version by fixed column numbers whichever plan is used.
    QStringList select{QStringLiteral("t0._pk"), QStringLiteral("t0._ent"), QStringLiteral("t0._ver")};
    for (const ColumnFill &f : columnFills(entity)) {
        // Finds the property behind a fill by its column, since a fill does not carry the property
        // itself. The search is linear, but a plan is made once per entity.
        const auto held = std::find_if(entity->properties().cbegin(), entity->properties().cend(),
                                       [&](const PropertyDescription *p) {
                                           return p->isStoredInRow() && sc.columnOf(p) == f.column;
                                       });
        if (held == entity->properties().cend() || !plan->holds[size_t((*held)->index())])
            continue;
        ColumnFill fill = f;
        // The column number changes from the place in the table to the place in this shorter list.
        // The first value wanted gets column 3; if it is a to-one it takes 3 and 4, for key and
        // entity code, and the next value gets 5.
        fill.column = int(select.size());
        select.append(QLatin1String("t0.") + t.columns[size_t(f.column)]);
        if (f.storage == Storage::ToOne) // its entity code follows it
            select.append(QLatin1String("t0.") + t.columns[size_t(f.column) + 1]);
        plan->fills.push_back(fill);
    }
    plan->columns = select.join(QLatin1String(", "));
    m_partialPlans[e] = std::move(plan);
    return m_partialPlans[e].get();
}

// Takes a whole row into an object, reusing its value block when there is one, which is how a
// partly loaded object gets the rest of its keys. The hook runs last, when the values, the version
// and the flags are all in place.
void ManagedObjectContext::fillFromRow(ManagedObject *object, sqlite3_stmt *st)
{
    // Loaded by any road, it no longer keeps its batch's results alive.
    if (!m_faultBatches.empty())
        m_faultBatches.erase(object);
    if (!object->m_values)
        object->m_values = ObjectValues::create(object->entity(), &m_arena);
    // The version read here is the one a later UPDATE or DELETE asks for, so it has to come from
    // the same row as the values.
    object->m_version = sqlite3_column_int64(st, StoreSchema::kVersionColumn);
    fillColumns(object, st, columnFills(object->entity()));
    object->m_flags &= ~quint32(ManagedObject::PartlyLoaded);
    object->m_flags |= ManagedObject::Awake;
    object->awakeFromFetch();
}

// Copies one row's columns into the object's value block. The object must have a block, and the
// numbers in the fills must fit the statement's column list: those from columnFills go with a
// whole row, those of a plan with the plan's own columns.
void ManagedObjectContext::fillColumns(ManagedObject *object, sqlite3_stmt *st, const std::vector<ColumnFill> &fills)
{
    const StoreSchema &sc = schema();
    std::byte *b = object->m_values;
    auto *nilWords = reinterpret_cast<quint64 *>(b);
    // Each column is found once and read through its value: the column
    // functions look the column up again for its type, its text and its
    // length. The values are the statement's, read on the thread that
    // holds its connection.
    for (const ColumnFill &f : fills) {
        const int col = f.column;
        sqlite3_value *v = sqlite3_column_value(st, col);
        // The block begins with the nil bits, 64 to a word. Nil bit 70, for instance, is bit 6 of
        // word 1.
        const quint64 nilBit = quint64(1) << (f.nilBit % 64);
        quint64 &nilWord = nilWords[f.nilBit / 64];
        // A NULL only sets the bit and leaves the slot as it was; readers test the bit before they
        // look at the slot.
        if (sqlite3_value_type(v) == SQLITE_NULL) {
            nilWord |= nilBit;
            continue;
        }
        nilWord &= ~nilBit;
        std::byte *slot = b + f.offset;
        switch (f.storage) {
        case Storage::Int64:
        case Storage::Date:
            *std::launder(reinterpret_cast<qint64 *>(slot)) = sqlite3_value_int64(v);
            break;
        case Storage::Double:
            *std::launder(reinterpret_cast<double *>(slot)) = sqlite3_value_double(v);
            break;
        case Storage::Bool:
            *std::launder(reinterpret_cast<bool *>(slot)) = sqlite3_value_int64(v) != 0;
            break;
        case Storage::Decimal: {
            const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
            // A text that does not decode becomes not-a-number and not nil, so a value that could
            // not be read stays distinct from one that was never set.
            const auto d = StoreSchema::decodeDecimal(QLatin1StringView(text, sqlite3_value_bytes(v)));
            *std::launder(reinterpret_cast<Decimal *>(slot)) = d ? *d : Decimal::notANumber();
            break;
        }
        case Storage::String: {
            const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
            *std::launder(reinterpret_cast<QString *>(slot)) = QString::fromUtf8(text, sqlite3_value_bytes(v));
            break;
        }
        case Storage::Bytes: {
            const auto *data = static_cast<const char *>(sqlite3_value_blob(v));
            *std::launder(reinterpret_cast<QByteArray *>(slot)) = QByteArray(data, sqlite3_value_bytes(v));
            break;
        }
        case Storage::ToOne: {
            // The column after the key holds the code of the destination's entity, needed because
            // one key column may lead to any entity of a family. A code the schema does not know
            // leaves the reference nil.
            const EntityDescription *target = sc.entityForCode(sqlite3_value_int64(sqlite3_column_value(st, col + 1)));
            auto &ref = *std::launder(reinterpret_cast<ToOneRef *>(slot));
            if (!target) {
                nilWord |= nilBit;
                break;
            }
            const ObjectID id(target, sqlite3_value_int64(v));
            // Point straight at an object we already have.
            if (ManagedObject *known = objectRegisteredForID(id)) {
                ref.bits = reinterpret_cast<quint64>(known);
                ref.entity = ToOneRef::kPointer;
            } else {
                // No object is made for a destination that is not registered yet. The reference
                // keeps entity index and key, and objectForRef turns them into an object when
                // somebody asks.
                ref.bits = quint64(id.key());
                ref.entity = target->entityIndex();
            }
            break;
        }
        default:
            break;
        }
    }
}


namespace {

// The keys of owners [first, first + batch) as statement parameters. A
// short last batch repeats its last key, so every batch binds the same
// number of parameters and shares one prepared statement.
QVariantList ownerBatchKeys(const QList<ManagedObject *> &owners, qsizetype first, qsizetype batch,
                            QHash<qint64, ManagedObject *> *byKey)
{
    // With 1203 owners, a batch of 500 and first at 1000, n is 203: places 0 to 202 take the last
    // owners and places 203 to 499 repeat owner 1202. The repeated key overwrites its own entry in
    // byKey and matches no additional row.
    const qsizetype n = std::min<qsizetype>(batch, owners.size() - first);
    QVariantList keys;
    keys.reserve(batch);
    for (qsizetype k = 0; k < batch; ++k) {
        ManagedObject *o = owners[first + std::min(k, n - 1)];
        byKey->insert(o->objectID().primaryKey(), o);
        keys.append(QVariant::fromValue(o->objectID().primaryKey()));
    }
    return keys;
}

} // namespace

// Reads the row of one fault, or of a whole group when a batched fetch produced it. False with no
// error set means that there is no such row; existingObjectWithID and the merge depend on telling
// this from a failed query.
bool ManagedObjectContext::loadRow(ManagedObject *object, Error *error)
{
    if (object->objectID().isTemporaryID())
        return false;
    if (!m_faultBatches.empty()) {
        if (const auto it = m_faultBatches.find(object); it != m_faultBatches.end()) {
            // A copy, because loading erases entries from the map. It also keeps the shared list
            // of members alive when the entry erased was the last one that held it.
            const FaultBatch batch = it->second; // the map changes as the batch loads
            return loadFaultBatch(object, batch, error);
        }
    }
    SqliteConnection *c = connection(error);
    if (!c)
        return false;
    std::lock_guard lock(c->mutex());
    const StoreSchema::Table &t = schema().table(object->entity());
    sqlite3_stmt *st = c->prepare(QStringLiteral("SELECT %1 FROM %2 t0 WHERE t0._pk = ?").arg(t.selectColumns, t.name), error);
    if (!st)
        return false;
    StatementReset reset(st);
    sqlite3_bind_int64(st, 1, object->objectID().primaryKey());
    const int rc = sqlite3_step(st);
    // SQLITE_DONE at the first step says that the key is not in the table. Anything else but a row
    // is an error and is reported.
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE)
            setError(error, c->lastError(QStringLiteral("load object")));
        return false;
    }
    fillFromRow(object, st);
    return true;
}

// Turns the current row of a statement into the context's object for it. The select list must
// begin with the key, entity code and version columns. A row whose entity code is unknown gives
// null, and callers pass over it.
ManagedObject *ManagedObjectContext::materialize(sqlite3_stmt *st, bool *fresh, const PartialPlan *plan)
{
    const EntityDescription *e = schema().entityForCode(sqlite3_column_int64(st, StoreSchema::kEntityColumn));
    if (!e)
        return nullptr;
    bool created = false;
    ManagedObject *o = registerObject(ObjectID(e, sqlite3_column_int64(st, StoreSchema::kPrimaryKeyColumn)), &created);
    // An object that already has values keeps them, so a fetch cannot overwrite unsaved changes. A
    // partly loaded object is not completed here either; ensureLoaded does that on demand. An
    // object marked invalid is answered but stays without values.
    if (!o->m_values && !o->isInvalid()) {
        if (plan) {
            if (!m_faultBatches.empty())
                m_faultBatches.erase(o);
            o->m_values = ObjectValues::create(e, &m_arena);
            o->m_version = sqlite3_column_int64(st, StoreSchema::kVersionColumn);
            fillColumns(o, st, plan->fills);
            o->m_flags |= ManagedObject::PartlyLoaded | ManagedObject::Awake;
            o->awakeFromFetch();
        } else {
            fillFromRow(o, st);
        }
    }
    if (fresh)
        *fresh = created;
    return o;
}

// Loads many faults of one table with IN queries of equal size. The list is taken by value because
// it is sorted here. A fault whose row is missing is left a fault, and the call still succeeds;
// callers that need a certain object look at its values afterwards.
bool ManagedObjectContext::fillFaultsByKey(QList<ManagedObject *> faults, int statementSize, Error *error)
{
    // The faults share one table.
    if (faults.isEmpty())
        return true;
    const StoreSchema::Table &table = schema().table(faults.first()->entity());
    SqliteConnection *c = connection(error);
    if (!c)
        return false;
    std::lock_guard lock(c->mutex());
    // Every statement binds as many keys (a short last group repeats its
    // last one), so they share one prepared statement. Rows come back in key
    // order and are matched to the faults sorted the same way.
    std::sort(faults.begin(), faults.end(), [](const ManagedObject *a, const ManagedObject *b) {
        return a->objectID().primaryKey() < b->objectID().primaryKey();
    });
    QString &sql = m_faultBatchQueries[{&table, statementSize}];
    if (sql.isEmpty()) {
        const QStringList marks(statementSize, QStringLiteral("?"));
        sql = QStringLiteral("SELECT %1 FROM %2 t0 WHERE t0._pk IN (%3) ORDER BY t0._pk")
                  .arg(table.selectColumns, table.name, marks.join(u','));
    }
    for (qsizetype first = 0; first < faults.size(); first += statementSize) {
        const qsizetype last = std::min<qsizetype>(first + statementSize, faults.size()) - 1;
        sqlite3_stmt *st = c->prepare(sql, error);
        if (!st)
            return false;
        StatementReset reset(st);
        // With a statement size of 8 and 10 faults, the second statement binds faults 8 and 9 and
        // then fault 9 six more times. A key repeated in an IN list does not repeat its row.
        for (int k = 0; k < statementSize; ++k)
            sqlite3_bind_int64(st, k + 1, faults[std::min(first + k, last)]->objectID().primaryKey());
        qsizetype next = first;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const qint64 key = sqlite3_column_int64(st, StoreSchema::kPrimaryKeyColumn);
            // Both sides run in rising key order, so one forward walk pairs them. Faults passed
            // over here have no row in the table.
            while (next <= last && faults[next]->objectID().primaryKey() < key)
                ++next;
            // Loading one row runs its awakeFromFetch hook, which may read other objects and so
            // load one further on in this list. The test for values keeps such an object from
            // being filled a second time.
            if (next <= last && faults[next]->objectID().primaryKey() == key && !faults[next]->m_values)
                fillFromRow(faults[next], st);
        }
        if (rc != SQLITE_DONE) {
            setError(error, c->lastError(QStringLiteral("load objects")));
            return false;
        }
    }
    return true;
}

bool ManagedObjectContext::loadFaultBatch(ManagedObject *object, const FaultBatch &batch, Error *error)
{
    // The object and the faults around it in the fetch's results, mostly
    // those after it: results are read forwards more often than back.
    const StoreSchema::Table &table = schema().table(object->entity());
    const std::vector<ManagedObject *> &members = *batch.members;
    // A read next to a loaded neighbour walks the results: the whole batch.
    // One between faults is a probe, a binary search's say: a few rows.
    auto loadedAt = [&](size_t i) { return i < members.size() && members[i]->m_values != nullptr; };
    // An index of 0 has no neighbour before it, and loadedAt guards the other end of the list.
    const bool walking = (batch.index > 0 && loadedAt(batch.index - 1)) || loadedAt(batch.index + 1);
    // With a batch size of 100, a walk asks for 100 rows: the object, up to 74 faults after it,
    // then faults before it to make up the number. A probe asks for at most 8: the object, up to 5
    // after it and up to 2 before.
    const size_t wanted = walking ? size_t(batch.size) : std::min<size_t>(size_t(batch.size), 8);
    // A neighbour is taken only if it still needs its row and the same query can fetch it: a fault
    // with a saved key, of this context and in the same table. The results may hold objects that
    // have since been loaded or have become invalid.
    auto loadable = [&](const ManagedObject *m) {
        return m != object && !m->m_values && !m->isInvalid() && m->m_context == this
            && !m->objectID().isTemporaryID() && &schema().table(m->entity()) == &table;
    };
    QList<ManagedObject *> group{object};
    // The last condition bounds how far the search looks, not how much it finds. Without it a long
    // stretch of loaded objects would be walked again at each read.
    for (size_t i = batch.index + 1; i < members.size() && size_t(group.size()) < wanted * 3 / 4 && i <= batch.index + wanted; ++i) {
        if (loadable(members[i]))
            group.append(members[i]);
    }
    for (size_t back = 1; back <= batch.index && size_t(group.size()) < wanted && back <= wanted; ++back) {
        if (loadable(members[batch.index - back]))
            group.append(members[batch.index - back]);
    }
    // The entries go before the rows are read, whether or not a row turns up. A member whose row
    // is gone is so asked for by itself next time and does not draw a group along again.
    for (const ManagedObject *m : std::as_const(group))
        m_faultBatches.erase(m);

    if (!fillFaultsByKey(std::move(group), int(wanted), error))
        return false;
    // A neighbour whose row is gone stays a fault and fails when read.
    return object->m_values != nullptr;
}

// Runs one query with its parameters and passes each row to the callback, holding the connection's
// lock throughout. On an error or a cancellation it answers false, and the rows already passed on
// stay handled, so callers that collect rows drop them themselves.
bool ManagedObjectContext::forEachRow(const QString &sql, const QVariantList &parameters,
                                      const std::function<void(sqlite3_stmt *)> &row, Error *error,
                                      const std::function<bool()> &shouldCancel)
{
    SqliteConnection *c = connection(error);
    if (!c)
        return false;
    std::lock_guard lock(c->mutex());
    sqlite3_stmt *st = c->prepare(sql, error);
    if (!st)
        return false;
    StatementReset reset(st);
    if (!PredicateSqlTranslator::bindParameters(st, parameters, 1, error))
        return false;
    int rc;
    size_t count = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        // The count rises only when there is something to ask, and the question comes at rows
        // 4096, 8192 and so on. A row at which the answer is to stop is not passed on.
        if (shouldCancel && ++count % kRowsBetweenCancelChecks == 0 && shouldCancel()) {
            setError(error, fetchCancelledError());
            return false;
        }
        row(st);
    }
    if (rc != SQLITE_DONE) {
        setError(error, c->lastError(QStringLiteral("fetch")));
        return false;
    }
    return true;
}

bool ManagedObjectContext::runFaultQuery(const QString &sql, const QVariantList &parameters,
                                         const EntityDescription *soleEntity, int batchSize,
                                         std::vector<ManagedObject *> *out, Error *error,
                                         const std::function<bool()> &shouldCancel)
{
    const bool answered = forEachRow(
        sql, parameters,
        [&](sqlite3_stmt *st) {
            // With a sole entity the query selects the key alone, so there is no entity column to
            // read and the entity is taken as given.
            const EntityDescription *e =
                soleEntity ? soleEntity : schema().entityForCode(sqlite3_column_int64(st, StoreSchema::kEntityColumn));
            if (e)
                out->push_back(registerObject(ObjectID(e, sqlite3_column_int64(st, StoreSchema::kPrimaryKeyColumn)), nullptr));
        },
        error, shouldCancel);
    if (!answered)
        return false;
    // A statement binds a batch's keys: well under SQLite's limit of them.
    batchSize = std::clamp(batchSize, 1, 1000);
    // The entries of all faults share one copy of the results, which lives until the last of them
    // has been loaded or dropped. A copy is needed since the caller goes on to filter its own
    // list.
    auto members = std::make_shared<const std::vector<ManagedObject *>>(*out);
    for (size_t i = 0; i < members->size(); ++i) {
        ManagedObject *o = (*members)[i];
        // Objects that already have values need no batch. A fault known from an earlier fetch
        // changes over to this one, so its neighbours are those of the results read most recently.
        if (!o->m_values && !o->isInvalid())
            m_faultBatches[o] = FaultBatch{members, i, batchSize};
    }
    return true;
}

bool ManagedObjectContext::runQuery(const QString &sql, const QVariantList &parameters,
                                    std::vector<ManagedObject *> *out, Error *error,
                                    const std::function<bool()> &shouldCancel, const PartialPlan *plan)
{
    return forEachRow(
        sql, parameters,
        [&](sqlite3_stmt *st) {
            if (ManagedObject *o = materialize(st, nullptr, plan))
                out->push_back(o);
        },
        error, shouldCancel);
}

namespace {

// ORDER BY of a to-many's members (alias t0, join table alias j): the kept
// positions of an ordered relationship, else the row order.
QString memberOrder(const StoreSchema &sc, const PropertyDescription *p)
{
    bool inJoin = false;
    const QString column = sc.orderColumn(p, &inJoin);
    if (column.isEmpty())
        return QStringLiteral("t0._pk");
    return (inJoin ? QLatin1String("j.") : QLatin1String("t0.")) + column + QLatin1String(", t0._pk");
}

} // namespace

bool ManagedObjectContext::loadToMany(ManagedObject *owner, const PropertyDescription *p, Error *error)
{
    // The owner's values must be loaded before this is called. Without a set in the slot there is
    // nothing to fill.
    RelationshipSet *set = ObjectValues::at<RelationshipSet *>(owner->m_values, ObjectValues::slot(owner->entity(), p));
    if (!set)
        return false;
    // The store has no rows that refer to an owner which was never saved, so its set starts empty
    // without a query.
    if (owner->m_flags & ManagedObject::Inserted || owner->objectID().isTemporaryID()) {
        set->load({});
        return true;
    }
    const StoreSchema &sc = schema();
    const EntityDescription *dest = p->destinationEntity();
    const StoreSchema::Table &dt = sc.table(dest);
    QString sql;
    const QString order = memberOrder(sc, p);
    if (p->isManyToMany()) {
        // The side marked as source keeps its keys in src and its members' in dst. For a source
        // owner the query joins on j.dst and filters on j.src; for the other side the two change
        // places.
        bool source = false;
        const StoreSchema::JoinTable *j = sc.joinTable(p, &source);
        sql = QStringLiteral("SELECT %1 FROM %2 t0 JOIN %3 j ON j.%4 = t0._pk WHERE j.%5 = ? ORDER BY %6")
                  .arg(dt.selectColumns, dt.name, j->name, source ? QStringLiteral("dst") : QStringLiteral("src"),
                       source ? QStringLiteral("src") : QStringLiteral("dst"), order);
    } else {
        // A to-many with a single owner per member has no column of its own. Its members are the
        // rows whose inverse to-one holds the owner's key.
        sql = QStringLiteral("SELECT %1 FROM %2 t0 WHERE t0.%3 = ? ORDER BY %4")
                  .arg(dt.selectColumns, dt.name, dt.columns[sc.columnOf(p->inverseRelationship())], order);
    }
    std::vector<ManagedObject *> rows;
    if (!runQuery(sql, {QVariant::fromValue(owner->objectID().primaryKey())}, &rows, error)) {
        set->load({});
        return false;
    }
    set->load(std::move(rows));
    return true;
}


bool ManagedObjectContext::loadRowsWithKeys(const EntityDescription *entity, const std::vector<qint64> &keys,
                                            int statementSize, Error *error, const PartialPlan *plan)
{
    // The keys have to come sorted in rising order, as prefetch hands them over: the first and the
    // last are taken as the ends of the range. No keys means no query and success.
    if (keys.empty())
        return true;
    const StoreSchema::Table &table = schema().table(entity);
    const QString &columns = plan ? plan->columns : table.selectColumns;
    // Keys naming a good part of a stretch of the table (a report's
    // transactions, say) are read in one pass along the rows of that
    // stretch, skipping the others: a search per key from the B-tree's root
    // costs more than stepping over the rows between them.
    constexpr size_t kScanFrom = 2048;
    constexpr qint64 kMostRowsPerKey = 4;
    const qint64 first = keys.front();
    const qint64 last = keys.back();
    // Takes the single pass for many keys lying close together. 3000 keys over a span of 10,000
    // qualify, since that is below 12,000; over a span of 12,000 they do not and go out in groups
    // instead. Fewer than 2048 keys are not worth a scan at any density.
    if (keys.size() >= kScanFrom && last - first < qint64(keys.size()) * kMostRowsPerKey) {
        // One bit per row number of the range, at most four per key by the test above, so the
        // table stays small even for a few hundred thousand keys.
        std::vector<bool> wanted(size_t(last - first + 1), false);
        for (const qint64 key : keys)
            wanted[size_t(key - first)] = true;
        return forEachRow(QStringLiteral("SELECT %1 FROM %2 t0 WHERE t0._pk BETWEEN ? AND ? ORDER BY t0._pk")
                              .arg(columns, table.name),
                          {QVariant::fromValue(first), QVariant::fromValue(last)},
                          [&](sqlite3_stmt *st) {
                              const qint64 key = sqlite3_column_int64(st, StoreSchema::kPrimaryKeyColumn);
                              // Rows between the wanted ones are stepped over without making
                              // objects of them, so the result is the same as that of the IN
                              // queries below.
                              if (key >= first && key <= last && wanted[size_t(key - first)])
                                  materialize(st, nullptr, plan);
                          },
                          error);
    }
    // Every statement binds as many keys (a short last group repeats its
    // last one), so they share one prepared statement.
    const QStringList marks(statementSize, QStringLiteral("?"));
    const QString sql = QStringLiteral("SELECT %1 FROM %2 t0 WHERE t0._pk IN (%3)")
                            .arg(columns, table.name, marks.join(QLatin1Char(',')));
    // The rows collected by each round are thrown away. What counts is that materialize has
    // registered and filled the objects.
    for (size_t i = 0; i < keys.size(); i += size_t(statementSize)) {
        const size_t n = std::min(size_t(statementSize), keys.size() - i);
        QVariantList params;
        params.reserve(statementSize);
        for (size_t k = 0; k < size_t(statementSize); ++k)
            params.append(QVariant::fromValue(keys[i + std::min(k, n - 1)]));
        std::vector<ManagedObject *> rows;
        if (!runQuery(sql, params, &rows, error, {}, plan))
            return false;
    }
    return true;
}

bool ManagedObjectContext::prefetchRelationship(const QList<ManagedObject *> &objects, const QString &key, Error *error)
{
    return prefetch(objects, key, error);
}

// Loads what one relationship of many objects reaches, in a few queries rather than one per
// object. It works in stages: owners that are faults get their rows, objects are grouped by the
// property the key means for their entity, and each group is served as a to-one, a one-to-many or
// a many-to-many. The keys named for the destination apply to to-ones alone; the other two read
// whole rows.
bool ManagedObjectContext::prefetch(const QList<ManagedObject *> &objects, const QString &key, Error *error,
                                    const QStringList &destinationKeys)
{
    // Saved owners whose to-many is not loaded yet: the ones a prefetch fills.
    const auto ownersToLoad = [](const auto &candidates, const PropertyDescription *relationship) {
        QList<ManagedObject *> owners;
        for (ManagedObject *o : candidates) {
            // The second argument asks for the set without loading it, which would send the very
            // query that prefetching is there to avoid. Unsaved owners are left out because no row
            // refers to them.
            RelationshipSet *set = o->relationshipSet(relationship, false);
            if (set && !set->isLoaded() && !o->objectID().isTemporaryID())
                owners.append(o);
        }
        return owners;
    };
    constexpr int kBatch = 500;
    const StoreSchema &sc = schema();
    // Owners still faults (a batched fetch's results) load first, a batch
    // of keys at a time, or each would load alone as it is asked.
    QHash<const StoreSchema::Table *, QList<ManagedObject *>> faultsByTable;
    for (ManagedObject *o : objects) {
        if (o && !o->m_values && !o->isInvalid() && o->m_context == this && !o->objectID().isTemporaryID())
            faultsByTable[&sc.table(o->entity())].append(o);
    }
    for (auto it = faultsByTable.cbegin(); it != faultsByTable.cend(); ++it) {
        if (!fillFaultsByKey(it.value(), kBatch, error))
            return false;
    }
    // The key is looked up once per entity, not once per object: a report's
    // fetch names one relationship of a few hundred thousand line items.
    QHash<const PropertyDescription *, QList<ManagedObject *>> byProperty;
    const EntityDescription *lastEntity = nullptr;
    // Points into byProperty and is looked up anew whenever the entity changes, since adding an
    // entry to the hash may move the others. It is null for an entity where the key is missing or
    // is no relationship, and objects of that entity are passed over.
    QList<ManagedObject *> *lastList = nullptr;
    for (ManagedObject *o : objects) {
        if (!o || !o->m_values)
            continue;
        if (o->entity() != lastEntity) {
            lastEntity = o->entity();
            const PropertyDescription *p = o->property(key);
            lastList = p && p->isRelationship() ? &byProperty[p] : nullptr;
            // Room for all objects at once, as they are mostly of one entity; the test keeps this
            // from being done again when entities alternate.
            if (lastList && lastList->isEmpty())
                lastList->reserve(objects.size());
        }
        if (!lastList)
            continue;
        // A partly loaded object without the relationship reads its row first.
        if ((o->m_flags & ManagedObject::PartlyLoaded) && !holdsKey(o, o->property(key)) && !o->ensureLoaded())
            continue;
        lastList->append(o);
    }
    for (auto it = byProperty.cbegin(); it != byProperty.cend(); ++it) {
        const PropertyDescription *p = it.key();
        const StoreSchema::Table &dt = sc.table(p->destinationEntity());
        if (p->isToOne()) {
            std::vector<qint64> keys;
            keys.reserve(size_t(it.value().size()));
            for (ManagedObject *o : it.value()) {
                const auto &s = ObjectValues::slot(o->entity(), p);
                if (ObjectValues::isNil(o->m_values, s))
                    continue;
                const ToOneRef &ref = ObjectValues::at<ToOneRef>(o->m_values, s);
                // Nothing needs fetching when the destination is loaded already or has never been
                // saved. A destination known only as a fault goes on, and its key joins the list.
                if (ManagedObject *reached = ref.object()) {
                    if (reached->m_values || reached->objectID().isTemporaryID())
                        continue;
                }
                const ObjectID id = idForRef(ref);
                if (id.isTemporaryID())
                    continue;
                if (ManagedObject *known = objectRegisteredForID(id); known && known->m_values)
                    continue;
                keys.push_back(id.key());
            }
            // Objects fetched in row order mostly name their destinations in
            // order too (line items their transactions).
            if (!std::is_sorted(keys.begin(), keys.end()))
                std::sort(keys.begin(), keys.end());
            // Many objects can name the same destination. Taking duplicates out after sorting
            // leaves rising, distinct keys, which is what loadRowsWithKeys expects.
            keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
            if (!loadRowsWithKeys(p->destinationEntity(), keys, kBatch, error,
                                  partialPlan(p->destinationEntity(), destinationKeys)))
                return false;
        } else if (!p->isManyToMany()) {
            const QList<ManagedObject *> owners = ownersToLoad(it.value(), p);
            const QString fk = dt.columns[sc.columnOf(p->inverseRelationship())];
            // The same number serves twice: it names the column in the WHERE clause and finds the
            // owner's key in each row that comes back, because the select list follows the table's
            // columns.
            const int fkColumn = sc.columnOf(p->inverseRelationship());
            for (qsizetype i = 0; i < owners.size(); i += kBatch) {
                QHash<qint64, ManagedObject *> byKey;
                const QVariantList params = ownerBatchKeys(owners, i, kBatch, &byKey);
                QHash<ManagedObject *, std::vector<ManagedObject *>> members;
                SqliteConnection *c = connection(error);
                if (!c)
                    return false;
                std::lock_guard lock(c->mutex());
                QStringList marks(kBatch, QStringLiteral("?"));
                sqlite3_stmt *st = c->prepare(QStringLiteral("SELECT %1 FROM %2 t0 WHERE t0.%3 IN (%4) ORDER BY %5")
                                                  .arg(dt.selectColumns, dt.name, fk, marks.join(QLatin1Char(',')),
                                                       memberOrder(sc, p)),
                                              error);
                if (!st)
                    return false;
                StatementReset reset(st);
                PredicateSqlTranslator::bindParameters(st, params, 1, nullptr);
                while (sqlite3_step(st) == SQLITE_ROW) {
                    ManagedObject *m = materialize(st, nullptr);
                    if (ManagedObject *owner = byKey.value(sqlite3_column_int64(st, fkColumn)); owner && m)
                        members[owner].push_back(m);
                }
                // Walks the owners and not the rows found, so an owner without members gets an
                // empty set and counts as loaded; reading it later sends no query. The set is
                // tested once more because hooks run by materialize may have loaded it meanwhile.
                for (auto o : byKey) {
                    if (RelationshipSet *set = o->relationshipSet(p, false); set && !set->isLoaded())
                        set->load(members.value(o));
                }
            }
        } else {
            // Many-to-many: one query per batch of owners over the join
            // table; the owner's key comes after the member's columns.
            const QList<ManagedObject *> owners = ownersToLoad(it.value(), p);
            bool source = false;
            const StoreSchema::JoinTable *j = sc.joinTable(p, &source);
            const QString own = source ? QStringLiteral("src") : QStringLiteral("dst");
            const QString other = source ? QStringLiteral("dst") : QStringLiteral("src");
            // The owner's key is selected after all of the member's columns, so its place equals
            // their number. It is needed because the member's own row does not tell which owners
            // it belongs to.
            const int ownerColumn = int(dt.columns.size());
            for (qsizetype i = 0; i < owners.size(); i += kBatch) {
                QHash<qint64, ManagedObject *> byKey;
                const QVariantList params = ownerBatchKeys(owners, i, kBatch, &byKey);
                // A member shared by several owners comes back in one row for each of them.
                // materialize answers the same object each time, and it is added to each owner's
                // list.
                QHash<ManagedObject *, std::vector<ManagedObject *>> members;
                SqliteConnection *c = connection(error);
                if (!c)
                    return false;
                std::lock_guard lock(c->mutex());
                QStringList marks(kBatch, QStringLiteral("?"));
                sqlite3_stmt *st = c->prepare(
                    QStringLiteral("SELECT %1, j.%2 FROM %3 t0 JOIN %4 j ON j.%5 = t0._pk WHERE j.%2 IN (%6) ORDER BY j.%2, %7")
                        .arg(dt.selectColumns, own, dt.name, j->name, other, marks.join(QLatin1Char(',')), memberOrder(sc, p)),
                    error);
                if (!st)
                    return false;
                StatementReset reset(st);
                PredicateSqlTranslator::bindParameters(st, params, 1, nullptr);
                int rc;
                while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                    ManagedObject *m = materialize(st, nullptr);
                    if (ManagedObject *owner = byKey.value(sqlite3_column_int64(st, ownerColumn)); owner && m)
                        members[owner].push_back(m);
                }
                if (rc != SQLITE_DONE) {
                    setError(error, c->lastError(QStringLiteral("prefetch")));
                    return false;
                }
                for (auto o : byKey) {
                    if (RelationshipSet *set = o->relationshipSet(p, false); set && !set->isLoaded())
                        set->load(members.value(o));
                }
            }
        }
    }
    return true;
}

// ---- fetching -----------------------------------------------------------

QList<ManagedObject *> ManagedObjectContext::executeFetchRequest(const FetchRequest &request, Error *error)
{
    // The second argument is false, so unsaved changes of this context take part in the result.
    return fetchObjects(request, false, error);
}

bool ManagedObjectContext::loadFaultsFetchedBy(const FetchRequest &request, Error *error)
{
    // A local error is used so that success can be told even when the caller passes no error to
    // fill.
    Error fetchError;
    fetchObjects(request, true, &fetchError);
    setError(error, fetchError);
    return !fetchError;
}

// Answers a fetch as if the unsaved changes were already in the store. SQL does as much as it can
// answer exactly. Changed objects of the family are taken out of its rows, judged again with their
// present values and put back in order. When savedRowsOnly is set the query runs merely to load
// rows, and the list answered is empty.
QList<ManagedObject *> ManagedObjectContext::fetchObjects(const FetchRequest &request, bool savedRowsOnly, Error *error)
{
    const EntityDescription *entity = m_coordinator->model()->entityNamed(request.entityName);
    if (!entity) {
        setError(error, makeError(StoreUnknownEntity, QStringLiteral("There is no entity named \"%1\".").arg(request.entityName)));
        return {};
    }
    const StoreSchema &sc = schema();
    const StoreSchema::Table &t = sc.table(entity);
    const QList<const EntityDescription *> family =
        request.includesSubentities ? entity->selfAndDescendants() : QList<const EntityDescription *>{entity};
    auto inFamily = [&](const ManagedObject *o) { return family.contains(o->entity()); };

    // What the unsaved changes touch.
    QStringList predicatePaths;
    collectKeyPaths(request.predicate, predicatePaths);
    QSet<const EntityDescription *> predicateRoots, sortRoots;
    for (const QString &path : std::as_const(predicatePaths))
        relatedRoots(entity, path, predicateRoots);
    for (const SortDescriptor &sd : request.sortDescriptors)
        relatedRoots(entity, sd.keyPath, sortRoots);
    // Only the changed objects of the tables involved are looked at: a pass
    // posting thousands of new objects fetches other tables in between.
    static const std::vector<ManagedObject *> noneChanged;
    // m_changedByRoot grows when a change is marked, so a root beyond its end has had no changes
    // and gets the shared empty list.
    auto changedOfRoot = [&](const EntityDescription *root) -> const std::vector<ManagedObject *> & {
        const size_t i = size_t(root->entityIndex());
        return i < m_changedByRoot.size() ? m_changedByRoot[i] : noneChanged;
    };
    auto anyChangedIn = [&](const QSet<const EntityDescription *> &roots) {
        for (const EntityDescription *root : roots) {
            const std::vector<ManagedObject *> &objects = changedOfRoot(root);
            if (std::any_of(objects.begin(), objects.end(), [](const ManagedObject *o) { return o->hasChanges(); }))
                return true;
        }
        return false;
    };
    // Filling faults from the saved rows looks at no unsaved change.
    bool familyChanged = false;
    std::vector<ManagedObject *> changedInFamily;
    // The table may hold other entities of the same root, and the list may hold objects whose
    // changes were taken back, so both are tested. The objects found here are the ones judged in
    // memory further down.
    for (ManagedObject *o : savedRowsOnly ? noneChanged : changedOfRoot(entity->rootEntity())) {
        if (o->hasChanges() && inFamily(o)) {
            familyChanged = true;
            changedInFamily.push_back(o);
        }
    }
    // SQL sees saved rows only. When a related object that the predicate reads has unsaved
    // changes, its answer could be wrong for any row, so the predicate moves to memory. Changes to
    // the fetched entity's own objects do not cause this by that alone, as those objects are
    // judged singly.
    const bool predicateDirty = !savedRowsOnly && anyChangedIn(predicateRoots);
    const bool sortDirty = !savedRowsOnly && anyChangedIn(sortRoots);

    // WHERE: the entity, then the predicate when SQL answers it exactly.
    QStringList where;
    QVariantList parameters;
    // Entities of one root share a table. The filter on entity codes is needed only when the
    // request covers fewer entities than the table holds.
    if (family.size() != entity->rootEntity()->selfAndDescendants().size()) {
        QStringList codes;
        for (const EntityDescription *e : family)
            codes.append(QString::number(schema().entityCode(e)));
        where.append(QStringLiteral("t0._ent IN (%1)").arg(codes.join(QLatin1Char(','))));
    }
    // A missing predicate counts as answered by SQL. One that cannot be translated, or that reads
    // unsaved related values, leaves this false, and then the rows of the whole family are read
    // and tested one by one.
    bool predicateInSql = request.predicate.isNull();
    if (!request.predicate.isNull() && !predicateDirty) {
        PredicateSqlTranslator translator([&](const QString &path) { return sc.resolveKeyPath(entity, path); });
        translator.setFunctionsRegistered(true);
        if (const auto clause = translator.translate(request.predicate)) {
            where.append(QLatin1Char('(') + clause->sql + QLatin1Char(')'));
            parameters = clause->parameters;
            predicateInSql = true;
        }
    }
    QStringList order;
    // One descriptor without an SQL expression moves the whole order to memory. What has been
    // gathered in order by then is not used, as the ORDER BY below asks for sortInSql.
    bool sortInSql = !sortDirty;
    for (const SortDescriptor &sd : request.sortDescriptors) {
        const QString expr = sc.sortExpression(entity, sd.keyPath);
        if (expr.isEmpty()) {
            sortInSql = false;
            break;
        }
        order.append(expr + (sd.ascending ? QLatin1String(" ASC") : QLatin1String(" DESC")));
    }
    // A batched fetch reads the keys alone; when the table holds one entity
    // the index that sorts the rows answers it without reading them.
    const bool batched = request.fetchBatchSize > 0 && m_coordinator->hasStore();
    const EntityDescription *soleEntity =
        entity->rootEntity()->selfAndDescendants().size() == 1 ? entity->rootEntity() : nullptr;
    // Some keys only: those asked for, and the relationships to prefetch.
    // A predicate or an order judged in memory would read every row whole.
    const PartialPlan *plan = nullptr;
    if (!batched && !savedRowsOnly && predicateInSql && sortInSql && !request.propertiesToFetch.isEmpty()) {
        QStringList keys;
        // Dotted paths belong to the destinations and are used again at the prefetch near the end.
        // The relationships to prefetch are added to the keys, or the objects would lack the
        // reference that the prefetch follows.
        for (const QString &path : request.propertiesToFetch) {
            if (!path.contains(QLatin1Char('.')))
                keys.append(path);
        }
        for (const QString &path : request.relationshipKeyPathsForPrefetching)
            keys.append(path.section(QLatin1Char('.'), 0, 0));
        plan = partialPlan(entity, keys);
    }
    // The four column lists must match how the rows are read: a plan goes with its own fills,
    // whole rows go to materialize, and the two short lists go to runFaultQuery, with the entity
    // code left out when only one entity is possible.
    const QString columns = plan     ? plan->columns
                            : !batched ? t.selectColumns
                            : soleEntity ? QStringLiteral("t0._pk")
                                         : QStringLiteral("t0._pk, t0._ent");
    QString sql = QStringLiteral("SELECT %1 FROM %2 t0").arg(columns, t.name);
    if (!where.isEmpty())
        sql += QLatin1String(" WHERE ") + where.join(QLatin1String(" AND "));
    // The row key as the last sort term settles ties, so equal rows come back in the same order
    // each time and a limit cuts at the same place.
    if (sortInSql && !order.isEmpty())
        sql += QLatin1String(" ORDER BY ") + order.join(QLatin1String(", ")) + QLatin1String(", t0._pk");
    else
        sql += QLatin1String(" ORDER BY t0._pk");
    // The limit may go into SQL only if nothing can fall out of or move within the rows
    // afterwards. With a limit of 10 and an unsaved change that makes one of those ten rows fail
    // the predicate, the eleventh row would be missing from the result.
    const bool limitInSql = request.fetchLimit > 0 && predicateInSql && sortInSql && !familyChanged;
    if (limitInSql)
        sql += QStringLiteral(" LIMIT %1").arg(request.fetchLimit);

    std::vector<ManagedObject *> rows;
    if (savedRowsOnly) {
        // The rows of a predicate SQL cannot answer would be the whole table.
        if (predicateInSql && !batched && m_coordinator->hasStore())
            runQuery(sql, parameters, &rows, error);
        return {};
    }
    if (batched) {
        if (!runFaultQuery(sql, parameters, soleEntity, request.fetchBatchSize, &rows, error, request.shouldCancel))
            return {};
    } else if (m_coordinator->hasStore()) {
        if (!runQuery(sql, parameters, &rows, error, request.shouldCancel, plan))
            return {};
    }

    // Evaluates against the object's present values, unsaved ones included, which may load its row
    // and whatever the predicate's paths reach.
    auto matches = [&](ManagedObject *o) {
        return request.predicate.isNull() || request.predicate.evaluate(*o);
    };
    QList<ManagedObject *> results;
    results.reserve(qsizetype(rows.size()));
    bool reordered = false;
    // Here all rows are about to be tested in memory. Failing to load in advance is no error of
    // the fetch, since the values can still be read one at a time, so no error is passed on.
    if (!predicateInSql) {
        // Faults of the first step of the paths load in batches, not one by one.
        QList<ManagedObject *> all(rows.begin(), rows.end());
        for (const QString &path : std::as_const(predicatePaths)) {
            if (path.contains(QLatin1Char('.')))
                prefetch(all, path.section(QLatin1Char('.'), 0, 0), nullptr);
        }
    }
    QSet<ManagedObject *> changedSet(changedInFamily.begin(), changedInFamily.end());
    size_t judged = 0;
    for (ManagedObject *o : rows) {
        if (request.shouldCancel && ++judged % kRowsBetweenCancelChecks == 0 && request.shouldCancel()) {
            setError(error, fetchCancelledError());
            return {};
        }
        // An object deleted here but not yet saved still has its row, so SQL answers it and it is
        // dropped at this point.
        if (o->isDeleted() || o->isInvalid())
            continue;
        if (changedSet.contains(o))
            continue; // re-judged below with its unsaved values
        if (!predicateInSql && !matches(o))
            continue;
        results.append(o);
    }
    QList<ManagedObject *> moved;
    // Brings in the objects SQL could not judge: new ones without a row, and changed ones whose
    // values in the row are out of date. Each is tested once here, whether or not SQL answered its
    // row.
    for (ManagedObject *o : changedInFamily) {
        if (o->isDeleted() || o->isInvalid())
            continue;
        if (matches(o))
            moved.append(o);
    }
    if (!moved.isEmpty())
        reordered = true;

    // Order: SQL's order stands unless unsaved values may move objects.
    auto less = [&](ManagedObject *a, ManagedObject *b) {
        for (const SortDescriptor &sd : request.sortDescriptors) {
            const int c = compareForSort(valueForKeyPath(*a, sd.keyPath), valueForKeyPath(*b, sd.keyPath));
            if (c != 0)
                return sd.ascending ? c < 0 : c > 0;
        }
        return false;
    };
    // With no order asked for, the changed objects follow the saved rows, which are in key order.
    if (request.sortDescriptors.isEmpty()) {
        results.append(moved);
    } else if (sortInSql && moved.size() <= 32) {
        // A few objects are placed one at a time into the sorted list. Finding a place among
        // 10,000 results takes about 14 comparisons, which costs far less than reading the sort
        // keys of them all. An object equal to others goes after them.
        for (ManagedObject *o : std::as_const(moved))
            results.insert(std::upper_bound(results.begin(), results.end(), o, less) - results.begin(), o);
    } else {
        results.append(moved);
        if (reordered || !sortInSql) {
            // The keys of a dotted path lie in related objects; loading these in groups beforehand
            // spares a query for each object when the keys are read.
            for (const SortDescriptor &sd : request.sortDescriptors) {
                if (sd.keyPath.contains(QLatin1Char('.')))
                    prefetch(results, sd.keyPath.section(QLatin1Char('.'), 0, 0), nullptr);
            }
            // Sort keys are read once per object, not once per comparison.
            std::vector<std::pair<QVariantList, ManagedObject *>> keyed;
            keyed.reserve(size_t(results.size()));
            for (ManagedObject *o : std::as_const(results)) {
                QVariantList keys;
                for (const SortDescriptor &sd : request.sortDescriptors)
                    keys.append(valueForKeyPath(*o, sd.keyPath));
                keyed.emplace_back(std::move(keys), o);
            }
            // A stable sort keeps objects with equal keys in the order they had: saved rows by
            // SQL's order, then the changed ones.
            std::stable_sort(keyed.begin(), keyed.end(), [&](const auto &a, const auto &b) {
                for (qsizetype i = 0; i < request.sortDescriptors.size(); ++i) {
                    const int c = compareForSort(a.first[i], b.first[i]);
                    if (c != 0)
                        return request.sortDescriptors[i].ascending ? c < 0 : c > 0;
                }
                return false;
            });
            for (size_t i = 0; i < keyed.size(); ++i)
                results[qsizetype(i)] = keyed[i].second;
        }
    }
    // Applies the limit in the cases where SQL did not, after the changed objects have found their
    // places.
    if (request.fetchLimit > 0 && results.size() > request.fetchLimit)
        results.resize(request.fetchLimit);
    // Runs last so that only objects that made it into the result are served. Of a longer path the
    // first step alone is fetched here. A failure leaves the relationships to load when read and
    // does not fail the fetch.
    for (const QString &key : request.relationshipKeyPathsForPrefetching) {
        const QString first = key.section(QLatin1Char('.'), 0, 0);
        // "transaction.date" among the keys to fetch: the transactions load that alone.
        QStringList destinationKeys;
        for (const QString &path : request.propertiesToFetch) {
            if (path.section(QLatin1Char('.'), 0, 0) == first && path.contains(QLatin1Char('.')))
                destinationKeys.append(path.section(QLatin1Char('.'), 1, 1));
        }
        prefetch(results, first, nullptr, destinationKeys);
    }
    return results;
}

// Counts by fetching, so the number includes unsaved inserts and leaves out unsaved deletions just
// as the fetch does. Sorting and prefetching cannot change a count and are removed first. A fetch
// limit stays in force and caps the number. An error gives -1, which tells it from an empty
// result.
qsizetype ManagedObjectContext::countForFetchRequest(const FetchRequest &request, Error *error)
{
    FetchRequest r = request;
    r.sortDescriptors.clear();
    r.relationshipKeyPathsForPrefetching.clear();
    Error e;
    const QList<ManagedObject *> results = executeFetchRequest(r, &e);
    if (e) {
        setError(error, e);
        return -1;
    }
    return results.size();
}

// ---- changes ------------------------------------------------------------

ManagedObject *ManagedObjectContext::insertNewObject(const QString &entityName, Error *error)
{
    // Looks the entity up by name and refuses an unknown or abstract one with an error. The
    // overload that takes the description answers such a case with null alone.
    const EntityDescription *e = m_coordinator->model()->entityNamed(entityName);
    if (!e || e->isAbstract()) {
        setError(error, makeError(StoreUnknownEntity,
                                  e ? QStringLiteral("The entity \"%1\" is abstract.").arg(entityName)
                                    : QStringLiteral("There is no entity named \"%1\".").arg(entityName)));
        return nullptr;
    }
    return insertNewObject(e);
}

ManagedObject *ManagedObjectContext::insertNewObject(const EntityDescription *e)
{
    if (!e || e->isAbstract())
        return nullptr;
    // The temporary key makes the object findable by id at once. didSave replaces it with the row
    // number after the first save.
    ManagedObject *o = registerObject(ObjectID(e, nextTemporaryKey()), nullptr);
    o->m_values = ObjectValues::create(e, &m_arena, true);
    for (const EntityDescription::InitialValue &initial : e->initialValues()) {
        const ValueLayout::Slot &slot = ObjectValues::slot(e, initial.property);
        if (!ObjectValues::isPlainlyCopied(slot.storage))
            ObjectValues::setAttribute(o->m_values, slot, initial.value);
    }
    o->m_flags |= ManagedObject::Inserted | ManagedObject::Awake;
    // A new object carries Inserted from the start, so setters called on it afterwards need not
    // mark it as updated; a save writes its whole row anyway.
    markChanged(o, ManagedObject::PendingInsert);
    registerUndo(o, [this, o] { deleteObject(o); });
    // Called when the object is registered, marked and undoable, so values set inside the hook are
    // tracked like any other change.
    o->awakeFromInsert();
    return o;
}

// A number that rises when objects of an entity change, for callers that keep something derived
// from them and want to know whether it is stale. It says that something may have changed, not how
// many objects did. The part in m_wideChanges covers rollbacks, resets, refreshes and merges,
// which are counted against all entities alike.
quint64 ManagedObjectContext::changeCountOfEntity(const QString &entityName) const
{
    const EntityDescription *asked = m_coordinator ? m_coordinator->model()->entityNamed(entityName) : nullptr;
    // A name the model does not know still gets the wide count and not an error.
    if (!asked)
        return m_wideChanges;
    // Changes are counted by each object's own entity; a question about a
    // parent entity adds its sub-entities' counts.
    quint64 count = m_wideChanges;
    for (const auto &entity : m_coordinator->model()->entities()) {
        const size_t index = size_t(entity->entityIndex());
        if (index < m_entityChanges.size() && entity->isKindOfEntity(asked))
            count += m_entityChanges[index];
    }
    return count;
}

// The one place where an object becomes part of the unsaved changes. It counts the change, puts
// the object on the list a save reads and on the list the next pass announces, and asks for that
// pass. The InChangedList and InPendingList flags keep an object from entering either list twice
// without searching them.
void ManagedObjectContext::markChanged(ManagedObject *o, quint32 flag)
{
    // Values taken from the store during a merge are not changes of this context and must not be
    // saved back.
    if (m_merging)
        return;
    // Counted for the object's own entity only: every setter passes here,
    // and the counts are asked for far more rarely.
    const size_t index = size_t(o->entity()->entityIndex());
    if (index >= m_entityChanges.size())
        m_entityChanges.resize(std::max(index + 1, m_coordinator->model()->entities().size()));
    ++m_entityChanges[index];
    // Updated is not set on an object that has no row yet. A setter's change to a saved object
    // sets both Updated and PendingUpdate, while on a new object it sets PendingUpdate alone.
    if (flag == ManagedObject::Updated && !(o->m_flags & ManagedObject::Inserted))
        o->m_flags |= ManagedObject::Updated;
    if (!(o->m_flags & ManagedObject::InChangedList)) {
        o->m_flags |= ManagedObject::InChangedList;
        m_changed.push_back(o);
        // A second list of the same objects, split by root entity, lets a fetch look at the
        // changes of the tables it touches. Both lists are filled here and emptied together in
        // takeChangedObjects.
        const size_t root = size_t(o->entity()->rootEntity()->entityIndex());
        if (root >= m_changedByRoot.size())
            m_changedByRoot.resize(m_coordinator->model()->entities().size());
        m_changedByRoot[root].push_back(o);
    }
    // Updated is a lasting state and needs its own pending flag beside it. The other callers pass
    // the pending flag itself, so it goes through unchanged.
    const quint32 pendingFlag = flag == ManagedObject::Updated ? quint32(ManagedObject::PendingUpdate) : flag;
    o->m_flags |= pendingFlag;
    if (!(o->m_flags & ManagedObject::InPendingList)) {
        o->m_flags |= ManagedObject::InPendingList;
        m_pending.push_back(o);
    }
    scheduleProcessing();
}

void ManagedObjectContext::scheduleProcessing()
{
    // A borrowing thread queues nothing while it works. It leaves a note, and however many changes
    // it makes, one pass follows when it gives the context back. The plain load spares a write for
    // each change after the first.
    if (isLentToCurrentThread()) {
        if (!m_lending->passOwed.load(std::memory_order_relaxed))
            m_lending->passOwed.store(true);
        return;
    }
    // Asked at every change: the plain load answers nearly all of them
    // without the exchange's locked bus cycle. The context is used by one
    // thread at a time, handed over under the lending mutex, so a pass seen
    // scheduled here has not yet started.
    if (m_processingScheduled.load(std::memory_order_acquire) || m_processingScheduled.exchange(true))
        return;
    // The flag is cleared before the pass runs and not after it, so that changes made by observers
    // during the pass can schedule the next one.
    queueOnOwnThread([this] {
        m_processingScheduled.store(false);
        processPendingChanges();
    });
}

// The queued connection to m_hook makes the work run on the context's own thread from its event
// loop, also when called from another thread. Qt drops calls whose receiver is gone, so destroying
// m_hook cancels what is still waiting.
void ManagedObjectContext::queueOnOwnThread(std::function<void()> work)
{
    QMetaObject::invokeMethod(
        m_hook.get(), [this, work = std::move(work)]() mutable { runQueued(std::move(work)); }, Qt::QueuedConnection);
}

// Runs queued work, or puts it aside if a worker has the context. Testing the worker and raising
// queuedRunning happen under one lock, so a thread that wants to borrow either comes first and the
// work is put aside, or sees the flag and waits.
void ManagedObjectContext::runQueued(std::function<void()> work)
{
    {
        std::lock_guard lock(m_lending->mutex);
        if (m_lending->worker.load()) {
            // The worker's return queues it again.
            m_lending->owed.push_back(std::move(work));
            return;
        }
        m_lending->queuedRunning = true;
    }
    // Runs without the mutex held, since the work may take long or come back into the lending
    // functions. It is queuedRunning that keeps borrowers out meanwhile.
    work();
    {
        std::lock_guard lock(m_lending->mutex);
        m_lending->queuedRunning = false;
    }
    // Wakes the threads waiting in lendToCurrentThread, which test their condition again.
    m_lending->changed.notify_all();
}

// Asked at every change, so it takes no lock. Acquire order pairs with the release in
// lendToCurrentThread and returnFromCurrentThread.
bool ManagedObjectContext::isLentToCurrentThread() const
{
    QThread *const worker = m_lending->worker.load(std::memory_order_acquire);
    return worker && worker == QThread::currentThread();
}

// Makes the calling thread the one that works in the context, waiting until no queued work runs
// and no other worker has it. It answers false on the context's own thread and for a thread that
// already has it, so an inner scope does not give back what an outer one borrowed. Queued work
// alone is held back, so the owner must not use the context directly while it is lent.
bool ManagedObjectContext::lendToCurrentThread()
{
    QThread *const current = QThread::currentThread();
    if (current == m_thread || isLentToCurrentThread())
        return false;
    std::unique_lock lock(m_lending->mutex);
    m_lending->changed.wait(lock, [this] { return !m_lending->queuedRunning && !m_lending->worker.load(); });
    m_lending->worker.store(current, std::memory_order_release);
    return true;
}

// Ends a loan and hands over what piled up during it. It must run on the thread that borrowed,
// once for each true answer of lendToCurrentThread; ContextWorkerScope sees to that.
void ManagedObjectContext::returnFromCurrentThread()
{
    std::vector<std::function<void()>> owed;
    bool passOwed = false;
    {
        std::lock_guard lock(m_lending->mutex);
        // Read before the worker is cleared, while this thread still has the context to itself.
        // Objects still waiting to be announced call for a pass even if no change left a note.
        passOwed = m_lending->passOwed.exchange(false) || !m_pending.empty();
        // Taken under the same lock that clears the worker. Work that arrives afterwards finds no
        // worker and runs directly, so none can be left behind in the list.
        owed = std::exchange(m_lending->owed, {});
        m_lending->worker.store(nullptr, std::memory_order_release);
    }
    m_lending->changed.notify_all();
    // In the order they were queued; the pass the work owes last.
    for (std::function<void()> &work : owed)
        queueOnOwnThread(std::move(work));
    if (passOwed) {
        // Set by hand because the pass is queued without going through scheduleProcessing. Changes
        // made before it runs then see a pass already waiting and do not queue a second one.
        m_processingScheduled.store(true);
        queueOnOwnThread([this] {
            m_processingScheduled.store(false);
            processPendingChanges();
        });
    }
}

// Borrows for the life of the scope and remembers whether it did. On the owner's thread, or within
// another scope on the same thread, both ends do nothing.
ContextWorkerScope::ContextWorkerScope(ManagedObjectContext &context)
    : m_context(context), m_lent(context.lendToCurrentThread())
{
}

ContextWorkerScope::~ContextWorkerScope()
{
    if (m_lent)
        m_context.returnFromCurrentThread();
}

void ManagedObjectContext::addUndo(ManagedObject *object, std::function<void()> action)
{
    m_undo->registerUndo(object, std::move(action));
}

// Marks an object as deleted, cuts its relationships by their delete rules and deletes what a
// cascade reaches. The row stays until the next save. The object is loaded first because its
// relationships are needed for this; a fault whose row cannot be read is left alone, as is an
// object that belongs to another context.
void ManagedObjectContext::deleteObject(ManagedObject *o)
{
    if (!o || o->m_context != this || o->isDeleted() || o->isInvalid() || !o->ensureLoaded())
        return;
    const bool wasInserted = o->m_flags & ManagedObject::Inserted;
    o->m_flags |= ManagedObject::Deleted; // first, so cascades that come back here stop
    std::vector<ManagedObject *> cascade;
    for (const PropertyDescription *p : o->entity()->properties()) {
        // Relationships that deny the deletion are left as they are, so that validateForDelete can
        // still see at save time that they are not empty.
        if (!p->isRelationship() || p->deleteRule() == DeleteRule::Deny || p->deleteRule() == DeleteRule::NoAction)
            continue;
        if (p->isToOne()) {
            ManagedObject *target = o->toOne(p);
            if (!target)
                continue;
            if (p->deleteRule() == DeleteRule::Cascade)
                cascade.push_back(target);
            // Cutting goes through the ordinary setters, which keep the inverse side right and
            // register their own undo. Without an inverse no other object refers back, and the
            // reference may stay.
            if (p->inverseRelationship())
                o->setToOne(p, nullptr);
        } else {
            // A copy of the members, since removeFromMany changes the list being walked.
            const std::vector<ManagedObject *> members = o->toMany(p);
            for (ManagedObject *m : members) {
                if (p->deleteRule() == DeleteRule::Cascade)
                    cascade.push_back(m);
                o->removeFromMany(p, m);
            }
        }
    }
    // Done after all of the object's own relationships are cut, so the deletion of a member no
    // longer finds a way back through them. Objects that reach each other in a ring end at the
    // Deleted flag set above.
    for (ManagedObject *c : cascade)
        deleteObject(c);
    markChanged(o, ManagedObject::PendingDelete);
    // Whether the object was new has to be captured now. By the time of the undo a save may have
    // run and the Inserted flag no longer tells.
    registerUndo(o, [this, o, wasInserted] { undelete(o, wasInserted); });
}

// Undoes a deletion in one of three ways. If it was saved, the row is gone and the object returns
// as a new one. If the object had never been saved, it is announced as inserted again. Otherwise
// its row is still there and it counts as updated. Relationships come back through the undo
// actions of the setters that cut them.
void ManagedObjectContext::undelete(ManagedObject *o, bool wasInserted)
{
    if (!o->isDeleted())
        return;
    o->m_flags &= ~quint32(ManagedObject::Deleted | ManagedObject::PendingDelete);
    if (o->isInvalid()) {
        // The deletion was saved: the object comes back as a new row.
        auto node = m_zombies.extract(o);
        if (node.empty())
            return;
        std::unique_ptr<ManagedObject> owned = std::move(node.mapped());
        o->m_flags &= ~quint32(ManagedObject::Invalid | ManagedObject::Updated);
        o->m_flags |= ManagedObject::Inserted;
        // The old row number is not used again; the next save hands out a fresh one. It must be
        // set before the object goes back into the registry, which files it under its id.
        o->m_key = nextTemporaryKey();
        // A new row is written whole, so there are no committed values to compare with. The
        // snapshot described the row that was deleted.
        ObjectValues::destroy(o->entity(), o->m_snapshot);
        o->m_snapshot = nullptr;
        for (const PropertyDescription *p : o->entity()->properties()) {
            if (!p->isToMany())
                continue;
            auto &set = ObjectValues::at<RelationshipSet *>(o->m_values, ObjectValues::slot(o->entity(), p));
            // The sets go as well, because their state belongs to the row that no longer exists.
            delete set;
            set = nullptr;
        }
        m_registry.insert(o->objectID(), std::move(owned));
        markChanged(o, ManagedObject::PendingInsert);
    } else if (wasInserted) {
        markChanged(o, ManagedObject::PendingInsert);
    } else {
        markChanged(o, ManagedObject::Updated);
    }
    // deleteObject and undelete register each other, so the step can be taken back again in turn.
    registerUndo(o, [this, o] { deleteObject(o); });
}

// An entry in m_changed does not prove that there is something to save. An object inserted and
// deleted before any save stays on the list but has no row to write or remove, so it does not
// count.
bool ManagedObjectContext::hasChanges() const
{
    for (ManagedObject *o : m_changed) {
        if (o->isInserted() || (o->isDeleted() && !(o->m_flags & ManagedObject::Inserted)) || o->isUpdated())
            return true;
    }
    return false;
}

namespace {

template<typename Objects, typename Test>
ManagedObjectList objectsWhere(const Objects &objects, Test test)
{
    ManagedObjectList list;
    for (ManagedObject *o : objects)
        if (test(o))
            list.append(o);
    return list;
}

// Saved rows by table, then by key: the order of their pages in the file.
bool inRowOrder(const ManagedObject *a, const ManagedObject *b)
{
    // The root entity stands for the table, since all entities of one root share it. Comparing by
    // it keeps rows of sub-entities in one run.
    const int tableA = a->entity()->rootEntity()->entityIndex();
    const int tableB = b->entity()->rootEntity()->entityIndex();
    if (tableA != tableB)
        return tableA < tableB;
    return a->objectID().primaryKey() < b->objectID().primaryKey();
}

} // namespace

ManagedObjectList ManagedObjectContext::insertedObjects() const
{
    return objectsWhere(m_changed, [](ManagedObject *o) { return o->isInserted(); });
}

ManagedObjectList ManagedObjectContext::updatedObjects() const
{
    return objectsWhere(m_changed, [](ManagedObject *o) { return o->isUpdated(); });
}

ManagedObjectList ManagedObjectContext::deletedObjects() const
{
    // An object inserted and deleted before a save was never in the store.
    return objectsWhere(m_changed,
                        [](ManagedObject *o) { return o->isDeleted() && !(o->m_flags & ManagedObject::Inserted); });
}

// Announces the changes gathered since the last pass in one notification, with each object in at
// most one of the three lists. The flags decide: deletion outweighs insertion, and insertion
// outweighs update, so an object inserted and then edited is told as inserted.
void ManagedObjectContext::processPendingChanges()
{
    if (m_processing || m_pending.empty())
        return;
    m_processing = true;
    ManagedObjectList inserted, updated, deleted;
    // The list is taken away whole, so that changes made by observers while this pass is posting
    // gather in a new one for the next pass.
    const std::vector<ManagedObject *> pending = std::move(m_pending);
    m_pending.clear();
    for (ManagedObject *o : pending) {
        const quint32 f = o->m_flags;
        // The flags are read first and cleared here, before anyone is told. An observer that
        // changes one of these objects then puts it on the new list.
        o->m_flags &= ~quint32(ManagedObject::InPendingList | ManagedObject::PendingInsert | ManagedObject::PendingUpdate
                               | ManagedObject::PendingDelete);
        if (f & ManagedObject::Invalid)
            continue;
        if (f & ManagedObject::Deleted) {
            // An object that came and went between two passes is not mentioned at all, as nobody
            // was told that it existed. If an earlier pass announced the insertion, PendingInsert
            // is already gone and the deletion is reported.
            if ((f & ManagedObject::PendingDelete) && !((f & ManagedObject::Inserted) && (f & ManagedObject::PendingInsert)))
                deleted.append(o);
        } else if (f & ManagedObject::PendingInsert) {
            inserted.append(o);
        } else if (f & ManagedObject::PendingUpdate) {
            updated.append(o);
        }
    }
    QVariantMap info;
    if (!inserted.isEmpty())
        info.insert(QLatin1String(kInsertedObjectsKey), QVariant::fromValue(inserted));
    if (!updated.isEmpty())
        info.insert(QLatin1String(kUpdatedObjectsKey), QVariant::fromValue(updated));
    if (!deleted.isEmpty())
        info.insert(QLatin1String(kDeletedObjectsKey), QVariant::fromValue(deleted));
    // Posted while m_processing is still set. A handler that asks for a pass, directly or by
    // saving, gets none inside this one, and its changes wait for the pass they schedule.
    if (!info.isEmpty())
        NotificationCenter::defaultCenter().postNotificationName(
            QLatin1String(ManagedObjectContextObjectsDidChangeNotification), this, info);
    m_processing = false;
}

// ---- rollback, reset, refresh ----------------------------------------------

void ManagedObjectContext::refaultToManys(ManagedObject *o)
{
    // A fault has no sets to unload. For a loaded object the members are forgotten and queried
    // again when next asked for.
    if (!o->m_values)
        return;
    for (const PropertyDescription *p : o->entity()->properties()) {
        if (!p->isToMany())
            continue;
        if (RelationshipSet *set = ObjectValues::at<RelationshipSet *>(o->m_values, ObjectValues::slot(o->entity(), p)))
            set->unload();
    }
}

// Gives up all unsaved changes. New objects leave the context, changed ones get their committed
// values back, and unsaved deletions are lifted by clearing the flag. Undo actions go too, as they
// describe steps from a state that no longer exists.
void ManagedObjectContext::rollback()
{
    ++m_wideChanges;
    // Changes not yet announced are announced first, so observers know about new objects before
    // they are told that these have gone.
    processPendingChanges();
    ManagedObjectList refreshed, invalidated;
    const std::vector<ManagedObject *> changed = takeChangedObjects();
    m_pending.clear();
    for (ManagedObject *o : changed) {
        // Kept before clearing, because the branches below ask what the object was.
        const quint32 f = o->m_flags;
        o->m_flags &= ~quint32(ManagedObject::InChangedList | ManagedObject::InPendingList | ManagedObject::PendingInsert
                               | ManagedObject::PendingUpdate | ManagedObject::PendingDelete | ManagedObject::Updated
                               | ManagedObject::Deleted);
        if (f & ManagedObject::Invalid)
            continue;
        if (f & ManagedObject::Inserted) {
            // A new object has no row to go back to. It becomes a zombie, so pointers to it can
            // still be followed.
            forget(o);
            invalidated.append(o);
            continue;
        }
        if (o->m_snapshot) {
            // The snapshot is copied into a fresh block and not handed over, because it holds the
            // stored values alone, while the live block also has the transient ones and the sets.
            std::byte *restored = ObjectValues::copyStored(o->entity(), o->m_snapshot, &m_arena);
            // Keep the transient values and the to-many sets, which the copy lacks.
            for (const PropertyDescription *p : o->entity()->properties()) {
                if (p->isStoredInRow())
                    continue;
                const auto &s = ObjectValues::slot(o->entity(), p);
                if (p->isToMany()) {
                    // Swapped and not copied: each block owns its set, and the one left in the old
                    // block is freed with it two steps later.
                    std::swap(ObjectValues::at<RelationshipSet *>(restored, s), ObjectValues::at<RelationshipSet *>(o->m_values, s));
                } else {
                    ObjectValues::setAttribute(restored, s, ObjectValues::attribute(o->m_values, s));
                }
            }
            ObjectValues::destroy(o->entity(), o->m_values);
            o->m_values = restored;
            ObjectValues::destroy(o->entity(), o->m_snapshot);
            o->m_snapshot = nullptr;
        }
        if (o->m_values) {
            for (const PropertyDescription *p : o->entity()->properties()) {
                if (!p->isToMany())
                    continue;
                // Unsaved additions and removals are cleared before the set is unloaded, so that
                // the next read shows the members as the store has them.
                if (RelationshipSet *set = ObjectValues::at<RelationshipSet *>(o->m_values, ObjectValues::slot(o->entity(), p))) {
                    set->clearDeltas();
                    set->unload();
                }
            }
        }
        refreshed.append(o);
    }
    if (m_undo)
        m_undo->removeAllActions();
    QVariantMap info;
    if (!refreshed.isEmpty()) {
        info.insert(QLatin1String(kRefreshedObjectsKey), QVariant::fromValue(refreshed));
        // The same objects go under both keys, so an observer that only follows updates hears of
        // restored values too. New objects that left are likewise told as both invalidated and
        // deleted.
        info.insert(QLatin1String(kUpdatedObjectsKey), QVariant::fromValue(refreshed));
    }
    if (!invalidated.isEmpty()) {
        info.insert(QLatin1String(kInvalidatedObjectsKey), QVariant::fromValue(invalidated));
        info.insert(QLatin1String(kDeletedObjectsKey), QVariant::fromValue(invalidated));
    }
    if (!info.isEmpty())
        NotificationCenter::defaultCenter().postNotificationName(
            QLatin1String(ManagedObjectContextObjectsDidChangeNotification), this, info);
}

// Empties the context and frees all its objects, zombies included, so pointers to them end here.
// Everything that holds such pointers is cleared before the registry: undo actions, change lists,
// observers and fault batches.
void ManagedObjectContext::reset()
{
    if (m_undo)
        m_undo->removeAllActions();
    takeChangedObjects();
    m_pending.clear();
    m_observers->byObject.clear();
    m_observers->owners.clear();
    m_faultBatches.clear();
    m_registry.clear();
    m_zombies.clear();
    // A plan is fixed as long as objects loaded by it exist. With none left, the next partial
    // fetch is free to choose other keys.
    m_partialPlans.clear();
    // Has to follow the clearing of both the registry and the zombies, since objects in either
    // keep the arena in use.
    m_arena.releaseIfEmpty();
    ++m_invalidationEpoch;
    ++m_wideChanges;
}

// Turns a loaded object back into a fault, or brings it up to date while keeping its unsaved
// changes when mergeChanges is set. New objects have no row to read again and are left alone, as
// are faults and invalid objects.
void ManagedObjectContext::refreshObject(ManagedObject *o, bool mergeChanges)
{
    if (!o || o->m_context != this || (o->m_flags & ManagedObject::Inserted) || o->isInvalid() || !o->m_values)
        return;
    ++m_wideChanges;
    if (mergeChanges && o->hasChanges()) {
        // Reuses the merge by making up a notification that names this one object as updated. Its
        // sender stays unset, since a notification sent by this very context would be ignored.
        Notification n;
        n.name = QLatin1String(ManagedObjectContextDidSaveNotification);
        n.userInfo.insert(QLatin1String(kUpdatedObjectIDsKey), QVariant::fromValue(ObjectIDList{o->objectID()}));
        mergeChangesFromContextDidSave(n);
        return;
    }
    // Unsaved changes are dropped along with the values. The object may stay on the change list,
    // where the cleared flags make it count as unchanged.
    o->m_flags &= ~quint32(ManagedObject::Updated | ManagedObject::Deleted | ManagedObject::PendingUpdate
                           | ManagedObject::PendingDelete);
    ObjectValues::destroy(o->entity(), o->m_values);
    ObjectValues::destroy(o->entity(), o->m_snapshot);
    o->m_values = nullptr;
    o->m_snapshot = nullptr;
    o->m_flags &= ~quint32(ManagedObject::PartlyLoaded);
    o->didTurnIntoFault();
}

// ---- saving -------------------------------------------------------------

struct ManagedObjectContext::SaveState
{
    std::vector<ManagedObject *> inserted, updated, deleted;
    std::vector<ManagedObject *> rowsUpdated; // updated objects whose row changed
    std::vector<qint64> newKeys; // row numbers of `inserted`, in its order
    // The row number an inserted object gets, 0 for one this save does not
    // insert (inserted and deleted again before it).
    qint64 newKeyOf(const ManagedObject *o) const
    {
        // The index may be left over from an earlier save or be the initial 0, so it is trusted
        // only if the object really stands at that place. An object with index 0 that this save
        // does not insert finds another object there and gets 0.
        const size_t i = o->m_saveIndex;
        return i < newKeys.size() && inserted[i] == o ? newKeys[i] : 0;
    }
    QStringList conflicts;
    QVariantMap metadata;
    bool writeMetadata = false;
};

// Asks each changed object whether it may be saved and stops at the first that refuses, leaving
// its reason in error. Walked by index because validation can change objects and so lengthen the
// list. Objects both inserted and deleted since the last save have nothing to write and are not
// asked.
bool ManagedObjectContext::validateChanges(Error *error)
{
    for (size_t i = 0; i < m_changed.size(); ++i) {
        ManagedObject *o = m_changed[i];
        if (o->isInvalid())
            continue;
        if (o->isDeleted()) {
            if (!(o->m_flags & ManagedObject::Inserted) && !o->validateForDelete(error))
                return false;
        } else if (o->isInserted()) {
            if (!o->validateForInsert(error))
                return false;
        } else if (o->isUpdated()) {
            if (!o->validateForUpdate(error))
                return false;
        }
    }
    return true;
}

// Runs in a fixed order: announce changes, willSave, validation, announce again, then write. Until
// the write succeeds the objects keep their flags and snapshots, so a save that fails leaves the
// changes in place to be saved later. With nothing changed and no metadata waiting it succeeds
// without touching the store.
bool ManagedObjectContext::save(Error *error)
{
    if (m_saving)
        return false;
    processPendingChanges();
    const bool metadataPending = m_coordinator->hasPendingMetadata();
    if (!hasChanges() && !metadataPending) {
        return true;
    }
    if (!m_coordinator->hasStore()) {
        setError(error, makeError(StoreNoPersistentStore, QStringLiteral("There is no document store to save to.")));
        return false;
    }
    // willSave may change objects (and so add to m_changed): index loop.
    for (size_t i = 0; i < m_changed.size(); ++i) {
        ManagedObject *o = m_changed[i];
        if (o->isInserted() || o->isUpdated())
            o->willSave();
    }
    if (m_validatesOnSave && !validateChanges(error))
        return false;
    // The hooks may have changed more objects. These are announced now, and the lists below are
    // gathered only afterwards, so they hold what the hooks and the observers did.
    processPendingChanges();

    SaveState state;
    // Sorts the changes into three lists that do not overlap. Deletion is asked first, so an
    // object inserted and deleted again lands in none of them.
    for (ManagedObject *o : m_changed) {
        if (o->isInvalid())
            continue;
        if (o->isDeleted()) {
            if (!(o->m_flags & ManagedObject::Inserted))
                state.deleted.push_back(o);
        } else if (o->isInserted()) {
            state.inserted.push_back(o);
        } else if (o->isUpdated()) {
            state.updated.push_back(o);
        }
    }
    m_saving = true;
    bool ok;
    {
        // Held from taking the metadata until the save is noted, so contexts that share this
        // coordinator write one after another. It is released before didSave posts, so observers
        // run without the coordinator being locked.
        std::lock_guard coordinatorLock(*m_coordinator);
        state.writeMetadata = m_coordinator->takePendingMetadata(&state.metadata);
        ok = writeChanges(state, error);
        if (ok)
            m_coordinator->noteSaved();
        if (ok && state.writeMetadata)
            m_coordinator->metadataWritten(state.metadata);
    }
    m_saving = false;
    if (!ok)
        return false;
    // Only after a commit do the objects take their row numbers and new versions. Doing it earlier
    // would leave them with ids of rows that a rollback removed.
    didSave(state);
    // A save that grew the log a lot leaves copying it into the file to the
    // next pass of the event loop, once the save has returned.
    if (m_connection && m_connection->takeCheckpointRequest()) {
        // Held back while another thread works in the context.
        queueOnOwnThread([c = m_connection.get()] { c->checkpointLog(nullptr); });
    }
    return true;
}

bool ManagedObjectContext::writeChanges(SaveState &state, Error *error)
{
    SqliteConnection *c = connection(error);
    if (!c)
        return false;
    std::lock_guard lock(c->mutex());
    // The save binds rows and loads related ones before stepping.
    const SqliteConnection::CacheHold hold(*c);
    const StoreSchema &sc = schema();
    const ObjectModel &model = *m_coordinator->model();
    // IMMEDIATE takes the write lock at the start. No other connection can then add rows between
    // reading the largest key and inserting after it, or change a version between the check and
    // the commit.
    if (!c->exec(QStringLiteral("BEGIN IMMEDIATE"), error))
        return false;
    // Common way out once the transaction is open. The error is passed in by value of the call,
    // taken before the rollback runs and could replace the connection's last error.
    auto fail = [&](const Error &e) {
        c->exec(QStringLiteral("ROLLBACK"), nullptr);
        setError(error, e);
        return false;
    };

    // Row numbers for the new objects, per table, after the largest ever
    // used: sqlite_sequence remembers keys of rows deleted since.
    QHash<const EntityDescription *, qint64> nextKey;
    state.newKeys.reserve(state.inserted.size());
    for (ManagedObject *o : state.inserted) {
        const EntityDescription *root = o->entity()->rootEntity();
        // Asked once per table, then counted up here. With 40 as the largest key in the table and
        // 45 remembered in the sequence, the new rows get 46, 47 and so on. The quotes are removed
        // because sqlite_sequence keeps the bare table name.
        if (!nextKey.contains(root)) {
            const QString table = sc.table(root).name;
            sqlite3_stmt *st = c->prepare(
                QStringLiteral("SELECT max(coalesce((SELECT max(_pk) FROM %1), 0), "
                               "coalesce((SELECT seq FROM sqlite_sequence WHERE name = '%2'), 0))")
                    .arg(table, QString(table).remove(QLatin1Char('"'))),
                error);
            if (!st || sqlite3_step(st) != SQLITE_ROW)
                return fail(c->lastError(QStringLiteral("allocate keys")));
            nextKey.insert(root, sqlite3_column_int64(st, 0) + 1);
            sqlite3_reset(st);
        }
        // Lets newKeyOf find the number by index instead of hashing the object, which matters as
        // it is asked for every reference between new objects.
        o->m_saveIndex = quint32(state.newKeys.size());
        state.newKeys.push_back(nextKey[root]++);
    }
    // The key a reference to the object must carry in this save. New objects still have their
    // temporary id, so theirs comes from newKeys, and 0 means that this save writes no row for the
    // object. All numbers are handed out beforehand, so new rows can refer to each other in any
    // order.
    auto keyOf = [&](ManagedObject *o) -> qint64 {
        if (o->m_flags & ManagedObject::Inserted)
            return state.newKeyOf(o);
        return o->objectID().primaryKey();
    };

    // How the rows of an entity bind: each stored property's slot and
    // parameter, and for to-ones the destination's attributes copied onto
    // the row. Worked out once per entity and save.
    struct BoundColumn
    {
        struct Mirror
        {
            const PropertyDescription *attribute = nullptr; // of the destination
            int parameter = 0;
        };
        const PropertyDescription *property = nullptr;
        ValueLayout::Slot slot;
        int parameter = 0; // from the row's first value parameter
        std::vector<Mirror> mirrors;
    };
    std::vector<std::optional<std::vector<BoundColumn>>> plans(model.entities().size());
    auto planFor = [&](const EntityDescription *e) -> const std::vector<BoundColumn> & {
        auto &plan = plans[size_t(e->entityIndex())];
        if (!plan) {
            plan.emplace();
            for (const PropertyDescription *p : e->properties()) {
                if (!p->isStoredInRow())
                    continue;
                BoundColumn column;
                column.property = p;
                column.slot = ObjectValues::slot(e, p);
                // Parameters are counted from the first value column, as the statements place the
                // values differently: an insert has key, entity code and version before them,
                // while an update starts with them at 1.
                column.parameter = sc.columnOf(p) - StoreSchema::kFirstValueColumn;
                for (const QString &k : p->mirroredKeys()) {
                    if (const PropertyDescription *a = p->destinationEntity()->propertyNamed(k))
                        column.mirrors.push_back({a, sc.mirrorColumnOf(p, k) - StoreSchema::kFirstValueColumn});
                }
                plan->push_back(std::move(column));
            }
        }
        return *plan;
    };

    BindBuffer texts;
    // Binds every value column of the object's row from index `first`;
    // the columns it leaves alone stay NULL.
    auto bindRow = [&](sqlite3_stmt *st, ManagedObject *o, int first) {
        for (const BoundColumn &column : planFor(o->entity())) {
            const int index = first + column.parameter;
            if (column.property->isAttribute()) {
                // Attributes go straight from the block to the statement. What follows handles
                // to-ones, which take two columns and may need the destination.
                bindAttribute(st, index, o->m_values, column.slot, texts);
                continue;
            }
            if (ObjectValues::isNil(o->m_values, column.slot))
                continue;
            // A row reference binds as it is; an object in this context may
            // have been deleted or not be saved yet, and the copied keys
            // need the object itself.
            const ToOneRef &ref = ObjectValues::at<ToOneRef>(o->m_values, column.slot);
            ManagedObject *target = nullptr;
            qint64 key = 0, code = 0;
            // Copied keys are read from the destination, so then the object itself is fetched.
            // Without any, a reference to a row that has no object here is bound from its entity
            // index and key, and the destination is not loaded.
            if (!column.mirrors.empty()) {
                target = o->toOne(column.property);
            } else if (ManagedObject *known = ref.object()) {
                target = known;
            } else if (const EntityDescription *e = model.entityAt(ref.entity)) {
                target = objectRegisteredForID(ObjectID(e, qint64(ref.bits)));
                if (!target) {
                    key = qint64(ref.bits);
                    code = schema().entityCode(e);
                }
            }
            if (target) {
                // A reference to an object that is being deleted is written as NULL, so the new
                // row does not point at a row this save removes.
                if (target->isDeleted() || target->isInvalid())
                    continue;
                key = keyOf(target);
                code = schema().entityCode(target->entity());
            }
            // Zero is left when the destination gets no row in this save or its entity is unknown.
            // Both columns then stay NULL.
            if (key <= 0)
                continue;
            sqlite3_bind_int64(st, index, key);
            sqlite3_bind_int64(st, index + 1, code);
            if (column.mirrors.empty() || !target->ensureLoaded())
                continue;
            for (const BoundColumn::Mirror &m : column.mirrors) {
                const auto &ms = ObjectValues::slot(target->entity(), m.attribute);
                if (ms.offset >= 0)
                    bindAttribute(st, first + m.parameter, target->m_values, ms, texts);
            }
        }
    };

    // An update writes only the columns of the keys that changed: an
    // unchanged indexed column then costs no index work, and an unchanged
    // to-one does not load its destination for the keys it mirrors.
    struct UpdateShape
    {
        QString sql;
        std::vector<const PropertyDescription *> properties;
        // Prepared once per save, while the connection's cache keeps it.
        sqlite3_stmt *statement = nullptr;
        quint64 generation = 0;
    };
    QHash<QPair<const EntityDescription *, quint64>, UpdateShape> shapes;
    // Builds the UPDATE for one entity and one set of changed properties, and keeps it for other
    // objects with the same set. Bit i of the mask is property i: mask 5 writes properties 0 and
    // 2, then raises the version. The order of the columns must agree with bindShape, which counts
    // parameters in the same way.
    auto updateShape = [&](const EntityDescription *e, quint64 mask) -> UpdateShape & {
        const auto shapeKey = qMakePair(e, mask);
        auto it = shapes.find(shapeKey);
        if (it != shapes.end())
            return it.value();
        const QList<const PropertyDescription *> &all = e->properties();
        const StoreSchema::Table &t = sc.table(e);
        UpdateShape shape;
        QStringList sets;
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (!(mask & (quint64(1) << i)))
                continue;
            const PropertyDescription *p = all[i];
            shape.properties.push_back(p);
            const int col = sc.columnOf(p);
            sets.append(t.columns[col] + QLatin1String(" = ?"));
            // A changed to-one writes its key, the entity code beside it and the keys copied from
            // the destination, as these belong to the new destination now.
            if (p->isToOne()) {
                sets.append(t.columns[col + 1] + QLatin1String(" = ?"));
                for (const QString &k : p->mirroredKeys())
                    sets.append(t.columns[sc.mirrorColumnOf(p, k)] + QLatin1String(" = ?"));
            }
        }
        // The version rises with each write and the WHERE clause asks for the one this context
        // read. If another connection wrote the row in between, the statement matches nothing, and
        // the loop below records a conflict.
        sets.append(QStringLiteral("_ver = _ver + 1"));
        shape.sql = QStringLiteral("UPDATE %1 SET %2 WHERE _pk = ? AND _ver = ?").arg(t.name, sets.join(QLatin1String(", ")));
        // The reference answered points into the hash and is good until the next shape is added;
        // the loop below asks for it anew for each object.
        return shapes.insert(shapeKey, std::move(shape)).value();
    };
    // The shape's statement, reset and cleared: looked up in the
    // connection's cache (which hashes the whole text) only on first use.
    auto shapeStatement = [&](UpdateShape &shape) -> sqlite3_stmt * {
        // The pointer is good while the connection's generation is unchanged. Otherwise the cache
        // may have let the statement go, and it is prepared again. Bindings are cleared because
        // nil values bind nothing and would show the previous row's value.
        if (shape.statement && shape.generation == c->statementGeneration()) {
            sqlite3_clear_bindings(shape.statement);
            return shape.statement;
        }
        shape.statement = c->prepare(shape.sql, error);
        shape.generation = c->statementGeneration();
        return shape.statement;
    };
    // Binds the shape's columns from 1; answers the next parameter index.
    auto bindShape = [&](sqlite3_stmt *st, ManagedObject *o, const UpdateShape &shape) {
        // Each property moves the index by as many parameters as updateShape gave it, whether or
        // not something was bound: one for an attribute, and for a to-one two plus one per copied
        // key. A to-one with one copied key so takes three, and those left unbound are written as
        // NULL.
        int index = 1;
        for (const PropertyDescription *p : shape.properties) {
            const auto &s = ObjectValues::slot(o->entity(), p);
            const bool nil = ObjectValues::isNil(o->m_values, s);
            if (p->isAttribute()) {
                bindAttribute(st, index, o->m_values, s, texts);
                ++index;
                continue;
            }
            ManagedObject *target = nil ? nullptr : o->toOne(p);
            const qint64 key = target && !target->isDeleted() && !target->isInvalid() ? keyOf(target) : 0;
            if (key > 0) {
                sqlite3_bind_int64(st, index, key);
                sqlite3_bind_int64(st, index + 1, schema().entityCode(target->entity()));
            }
            index += 2;
            // Without a destination that is being kept, the copied keys become NULL along with the
            // reference. The key is tested first, so the destination is not touched when there is
            // none.
            const bool mirrored = key > 0 && target->ensureLoaded();
            for (const QString &k : p->mirroredKeys()) {
                if (const PropertyDescription *a = mirrored ? target->property(k) : nullptr) {
                    const auto &ms = ObjectValues::slot(target->entity(), a);
                    if (ms.offset >= 0)
                        bindAttribute(st, index, target->m_values, ms, texts);
                }
                ++index;
            }
        }
        return index;
    };

    // New rows go in table by table, many to a statement: the fixed cost of
    // a statement (cursors on the table and each index, the key sequence)
    // is paid once per batch instead of once per row. Batches are powers of
    // two, so each table needs a handful of cached statements at most.
    {
        // Grouped by table in one pass, keeping their order within each.
        std::vector<size_t> firstOfTable(model.entities().size() + 1, 0);
        // Counts go one place to the right, and the running sum then gives each table's first
        // position. With 2 new rows for table 0 and 3 for table 2 of three, the counts 0, 2, 0, 3
        // become 0, 2, 2, 5, so table 2 starts at position 2.
        for (const ManagedObject *o : state.inserted)
            ++firstOfTable[size_t(o->entity()->rootEntity()->entityIndex()) + 1];
        for (size_t k = 1; k < firstOfTable.size(); ++k)
            firstOfTable[k] += firstOfTable[k - 1];
        std::vector<ManagedObject *> byTable(state.inserted.size());
        for (ManagedObject *o : state.inserted)
            byTable[firstOfTable[size_t(o->entity()->rootEntity()->entityIndex())]++] = o;
        // Passing -1 asks for the limit and leaves it as it is.
        const int variableLimit = sqlite3_limit(c->handle(), SQLITE_LIMIT_VARIABLE_NUMBER, -1);
        // Each table's batch statements, taken from the connection's cache
        // (which hashes their long texts) once per save.
        struct BatchStatement
        {
            sqlite3_stmt *statement = nullptr;
            quint64 generation = 0;
        };
        QHash<QPair<const StoreSchema::Table *, int>, BatchStatement> batchStatements;
        for (size_t i = 0; i < byTable.size();) {
            const StoreSchema::Table &t = sc.table(byTable[i]->entity());
            size_t end = i;
            while (end < byTable.size() && &sc.table(byTable[end]->entity()) == &t)
                ++end;
            const int perRow = int(t.columns.size());
            int batchLog2 = StoreSchema::kInsertBatchLog2;
            // Halves the batch until all its parameters fit. With 20 columns and a limit of 999,
            // 32 rows need 640 and fit, while 64 would need 1280.
            while (batchLog2 > 0 && (perRow << batchLog2) > variableLimit)
                --batchLog2;
            while (i < end) {
                int rowsLog2 = batchLog2;
                // Takes the largest power of two that the remaining rows can fill. With batches of
                // up to 32, 77 rows go in as 32, 32, 8, 4 and 1, which takes four different
                // statements.
                while (size_t(1) << rowsLog2 > end - i)
                    --rowsLog2;
                const int rows = 1 << rowsLog2;
                BatchStatement &batch = batchStatements[qMakePair(&t, rowsLog2)];
                sqlite3_stmt *st = nullptr;
                if (batch.statement && batch.generation == c->statementGeneration()) {
                    st = batch.statement; // reset when its last batch went in
                    sqlite3_clear_bindings(st);
                } else {
                    st = c->prepare(t.insertBatches[rowsLog2], error);
                    if (!st)
                        return fail(*error);
                    batch = {st, c->statementGeneration()};
                }
                // Resets the statement when this round ends, so that it can be bound again in the
                // next one or by a later save.
                StatementReset reset(st);
                for (int r = 0; r < rows; ++r) {
                    ManagedObject *o = byTable[i + size_t(r)];
                    const int first = r * perRow + 1;
                    sqlite3_bind_int64(st, first, state.newKeyOf(o));
                    sqlite3_bind_int64(st, first + 1, schema().entityCode(o->entity()));
                    // New rows start at version 1, and didSave gives the objects the same number
                    // without reading it back.
                    sqlite3_bind_int64(st, first + 2, 1);
                    bindRow(st, o, first + StoreSchema::kFirstValueColumn);
                }
                if (sqlite3_step(st) != SQLITE_DONE)
                    return fail(c->lastError(QStringLiteral("insert")));
                // The statement has stepped, so SQLite is done with the texts. The parameters
                // still point at them, which is why a statement taken again has its bindings
                // cleared before use.
                texts.clear();
                i += size_t(rows);
            }
        }
    }

    // Relationships that copy keys of their destination onto their row.
    std::vector<const PropertyDescription *> mirrors;
    // Entities list inherited properties as well. Comparing with the entity that declares the
    // property keeps each relationship to one entry, so its copies are not written once per
    // sub-entity.
    for (const auto &e : model.entities())
        for (const PropertyDescription *p : e->properties())
            if (p->entity() == e.get() && !p->mirroredKeys().isEmpty())
                mirrors.push_back(p);

    // Per entity, the mirrored keys its rows give to others: the relationship,
    // the key and the key's bit in the entity's changed-row mask.
    struct MirrorSource
    {
        const PropertyDescription *relationship;
        QString key;
        int bit;
    };
    std::vector<std::optional<std::vector<MirrorSource>>> mirrorSources(model.entities().size());
    auto mirrorSourcesOf = [&](const EntityDescription *e) -> const std::vector<MirrorSource> & {
        auto &sources = mirrorSources[size_t(e->entityIndex())];
        if (!sources) {
            sources.emplace();
            for (const PropertyDescription *m : mirrors) {
                // An object of a sub-entity can be the destination too, so kinship is asked and
                // not equality.
                if (!e->isKindOfEntity(m->destinationEntity()))
                    continue;
                for (const QString &k : m->mirroredKeys()) {
                    const PropertyDescription *a = e->propertyNamed(k);
                    const qsizetype bit = a ? e->properties().indexOf(a) : -1;
                    // A bit beyond 63 does not fit the mask. Entities with that many properties
                    // have no mask and take the path that compares key names.
                    if (bit >= 0 && bit < 64)
                        sources->push_back({m, k, int(bit)});
                }
            }
        }
        return *sources;
    };

    // Rows are written in table and key order: a save that touches rows all
    // over a table (a deletion near the start rewrites every later running
    // balance) then dirties each page once, in file order, instead of
    // revisiting pages the page cache has already spilled into the log.
    std::vector<ManagedObject *> updatedInRowOrder(state.updated.begin(), state.updated.end());
    std::sort(updatedInRowOrder.begin(), updatedInRowOrder.end(), inRowOrder);
    for (ManagedObject *o : updatedInRowOrder) {
        // Without a mask the names of the changed keys decide. An empty mask means, like an empty
        // list of names, that the row itself stays as it is; such an object is on the list for its
        // to-many members, which are written further down.
        const std::optional<quint64> mask = o->changedRowMask();
        QStringList changed;
        if (!mask) {
            changed = o->changedKeys();
            if (changed.isEmpty())
                continue; // only to-many membership changed: no row to write
        } else if (*mask == 0) {
            continue;
        }
        const StoreSchema::Table &t = sc.table(o->entity());
        // With a mask only the changed columns are written, else all of them by the table's fixed
        // statement. Either way n is the number of value parameters, and the row's key and
        // expected version follow at n + 1 and n + 2.
        UpdateShape *shape = mask ? &updateShape(o->entity(), *mask) : nullptr;
        sqlite3_stmt *st = shape ? shapeStatement(*shape) : c->prepare(t.updateSql, error);
        if (!st)
            return fail(*error);
        StatementReset reset(st);
        int n;
        if (shape) {
            n = bindShape(st, o, *shape) - 1;
        } else {
            bindRow(st, o, 1);
            n = int(t.columns.size()) - StoreSchema::kFirstValueColumn;
        }
        sqlite3_bind_int64(st, n + 1, o->objectID().primaryKey());
        sqlite3_bind_int64(st, n + 2, o->m_version);
        if (sqlite3_step(st) != SQLITE_DONE)
            return fail(c->lastError(QStringLiteral("update")));
        texts.clear();
        // No row matched both key and version: another connection changed or deleted it since it
        // was read here. The loop goes on, so that the error in the end names all objects in
        // conflict and not just the first.
        if (sqlite3_changes(c->handle()) == 0) {
            state.conflicts.append(o->objectID().toString());
            continue;
        }
        // didSave raises the version of exactly these objects, matching what the statement did to
        // their rows. Objects with nothing but to-many changes keep theirs.
        state.rowsUpdated.push_back(o);
        Error copyError;
        // Brings the copies of one changed key up to date in all rows whose relationship points at
        // this object, loaded or not. The version of those rows is left alone, so a change here
        // does not cause conflicts for other contexts that hold them.
        auto writeCopies = [&](const PropertyDescription *m, const QString &k) -> bool {
            const StoreSchema::Table &mt = sc.table(m->entity());
            sqlite3_stmt *ms = c->prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                                              .arg(mt.name, mt.columns[sc.mirrorColumnOf(m, k)], mt.columns[sc.columnOf(m)]),
                                          &copyError);
            if (!ms)
                return false;
            StatementReset mreset(ms);
            const PropertyDescription *a = o->property(k);
            SqliteConnection::bind(ms, 1, StoreSchema::toColumn(a->attributeType(), o->value(a)));
            sqlite3_bind_int64(ms, 2, o->objectID().primaryKey());
            if (sqlite3_step(ms) != SQLITE_DONE) {
                copyError = c->lastError(QStringLiteral("update copies"));
                return false;
            }
            return true;
        };
        if (mask) {
            // The bit test picks the copied keys that this save has changed; the others already
            // agree with their copies.
            for (const MirrorSource &m : mirrorSourcesOf(o->entity())) {
                if ((*mask & (quint64(1) << m.bit)) && !writeCopies(m.relationship, m.key))
                    return fail(copyError);
            }
            continue;
        }
        for (const PropertyDescription *m : mirrors) {
            if (!o->entity()->isKindOfEntity(m->destinationEntity()))
                continue;
            for (const QString &k : m->mirroredKeys()) {
                if (changed.contains(k) && !writeCopies(m, k))
                    return fail(copyError);
            }
        }
    }

    // Per entity, its many-to-manys and its ordered to-manys: most entities
    // have neither, and a large save asks for every object.
    struct ToManyKinds
    {
        std::vector<const PropertyDescription *> manyToMany, ordered;
    };
    std::vector<std::optional<ToManyKinds>> toManyKinds(model.entities().size());
    auto toManyKindsOf = [&](const EntityDescription *e) -> const ToManyKinds & {
        auto &kinds = toManyKinds[size_t(e->entityIndex())];
        if (!kinds) {
            kinds.emplace();
            for (const PropertyDescription *p : e->properties()) {
                if (p->isManyToMany())
                    kinds->manyToMany.push_back(p);
                if (!sc.orderColumn(p).isEmpty())
                    kinds->ordered.push_back(p);
            }
        }
        return *kinds;
    };

    // Many-to-many rows, written by the side that owns the join table.
    auto writeJoins = [&](ManagedObject *o) -> bool {
        // Both sides of a many-to-many know about a change, but the join table is written from its
        // source side alone, so a pair is not handled twice.
        for (const PropertyDescription *p : toManyKindsOf(o->entity()).manyToMany) {
            bool source = false;
            const StoreSchema::JoinTable *j = sc.joinTable(p, &source);
            if (!source || !o->m_values)
                continue;
            RelationshipSet *set = ObjectValues::at<RelationshipSet *>(o->m_values, ObjectValues::slot(o->entity(), p));
            if (!set)
                continue;
            for (ManagedObject *m : set->removedSinceSave().members()) {
                // A member without a saved row cannot have a join row to delete. An invalid one
                // has left the context.
                if ((m->m_flags & ManagedObject::Inserted) || m->isInvalid())
                    continue;
                sqlite3_stmt *st = c->prepare(QStringLiteral("DELETE FROM %1 WHERE src = ? AND dst = ?").arg(j->name), error);
                if (!st)
                    return false;
                StatementReset reset(st);
                sqlite3_bind_int64(st, 1, keyOf(o));
                sqlite3_bind_int64(st, 2, keyOf(m));
                if (sqlite3_step(st) != SQLITE_DONE)
                    return false;
            }
            for (ManagedObject *m : set->addedSinceSave().members()) {
                if (m->isDeleted() || m->isInvalid())
                    continue;
                // OR IGNORE lets a pair that the table already holds pass without failing the
                // save. keyOf supplies the new row numbers, so both ends may be new in this save.
                sqlite3_stmt *st = c->prepare(QStringLiteral("INSERT OR IGNORE INTO %1 (src, dst) VALUES (?, ?)").arg(j->name), error);
                if (!st)
                    return false;
                StatementReset reset(st);
                sqlite3_bind_int64(st, 1, keyOf(o));
                sqlite3_bind_int64(st, 2, keyOf(m));
                if (sqlite3_step(st) != SQLITE_DONE)
                    return false;
            }
        }
        return true;
    };
    for (ManagedObject *o : state.inserted)
        if (!writeJoins(o))
            return fail(c->lastError(QStringLiteral("write relationships")));
    for (ManagedObject *o : state.updated)
        if (!writeJoins(o))
            return fail(c->lastError(QStringLiteral("write relationships")));

    // Positions of the members of ordered to-manys that changed.
    auto writeOrder = [&](ManagedObject *o) -> bool {
        // Runs after the rows and the join rows are in, because it updates positions in rows that
        // must exist by then, new members' included.
        if (!o->m_values)
            return true;
        for (const PropertyDescription *p : toManyKindsOf(o->entity()).ordered) {
            bool inJoin = false;
            const QString column = sc.orderColumn(p, &inJoin);
            if (column.isEmpty())
                continue;
            RelationshipSet *set = ObjectValues::at<RelationshipSet *>(o->m_values, ObjectValues::slot(o->entity(), p));
            // A set that was not loaded has had no change of order here. For a new owner the
            // positions are written even if the order was not touched since, as none are stored
            // yet.
            if (!set || !set->isLoaded() || (!set->orderChanged() && !(o->m_flags & ManagedObject::Inserted)))
                continue;
            QString sql;
            if (inJoin) {
                bool source = false;
                const StoreSchema::JoinTable *j = sc.joinTable(p, &source);
                sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND %4 = ?")
                          .arg(j->name, column, source ? QStringLiteral("src") : QStringLiteral("dst"),
                               source ? QStringLiteral("dst") : QStringLiteral("src"));
            } else {
                // The position is kept in the member's own row. The owner's key in the WHERE
                // clause limits the change to members that belong to this owner.
                sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE _pk = ? AND %3 = ?")
                          .arg(sc.table(p->destinationEntity()).name, column,
                               sc.table(p->destinationEntity()).columns[sc.columnOf(p->inverseRelationship())]);
            }
            sqlite3_stmt *st = c->prepare(sql, error);
            if (!st)
                return false;
            qint64 position = 0;
            // Positions are numbered anew from 0 without gaps, and members on their way out take
            // none: of A, B and C with B deleted, A gets 0 and C gets 1.
            for (ManagedObject *m : set->items()) {
                if (m->isDeleted() || m->isInvalid())
                    continue;
                StatementReset reset(st);
                sqlite3_bind_int64(st, 1, position++);
                if (inJoin) {
                    sqlite3_bind_int64(st, 2, keyOf(o));
                    sqlite3_bind_int64(st, 3, keyOf(m));
                } else {
                    sqlite3_bind_int64(st, 2, keyOf(m));
                    sqlite3_bind_int64(st, 3, keyOf(o));
                }
                if (sqlite3_step(st) != SQLITE_DONE)
                    return false;
            }
        }
        return true;
    };
    for (ManagedObject *o : state.inserted)
        if (!writeOrder(o))
            return fail(c->lastError(QStringLiteral("write order")));
    for (ManagedObject *o : state.updated)
        if (!writeOrder(o))
            return fail(c->lastError(QStringLiteral("write order")));

    // Deletions come after the updates, by which time the rows that referred to them have been
    // written with their new references.
    std::vector<ManagedObject *> deletedInRowOrder(state.deleted.begin(), state.deleted.end());
    std::sort(deletedInRowOrder.begin(), deletedInRowOrder.end(), inRowOrder);
    for (ManagedObject *o : deletedInRowOrder) {
        const StoreSchema::Table &t = sc.table(o->entity());
        sqlite3_stmt *st = c->prepare(t.deleteSql, error);
        if (!st)
            return fail(*error);
        StatementReset reset(st);
        sqlite3_bind_int64(st, 1, o->objectID().primaryKey());
        sqlite3_bind_int64(st, 2, o->m_version);
        if (sqlite3_step(st) != SQLITE_DONE)
            return fail(c->lastError(QStringLiteral("delete")));
        // The DELETE asks for the version as the UPDATE does, so an object changed elsewhere is
        // not removed unseen but counts as a conflict.
        if (sqlite3_changes(c->handle()) == 0) {
            state.conflicts.append(o->objectID().toString());
            continue;
        }
        // Join rows are removed from whichever side the object stands on, so no pair is left that
        // names a deleted row.
        for (const PropertyDescription *p : o->entity()->properties()) {
            if (!p->isManyToMany())
                continue;
            bool source = false;
            const StoreSchema::JoinTable *j = sc.joinTable(p, &source);
            sqlite3_stmt *js = c->prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(j->name, source ? QStringLiteral("src") : QStringLiteral("dst")), error);
            if (!js)
                return fail(*error);
            StatementReset jreset(js);
            sqlite3_bind_int64(js, 1, o->objectID().primaryKey());
            if (sqlite3_step(js) != SQLITE_DONE)
                return fail(c->lastError(QStringLiteral("delete relationships")));
        }
    }

    // One conflict is enough to roll back the whole save, including the rows that did go in. The
    // objects keep their changes, so the caller can merge and save again.
    if (!state.conflicts.isEmpty()) {
        QVariantMap info;
        info.insert(QLatin1String(kStoreErrorConflictsKey), state.conflicts);
        info.insert(QLatin1String(kStoreErrorPathKey), c->path());
        info.insert(QLatin1String(kLocalizedFailureReasonErrorKey),
                    QStringLiteral("Another window or task saved changes to the same objects first."));
        return fail(makeError(StoreSaveConflict, QStringLiteral("The document could not be saved because it was changed elsewhere."), info));
    }
    if (state.writeMetadata) {
        // Written in the same transaction as the rows, so that the two are stored together or not
        // at all.
        Error e;
        if (!PersistentStoreCoordinator::writeMetadata(*c, state.metadata, &e))
            return fail(e);
    }
    // A commit can fail, for instance on a full disk, and may leave the transaction open. The
    // rollback ends it, so the connection can be used again.
    if (!c->exec(QStringLiteral("COMMIT"), error)) {
        c->exec(QStringLiteral("ROLLBACK"), nullptr);
        return false;
    }
    return true;
}

// Empties both change lists together and hands the objects over. The InChangedList flag stays set
// on them, so callers that keep the objects have to clear it; otherwise markChanged would not list
// them again.
std::vector<ManagedObject *> ManagedObjectContext::takeChangedObjects()
{
    for (std::vector<ManagedObject *> &objects : m_changedByRoot)
        objects.clear();
    std::vector<ManagedObject *> changed = std::move(m_changed);
    m_changed.clear();
    return changed;
}

void ManagedObjectContext::didSave(SaveState &state)
{
    ObjectIDList insertedIDs, updatedIDs, deletedIDs;
    ManagedObjectList inserted, updated, deleted;
    insertedIDs.reserve(qsizetype(state.inserted.size()));
    inserted.reserve(qsizetype(state.inserted.size()));
    updatedIDs.reserve(qsizetype(state.updated.size()));
    updated.reserve(qsizetype(state.updated.size()));
    deletedIDs.reserve(qsizetype(state.deleted.size()));
    deleted.reserve(qsizetype(state.deleted.size()));
    // The new rows' objects move from their temporary ids to their keys: in
    // one walk through the registry's temporaries when they are a good part
    // of them, else one by one.
    const bool rekeyAll = state.inserted.size() * 4 >= m_registry.unindexedCount();
    if (rekeyAll) {
        m_registry.rekeyUnindexed([&](const ManagedObject *o) {
            // Relies on the Inserted flag, so this must come before the loop below clears it.
            // Entries that get no row in this save answer a null id.
            const qint64 key = (o->m_flags & ManagedObject::Inserted) ? state.newKeyOf(o) : 0;
            return key > 0 ? ObjectID(o->entity(), key) : ObjectID();
        });
    }
    for (ManagedObject *o : state.inserted) {
        // Taken out under the temporary id, which objectID() builds from m_key, so this has to
        // happen before the key is replaced and the object filed again.
        std::unique_ptr<ManagedObject> owned = rekeyAll ? nullptr : m_registry.take(o->objectID());
        o->m_key = state.newKeyOf(o);
        o->m_version = 1;
        o->m_flags &= ~quint32(ManagedObject::Inserted);
        if (owned)
            m_registry.insert(o->objectID(), std::move(owned));
        insertedIDs.append(o->objectID());
        inserted.append(o);
    }
    // Follows the rise of _ver in the rows. If the two came apart, the next save of these objects
    // would report a conflict with nobody.
    for (ManagedObject *o : state.rowsUpdated)
        ++o->m_version;
    for (ManagedObject *o : state.updated) {
        updatedIDs.append(o->objectID());
        updated.append(o);
    }
    for (ManagedObject *o : state.deleted) {
        deletedIDs.append(o->objectID());
        deleted.append(o);
    }
    // Objects still in m_changed after this were deleted before they were
    // ever saved, or have no changes left: all start clean.
    const std::vector<ManagedObject *> changed = takeChangedObjects();
    for (ManagedObject *o : changed) {
        o->m_flags &= ~quint32(ManagedObject::InChangedList | ManagedObject::Updated);
        // The present values are the committed ones from now on. The snapshot and the sets' deltas
        // described the difference and are dropped; the members themselves stay loaded.
        ObjectValues::destroy(o->entity(), o->m_snapshot);
        o->m_snapshot = nullptr;
        if (o->m_values) {
            for (const PropertyDescription *p : o->entity()->properties()) {
                if (!p->isToMany())
                    continue;
                if (RelationshipSet *set = ObjectValues::at<RelationshipSet *>(o->m_values, ObjectValues::slot(o->entity(), p)))
                    set->clearDeltas();
            }
        }
        if (o->isDeleted())
            forget(o); // keeps Deleted, so undo can bring it back as a new row
    }
    // Carries objects and ids alike. The objects are of use to observers of this context, while
    // another context must work from the ids, since it has instances of its own.
    QVariantMap info;
    info.insert(QLatin1String(kInsertedObjectsKey), QVariant::fromValue(inserted));
    info.insert(QLatin1String(kUpdatedObjectsKey), QVariant::fromValue(updated));
    info.insert(QLatin1String(kDeletedObjectsKey), QVariant::fromValue(deleted));
    info.insert(QLatin1String(kInsertedObjectIDsKey), QVariant::fromValue(insertedIDs));
    info.insert(QLatin1String(kUpdatedObjectIDsKey), QVariant::fromValue(updatedIDs));
    info.insert(QLatin1String(kDeletedObjectIDsKey), QVariant::fromValue(deletedIDs));
    NotificationCenter::defaultCenter().postNotificationName(QLatin1String(ManagedObjectContextDidSaveNotification), this, info);
}

// ---- merging ------------------------------------------------------------

void ManagedObjectContext::mergeChangesFromContextDidSave(const Notification &didSave)
{
    // A context already holds what it has saved itself, so its own notification is passed over.
    if (didSave.object == this)
        return;
    const ObjectIDList updatedIDs = didSave.userInfo.value(QLatin1String(kUpdatedObjectIDsKey)).value<ObjectIDList>();
    const ObjectIDList deletedIDs = didSave.userInfo.value(QLatin1String(kDeletedObjectIDsKey)).value<ObjectIDList>();
    const ObjectIDList insertedIDs = didSave.userInfo.value(QLatin1String(kInsertedObjectIDsKey)).value<ObjectIDList>();
    ManagedObjectList refreshed, invalidated;
    ++m_wideChanges;
    // Reading rows and making faults runs hooks that may set values. While this flag is on,
    // markChanged ignores them, and the merge does not make unsaved changes of its own.
    m_merging = true;
    const auto *model = m_coordinator->model().get();
    // The notification may come from a context of another document. Its ids have entities of
    // another model and mean nothing here.
    auto sameModel = [model](const ObjectID &id) { return id.entity() && id.entity()->model() == model; };

    for (const ObjectID &id : deletedIDs) {
        if (!sameModel(id))
            continue;
        ManagedObject *o = objectRegisteredForID(id);
        if (!o)
            continue;
        // A deletion in the store wins over changes made here, as there is no row left to write
        // them to.
        o->m_flags &= ~quint32(ManagedObject::Updated | ManagedObject::Deleted | ManagedObject::PendingUpdate
                               | ManagedObject::PendingDelete);
        forget(o);
        invalidated.append(o);
    }
    for (const ObjectID &id : updatedIDs) {
        if (!sameModel(id))
            continue;
        ManagedObject *o = objectRegisteredForID(id);
        // A fault reads the new row anyway when it is next used, so there is nothing to do for it.
        if (!o || !o->m_values || (o->m_flags & ManagedObject::Inserted))
            continue;
        if (!o->hasChanges()) {
            // Reload on next use.
            ObjectValues::destroy(o->entity(), o->m_values);
            o->m_values = nullptr;
            o->m_flags &= ~quint32(ManagedObject::PartlyLoaded);
            o->didTurnIntoFault();
            refreshed.append(o);
            continue;
        }
        // Own changes win for the keys changed here; the rest is the store's.
        std::unique_ptr<ManagedObject> probe = std::make_unique<ManagedObject>();
        probe->m_context = this;
        probe->m_entity = o->entity();
        probe->m_key = o->m_key;
        if (!loadRow(probe.get(), nullptr)) {
            forget(o);
            invalidated.append(o);
            continue;
        }
        const std::byte *committed = o->m_snapshot ? o->m_snapshot : nullptr;
        // Compares three states for each stored property. If the committed name is A, here it is B
        // and the store now says C, then B stays; if it is still A here, C is taken over. Without
        // a snapshot no stored value was changed, and all of them come from the store.
        for (const PropertyDescription *p : o->entity()->properties()) {
            if (!p->isStoredInRow())
                continue;
            const auto &s = ObjectValues::slot(o->entity(), p);
            bool changedHere = false;
            if (committed) {
                if (p->isAttribute()) {
                    changedHere = !ObjectValues::sameAttribute(o->m_values, committed, s);
                } else {
                    const bool nilA = ObjectValues::isNil(o->m_values, s), nilB = ObjectValues::isNil(committed, s);
                    // References are compared by id, because the same destination may be held as
                    // an address in one block and as a row key in the other.
                    changedHere = nilA != nilB
                        || (!nilA && idForRef(ObjectValues::at<ToOneRef>(o->m_values, s)) != idForRef(ObjectValues::at<ToOneRef>(committed, s)));
                }
            }
            if (changedHere)
                continue;
            if (p->isAttribute()) {
                ObjectValues::setAttribute(o->m_values, s, ObjectValues::attribute(probe->m_values, s));
            } else {
                ObjectValues::setNil(o->m_values, s, ObjectValues::isNil(probe->m_values, s));
                ObjectValues::at<ToOneRef>(o->m_values, s) = ObjectValues::at<ToOneRef>(probe->m_values, s);
            }
        }
        // The store's row becomes the new base: the snapshot says what is committed and the
        // version is the row's present one. The next save then writes only what still differs, and
        // its version check passes.
        ObjectValues::destroy(o->entity(), o->m_snapshot);
        o->m_snapshot = ObjectValues::copyStored(o->entity(), probe->m_values, &m_arena);
        o->m_version = probe->m_version;
        refaultToManys(o);
        refreshed.append(o);
    }
    // Their objects are made when first reached; the ids still tell this
    // context's observers that the store holds objects it has not seen
    // (an account saved from a scratch pad must reach the lists).
    ObjectIDList arrived;
    for (const ObjectID &id : insertedIDs)
        if (sameModel(id) && !objectRegisteredForID(id))
            arrived.append(id);
    m_merging = false;

    // Runs after m_merging is cleared, so changes made by the handlers count as changes. Which
    // keys took new values was not recorded, so the observers of an object are called for all its
    // properties.
    for (ManagedObject *o : std::as_const(refreshed)) {
        if (m_observers->byObject.count(o)) {
            for (const PropertyDescription *p : o->entity()->properties())
                notifyKey(o, p->name(), 0);
        }
    }
    QVariantMap info;
    if (!refreshed.isEmpty()) {
        // As in a rollback, refreshed objects also appear as updated and invalidated ones as
        // deleted, so observers need not know about merges to keep up.
        info.insert(QLatin1String(kRefreshedObjectsKey), QVariant::fromValue(refreshed));
        info.insert(QLatin1String(kUpdatedObjectsKey), QVariant::fromValue(refreshed));
    }
    if (!invalidated.isEmpty()) {
        info.insert(QLatin1String(kInvalidatedObjectsKey), QVariant::fromValue(invalidated));
        info.insert(QLatin1String(kDeletedObjectsKey), QVariant::fromValue(invalidated));
    }
    if (!arrived.isEmpty())
        info.insert(QLatin1String(kInsertedObjectIDsKey), QVariant::fromValue(arrived));
    if (!arrived.isEmpty())
        info.insert(QLatin1String(kInsertedObjectIDsKey), QVariant::fromValue(arrived));
    if (!info.isEmpty())
        NotificationCenter::defaultCenter().postNotificationName(
            QLatin1String(ManagedObjectContextObjectsDidChangeNotification), this, info);
}

} // namespace mirvo
