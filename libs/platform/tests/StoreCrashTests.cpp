// A process killed with SIGKILL in the middle of saving loses nothing it
// reported as saved and leaves no half of a save behind: for the store and
// for an atomically written file.

#include "StoreCrashShape.h"
#include "StoreIntegrity.h"

#include "store/FetchRequest.h"
#include "store/PersistentStoreCoordinator.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace mirvo;

namespace {

constexpr int kKills = 200;

// Runs the child until it is ready, lets it save for `delay`, kills it, and
// answers the last sequence number it printed (`fallback` when none).
// The children are forks of this process (no exec: starting a program
// costs more than the saves it is killed in). Several lanes, each with its
// own file, run side by side so that the kills do not wait on each other's
// disk flushes.
constexpr int kLanes = 8;

std::mt19937 seededEngine();

struct Child
{
    pid_t pid = -1;
    int fd = -1;
    std::string text;
};

Child start(bool store, const QString &path)
{
    Child child;
    int out[2];
    if (pipe(out) != 0)
        return child;
    child.pid = fork();
    if (child.pid == 0) {
        close(out[0]);
        crashtest::saveUntilKilled(store, path, out[1]);
    }
    close(out[1]);
    child.fd = out[0];
    return child;
}

void readUntilReady(Child &child)
{
    char buffer[4096];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (child.text.find("ready\n") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{child.fd, POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            const ssize_t got = read(child.fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            child.text.append(buffer, size_t(got));
        }
    }
}

// Kills the child and answers the last sequence number it printed
// (`fallback` when none), or -1 when it had failed on its own.
qint64 killAndCollect(Child &child, qint64 fallback)
{
    kill(child.pid, SIGKILL);
    int status = 0;
    waitpid(child.pid, &status, 0);
    char buffer[4096];
    for (ssize_t got; (got = read(child.fd, buffer, sizeof buffer)) > 0;)
        child.text.append(buffer, size_t(got));
    close(child.fd);
    const size_t ready = child.text.find("ready\n");
    if (ready == std::string::npos || !WIFSIGNALED(status))
        return -1;
    qint64 last = fallback;
    size_t at = ready + 6;
    for (size_t end; (end = child.text.find('\n', at)) != std::string::npos; at = end + 1)
        last = std::stoll(child.text.substr(at, end - at));
    return last;
}

// kKills kills in rounds of kLanes children, each killed at its own random
// moment after it is ready; `check` answers what lane's file holds.
template <typename Check>
void killRepeatedly(bool store, const QTemporaryDir &dir, int maxDelayMicroseconds, Check check)
{
    std::mt19937 random = seededEngine();
    std::uniform_int_distribution<int> delay(0, maxDelayMicroseconds);
    qint64 saved[kLanes] = {};
    for (int round = 0; round < kKills / kLanes; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Child children[kLanes];
        for (int lane = 0; lane < kLanes; ++lane)
            children[lane] = start(store, dir.filePath(QStringLiteral("lane%1").arg(lane)));
        for (Child &c : children)
            readUntilReady(c);
        std::vector<std::pair<int, int>> order; // delay, lane
        for (int lane = 0; lane < kLanes; ++lane)
            order.emplace_back(delay(random), lane);
        std::sort(order.begin(), order.end());
        const auto begin = std::chrono::steady_clock::now();
        qint64 reported[kLanes];
        for (const auto &[micros, lane] : order) {
            std::this_thread::sleep_until(begin + std::chrono::microseconds(micros));
            reported[lane] = killAndCollect(children[lane], saved[lane]);
        }
        for (int lane = 0; lane < kLanes; ++lane) {
            ASSERT_GE(reported[lane], saved[lane]) << "the child failed on its own";
            const qint64 found = check(dir.filePath(QStringLiteral("lane%1").arg(lane)), reported[lane]);
            ASSERT_TRUE(found == reported[lane] || found == reported[lane] + 1)
                << "lane " << lane << ": reported " << reported[lane] << ", found " << found;
            saved[lane] = found;
        }
    }
    qint64 total = 0;
    for (qint64 n : saved)
        total += n;
    EXPECT_GT(total, kKills / 4) << "the kills should fall among saves, not before them";
}

std::mt19937 seededEngine()
{
    const unsigned seed = std::random_device{}();
    std::printf("crash test seed: %u\n", seed);
    return std::mt19937(seed);
}

QString integrityOf(const QString &path)
{
    return testsupport::integrityOf(path, SQLITE_OPEN_READWRITE);
}

// Every save 1...count is there, whole; nothing else is. Answers count.
qint64 checkStore(const QString &path, std::shared_ptr<const ObjectModel> model)
{
    auto coordinator = std::make_shared<PersistentStoreCoordinator>(std::move(model));
    Error error;
    if (!coordinator->addPersistentStore(path, &error)) {
        ADD_FAILURE() << error.localizedDescription().toStdString();
        return -1;
    }
    ManagedObjectContext ctx(coordinator);
    FetchRequest r(QStringLiteral("Transaction"), {}, {{QStringLiteral("sequence"), true}});
    r.relationshipKeyPathsForPrefetching = {QStringLiteral("lineItems")};
    const QList<ManagedObject *> transactions = ctx.executeFetchRequest(r, &error);
    EXPECT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
    for (qsizetype i = 0; i < transactions.size(); ++i) {
        ManagedObject *t = transactions[i];
        const qint64 n = i + 1;
        EXPECT_EQ(t->integerValue(QStringLiteral("sequence")), n);
        const auto &items = t->toMany(QStringLiteral("lineItems"));
        EXPECT_EQ(items.size(), size_t(crashtest::kItemsPerSave)) << "save " << n;
        for (ManagedObject *li : items) {
            EXPECT_EQ(li->integerValue(QStringLiteral("sequence")), n);
            EXPECT_EQ(li->stringValue(QStringLiteral("memo")).size(), 200);
        }
    }
    const qsizetype items = ctx.countForFetchRequest(FetchRequest(QStringLiteral("LineItem")), &error);
    EXPECT_EQ(items, transactions.size() * crashtest::kItemsPerSave) << "line items of no save";
    return transactions.size();
}

} // namespace

TEST(StoreCrash, KilledWhileSavingKeepsEveryReportedSaveWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto model = crashtest::makeModel();
    killRepeatedly(true, dir, 60000, [&](const QString &path, qint64) -> qint64 {
        if (QString integrity = integrityOf(path); integrity != QLatin1String("ok")) {
            ADD_FAILURE() << "integrity check: " << integrity.toStdString();
            return -1;
        }
        return checkStore(path, model);
    });
}

TEST(StoreCrash, KilledWhileWritingAFileAtomicallyLeavesOldOrNew)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    killRepeatedly(false, dir, 40000, [](const QString &path, qint64 reported) -> qint64 {
        QFile file(path);
        if (reported == 0 && !file.exists())
            return 0;
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        return crashtest::sequenceOfFile(file.readAll());
    });
}
