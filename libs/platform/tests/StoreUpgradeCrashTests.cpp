// A process killed with SIGKILL at any moment of a store's upgrade leaves a
// package that opens with all its data: the old store, upgraded again, or
// the new one.
#include "store/FetchRequest.h"
#include "store/ManagedObject.h"
#include "store/ManagedObjectContext.h"
#include "store/ObjectModel.h"
#include "store/PersistentStoreCoordinator.h"
#include "store/StoreUpgrade.h"

#include "KilledChild.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <random>

using namespace mirvo;

namespace {

constexpr int kUpgradeKills = 100;
constexpr int kUpgradeTransactions = 20000;

// Version 2 adds an entity and an attribute of line items: the upgrade
// copies the store, adds a table and a column, and swaps.
std::shared_ptr<const ObjectModel> makeUpgradeCrashModel(int version)
{
    auto model = std::make_shared<ObjectModel>();
    model->setVersionName(QStringLiteral("upgrade-crash"));
    auto &t = model->addEntity(QStringLiteral("Transaction"));
    t.addAttribute(QStringLiteral("sequence"), AttributeType::Integer64).setIndexed(true);
    t.addAttribute(QStringLiteral("date"), AttributeType::Date);
    t.addRelationship(QStringLiteral("lineItems"), QStringLiteral("LineItem"), QStringLiteral("transaction"), true);
    auto &li = model->addEntity(QStringLiteral("LineItem"));
    li.addAttribute(QStringLiteral("amount"), AttributeType::Decimal);
    li.addAttribute(QStringLiteral("memo"), AttributeType::String);
    li.addRelationship(QStringLiteral("transaction"), QStringLiteral("Transaction"), QStringLiteral("lineItems"), false)
        .setMirroredKeys({QStringLiteral("date")});
    if (version >= 2) {
        li.addAttribute(QStringLiteral("note"), AttributeType::String);
        model->addEntity(QStringLiteral("Report")).addAttribute(QStringLiteral("name"), AttributeType::String);
        model->setEarlierVersionIdentifiers({makeUpgradeCrashModel(1)->versionIdentifier()});
    }
    Error error;
    EXPECT_TRUE(model->finalize(&error));
    return model;
}

// What a dump of the store says: every line item with its transaction.
QByteArray lineItemsDigest(ManagedObjectContext &ctx, qint64 *count)
{
    FetchRequest request(QStringLiteral("LineItem"));
    Error error;
    QStringList rows;
    for (ManagedObject *li : ctx.executeFetchRequest(request, &error)) {
        const ManagedObject *t = li->toOne(QStringLiteral("transaction"));
        rows.append(QStringLiteral("%1 %2 %3 %4")
                        .arg(t ? t->integerValue(QStringLiteral("sequence")).value_or(-1) : -1)
                        .arg(t ? t->dateValue(QStringLiteral("date")).toMSecsSinceEpoch() : 0)
                        .arg(li->decimalValue(QStringLiteral("amount")).value_or(Decimal::notANumber()).toString(),
                             li->stringValue(QStringLiteral("memo"))));
    }
    rows.sort();
    *count = rows.size();
    return QCryptographicHash::hash(rows.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha256);
}

void copyPackageFolder(const QString &from, const QString &to)
{
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    for (const QString &name : QDir(from).entryList(QDir::Files))
        QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name));
}

// A kill is not a power loss: what it can break does not depend on the disk,
// so the hundred upgrades run in memory where the machine has it, and load
// no disk that other tests share.
QString upgradeCrashScratch()
{
    const QFileInfo shared(QStringLiteral("/dev/shm"));
    return shared.isDir() && shared.isWritable() ? shared.filePath() + QStringLiteral("/mirvo-upgrade-crash-XXXXXX")
                                                 : QDir::tempPath() + QStringLiteral("/mirvo-upgrade-crash-XXXXXX");
}

} // namespace

TEST(StoreUpgradeCrash, KilledAtAnyMomentOfAnUpgradeTheStoreOpensWithAllItsData)
{
    QTemporaryDir dir(upgradeCrashScratch());
    ASSERT_TRUE(dir.isValid());
    const QString pristine = dir.filePath(QStringLiteral("pristine"));
    QDir().mkpath(pristine);
    const QString pristineStore = QDir(pristine).filePath(QStringLiteral("accountsData.mirvo"));
    QByteArray expected;
    qint64 expectedCount = 0;
    {
        auto coordinator = std::make_shared<PersistentStoreCoordinator>(makeUpgradeCrashModel(1));
        Error error;
        ASSERT_TRUE(coordinator->addPersistentStore(pristineStore, &error));
        ManagedObjectContext ctx(coordinator);
        for (int n = 0; n < kUpgradeTransactions; ++n) {
            ManagedObject *t = ctx.insertNewObject(QStringLiteral("Transaction"));
            t->setIntegerValue(QStringLiteral("sequence"), n);
            t->setDateValue(QStringLiteral("date"), QDateTime::fromMSecsSinceEpoch(qint64(n) * 3600000, Qt::UTC));
            for (int side = 0; side < 2; ++side) {
                ManagedObject *li = ctx.insertNewObject(QStringLiteral("LineItem"));
                li->setDecimalValue(QStringLiteral("amount"), Decimal(std::int64_t(side ? -n : n)) / Decimal(100));
                li->setStringValue(QStringLiteral("memo"), QStringLiteral("memo %1").arg(n % 97));
                li->setToOne(QStringLiteral("transaction"), t);
            }
        }
        ASSERT_TRUE(ctx.save(&error)) << error.localizedDescription().toStdString();
        ASSERT_TRUE(coordinator->checkpoint(&error));
        expected = lineItemsDigest(ctx, &expectedCount);
    }
    ASSERT_EQ(expectedCount, 2 * kUpgradeTransactions);
    const auto v2 = makeUpgradeCrashModel(2);
    const QString lane = dir.filePath(QStringLiteral("lane"));
    const QString store = QDir(lane).filePath(QStringLiteral("accountsData.mirvo"));

    // Upgrades left to finish say how long the kills have to land in: the
    // fastest of three, so that a slow moment of a loaded machine does not
    // spread the kills past the upgrades.
    auto upgradeTime = std::chrono::microseconds::max();
    for (int run = 0; run < 3; ++run) {
        copyPackageFolder(pristine, lane);
        const auto began = std::chrono::steady_clock::now();
        ASSERT_TRUE(std::make_shared<PersistentStoreCoordinator>(v2)->addPersistentStore(store, nullptr));
        upgradeTime = std::min(upgradeTime, std::chrono::duration_cast<std::chrono::microseconds>(
                                                std::chrono::steady_clock::now() - began));
    }

    std::mt19937 random(20261219);
    std::uniform_int_distribution<long> delay(0, long(upgradeTime.count() * 5 / 4) + 1000);
    int killedMidway = 0;
    for (int kill = 0; kill < kUpgradeKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        copyPackageFolder(pristine, lane);
        const testsupport::ChildEnd end = testsupport::runKilledAfter(
            [&] { return std::make_shared<PersistentStoreCoordinator>(v2)->addPersistentStore(store, nullptr); },
            std::chrono::microseconds(delay(random)));
        ASSERT_NE(end, testsupport::ChildEnd::NotStarted);
        ASSERT_NE(end, testsupport::ChildEnd::Failed) << "the upgrade failed on its own";
        killedMidway += end == testsupport::ChildEnd::Killed;

        auto coordinator = std::make_shared<PersistentStoreCoordinator>(v2);
        Error error;
        ASSERT_TRUE(coordinator->addPersistentStore(store, &error)) << error.localizedDescription().toStdString();
        ManagedObjectContext ctx(coordinator);
        qint64 count = 0;
        ASSERT_EQ(lineItemsDigest(ctx, &count), expected);
        EXPECT_FALSE(QFileInfo::exists(StoreUpgrade::workingCopyPath(store)));
        EXPECT_TRUE(QFileInfo::exists(StoreUpgrade::backupPath(store, makeUpgradeCrashModel(1)->versionIdentifier())));
    }
    EXPECT_GT(killedMidway, kUpgradeKills / 4) << "the kills should fall within upgrades";
}
