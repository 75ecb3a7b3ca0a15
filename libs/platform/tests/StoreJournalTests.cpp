// A write-ahead log found beside a store as it opens: a killed process's own
// log is applied; a log that is not the store's own (another store's, one
// from a later state of a store put back from a backup, garbage) is never
// applied: it is set aside beside the store, and the store stays as it was.

#include "StoreTestModel.h"

#include "store/FetchRequest.h"
#include "store/SqliteConnection.h"
#include "store/StoreJournal.h"
#include "store/StoreKey.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <optional>

using namespace mirvo;
using namespace mirvo::storetest;

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

void addTransactions(ManagedObjectContext &context, const QString &title, int count)
{
    for (int i = 0; i < count; ++i) {
        ManagedObject *transaction = context.insertNewObject(QStringLiteral("Transaction"));
        transaction->setDateValue(QStringLiteral("date"), day(i % 300));
        transaction->setStringValue(QStringLiteral("title"), count == 1 ? title : QStringLiteral("%1 %2").arg(title).arg(i));
        transaction->setStringValue(QStringLiteral("uniqueID"), QStringLiteral("%1-%2").arg(title).arg(i));
    }
}

std::shared_ptr<PersistentStoreCoordinator> coordinatorFor(const QString &store, const std::optional<StoreKey> &key)
{
    auto coordinator = std::make_shared<PersistentStoreCoordinator>(makeTestModel());
    coordinator->setStoreKey(key);
    return coordinator;
}

// The titles the store holds, read by a coordinator of its own.
QStringList titlesOf(const QString &store, const std::optional<StoreKey> &key)
{
    auto coordinator = coordinatorFor(store, key);
    Error error;
    if (!coordinator->addPersistentStore(store, &error))
        return {QStringLiteral("(not opened: %1)").arg(error.localizedFailureReason())};
    ManagedObjectContext context(coordinator);
    QStringList titles;
    for (ManagedObject *each : context.executeFetchRequest(FetchRequest(QStringLiteral("Transaction")), &error))
        titles.append(each->stringValue(QStringLiteral("title")));
    titles.sort();
    return titles;
}

// SQLite's own verdict on the store file alone ("ok" when whole).
QString integrityOf(const QString &store, const std::optional<StoreKey> &key)
{
    SqliteConnection c;
    Error error;
    if (!c.open(store, SqliteConnection::Mode::ReadOnlyUnchanged, &error, key ? &*key : nullptr))
        return error.localizedFailureReason();
    sqlite3_stmt *s = c.prepare(QStringLiteral("PRAGMA integrity_check"), &error);
    if (!s || sqlite3_step(s) != SQLITE_ROW)
        return c.lastError(QStringLiteral("check")).localizedFailureReason();
    const QString verdict = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
    sqlite3_reset(s);
    return verdict;
}

// A store of `count` transactions titled `title`, closed (its log
// checkpointed and gone).
void makeStore(const QString &store, const std::optional<StoreKey> &key, const QString &title, int count)
{
    auto coordinator = coordinatorFor(store, key);
    Error error;
    ASSERT_TRUE(coordinator->addPersistentStore(store, &error)) << error.localizedFailureReason().toStdString();
    ManagedObjectContext context(coordinator);
    addTransactions(context, title, count);
    ASSERT_TRUE(context.save(&error)) << error.localizedFailureReason().toStdString();
}

// What a process killed while `store` was open leaves: saves made by
// `change` (each in its own commit) are in the log alone. The store file,
// its log and shared memory are copied to `into` + suffix while it is open.
void leaveKilledProcessFiles(const QString &store, const std::optional<StoreKey> &key,
                             const std::function<void(ManagedObjectContext &, PersistentStoreCoordinator &)> &change,
                             const QString &into)
{
    auto coordinator = coordinatorFor(store, key);
    Error error;
    ASSERT_TRUE(coordinator->addPersistentStore(store, &error)) << error.localizedFailureReason().toStdString();
    ManagedObjectContext context(coordinator);
    change(context, *coordinator);
    ASSERT_GT(QFileInfo(StoreJournal::logPath(store)).size(), 0) << "the saves are in the log";
    for (const char *suffix : {"", "-wal", "-shm"}) {
        QFile::remove(into + QLatin1String(suffix));
        ASSERT_TRUE(QFile::copy(store + QLatin1String(suffix), into + QLatin1String(suffix))) << suffix;
    }
}

void save(ManagedObjectContext &context)
{
    Error error;
    ASSERT_TRUE(context.save(&error)) << error.localizedFailureReason().toStdString();
}

QStringList titled(const QString &title, int count)
{
    QStringList titles;
    for (int i = 0; i < count; ++i)
        titles.append(count == 1 ? title : QStringLiteral("%1 %2").arg(title).arg(i));
    titles.sort();
    return titles;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// The gap between garbage and a log: fixed bytes, so a failure repeats.
QByteArray garbage(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 0x9E3779B9;
    for (qsizetype i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[i] = char(state);
    }
    return bytes;
}

struct Made
{
    QString store;          // the store to open
    QByteArray journal;     // the log put beside it
    QStringList titles;     // what the open must read
};

struct Case
{
    const char *name;
    bool encrypted;
    bool applied; // the store's own: applied, nothing set aside
    std::function<void(const QString &folder, const std::optional<StoreKey> &key, Made *made)> make;
};

// A killed process's own log: two commits, the second of `cut` bytes fewer
// (a write broken off mid-frame drops that commit alone).
void ownLog(const QString &folder, const std::optional<StoreKey> &key, Made *made, int cut, bool checkpointFirst = false)
{
    const QString store = QDir(folder).filePath(QStringLiteral("accountsData.mirvo"));
    const QString killed = QDir(folder).filePath(QStringLiteral("killed.mirvo"));
    makeStore(store, key, QStringLiteral("saved"), 40);
    leaveKilledProcessFiles(store, key, [checkpointFirst](ManagedObjectContext &c, PersistentStoreCoordinator &coordinator) {
        addTransactions(c, QStringLiteral("first in the log"), 1);
        save(c);
        if (checkpointFirst) {
            // Copied into the file, the log begun again: what follows is a log of its own.
            Error error;
            ASSERT_TRUE(coordinator.checkpoint(&error));
            addTransactions(c, QStringLiteral("more"), 300);
            save(c);
        }
        addTransactions(c, QStringLiteral("second in the log"), 1);
        save(c);
    }, killed);
    QByteArray log = bytesOf(killed + QLatin1String("-wal"));
    log.chop(cut);
    made->store = killed;
    made->journal = log;
    made->titles = sorted(titled(QStringLiteral("saved"), 40) << QStringLiteral("first in the log")
                          << (checkpointFirst ? titled(QStringLiteral("more"), 300) : QStringList{})
                          << (cut == 0 ? QStringList{QStringLiteral("second in the log")} : QStringList{}));
    QFile::remove(killed + QLatin1String("-shm"));
}

// Another store's log, whole by its own header, beside this store.
void anotherStoresLog(const QString &folder, const std::optional<StoreKey> &key, Made *made, bool otherEncrypted)
{
    const QString store = QDir(folder).filePath(QStringLiteral("accountsData.mirvo"));
    const QString other = QDir(folder).filePath(QStringLiteral("other.mirvo"));
    const QString killedOther = QDir(folder).filePath(QStringLiteral("other-killed.mirvo"));
    makeStore(store, key, QStringLiteral("ours"), 60);
    const std::optional<StoreKey> otherKey = otherEncrypted ? StoreKey::generate(QStringLiteral("another")) : std::nullopt;
    makeStore(other, otherKey, QStringLiteral("theirs"), 300);
    leaveKilledProcessFiles(other, otherKey, [](ManagedObjectContext &c, PersistentStoreCoordinator &) {
        addTransactions(c, QStringLiteral("their last"), 200);
        save(c);
    }, killedOther);
    made->store = store;
    made->journal = bytesOf(killedOther + QLatin1String("-wal"));
    made->titles = titled(QStringLiteral("ours"), 60);
}

// The store put back from a backup; the log left from a later state of it,
// whose earlier saves were already copied into the file the backup replaced.
// Its pages point at pages the backup does not hold; or, with `everyPage`,
// it rewrote every page of the tables it reaches, so that the backup read
// through it would check whole.
void logOfALaterState(const QString &folder, const std::optional<StoreKey> &key, Made *made, bool everyPage)
{
    const QString store = QDir(folder).filePath(QStringLiteral("accountsData.mirvo"));
    const QString backup = QDir(folder).filePath(QStringLiteral("backup.mirvo"));
    const QString later = QDir(folder).filePath(QStringLiteral("later.mirvo"));
    makeStore(store, key, QStringLiteral("backed up"), 120);
    ASSERT_TRUE(QFile::copy(store, backup));
    {
        auto coordinator = coordinatorFor(store, key);
        Error error;
        ASSERT_TRUE(coordinator->addPersistentStore(store, &error));
        ManagedObjectContext context(coordinator);
        addTransactions(context, QStringLiteral("after the backup"), 400);
        save(context);
        ASSERT_TRUE(coordinator->checkpoint(&error)) << error.localizedFailureReason().toStdString();
    }
    leaveKilledProcessFiles(store, key, [everyPage](ManagedObjectContext &c, PersistentStoreCoordinator &) {
        if (everyPage) {
            Error error;
            const auto all = c.executeFetchRequest(FetchRequest(QStringLiteral("Transaction")), &error);
            for (qsizetype i = 0; i < all.size(); i += 3)
                c.deleteObject(all.at(i));
        }
        addTransactions(c, QStringLiteral("in the later log"), 150);
        save(c);
    }, later);
    made->store = backup;
    made->journal = bytesOf(later + QLatin1String("-wal"));
    made->titles = titled(QStringLiteral("backed up"), 120);
}

} // namespace

TEST(StoreJournal, OnlyTheStoresOwnLogIsAppliedAnyOtherIsSetAsideAndTheStoreStaysAsItWas)
{
    const Case cases[] = {
        {"a killed process's own log", false, true, [](auto f, auto k, Made *m) { ownLog(f, k, m, 0); }},
        {"its own log, the last frame cut short", false, true, [](auto f, auto k, Made *m) { ownLog(f, k, m, 100); }},
        {"its own log, begun again after a checkpoint", false, true, [](auto f, auto k, Made *m) { ownLog(f, k, m, 0, true); }},
        {"another store's log", false, false, [](auto f, auto k, Made *m) { anotherStoresLog(f, k, m, false); }},
        {"the log of a later state, the store put back from a backup", false, false,
         [](auto f, auto k, Made *m) { logOfALaterState(f, k, m, false); }},
        {"the log of a later state that rewrote every page it reaches", false, false,
         [](auto f, auto k, Made *m) { logOfALaterState(f, k, m, true); }},
        {"garbage", false, false,
         [](const QString &f, const std::optional<StoreKey> &k, Made *m) {
             m->store = QDir(f).filePath(QStringLiteral("accountsData.mirvo"));
             makeStore(m->store, k, QStringLiteral("ours"), 30);
             m->journal = garbage(70000);
             m->titles = titled(QStringLiteral("ours"), 30);
         }},
        {"a log cut to less than its header", false, false,
         [](auto f, auto k, Made *m) {
             ownLog(f, k, m, 0);
             m->journal = m->journal.left(20);
             m->titles = titled(QStringLiteral("saved"), 40);
         }},
        {"encrypted: its own log", true, true, [](auto f, auto k, Made *m) { ownLog(f, k, m, 0); }},
        {"encrypted: another encrypted store's log", true, false, [](auto f, auto k, Made *m) { anotherStoresLog(f, k, m, true); }},
        {"encrypted: a plain store's log", true, false, [](auto f, auto k, Made *m) { anotherStoresLog(f, k, m, false); }},
        {"encrypted: the log of a later state, put back from a backup", true, false,
         [](auto f, auto k, Made *m) { logOfALaterState(f, k, m, false); }},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        QTemporaryDir dir;
        const std::optional<StoreKey> key = each.encrypted ? StoreKey::generate(QStringLiteral("ours")) : std::nullopt;
        Made made;
        each.make(dir.path(), key, &made);
        if (::testing::Test::HasFatalFailure())
            return;
        const QString log = StoreJournal::logPath(made.store);
        ASSERT_TRUE(writeBytes(log, made.journal));
        const QByteArray storeBefore = bytesOf(made.store);
        const QString aside = log + QStringLiteral(".set-aside");

        // Asking what the store is reads its own data and sets nothing aside.
        Error error;
        const QVariantMap metadata = PersistentStoreCoordinator::metadataForPersistentStore(made.store, &error, key ? &*key : nullptr);
        EXPECT_FALSE(metadata.isEmpty()) << error.localizedFailureReason().toStdString();
        EXPECT_TRUE(bytesOf(log) == made.journal) << "a read leaves the log where it is";
        EXPECT_FALSE(QFileInfo::exists(aside));

        {
            auto coordinator = coordinatorFor(made.store, key);
            coordinator->setReadsUnwritableStore(true);
            ASSERT_TRUE(coordinator->addPersistentStore(made.store, &error)) << error.localizedFailureReason().toStdString();
            EXPECT_FALSE(coordinator->isReadOnly());
            if (each.applied) {
                EXPECT_TRUE(coordinator->unappliedJournalPath().isEmpty()) << coordinator->unappliedJournalPath().toStdString();
                EXPECT_FALSE(QFileInfo::exists(aside));
            } else {
                EXPECT_EQ(coordinator->unappliedJournalPath().toStdString(), aside.toStdString());
                EXPECT_TRUE(bytesOf(aside) == made.journal) << "set aside whole, not deleted";
                EXPECT_EQ(coordinator->storeIdentifier().toStdString(), metadata.value(QLatin1String(kStoreUUIDKey)).toString().toStdString());
            }
        }
        if (!each.applied)
            EXPECT_TRUE(bytesOf(made.store) == storeBefore) << "the store file is as it was, byte for byte";
        EXPECT_EQ(titlesOf(made.store, key).join(QLatin1Char('|')).toStdString(), made.titles.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(integrityOf(made.store, key).toStdString(), "ok");
        // Once set aside, the next open finds nothing to set aside.
        auto again = coordinatorFor(made.store, key);
        ASSERT_TRUE(again->addPersistentStore(made.store, &error)) << error.localizedFailureReason().toStdString();
        EXPECT_TRUE(again->unappliedJournalPath().isEmpty());
        EXPECT_EQ(QFileInfo::exists(aside), !each.applied);
        EXPECT_FALSE(QFileInfo::exists(aside + QStringLiteral("-2")));
    }
}

// A store some connection has open is never judged nor set aside: its log
// is the live one, whatever it holds at the moment.
TEST(StoreJournal, TheLogOfAStoreInUseIsLeftToItsConnection)
{
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("accountsData.mirvo"));
    makeStore(store, std::nullopt, QStringLiteral("saved"), 10);
    auto open = coordinatorFor(store, std::nullopt);
    Error error;
    ASSERT_TRUE(open->addPersistentStore(store, &error));
    ManagedObjectContext context(open);
    addTransactions(context, QStringLiteral("in the log"), 1);
    save(context);
    ASSERT_GT(QFileInfo(StoreJournal::logPath(store)).size(), 0);
    EXPECT_EQ(StoreJournal::examine(store, nullptr).verdict, StoreJournal::Verdict::InUse);
    auto second = coordinatorFor(store, std::nullopt);
    ASSERT_TRUE(second->addPersistentStore(store, &error));
    EXPECT_TRUE(second->unappliedJournalPath().isEmpty());
    ManagedObjectContext reader(second);
    EXPECT_EQ(reader.executeFetchRequest(FetchRequest(QStringLiteral("Transaction")), &error).size(), 11);
}
