// The conversion of older stores: the policies' tables through whole
// conversions of generated stores, the lookup by full name, the manager's
// relationship function and its errors, and a conversion killed midway.
#include "QVTLegacyStoreWriter.h"

#include "migration/QVT20toCurrentMigrationPolicy.h"
#include "migration/QVTStoreMigration.h"
#include "primary/QVTAccountsModel.h"
#include "store/EntityMigrationPolicy.h"
#include "store/FetchRequest.h"
#include "store/ManagedObject.h"
#include "store/ManagedObjectContext.h"
#include "store/MigrationManager.h"
#include "store/PersistentStoreCoordinator.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <csignal>

using namespace mirvo;

namespace {

// `to` maps relationship names to the refs of other objects, and `ref` is the name by which others
// can point at this one. {{"account", "acct"}} links to the object that was given the ref "acct".
QJsonObject object(const char *entity, const QJsonObject &values, const QJsonObject &to = {}, const QString &ref = {})
{
    return qvtLegacyStoreObject(entity, values, to, ref);
}

// Writes the objects as a version-2.0 package and converts its store; the
// converted store's objects of `entity`, read with the current model.
class Converted
{
public:
    // The steps depend on each other: write the old package, convert its store, open the result.
    // Failures are recorded with EXPECT, since gtest's ASSERT macros cannot be used in a
    // constructor; a package that was not written ends the work early, as there would be no store
    // path to convert.
    explicit Converted(const QJsonArray &objects)
    {
        Error error;
        const auto written = qvtWriteLegacyStore(QJsonObject{{QStringLiteral("path"), m_folder.filePath(QStringLiteral("Old.mirvo"))},
                                                             {QStringLiteral("model"), QStringLiteral("Mirvo20")},
                                                             {QStringLiteral("objects"), objects}},
                                                 &error);
        EXPECT_TRUE(written) << error.localizedDescription().toStdString();
        if (!written)
            return;
        // The new store gets a folder of its own, made beforehand, so that it stays apart from the
        // old package in the same temporary folder.
        QDir().mkpath(m_folder.filePath(QStringLiteral("New")));
        const QString store = m_folder.filePath(QStringLiteral("New/accountsData.mirvo"));
        QVariantMap info;
        EXPECT_TRUE(QVTStoreMigration::migrateDataAtURL(written->storePath, store, {}, &info, nullptr, &error))
            << error.localizedDescription().toStdString();
        // The whole map is compared, so an additional key in the information would fail here as
        // well as a missing "migrated".
        EXPECT_EQ(info, (QVariantMap{{QStringLiteral("migrated"), true}}));
        m_coordinator = std::make_shared<PersistentStoreCoordinator>(qvtAccountsObjectModel());
        EXPECT_TRUE(m_coordinator->addPersistentStore(store, &error)) << error.localizedDescription().toStdString();
        m_context = std::make_unique<ManagedObjectContext>(m_coordinator);
    }

    // Goes through the fetched objects and returns the first whose value equals the one asked for,
    // so tests give each object a distinct name or ID. Null when there is none, which callers
    // check before they read from it. The Converted has to stay in scope while its objects are in
    // use.
    ManagedObject *named(const char *entity, const QString &key, const QVariant &value) const
    {
        Error error;
        for (ManagedObject *o : m_context->executeFetchRequest(FetchRequest(QString::fromLatin1(entity)), &error))
            if (o->valueForKey(key) == value)
                return o;
        return nullptr;
    }

private:
    // The order of these members matters: they are destroyed in reverse, so the context goes
    // before its coordinator, and the folder with the store files is removed last.
    QTemporaryDir m_folder;
    std::shared_ptr<PersistentStoreCoordinator> m_coordinator;
    std::unique_ptr<ManagedObjectContext> m_context;
};

// Each old interval code gets a loan of its own, named after the code ("L9" for 9), so that it can
// be found again after the conversion. Codes 4 and 0 both end as 0, and so does 3. The rate is
// divided by 100: "5.1234567" becomes 0.051234567.
TEST(LegacyPolicies, LoanIntervalsAndExactRates)
{
    // Old interval -> new interval; the rate is a percentage kept exactly.
    const std::pair<int, int> intervals[] = {{1, 5}, {2, 2}, {3, 0}, {5, 3}, {9, 4}, {4, 0}, {0, 0}};
    // The ref and the uniqueID are both "acct" but serve different ends: the ref links the loans
    // to the account while the old store is written, the uniqueID is what the converted loans must
    // carry as their accountID.
    QJsonArray objects{object("PrimaryAccount", {{"name", "Loan"}, {"type", 10}, {"uniqueID", "acct"}}, {}, QStringLiteral("acct"))};
    for (const auto &[old, _] : intervals)
        objects.append(object("CVLLoan", {{"lenderName", QStringLiteral("L%1").arg(old)}, {"interestRate", "5.1234567"}, {"paymentInterval", old}},
                              {{"account", "acct"}}));
    // Code 9 would become 4 if this loan had an account, so an unchanged 9 shows that the interval
    // was left alone, not that it happened to map to itself.
    objects.append(object("CVLLoan", {{"lenderName", "NoAccount"}, {"interestRate", "6.5"}, {"paymentInterval", 9}}));
    const Converted converted(objects);
    for (const auto &[old, expected] : intervals) {
        ManagedObject *loan = converted.named("LoanDetails", QStringLiteral("lenderName"), QStringLiteral("L%1").arg(old));
        ASSERT_NE(loan, nullptr) << old;
        EXPECT_EQ(loan->integerValue(QStringLiteral("paymentInterval")), expected) << old;
        // Both sides are decimals made from text; a rate that went through a binary floating-point
        // number on its way could differ in its last digits and fail.
        EXPECT_EQ(loan->decimalValue(QStringLiteral("interestRate")), Decimal::fromString(u"0.051234567")) << old;
        EXPECT_EQ(loan->stringValue(QStringLiteral("accountID")), QStringLiteral("acct"));
    }
    // Without an account only the rate is converted: the interval stays the old code.
    ManagedObject *alone = converted.named("LoanDetails", QStringLiteral("lenderName"), QStringLiteral("NoAccount"));
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->decimalValue(QStringLiteral("interestRate")), Decimal::fromString(u"0.065"));
    EXPECT_EQ(alone->integerValue(QStringLiteral("paymentInterval")), 9);
    // The amount must be absent, which is not the same as a zero.
    EXPECT_FALSE(alone->decimalValue(QStringLiteral("minimumPayment")).has_value());
}

// One old frequency code splits into a period and a count: code 1 becomes period 0 taken 2 times,
// while codes 5 and 12 end like code 2, as period 2 taken once. The same rows check the sign of
// the amount and the snapshot that each item belongs to.
TEST(LegacyPolicies, BudgetItemPeriodsAndSigns)
{
    struct Row
    {
        int frequency;
        int period;
        int count;
    };
    const Row rows[] = {{0, 0, 1}, {1, 0, 2}, {2, 2, 1}, {3, 3, 1}, {4, 4, 1}, {5, 2, 1}, {12, 2, 1}};
    QJsonArray objects{object("Budget", {{"name", "B"}}, {}, QStringLiteral("b"))};
    // Even codes are written as expenses and odd ones as income, so one pass covers both signs: 0,
    // 2, 4 and 12 keep 25.5, while 1, 3 and 5 end at -25.5.
    for (const Row &row : rows)
        objects.append(object("BudgetItem", {{"uniqueID", QStringLiteral("i%1").arg(row.frequency)}, {"frequency", row.frequency},
                                             {"expense", row.frequency % 2 == 0}, {"paymentAmount", "25.5"}},
                              {{"budget", "b"}}));
    const Converted converted(objects);
    for (const Row &row : rows) {
        ManagedObject *item = converted.named("BudgetItem", QStringLiteral("uniqueID"), QStringLiteral("i%1").arg(row.frequency));
        ASSERT_NE(item, nullptr) << row.frequency;
        EXPECT_EQ(item->integerValue(QStringLiteral("itemPeriod")), row.period) << row.frequency;
        EXPECT_EQ(item->integerValue(QStringLiteral("itemFrequency")), row.count) << row.frequency;
        // An income item's amount changes sign.
        EXPECT_EQ(item->decimalValue(QStringLiteral("paymentAmount")),
                  Decimal::fromString(row.frequency % 2 == 0 ? u"25.5" : u"-25.5")) << row.frequency;
        // The old items were written without an opening balance; the new ones must hold a real
        // zero.
        EXPECT_EQ(item->decimalValue(QStringLiteral("openingBalance")), Decimal(0));
        // The old item points at a budget, the new one at a snapshot, and the snapshot's period is
        // 2 although the old budget was given nothing but a name.
        ASSERT_NE(item->toOne(QStringLiteral("budgetSnapshot")), nullptr);
        EXPECT_EQ(item->toOne(QStringLiteral("budgetSnapshot"))->integerValue(QStringLiteral("budgetPeriod")), 2);
    }
}

// A report's old start and end become an interval type and a count of whole intervals. The count
// is the span in seconds divided by the interval's length, rounded down, and the same pair is
// expected for the date and for the duration.
TEST(LegacyPolicies, ReportRangesBySecondsPerInterval)
{
    struct Row
    {
        int interval;
        int days;
        int type;
        int count;
    };
    // 604800 s a week, 2595600 s for a month (interval 1 reads as 2),
    // 7786800 a quarter, 31556926 a year, 2629743 for anything else.
    const Row rows[] = {{0, 20, 0, 2}, {1, 89, 2, 2}, {2, 31, 2, 1}, {3, 180, 3, 1}, {4, 800, 4, 2}, {7, 61, 7, 2}};
    QJsonArray objects;
    for (const Row &row : rows)
        objects.append(object("Report", {{"name", QStringLiteral("R%1").arg(row.interval)}, {"reportTimeFrameInterval", row.interval},
                                         {"startDate", "2021-01-01T00:00:00Z"},
                                         {"endDate", QDateTime(QDate(2021, 1, 1).addDays(row.days), QTime(15, 45), QTimeZone::utc())
                                                         .toString(Qt::ISODate)}}));
    const Converted converted(objects);
    for (const Row &row : rows) {
        ManagedObject *report = converted.named("Report", QStringLiteral("name"), QStringLiteral("R%1").arg(row.interval));
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->integerValue(QStringLiteral("dateIntervalType")), row.type) << row.interval;
        EXPECT_EQ(report->integerValue(QStringLiteral("durationIntervalType")), row.type) << row.interval;
        EXPECT_EQ(report->integerValue(QStringLiteral("dateIntervalCount")), row.count) << row.interval;
        EXPECT_EQ(report->integerValue(QStringLiteral("durationIntervalCount")), row.count) << row.interval;
        // The time of day of the end is dropped.
        EXPECT_EQ(report->dateValue(QStringLiteral("date")).toLocalTime().time(), QTime(0, 0)) << row.interval;
    }
}

// -- the lookup by full name ------------------------------------------------------------

class FullNameLookup : public ::testing::Test
{
protected:
    // Each test gets an empty store of the current model: the lookup is tried directly on a
    // context, without a conversion before it. ASSERT works here because SetUp returns nothing,
    // and a failure in it keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_coordinator = std::make_shared<PersistentStoreCoordinator>(qvtAccountsObjectModel());
        Error error;
        ASSERT_TRUE(m_coordinator->addPersistentStore(m_folder.filePath(QStringLiteral("s.mirvo")), &error));
        m_context = std::make_unique<ManagedObjectContext>(m_coordinator);
    }
    // Takes the full name as given and does not build it from the parent, so the caller has to
    // keep the two in step. A null parent makes a top-level category. The object is not saved, so
    // the lookup has to see objects that so far exist just in the context.
    ManagedObject *category(const QString &name, ManagedObject *parent, const QString &fullName)
    {
        ManagedObject *c = m_context->insertNewObject(QStringLiteral("Category"));
        c->setStringValue(QStringLiteral("name"), name);
        c->setStringValue(QStringLiteral("fullName"), fullName);
        c->setToOne(QStringLiteral("parentAccount"), parent);
        return c;
    }
    // As in Converted, the folder is declared first so that it outlives the coordinator and the
    // context.
    QTemporaryDir m_folder;
    std::shared_ptr<PersistentStoreCoordinator> m_coordinator;
    std::unique_ptr<ManagedObjectContext> m_context;
};

// The lookup goes down the name level by level and answers with the last level it could match. For
// "Bills:Water" it finds Bills, finds no Water below it and stays at Bills; for "Nothing" even the
// first level fails, so the answer is null.
TEST_F(FullNameLookup, FindsTheDeepestLevelUnderItsParents)
{
    ManagedObject *bills = category(QStringLiteral("Bills"), nullptr, QStringLiteral("Bills"));
    ManagedObject *phone = category(QStringLiteral("Phone"), bills, QStringLiteral("Bills:Phone"));
    ManagedObject *home = category(QStringLiteral("Home"), nullptr, QStringLiteral("Home"));
    // No case asks for Rent. It gives Home a second child, so a lookup that took a parent's first
    // child without comparing names could be caught by "Home:Power".
    category(QStringLiteral("Rent"), home, QStringLiteral("Home:Rent"));
    ManagedObject *power = category(QStringLiteral("Power"), home, QStringLiteral("Home:Power"));
    // The second case puts a bullet character before the name, which must not count as part of it.
    // The last one is a null string, which must give null like an unknown name.
    const struct
    {
        QString text;
        ManagedObject *expected;
    } cases[] = {
        {QStringLiteral("Bills:Phone"), phone},
        {QStringLiteral("\u2022Bills:Phone"), phone},
        {QStringLiteral("Bills:Water"), bills},      // no such child: the deepest level found
        {QStringLiteral("Bills:Power"), bills},      // a Power under another parent is not taken
        {QStringLiteral("Home:Power"), power},
        {QStringLiteral("Nothing"), nullptr},
        {QString(), nullptr},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AccountFromFullNameContext(c.text, m_context.get()), c.expected) << c.text.toStdString();
}

// -- the manager's relationship function ---------------------------------------------------

std::shared_ptr<const ObjectModel> tinyModel(const char *suffix)
{
    // The suffix goes into the entity names and the version name, so "s" gives As, Bs and Tinys
    // and "d" gives Ad, Bd and Tinyd. Source and destination thus share no entity name, and a
    // conversion between them has to go by its entity mappings.
    auto m = std::make_shared<ObjectModel>();
    EntityDescription &a = m->addEntity(QStringLiteral("A") + QString::fromLatin1(suffix));
    a.addAttribute(QStringLiteral("name"), AttributeType::String);
    a.addRelationship(QStringLiteral("b"), QStringLiteral("B") + QString::fromLatin1(suffix), QString(), false);
    // Both b and c lead to the same entity. The tiny store fills just b, which leaves c as a valid
    // relationship without an object behind it.
    a.addRelationship(QStringLiteral("c"), QStringLiteral("B") + QString::fromLatin1(suffix), QString(), false);
    m->addEntity(QStringLiteral("B") + QString::fromLatin1(suffix)).addAttribute(QStringLiteral("name"), AttributeType::String);
    m->setVersionName(QStringLiteral("Tiny") + QString::fromLatin1(suffix));
    Error error;
    // Finalizing comes after the last entity has been added; from here on the model is handed
    // around as const.
    EXPECT_TRUE(m->finalize(&error));
    return m;
}

// A store of the tiny source model: an "ay" whose b is a "bee".
bool writeTinyStore(const std::shared_ptr<const ObjectModel> &model, const QString &path)
{
    // The B object is made first so that the A object can point at it; c is left unset. The
    // coordinator and the context end with this function, so a conversion that follows opens the
    // file afresh.
    auto coordinator = std::make_shared<PersistentStoreCoordinator>(model);
    Error error;
    if (!coordinator->addPersistentStore(path, &error))
        return false;
    ManagedObjectContext context(coordinator);
    ManagedObject *b = context.insertNewObject(QStringLiteral("Bs"));
    b->setStringValue(QStringLiteral("name"), QStringLiteral("bee"));
    ManagedObject *a = context.insertNewObject(QStringLiteral("As"));
    a->setStringValue(QStringLiteral("name"), QStringLiteral("ay"));
    a->setToOne(QStringLiteral("b"), b);
    return context.save(&error);
}

// Asks the relationship function once per source object and keeps the answers.
class AskingPolicy : public EntityMigrationPolicy
{
public:
    explicit AskingPolicy(QString name) : m_name(std::move(name)) {}
    // Runs once for each source A. The base class makes the destination object first, and the
    // question is put after that, while the manager is at work on the AToA mapping, whose name the
    // expected messages contain.
    bool createDestinationInstances(ManagedObject *source, const EntityMapping &mapping, MigrationManager &manager,
                                    Error *error) override
    {
        if (!EntityMigrationPolicy::createDestinationInstances(source, mapping, manager, error))
            return false;
        // The source objects passed in are the ones behind b whatever name is asked for, so the
        // cases differ in the name and the mappings alone.
        const auto answer = manager.destinationInstancesForSourceRelationshipNamed(m_name, {source->toOne(QStringLiteral("b"))}, &asked);
        answered = answer.has_value();
        // -1 stands for no answer at all, which keeps a fault apart from an answer with zero
        // objects.
        count = answer ? int(answer->size()) : -1;
        // The fault is kept in `asked` and not handed to the manager as this policy's own failure.
        return true;
    }
    QString m_name;
    // A policy that was never called would keep these defaults, and they equal what the fault
    // cases expect; it is the check of the domain and the message that shows the question was
    // really asked.
    Error asked;
    bool answered = false;
    int count = -1;
};

TEST(MigrationManagerRelationships, TheRelationshipFunctionAnswersOrNamesItsFault)
{
    // In a relationship mapping the second name is the source relationship it reads. Asking for b
    // finds one mapping and yields the converted "bee". No mapping reads c, yet it exists in the
    // source model, so the answer is an empty list and no fault. An empty name, an unknown name
    // and two mappings that both read b are the three faults.
    const struct
    {
        QString name;
        std::vector<RelationshipMapping> mappings;
        bool answered;
        int count;
        QString message;
    } cases[] = {
        {QStringLiteral("b"), {{QStringLiteral("b"), QStringLiteral("b")}}, true, 1, {}},
        {QStringLiteral("c"), {{QStringLiteral("b"), QStringLiteral("b")}}, true, 0, {}},
        {QString(), {}, false, -1, QStringLiteral("Property mapping in AToA missing required source relationship name argument")},
        {QStringLiteral("zz"), {}, false, -1, QStringLiteral("Can't find relationship for name (zz) for entity (As) in source model.")},
        {QStringLiteral("b"), {{QStringLiteral("b"), QStringLiteral("b")}, {QStringLiteral("c"), QStringLiteral("b")}}, false, -1,
         QStringLiteral("More than one property mapping (b, c) in AToA calls")},
    };
    // Every case starts from a fresh folder, since each conversion writes to a path called "new"
    // and must not meet the result of the case before it.
    for (const auto &c : cases) {
        QTemporaryDir folder;
        const auto source = tinyModel("s");
        const auto destination = tinyModel("d");
        ASSERT_TRUE(writeTinyStore(source, folder.filePath(QStringLiteral("old"))));
        MappingModel mapping;
        // BToB is added ahead of AToA, so that the converted "bee" is there to be found when the
        // policy asks for it during AToA.
        mapping.addEntityMapping({QStringLiteral("BToB"), QStringLiteral("Bs"), QStringLiteral("Bd"), {}, {}, {}, true, nullptr});
        // The test keeps its own shared pointer to the policy, because the answers are read from
        // it after the conversion.
        auto policy = std::make_shared<AskingPolicy>(c.name);
        EntityMapping &a = mapping.addEntityMapping({QStringLiteral("AToA"), QStringLiteral("As"), QStringLiteral("Ad"), {}, {}, c.mappings, false, policy});
        Q_UNUSED(a);
        MigrationManager manager(source, destination);
        Error error;
        manager.migrateStore(folder.filePath(QStringLiteral("old")), folder.filePath(QStringLiteral("new")), mapping, &error);
        EXPECT_EQ(policy->answered, c.answered) << c.name.toStdString();
        EXPECT_EQ(policy->count, c.count) << c.name.toStdString();
        if (!c.message.isEmpty()) {
            EXPECT_EQ(policy->asked.domain(), QString::fromLatin1(kMigrationErrorDomain));
            // Compared by its beginning: the text for two mappings goes on after "calls", and the
            // expected string stops there.
            EXPECT_TRUE(policy->asked.localizedDescription().startsWith(c.message)) << policy->asked.localizedDescription().toStdString();
        }
    }
}

// The context a conversion hands on holds the objects it made, linked and
// saved, and what it saves next goes into the new store.
TEST(MigrationManagerDestination, TheTakenContextKeepsTheConvertedObjectsAndSavesIntoTheNewStore)
{
    QTemporaryDir folder;
    const auto source = tinyModel("s");
    const auto destination = tinyModel("d");
    ASSERT_TRUE(writeTinyStore(source, folder.filePath(QStringLiteral("old"))));
    MappingModel mapping;
    // Neither entity mapping lists a relationship mapping or has a policy, yet A's b has to arrive
    // linked to the converted B, as checked below.
    mapping.addEntityMapping({QStringLiteral("BToB"), QStringLiteral("Bs"), QStringLiteral("Bd"), {}, {}, {}, true, nullptr});
    mapping.addEntityMapping({QStringLiteral("AToA"), QStringLiteral("As"), QStringLiteral("Ad"), {}, {}, {}, true, nullptr});
    const QString store = folder.filePath(QStringLiteral("new"));
    // Declared outside the block so that it outlives the manager. What follows the block shows
    // that the context can be used without the manager that made it.
    std::unique_ptr<ManagedObjectContext> kept;
    {
        MigrationManager manager(source, destination);
        manager.setWritesDestinationUnsynced(true);
        Error error;
        ASSERT_TRUE(manager.migrateStore(folder.filePath(QStringLiteral("old")), store, mapping, &error))
            << error.localizedDescription().toStdString();
        // Taking the context moves it out of the manager, which from then on has neither a source
        // nor a destination context to offer.
        kept = manager.takeDestinationContext();
        EXPECT_EQ(manager.sourceContext(), nullptr);
        EXPECT_EQ(manager.destinationContext(), nullptr);
    }
    ASSERT_TRUE(kept);
    // One A and one B: the context still holds what the conversion made, before any fetch could
    // have loaded it.
    EXPECT_EQ(kept->registeredObjectCount(), 2);
    Error error;
    const QList<ManagedObject *> as = kept->executeFetchRequest(FetchRequest(QStringLiteral("Ad")), &error);
    ASSERT_EQ(as.size(), 1);
    // The object must come with its values in memory; a fault would mean that it had to be read
    // back from the store.
    EXPECT_FALSE(as.first()->isFault());
    ManagedObject *b = as.first()->toOne(QStringLiteral("b"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->stringValue(QStringLiteral("name")), QStringLiteral("bee"));
    as.first()->setStringValue(QStringLiteral("name"), QStringLiteral("repaired"));
    ASSERT_TRUE(kept->save(&error)) << error.localizedDescription().toStdString();
    // The context is let go before the store is opened again, so that the values read next come
    // from the file and not from objects still in memory.
    kept.reset();

    // A new coordinator over the same path: the changed name shows that the save reached the new
    // store, and the link to "bee" shows that saving A did not lose its relationship.
    auto coordinator = std::make_shared<PersistentStoreCoordinator>(destination);
    ASSERT_TRUE(coordinator->addPersistentStore(store, &error));
    ManagedObjectContext reread(coordinator);
    const QList<ManagedObject *> stored = reread.executeFetchRequest(FetchRequest(QStringLiteral("Ad")), &error);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first()->stringValue(QStringLiteral("name")), QStringLiteral("repaired"));
    ASSERT_NE(stored.first()->toOne(QStringLiteral("b")), nullptr);
    EXPECT_EQ(stored.first()->toOne(QStringLiteral("b"))->stringValue(QStringLiteral("name")), QStringLiteral("bee"));
}

// -- a conversion killed midway ------------------------------------------------------------

QByteArray treeDigest(const QString &path)
{
    // A single file is digested by its bytes alone. For a folder each file adds its relative path
    // and its bytes, so a renamed, added or missing file changes the digest just as changed
    // contents do. A path with nothing there gives the digest of no data, the same as an empty
    // folder.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (QFileInfo(path).isFile()) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        hash.addData(file.readAll());
        return hash.result();
    }
    QStringList files;
    // Hidden files are listed too; one left behind inside the package would otherwise go
    // unnoticed.
    QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    // The iterator promises no order, and the digest depends on the order in which data is added;
    // unsorted, two equal folders could differ.
    files.sort();
    for (const QString &name : files) {
        QFile file(name);
        file.open(QIODevice::ReadOnly);
        // The path is taken relative to the folder, so the digest does not depend on where the
        // folder lies.
        hash.addData(QDir(path).relativeFilePath(name).toUtf8());
        hash.addData(file.readAll());
    }
    return hash.result();
}

// Opens the package's store with the current model and counts its transactions. -1 means that the
// store could not be opened, so it cannot be mistaken for a store without transactions.
qsizetype convertedTransactions(const QString &package)
{
    auto coordinator = std::make_shared<PersistentStoreCoordinator>(qvtAccountsObjectModel());
    Error error;
    if (!coordinator->addPersistentStore(QDir(package).filePath(QStringLiteral("accountsData.mirvo")), &error))
        return -1;
    ManagedObjectContext context(coordinator);
    return context.countForFetchRequest(FetchRequest(QStringLiteral("Transaction")), &error);
}

// Starts the conversion in a process of its own, since a kill has to end it without any chance to
// clean up. The source and the save path are digested beforehand, and after each kill the files on
// disk are compared with those digests.
TEST(ConversionKilled, LeavesTheSourceAndTheOldSavePathOrTheWholeDocument)
{
    QTemporaryDir folder;
    QJsonArray objects{object("Currency", {{"code", "USD"}, {"name", "US Dollar"}}, {}, QStringLiteral("usd")),
                       object("PrimaryAccount", {{"name", "Checking"}, {"fullName", "Checking"}, {"type", 0}}, {{"currency", "usd"}},
                              QStringLiteral("chk")),
                       object("Category", {{"name", "Food"}, {"fullName", "Food"}}, {}, QStringLiteral("food"))};
    // With two line items to each transaction, and the three objects above, the store gets 12003
    // objects. A small one could be converted before the waits below ran out, and then no kill
    // would fall in the middle.
    const int transactions = 4000;
    for (int i = 0; i < transactions; ++i) {
        const QString ref = QStringLiteral("t%1").arg(i);
        objects.append(object("Transaction", {{"title", QStringLiteral("Shop %1").arg(i)}, {"date", "2020-01-02T12:00:00Z"}},
                              {{"currency", "usd"}}, ref));
        // The two line items cancel out, -1.25 on the account and 1.25 on the category.
        objects.append(object("LineItem", {{"amount", "-1.25"}}, {{"transaction", ref}, {"account", "chk"}}));
        objects.append(object("LineItem", {{"amount", "1.25"}}, {{"transaction", ref}, {"account", "food"}}));
    }
    const QString source = folder.filePath(QStringLiteral("Old.mirvo"));
    Error error;
    ASSERT_TRUE(qvtWriteLegacyStore(QJsonObject{{QStringLiteral("path"), source}, {QStringLiteral("objects"), objects}}, &error))
        << error.localizedDescription().toStdString();
    const QByteArray sourceDigest = treeDigest(source);
    const QString savePath = folder.filePath(QStringLiteral("New.mirvo"));
    QDir().mkpath(savePath);
    // The document at the save path is a few bytes of plain text and not a store. That is enough,
    // because it is compared by its digest and not opened.
    QFile old(QDir(savePath).filePath(QStringLiteral("accountsData.mirvo")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the document that was here");
    old.close();
    const QByteArray oldDigest = treeDigest(savePath);

    // The request is a single line: the compact form has no line breaks inside, and the newline
    // ends it. The killed runs get it without their input being closed.
    const QByteArray request = QJsonDocument(QJsonObject{{QStringLiteral("op"), QStringLiteral("migration.convert")},
                                                         {QStringLiteral("source"), source},
                                                         {QStringLiteral("savePath"), savePath},
                                                         {QStringLiteral("password"), QJsonValue()}})
                                   .toJson(QJsonDocument::Compact)
        + "\n";
    // Killed at different moments: whenever it is, the source is as it was
    // and the save path holds the old bytes or the whole converted document.
    for (int delay : {0, 15, 40, 80, 150, 300, 600}) {
        QProcess probe;
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        probe.start(QStringLiteral(MIRVO_PROBE_PATH), {});
        ASSERT_TRUE(probe.waitForStarted(30000));
        probe.write(request);
        // Waiting on the process also sends the buffered request on its way; a plain sleep of this
        // thread would leave it unsent. With a delay of 0 the kill follows at once, possibly
        // before the probe has read anything.
        if (delay)
            probe.waitForFinished(delay);
        ::kill(pid_t(probe.processId()), SIGKILL);
        // The process has to be gone before the files are looked at, or it might still be changing
        // them.
        probe.waitForFinished(30000);
        EXPECT_EQ(treeDigest(source), sourceDigest) << delay;
        const QByteArray now = treeDigest(savePath);
        // The runs share one save path. Once a run has put the converted document there, the later
        // runs start from that one and not from the old bytes, and the count must hold for them
        // too: a kill may leave the former document or a new one, but no part of one.
        if (now != oldDigest) {
            EXPECT_EQ(convertedTransactions(savePath), transactions) << delay;
        }
    }
    // A run to its end converts, and leaves no private folder behind.
    QProcess probe;
    probe.start(QStringLiteral(MIRVO_PROBE_PATH), {});
    ASSERT_TRUE(probe.waitForStarted(30000));
    probe.write(request);
    // This time the input is closed, which tells the probe that no further request will come, so
    // that it can end by itself.
    probe.closeWriteChannel();
    ASSERT_TRUE(probe.waitForFinished(120000));
    const QJsonObject answer = QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
    EXPECT_TRUE(answer.value(QStringLiteral("ok")).toBool()) << QJsonDocument(answer).toJson().toStdString();
    EXPECT_EQ(convertedTransactions(savePath), transactions);
    EXPECT_EQ(treeDigest(source), sourceDigest);
    // The pattern is the save path's name with a leading dot and a suffix. It also matches what
    // the killed runs may have left, so the list is empty only if those folders are gone as well.
    // Hidden entries must be asked for because of the dot.
    EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral(".New.mirvo.converting-*")}, QDir::Dirs | QDir::Hidden).isEmpty());
}

} // namespace

// -- the conversion as an operation of the new-document queue ---------------------------------

#include "migration/QVTMigrationOperation.h"
#include "runloop/OperationQueue.h"

#include <QCoreApplication>
#include <QThread>

namespace {

// Runs the operation on a queue and waits, serving the main thread, until
// its delegate has been told there.
QVTMigrationOperation *runOnQueue(const std::shared_ptr<QVTMigrationOperation> &operation, QThread **toldOn)
{
    // A plain bool is enough: the callback is expected on the main thread, the same one that runs
    // the loop below. If it were never called, `toldOn` would keep the caller's null and the
    // thread check in the test would fail.
    bool told = false;
    operation->migrationDidFinish = [&](QVTMigrationOperation *) {
        told = true;
        *toldOn = QThread::currentThread();
    };
    // The queue is local and lives until the wait is over. The caller holds the operation by its
    // shared pointer, so the bare pointer returned here owns nothing.
    mirvo::OperationQueue queue;
    queue.addOperation(operation);
    // The finish is delivered through the main thread's event loop, so this thread has to keep
    // serving events; if it simply blocked, the call would never arrive. Each round without news
    // sleeps 1 ms, which makes 120000 rounds a limit of two minutes or more, so that a lost finish
    // ends in a failed check and not in a hang.
    for (int i = 0; i < 120000 && !told; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!told)
            QThread::msleep(1);
    }
    EXPECT_TRUE(told);
    return operation.get();
}

// Checks the good run as its owner sees it: told on the main thread, no error, progress ended at
// 1.0 and the store in place inside the package.
TEST(MigrationOperation, ConvertsOnTheQueueAndTellsTheMainThread)
{
    QTemporaryDir folder;
    Error error;
    const QString source = folder.filePath(QStringLiteral("Old.mirvo"));
    ASSERT_TRUE(qvtWriteLegacyStore(QJsonObject{{QStringLiteral("path"), source},
                                                {QStringLiteral("objects"), QJsonArray{object("Currency", {{"code", "USD"}, {"name", "US Dollar"}})}}},
                                    &error));
    auto operation = std::make_shared<QVTMigrationOperation>();
    operation->sourceURL = source;
    operation->destinationURL = folder.filePath(QStringLiteral("New.mirvo"));
    // Starts outside the range of progress, so a run that reports nothing cannot pass for one that
    // ended at 1.0.
    double last = -1;
    operation->progress = [&](double fraction, const QString &) { last = fraction; };
    QThread *toldOn = nullptr;
    runOnQueue(operation, &toldOn);
    EXPECT_EQ(toldOn, QCoreApplication::instance()->thread());
    EXPECT_TRUE(operation->error().isNull()) << operation->error().localizedDescription().toStdString();
    EXPECT_EQ(last, 1.0);
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("New.mirvo/accountsData.mirvo"))));
}

// Uses the same wait as the good run: a failed conversion has to tell its delegate too, or the
// loop would run to its limit.
TEST(MigrationOperation, AFailedConversionAlwaysLeavesItsError)
{
    // A store without a model to convert it with: the delegate must not take
    // the run for a success and read a package that was never made.
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("Old.mirvo"));
    QFile notAStore(source);
    ASSERT_TRUE(notAStore.open(QIODevice::WriteOnly));
    // 4096 equal bytes make a file that exists and can be read but is no store, so the failure
    // comes from its contents and not from a missing path.
    notAStore.write(QByteArray(4096, 'x'));
    notAStore.close();
    auto operation = std::make_shared<QVTMigrationOperation>();
    operation->sourceURL = source;
    operation->destinationURL = folder.filePath(QStringLiteral("New.mirvo"));
    QThread *toldOn = nullptr;
    runOnQueue(operation, &toldOn);
    EXPECT_FALSE(operation->error().isNull());
    // The error alone would not do: a package left at the destination could still be opened as if
    // the conversion had worked.
    EXPECT_FALSE(QFileInfo::exists(operation->destinationURL));
}

// Asked to stop at each stage of its way (from its own progress, on the
// worker): a run that says "cancelled" has left nothing beside the save
// path or at it and never touched the source; once the package is in
// place a request is refused and the run is a success.
TEST(MigrationOperation, ACancelledRunLeavesNothingAndALateRequestIsRefused)
{
    QTemporaryDir folder;
    QJsonArray objects{object("Currency", {{"code", "USD"}, {"name", "US Dollar"}}, {}, QStringLiteral("usd")),
                       object("PrimaryAccount", {{"name", "Checking"}, {"fullName", "Checking"}, {"type", 0}}, {{"currency", "usd"}},
                              QStringLiteral("chk"))};
    // 300 transactions give the conversion some length, and their number is what the last stage
    // counts in the finished document.
    for (int i = 0; i < 300; ++i) {
        const QString ref = QStringLiteral("t%1").arg(i);
        objects.append(object("Transaction", {{"title", QStringLiteral("Shop %1").arg(i)}, {"date", "2020-01-02T12:00:00Z"}},
                              {{"currency", "usd"}}, ref));
        objects.append(object("LineItem", {{"amount", "-1.25"}}, {{"transaction", ref}, {"account", "chk"}}));
    }
    const QString source = folder.filePath(QStringLiteral("Old.mirvo"));
    Error error;
    ASSERT_TRUE(qvtWriteLegacyStore(QJsonObject{{QStringLiteral("path"), source}, {QStringLiteral("objects"), objects}}, &error));
    const QByteArray sourceDigest = treeDigest(source);

    // `at` picks the moment from a progress report, and `cancelled` says whether a request made at
    // that moment must still be accepted.
    struct Stage
    {
        const char *name;
        std::function<bool(double fraction, const QString &message)> at;
        bool cancelled;
    };
    // The stages follow the order of a run. Three are told by the fraction: 0, between 0 and 0.8,
    // and 1.0. The check of the database is told by its message. At 1.0 the package is already in
    // place, so a request must be refused.
    const QList<Stage> stages = {
        {"before anything is read", [](double f, const QString &) { return f == 0; }, true},
        {"while the store converts", [](double f, const QString &) { return f > 0 && f < 0.8; }, true},
        {"at the check", [](double, const QString &m) { return m == QStringLiteral("Checking over database..."); }, true},
        {"once the package is in place", [](double f, const QString &) { return f == 1.0; }, false},
    };
    // The stages share one save path. That works because a cancelled run must leave nothing there,
    // and the stage that succeeds removes its package at the end.
    for (const Stage &stage : stages) {
        const QString savePath = folder.filePath(QStringLiteral("New.mirvo"));
        auto operation = std::make_shared<QVTMigrationOperation>();
        operation->sourceURL = source;
        operation->destinationURL = savePath;
        // Stays empty until the stage's moment comes. It makes the request happen once per run,
        // and the check after the run shows that the moment was really reached; a stage that never
        // matched would otherwise prove nothing.
        std::optional<bool> accepted;
        // The callback is stored in the operation itself, so capturing the shared pointer would
        // make the operation own itself and never be freed. The bare pointer is good for as long
        // as the operation runs, since this scope holds it.
        QVTMigrationOperation *raw = operation.get();
        operation->progress = [&, raw](double fraction, const QString &message) {
            if (!accepted && stage.at(fraction, message))
                accepted = raw->requestCancel();
        };
        QThread *toldOn = nullptr;
        runOnQueue(operation, &toldOn);
        ASSERT_TRUE(accepted.has_value()) << stage.name;
        // What the request returned and what the operation says afterwards must agree: an accepted
        // request that still ended as a success, or a refused one that ended as cancelled, fails
        // one of these two checks.
        EXPECT_EQ(*accepted, stage.cancelled) << stage.name;
        EXPECT_EQ(operation->wasCancelled(), stage.cancelled) << stage.name;
        EXPECT_EQ(treeDigest(source), sourceDigest) << stage.name;
        EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral(".New.mirvo.converting-*")}, QDir::Dirs | QDir::Hidden).isEmpty())
            << stage.name;
        if (stage.cancelled) {
            // A cancelled run carries an error with a code of its own, so its owner can tell it
            // from a conversion that went wrong.
            EXPECT_EQ(operation->error().code(), int(MigrationCancelled)) << stage.name;
            EXPECT_FALSE(QFileInfo::exists(savePath)) << stage.name;
        } else {
            EXPECT_TRUE(operation->error().isNull()) << stage.name;
            EXPECT_EQ(convertedTransactions(savePath), 300) << stage.name;
            // Clears the save path, so that a stage added after this one would again start without
            // a package.
            QDir(savePath).removeRecursively();
        }
    }
}

} // namespace

// -- the transaction types of a converted document ---------------------------------------------

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTAccountsPackageMigration.h"
#include "primary/QVTFeaturePackages.h"
#include "store/ManagedObjectContext.h"
#include "primary/QVTTransactionType.h"

namespace {

// The completion adds the default types that a document lacks. It has to compare names without
// regard to case, leave a type it finds as it is, and make the new ones visible to the package's
// lookup by identifier.
TEST(TransactionTypesAfterMigration, CompletesTheListWithoutASecondTypeOfAName)
{
    QTemporaryDir folder;
    auto package = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
    for (const auto &feature : qvtMakeDocumentFeaturePackages())
        package->addFeaturePackage(feature);
    Error error;
    ASSERT_TRUE(package->writeToURL(folder.filePath(QStringLiteral("Doc.mirvo")), &error));
    // A type of the user's own, in lower case and with its own short name, where the default list
    // has "Deposit".
    auto *kept = package->managedObjectContext()->insertNewObject<QVTTransactionType>(QStringLiteral("TransactionType"));
    kept->setStringValue(QStringLiteral("name"), QStringLiteral("deposit"));
    kept->setStringValue(QStringLiteral("shortName"), QStringLiteral("mine"));
    // A miss remembered before the completion must not hide the new type after it.
    EXPECT_EQ(package->transactionTypeForIdentifier(QStringLiteral("Withdrawal")), nullptr);

    qvtFixupTransactionTypesAfterMigration(package.get());

    const QVariantList rows = qvtDefaultTransactionTypeDictionaries(&error);
    // Without default rows there would be nothing to add, and the comparison of the counts below
    // would not test the completion.
    ASSERT_FALSE(rows.isEmpty());
    const QList<ManagedObject *> types =
        package->managedObjectContext()->executeFetchRequest(FetchRequest(QStringLiteral("TransactionType")), &error);
    // As many types as default rows: the "deposit" made above stands in for its row, and a second
    // one beside it would make the count one too high.
    EXPECT_EQ(types.size(), rows.size());
    int deposits = 0;
    // Each match adds one. The comparison ignores case, so the user's "deposit" and an added
    // "Deposit" would together give 2.
    for (ManagedObject *type : types)
        deposits += type->stringValue(QStringLiteral("name")).compare(QStringLiteral("Deposit"), Qt::CaseInsensitive) == 0;
    EXPECT_EQ(deposits, 1);
    // The type that was there is still the user's: its short name has not been replaced by the
    // default one.
    EXPECT_EQ(kept->stringValue(QStringLiteral("shortName")), QStringLiteral("mine"));
    EXPECT_NE(package->transactionTypeForIdentifier(QStringLiteral("Withdrawal")), nullptr);
}

} // namespace

// -- the repairs' own checks --------------------------------------------------------------------

#include "migration/QVTDocumentConversion.h"
#include "primary/QVTPrimaryAccount.h"

namespace {

// Accounts inside each other (a loop of parents, or an account its own
// parent) would send every walk of the tree round for ever: the repairs
// take each loop's first account to the top level and say so. What the
// store's check finds after the repairs is a warning of the log; a sound
// book has none. Nameless accounts are called "Untitled", numbered.
TEST(RepairChecks, AccountsInsideEachOtherComeOutAndASoundBookPassesTheStoresCheck)
{
    // `placedAtTop` lists the names in the order the issues report them, `renamedTo` in sorted
    // order. A case that leaves a list out expects none of that kind.
    struct Case
    {
        const char *name;
        QJsonArray objects;
        QStringList placedAtTop;
        QStringList renamedTo;
    };
    const QJsonObject usd = object("Currency", {{"code", "USD"}, {"name", "US Dollar"}}, {}, QStringLiteral("usd"));
    // In the first case Loop and Pool are each other's parent, and Loop alone is moved: with its
    // link cut, Pool can stay below it. The second is the shortest loop, an account that points at
    // itself. In the third, an empty name and a single space both count as nameless and become
    // "Untitled" and "Untitled 1". The sound tree must come through without either kind of change.
    const QList<Case> cases = {
        {"two accounts in each other",
         {usd,
          object("PrimaryAccount", {{"name", "Loop"}, {"fullName", "Loop"}, {"type", 0}}, {{"currency", "usd"}, {"parentAccount", "b"}},
                 QStringLiteral("a")),
          object("PrimaryAccount", {{"name", "Pool"}, {"fullName", "Pool"}, {"type", 0}}, {{"currency", "usd"}, {"parentAccount", "a"}},
                 QStringLiteral("b"))},
         {QStringLiteral("Loop")}},
        {"a category its own parent",
         {usd, object("Category", {{"name", "Self"}, {"fullName", "Self"}}, {{"parentAccount", "s"}}, QStringLiteral("s"))},
         {QStringLiteral("Self")}},
        {"two nameless accounts",
         {usd, object("PrimaryAccount", {{"name", ""}, {"fullName", ""}, {"type", 0}}, {{"currency", "usd"}}),
          object("PrimaryAccount", {{"name", " "}, {"fullName", " "}, {"type", 0}}, {{"currency", "usd"}})},
         {},
         {QStringLiteral("Untitled"), QStringLiteral("Untitled 1")}},
        {"a sound tree",
         {usd, object("Category", {{"name", "Home"}, {"fullName", "Home"}}, {}, QStringLiteral("h")),
          object("Category", {{"name", "Rent"}, {"fullName", "Home:Rent"}}, {{"parentAccount", "h"}}),
          object("PrimaryAccount", {{"name", "Checking"}, {"fullName", "Checking"}, {"type", 0}}, {{"currency", "usd"}})},
         {}},
    };
    for (const Case &c : cases) {
        QTemporaryDir folder;
        const QString source = folder.filePath(QStringLiteral("Old.mirvo"));
        Error error;
        ASSERT_TRUE(qvtWriteLegacyStore(QJsonObject{{QStringLiteral("path"), source}, {QStringLiteral("objects"), c.objects}}, &error))
            << c.name;
        const auto result = QVTDocumentConversion::convert(source, folder.filePath(QStringLiteral("New.mirvo")), std::nullopt, {}, &error);
        ASSERT_TRUE(result) << c.name << ": " << error.localizedDescription().toStdString();
        QStringList placed, renamed;
        for (const QVTMigrationIssue &issue : result->issues) {
            // The new name is the text between the first two quotation marks, so 'Account name
            // changed to "Untitled 1"' gives Untitled 1. The checks hang on the wording of these
            // messages and have to change along with it.
            if (issue.message().startsWith(QStringLiteral("Account name changed to \"")))
                renamed << issue.message().section(QLatin1Char('"'), 1, 1);
            // Holds for the broken books as much as for the sound one: each fault built here is
            // one that the repairs can mend.
            EXPECT_FALSE(issue.message().contains(QStringLiteral("could not be repaired"))) << c.name << ": " << issue.message().toStdString();
            if (issue.message().endsWith(QStringLiteral("was placed at the top level: it was inside itself."))) {
                // Moving an account alters the user's book, so it has to be reported as a change.
                EXPECT_EQ(issue.type(), QVTMigrationIssue::Change) << c.name;
                placed << issue.message().section(QLatin1Char('"'), 1, 1);
            }
        }
        EXPECT_EQ(placed, c.placedAtTop) << c.name;
        // Sorted because either of the two nameless accounts may be reached first; which of them
        // gets the number does not matter here.
        renamed.sort();
        EXPECT_EQ(renamed, c.renamedTo) << c.name;
        // The converted tree has no loop left: every account reaches the top.
        auto coordinator = std::make_shared<PersistentStoreCoordinator>(qvtAccountsObjectModel());
        // The new package is opened afresh from disk, so the walk below follows the parents as
        // they were saved.
        ASSERT_TRUE(coordinator->addPersistentStore(folder.filePath(QStringLiteral("New.mirvo/accountsData.mirvo")), &error));
        ManagedObjectContext context(coordinator);
        for (ManagedObject *account : context.executeFetchRequest(FetchRequest(QStringLiteral("Account")), &error)) {
            int depth = 0;
            // The limit turns an endless walk into a failed check. The deepest tree built here has
            // two levels, so a sound walk takes one step at most, and reaching 100 can only mean a
            // loop.
            for (ManagedObject *up = account->toOne(QStringLiteral("parentAccount")); up && depth < 100;
                 up = up->toOne(QStringLiteral("parentAccount")))
                ++depth;
            EXPECT_LT(depth, 100) << c.name;
        }
    }
}

} // namespace
