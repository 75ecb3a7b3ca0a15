#pragma once

#include "core/Error.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>
#include <mutex>

struct sqlite3;
namespace mirvo { class StoreKey; }
struct sqlite3_stmt;

namespace mirvo {

// One SQLite connection with its cache of prepared statements. Each
// context owns one; its mutex is held for every use, so the coordinator can
// re-point it to a moved store from another thread safely.
class SqliteConnection
{
public:
    // ReadOnlyUnchanged reads a file that no connection has open (no log
    // beside it) without making the log and shared-memory files either.
    // Maintenance writes (a checkpoint) without changing the file's journal
    // or analysing anything when it closes. Scratch makes a file that no
    // one reads before its maker syncs it, so it keeps no journal and does
    // not sync each commit: a failure leaves a file that is thrown away.
    enum class Mode { ReadWrite, ReadWriteCreate, ReadOnly, ReadOnlyUnchanged, Maintenance, Scratch };

    SqliteConnection() = default;
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    // Opens the file and sets the store's pragmas (WAL, synchronous FULL,
    // busy timeout). A file that is not SQLite gives StoreFileNotADatabase,
    // and so does an encrypted store opened without its key or with another.
    // With a key the file is read and written encrypted (a new file is made
    // encrypted), and nothing of it goes to temporary files on disk.
    bool open(const QString &path, Mode mode, Error *error, const StoreKey *key = nullptr);
    // A connection that writes leaves the query planner's statistics up to
    // date for the tables it searched before it closes.
    void close();
    bool isOpen() const { return m_db != nullptr; }
    const QString &path() const { return m_path; }
    sqlite3 *handle() const { return m_db; }
    std::recursive_mutex &mutex() { return m_mutex; }

    bool exec(const QString &sql, Error *error);
    // A statement from the cache (prepared on first use), reset and with
    // its bindings cleared. Null on failure. The text is the store's own.
    sqlite3_stmt *prepare(const QString &sql, Error *error);
    // Changes whenever the cache finalizes statements: a caller that keeps
    // a prepared statement across prepare() calls checks it is still live.
    quint64 statementGeneration() const { return m_statementGeneration; }

    // While a hold lives, prepare() finalizes nothing, however full the
    // cache. A caller that binds a statement and prepares others before
    // stepping it (a save filling an insert while a related row is loaded)
    // would otherwise step a finalized statement; the cache is trimmed at
    // the next prepare() after the last hold ends.
    class CacheHold
    {
    public:
        explicit CacheHold(SqliteConnection &connection) : m_connection(connection) { ++m_connection.m_cacheHolds; }
        ~CacheHold() { --m_connection.m_cacheHolds; }
        CacheHold(const CacheHold &) = delete;
        CacheHold &operator=(const CacheHold &) = delete;

    private:
        SqliteConnection &m_connection;
    };
    qsizetype cachedStatementCount() const { return m_statements.size(); }
    static constexpr qsizetype kStatementCacheLimit = 512;

    // The error SQLite reports now, in the store's domain.
    Error lastError(const QString &what) const;
    // An I/O error for want of room (systemError ENOSPC or EDQUOT) is told
    // as the full disk it is (SQLITE_FULL).
    static Error sqliteError(int code, const QString &message, const QString &what, const QString &path,
                             int systemError = 0);
    // Whether the store could not be opened or written because its disk is full.
    static bool isDiskFull(const Error &error);

    // The log is not checkpointed within the commit that grows it past
    // SQLite's usual threshold (that would make the save that crossed it
    // copy the whole log into the file and sync it before returning).
    // Instead, a commit that leaves the log at kIdleCheckpointPages or more
    // makes takeCheckpointRequest() answer true once, and the owner runs
    // checkpointLog() when idle. Only a log of kLogPagesLimit pages is still
    // checkpointed within the commit, so it never grows without bound.
    // Committed transactions are durable in the log either way.
    static constexpr int kIdleCheckpointPages = 1000;
    static constexpr int kLogPagesLimit = 32768;
    bool takeCheckpointRequest();
    // Copies what it can of the log into the file without waiting for
    // readers (a passive checkpoint).
    bool checkpointLog(Error *error);
    // Copies the whole log into the file and empties it, waiting for no
    // reader; false unless every frame was copied (lastError() says why).
    bool checkpointWholeLog();

    static bool bind(sqlite3_stmt *statement, int index, const QVariant &value);
    static QVariant column(sqlite3_stmt *statement, int index);

private:
    bool openFile(const QString &path, Mode mode, Error *error, const StoreKey *key);
    static int logWritten(void *self, sqlite3 *db, const char *name, int pages);

    sqlite3 *m_db = nullptr;
    bool m_writes = false;
    int m_logPages = 0;
    bool m_checkpointRequested = false;
    QString m_path;
    QHash<QString, sqlite3_stmt *> m_statements;
    quint64 m_statementGeneration = 0;
    int m_cacheHolds = 0;
    std::recursive_mutex m_mutex;
};

// Resets a cached statement when it goes out of scope.
class StatementReset
{
public:
    explicit StatementReset(sqlite3_stmt *statement) : m_statement(statement) { }
    ~StatementReset();
    StatementReset(const StatementReset &) = delete;
    StatementReset &operator=(const StatementReset &) = delete;

private:
    sqlite3_stmt *m_statement;
};

} // namespace mirvo
