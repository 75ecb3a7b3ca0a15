#pragma once

#include "core/Error.h"
#include "store/ObjectID.h"
#include "store/ObjectModel.h"
#include "store/StoreFiles.h"
#include "store/StoreKey.h"

#include <QString>
#include <QVariantMap>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace mirvo {

class SqliteConnection;
class StoreSchema;
class StoreUpgrade;

// The one SQLite store of a document and what every context on it shares:
// the model, the schema, the metadata and the lock. Each context opens its
// own connection to the store (see ManagedObjectContext), so contexts on
// different threads read at the same time; saves are serialised by SQLite's
// write lock and by this coordinator's lock.
//
// The lock is recursive and may be taken from outside (lock/unlock, or as
// a BasicLockable with std::lock_guard) around work that must not overlap a
// save or a move of the store.
class PersistentStoreCoordinator
{
public:
    explicit PersistentStoreCoordinator(std::shared_ptr<const ObjectModel> model);
    ~PersistentStoreCoordinator();
    PersistentStoreCoordinator(const PersistentStoreCoordinator &) = delete;
    PersistentStoreCoordinator &operator=(const PersistentStoreCoordinator &) = delete;

    const std::shared_ptr<const ObjectModel> &model() const { return m_model; }
    const StoreSchema &schema() const { return *m_schema; }

    // Opens the store at `path`, creating it (with the schema and fresh
    // metadata) when no file is there. A store written by an earlier model
    // is upgraded first (StoreUpgrade). Fails with StoreFileNotADatabase for
    // a file that is not SQLite, StoreFileNotAMirvoStore for an SQLite file
    // of another kind, StoreIncompatibleVersionHash for a store the upgrade
    // cannot bring to this model, and StoreNewerVersion for a store of a
    // model this build does not know; those leave the file as it was.
    // One store per coordinator.
    bool addPersistentStore(const QString &path, Error *error);
    bool hasStore() const;
    // Set before addPersistentStore: a store that can be read but not
    // written (its file, or the folder its log needs, is not the person's to
    // write) is opened for reading only instead of refused. Its contexts
    // read; their saves fail until reopenForWriting succeeds.
    void setReadsUnwritableStore(bool reads) { m_readsUnwritable = reads; }
    bool isReadOnly() const;
    // Why a store opened for reading only cannot be written: the file or
    // its folder is not the person's to write, or its disk is full.
    enum class ReadOnlyCause { None, NotWritable, DiskFull };
    ReadOnlyCause readOnlyCause() const;
    // A write-ahead log found beside the store at its open that was not the
    // store's own (StoreJournal) is never applied: it is set aside beside
    // the store, and the store opens from its file alone. Where it went (or
    // where it stays unapplied, in a folder it could not be moved in, the
    // store then read-only); empty when the open found none.
    QString unappliedJournalPath() const;
    // Opens a read-only store for writing when it can be written now, and
    // re-points every connection to it. True when the store is writable.
    bool reopenForWriting(Error *error);
    // Whether an error of opening or writing the store says that it, or the
    // folder beside it, cannot be written.
    static bool isUnwritableStoreError(const Error &error);
    // Whether an error of opening or writing the store says that its disk is full.
    static bool isDiskFullError(const Error &error);
    // The model version the store was written by when this open upgraded
    // it to the current model; empty when it needed no upgrade.
    QString upgradedFromVersionIdentifier() const;
    QString storePath() const;
    QString storeIdentifier() const;

    // The store's metadata as last read or set. setMetadata keeps it until
    // it is written: with the next save of any context on this coordinator
    // (in the same transaction, also when that context has no object
    // changes), or at once by saveMetadata. The store's own keys (UUID,
    // type, model version, hashes) cannot be removed or changed this way.
    QVariantMap metadata() const;
    void setMetadata(const QVariantMap &metadata);
    bool hasPendingMetadata() const;
    bool saveMetadata(Error *error);

    // Reads the metadata of a store file without opening it for use (read
    // only, no coordinator, no context).
    static QVariantMap metadataForPersistentStore(const QString &path, Error *error, const StoreKey *key = nullptr);

    // The key every connection to the store opens it with: set before
    // addPersistentStore for an encrypted store, or a new store to be made
    // encrypted. Null for a plain store.
    void setStoreKey(const std::optional<StoreKey> &key);
    // For a new store that no one reads before its maker syncs it, and that
    // is thrown away when the maker stops (a conversion's output): its
    // contexts write it without a journal and without syncing each save.
    void setWritesUnsynced(bool unsynced) { m_unsynced = unsynced; }
    const StoreKey *key() const { return m_key ? &*m_key : nullptr; }

    // Writes the store anew under `key` (nullopt: plain) into a copy beside
    // it, then swaps the copy in, as an upgrade does: the store is never
    // rewritten in place, and a process killed at any moment leaves the old
    // store or the new one, whole. Every connection is re-pointed to the new
    // file; on failure everything stays as it was. No plain copy is kept.
    bool changeStoreKey(const std::optional<StoreKey> &key, Error *error);
    static QString rekeyingCopyPath(const QString &path);
    // Writes the store file at `path` (opened with `key`) into a new file at
    // `copyPath` under `copyKey` (null: plain), checks it and syncs it. The
    // store is read only; no model is involved, so a store of any version
    // is copied as it is.
    static bool writeStoreCopy(const QString &path, const StoreKey *key, const QString &copyPath, const StoreKey *copyKey,
                               Error *error);

    // Copies the store to `path` (checkpointing the log first, then a
    // consistent copy through SQLite's backup) and re-points every
    // connection of every context to the copy, all under the lock. The old
    // file is left as it was. With `copy` false the file itself is only
    // re-pointed: for a store already moved or copied on disk by the caller.
    bool moveStore(const QString &path, bool copy, Error *error);
    // Where the store file is now: where it was opened (or last moved to),
    // at another path after its folder was moved or renamed (`*movedTo`;
    // moveStore with `copy` false follows it), or gone, its folder deleted
    // or its disk unmounted while the connections keep it open. A gone
    // store is still read and copied (moveStore) through them.
    FileWhereabouts::Place placeOfStore(QString *movedTo) const;

    // The id's text with the store's identity: "x-mirvo://<store>/Entity/p42".
    // Moves everything in the write-ahead log into the store file, so that
    // the file alone holds every save (before copying the file by hand).
    bool checkpoint(Error *error);

    QString uriRepresentation(const ObjectID &id) const;
    // The id of such a text (or of "Entity/p42"); null and an error for a
    // malformed text, an unknown entity or another store's id.
    ObjectID managedObjectIDForURIRepresentation(const QString &uri, Error *error = nullptr) const;

    void lock() { m_lock.lock(); }
    void unlock() { m_lock.unlock(); }
    bool tryLock() { return m_lock.try_lock(); }
    // BasicLockable spelling.
    bool try_lock() { return tryLock(); }

    // Moves with every save of any context on this coordinator (main,
    // scratch pad or background, on any thread): what the store holds is
    // the same as long as it stands. Values read from the store may be kept
    // under it, read before the values and checked again after. Never the
    // same for two coordinators of one process, nor twice for one.
    quint64 saveGeneration() const { return m_saveGeneration.load(std::memory_order_acquire); }
    // For contexts: a save was committed.
    void noteSaved();

    // For contexts: a new connection to the current store, registered so a
    // move re-points it. Null (and an error) without a store.
    std::shared_ptr<SqliteConnection> openConnection(Error *error);
    // The metadata to write with a save, and its acknowledgement.
    bool takePendingMetadata(QVariantMap *metadata) const;
    void metadataWritten(const QVariantMap &metadata);
    static bool writeMetadata(SqliteConnection &connection, const QVariantMap &metadata, Error *error);

private:
    // Every live connection, each held idle by its mutex for as long as the
    // value lives: no context reads or writes meanwhile, on any thread.
    struct HeldConnections
    {
        std::vector<std::shared_ptr<SqliteConnection>> live;
        std::vector<std::unique_lock<std::recursive_mutex>> held;
    };
    HeldConnections holdConnections() const;
    bool createSchema(SqliteConnection &connection, Error *error);
    std::optional<StoreUpgrade> checkStore(const QString &path, QVariantMap *metadata, Error *error) const;

    std::shared_ptr<const ObjectModel> m_model;
    std::unique_ptr<StoreSchema> m_schema;
    mutable std::recursive_mutex m_lock;
    QString m_path;
    std::optional<StoreKey> m_key;
    QVariantMap m_metadata;
    QString m_upgradedFrom;
    bool m_metadataDirty = false;
    bool m_unsynced = false;
    bool m_readsUnwritable = false;
    bool m_readOnly = false;
    ReadOnlyCause m_readOnlyCause = ReadOnlyCause::None;
    QString m_unappliedJournal;
    // A read-only store without a log is read as immutable: the log and
    // shared-memory files cannot be made beside it.
    bool m_readOnlyUnchanged = false;
    std::vector<std::weak_ptr<SqliteConnection>> m_connections;
    FileWhereabouts m_whereabouts;
    std::atomic<quint64> m_saveGeneration;
};

} // namespace mirvo
