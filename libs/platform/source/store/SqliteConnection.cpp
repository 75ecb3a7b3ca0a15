#include "store/SqliteConnection.h"

#include "store/StoreError.h"
#include "store/StoreFiles.h"
#include "store/StoreKey.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>

namespace mirvo {

SqliteConnection::~SqliteConnection()
{
    close();
}

Error SqliteConnection::sqliteError(int code, const QString &message, const QString &what, const QString &path,
                                    int systemError)
{
    // SQLite says "disk I/O error" when the shared memory or a file cannot
    // grow for want of room: the cause is the full disk all the same.
    if ((code & 0xff) == SQLITE_IOERR && (systemError == ENOSPC || systemError == EDQUOT))
        code = SQLITE_FULL;
    const int primary = code & 0xff;
    int storeCode = StoreSqliteError;
    QString text;
    if (primary == SQLITE_FULL) {
        storeCode = StoreFileWriteFailed;
        text = QStringLiteral("The disk holding the document store is full.");
    } else if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) {
        storeCode = StoreFileNotADatabase;
        text = QStringLiteral("The file is not a valid document store, or it is damaged.");
    } else if (primary == SQLITE_CANTOPEN || primary == SQLITE_PERM || primary == SQLITE_READONLY) {
        storeCode = StoreFileOpenFailed;
        text = QStringLiteral("The document store could not be opened.");
    } else if (primary == SQLITE_IOERR) {
        storeCode = StoreFileWriteFailed;
        text = QStringLiteral("The document store could not be written.");
    } else {
        text = QStringLiteral("The document store reported an error.");
    }
    QVariantMap info;
    info.insert(QLatin1String(kLocalizedDescriptionKey), text);
    info.insert(QLatin1String(kLocalizedFailureReasonErrorKey), QStringLiteral("%1: %2").arg(what, message));
    info.insert(QLatin1String(kStoreErrorSqliteCodeKey), code);
    if (systemError != 0)
        info.insert(QLatin1String(kStoreErrorSystemCodeKey), systemError);
    if (!path.isEmpty())
        info.insert(QLatin1String(kStoreErrorPathKey), path);
    return Error(kStoreErrorDomain, storeCode, info);
}

Error SqliteConnection::lastError(const QString &what) const
{
    if (!m_db)
        return sqliteError(SQLITE_MISUSE, QStringLiteral("no connection"), what, m_path);
    return sqliteError(sqlite3_extended_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)), what, m_path,
                       sqlite3_system_errno(m_db));
}

bool SqliteConnection::isDiskFull(const Error &error)
{
    return error.domain() == QLatin1String(kStoreErrorDomain)
        && (error.userInfo().value(QLatin1String(kStoreErrorSqliteCodeKey)).toInt() & 0xff) == SQLITE_FULL;
}

bool SqliteConnection::open(const QString &path, Mode mode, Error *error, const StoreKey *key)
{
    // A failed open leaves the folder as it found it: the log and the shared
    // memory SQLite made for it (on a full disk, say) go with it. A log with
    // frames, or files some other connection holds, are never touched.
    // (A file read as it stands makes neither.)
    if (mode == Mode::ReadOnlyUnchanged)
        return openFile(path, mode, error, key);
    const QString log = path + QLatin1String("-wal");
    const QString sharedMemory = path + QLatin1String("-shm");
    const bool hadLog = QFileInfo::exists(log);
    const bool hadSharedMemory = QFileInfo::exists(sharedMemory);
    if (openFile(path, mode, error, key))
        return true;
    if (!hadSharedMemory && QFileInfo::exists(sharedMemory) && !isStoreInUse(path)) {
        if (!hadLog && QFileInfo::exists(log) && QFileInfo(log).size() == 0)
            QFile::remove(log);
        QFile::remove(sharedMemory);
    }
    return false;
}

bool SqliteConnection::openFile(const QString &path, Mode mode, Error *error, const StoreKey *key)
{
    // SQLite counts its memory under a global mutex on every allocation
    // unless told not to; nothing here reads the counts. A process-wide
    // setting, taken only before SQLite initialises (refused harmlessly after).
    static std::once_flag configured;
    std::call_once(configured, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    std::lock_guard lock(m_mutex);
    close();
    int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE;
    flags |= mode == Mode::ReadOnly || mode == Mode::ReadOnlyUnchanged      ? SQLITE_OPEN_READONLY
        : mode == Mode::ReadWrite || mode == Mode::Maintenance               ? SQLITE_OPEN_READWRITE
                                                                             : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    QByteArray name = path.toUtf8();
    if (mode == Mode::ReadOnlyUnchanged) {
        flags |= SQLITE_OPEN_URI;
        name = QUrl::fromLocalFile(path).toEncoded() + "?immutable=1";
    } else if (mode == Mode::Maintenance) {
        // A copy made with VACUUM INTO names its own key in its address.
        flags |= SQLITE_OPEN_URI;
        name = QUrl::fromLocalFile(path).toEncoded();
    }
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        setError(error, sqliteError(db ? sqlite3_extended_errcode(db) : rc, message, QStringLiteral("open"), path,
                                    db ? sqlite3_system_errno(db) : 0));
        sqlite3_close(db);
        return false;
    }
    m_db = db;
    m_path = path;
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, 10000);
    if (key) {
        QByteArray cipherKey = key->cipherKey();
        const int keyed = sqlite3_key_v2(m_db, "main", cipherKey.constData(), int(cipherKey.size()));
        wipeBytes(cipherKey);
        // Sorts and temporary tables would otherwise spill plain pages to disk.
        if (keyed != SQLITE_OK || !exec(QStringLiteral("PRAGMA temp_store=MEMORY"), error)) {
            if (keyed != SQLITE_OK)
                setError(error, lastError(QStringLiteral("key")));
            close();
            return false;
        }
    }
    // Reading the schema is the first thing that touches the file's
    // contents: it tells a database from anything else.
    if (!exec(QStringLiteral("SELECT count(*) FROM sqlite_master"), error)) {
        close();
        return false;
    }
    // SQLite opens a file it may not write for reading instead, without a
    // word: a connection asked to write says so here, not at its first save.
    if (mode != Mode::ReadOnly && mode != Mode::ReadOnlyUnchanged && sqlite3_db_readonly(m_db, "main") == 1) {
        setError(error, sqliteError(SQLITE_READONLY, QStringLiteral("the file cannot be written"), QStringLiteral("open"), path));
        close();
        return false;
    }
    if (mode == Mode::Scratch) {
        if (!exec(QStringLiteral("PRAGMA journal_mode=OFF"), error) || !exec(QStringLiteral("PRAGMA synchronous=OFF"), error)) {
            close();
            return false;
        }
    } else if (mode != Mode::ReadOnly && mode != Mode::ReadOnlyUnchanged && mode != Mode::Maintenance) {
        // WAL lets other contexts read while one writes. FULL syncs the log
        // at every commit, so a committed save survives power loss as well
        // as a killed process (NORMAL would survive only the latter).
        if (!exec(QStringLiteral("PRAGMA journal_mode=WAL"), error)
            || !exec(QStringLiteral("PRAGMA synchronous=FULL"), error)) {
            close();
            return false;
        }
        m_writes = true;
        m_logPages = 0;
        m_checkpointRequested = false;
        sqlite3_wal_hook(m_db, &SqliteConnection::logWritten, this); // replaces the automatic checkpoint
    }
    exec(QStringLiteral("PRAGMA foreign_keys=OFF"), nullptr);
    exec(QStringLiteral("PRAGMA cache_size=-16000"), nullptr);
    // Pages of the database file are read in place through a mapping rather
    // than copied into the page cache: a large fetch then costs no heap for
    // the pages it passes over, and no copy. (Pages still in the log are
    // read as before.)
    // A scratch file is written from empty: a mapping would only be grown
    // and remapped as it is (a copy of a 75 MB store costs a sixth more).
    if (mode != Mode::Scratch)
        exec(QStringLiteral("PRAGMA mmap_size=1073741824"), nullptr);
    // The cipher cannot read through the mapping: every page comes through
    // the cache, decrypted. A cache that holds a household's store (the
    // mapping's role) decrypts each page once per connection rather than at
    // every visit; it grows only with the pages read.
    if (key && mode != Mode::Scratch)
        exec(QStringLiteral("PRAGMA cache_size=-262144"), nullptr);
    return true;
}

int SqliteConnection::logWritten(void *self, sqlite3 *db, const char *name, int pages)
{
    static_cast<SqliteConnection *>(self)->m_logPages = pages;
    if (pages >= kLogPagesLimit)
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
}

bool SqliteConnection::takeCheckpointRequest()
{
    std::lock_guard lock(m_mutex);
    if (m_checkpointRequested || m_logPages < kIdleCheckpointPages)
        return false;
    m_checkpointRequested = true;
    return true;
}

bool SqliteConnection::checkpointWholeLog()
{
    std::lock_guard lock(m_mutex);
    int logFrames = 0, copied = 0;
    return m_db
        && sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &copied) == SQLITE_OK
        && logFrames == copied;
}

bool SqliteConnection::checkpointLog(Error *error)
{
    std::lock_guard lock(m_mutex);
    m_checkpointRequested = false;
    if (!m_db)
        return true;
    int logPages = 0, copied = 0;
    if (sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &copied) != SQLITE_OK) {
        setError(error, lastError(QStringLiteral("checkpoint")));
        return false;
    }
    if (copied == logPages)
        m_logPages = 0; // the next commit starts the log again
    return true;
}

void SqliteConnection::close()
{
    std::lock_guard lock(m_mutex);
    for (sqlite3_stmt *s : std::as_const(m_statements))
        sqlite3_finalize(s);
    m_statements.clear();
    ++m_statementGeneration;
    if (m_db && m_writes) {
        // Without statistics the planner takes an index for any `IN` list
        // of a to-one, even one naming the accounts of half the rows, where
        // a scan in row order is several times faster. This analyses, from
        // a sample, only the tables this connection searched that have no
        // statistics yet or have grown much since.
        sqlite3_exec(m_db, "PRAGMA analysis_limit=1000; PRAGMA optimize", nullptr, nullptr, nullptr);
    }
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_writes = false;
}

bool SqliteConnection::exec(const QString &sql, Error *error)
{
    if (!m_db) {
        setError(error, lastError(sql));
        return false;
    }
    char *message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        setError(error, sqliteError(sqlite3_extended_errcode(m_db), message ? QString::fromUtf8(message) : QString(),
                                    sql.left(200), m_path, sqlite3_system_errno(m_db)));
        sqlite3_free(message);
        return false;
    }
    return true;
}

sqlite3_stmt *SqliteConnection::prepare(const QString &sql, Error *error)
{
    if (!m_db) {
        setError(error, lastError(sql));
        return nullptr;
    }
    if (sqlite3_stmt *cached = m_statements.value(sql)) {
        sqlite3_reset(cached);
        sqlite3_clear_bindings(cached);
        return cached;
    }
    sqlite3_stmt *statement = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                                      &statement, nullptr);
    if (rc != SQLITE_OK) {
        setError(error, lastError(sql.left(200)));
        sqlite3_finalize(statement);
        return nullptr;
    }
    // Fetches with many different predicates make many statements; keep the
    // cache bounded by dropping those not running now. Outside a hold,
    // callers step a statement right after preparing it, so none is held
    // un-stepped.
    if (m_cacheHolds == 0 && m_statements.size() > kStatementCacheLimit) {
        ++m_statementGeneration;
        for (auto it = m_statements.begin(); it != m_statements.end();) {
            if (!sqlite3_stmt_busy(*it)) {
                sqlite3_finalize(*it);
                it = m_statements.erase(it);
            } else {
                ++it;
            }
        }
    }
    m_statements.insert(sql, statement);
    return statement;
}

bool SqliteConnection::bind(sqlite3_stmt *statement, int index, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return sqlite3_bind_null(statement, index) == SQLITE_OK;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        return sqlite3_bind_int64(statement, index, value.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(statement, index, value.toDouble()) == SQLITE_OK;
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        return sqlite3_bind_blob64(statement, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT)
            == SQLITE_OK;
    }
    default: {
        const QByteArray t = value.toString().toUtf8();
        return sqlite3_bind_text64(statement, index, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT,
                                   SQLITE_UTF8)
            == SQLITE_OK;
    }
    }
}

QVariant SqliteConnection::column(sqlite3_stmt *statement, int index)
{
    switch (sqlite3_column_type(statement, index)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue(qint64(sqlite3_column_int64(statement, index)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, index));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, index)),
                                          sqlite3_column_bytes(statement, index)));
    case SQLITE_BLOB: {
        const int n = sqlite3_column_bytes(statement, index);
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, index)), n));
    }
    default:
        return {};
    }
}

StatementReset::~StatementReset()
{
    if (m_statement)
        sqlite3_reset(m_statement);
}

} // namespace mirvo
