#include "store/StoreJournal.h"

#include "archive/PropertyList.h"
#include "store/ObjectModel.h"
#include "store/SqliteConnection.h"
#include "store/StoreError.h"
#include "store/StoreFiles.h"
#include "store/StoreKey.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sqlite3.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <optional>

namespace mirvo {

namespace {

constexpr quint32 kLogMagic = 0x377f0682; // the low bit says in which order the checksums read words
constexpr int kLogHeaderSize = 32;

quint32 bigEndianWord(const uchar *p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

quint32 littleEndianWord(const uchar *p)
{
    return quint32(p[3]) << 24 | quint32(p[2]) << 16 | quint32(p[1]) << 8 | quint32(p[0]);
}

// The page size a log header names, or 0 when the bytes are no log header
// whole by its own checksum (SQLite reads such a log as empty).
quint32 pageSizeOfLogHeader(const QByteArray &header)
{
    if (header.size() < kLogHeaderSize)
        return 0;
    const auto *p = reinterpret_cast<const uchar *>(header.constData());
    const quint32 magic = bigEndianWord(p);
    if ((magic & ~1u) != kLogMagic)
        return 0;
    const auto word = (magic & 1) ? bigEndianWord : littleEndianWord;
    quint32 s1 = 0, s2 = 0;
    for (int i = 0; i < 24; i += 8) {
        s1 += word(p + i) + s2;
        s2 += word(p + i + 4) + s1;
    }
    if (s1 != bigEndianWord(p + 24) || s2 != bigEndianWord(p + 28))
        return 0;
    return bigEndianWord(p + 8);
}

constexpr int kFrameHeaderSize = 24;

// What the frames of a log that SQLite would apply say of the store's
// change counter (bytes 24-27 of page 1, which every write of page 1 into a
// log sets to one more than the page it was read from): the least and the
// greatest of the pages 1 it holds. Frames count up to the last commit
// whose checksums run whole from the header, as SQLite's recovery reads
// them. Nullopt when no such frame holds page 1.
struct CounterRange
{
    quint32 first = 0;
    quint32 last = 0;
};

std::optional<CounterRange> changeCountersOfLog(const QByteArray &log, quint32 pageSize)
{
    if (log.size() < kLogHeaderSize || pageSize < 512)
        return std::nullopt;
    const auto *p = reinterpret_cast<const uchar *>(log.constData());
    const auto word = (bigEndianWord(p) & 1) ? bigEndianWord : littleEndianWord;
    const quint32 salt1 = bigEndianWord(p + 16), salt2 = bigEndianWord(p + 20);
    quint32 s1 = bigEndianWord(p + 24), s2 = bigEndianWord(p + 28);
    std::optional<CounterRange> committed, pending;
    for (qsizetype at = kLogHeaderSize; at + kFrameHeaderSize + qsizetype(pageSize) <= log.size();
         at += kFrameHeaderSize + pageSize) {
        const uchar *frame = p + at;
        if (bigEndianWord(frame + 8) != salt1 || bigEndianWord(frame + 12) != salt2)
            break;
        s1 += word(frame) + s2;
        s2 += word(frame + 4) + s1;
        for (quint32 i = 0; i < pageSize; i += 8) {
            s1 += word(frame + kFrameHeaderSize + i) + s2;
            s2 += word(frame + kFrameHeaderSize + i + 4) + s1;
        }
        if (s1 != bigEndianWord(frame + 16) || s2 != bigEndianWord(frame + 20))
            break;
        if (bigEndianWord(frame) == 1) {
            const quint32 counter = bigEndianWord(frame + kFrameHeaderSize + 24);
            if (!pending)
                pending = CounterRange{counter, counter};
            pending->first = std::min(pending->first, counter);
            pending->last = std::max(pending->last, counter);
        }
        if (bigEndianWord(frame + 4) != 0) // a commit
            committed = pending;
    }
    return committed;
}

qint64 pragmaNumber(SqliteConnection &c, const char *pragma)
{
    sqlite3_stmt *s = c.prepare(QStringLiteral("PRAGMA ") + QLatin1String(pragma), nullptr);
    if (!s)
        return -1;
    StatementReset reset(s);
    return sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
}

// The store id its metadata names; empty when it has none to read.
QString storeIdentifier(SqliteConnection &c)
{
    sqlite3_stmt *s = c.prepare(QStringLiteral("SELECT plist FROM _metadata WHERE id = 1"), nullptr);
    if (!s)
        return {};
    StatementReset reset(s);
    if (sqlite3_step(s) != SQLITE_ROW)
        return {};
    const QByteArray bytes(static_cast<const char *>(sqlite3_column_blob(s, 0)), sqlite3_column_bytes(s, 0));
    return PropertyList::read(bytes, nullptr).toMap().value(QLatin1String(kStoreUUIDKey)).toString();
}

bool isDamage(int code)
{
    return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB;
}

int sqliteCode(const Error &error)
{
    return error.userInfo().value(QLatin1String(kStoreErrorSqliteCodeKey)).toInt();
}

// The first row of an integrity check: "ok" for a whole store; the error
// code when the check itself could not run.
QString integrity(SqliteConnection &c, int *failure)
{
    sqlite3_stmt *s = c.prepare(QStringLiteral("PRAGMA integrity_check(1)"), nullptr);
    if (!s) {
        *failure = sqlite3_extended_errcode(c.handle());
        return {};
    }
    StatementReset reset(s);
    if (sqlite3_step(s) != SQLITE_ROW) {
        *failure = sqlite3_extended_errcode(c.handle());
        return {};
    }
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
}

// What a file is, to tell that neither the store nor its log changed since
// a finding.
struct Stamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    friend bool operator==(const Stamp &a, const Stamp &b)
    {
        return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modified.tv_sec == b.modified.tv_sec
            && a.modified.tv_nsec == b.modified.tv_nsec;
    }
};

Stamp stampOf(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return {status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}

struct Remembered
{
    Stamp store;
    Stamp log;
    bool keyed = false;
    StoreJournal::Finding finding;
};

std::mutex &memoryLock()
{
    static std::mutex lock;
    return lock;
}

QHash<QString, Remembered> &memory()
{
    static QHash<QString, Remembered> findings;
    return findings;
}

StoreJournal::Finding judge(const QString &storePath, const StoreKey *key)
{
    using Verdict = StoreJournal::Verdict;
    const auto own = [] { return StoreJournal::Finding{Verdict::Own, QString()}; };
    const auto notItsOwn = [](const QString &why) { return StoreJournal::Finding{Verdict::NotItsOwn, why}; };

    QFile log(StoreJournal::logPath(storePath));
    if (!log.open(QIODevice::ReadOnly))
        return own(); // unreadable: SQLite will say what it makes of it
    const quint32 logPageSize = pageSizeOfLogHeader(log.read(kLogHeaderSize));
    log.close();
    if (logPageSize == 0)
        return notItsOwn(QStringLiteral("the file is no write-ahead log"));

    // The store alone, as it is in its file. One that cannot be read so
    // (an encrypted store asked about without its key) cannot be judged.
    SqliteConnection alone;
    Error error;
    if (!alone.open(storePath, SqliteConnection::Mode::ReadOnlyUnchanged, &error, key))
        return own();
    const qint64 pageSize = pragmaNumber(alone, "page_size");
    const QString identifier = storeIdentifier(alone);
    if (pageSize > 0 && pageSize != logPageSize)
        return notItsOwn(QStringLiteral("its pages are of %1 bytes, the store's of %2").arg(logPageSize).arg(pageSize));

    // A log begun on this store's file writes page 1 from the file's own
    // (its counter one more) or copied its pages 1 back into the file; a log
    // begun on a later state of it (the file put back from a backup since)
    // starts past it. (An encrypted page 1 is read only through the cipher.)
    if (!key) {
        QFile file(storePath);
        const QByteArray header = file.open(QIODevice::ReadOnly) ? file.read(28) : QByteArray();
        file.close();
        if (log.open(QIODevice::ReadOnly)) {
            const auto counters = changeCountersOfLog(log.readAll(), logPageSize);
            log.close();
            if (header.size() == 28 && counters) {
                const quint32 stored = bigEndianWord(reinterpret_cast<const uchar *>(header.constData()) + 24);
                if (stored + 1 < counters->first || stored > counters->last)
                    return notItsOwn(QStringLiteral("it was begun on another state of the store (change counter %1, the log's %2 to %3)")
                                         .arg(stored).arg(counters->first).arg(counters->last));
            }
        }
    }

    // The store read through the log: read only, so nothing is written into
    // the store, and never checkpointed as the connection closes.
    SqliteConnection withLog;
    if (!withLog.open(storePath, SqliteConnection::Mode::ReadOnly, &error, key))
        return isDamage(sqliteCode(error)) ? notItsOwn(QStringLiteral("the store read through it is damaged")) : own();
    sqlite3_db_config(withLog.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    int failure = SQLITE_OK;
    const QString verdict = integrity(withLog, &failure);
    if (verdict != QLatin1String("ok")) {
        if (verdict.isEmpty() && !isDamage(failure))
            return own(); // the check could not run (no room for the index, say)
        // A store damaged in its file already is not the log's doing.
        int aloneFailure = SQLITE_OK;
        if (integrity(alone, &aloneFailure) != QLatin1String("ok"))
            return own();
        return notItsOwn(QStringLiteral("the store read through it fails its check: %1")
                             .arg(verdict.isEmpty() ? QStringLiteral("damaged") : verdict.left(200)));
    }
    if (!identifier.isEmpty() && storeIdentifier(withLog) != identifier)
        return notItsOwn(QStringLiteral("read through it, the store is another one"));
    return own();
}

} // namespace

StoreJournal::Finding StoreJournal::examine(const QString &storePath, const StoreKey *key)
{
    const QString log = logPath(storePath);
    const Stamp logStamp = stampOf(log);
    if (logStamp.size <= 0)
        return {};
    if (isStoreInUse(storePath))
        return {Verdict::InUse, QString()};
    const Stamp storeStamp = stampOf(storePath);
    {
        std::lock_guard lock(memoryLock());
        const auto known = memory().constFind(storePath);
        if (known != memory().cend() && known->store == storeStamp && known->log == logStamp && known->keyed == (key != nullptr))
            return known->finding;
    }
    const QString sharedMemory = storePath + QLatin1String("-shm");
    const bool hadSharedMemory = QFileInfo::exists(sharedMemory);
    const Finding finding = judge(storePath, key);
    // The index the check made for a log that is set aside or refused goes.
    if (finding.verdict == Verdict::NotItsOwn && !hadSharedMemory && !isStoreInUse(storePath))
        QFile::remove(sharedMemory);
    std::lock_guard lock(memoryLock());
    memory().insert(storePath, {storeStamp, logStamp, key != nullptr, finding});
    return finding;
}

QString StoreJournal::setAside(const QString &storePath)
{
    const QString log = logPath(storePath);
    const QString base = log + QLatin1String(".set-aside");
    for (int n = 1; n < 1000; ++n) {
        const QString target = n == 1 ? base : base + QLatin1Char('-') + QString::number(n);
        // Never over another file, and never by a copy.
        if (::renameat2(AT_FDCWD, QFile::encodeName(log).constData(), AT_FDCWD, QFile::encodeName(target).constData(),
                        RENAME_NOREPLACE)
            != 0) {
            if (errno == EEXIST)
                continue;
            return {};
        }
        // The shared memory indexed the log that went; nothing holds it.
        if (!isStoreInUse(storePath))
            QFile::remove(storePath + QLatin1String("-shm"));
        syncPath(QFileInfo(storePath).absolutePath(), true);
        return target;
    }
    return {};
}

} // namespace mirvo
