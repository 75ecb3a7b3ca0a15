// A store in a folder its person cannot write, read by a child of this
// process that runs without root's file-permission capabilities, as a
// person's process does: it is read, its saves fail, and once the folder can
// be written the store is opened for writing again and saves.

#include "FilePermissions.h"
#include "StoreTestModel.h"

#include "store/FetchRequest.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

using namespace mirvo;
using namespace mirvo::storetest;
using testsupport::refusedToWriteIn;

namespace {

bool dropFilePermissionCapabilities()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        prctl(PR_CAPBSET_DROP, capability, 0, 0, 0);
        const __u32 bit = ~(__u32(1) << capability);
        data[0].effective &= bit;
        data[0].permitted &= bit;
        data[0].inheritable &= bit;
    }
    return syscall(SYS_capset, &header, data) == 0;
}

// `life` in a forked child without those capabilities: its answer is the
// child's exit code, the number of the first check that failed, 0 when
// every one held.
int runAsAPerson(const std::function<int()> &life)
{
    const pid_t child = fork();
    if (child == 0)
        _exit(dropFilePermissionCapabilities() ? life() : 99);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

int titledCount(ManagedObjectContext &context)
{
    Error error;
    return int(context.executeFetchRequest(FetchRequest(QStringLiteral("Transaction")), &error).size());
}

void addTransaction(ManagedObjectContext &context, const char *title)
{
    ManagedObject *transaction = context.insertNewObject(QStringLiteral("Transaction"));
    transaction->setDateValue(QStringLiteral("date"), day(1));
    transaction->setStringValue(QStringLiteral("title"), QString::fromLatin1(title));
}

struct Case
{
    const char *name;
    bool filesReadOnly; // the files in the folder too, not the folder alone
    bool logLeft;       // a killed process's log and shared memory beside the store
};

} // namespace

TEST(StoreReadOnly, AStoreThatCannotBeWrittenIsReadAndWrittenAgainOnceItCanBe)
{
    const Case cases[] = {
        {"the folder read-only", false, false},
        {"folder and file read-only", true, false},
        {"a log left behind, all read-only", true, true},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Household.mirvo"));
        ASSERT_TRUE(QDir().mkdir(folder));
        const QString store = QDir(folder).filePath(QStringLiteral("accountsData.mirvo"));
        const auto model = makeTestModel();
        {
            auto coordinator = std::make_shared<PersistentStoreCoordinator>(model);
            Error error;
            ASSERT_TRUE(coordinator->addPersistentStore(store, &error));
            ManagedObjectContext context(coordinator);
            addTransaction(context, "saved");
            ASSERT_TRUE(context.save(&error));
            if (each.logLeft) {
                // What the killed process had saved is in its log alone.
                addTransaction(context, "in the log");
                ASSERT_TRUE(context.save(&error));
                for (const char *suffix : {"", "-wal", "-shm"})
                    ASSERT_TRUE(QFile::copy(store + QLatin1String(suffix),
                                            dir.filePath(QStringLiteral("copy")) + QLatin1String(suffix)));
            }
        }
        if (each.logLeft)
            for (const char *suffix : {"", "-wal", "-shm"}) {
                QFile::remove(store + QLatin1String(suffix));
                ASSERT_TRUE(QFile::rename(dir.filePath(QStringLiteral("copy")) + QLatin1String(suffix),
                                          store + QLatin1String(suffix)));
            }
        const int stored = each.logLeft ? 2 : 1;
        if (each.filesReadOnly)
            for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files))
                ASSERT_EQ(::chmod(QFile::encodeName(file.filePath()).constData(), 0444), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);

        const int failed = runAsAPerson([&] {
            if (!refusedToWriteIn(folder))
                return 1;
            Error error;
            auto refusing = std::make_shared<PersistentStoreCoordinator>(model);
            if (refusing->addPersistentStore(store, &error) || !PersistentStoreCoordinator::isUnwritableStoreError(error))
                return 2; // not asked to read it alone: refused, as before
            auto coordinator = std::make_shared<PersistentStoreCoordinator>(model);
            coordinator->setReadsUnwritableStore(true);
            if (!coordinator->addPersistentStore(store, &error) || !coordinator->isReadOnly())
                return 3;
            ManagedObjectContext context(coordinator);
            if (titledCount(context) != stored)
                return 4; // everything saved is read, the log's too
            addTransaction(context, "new");
            if (context.save(&error) || coordinator->reopenForWriting(&error) || !coordinator->isReadOnly())
                return 5;
            if (titledCount(context) != stored + 1)
                return 6; // the change stays in the context
            if (each.filesReadOnly)
                for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files))
                    ::chmod(QFile::encodeName(file.filePath()).constData(), 0644);
            ::chmod(QFile::encodeName(folder).constData(), 0755);
            if (!coordinator->reopenForWriting(&error) || coordinator->isReadOnly() || !context.save(&error))
                return 7;
            return 0;
        });
        EXPECT_EQ(failed, 0);
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files))
            ::chmod(QFile::encodeName(file.filePath()).constData(), 0644);

        auto coordinator = std::make_shared<PersistentStoreCoordinator>(model);
        Error error;
        ASSERT_TRUE(coordinator->addPersistentStore(store, &error));
        ManagedObjectContext context(coordinator);
        EXPECT_EQ(titledCount(context), stored + 1) << "the change made while it was read-only is saved";
    }
}

namespace {

// `life` in a forked child with a mount namespace of its own, where a small
// file system is mounted at `at`: its answer as runAsAPerson's. 97 when the
// machine makes no such namespace.
int onASmallDisk(const QString &at, const std::function<int()> &life)
{
    const pid_t child = fork();
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", QFile::encodeName(at).constData(), "tmpfs", 0, "size=1m") != 0)
            _exit(97);
        _exit(life());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

bool fillTheDisk(const QString &filler)
{
    QFile fill(filler);
    if (!fill.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray chunk(4096, 'x');
    while (fill.write(chunk) == chunk.size()) {
    }
    return errno == ENOSPC;
}

// Every file of a folder with its bytes: what "as it was" compares.
QMap<QString, QByteArray> filesOf(const QString &folder)
{
    QMap<QString, QByteArray> files;
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile file(info.filePath());
        files.insert(info.fileName(), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable"));
    }
    return files;
}

} // namespace

// A store on a full disk: SQLite cannot make the index of its log, which it
// calls an I/O error. The store says the disk is full; asked to, it opens
// the store to be read, and no open, failed or not, leaves a file beside it.
TEST(StoreReadOnly, AStoreOnAFullDiskIsReadAndItsOpensLeaveNothingBehind)
{
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkdir(small));
    const auto model = makeTestModel();
    const int failed = onASmallDisk(small, [&] {
        const QString store = QDir(small).filePath(QStringLiteral("accountsData.mirvo"));
        {
            auto coordinator = std::make_shared<PersistentStoreCoordinator>(model);
            Error error;
            if (!coordinator->addPersistentStore(store, &error))
                return 1;
            ManagedObjectContext context(coordinator);
            addTransaction(context, "saved");
            if (!context.save(&error))
                return 2;
        }
        if (!fillTheDisk(QDir(small).filePath(QStringLiteral("filler"))))
            return 3;
        const auto nothingBeside = [&] {
            return QDir(small).entryList(QDir::Files | QDir::Hidden) == QStringList{QStringLiteral("accountsData.mirvo"), QStringLiteral("filler")};
        };
        Error error;
        auto refusing = std::make_shared<PersistentStoreCoordinator>(model);
        if (refusing->addPersistentStore(store, &error) || !PersistentStoreCoordinator::isDiskFullError(error))
            return 4; // not asked to read it alone: refused, and said to be a full disk
        if (!nothingBeside())
            return 5;
        auto coordinator = std::make_shared<PersistentStoreCoordinator>(model);
        coordinator->setReadsUnwritableStore(true);
        if (!coordinator->addPersistentStore(store, &error) || !coordinator->isReadOnly()
            || coordinator->readOnlyCause() != PersistentStoreCoordinator::ReadOnlyCause::DiskFull)
            return 6;
        ManagedObjectContext context(coordinator);
        if (titledCount(context) != 1)
            return 7;
        addTransaction(context, "new");
        if (context.save(&error) || coordinator->reopenForWriting(&error) || !PersistentStoreCoordinator::isDiskFullError(error))
            return 8; // no room yet, and said so
        if (!nothingBeside())
            return 9;
        QFile::remove(QDir(small).filePath(QStringLiteral("filler")));
        if (!coordinator->reopenForWriting(&error) || coordinator->isReadOnly() || !context.save(&error))
            return 10;
        return titledCount(context) == 2 ? 0 : 11;
    });
    if (failed == 97)
        GTEST_SKIP() << "this machine makes no mount namespace for a small disk";
    EXPECT_EQ(failed, 0);
}

// A log that is not the store's own, in a folder its person cannot write:
// it cannot be set aside, so it stays where it is, unapplied, and the store
// is read from its file alone. Once the folder can be written, the first
// write sets it aside before anything is written.
TEST(StoreReadOnly, ALogNotItsOwnInAFolderThatCannotBeWrittenStaysUnappliedUntilItCanBeSetAside)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Household.mirvo"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString store = QDir(folder).filePath(QStringLiteral("accountsData.mirvo"));
    const QString log = store + QStringLiteral("-wal");
    const auto model = makeTestModel();
    {
        auto coordinator = std::make_shared<PersistentStoreCoordinator>(model);
        Error error;
        ASSERT_TRUE(coordinator->addPersistentStore(store, &error));
        ManagedObjectContext context(coordinator);
        addTransaction(context, "saved");
        ASSERT_TRUE(context.save(&error));
    }
    QByteArray notALog(40000, Qt::Uninitialized);
    for (qsizetype i = 0; i < notALog.size(); ++i)
        notALog[i] = char((i * 7919) >> 3);
    {
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(notALog) == notALog.size());
    }
    const auto bytes = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray storeBefore = bytes(store);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);

    const int failed = runAsAPerson([&] {
        if (!refusedToWriteIn(folder))
            return 1;
        Error error;
        auto coordinator = std::make_shared<PersistentStoreCoordinator>(model);
        coordinator->setReadsUnwritableStore(true);
        if (!coordinator->addPersistentStore(store, &error) || !coordinator->isReadOnly()
            || coordinator->readOnlyCause() != PersistentStoreCoordinator::ReadOnlyCause::NotWritable)
            return 2;
        if (coordinator->unappliedJournalPath() != log || bytes(log) != notALog || bytes(store) != storeBefore)
            return 3; // left where it is, as it is
        ManagedObjectContext context(coordinator);
        if (titledCount(context) != 1)
            return 4;
        addTransaction(context, "new");
        if (context.save(&error) || coordinator->reopenForWriting(&error))
            return 5;
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        if (!coordinator->reopenForWriting(&error) || !context.save(&error))
            return 6;
        const QString aside = log + QStringLiteral(".set-aside");
        if (coordinator->unappliedJournalPath() != aside || bytes(aside) != notALog)
            return 7; // set aside whole before the store was written
        return titledCount(context) == 2 ? 0 : 8;
    });
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_EQ(failed, 0);
}

TEST(StoreReadOnly, AStoreOpenToBeReadIsCopiedWholeElsewhereAndWrittenThereLeavingItAsItWas)
{
    const Case cases[] = {
        {"the folder read-only", false, false},
        {"folder and file read-only", true, false},
        {"a log left behind, all read-only", true, true},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Household.mirvo"));
        const QString elsewhere = dir.filePath(QStringLiteral("Copy.mirvo"));
        ASSERT_TRUE(QDir().mkdir(folder));
        ASSERT_TRUE(QDir().mkdir(elsewhere));
        const QString store = QDir(folder).filePath(QStringLiteral("accountsData.mirvo"));
        const QString copy = QDir(elsewhere).filePath(QStringLiteral("accountsData.mirvo"));
        const auto model = makeTestModel();
        {
            auto coordinator = std::make_shared<PersistentStoreCoordinator>(model);
            Error error;
            ASSERT_TRUE(coordinator->addPersistentStore(store, &error));
            ManagedObjectContext context(coordinator);
            addTransaction(context, "saved");
            ASSERT_TRUE(context.save(&error));
            if (each.logLeft) {
                addTransaction(context, "in the log");
                ASSERT_TRUE(context.save(&error));
                for (const char *suffix : {"", "-wal", "-shm"})
                    ASSERT_TRUE(QFile::copy(store + QLatin1String(suffix),
                                            dir.filePath(QStringLiteral("copy")) + QLatin1String(suffix)));
            }
        }
        if (each.logLeft)
            for (const char *suffix : {"", "-wal", "-shm"}) {
                QFile::remove(store + QLatin1String(suffix));
                ASSERT_TRUE(QFile::rename(dir.filePath(QStringLiteral("copy")) + QLatin1String(suffix),
                                          store + QLatin1String(suffix)));
            }
        const int stored = each.logLeft ? 2 : 1;
        if (each.filesReadOnly)
            for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files))
                ASSERT_EQ(::chmod(QFile::encodeName(file.filePath()).constData(), 0444), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        const QMap<QString, QByteArray> before = filesOf(folder);

        const int failed = runAsAPerson([&] {
            if (!refusedToWriteIn(folder))
                return 1;
            Error error;
            auto coordinator = std::make_shared<PersistentStoreCoordinator>(model);
            coordinator->setReadsUnwritableStore(true);
            if (!coordinator->addPersistentStore(store, &error) || !coordinator->isReadOnly())
                return 2;
            ManagedObjectContext context(coordinator);
            addTransaction(context, "new");
            if (!coordinator->moveStore(copy, true, &error))
                return 3;
            if (coordinator->isReadOnly() || coordinator->storePath() != copy)
                return 4; // the copy is written from now on
            if (!context.save(&error))
                return 5;
            addTransaction(context, "second");
            if (!context.save(&error))
                return 6;
            return titledCount(context) == stored + 2 ? 0 : 7;
        });
        EXPECT_EQ(failed, 0);
        EXPECT_EQ(filesOf(folder), before) << "the original stays byte for byte as it was";
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files))
            ::chmod(QFile::encodeName(file.filePath()).constData(), 0644);

        auto coordinator = std::make_shared<PersistentStoreCoordinator>(model);
        Error error;
        ASSERT_TRUE(coordinator->addPersistentStore(copy, &error));
        ManagedObjectContext context(coordinator);
        EXPECT_EQ(titledCount(context), stored + 2) << "the copy holds all that was read, and both changes";
    }
}
