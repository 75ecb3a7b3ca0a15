#include "store/PersistentStoreCoordinator.h"

#include "archive/PropertyList.h"
#include "store/SqliteConnection.h"
#include "store/StoreError.h"
#include "store/StoreFiles.h"
#include "store/StoreJournal.h"
#include "store/StoreSchema.h"
#include "store/StoreUpgrade.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace mirvo {

namespace {

constexpr int kApplicationId = 0x4D52564F; // "MRVO"
constexpr int kFormatVersion = 1;

Error storeError(int code, const QString &text, const QString &path)
{
    QVariantMap info;
    info.insert(QLatin1String(kLocalizedDescriptionKey), text);
    if (!path.isEmpty())
        info.insert(QLatin1String(kStoreErrorPathKey), path);
    return Error(kStoreErrorDomain, code, info);
}

// A store that could not be written anew under another key.
Error rewriteError(const QString &what, const QString &path)
{
    QVariantMap info;
    info.insert(QLatin1String(kLocalizedDescriptionKey), QStringLiteral("The document store could not be written anew."));
    info.insert(QLatin1String(kLocalizedFailureReasonErrorKey), what);
    info.insert(QLatin1String(kStoreErrorPathKey), path);
    return Error(kStoreErrorDomain, StoreFileWriteFailed, info);
}

// The number a pragma answers, or -1.
qint64 pragmaNumber(SqliteConnection &c, const QString &pragma)
{
    sqlite3_stmt *s = c.prepare(QStringLiteral("PRAGMA ") + pragma, nullptr);
    if (!s)
        return -1;
    StatementReset reset(s);
    return sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
}

// A store whose file ends before the pages its header counts was cut short
// (a copy broken off, a full disk's half-written file): what SQLite would
// find missing only when it reached those pages. Without a log beside it the
// file holds every page; with one the log may hold the last of them.
bool isCutShort(SqliteConnection &c, const QString &path)
{
    if (QFileInfo(path + QStringLiteral("-wal")).size() > 0)
        return false;
    const qint64 pages = pragmaNumber(c, QStringLiteral("page_count"));
    const qint64 pageSize = pragmaNumber(c, QStringLiteral("page_size"));
    return pages > 0 && pageSize > 0 && QFileInfo(path).size() < pages * pageSize;
}

bool readMetadata(SqliteConnection &c, const QString &path, QVariantMap *out, Error *error)
{
    int appId = 0;
    {
        sqlite3_stmt *s = c.prepare(QStringLiteral("PRAGMA application_id"), error);
        if (!s)
            return false;
        StatementReset reset(s);
        if (sqlite3_step(s) == SQLITE_ROW)
            appId = sqlite3_column_int(s, 0);
    }
    if (appId != kApplicationId) {
        setError(error, storeError(StoreFileNotAMirvoStore,
                                   QStringLiteral("The file is a database, but not a document store of this application."),
                                   path));
        return false;
    }
    if (isCutShort(c, path)) {
        setError(error, storeError(StoreFileNotADatabase, QStringLiteral("The document store is cut short: it is damaged."), path));
        return false;
    }
    sqlite3_stmt *s = c.prepare(QStringLiteral("SELECT plist FROM _metadata WHERE id = 1"), error);
    if (!s)
        return false;
    StatementReset reset(s);
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW) {
        if (rc == SQLITE_DONE)
            setError(error, storeError(StoreFileNotAMirvoStore, QStringLiteral("The document store has no metadata."), path));
        else
            setError(error, c.lastError(QStringLiteral("read metadata")));
        return false;
    }
    const QByteArray bytes(static_cast<const char *>(sqlite3_column_blob(s, 0)), sqlite3_column_bytes(s, 0));
    Error plistError;
    const QVariant value = PropertyList::read(bytes, &plistError);
    if (value.typeId() != QMetaType::QVariantMap) {
        setError(error, storeError(StoreFileNotADatabase, QStringLiteral("The metadata of the document store is damaged."), path));
        return false;
    }
    *out = value.toMap();
    return true;
}

// How a store is read without changing a byte: through its log when the
// log is its own, otherwise (no log with frames, or one not its own) the
// file alone, as it stands, without making the log files either.
SqliteConnection::Mode unchangingReadMode(const QString &path, const StoreKey *key)
{
    switch (StoreJournal::examine(path, key).verdict) {
    case StoreJournal::Verdict::InUse:
    case StoreJournal::Verdict::Own:
        return SqliteConnection::Mode::ReadOnly;
    case StoreJournal::Verdict::None:
    case StoreJournal::Verdict::NotItsOwn:
        break;
    }
    return SqliteConnection::Mode::ReadOnlyUnchanged;
}

// How each context's connection opens the store.
SqliteConnection::Mode connectionMode(bool readOnly, bool unchanged, bool unsynced)
{
    if (readOnly)
        return unchanged ? SqliteConnection::Mode::ReadOnlyUnchanged : SqliteConnection::Mode::ReadOnly;
    return unsynced ? SqliteConnection::Mode::Scratch : SqliteConnection::Mode::ReadWrite;
}

} // namespace

namespace {

// One count for every coordinator of the process: a document opened again
// never meets a generation of the store it replaced.
quint64 nextSaveGeneration()
{
    static std::atomic<quint64> generations{0};
    return generations.fetch_add(1, std::memory_order_acq_rel) + 1;
}

} // namespace

PersistentStoreCoordinator::PersistentStoreCoordinator(std::shared_ptr<const ObjectModel> model)
    : m_model(std::move(model)), m_schema(std::make_unique<StoreSchema>(*m_model)), m_saveGeneration(nextSaveGeneration())
{
    Q_ASSERT(m_model->isFinalized());
}

void PersistentStoreCoordinator::noteSaved()
{
    m_saveGeneration.store(nextSaveGeneration(), std::memory_order_release);
}

PersistentStoreCoordinator::~PersistentStoreCoordinator() = default;

bool PersistentStoreCoordinator::hasStore() const
{
    std::lock_guard lock(m_lock);
    return !m_path.isEmpty();
}

QString PersistentStoreCoordinator::upgradedFromVersionIdentifier() const
{
    std::lock_guard lock(m_lock);
    return m_upgradedFrom;
}

QString PersistentStoreCoordinator::storePath() const
{
    std::lock_guard lock(m_lock);
    return m_path;
}

QString PersistentStoreCoordinator::storeIdentifier() const
{
    std::lock_guard lock(m_lock);
    return m_metadata.value(QLatin1String(kStoreUUIDKey)).toString();
}

bool PersistentStoreCoordinator::createSchema(SqliteConnection &c, Error *error)
{
    if (!c.exec(QStringLiteral("BEGIN IMMEDIATE"), error))
        return false;
    QStringList sql = m_schema->createStatements();
    sql.prepend(QStringLiteral("CREATE TABLE _metadata (id INTEGER PRIMARY KEY CHECK (id = 1), plist BLOB NOT NULL)"));
    sql.prepend(QStringLiteral("PRAGMA user_version = %1").arg(kFormatVersion));
    sql.prepend(QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId));
    for (const QString &statement : std::as_const(sql)) {
        if (!c.exec(statement, error)) {
            c.exec(QStringLiteral("ROLLBACK"), nullptr);
            return false;
        }
    }
    QVariantMap metadata;
    metadata.insert(QLatin1String(kStoreUUIDKey), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    metadata.insert(QLatin1String(kStoreTypeKey), QStringLiteral("SQLite"));
    metadata.insert(QLatin1String(kStoreModelVersionIdentifierKey), m_model->versionIdentifier());
    metadata.insert(QLatin1String(kStoreEntityVersionHashesKey), m_model->entityVersionHashes());
    metadata.insert(QLatin1String(kStoreModelDescriptionKey), StoreDescription::describe(*m_schema).toPropertyList());
    if (!writeMetadata(c, metadata, error) || !c.exec(QStringLiteral("COMMIT"), error)) {
        c.exec(QStringLiteral("ROLLBACK"), nullptr);
        return false;
    }
    m_metadata = metadata;
    return true;
}

std::optional<StoreUpgrade> PersistentStoreCoordinator::checkStore(const QString &path, QVariantMap *metadata,
                                                                    Error *error) const
{
    // Read without changing a byte: a store that is refused stays as it was.
    SqliteConnection reader;
    if (!reader.open(path, unchangingReadMode(path, key()), error, key())
        || !readMetadata(reader, path, metadata, error))
        return std::nullopt;
    return StoreUpgrade::plan(reader, *metadata, *m_model, path, error);
}

bool PersistentStoreCoordinator::addPersistentStore(const QString &path, Error *error)
{
    std::lock_guard lock(m_lock);
    if (!m_path.isEmpty()) {
        setError(error, storeError(StoreFileOpenFailed, QStringLiteral("The coordinator already has a store."), path));
        return false;
    }
    const QFileInfo info(path);
    const bool isNew = !info.exists() || info.size() == 0;
    if (info.exists() && !info.isFile()) {
        setError(error, storeError(StoreFileOpenFailed, QStringLiteral("The document store is not a file."), path));
        return false;
    }
    // What a killed change of the key left: the store itself is whole.
    removeWithCompanions(rekeyingCopyPath(path));
    QVariantMap metadata;
    QString upgradedFrom;
    bool readOnly = false;
    ReadOnlyCause readOnlyCause = ReadOnlyCause::None;
    QString unappliedJournal;
    // A log that cannot be moved aside stays beside the store unapplied:
    // no connection may then write, for a writer would apply it.
    bool journalStays = false;
    if (!isNew && StoreJournal::examine(path, key()).verdict == StoreJournal::Verdict::NotItsOwn) {
        unappliedJournal = StoreJournal::setAside(path);
        journalStays = unappliedJournal.isEmpty();
        if (journalStays)
            unappliedJournal = StoreJournal::logPath(path);
    }
    if (isNew) {
        SqliteConnection c;
        if (!c.open(path, SqliteConnection::Mode::ReadWriteCreate, error, key()) || !createSchema(c, error))
            return false;
        metadata = m_metadata;
    } else {
        const auto upgrade = checkStore(path, &metadata, error);
        if (!upgrade)
            return false;
        const auto unwritable = [&](const QString &why) {
            return SqliteConnection::sqliteError(SQLITE_READONLY, why, QStringLiteral("open"), path);
        };
        if (upgrade->isNeeded()) {
            if (journalStays) {
                setError(error, unwritable(QStringLiteral("a log that is not the store's own cannot be moved aside")));
                return false;
            }
            if (!upgrade->run(path, &metadata, error, key()))
                return false;
            upgradedFrom = upgrade->fromVersionIdentifier();
        } else {
            // Every context writes: a store that cannot be written is refused
            // here (an upgraded one has just been written), unless it may be
            // read alone, as the check above has just read it. A full disk
            // leaves it readable too: SQLite cannot make the log's index.
            SqliteConnection c;
            Error writeError;
            if (journalStays || !c.open(path, SqliteConnection::Mode::ReadWrite, &writeError, key())) {
                if (journalStays)
                    writeError = unwritable(QStringLiteral("a log that is not the store's own cannot be moved aside"));
                const bool diskFull = isDiskFullError(writeError);
                if (!m_readsUnwritable || !(diskFull || isUnwritableStoreError(writeError))) {
                    setError(error, writeError);
                    return false;
                }
                readOnly = true;
                readOnlyCause = diskFull ? ReadOnlyCause::DiskFull : ReadOnlyCause::NotWritable;
            }
        }
        // A store laid out as a new one would be keeps the schema made with the coordinator.
        const StoreLayout layout = upgrade->description().layout();
        if (layout != m_schema->layout())
            m_schema = std::make_unique<StoreSchema>(*m_model, &layout);
    }
    m_metadata = metadata;
    m_metadataDirty = false;
    m_upgradedFrom = upgradedFrom;
    m_readOnly = readOnly;
    m_readOnlyCause = readOnlyCause;
    m_readOnlyUnchanged = readOnly && unchangingReadMode(path, key()) == SqliteConnection::Mode::ReadOnlyUnchanged;
    m_unappliedJournal = unappliedJournal;
    m_path = path;
    m_whereabouts.note(path);
    return true;
}

bool PersistentStoreCoordinator::isReadOnly() const
{
    std::lock_guard lock(m_lock);
    return m_readOnly;
}

PersistentStoreCoordinator::ReadOnlyCause PersistentStoreCoordinator::readOnlyCause() const
{
    std::lock_guard lock(m_lock);
    return m_readOnly ? m_readOnlyCause : ReadOnlyCause::None;
}

QString PersistentStoreCoordinator::unappliedJournalPath() const
{
    std::lock_guard lock(m_lock);
    return m_unappliedJournal;
}

bool PersistentStoreCoordinator::isDiskFullError(const Error &error)
{
    return SqliteConnection::isDiskFull(error);
}

bool PersistentStoreCoordinator::isUnwritableStoreError(const Error &error)
{
    if (error.domain() != QLatin1String(kStoreErrorDomain))
        return false;
    const int primary = error.userInfo().value(QLatin1String(kStoreErrorSqliteCodeKey)).toInt() & 0xff;
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM;
}

bool PersistentStoreCoordinator::reopenForWriting(Error *error)
{
    std::lock_guard lock(m_lock);
    if (!m_readOnly)
        return true;
    if (m_path.isEmpty()) {
        setError(error, storeError(StoreNoPersistentStore, QStringLiteral("There is no document store."), QString()));
        return false;
    }
    // Asked at every save: while the folder or a file is plainly not ours
    // to write, the readers are left as they are.
    for (const QString &path : {QFileInfo(m_path).absolutePath(), m_path, m_path + QStringLiteral("-wal"),
                                m_path + QStringLiteral("-shm")}) {
        if (!mayWrite(path) && errno != ENOENT) {
            setError(error, SqliteConnection::sqliteError(SQLITE_READONLY, QString::fromLocal8Bit(std::strerror(errno)),
                                                          QStringLiteral("write"), path));
            return false;
        }
    }
    // A log left beside the store unapplied goes aside before anything writes.
    if (m_unappliedJournal == StoreJournal::logPath(m_path) && QFileInfo::exists(m_unappliedJournal)) {
        const QString aside = StoreJournal::setAside(m_path);
        if (aside.isEmpty()) {
            setError(error, SqliteConnection::sqliteError(SQLITE_READONLY, QStringLiteral("the log beside the store cannot be moved aside"),
                                                          QStringLiteral("write"), m_unappliedJournal));
            return false;
        }
        m_unappliedJournal = aside;
    }
    // A reader's read-only shared memory would be shared by every new
    // connection of the process: every reader lets go first.
    const HeldConnections hold = holdConnections();
    for (const auto &c : hold.live)
        c->close();
    auto readAgain = [&](const Error &failure) {
        const auto mode = connectionMode(true, m_readOnlyUnchanged, m_unsynced);
        for (const auto &c : hold.live)
            c->close();
        for (const auto &c : hold.live)
            if (c->open(m_path, mode, nullptr, key()))
                PredicateSqlTranslator::registerFunctions(c->handle(), nullptr);
        setError(error, failure);
        return false;
    };
    {
        // Taking the write lock once makes the log beside the store: a
        // folder that lets the file open but not the log be made is found
        // here.
        SqliteConnection writer;
        Error writeError;
        if (!writer.open(m_path, SqliteConnection::Mode::ReadWrite, &writeError, key())
            || !writer.exec(QStringLiteral("BEGIN IMMEDIATE"), &writeError)
            || !writer.exec(QStringLiteral("ROLLBACK"), &writeError)) {
            writer.close();
            return readAgain(writeError);
        }
    }
    for (const auto &c : hold.live) {
        Error reopenError;
        if (!c->open(m_path, SqliteConnection::Mode::ReadWrite, &reopenError, key()))
            return readAgain(reopenError);
        PredicateSqlTranslator::registerFunctions(c->handle(), nullptr);
    }
    m_readOnly = false;
    m_readOnlyCause = ReadOnlyCause::None;
    m_readOnlyUnchanged = false;
    // Another program may have written the store while it was read as it was.
    noteSaved();
    return true;
}

QVariantMap PersistentStoreCoordinator::metadata() const
{
    std::lock_guard lock(m_lock);
    return m_metadata;
}

void PersistentStoreCoordinator::setMetadata(const QVariantMap &metadata)
{
    std::lock_guard lock(m_lock);
    QVariantMap merged = metadata;
    for (const char *key : {kStoreUUIDKey, kStoreTypeKey, kStoreModelVersionIdentifierKey, kStoreEntityVersionHashesKey,
                            kStoreModelDescriptionKey}) {
        const QString k = QLatin1String(key);
        if (m_metadata.contains(k))
            merged.insert(k, m_metadata.value(k));
    }
    if (merged == m_metadata)
        return;
    m_metadata = merged;
    m_metadataDirty = true;
}

bool PersistentStoreCoordinator::hasPendingMetadata() const
{
    std::lock_guard lock(m_lock);
    return m_metadataDirty;
}

bool PersistentStoreCoordinator::takePendingMetadata(QVariantMap *metadata) const
{
    std::lock_guard lock(m_lock);
    if (!m_metadataDirty)
        return false;
    *metadata = m_metadata;
    return true;
}

void PersistentStoreCoordinator::metadataWritten(const QVariantMap &metadata)
{
    std::lock_guard lock(m_lock);
    if (metadata == m_metadata)
        m_metadataDirty = false;
}

bool PersistentStoreCoordinator::writeMetadata(SqliteConnection &c, const QVariantMap &metadata, Error *error)
{
    Error plistError;
    const QByteArray bytes = PropertyList::write(metadata, PropertyList::Format::Binary, &plistError);
    if (bytes.isEmpty()) {
        setError(error, plistError ? plistError
                                   : storeError(StoreFileWriteFailed, QStringLiteral("The metadata cannot be written."), QString()));
        return false;
    }
    sqlite3_stmt *s = c.prepare(QStringLiteral("INSERT OR REPLACE INTO _metadata (id, plist) VALUES (1, ?)"), error);
    if (!s)
        return false;
    StatementReset reset(s);
    SqliteConnection::bind(s, 1, bytes);
    if (sqlite3_step(s) != SQLITE_DONE) {
        setError(error, c.lastError(QStringLiteral("write metadata")));
        return false;
    }
    return true;
}

bool PersistentStoreCoordinator::saveMetadata(Error *error)
{
    std::lock_guard lock(m_lock);
    if (m_path.isEmpty()) {
        setError(error, storeError(StoreNoPersistentStore, QStringLiteral("There is no document store."), QString()));
        return false;
    }
    if (!m_metadataDirty)
        return true;
    SqliteConnection c;
    if (!c.open(m_path, SqliteConnection::Mode::ReadWrite, error, key()) || !c.exec(QStringLiteral("BEGIN IMMEDIATE"), error))
        return false;
    if (!writeMetadata(c, m_metadata, error) || !c.exec(QStringLiteral("COMMIT"), error)) {
        c.exec(QStringLiteral("ROLLBACK"), nullptr);
        return false;
    }
    m_metadataDirty = false;
    return true;
}

QVariantMap PersistentStoreCoordinator::metadataForPersistentStore(const QString &path, Error *error, const StoreKey *key)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        setError(error, storeError(StoreFileOpenFailed, QStringLiteral("The document store does not exist."), path));
        return {};
    }
    // Asking leaves the folder as it was: without a log of the store's own
    // beside the file no connection is open and nothing is pending, so the
    // file is read as it stands, without making the log files.
    SqliteConnection c;
    if (!c.open(path, unchangingReadMode(path, key), error, key))
        return {};
    QVariantMap metadata;
    if (!readMetadata(c, path, &metadata, error))
        return {};
    return metadata;
}

std::shared_ptr<SqliteConnection> PersistentStoreCoordinator::openConnection(Error *error)
{
    std::lock_guard lock(m_lock);
    if (m_path.isEmpty()) {
        setError(error, storeError(StoreNoPersistentStore, QStringLiteral("There is no document store."), QString()));
        return nullptr;
    }
    auto c = std::make_shared<SqliteConnection>();
    if (!c->open(m_path, connectionMode(m_readOnly, m_readOnlyUnchanged, m_unsynced), error, key()))
        return nullptr;
    if (!PredicateSqlTranslator::registerFunctions(c->handle(), nullptr)) {
        // The folding functions are optional: without them [cd] comparisons run in memory.
    }
    std::erase_if(m_connections, [](const std::weak_ptr<SqliteConnection> &w) { return w.expired(); });
    m_connections.push_back(c);
    return c;
}

bool PersistentStoreCoordinator::checkpoint(Error *error)
{
    std::lock_guard lock(m_lock);
    if (m_path.isEmpty()) {
        setError(error, storeError(StoreNoPersistentStore, QStringLiteral("There is no document store."), QString()));
        return false;
    }
    SqliteConnection c;
    if (!c.open(m_path, SqliteConnection::Mode::ReadWrite, error, key()))
        return false;
    int logFrames = 0, checkpointed = 0;
    const int rc = sqlite3_wal_checkpoint_v2(c.handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &checkpointed);
    if (rc != SQLITE_OK) {
        setError(error, c.lastError(QStringLiteral("checkpoint")));
        return false;
    }
    return true;
}

PersistentStoreCoordinator::HeldConnections PersistentStoreCoordinator::holdConnections() const
{
    HeldConnections hold;
    for (const auto &w : m_connections) {
        if (auto c = w.lock())
            hold.live.push_back(std::move(c));
    }
    for (const auto &c : hold.live)
        hold.held.emplace_back(c->mutex());
    return hold;
}

bool PersistentStoreCoordinator::moveStore(const QString &path, bool copy, Error *error)
{
    std::lock_guard lock(m_lock);
    if (m_path.isEmpty()) {
        setError(error, storeError(StoreNoPersistentStore, QStringLiteral("There is no document store."), QString()));
        return false;
    }
    if (QFileInfo(path).absoluteFilePath() == QFileInfo(m_path).absoluteFilePath())
        return true;

    // Every connection is idle while we hold its mutex: no context reads or
    // writes during the move, on any thread.
    const HeldConnections hold = holdConnections();
    const auto &live = hold.live;

    if (copy) {
        SqliteConnection source;
        sqlite3 *from = nullptr;
        if (m_readOnly) {
            // A store open to be read is copied as it is read, its log included.
            if (!source.open(m_path, connectionMode(m_readOnly, m_readOnlyUnchanged, false), error, key()))
                return false;
            from = source.handle();
        } else if (placeOfStore(nullptr) == FileWhereabouts::Place::Here && mayWrite(QFileInfo(m_path).absolutePath())
                   && source.open(m_path, SqliteConnection::Mode::ReadWrite, nullptr, key())) {
            sqlite3_wal_checkpoint_v2(source.handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
            from = source.handle();
        } else {
            // A store whose folder went away, or can no longer be written, is
            // copied through a connection that still has it open; its files
            // stay as they were.
            for (const auto &c : live)
                if (c->isOpen() && !from)
                    from = c->handle();
            // A store still in its place keeps every save in its own file,
            // since the log beside it cannot be removed once left.
            if (from && placeOfStore(nullptr) == FileWhereabouts::Place::Here)
                sqlite3_wal_checkpoint_v2(from, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        }
        if (!from) {
            setError(error, storeError(StoreFileOpenFailed, QStringLiteral("The document store cannot be read to copy it."), m_path));
            return false;
        }
        SqliteConnection destination;
        if (!destination.open(path, SqliteConnection::Mode::ReadWriteCreate, error, key()))
            return false;
        sqlite3_backup *backup = sqlite3_backup_init(destination.handle(), "main", from, "main");
        if (!backup) {
            setError(error, destination.lastError(QStringLiteral("copy store")));
            return false;
        }
        const int rc = sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE) {
            setError(error, SqliteConnection::sqliteError(rc, QString::fromUtf8(sqlite3_errstr(rc)),
                                                          QStringLiteral("copy store"), path));
            return false;
        }
        if (!destination.exec(QStringLiteral("PRAGMA journal_mode=WAL"), error))
            return false;
    } else {
        // Only the same store may be pointed at: its layout is this schema's.
        QVariantMap metadata;
        const auto check = checkStore(path, &metadata, error);
        if (!check)
            return false;
        if (check->isNeeded()) {
            setError(error, storeError(StoreIncompatibleVersionHash,
                                       QStringLiteral("The document store was made by another version of the application."), path));
            return false;
        }
    }

    // Re-point: a connection that fails to open the copy is reopened on
    // the old file, so no context is left without a store.
    for (const auto &c : live) {
        Error reopenError;
        if (!c->open(path, SqliteConnection::Mode::ReadWrite, &reopenError, key())) {
            for (const auto &d : live)
                d->open(m_path, connectionMode(m_readOnly, m_readOnlyUnchanged, m_unsynced), nullptr, key());
            setError(error, reopenError);
            return false;
        }
        PredicateSqlTranslator::registerFunctions(c->handle(), nullptr);
    }
    m_path = path;
    // Every connection writes the new file.
    m_readOnly = false;
    m_readOnlyUnchanged = false;
    m_whereabouts.note(path);
    // A file moved into place by the caller may hold other rows.
    noteSaved();
    return true;
}

FileWhereabouts::Place PersistentStoreCoordinator::placeOfStore(QString *movedTo) const
{
    std::lock_guard lock(m_lock);
    return m_path.isEmpty() ? FileWhereabouts::Place::Here : m_whereabouts.placeOf(m_path, movedTo);
}

void PersistentStoreCoordinator::setStoreKey(const std::optional<StoreKey> &key)
{
    std::lock_guard lock(m_lock);
    m_key = key;
}

QString PersistentStoreCoordinator::rekeyingCopyPath(const QString &path)
{
    return path + QLatin1String(".rekeying");
}

bool PersistentStoreCoordinator::writeStoreCopy(const QString &path, const StoreKey *key, const QString &copyPath,
                                                const StoreKey *copyKey, Error *error)
{
    auto ioError = [&](const QString &what) { return rewriteError(what, path); };
    auto failed = [&](const Error &e) {
        setError(error, e);
        removeWithCompanions(copyPath);
        return false;
    };
    removeWithCompanions(copyPath);
    SqliteConnection source;
    if (!source.open(path, SqliteConnection::Mode::Maintenance, error, key))
        return failed(error ? *error : Error());
    if (!source.checkpointWholeLog())
        return failed(source.lastError(QStringLiteral("checkpoint before writing anew")));
    // The copy's address carries its key (the raw key, so no derivation
    // runs again), or an empty one for a plain copy of an encrypted store.
    QByteArray target = QUrl::fromLocalFile(copyPath).toEncoded();
    QByteArray cipherKey = copyKey ? copyKey->cipherKey() : QByteArray();
    target += copyKey ? "?hexkey=" + cipherKey.toHex() : QByteArray("?key=");
    wipeBytes(cipherKey);
    sqlite3_stmt *vacuum = nullptr;
    int rc = sqlite3_prepare_v2(source.handle(), "VACUUM INTO ?", -1, &vacuum, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(vacuum, 1, target.constData(), int(target.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(vacuum);
    }
    sqlite3_finalize(vacuum);
    wipeBytes(target);
    if (rc != SQLITE_DONE)
        return failed(source.lastError(QStringLiteral("write the store anew")));

    // The copy must open with its key, be sound, and be whole in its file.
    SqliteConnection copy;
    Error copyError;
    if (!copy.open(copyPath, SqliteConnection::Mode::ReadWrite, &copyError, copyKey))
        return failed(copyError);
    sqlite3_stmt *check = nullptr;
    QString verdict;
    if (sqlite3_prepare_v2(copy.handle(), "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK
        && sqlite3_step(check) == SQLITE_ROW)
        verdict = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(check, 0)));
    sqlite3_finalize(check);
    if (verdict != QLatin1String("ok"))
        return failed(ioError(QStringLiteral("the new copy fails its check: %1").arg(verdict)));
    if (!copy.checkpointWholeLog())
        return failed(copy.lastError(QStringLiteral("checkpoint the new copy")));
    copy.close();
    QFile::remove(copyPath + QLatin1String("-wal"));
    QFile::remove(copyPath + QLatin1String("-shm"));
    if (!syncPath(copyPath, false))
        return failed(ioError(QStringLiteral("the new copy cannot be synced")));
    return true;
}

bool PersistentStoreCoordinator::changeStoreKey(const std::optional<StoreKey> &newKey, Error *error)
{
    std::lock_guard lock(m_lock);
    if (m_path.isEmpty()) {
        m_key = newKey; // the store made next is made with it
        return true;
    }
    const QString path = m_path;
    const QString copyPath = rekeyingCopyPath(path);
    const StoreKey *oldKey = key();
    const StoreKey *copyKey = newKey ? &*newKey : nullptr;
    auto ioError = [&](const QString &what) { return rewriteError(what, path); };

    const HeldConnections hold = holdConnections();
    const auto &live = hold.live;
    auto reopen = [&](const StoreKey *with) {
        Error reopenError;
        for (const auto &c : live) {
            if (!c->open(path, SqliteConnection::Mode::ReadWrite, &reopenError, with)) {
                setError(error, reopenError);
                return false;
            }
            PredicateSqlTranslator::registerFunctions(c->handle(), nullptr);
        }
        return true;
    };
    auto failed = [&](const Error &e) {
        setError(error, e);
        removeWithCompanions(copyPath);
        reopen(oldKey);
        return false;
    };

    if (!writeStoreCopy(path, oldKey, copyPath, copyKey, error))
        return failed(error ? *error : Error());
    // Every reader of the old file lets go of it before it is replaced, and
    // its log must be empty: a log left beside the new file would be read
    // as the new file's.
    for (const auto &c : live)
        c->close();
    const QFileInfo log(path + QLatin1String("-wal"));
    if (log.exists() && log.size() > 0)
        return failed(ioError(QStringLiteral("the store is in use by another program")));
    QFile::remove(path + QLatin1String("-wal"));
    QFile::remove(path + QLatin1String("-shm"));
    if (::rename(QFile::encodeName(copyPath).constData(), QFile::encodeName(path).constData()) != 0)
        return failed(ioError(QStringLiteral("the new copy cannot take the store's place")));
    syncPath(QFileInfo(path).absolutePath(), true);
    m_key = newKey;
    m_whereabouts.note(path); // a new file in the old one's place
    return reopen(key());
}

QString PersistentStoreCoordinator::uriRepresentation(const ObjectID &id) const
{
    if (id.isNull())
        return {};
    return QStringLiteral("x-mirvo://%1/%2").arg(storeIdentifier(), id.toString());
}

ObjectID PersistentStoreCoordinator::managedObjectIDForURIRepresentation(const QString &uri, Error *error) const
{
    QString rest = uri;
    const QString scheme = QStringLiteral("x-mirvo://");
    if (rest.startsWith(scheme)) {
        rest = rest.mid(scheme.size());
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        if (slash < 0 || rest.left(slash) != storeIdentifier()) {
            setError(error, storeError(StoreObjectInvalidID, QStringLiteral("The object id belongs to another store."), QString()));
            return {};
        }
        rest = rest.mid(slash + 1);
    }
    const QStringList parts = rest.split(QLatin1Char('/'));
    const EntityDescription *entity = parts.size() == 2 ? m_model->entityNamed(parts[0]) : nullptr;
    bool ok = false;
    const qint64 key = parts.size() == 2 && parts[1].size() > 1 && parts[1][0] == QLatin1Char('p')
        ? parts[1].mid(1).toLongLong(&ok)
        : 0;
    if (!entity || !ok || key <= 0) {
        setError(error, storeError(StoreObjectInvalidID, QStringLiteral("The text is not an object id of this store."), QString()));
        return {};
    }
    return ObjectID(entity, key);
}

} // namespace mirvo
