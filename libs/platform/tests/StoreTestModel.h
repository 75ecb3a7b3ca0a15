/*
 * Builds an object model in code, opens a store on it in a temporary folder, and inserts linked
 * accounts, transactions and line items for tests. SetUp opens the coordinator before a test's
 * body runs; the test then makes its own contexts on it and hands them to the inserting helpers.
 * Those helpers never save, so what they insert stays in the context until the test saves it. Line
 * items are made as a class that counts its hooks and checks memos, so tests can see when the
 * store calls into an object.
 */
#pragma once

// A small model shaped like the accounts model, shared by the store tests.

#include "store/ManagedObject.h"
#include "store/ManagedObjectContext.h"
#include "store/ObjectModel.h"
#include "store/PersistentStoreCoordinator.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace mirvo::storetest {

// A line item class with the hooks the tests watch.
class TestLineItem : public ManagedObject
{
public:
    // The counts belong to one object and only grow, so a test that wants the effect of one step
    // compares before and after it.
    int inserts = 0;
    int fetches = 0;
    int saves = 0;
    void awakeFromInsert() override { ++inserts; }
    void awakeFromFetch() override { ++fetches; }
    void willSave() override { ++saves; }
    // Memos are kept trimmed; "forbidden" is refused.
    bool validateValue(const QString &key, QVariant &value, Error *error) override
    {
        // Only a value that holds a string is looked at. The comparison is made on the text as
        // given, before the trimming below.
        if (key == QLatin1String("memo") && value.typeId() == QMetaType::QString) {
            if (value.toString() == QLatin1String("forbidden")) {
                setError(error, Error(QStringLiteral("Test"), 7, QStringLiteral("no")));
                return false;
            }
            // The value is passed by reference, so the trimmed text replaces what the caller gave:
            // " rent " goes on as "rent".
            value = value.toString().trimmed();
        }
        return true;
    }
    // Only memos have a validator: saves skip the other attributes.
    bool validatesValue(const PropertyDescription *attribute) const override
    {
        // Has to agree with validateValue: a rule added there for another key does nothing during
        // saves until that key is named here.
        return attribute->name() == QLatin1String("memo");
    }
};

// version 2 adds Tag.color, which changes Tag's hash only.
inline std::shared_ptr<const ObjectModel> makeTestModel(int version = 1)
{
    auto model = std::make_shared<ObjectModel>();
    model->setVersionName(QStringLiteral("test"));
    // Builds a whole version 1 model just to take its identifier. The inner call has version 1 and
    // skips this branch, so the recursion is one level deep.
    if (version >= 2)
        model->setEarlierVersionIdentifiers({makeTestModel(1)->versionIdentifier()});

    // Entities are named by string, so a relationship may point to one that is added further down,
    // as lineItems does here. The references are kept while more entities are added: transaction
    // and tag are both used again near the end.
    auto &account = model->addEntity(QStringLiteral("Account")).setAbstract(true);
    // Not optional, so each account or category a test inserts needs a name before it is saved.
    account.addAttribute(QStringLiteral("name"), AttributeType::String).setOptional(false);
    account.addAttribute(QStringLiteral("uniqueID"), AttributeType::String).setIndexed(true);
    account.addAttribute(QStringLiteral("creationTime"), AttributeType::Date);
    account.addAttribute(QStringLiteral("hidden"), AttributeType::Boolean);
    account.addAttribute(QStringLiteral("index"), AttributeType::Integer64);
    // The two ends name each other as inverse; the last argument is false for a to-one and true
    // for a to-many. Both ends lie in the same entity, which makes the accounts a tree.
    account.addRelationship(QStringLiteral("parentAccount"), QStringLiteral("Account"), QStringLiteral("childAccounts"), false);
    account.addRelationship(QStringLiteral("childAccounts"), QStringLiteral("Account"), QStringLiteral("parentAccount"), true);
    account.addRelationship(QStringLiteral("lineItems"), QStringLiteral("LineItem"), QStringLiteral("account"), true)
        .setDeleteRule(DeleteRule::Deny);

    auto &primary = model->addEntity(QStringLiteral("PrimaryAccount")).setParent(QStringLiteral("Account"));
    primary.addAttribute(QStringLiteral("type"), AttributeType::Integer32);
    primary.addAttribute(QStringLiteral("totalBalance"), AttributeType::Decimal).setDefaultValue(QVariant::fromValue(Decimal(0)));
    model->addEntity(QStringLiteral("GroupAccount")).setParent(QStringLiteral("PrimaryAccount"));
    model->addEntity(QStringLiteral("SmartAccount"))
        .setParent(QStringLiteral("PrimaryAccount"))
        .addAttribute(QStringLiteral("predicateData"), AttributeType::Binary);
    auto &category = model->addEntity(QStringLiteral("Category")).setParent(QStringLiteral("Account"));
    category.addAttribute(QStringLiteral("debit"), AttributeType::Boolean);
    category.addAttribute(QStringLiteral("rate"), AttributeType::Double);

    auto &transaction = model->addEntity(QStringLiteral("Transaction"));
    // Required, which is why transactionIn sets the date right after inserting.
    transaction.addAttribute(QStringLiteral("date"), AttributeType::Date).setOptional(false);
    transaction.addAttribute(QStringLiteral("title"), AttributeType::String);
    transaction.addAttribute(QStringLiteral("uniqueID"), AttributeType::String).setIndexed(true);
    transaction.addAttribute(QStringLiteral("checkNumber"), AttributeType::Integer16);
    // Cascade takes the line items along when their transaction is deleted; the undo tests count
    // on both going and both coming back.
    transaction.addRelationship(QStringLiteral("lineItems"), QStringLiteral("LineItem"), QStringLiteral("transaction"), true)
        .setDeleteRule(DeleteRule::Cascade);
    transaction.addRelationship(QStringLiteral("tags"), QStringLiteral("Tag"), QStringLiteral("transactions"), true);

    auto &lineItem = model->addEntity(QStringLiteral("LineItem"));
    // An item whose amount was never set reads as 0 and not as nil.
    lineItem.addAttribute(QStringLiteral("amount"), AttributeType::Decimal).setDefaultValue(QVariant::fromValue(Decimal(0)));
    lineItem.addAttribute(QStringLiteral("memo"), AttributeType::String);
    lineItem.addAttribute(QStringLiteral("cleared"), AttributeType::Boolean);
    lineItem.addAttribute(QStringLiteral("intraDaySortIndex"), AttributeType::Integer32);
    lineItem.addAttribute(QStringLiteral("uniqueID"), AttributeType::String).setIndexed(true);
    lineItem.addAttribute(QStringLiteral("creationTime"), AttributeType::Date);
    // Transient, so it has no column: a saved row cannot be read or sorted by it, and setting it
    // leaves neither an unsaved change nor an undo step.
    lineItem.addAttribute(QStringLiteral("runningCache"), AttributeType::Decimal).setTransient(true);
    // The mirrored date is the one that the index and the sort by transaction.date reach across
    // this to-one.
    lineItem.addRelationship(QStringLiteral("transaction"), QStringLiteral("Transaction"), QStringLiteral("lineItems"), false)
        .setMirroredKeys({QStringLiteral("date")});
    lineItem.addRelationship(QStringLiteral("account"), QStringLiteral("Account"), QStringLiteral("lineItems"), false);
    // accountAmount and transactionDate are not attributes of the entity. The calls only state
    // which stored paths such derived keys depend on.
    lineItem.setKeyPathsForValuesAffecting(QStringLiteral("accountAmount"), {QStringLiteral("amount")});
    lineItem.setKeyPathsForValuesAffecting(QStringLiteral("transactionDate"), {QStringLiteral("transaction.date")});
    // The account comes first and the rest follow the order of an account's register: date, index
    // within the day, creation time. One account's items thus lie together in that order.
    lineItem.addIndex({QStringLiteral("account"), QStringLiteral("transaction.date"), QStringLiteral("intraDaySortIndex"),
                       QStringLiteral("creationTime")});

    auto &tag = model->addEntity(QStringLiteral("Tag"));
    tag.addAttribute(QStringLiteral("name"), AttributeType::String);
    if (version >= 2)
        tag.addAttribute(QStringLiteral("color"), AttributeType::String);
    tag.addRelationship(QStringLiteral("transactions"), QStringLiteral("Transaction"), QStringLiteral("tags"), true);

    // Ordered relationships: attachments of a transaction, and tickets and
    // tags that keep each other in order (a many-to-many ordered both ways).
    transaction.addRelationship(QStringLiteral("attachments"), QStringLiteral("Attachment"), QStringLiteral("transaction"), true)
        .setOrdered(true)
        .setDeleteRule(DeleteRule::Cascade);
    auto &attachment = model->addEntity(QStringLiteral("Attachment"));
    attachment.addAttribute(QStringLiteral("name"), AttributeType::String);
    attachment.addRelationship(QStringLiteral("transaction"), QStringLiteral("Transaction"), QStringLiteral("attachments"), false);
    auto &ticket = model->addEntity(QStringLiteral("Ticket"));
    ticket.addAttribute(QStringLiteral("name"), AttributeType::String);
    ticket.addRelationship(QStringLiteral("tags"), QStringLiteral("Tag"), QStringLiteral("tickets"), true).setOrdered(true);
    tag.addRelationship(QStringLiteral("tickets"), QStringLiteral("Ticket"), QStringLiteral("tags"), true).setOrdered(true);

    // Line items are made by this factory, so a test may cast one to TestLineItem. No other entity
    // has a class registered here.
    model->registerClass(QStringLiteral("LineItem"), [] { return std::make_unique<TestLineItem>(); });
    Error error;
    // Runs last, when each entity and both ends of each relationship have been declared. It is an
    // EXPECT because gtest allows ASSERT only in functions that return void, so a failure is
    // recorded and the model is still returned.
    EXPECT_TRUE(model->finalize(&error)) << error.localizedDescription().toStdString();
    return model;
}

inline QDateTime day(int d, int h = 12)
{
    // Counts from 1 January 2012: day(3) is 4 January at noon and day(40) is 10 February. UTC
    // keeps the milliseconds the same whatever the machine's time zone.
    return QDateTime(QDate(2012, 1, 1).addDays(d), QTime(h, 0), Qt::UTC);
}

// A temporary folder with one store in it.
struct StoreFixture : public ::testing::Test
{
    // Declared before the coordinator and so destroyed after it: the folder is removed once the
    // fixture has let go of its store.
    QTemporaryDir dir;
    std::shared_ptr<const ObjectModel> model = makeTestModel();
    std::shared_ptr<PersistentStoreCoordinator> coordinator;

    // The same name gives the same file within a test, so path() can be opened again by a second
    // coordinator.
    QString path(const QString &name = QStringLiteral("accountsData.mirvo")) const { return dir.filePath(name); }

    std::shared_ptr<PersistentStoreCoordinator> open(const QString &file, std::shared_ptr<const ObjectModel> m = {})
    {
        // Without a model of its own, a call uses the fixture's. Passing another one, such as
        // makeTestModel(2), opens the file under that version.
        auto c = std::make_shared<PersistentStoreCoordinator>(m ? m : model);
        Error error;
        EXPECT_TRUE(c->addPersistentStore(file, &error)) << error.localizedDescription().toStdString();
        return c;
    }
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test's body from running, so no test goes on without
        // a folder.
        ASSERT_TRUE(dir.isValid());
        coordinator = open(path());
    }

    // An account, a category, and a transaction of two line items between them.
    struct Booking
    {
        // These point to objects of the context given to book and are of use only while it lives.
        // from is the account's item and to the category's.
        ManagedObject *account = nullptr;
        ManagedObject *category = nullptr;
        ManagedObject *transaction = nullptr;
        ManagedObject *from = nullptr;
        ManagedObject *to = nullptr;
    };
    static ManagedObject *transactionIn(ManagedObjectContext &ctx, ManagedObject *account, ManagedObject *category,
                                        const QDateTime &date, int cents, int intraDay = 0)
    {
        ManagedObject *t = ctx.insertNewObject(QStringLiteral("Transaction"));
        t->setDateValue(QStringLiteral("date"), date);
        ManagedObject *a = ctx.insertNewObject(QStringLiteral("LineItem"));
        // Both numbers become Decimal before the division, so nothing is cut off as in integer
        // division: -99 gives -0.99.
        a->setDecimalValue(QStringLiteral("amount"), Decimal(cents) / Decimal(100));
        // Only the account's item gets an index; the category's keeps nil.
        a->setIntegerValue(QStringLiteral("intraDaySortIndex"), intraDay);
        a->setToOne(QStringLiteral("account"), account);
        // Setting the to-one also fills the transaction's lineItems, without a save. The account's
        // item is linked first, and callers rely on finding it at index 0.
        a->setToOne(QStringLiteral("transaction"), t);
        ManagedObject *b = ctx.insertNewObject(QStringLiteral("LineItem"));
        // The opposite amount, so the two items of a transaction add up to zero.
        b->setDecimalValue(QStringLiteral("amount"), Decimal(-cents) / Decimal(100));
        b->setToOne(QStringLiteral("account"), category);
        b->setToOne(QStringLiteral("transaction"), t);
        return t;
    }
    static Booking book(ManagedObjectContext &ctx)
    {
        Booking b;
        b.account = ctx.insertNewObject(QStringLiteral("PrimaryAccount"));
        b.account->setStringValue(QStringLiteral("name"), QStringLiteral("Checking"));
        b.category = ctx.insertNewObject(QStringLiteral("Category"));
        b.category->setStringValue(QStringLiteral("name"), QStringLiteral("Food"));
        b.transaction = transactionIn(ctx, b.account, b.category, day(3), 1250);
        const auto &items = b.transaction->toMany(QStringLiteral("lineItems"));
        b.from = items[0];
        b.to = items[1];
        return b;
    }
};

inline QStringList memosOf(const QList<ManagedObject *> &objects)
{
    // One entry for each object, in the order given. Qt's == treats a null and an empty string as
    // equal, so comparing such lists does not tell a nil memo from an empty one.
    QStringList out;
    for (ManagedObject *o : objects)
        out.append(o->stringValue(QStringLiteral("memo")));
    return out;
}

} // namespace mirvo::storetest
