// A store written by an earlier model opens with a later one, upgraded on a
// copy that then takes its place; what cannot be upgraded in place, and a
// store of a newer model, are refused without a byte of the file changing.
#include "archive/PropertyList.h"
#include "predicate/Predicate.h"
#include "store/ManagedObject.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"
#include "store/ObjectModel.h"
#include "store/PersistentStoreCoordinator.h"
#include "store/SqliteConnection.h"
#include "store/StoreDescription.h"
#include "store/StoreError.h"
#include "store/StoreSchema.h"
#include "store/StoreUpgrade.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>

using namespace mirvo;

namespace {

using T = AttributeType;
using Change = std::function<void(ObjectModel &)>;

// A family of accounts, transactions with line items, and tags on
// transactions (many-to-many). `before` runs before anything is declared
// (to declare new entities ahead of the old ones, which moves every model
// index), `after` once everything is.
std::shared_ptr<const ObjectModel> makeModel(const Change &before = {}, const Change &after = {},
                                             const QStringList &earlier = {})
{
    // Entities go into the model in call order: whatever `before` declares, then the five base
    // declarations with their subentities, then whatever `after` adds. A hook can thus shift the
    // base entities' places without touching their declarations. Relationships name their
    // destination and inverse as strings, so Account may point at LineItem before LineItem has
    // been declared.
    auto model = std::make_shared<ObjectModel>();
    model->setVersionName(QStringLiteral("upgrade"));
    model->setEarlierVersionIdentifiers(earlier);
    if (before)
        before(*model);
    auto &account = model->addEntity(QStringLiteral("Account")).setAbstract(true);
    account.addAttribute(QStringLiteral("name"), T::String);
    account.addRelationship(QStringLiteral("lineItems"), QStringLiteral("LineItem"), QStringLiteral("account"), true);
    model->addEntity(QStringLiteral("PrimaryAccount"))
        .setParent(QStringLiteral("Account"))
        .addAttribute(QStringLiteral("type"), T::Integer32);
    model->addEntity(QStringLiteral("Category"))
        .setParent(QStringLiteral("Account"))
        .addAttribute(QStringLiteral("debit"), T::Boolean);
    auto &transaction = model->addEntity(QStringLiteral("Transaction"));
    transaction.addAttribute(QStringLiteral("date"), T::Date).setIndexed(true);
    transaction.addAttribute(QStringLiteral("title"), T::String);
    transaction.addRelationship(QStringLiteral("lineItems"), QStringLiteral("LineItem"), QStringLiteral("transaction"), true)
        .setDeleteRule(DeleteRule::Cascade);
    transaction.addRelationship(QStringLiteral("tags"), QStringLiteral("Tag"), QStringLiteral("transactions"), true);
    // The empty inverse makes this a one-way relationship, so Tag needs no matching declaration.
    // The refusal test relies on that: it can point payee at Account by changing this one property
    // alone.
    transaction.addRelationship(QStringLiteral("payee"), QStringLiteral("Tag"), QString(), false);
    auto &line = model->addEntity(QStringLiteral("LineItem"));
    line.addAttribute(QStringLiteral("amount"), T::Decimal).setDefaultValue(QVariant::fromValue(Decimal(0)));
    line.addAttribute(QStringLiteral("memo"), T::String);
    // The mirrored date belongs with the index declared below on account and transaction.date. A
    // SQLite index covers columns of a single table, so the transaction's date has to be kept with
    // the line item to be indexed there.
    line.addRelationship(QStringLiteral("transaction"), QStringLiteral("Transaction"), QStringLiteral("lineItems"), false)
        .setMirroredKeys({QStringLiteral("date")});
    line.addRelationship(QStringLiteral("account"), QStringLiteral("Account"), QStringLiteral("lineItems"), false);
    line.addIndex({QStringLiteral("account"), QStringLiteral("transaction.date")});
    auto &tag = model->addEntity(QStringLiteral("Tag"));
    tag.addAttribute(QStringLiteral("name"), T::String);
    tag.addRelationship(QStringLiteral("transactions"), QStringLiteral("Transaction"), QStringLiteral("tags"), true);
    if (after)
        after(*model);
    Error error;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // be used in a function that returns a model. Finalizing comes last, after both hooks, so that
    // every name used by a relationship is already declared.
    EXPECT_TRUE(model->finalize(&error)) << error.localizedDescription().toStdString();
    return model;
}

// Finds an entity by name, or adds it when the name is new. A misspelt name therefore does not
// fail here but quietly declares another entity. The cast is needed because entities() hands out
// const access. It is called from `after` hooks, which run while the model is still being built,
// before finalize.
EntityDescription &entity(ObjectModel &m, const char *name)
{
    for (const auto &e : m.entities()) {
        if (e->name() == QLatin1String(name))
            return const_cast<EntityDescription &>(*e);
    }
    return m.addEntity(QString::fromLatin1(name));
}

// Every addition an upgrade makes without asking: entities (one ahead of
// every old one), a subentity, optional and defaulted attributes, an
// optional to-one, a to-many, a many-to-many, an index; and a removal.
std::shared_ptr<const ObjectModel> makeAdditiveModel(const QStringList &earlier)
{
    return makeModel(
        [](ObjectModel &m) {
            // Declared in the `before` hook so that Report takes the first place and the old
            // entities move down by one. Its inverse on Account has to wait for the `after` hook:
            // asking for Account here would add it early, and makeModel would then declare it a
            // second time.
            auto &report = m.addEntity(QStringLiteral("Report"));
            report.addAttribute(QStringLiteral("title"), T::String).setOptional(false); // a new entity may require
            report.addRelationship(QStringLiteral("accounts"), QStringLiteral("Account"), QStringLiteral("reports"), true);
        },
        [](ObjectModel &m) {
            m.addEntity(QStringLiteral("SmartAccount"))
                .setParent(QStringLiteral("PrimaryAccount"))
                .addAttribute(QStringLiteral("predicate"), T::Binary);
            entity(m, "Account").addRelationship(QStringLiteral("reports"), QStringLiteral("Report"), QStringLiteral("accounts"), true);
            auto &line = entity(m, "LineItem");
            line.addAttribute(QStringLiteral("note"), T::String);
            // Required, yet an upgrade can add it, because the default gives the existing rows a
            // value. The refusal test has the opposite case, a required Transaction.number without
            // a default, which is turned down.
            line.addAttribute(QStringLiteral("reconciled"), T::Boolean).setDefaultValue(true).setOptional(false);
            line.addAttribute(QStringLiteral("rate"), T::Decimal).setDefaultValue(QVariant::fromValue(Decimal(1)));
            line.addRelationship(QStringLiteral("tag"), QStringLiteral("Tag"), QStringLiteral("lineItems"), false);
            entity(m, "Tag").addRelationship(QStringLiteral("lineItems"), QStringLiteral("LineItem"), QStringLiteral("tag"), true);
        },
        earlier);
}

QByteArray fileHash(const QString &path)
{
    // Only the main file is read, not a write-ahead log beside it, so a store must be checkpointed
    // before its hash says anything about its content. A file that cannot be opened gives an empty
    // array, which never equals a 32-byte SHA-256 digest.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QVariantMap readMetadata(const QString &path)
{
    return PersistentStoreCoordinator::metadataForPersistentStore(path, nullptr);
}

// Rewrites the metadata as a store of before descriptions kept it.
void forgetDescription(const QString &path, const QString &identifier)
{
    // Goes to the file through plain SQLite, since a coordinator would bring its own handling of
    // the metadata. The function returns void because the ASSERT macros need it. They leave only
    // this function, not the calling test.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    QVariantMap metadata = readMetadata(path);
    // Both parts have to change: the description goes away, and the identifier becomes one that
    // was not derived from the model's shape, such as upgrade-1. All other metadata is written
    // back as it was read.
    metadata.remove(QLatin1String(kStoreModelDescriptionKey));
    metadata.insert(QLatin1String(kStoreModelVersionIdentifierKey), identifier);
    const QByteArray bytes = PropertyList::write(metadata, PropertyList::Format::Binary, nullptr);
    sqlite3_stmt *s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE _metadata SET plist = ? WHERE id = 1", -1, &s, nullptr), SQLITE_OK);
    // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes, so the statement does not
    // depend on how long the array lives.
    sqlite3_bind_blob(s, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(s), SQLITE_DONE);
    sqlite3_finalize(s);
    // Moves the change from the write-ahead log into the main file and empties the log, so the
    // next open finds the rewritten metadata in the store file itself. The statement is finalized
    // first, because an unfinished one would keep sqlite3_close from closing the connection.
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// A picture of the store that can be compared across model versions. It uses only entities and
// attributes that the first model already has, so the content written before an upgrade and the
// content read after it must be equal. The defaulted comparison checks the three lists element by
// element, which is why contentOf sorts them.
struct Content
{
    QStringList accounts;      // "<entity> <name>"
    QStringList lines;         // "<account> <date> <amount> <memo>"
    QStringList tags;          // "<tag>: <titles>"
    bool operator==(const Content &) const = default;
};

Content contentOf(ManagedObjectContext &ctx)
{
    Content c;
    Error error;
    // Account is abstract, so the fetch yields objects of its subentities. Writing each object's
    // own entity name in front makes a mix-up visible: if an upgrade confused the stored entity
    // codes, Checking would come back as something other than a PrimaryAccount.
    FetchRequest accounts(QStringLiteral("Account"));
    for (ManagedObject *a : ctx.executeFetchRequest(accounts, &error))
        c.accounts.append(a->entity()->name() + QLatin1Char(' ') + a->stringValue(QStringLiteral("name")));
    FetchRequest lines(QStringLiteral("LineItem"));
    for (ManagedObject *l : ctx.executeFetchRequest(lines, &error)) {
        const ManagedObject *account = l->toOne(QStringLiteral("account"));
        const ManagedObject *t = l->toOne(QStringLiteral("transaction"));
        // The four values are passed in one arg() call, so a percent sign inside a name or memo is
        // not taken for another placeholder. A missing account or transaction leaves its place
        // empty and a missing amount shows as not-a-number, so a lost reference or value changes
        // the line instead of dropping it.
        c.lines.append(QStringLiteral("%1 %2 %3 %4")
                           .arg(account ? account->stringValue(QStringLiteral("name")) : QString(),
                                t ? t->dateValue(QStringLiteral("date")).toString(Qt::ISODate) : QString(),
                                l->decimalValue(QStringLiteral("amount")).value_or(Decimal::notANumber()).toString(), l->stringValue(QStringLiteral("memo"))));
    }
    FetchRequest tags(QStringLiteral("Tag"));
    for (ManagedObject *tag : ctx.executeFetchRequest(tags, &error)) {
        // Collects the dates of the tag's transactions, not their title attribute. They are sorted
        // because the order in which a to-many returns its objects is not part of what is
        // compared.
        QStringList titles;
        for (ManagedObject *t : tag->toMany(QStringLiteral("transactions")))
            titles.append(t->dateValue(QStringLiteral("date")).toString(Qt::ISODate));
        titles.sort();
        c.tags.append(tag->stringValue(QStringLiteral("name")) + QLatin1String(": ") + titles.join(QLatin1Char(',')));
    }
    // The fetches ask for no order, so rows may come back differently from an upgraded file.
    // Sorting leaves only real differences in content.
    c.accounts.sort();
    c.lines.sort();
    c.tags.sort();
    return c;
}

// Makes two accounts, one tag and, for each transaction, two line items: 40 transactions give 80
// line items. Nothing is saved here; the caller does that. All values follow from the loop index,
// so each run writes the same data.
void fill(ManagedObjectContext &ctx, int transactions)
{
    ManagedObject *checking = ctx.insertNewObject(QStringLiteral("PrimaryAccount"));
    checking->setStringValue(QStringLiteral("name"), QStringLiteral("Checking"));
    ManagedObject *food = ctx.insertNewObject(QStringLiteral("Category"));
    food->setStringValue(QStringLiteral("name"), QStringLiteral("Food"));
    ManagedObject *tag = ctx.insertNewObject(QStringLiteral("Tag"));
    tag->setStringValue(QStringLiteral("name"), QStringLiteral("holiday"));
    for (int i = 0; i < transactions; ++i) {
        ManagedObject *t = ctx.insertNewObject(QStringLiteral("Transaction"));
        // Dates start at 1 January 2020 and repeat after 700 transactions. Index 20, for example,
        // falls on 21 January 2020. Noon in UTC keeps the text form independent of the machine's
        // time zone.
        t->setDateValue(QStringLiteral("date"), QDateTime(QDate(2020, 1, 1).addDays(i % 700), QTime(12, 0), Qt::UTC));
        t->setStringValue(QStringLiteral("title"), QStringLiteral("Shop %1").arg(i));
        for (int side = 0; side < 2; ++side) {
            ManagedObject *l = ctx.insertNewObject(QStringLiteral("LineItem"));
            // The amount runs from 0.01 to 100.00 and is never zero, so the two sides always
            // differ in sign. For index 3 it is 3 * 7 + 1 = 22 hundredths: 0.22 goes to Checking
            // and -0.22 to Food.
            const Decimal amount = Decimal(std::int64_t(i * 7 % 10000 + 1)) / Decimal(100);
            l->setDecimalValue(QStringLiteral("amount"), side ? -amount : amount);
            l->setStringValue(QStringLiteral("memo"), QStringLiteral("m%1").arg(i));
            l->setToOne(QStringLiteral("account"), side ? food : checking);
            l->setToOne(QStringLiteral("transaction"), t);
        }
        // Every fifth transaction is tagged, beginning with the first. Out of 40 these are indexes
        // 0, 5 and so on up to 35, eight in all, which gives the many-to-many relationship rows
        // that an upgrade has to carry over.
        if (i % 5 == 0)
            t->setToMany(t->entity()->propertyNamed(QStringLiteral("tags")), {tag});
    }
}

// gtest builds a new fixture for each test, so each one starts with an empty folder and its own
// first model. The usual course is writeV1, which creates, fills and closes a store, and then open
// with another model, which is where an upgrade or a refusal happens.
struct StoreUpgradeTest : public ::testing::Test
{
    QTemporaryDir dir;
    std::shared_ptr<const ObjectModel> v1 = makeModel();

    QString storePath() const { return dir.filePath(QStringLiteral("accountsData.mirvo")); }

    // A store of v1 with `transactions` transactions; its content.
    Content writeV1(int transactions = 20)
    {
        // The path does not exist yet, so adding the store creates it. The checkpoint after the
        // save brings the rows into the main file, which the tests hash. The content is read last,
        // and then the context and the coordinator pointer are released, in that order, before the
        // caller opens the file again.
        auto coordinator = std::make_shared<PersistentStoreCoordinator>(v1);
        Error error;
        EXPECT_TRUE(coordinator->addPersistentStore(storePath(), &error)) << error.localizedDescription().toStdString();
        ManagedObjectContext ctx(coordinator);
        fill(ctx, transactions);
        EXPECT_TRUE(ctx.save(&error)) << error.localizedDescription().toStdString();
        EXPECT_TRUE(coordinator->checkpoint(&error));
        return contentOf(ctx);
    }
    std::shared_ptr<PersistentStoreCoordinator> open(const std::shared_ptr<const ObjectModel> &model, Error *error)
    {
        // Each open gets a new coordinator, so nothing learned from an earlier open carries over.
        // On failure the result is null and the reason is in `error`; callers that expect a
        // refusal check both.
        auto coordinator = std::make_shared<PersistentStoreCoordinator>(model);
        return coordinator->addPersistentStore(storePath(), error) ? coordinator : nullptr;
    }
    QStringList packageFiles() const
    {
        // Lists whatever lies in the folder, in name order, so backups, working copies and logs
        // show up too. Comparing two such lists reveals a file that was left behind or removed.
        return QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    }
};

} // namespace

TEST(StoreDescriptionTest, IdentifierFollowsTheStoredShapeOnly)
{
    // Two models built separately from the same declarations must agree, so the identifier cannot
    // depend on object addresses or on the moment of building. Its form is the version name, a
    // hyphen and 16 more characters.
    const auto a = makeModel();
    const auto b = makeModel();
    EXPECT_EQ(a->versionIdentifier(), b->versionIdentifier());
    EXPECT_TRUE(a->versionIdentifier().startsWith(QLatin1String("upgrade-")));
    EXPECT_EQ(a->versionIdentifier().size(), QStringLiteral("upgrade-").size() + 16);

    const struct
    {
        const char *name;
        Change change;
        bool changesIdentifier;
    } cases[] = {
        {"an attribute", [](ObjectModel &m) { entity(m, "Tag").addAttribute(QStringLiteral("color"), T::String); }, true},
        {"a default", [](ObjectModel &m) { entity(m, "Tag").addAttribute(QStringLiteral("n"), T::Integer32).setDefaultValue(qint64(2)); }, true},
        {"an index", [](ObjectModel &m) { entity(m, "Tag").addIndex({QStringLiteral("name")}); }, true},
        {"a transient", [](ObjectModel &m) { entity(m, "Tag").addAttribute(QStringLiteral("cache"), T::String).setTransient(true); }, false},
        {"a relationship", [](ObjectModel &m) {
             entity(m, "Tag").addRelationship(QStringLiteral("x"), QStringLiteral("Tag"), QString(), false).setDeleteRule(DeleteRule::Deny);
         }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing the inequality with the expected flag checks both directions: a change to what
        // is stored must give a new identifier, and a transient attribute, which is not stored,
        // must leave it alone. Otherwise a mere code change would make existing stores look
        // outdated.
        EXPECT_EQ(makeModel({}, c.change)->versionIdentifier() != a->versionIdentifier(), c.changesIdentifier);
    }
}

TEST_F(StoreUpgradeTest, ANewStoreDescribesItselfAndOpensWithoutAnUpgrade)
{
    writeV1(3);
    const QVariantMap metadata = readMetadata(storePath());
    const auto stored = StoreDescription::fromPropertyList(metadata.value(QLatin1String(kStoreModelDescriptionKey)));
    ASSERT_TRUE(stored);
    // Compares the description read from the file with one derived afresh from the model. Equality
    // here shows that writing it into the metadata and reading it back loses nothing.
    EXPECT_EQ(*stored, StoreDescription::describe(StoreSchema(*v1)));
    EXPECT_EQ(stored->versionIdentifier, v1->versionIdentifier());
    const StoredEntity *line = stored->entity(QStringLiteral("LineItem"));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->table, QStringLiteral("LineItem"));
    EXPECT_EQ(line->attribute(QStringLiteral("amount"))->type, AttributeType::Decimal);
    EXPECT_EQ(line->relationship(QStringLiteral("transaction"))->mirroredKeys, QStringList{QStringLiteral("date")});
    EXPECT_TRUE(stored->entity(QStringLiteral("Transaction"))->relationship(QStringLiteral("tags"))->toMany);

    const QByteArray before = fileHash(storePath());
    Error error;
    auto coordinator = std::make_shared<PersistentStoreCoordinator>(v1);
    // Keeps the address, not a copy, because the later check asks whether the coordinator still
    // holds the very same schema object after the store was added. An equal but rebuilt schema
    // would fail it.
    const StoreSchema *schema = &coordinator->schema();
    ASSERT_TRUE(coordinator->addPersistentStore(storePath(), &error)) << error.localizedDescription().toStdString();
    EXPECT_TRUE(coordinator->upgradedFromVersionIdentifier().isEmpty());
    EXPECT_EQ(&coordinator->schema(), schema) << "a store laid out as new keeps the coordinator's schema";
    EXPECT_EQ(packageFiles().filter(QStringLiteral(".backup")), QStringList());
    // The coordinator is released before the hash is taken, so anything written while closing the
    // store would count as a change as well.
    coordinator.reset();
    EXPECT_EQ(fileHash(storePath()), before);
}

TEST_F(StoreUpgradeTest, AStoreWithoutADescriptionHasItRebuiltFromItsFile)
{
    writeV1(12);
    const QVariantMap recorded = readMetadata(storePath());
    const auto expected = StoreDescription::fromPropertyList(recorded.value(QLatin1String(kStoreModelDescriptionKey)));
    ASSERT_TRUE(expected);
    SqliteConnection c;
    Error error;
    ASSERT_TRUE(c.open(storePath(), SqliteConnection::Mode::ReadOnly, &error));
    // Only the map loses its description; the file stays as it is and is open for reading only.
    // Rebuilding has to work from the tables, the remaining metadata and the model passed in.
    QVariantMap withoutDescription = recorded;
    withoutDescription.remove(QLatin1String(kStoreModelDescriptionKey));
    const auto rebuilt = StoreUpgrade::rebuildDescription(c, withoutDescription, *v1, &error);
    ASSERT_TRUE(rebuilt) << error.localizedDescription().toStdString();
    EXPECT_EQ(*rebuilt, *expected);

    // Against a later model, what the file lacks is left out and what the
    // later model dropped is found again from the stored hashes.
    const auto later = makeModel({}, [](ObjectModel &m) {
        // Neither attribute exists in the file. If the rebuilt description simply followed the
        // model it was given, it would list Tag.color and PrimaryAccount.number, and an upgrade
        // would not know that these columns still have to be added.
        entity(m, "Tag").addAttribute(QStringLiteral("color"), T::String);
        entity(m, "PrimaryAccount").addAttribute(QStringLiteral("number"), T::String);
    });
    const auto fromLater = StoreUpgrade::rebuildDescription(c, withoutDescription, *later, &error);
    ASSERT_TRUE(fromLater) << error.localizedDescription().toStdString();
    EXPECT_EQ(fromLater->versionIdentifier, expected->versionIdentifier);
    EXPECT_EQ(*fromLater, *expected);
}

TEST_F(StoreUpgradeTest, AnAdditiveChangeUpgradesOnACopyAndKeepsEveryRowAndTheOriginal)
{
    const Content written = writeV1(40);
    // Taken before the upgrade and compared with the backup afterwards: the old store has to
    // survive byte for byte, not just with equal rows.
    const QByteArray original = fileHash(storePath());
    // The new model has to name the old identifier as an earlier version. Without it, a store that
    // carries a description counts as saved by a newer version and is refused, as the end of the
    // refusal test shows.
    const auto v2 = makeAdditiveModel({v1->versionIdentifier()});
    ASSERT_NE(v2->versionIdentifier(), v1->versionIdentifier());

    Error error;
    auto coordinator = open(v2, &error);
    ASSERT_TRUE(coordinator) << error.localizedDescription().toStdString();
    EXPECT_EQ(coordinator->upgradedFromVersionIdentifier(), v1->versionIdentifier());
    const QString backup = StoreUpgrade::backupPath(storePath(), v1->versionIdentifier());
    EXPECT_EQ(QFileInfo(backup).fileName(), QStringLiteral("accountsData.mirvo.%1.backup").arg(v1->versionIdentifier()));
    EXPECT_EQ(fileHash(backup), original);
    EXPECT_FALSE(QFileInfo::exists(StoreUpgrade::workingCopyPath(storePath())));
    EXPECT_EQ(readMetadata(storePath()).value(QLatin1String(kStoreModelVersionIdentifierKey)).toString(),
              v2->versionIdentifier());

    {
        ManagedObjectContext ctx(coordinator);
        // Entity codes kept their meaning although every model index moved.
        EXPECT_EQ(contentOf(ctx), written);
        Error fetchError;
        FetchRequest lines(QStringLiteral("LineItem"));
        const auto items = ctx.executeFetchRequest(lines, &fetchError);
        // 40 transactions with two line items each. These rows were all written before the new
        // attributes existed, so any of them can show what the upgrade filled in: the defaults for
        // reconciled and rate, and null for note, which has none.
        ASSERT_EQ(items.size(), 80);
        EXPECT_TRUE(items.front()->boolValue(QStringLiteral("reconciled")));
        EXPECT_EQ(items.front()->decimalValue(QStringLiteral("rate")), Decimal(1));
        EXPECT_TRUE(items.front()->stringValue(QStringLiteral("note")).isNull());

        // What is new is written and read back.
        ManagedObject *report = ctx.insertNewObject(QStringLiteral("Report"));
        report->setStringValue(QStringLiteral("title"), QStringLiteral("Spending"));
        FetchRequest accounts(QStringLiteral("Account"));
        // Fetched before the SmartAccount is inserted, so the report gets just Checking and Food.
        // That is the count of two expected after reopening.
        const auto all = ctx.executeFetchRequest(accounts, &fetchError);
        report->setToMany(report->entity()->propertyNamed(QStringLiteral("accounts")), {all.begin(), all.end()});
        ManagedObject *smart = ctx.insertNewObject(QStringLiteral("SmartAccount"));
        // The name attribute is declared two levels up, on Account. Setting it on a SmartAccount
        // checks that an entity added by the upgrade takes part in the existing inheritance.
        smart->setStringValue(QStringLiteral("name"), QStringLiteral("Big"));
        FetchRequest tags(QStringLiteral("Tag"));
        items.front()->setToOne(QStringLiteral("tag"), ctx.executeFetchRequest(tags, &fetchError).front());
        items.front()->setStringValue(QStringLiteral("note"), QStringLiteral("checked"));
        ASSERT_TRUE(ctx.save(&fetchError)) << fetchError.localizedDescription().toStdString();
    }
    // The context ended with the block above, and this drops the test's own hold on the
    // coordinator. The next open therefore reads what reached the file rather than objects still
    // in memory.
    coordinator.reset();

    // The next open needs nothing more, and sees it all.
    coordinator = open(v2, &error);
    ASSERT_TRUE(coordinator) << error.localizedDescription().toStdString();
    EXPECT_TRUE(coordinator->upgradedFromVersionIdentifier().isEmpty());
    ManagedObjectContext ctx(coordinator);
    Error fetchError;
    FetchRequest reports(QStringLiteral("Report"));
    const auto found = ctx.executeFetchRequest(reports, &fetchError);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.front()->toMany(QStringLiteral("accounts")).size(), 2);
    FetchRequest smart(QStringLiteral("SmartAccount"));
    EXPECT_EQ(ctx.executeFetchRequest(smart, &fetchError).size(), 1);
    FetchRequest noted(QStringLiteral("LineItem"));
    // Filters on a column that the upgrade added. Just one row was given the note, so a single
    // match shows both that the value was stored and that other rows did not receive it.
    noted.predicate = Predicate::parse(QStringLiteral("note == 'checked'"));
    const auto notedItems = ctx.executeFetchRequest(noted, &fetchError);
    ASSERT_EQ(notedItems.size(), 1);
    EXPECT_EQ(notedItems.front()->toOne(QStringLiteral("tag"))->stringValue(QStringLiteral("name")), QStringLiteral("holiday"));

    // The upgraded file is laid out as a new store of v2 would be, but for
    // its own names and codes, so the next upgrade starts from it alone.
    SqliteConnection c;
    ASSERT_TRUE(c.open(storePath(), SqliteConnection::Mode::ReadOnly, &error));
    const auto physical = PhysicalSchema::read(c, &error);
    ASSERT_TRUE(physical);
    // The comparison store gets a folder of its own, so it is created new from the second model
    // and no file of the upgraded package is involved.
    QTemporaryDir freshDir;
    const QString freshPath = freshDir.filePath(QStringLiteral("fresh.mirvo"));
    ASSERT_TRUE(std::make_shared<PersistentStoreCoordinator>(v2)->addPersistentStore(freshPath, &error));
    SqliteConnection f;
    ASSERT_TRUE(f.open(freshPath, SqliteConnection::Mode::ReadOnly, &error));
    const auto fresh = PhysicalSchema::read(f, &error);
    ASSERT_TRUE(fresh);
    // The equal counts matter as much as the loop. The loop finds indexes that are missing or
    // differ, since an absent key gives an empty string, while the count rules out leftover
    // indexes that a new store would not have.
    EXPECT_EQ(QStringList(physical->indexSql.keys()).size(), QStringList(fresh->indexSql.keys()).size());
    for (auto it = fresh->indexSql.cbegin(); it != fresh->indexSql.cend(); ++it)
        EXPECT_EQ(physical->indexSql.value(it.key()), it.value()) << it.key().toStdString();
}

TEST_F(StoreUpgradeTest, AStoreTwoVersionsOldUpgradesInOneStep)
{
    const Content written = writeV1(10);
    // This model is never opened. It lends its identifier to the third model's list, as a real
    // middle version would, and the store goes from the first shape straight to the third.
    const auto v2 = makeModel({}, [](ObjectModel &m) { entity(m, "Tag").addAttribute(QStringLiteral("color"), T::String); },
                              {v1->versionIdentifier()});
    const auto v3 = makeModel(
        {},
        [](ObjectModel &m) {
            entity(m, "Tag").addAttribute(QStringLiteral("color"), T::String);
            entity(m, "Transaction").addAttribute(QStringLiteral("cleared"), T::Boolean).setDefaultValue(false);
        },
        {v1->versionIdentifier(), v2->versionIdentifier()});
    Error error;
    auto coordinator = open(v3, &error);
    ASSERT_TRUE(coordinator) << error.localizedDescription().toStdString();
    EXPECT_EQ(coordinator->upgradedFromVersionIdentifier(), v1->versionIdentifier());
    // One backup, that of the first version, means that no store of the middle version was made on
    // the way.
    EXPECT_EQ(packageFiles().filter(QStringLiteral(".backup")).size(), 1);
    ManagedObjectContext ctx(coordinator);
    EXPECT_EQ(contentOf(ctx), written);
}

TEST_F(StoreUpgradeTest, AStoreOfBeforeDescriptionsUpgradesFromItsRebuiltDescription)
{
    const Content written = writeV1(25);
    forgetDescription(storePath(), QStringLiteral("upgrade-1"));
    const auto v2 = makeAdditiveModel({}); // knows no earlier described version: the store has none
    Error error;
    auto coordinator = open(v2, &error);
    ASSERT_TRUE(coordinator) << error.localizedDescription().toStdString();
    // Named by the description the file gave back, which is v1's.
    EXPECT_EQ(coordinator->upgradedFromVersionIdentifier(), v1->versionIdentifier());
    ManagedObjectContext ctx(coordinator);
    EXPECT_EQ(contentOf(ctx), written);
}

TEST_F(StoreUpgradeTest, WhatAnUpgradeCannotDoIsRefusedAndTheFileStaysAsItWas)
{
    writeV1(5);
    const QString v1id = v1->versionIdentifier();
    struct Refusal
    {
        const char *name;
        std::shared_ptr<const ObjectModel> model;
        int code;
        QString entity;
        QString key;
    };
    // The base model with one declaration replaced.
    auto variant = [&](const QString &entityName, const QString &property, const std::function<void(EntityDescription &)> &declare) {
        // Rebuilds the base model property by property, since a finalized model is not changed
        // afterwards. It names the first version as an earlier one, so that the open gets past the
        // version check and is refused for the changed property itself.
        auto model = std::make_shared<ObjectModel>();
        model->setVersionName(QStringLiteral("upgrade"));
        model->setEarlierVersionIdentifiers({v1id});
        const auto base = makeModel();
        for (const auto &e : base->entities()) {
            EntityDescription &copy = model->addEntity(e->name());
            copy.setParent(e->parentName()).setAbstract(e->isAbstract());
            for (const QStringList &index : e->indexes())
                copy.addIndex(index);
            for (const PropertyDescription *p : e->properties()) {
                // The property list of a subentity also holds what it inherits. Copying those
                // would declare them twice: name, for instance, belongs to Account and must not be
                // added again to PrimaryAccount and Category.
                if (p->entity() != e.get())
                    continue;
                // Leaves out the old declaration so that `declare` can add another under the same
                // name. With an empty property name nothing matches, and the case becomes a pure
                // addition, as with Transaction.number.
                if (e->name() == entityName && p->name() == property)
                    continue;
                if (p->isAttribute())
                    copy.addAttribute(p->name(), p->attributeType())
                        .setDefaultValue(p->defaultValue())
                        .setIndexed(p->isIndexed())
                        .setOptional(p->isOptional());
                else
                    copy.addRelationship(p->name(), p->destinationEntity()->name(),
                                         p->inverseRelationship() ? p->inverseRelationship()->name() : QString(), p->isToMany())
                        .setMirroredKeys(p->mirroredKeys())
                        .setOrdered(p->isOrdered());
            }
            if (e->name() == entityName)
                declare(copy);
        }
        Error error;
        EXPECT_TRUE(model->finalize(&error)) << error.localizedDescription().toStdString();
        return model;
    };
    const std::vector<Refusal> refusals = {
        {"changed type", variant(QStringLiteral("LineItem"), QStringLiteral("memo"),
                                 [](EntityDescription &e) { e.addAttribute(QStringLiteral("memo"), T::Integer32); }),
         StoreIncompatibleVersionHash, QStringLiteral("LineItem"), QStringLiteral("memo")},
        {"new required attribute without a default",
         variant(QStringLiteral("Transaction"), QString(),
                 [](EntityDescription &e) { e.addAttribute(QStringLiteral("number"), T::Integer64).setOptional(false); }),
         StoreIncompatibleVersionHash, QStringLiteral("Transaction"), QStringLiteral("number")},
        {"attribute became a relationship",
         variant(QStringLiteral("Transaction"), QStringLiteral("title"),
                 [](EntityDescription &e) { e.addRelationship(QStringLiteral("title"), QStringLiteral("Tag"), QString(), false); }),
         StoreIncompatibleVersionHash, QStringLiteral("Transaction"), QStringLiteral("title")},
        {"to-many became ordered", variant(QStringLiteral("Transaction"), QStringLiteral("lineItems"), [](EntityDescription &e) {
             e.addRelationship(QStringLiteral("lineItems"), QStringLiteral("LineItem"), QStringLiteral("transaction"), true)
                 .setOrdered(true);
         }),
         StoreIncompatibleVersionHash, QStringLiteral("Transaction"), QStringLiteral("lineItems")},
        {"to-one leads elsewhere", variant(QStringLiteral("Transaction"), QStringLiteral("payee"), [](EntityDescription &e) {
             e.addRelationship(QStringLiteral("payee"), QStringLiteral("Account"), QString(), false);
         }),
         StoreIncompatibleVersionHash, QStringLiteral("Transaction"), QStringLiteral("payee")},
    };
    auto expectRefused = [&](const Refusal &r) {
        SCOPED_TRACE(r.name);
        // The state is recorded anew for each case. All refusals run against the same store file,
        // one after another, which works only because a refused open leaves that file unchanged.
        const QStringList filesBefore = packageFiles();
        const QByteArray before = fileHash(storePath());
        Error error;
        auto coordinator = open(r.model, &error);
        EXPECT_FALSE(coordinator);
        EXPECT_EQ(error.domain(), QLatin1String(kStoreErrorDomain));
        EXPECT_EQ(error.code(), r.code) << error.localizedDescription().toStdString();
        // The two kinds of refusal report differently. A newer store gets one fixed sentence and
        // no property is checked, while an incompatible change has to name its place both in the
        // error's user info and in the text, for example LineItem.memo.
        if (r.code == StoreNewerVersion) {
            EXPECT_EQ(error.localizedDescription(), QStringLiteral("This document was saved by a newer version of Mirvo."));
        } else {
            EXPECT_EQ(error.userInfo().value(QLatin1String(kStoreErrorEntityKey)).toString(), r.entity);
            EXPECT_EQ(error.userInfo().value(QLatin1String(kStoreErrorKeyKey)).toString(), r.key);
            EXPECT_TRUE(error.localizedDescription().contains(r.entity + QLatin1Char('.') + r.key));
            EXPECT_TRUE(error.localizedDescription().contains(QLatin1String("migration of older documents")));
        }
        EXPECT_EQ(fileHash(storePath()), before);
        // An unchanged file list means that the refusal left no backup, working copy or log in the
        // folder.
        EXPECT_EQ(packageFiles(), filesBefore);
    };
    for (const Refusal &r : refusals)
        expectRefused(r);

    // A store of a model the opening one does not know is of a newer one,
    // even where the difference alone would be an upgrade.
    const auto later = makeModel({}, [](ObjectModel &m) { entity(m, "Tag").addAttribute(QStringLiteral("color"), T::String); },
                                 {v1id});
    {
        // Opening with the later model upgrades the store on disk, and from here on the file
        // carries that model's identifier. The checkpoint puts the new tag into the main file
        // before the hashes of the next two refusals are taken.
        Error error;
        auto coordinator = open(later, &error);
        ASSERT_TRUE(coordinator) << error.localizedDescription().toStdString();
        ManagedObjectContext ctx(coordinator);
        ctx.insertNewObject(QStringLiteral("Tag"))->setStringValue(QStringLiteral("color"), QStringLiteral("red"));
        ASSERT_TRUE(ctx.save(&error));
        ASSERT_TRUE(coordinator->checkpoint(&error));
    }
    // The first model lists no earlier versions and has a different identifier, so it cannot place
    // this store. Entity and key stay empty because the refusal concerns the whole store and not
    // one property.
    expectRefused({"store of a newer model", v1, StoreNewerVersion, QString(), QString()});
    expectRefused({"store of an unknown model", makeModel({}, {}, {}), StoreNewerVersion, QString(), QString()});
}

TEST_F(StoreUpgradeTest, AHalfMadeCopyOfAKilledUpgradeIsRemovedAndTheUpgradeRunsAgain)
{
    const Content written = writeV1(8);
    {
        // The leftover is filled with bytes that are no SQLite database, so an upgrade that tried
        // to go on with it would fail. The inner block closes both files, which writes their bytes
        // out before the store is opened.
        QFile stale(StoreUpgrade::workingCopyPath(storePath()));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write(QByteArray(8192, '\x17'));
        // A leftover log matters as much as the copy. SQLite finds a write-ahead log by the
        // database's file name, so a stale one would be paired with the new working copy.
        QFile staleLog(StoreUpgrade::workingCopyPath(storePath()) + QStringLiteral("-wal"));
        ASSERT_TRUE(staleLog.open(QIODevice::WriteOnly));
        staleLog.write(QByteArray(100, '\x01'));
    }
    const auto v2 = makeAdditiveModel({v1->versionIdentifier()});
    Error error;
    auto coordinator = open(v2, &error);
    ASSERT_TRUE(coordinator) << error.localizedDescription().toStdString();
    ManagedObjectContext ctx(coordinator);
    EXPECT_EQ(contentOf(ctx), written);
    // The filter matches part of a name, so it covers the working copy and its log alike.
    EXPECT_EQ(packageFiles().filter(QStringLiteral(".upgrading")), QStringList());
}
