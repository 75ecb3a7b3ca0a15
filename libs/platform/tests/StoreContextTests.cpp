// Objects, relationships, fetches, saves, merges and notifications.

#include "StoreTestModel.h"
#include "QtTestSupport.h"

#include "store/SqliteConnection.h"
#include "store/StoreError.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <sqlite3.h>

#include <optional>
#include <thread>

using namespace mirvo;
using namespace mirvo::storetest;

namespace {

const QString kAmount = QStringLiteral("amount");
const QString kMemo = QStringLiteral("memo");
const QString kAccount = QStringLiteral("account");
const QString kLineItems = QStringLiteral("lineItems");
const QString kTransaction = QStringLiteral("transaction");
const QString kDate = QStringLiteral("date");
const QString kName = QStringLiteral("name");

QList<ManagedObject *> fetch(ManagedObjectContext &ctx, const QString &entity, const QString &predicate = QString(),
                             const QVariantList &args = {}, QList<SortDescriptor> sorts = {})
{
    FetchRequest r(entity, predicate.isEmpty() ? Predicate() : Predicate::parse(predicate, args), std::move(sorts));
    Error error;
    QList<ManagedObject *> result = ctx.executeFetchRequest(r, &error);
    EXPECT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
    return result;
}

QVariant ref(ManagedObject *o)
{
    return QVariant::fromValue(ObjectReference(o));
}

} // namespace

using StoreContext = StoreFixture;

TEST_F(StoreContext, InsertSaveAndFindAgain)
{
    ManagedObjectContext ctx(coordinator);
    EXPECT_FALSE(ctx.hasChanges());
    Booking b = book(ctx);
    auto *item = dynamic_cast<TestLineItem *>(b.from);
    ASSERT_NE(item, nullptr); // the registered class
    EXPECT_EQ(item->inserts, 1);
    EXPECT_TRUE(item->isInserted());
    EXPECT_TRUE(item->objectID().isTemporaryID());
    EXPECT_EQ(item->decimalValue(kAmount), Decimal::fromString(u"12.5"));
    EXPECT_TRUE(ctx.hasChanges());
    Error error;
    ASSERT_TRUE(ctx.save(&error)) << error.localizedDescription().toStdString();
    EXPECT_EQ(item->saves, 1);
    EXPECT_FALSE(ctx.hasChanges());
    EXPECT_FALSE(item->isInserted());
    const ObjectID id = item->objectID();
    EXPECT_FALSE(id.isTemporaryID());
    EXPECT_EQ(ctx.objectRegisteredForID(id), item);

    // Another context gets a fault without a query, loaded on first use.
    ManagedObjectContext other(coordinator);
    auto *fault = dynamic_cast<TestLineItem *>(other.objectWithID(id));
    ASSERT_NE(fault, nullptr);
    EXPECT_TRUE(fault->isFault());
    EXPECT_EQ(fault->fetches, 0);
    EXPECT_EQ(fault->decimalValue(kAmount), Decimal::fromString(u"12.5"));
    EXPECT_EQ(fault->fetches, 1);
    EXPECT_EQ(fault->toOne(kAccount)->stringValue(kName), QStringLiteral("Checking"));
    EXPECT_EQ(fault->toOne(kAccount)->entity()->name(), QStringLiteral("PrimaryAccount"));

    // Change and delete, then look again from a fresh context.
    item->setStringValue(kMemo, QStringLiteral("  lunch  "));
    EXPECT_TRUE(item->isUpdated());
    EXPECT_EQ(item->changedKeys(), QStringList{kMemo});
    EXPECT_EQ(item->committedValue(item->property(kMemo)), QVariant());
    ctx.deleteObject(b.to);
    EXPECT_TRUE(b.to->isDeleted());
    ASSERT_TRUE(ctx.save(&error)) << error.localizedDescription().toStdString();
    EXPECT_EQ(item->stringValue(kMemo), QStringLiteral("lunch")); // validation trimmed it

    ManagedObjectContext third(coordinator);
    EXPECT_EQ(third.existingObjectWithID(id, &error)->stringValue(kMemo), QStringLiteral("lunch"));
    EXPECT_EQ(third.existingObjectWithID(b.to->objectID(), &error), nullptr);
    EXPECT_EQ(error.code(), StoreObjectNotFound);
    EXPECT_EQ(fetch(third, QStringLiteral("LineItem")).size(), 1);
    Error idError;
    EXPECT_TRUE(coordinator->managedObjectIDForURIRepresentation(QStringLiteral("x-mirvo://other/LineItem/p1"), &idError).isNull());
    EXPECT_EQ(idError.code(), StoreObjectInvalidID);
}

TEST_F(StoreContext, EachTextColumnIsEncodedOnItsOwn)
{
    // Half a surrogate pair becomes a replacement character within its own
    // column; it never pairs up with the start of the next one.
    const QString broken = QStringLiteral("A") + QChar(0xD800);
    ManagedObjectContext ctx(coordinator);
    ManagedObject *account = ctx.insertNewObject(QStringLiteral("PrimaryAccount"));
    account->setStringValue(kName, broken);
    account->setStringValue(QStringLiteral("uniqueID"), QString(QChar(0xDC00)) + QStringLiteral("B"));
    Error error;
    ASSERT_TRUE(ctx.save(&error)) << error.localizedDescription().toStdString();

    ManagedObjectContext other(coordinator);
    ManagedObject *again = other.objectWithID(account->objectID());
    EXPECT_EQ(again->stringValue(kName), QStringLiteral("A") + QChar(QChar::ReplacementCharacter));
    EXPECT_EQ(again->stringValue(QStringLiteral("uniqueID")), QString(QChar(QChar::ReplacementCharacter)) + QStringLiteral("B"));
}

TEST_F(StoreContext, InversesAreKeptOnBothSides)
{
    ManagedObjectContext ctx(coordinator);
    Booking b = book(ctx);
    ManagedObject *savings = ctx.insertNewObject(QStringLiteral("PrimaryAccount"));
    savings->setStringValue(kName, QStringLiteral("Savings"));
    EXPECT_EQ(b.account->toMany(kLineItems).size(), 1u);
    b.from->setToOne(kAccount, savings);
    EXPECT_TRUE(b.account->toMany(kLineItems).empty());
    EXPECT_EQ(savings->toMany(kLineItems), std::vector<ManagedObject *>{b.from});
    savings->removeFromMany(kLineItems, b.from);
    EXPECT_EQ(b.from->toOne(kAccount), nullptr);
    b.account->addToMany(kLineItems, b.from);
    EXPECT_EQ(b.from->toOne(kAccount), b.account);

    // Many-to-many, through the join table.
    ManagedObject *tag = ctx.insertNewObject(QStringLiteral("Tag"));
    tag->setStringValue(kName, QStringLiteral("tax"));
    b.transaction->addToMany(QStringLiteral("tags"), tag);
    EXPECT_EQ(tag->toMany(QStringLiteral("transactions")), std::vector<ManagedObject *>{b.transaction});
    // Children and parents within one table.
    ManagedObject *sub = ctx.insertNewObject(QStringLiteral("Category"));
    sub->setStringValue(kName, QStringLiteral("Dining"));
    sub->setToOne(QStringLiteral("parentAccount"), b.category);
    ASSERT_TRUE(ctx.save(nullptr));

    ManagedObjectContext other(coordinator);
    ManagedObject *t = other.objectWithID(b.transaction->objectID());
    ASSERT_EQ(t->toMany(QStringLiteral("tags")).size(), 1u);
    ManagedObject *otherTag = t->toMany(QStringLiteral("tags"))[0];
    EXPECT_EQ(otherTag->stringValue(kName), QStringLiteral("tax"));
    EXPECT_EQ(otherTag->toMany(QStringLiteral("transactions")), std::vector<ManagedObject *>{t});
    ManagedObject *food = other.objectWithID(b.category->objectID());
    ASSERT_EQ(food->toMany(QStringLiteral("childAccounts")).size(), 1u);
    EXPECT_EQ(food->toMany(QStringLiteral("childAccounts"))[0]->stringValue(kName), QStringLiteral("Dining"));

    // Unsaved changes survive a to-many loading after them.
    ManagedObject *otherItem = other.objectWithID(b.from->objectID());
    ManagedObject *otherAccount = other.objectWithID(b.account->objectID());
    ManagedObject *otherSavings = other.objectWithID(savings->objectID());
    otherItem->setToOne(kAccount, otherSavings);
    EXPECT_TRUE(otherAccount->toMany(kLineItems).empty()); // loaded now, after the change
    EXPECT_EQ(otherSavings->toMany(kLineItems), std::vector<ManagedObject *>{otherItem});
    otherTag->removeFromMany(QStringLiteral("transactions"), t);
    ASSERT_TRUE(other.save(nullptr));
    ManagedObjectContext third(coordinator);
    EXPECT_TRUE(third.objectWithID(b.transaction->objectID())->toMany(QStringLiteral("tags")).empty());
    EXPECT_EQ(third.objectWithID(savings->objectID())->toMany(kLineItems).size(), 1u);
}

// A saved account's line items stay unloaded while many new ones join it,
// some leave for another account and some come back: what the set keeps
// until it loads is replayed exactly once per member, and saved so.
TEST_F(StoreContext, ManyUnsavedMembersOfAnUnloadedToManyReplayExactly)
{
    {
        ManagedObjectContext ctx(coordinator);
        Booking b = book(ctx);
        ManagedObject *savings = ctx.insertNewObject(QStringLiteral("PrimaryAccount"));
        savings->setStringValue(kName, QStringLiteral("Savings"));
        for (int i = 0; i < 20; ++i) {
            ManagedObject *tag = ctx.insertNewObject(QStringLiteral("Tag"));
            tag->setStringValue(kName, QStringLiteral("tag %1").arg(i));
        }
        ASSERT_TRUE(ctx.save(nullptr));
    }
    ManagedObjectContext ctx(coordinator);
    ManagedObject *checking = fetch(ctx, QStringLiteral("Account"), QStringLiteral("name == 'Checking'")).value(0);
    ManagedObject *savings = fetch(ctx, QStringLiteral("Account"), QStringLiteral("name == 'Savings'")).value(0);
    ManagedObject *transaction = fetch(ctx, QStringLiteral("Transaction")).value(0);
    ASSERT_TRUE(checking && savings && transaction);

    std::vector<ManagedObject *> items;
    for (int i = 0; i < 40; ++i) {
        ManagedObject *item = ctx.insertNewObject(QStringLiteral("LineItem"));
        item->setToOne(kTransaction, transaction);
        item->setToOne(kAccount, checking);
        items.push_back(item);
    }
    for (int i = 5; i < 15; ++i)
        items[size_t(i)]->setToOne(kAccount, savings);
    for (int i = 5; i < 10; ++i)
        checking->addToMany(kLineItems, items[size_t(i)]);
    checking->addToMany(kLineItems, items[0]); // a member already: nothing changes

    const QList<ManagedObject *> tags = fetch(ctx, QStringLiteral("Tag"));
    ASSERT_EQ(tags.size(), 20);
    for (ManagedObject *tag : tags)
        transaction->addToMany(QStringLiteral("tags"), tag);
    transaction->addToMany(QStringLiteral("tags"), tags[3]);
    transaction->removeFromMany(QStringLiteral("tags"), tags[7]);
    transaction->removeFromMany(QStringLiteral("tags"), tags[19]);

    auto sorted = [](std::vector<ManagedObject *> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    std::vector<ManagedObject *> inChecking(items.begin(), items.end());
    inChecking.erase(inChecking.begin() + 10, inChecking.begin() + 15);
    const std::vector<ManagedObject *> checkingNow = checking->toMany(kLineItems); // loads, then replays
    ASSERT_EQ(checkingNow.size(), inChecking.size() + 1); // and the saved one
    std::vector<ManagedObject *> newInChecking;
    for (ManagedObject *item : checkingNow) {
        if (item->isInserted())
            newInChecking.push_back(item);
    }
    EXPECT_EQ(sorted(newInChecking), sorted(inChecking));
    EXPECT_EQ(sorted(savings->toMany(kLineItems)), sorted({items.begin() + 10, items.begin() + 15}));
    ASSERT_TRUE(ctx.save(nullptr));

    ManagedObjectContext other(coordinator);
    EXPECT_EQ(other.objectWithID(checking->objectID())->toMany(kLineItems).size(), 36u);
    EXPECT_EQ(other.objectWithID(savings->objectID())->toMany(kLineItems).size(), 5u);
    const std::vector<ManagedObject *> savedTags = other.objectWithID(transaction->objectID())->toMany(QStringLiteral("tags"));
    QStringList names;
    for (ManagedObject *tag : savedTags)
        names.append(tag->stringValue(kName));
    names.sort();
    EXPECT_EQ(names.size(), 18);
    EXPECT_FALSE(names.contains(tags[7]->stringValue(kName)));
    EXPECT_FALSE(names.contains(tags[19]->stringValue(kName)));
    EXPECT_EQ(names.count(tags[3]->stringValue(kName)), 1);
}

TEST_F(StoreContext, DeleteRulesNullifyCascadeAndDeny)
{
    ManagedObjectContext ctx(coordinator);
    Booking b = book(ctx);
    ASSERT_TRUE(ctx.save(nullptr));

    // Deny: an account with line items is not deleted; nothing is written.
    ctx.deleteObject(b.account);
    Error error;
    EXPECT_FALSE(ctx.save(&error));
    EXPECT_EQ(error.code(), StoreValidationRelationshipDeniedDelete);
    EXPECT_EQ(error.userInfo().value(QLatin1String(kStoreErrorKeyKey)).toString(), kLineItems);
    {
        ManagedObjectContext other(coordinator);
        EXPECT_EQ(fetch(other, QStringLiteral("PrimaryAccount")).size(), 1);
    }
    ctx.rollback();
    EXPECT_FALSE(b.account->isDeleted());

    // Nullify: the line item leaves its account's set.
    ctx.deleteObject(b.to);
    EXPECT_TRUE(b.category->toMany(kLineItems).empty());
    EXPECT_EQ(b.transaction->toMany(kLineItems).size(), 1u);
    // Cascade: the transaction takes its line items along.
    ctx.deleteObject(b.transaction);
    EXPECT_TRUE(b.from->isDeleted());
    EXPECT_TRUE(b.account->toMany(kLineItems).empty());
    ASSERT_TRUE(ctx.save(&error)) << error.localizedDescription().toStdString();
    EXPECT_TRUE(b.from->isInvalid());
    // Now the account may go.
    ctx.deleteObject(b.account);
    ASSERT_TRUE(ctx.save(&error)) << error.localizedDescription().toStdString();
    ManagedObjectContext other(coordinator);
    EXPECT_TRUE(fetch(other, QStringLiteral("LineItem")).isEmpty());
    EXPECT_TRUE(fetch(other, QStringLiteral("Transaction")).isEmpty());
    EXPECT_EQ(fetch(other, QStringLiteral("Account")).size(), 1); // the category
}

TEST_F(StoreContext, ValidationRefusesTheSave)
{
    ManagedObjectContext ctx(coordinator);
    Booking b = book(ctx);
    ManagedObject *undated = ctx.insertNewObject(QStringLiteral("Transaction"));
    Error error;
    EXPECT_FALSE(ctx.save(&error));
    EXPECT_EQ(error.code(), StoreValidationMissingMandatoryProperty);
    EXPECT_EQ(error.userInfo().value(QLatin1String(kStoreErrorKeyKey)).toString(), kDate);
    undated->setDateValue(kDate, day(1));
    b.from->setStringValue(kMemo, QStringLiteral("forbidden"));
    EXPECT_FALSE(ctx.save(&error));
    EXPECT_EQ(error.domain(), QStringLiteral("Test"));
    EXPECT_FALSE(b.from->validateAndSetValue(kMemo, QStringLiteral("forbidden"), &error));
    EXPECT_TRUE(b.from->validateAndSetValue(kMemo, QStringLiteral(" ok "), &error));
    EXPECT_EQ(b.from->stringValue(kMemo), QStringLiteral("ok"));
    EXPECT_TRUE(ctx.save(&error)) << error.localizedDescription().toStdString();
    ManagedObjectContext other(coordinator);
    EXPECT_EQ(fetch(other, QStringLiteral("Transaction")).size(), 2);
}

TEST_F(StoreContext, FetchesSeeUnsavedChangesAndSortThroughToOnes)
{
    ManagedObjectContext ctx(coordinator);
    Booking b = book(ctx); // day 3
    b.from->setStringValue(kMemo, QStringLiteral("c"));
    auto add = [&](int d, int intraDay, const char *memo, int cents) {
        ManagedObject *t = transactionIn(ctx, b.account, b.category, day(d), cents, intraDay);
        t->toMany(kLineItems)[0]->setStringValue(kMemo, QString::fromLatin1(memo));
    };
    add(1, 0, "a", 100);
    add(5, 1, "e", -300);
    add(5, 0, "d", 50);
    add(2, 0, "b", 20);
    ASSERT_TRUE(ctx.save(nullptr));

    const QList<SortDescriptor> registerOrder = {{QStringLiteral("transaction.date"), true},
                                                 {QStringLiteral("intraDaySortIndex"), true},
                                                 {QStringLiteral("creationTime"), true}};
    auto registerOf = [&](ManagedObject *account) {
        return memosOf(fetch(ctx, QStringLiteral("LineItem"), QStringLiteral("account == %@"), {ref(account)}, registerOrder));
    };
    EXPECT_EQ(registerOf(b.account), (QStringList{"a", "b", "c", "d", "e"}));
    // Decimals sort by value, not by text.
    EXPECT_EQ(memosOf(fetch(ctx, QStringLiteral("LineItem"), QStringLiteral("account == %@"), {ref(b.account)},
                            {{kAmount, false}})),
              (QStringList{"c", "a", "d", "b", "e"}));
    EXPECT_EQ(memosOf(fetch(ctx, QStringLiteral("LineItem"), QStringLiteral("amount > 0.5 AND account == %@"), {ref(b.account)},
                            {{kAmount, true}})),
              (QStringList{"a", "c"}));
    EXPECT_EQ(memosOf(fetch(ctx, QStringLiteral("LineItem"), QStringLiteral("transaction.date >= %@ AND account == %@"),
                            {day(3), ref(b.account)}, registerOrder)),
              (QStringList{"c", "d", "e"}));

    // Unsaved: a new line item, a moved date, a deleted one, a changed value.
    add(4, 0, "new", 10);
    QList<ManagedObject *> items = fetch(ctx, QStringLiteral("LineItem"), QStringLiteral("memo == 'a'"));
    ASSERT_EQ(items.size(), 1);
    items[0]->toOne(kTransaction)->setDateValue(kDate, day(6));
    ctx.deleteObject(fetch(ctx, QStringLiteral("LineItem"), QStringLiteral("memo == 'b'"))[0]->toOne(kTransaction));
    fetch(ctx, QStringLiteral("LineItem"), QStringLiteral("memo == 'd'"))[0]->setStringValue(kMemo, QStringLiteral("d2"));
    EXPECT_EQ(registerOf(b.account), (QStringList{"c", "new", "d2", "e", "a"}));
    EXPECT_EQ(memosOf(fetch(ctx, QStringLiteral("LineItem"), QStringLiteral("transaction.date >= %@ AND account == %@"),
                            {day(5), ref(b.account)}, registerOrder)),
              (QStringList{"d2", "e", "a"}));
    EXPECT_TRUE(fetch(ctx, QStringLiteral("LineItem"), QStringLiteral("memo == 'd'")).isEmpty());
    FetchRequest limited(QStringLiteral("LineItem"), Predicate::parse(QStringLiteral("account == %@"), {ref(b.account)}), registerOrder);
    limited.fetchLimit = 2;
    EXPECT_EQ(memosOf(ctx.executeFetchRequest(limited, nullptr)), (QStringList{"c", "new"}));
    EXPECT_EQ(ctx.countForFetchRequest(limited, nullptr), 2);
    // The same answers after the save, from SQL alone.
    ASSERT_TRUE(ctx.save(nullptr));
    EXPECT_EQ(registerOf(b.account), (QStringList{"c", "new", "d2", "e", "a"}));
    ManagedObjectContext other(coordinator);
    EXPECT_EQ(memosOf(fetch(other, QStringLiteral("LineItem"), QStringLiteral("account == %@"),
                            {ref(other.objectWithID(b.account->objectID()))}, registerOrder)),
              (QStringList{"c", "new", "d2", "e", "a"}));
}

// A fetch judges the unsaved changes of the tables it reaches: its own and
// those its predicate and sort go to through to-ones, among many unsaved
// objects of other tables, and again after each way a round of changes
// ends (a save, a rollback, a reset).
TEST_F(StoreContext, FetchesJudgeUnsavedChangesOfTheTablesTheyReach)
{
    enum class Ending { Save, Rollback, Reset };
    struct Case
    {
        Ending ending;
        QStringList afterEnding; // line items of the account dated day 5 or later
    };
    const std::vector<Case> cases{{Ending::Save, {"early", "late"}}, {Ending::Rollback, {"late"}}, {Ending::Reset, {"late"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.ending));
        ManagedObjectContext ctx(coordinator);
        Booking b = book(ctx); // day 3
        b.from->setStringValue(kMemo, QStringLiteral("early"));
        ManagedObject *later = transactionIn(ctx, b.account, b.category, day(8), 500);
        later->toMany(kLineItems)[0]->setStringValue(kMemo, QStringLiteral("late"));
        ASSERT_TRUE(ctx.save(nullptr));
        const ObjectID accountID = b.account->objectID(), earlyID = b.transaction->objectID(), lateID = later->objectID();
        auto fromDay5 = [&] {
            ManagedObject *account = ctx.objectWithID(accountID);
            return memosOf(fetch(ctx, QStringLiteral("LineItem"), QStringLiteral("transaction.date >= %@ AND account == %@"),
                                 {day(5), ref(account)}, {{QStringLiteral("transaction.date"), true}}));
        };
        EXPECT_EQ(fromDay5(), (QStringList{"late"}));

        // Only a transaction changes, among many new tags.
        for (int i = 0; i < 300; ++i)
            ctx.insertNewObject(QStringLiteral("Tag"))->setStringValue(kName, QStringLiteral("tag %1").arg(i));
        ctx.objectWithID(earlyID)->setDateValue(kDate, day(6));
        EXPECT_EQ(fromDay5(), (QStringList{"early", "late"}));
        EXPECT_EQ(fetch(ctx, QStringLiteral("Tag")).size(), 300);

        switch (c.ending) {
        case Ending::Save:
            ASSERT_TRUE(ctx.save(nullptr));
            break;
        case Ending::Rollback:
            ctx.rollback();
            break;
        case Ending::Reset:
            ctx.reset();
            break;
        }
        EXPECT_EQ(fromDay5(), c.afterEnding);
        EXPECT_EQ(fetch(ctx, QStringLiteral("Tag")).size(), c.ending == Ending::Save ? 300 : 0);
        // Changes made after the ending are judged again.
        ctx.objectWithID(lateID)->setDateValue(kDate, day(1));
        EXPECT_EQ(fromDay5(), c.afterEnding.mid(0, c.afterEnding.size() - 1));
        ctx.rollback();
        if (c.ending == Ending::Save) {
            ASSERT_TRUE(ctx.save(nullptr));
            // The saved tags stay; the next case's checks count their own.
            for (ManagedObject *tag : fetch(ctx, QStringLiteral("Tag")))
                ctx.deleteObject(tag);
            ASSERT_TRUE(ctx.save(nullptr));
        }
    }
}

TEST_F(StoreContext, FetchesWithSubentitiesPredicatesInMemoryAndPrefetching)
{
    ManagedObjectContext ctx(coordinator);
    book(ctx);
    ManagedObject *group = ctx.insertNewObject(QStringLiteral("GroupAccount"));
    group->setStringValue(kName, QStringLiteral("Group"));
    ManagedObject *hidden = ctx.insertNewObject(QStringLiteral("PrimaryAccount"));
    hidden->setStringValue(kName, QStringLiteral("Hidden"));
    hidden->setBoolValue(QStringLiteral("hidden"), true);
    ASSERT_TRUE(ctx.save(nullptr));

    auto names = [](const QList<ManagedObject *> &objects) {
        QStringList out;
        for (ManagedObject *o : objects)
            out.append(o->stringValue(kName));
        return out;
    };
    const QList<SortDescriptor> byName = {{kName, true}};
    EXPECT_EQ(names(fetch(ctx, QStringLiteral("Account"), QString(), {}, byName)),
              (QStringList{"Checking", "Food", "Group", "Hidden"}));
    FetchRequest own(QStringLiteral("PrimaryAccount"), Predicate::parse(QStringLiteral("(hidden = NO) || (hidden = nil)")), byName);
    own.includesSubentities = false;
    EXPECT_EQ(names(ctx.executeFetchRequest(own, nullptr)), QStringList{"Checking"});
    own.includesSubentities = true;
    EXPECT_EQ(names(ctx.executeFetchRequest(own, nullptr)), (QStringList{"Checking", "Group"}));
    // Case- and diacritic-insensitive, through a to-many, and a regex SQL does not do.
    EXPECT_EQ(names(fetch(ctx, QStringLiteral("Account"), QStringLiteral("name ==[cd] 'FÖOD'"))), QStringList{"Food"});
    EXPECT_EQ(names(fetch(ctx, QStringLiteral("Account"), QStringLiteral("ANY lineItems.amount < 0"))), QStringList{"Food"});
    EXPECT_EQ(names(fetch(ctx, QStringLiteral("Account"), QStringLiteral("name MATCHES '^G.*p$'"))), QStringList{"Group"});
    EXPECT_EQ(names(fetch(ctx, QStringLiteral("Account"), QStringLiteral("lineItems.@count == 1"), {}, byName)),
              (QStringList{"Checking", "Food"}));

    ManagedObjectContext other(coordinator);
    FetchRequest items(QStringLiteral("LineItem"));
    items.relationshipKeyPathsForPrefetching = {kTransaction, kAccount};
    const QList<ManagedObject *> loaded = other.executeFetchRequest(items, nullptr);
    ASSERT_EQ(loaded.size(), 2);
    for (ManagedObject *o : loaded) {
        EXPECT_FALSE(o->toOne(kTransaction)->isFault());
        EXPECT_FALSE(o->toOne(kAccount)->isFault());
    }
    FetchRequest unknown(QStringLiteral("Nope"));
    Error error;
    EXPECT_TRUE(other.executeFetchRequest(unknown, &error).isEmpty());
    EXPECT_EQ(error.code(), StoreUnknownEntity);
}

// A prefetch naming thousands of destinations of one stretch of a table
// reads that stretch in one pass: every named row loads with its own values,
// rows not named are not made into objects, a destination loaded already
// keeps its unsaved change, and a row deleted since the line items were read
// stays a fault that fails when read. A short list goes by key, as before.
TEST_F(StoreContext, PrefetchOfManyToOnesLoadsExactlyTheNamedRows)
{
    ManagedObjectContext ctx(coordinator);
    Booking b = book(ctx);
    constexpr int kTransactions = 4400;
    for (int i = 0; i < kTransactions; ++i) {
        ManagedObject *t = transactionIn(ctx, b.account, b.category, day(4 + i), i, i % 7);
        t->setStringValue(QStringLiteral("title"), QStringLiteral("t%1").arg(i));
        // Every other transaction's category line is marked: the fetch below names those.
        t->toMany(kLineItems)[1]->setStringValue(kMemo, i % 2 == 0 ? QStringLiteral("named") : QString());
    }
    ASSERT_TRUE(ctx.save(nullptr));

    int deleted = 0;
    for (const int wanted : {kTransactions / 2, 40}) {
        SCOPED_TRACE(wanted);
        ManagedObjectContext other(coordinator);
        FetchRequest request(QStringLiteral("LineItem"), Predicate::parse(QStringLiteral("memo == 'named'")));
        request.fetchLimit = wanted - deleted;
        const QList<ManagedObject *> named = other.executeFetchRequest(request, nullptr);
        ASSERT_EQ(named.size(), wanted - deleted);
        // One destination is loaded and changed before the prefetch; one is
        // deleted by another context after the line items were read.
        ManagedObject *changed = named[1]->toOne(kTransaction);
        changed->setStringValue(QStringLiteral("title"), QStringLiteral("changed"));
        ManagedObject *gone = named[2]->toOne(kTransaction); // a fault: no query
        ASSERT_TRUE(gone->isFault());
        {
            ManagedObjectContext remover(coordinator);
            remover.deleteObject(remover.existingObjectWithID(gone->objectID(), nullptr));
            ASSERT_TRUE(remover.save(nullptr));
            ++deleted;
        }
        Error error;
        ASSERT_TRUE(other.prefetchRelationship(named, kTransaction, &error)) << error.localizedDescription().toStdString();
        for (qsizetype k = 0; k < named.size(); ++k) {
            ManagedObject *t = named[k]->toOne(kTransaction);
            ASSERT_NE(t, nullptr);
            if (t == gone)
                continue;
            EXPECT_FALSE(t->isFault()) << k;
            const qint64 index = day(4).daysTo(t->dateValue(kDate));
            EXPECT_EQ(index % 2, 0) << k;
            if (t != changed)
                EXPECT_EQ(t->stringValue(QStringLiteral("title")), QStringLiteral("t%1").arg(index)) << k;
        }
        EXPECT_EQ(changed->stringValue(QStringLiteral("title")), QStringLiteral("changed"));
        EXPECT_TRUE(changed->hasChanges());
        EXPECT_TRUE(gone->isFault());
        EXPECT_FALSE(other.existingObjectWithID(gone->objectID(), nullptr));
        // The line items and their transactions and nothing else: the
        // transactions between the named ones were stepped over.
        EXPECT_EQ(other.registeredObjectCount(), 2 * named.size());
    }
}

// A batched fetch answers the same objects in the same order as a plain one,
// as faults; reading one loads a batch around it, a row gone since the
// fetch fails alone, and unsaved changes are judged as ever.
TEST_F(StoreContext, BatchedFetchesAnswerFaultsThatLoadTheirNeighbours)
{
    ManagedObjectContext ctx(coordinator);
    Booking b = book(ctx);
    b.from->setStringValue(kMemo, QStringLiteral("m-first"));
    for (int i = 0; i < 600; ++i) {
        ManagedObject *t = transactionIn(ctx, b.account, b.category, day(4 + i / 7), i, i % 7);
        t->toMany(kLineItems)[0]->setStringValue(kMemo, QStringLiteral("m%1").arg(i));
    }
    ASSERT_TRUE(ctx.save(nullptr));
    const QList<SortDescriptor> registerOrder = {{QStringLiteral("transaction.date"), true},
                                                 {QStringLiteral("intraDaySortIndex"), true},
                                                 {QStringLiteral("creationTime"), true}};
    auto registerRequest = [&](ManagedObjectContext &in, int batchSize) {
        FetchRequest r(QStringLiteral("LineItem"),
                       Predicate::parse(QStringLiteral("account == %@"), {ref(in.objectWithID(b.account->objectID()))}),
                       registerOrder);
        r.fetchBatchSize = batchSize;
        return r;
    };

    ManagedObjectContext plain(coordinator);
    const QStringList expected = memosOf(plain.executeFetchRequest(registerRequest(plain, 0), nullptr));
    ASSERT_EQ(expected.size(), 601);

    ManagedObjectContext batched(coordinator);
    Error error;
    const QList<ManagedObject *> faults = batched.executeFetchRequest(registerRequest(batched, 40), &error);
    ASSERT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
    ASSERT_EQ(faults.size(), 601);
    EXPECT_TRUE(std::all_of(faults.begin(), faults.end(), [](ManagedObject *o) { return o->isFault(); }));
    auto loadedAmong = [&](qsizetype from, qsizetype to) {
        return std::count_if(faults.begin() + from, faults.begin() + to, [](ManagedObject *o) { return !o->isFault(); });
    };
    // A read between faults is a probe (a binary search's): a few rows,
    // mostly after it.
    EXPECT_EQ(faults[300]->stringValue(kMemo), expected[300]);
    EXPECT_EQ(loadedAmong(0, 601), 8);
    EXPECT_EQ(loadedAmong(298, 306), 8);
    // A read next to a loaded row walks on: a whole batch, mostly after it.
    EXPECT_EQ(faults[306]->stringValue(kMemo), expected[306]);
    EXPECT_EQ(loadedAmong(0, 601), 48);
    EXPECT_EQ(loadedAmong(306, 336), 30);
    EXPECT_EQ(loadedAmong(288, 336), 48);
    // Read in order, everything matches the plain fetch.
    EXPECT_EQ(memosOf(faults), expected);

    // A row deleted by another context after the fetch: only it fails.
    ManagedObjectContext later(coordinator);
    const QList<ManagedObject *> again = later.executeFetchRequest(registerRequest(later, 40), nullptr);
    ASSERT_EQ(again.size(), 601);
    {
        ManagedObjectContext remover(coordinator);
        remover.deleteObject(remover.objectWithID(again[11]->objectID())->toOne(kTransaction));
        ASSERT_TRUE(remover.save(nullptr));
    }
    EXPECT_EQ(again[10]->stringValue(kMemo), expected[10]);
    EXPECT_EQ(again[12]->stringValue(kMemo), expected[12]);
    EXPECT_TRUE(again[11]->stringValue(kMemo).isNull());
    EXPECT_TRUE(again[11]->isInvalid());

    // Unsaved changes: an inserted line item and a moved date.
    ManagedObject *account = batched.objectWithID(b.account->objectID());
    ManagedObject *category = batched.objectWithID(b.category->objectID());
    transactionIn(batched, account, category, day(2), 5)->toMany(kLineItems)[0]->setStringValue(kMemo, QStringLiteral("new"));
    faults[0]->toOne(kTransaction)->setDateValue(kDate, day(400));
    const QStringList changed = memosOf(batched.executeFetchRequest(registerRequest(batched, 40), nullptr));
    QStringList wanted = expected;
    wanted.removeAt(11); // its row is gone
    wanted.move(0, wanted.size() - 1);
    wanted.prepend(QStringLiteral("new"));
    EXPECT_EQ(changed, wanted);

    // Filling the faults in one query leaves unsaved values alone.
    ManagedObjectContext walker(coordinator);
    const QList<ManagedObject *> walked = walker.executeFetchRequest(registerRequest(walker, 40), nullptr);
    ASSERT_EQ(walked.size(), 600);
    walked[3]->setStringValue(kMemo, QStringLiteral("edited"));
    ASSERT_TRUE(walker.loadFaultsFetchedBy(registerRequest(walker, 0), nullptr));
    EXPECT_TRUE(std::none_of(walked.begin(), walked.end(), [](ManagedObject *o) { return o->isFault(); }));
    EXPECT_EQ(walked[3]->stringValue(kMemo), QStringLiteral("edited"));
    EXPECT_EQ(walked[599]->stringValue(kMemo), expected.last());

    // A prefetch through faults loads them a batch of keys at a time, then
    // what they point to.
    ManagedObjectContext prefetching(coordinator);
    FetchRequest withTransactions = registerRequest(prefetching, 40);
    withTransactions.relationshipKeyPathsForPrefetching = {kTransaction};
    const QList<ManagedObject *> owners = prefetching.executeFetchRequest(withTransactions, nullptr);
    ASSERT_EQ(owners.size(), 600);
    EXPECT_TRUE(std::none_of(owners.begin(), owners.end(), [](ManagedObject *o) { return o->isFault(); }));
    EXPECT_TRUE(std::none_of(owners.begin(), owners.end(), [](ManagedObject *o) { return o->toOne(kTransaction)->isFault(); }));

    // Entities of a table with several are told apart by their rows.
    FetchRequest accounts(QStringLiteral("Account"), Predicate(), {{kName, true}});
    accounts.fetchBatchSize = 8;
    ManagedObjectContext fresh(coordinator);
    const QList<ManagedObject *> found = fresh.executeFetchRequest(accounts, nullptr);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0]->entity()->name(), QStringLiteral("PrimaryAccount"));
    EXPECT_EQ(found[1]->entity()->name(), QStringLiteral("Category"));
    EXPECT_EQ(found[1]->stringValue(kName), QStringLiteral("Food"));
}

// A fetch told to stop while it reads gives back nothing and says so; one
// that is never told to stop is asked along the way and answers in full.
TEST_F(StoreContext, AFetchToldToStopGivesBackNothing)
{
    {
        ManagedObjectContext writer(coordinator);
        Booking b = book(writer);
        for (int i = 0; i < 6000; ++i)
            transactionIn(writer, b.account, b.category, day(4 + i / 50), i + 1);
        ASSERT_TRUE(writer.save(nullptr));
    }
    const qsizetype all = 2 * 6001;
    struct Case
    {
        const char *name;
        const char *predicate; // empty: every line item
        int batchSize;
    };
    const Case cases[] = {
        {"every row", "", 0},
        {"the predicate in SQL", "amount != 0", 0},
        {"the predicate in memory", "memo MATCHES '.*' OR memo == nil", 0},
        {"faults", "", 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto request = [&c] {
            FetchRequest r(QStringLiteral("LineItem"),
                           *c.predicate ? Predicate::parse(QString::fromLatin1(c.predicate)) : Predicate());
            r.fetchBatchSize = c.batchSize;
            return r;
        };
        ManagedObjectContext ctx(coordinator);
        int asked = 0;
        FetchRequest stopping = request();
        stopping.shouldCancel = [&asked] { return ++asked == 2; };
        Error error;
        EXPECT_TRUE(ctx.executeFetchRequest(stopping, &error).isEmpty());
        EXPECT_EQ(error.domain(), QLatin1String(kStoreErrorDomain));
        EXPECT_EQ(error.code(), StoreFetchCancelled);
        EXPECT_EQ(asked, 2);

        int askedOnly = 0;
        FetchRequest going = request();
        going.shouldCancel = [&askedOnly] {
            ++askedOnly;
            return false;
        };
        Error none;
        EXPECT_EQ(ctx.executeFetchRequest(going, &none).size(), all);
        EXPECT_TRUE(none.isNull());
        EXPECT_GE(askedOnly, 2);
        EXPECT_EQ(ctx.executeFetchRequest(request(), nullptr).size(), all);
    }
}

TEST_F(StoreContext, ChangeNotificationsAreCoalescedPerEventLoopPass)
{
    ManagedObjectContext ctx(coordinator);
    QList<QVariantMap> changes;
    ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        QLatin1String(ManagedObjectContextObjectsDidChangeNotification), &ctx,
        [&](const Notification &n) { changes.append(n.userInfo); });
    Booking b = book(ctx);
    EXPECT_TRUE(changes.isEmpty()); // not before the pass ends
    ASSERT_TRUE(mirvo::testing::processEventsUntil([&] { return !changes.isEmpty(); }));
    QCoreApplication::processEvents();
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0].value(QLatin1String(kInsertedObjectsKey)).value<ManagedObjectList>().size(), 5);
    EXPECT_FALSE(changes[0].contains(QLatin1String(kUpdatedObjectsKey)));
    // Told of as inserted once, a new object's later change is an update,
    // saved or not.
    b.from->setStringValue(kMemo, QStringLiteral("unsaved"));
    ctx.processPendingChanges();
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[1].value(QLatin1String(kUpdatedObjectsKey)).value<ManagedObjectList>(), ManagedObjectList{b.from});
    EXPECT_FALSE(changes[1].contains(QLatin1String(kInsertedObjectsKey)));

    ASSERT_TRUE(ctx.save(nullptr));
    changes.clear();
    b.from->setStringValue(kMemo, QStringLiteral("x"));
    b.from->setStringValue(kMemo, QStringLiteral("y"));
    ctx.deleteObject(b.to);
    ctx.processPendingChanges();
    ASSERT_EQ(changes.size(), 1);
    const auto updated = changes[0].value(QLatin1String(kUpdatedObjectsKey)).value<ManagedObjectList>();
    EXPECT_TRUE(updated.contains(b.from));
    EXPECT_TRUE(updated.contains(b.transaction)); // its line items changed
    EXPECT_EQ(changes[0].value(QLatin1String(kDeletedObjectsKey)).value<ManagedObjectList>(), ManagedObjectList{b.to});
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.size(), 1); // nothing left for the pass

    QVariantMap saved;
    ObserverToken saveToken = NotificationCenter::defaultCenter().addObserver(
        QLatin1String(ManagedObjectContextDidSaveNotification), &ctx, [&](const Notification &n) { saved = n.userInfo; });
    const ObjectID deletedId = b.to->objectID();
    ASSERT_TRUE(ctx.save(nullptr));
    EXPECT_EQ(saved.value(QLatin1String(kDeletedObjectIDsKey)).value<ObjectIDList>(), ObjectIDList{deletedId});
    EXPECT_TRUE(saved.value(QLatin1String(kUpdatedObjectIDsKey)).value<ObjectIDList>().contains(b.from->objectID()));
    // A save with nothing to write announces nothing.
    saved.clear();
    ASSERT_TRUE(ctx.save(nullptr));
    EXPECT_TRUE(saved.isEmpty());
}

TEST_F(StoreContext, KeyObserversHearDependentKeys)
{
    ManagedObjectContext ctx(coordinator);
    Booking b = book(ctx);
    QStringList heard;
    auto record = [&](ManagedObject *, const QString &key) { heard.append(key); };
    ObserverToken a = b.from->addObserver(QStringLiteral("accountAmount"), record);
    ObserverToken d = b.from->addObserver(QStringLiteral("transactionDate"), record);
    ObserverToken m = b.from->addObserver(kMemo, record);
    b.from->setDecimalValue(kAmount, Decimal(7));
    b.transaction->setDateValue(kDate, day(9));
    b.from->setStringValue(kMemo, QStringLiteral("m"));
    b.from->setStringValue(kMemo, QStringLiteral("m")); // unchanged: silent
    EXPECT_EQ(heard, (QStringList{"accountAmount", "transactionDate", "memo"}));
    m.reset();
    b.from->setStringValue(kMemo, QStringLiteral("n"));
    EXPECT_EQ(heard.size(), 3);
}

// Changes of an object inserted since the changes were last processed are
// only counted, not listed again, yet are saved, heard and counted like any
// other; a saved object's change is an update.
TEST_F(StoreContext, ChangesOfANewObjectAreSavedHeardAndCounted)
{
    ManagedObjectContext ctx(coordinator);
    const QString entity = QStringLiteral("LineItem");
    std::optional<UndoRegistrationPause> pause(ctx.undoManager()); // as an import or a schedules' pass
    Booking b = book(ctx);
    const PropertyDescription *memo = b.from->entity()->propertyNamed(kMemo);
    const PropertyDescription *date = b.transaction->entity()->propertyNamed(kDate);
    QStringList heard;
    ObserverToken token = b.from->addObserver(kMemo, [&](ManagedObject *, const QString &key) { heard.append(key); });
    quint64 count = ctx.changeCountOfEntity(entity);

    b.from->setStringValue(memo, QStringLiteral("first"));
    EXPECT_EQ(b.from->stringValue(memo), QStringLiteral("first"));
    EXPECT_EQ(heard, QStringList{kMemo});
    EXPECT_GT(ctx.changeCountOfEntity(entity), count);
    count = ctx.changeCountOfEntity(entity);
    // The same value again is no change.
    b.from->setStringValue(memo, QStringLiteral("first"));
    EXPECT_EQ(ctx.changeCountOfEntity(entity), count);
    b.from->setStringValue(memo, QStringLiteral("second"));
    EXPECT_EQ(heard, (QStringList{kMemo, kMemo}));
    b.to->setStringValue(memo, QString()); // a null text stays nil
    EXPECT_TRUE(b.to->stringValue(memo).isNull());
    const qint64 moment = day(5).toMSecsSinceEpoch();
    b.transaction->setDateMilliseconds(date, moment); // a date there already
    EXPECT_EQ(b.transaction->dateMilliseconds(date), moment);
    Error error;
    ASSERT_TRUE(ctx.save(&error)) << error.localizedDescription().toStdString();
    EXPECT_FALSE(ctx.hasChanges());

    // A saved object's change is an update, saved again.
    b.to->setStringValue(memo, QStringLiteral("later"));
    EXPECT_TRUE(b.to->isUpdated());
    ASSERT_TRUE(ctx.save(&error)) << error.localizedDescription().toStdString();
    // With undo recorded, a new object's value is undone with it.
    pause.reset();
    ManagedObject *added = ctx.insertNewObject(entity);
    added->setStringValue(memo, QStringLiteral("undone"));
    ctx.processPendingChanges();
    ASSERT_TRUE(ctx.undoManager()->canUndo());
    ctx.undoManager()->undo();
    EXPECT_TRUE(added->isDeleted() || !added->managedObjectContext());

    ManagedObjectContext other(coordinator);
    EXPECT_EQ(other.objectWithID(b.from->objectID())->stringValue(kMemo), QStringLiteral("second"));
    EXPECT_EQ(other.objectWithID(b.to->objectID())->stringValue(kMemo), QStringLiteral("later"));
    EXPECT_EQ(other.objectWithID(b.transaction->objectID())->dateMilliseconds(date), moment);
}

// Caches over fetches are kept by these counts: they must move at once, for
// every kind of change, and only for the entities concerned.
TEST_F(StoreContext, ChangeCountsOfAnEntityMoveAtOnce)
{
    ManagedObjectContext main(coordinator);
    const QString items = QStringLiteral("LineItem");
    const QString categories = QStringLiteral("Category");
    quint64 seen = main.changeCountOfEntity(items);
    const auto moved = [&](const QString &entity, quint64 &last) {
        const quint64 now = main.changeCountOfEntity(entity);
        const bool grew = now > last;
        last = now;
        return grew;
    };

    Booking b = book(main);
    EXPECT_TRUE(moved(items, seen)); // inserted, before any change processing
    quint64 seenAccounts = main.changeCountOfEntity(QStringLiteral("Account"));
    quint64 seenCategories = main.changeCountOfEntity(categories);
    ASSERT_TRUE(main.save(nullptr));
    b.from->setStringValue(kMemo, QStringLiteral("changed"));
    EXPECT_TRUE(moved(items, seen));
    EXPECT_FALSE(moved(categories, seenCategories)); // another entity's change
    b.account->setStringValue(kName, QStringLiteral("Savings"));
    EXPECT_TRUE(moved(QStringLiteral("Account"), seenAccounts)); // a sub-entity's change reaches its parent
    main.rollback();
    EXPECT_TRUE(moved(items, seen));
    EXPECT_EQ(b.from->stringValue(kMemo), QString());
    main.deleteObject(b.to);
    EXPECT_TRUE(moved(items, seen));
    main.rollback();
    seen = main.changeCountOfEntity(items);

    // A merged save of another context moves the counts of the one merging.
    ManagedObjectContext other(coordinator);
    QList<Notification> saves;
    ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        QLatin1String(ManagedObjectContextDidSaveNotification), &other, [&](const Notification &n) { saves.append(n); });
    other.objectWithID(b.from->objectID())->setStringValue(kMemo, QStringLiteral("elsewhere"));
    ASSERT_TRUE(other.save(nullptr));
    ASSERT_EQ(saves.size(), 1);
    EXPECT_FALSE(moved(items, seen));
    main.mergeChangesFromContextDidSave(saves[0]);
    EXPECT_TRUE(moved(items, seen));
}

TEST_F(StoreContext, MergeRefreshesAndKeepsOwnChangedKeys)
{
    ManagedObjectContext main(coordinator);
    Booking b = book(main);
    ASSERT_TRUE(main.save(nullptr));
    ManagedObjectContext pad(coordinator);
    ManagedObject *padItem = pad.objectWithID(b.from->objectID());
    ManagedObject *padAccount = pad.objectWithID(b.account->objectID());
    ASSERT_EQ(padAccount->toMany(kLineItems).size(), 1u);
    padItem->setDecimalValue(kAmount, Decimal(99)); // pad's own change

    QList<Notification> saves;
    ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        QLatin1String(ManagedObjectContextDidSaveNotification), &main, [&](const Notification &n) { saves.append(n); });
    b.from->setStringValue(kMemo, QStringLiteral("from main"));
    b.from->setDecimalValue(kAmount, Decimal(1));
    transactionIn(main, b.account, b.category, day(8), 500);
    ASSERT_TRUE(main.save(nullptr));
    ASSERT_EQ(saves.size(), 1);

    pad.mergeChangesFromContextDidSave(saves[0]);
    EXPECT_EQ(padItem->stringValue(kMemo), QStringLiteral("from main"));
    EXPECT_EQ(padItem->decimalValue(kAmount), Decimal(99)); // pad's key wins
    EXPECT_EQ(padAccount->toMany(kLineItems).size(), 2u); // reloaded
    Error error;
    ASSERT_TRUE(pad.save(&error)) << error.localizedDescription().toStdString(); // no conflict after the merge
    ManagedObjectContext check(coordinator);
    ManagedObject *checked = check.objectWithID(b.from->objectID());
    EXPECT_EQ(checked->decimalValue(kAmount), Decimal(99));
    EXPECT_EQ(checked->stringValue(kMemo), QStringLiteral("from main"));

    // A deletion merged: the object is invalidated in the pad.
    saves.clear();
    main.refreshObject(b.from, false);
    main.deleteObject(b.from->toOne(kTransaction));
    ASSERT_TRUE(main.save(&error)) << error.localizedDescription().toStdString();
    pad.mergeChangesFromContextDidSave(saves.last());
    EXPECT_TRUE(padItem->isInvalid());
    EXPECT_EQ(padAccount->toMany(kLineItems).size(), 1u);
}

TEST_F(StoreContext, ConflictingSavesFailWithANamedError)
{
    ManagedObjectContext first(coordinator), second(coordinator);
    Booking b = book(first);
    ASSERT_TRUE(first.save(nullptr));
    ManagedObject *mine = second.objectWithID(b.from->objectID());
    mine->setStringValue(kMemo, QStringLiteral("second"));
    ManagedObject *gone = second.objectWithID(b.to->objectID());
    gone->fireFault();
    b.from->setStringValue(kMemo, QStringLiteral("first"));
    ASSERT_TRUE(first.save(nullptr));

    ManagedObject *extra = second.insertNewObject(QStringLiteral("Tag"));
    extra->setStringValue(kName, QStringLiteral("not written either"));
    Error error;
    EXPECT_FALSE(second.save(&error));
    EXPECT_EQ(error.code(), StoreSaveConflict);
    EXPECT_EQ(error.userInfo().value(QLatin1String(kStoreErrorConflictsKey)).toStringList(),
              QStringList{mine->objectID().toString()});
    EXPECT_TRUE(extra->isInserted()); // nothing changed in memory
    {
        ManagedObjectContext check(coordinator);
        EXPECT_TRUE(fetch(check, QStringLiteral("Tag")).isEmpty());
        EXPECT_EQ(fetch(check, QStringLiteral("LineItem"), QStringLiteral("memo == 'first'")).size(), 1);
    }
    // A deletion of a row changed meanwhile conflicts too.
    second.rollback();
    second.refreshObject(gone, false);
    gone->fireFault();
    b.to->setStringValue(kMemo, QStringLiteral("changed"));
    ASSERT_TRUE(first.save(nullptr));
    second.deleteObject(gone->toOne(kTransaction));
    EXPECT_FALSE(second.save(&error));
    EXPECT_EQ(error.code(), StoreSaveConflict);
}

TEST_F(StoreContext, RollbackForgetsEveryUnsavedChange)
{
    ManagedObjectContext ctx(coordinator);
    Booking b = book(ctx);
    ASSERT_TRUE(ctx.save(nullptr));
    b.from->setStringValue(kMemo, QStringLiteral("changed"));
    ManagedObject *savings = ctx.insertNewObject(QStringLiteral("PrimaryAccount"));
    savings->setStringValue(kName, QStringLiteral("Savings"));
    b.from->setToOne(kAccount, savings);
    ctx.deleteObject(b.to);
    ctx.rollback();
    EXPECT_FALSE(ctx.hasChanges());
    EXPECT_EQ(b.from->stringValue(kMemo), QString());
    EXPECT_EQ(b.from->toOne(kAccount), b.account);
    EXPECT_EQ(b.account->toMany(kLineItems), std::vector<ManagedObject *>{b.from});
    EXPECT_FALSE(b.to->isDeleted());
    EXPECT_EQ(b.category->toMany(kLineItems), std::vector<ManagedObject *>{b.to});
    EXPECT_TRUE(savings->isInvalid());
    EXPECT_EQ(fetch(ctx, QStringLiteral("PrimaryAccount")).size(), 1);
    EXPECT_TRUE(ctx.save(nullptr));
}

TEST_F(StoreContext, KeysOfDeletedRowsAreNeverReused)
{
    // An id kept by a window, a pasteboard or another context must never
    // come to name a different object after its row was deleted.
    ManagedObjectContext ctx(coordinator);
    ManagedObject *first = ctx.insertNewObject(QStringLiteral("Category"));
    first->setStringValue(kName, QStringLiteral("Old"));
    Error error;
    ASSERT_TRUE(ctx.save(&error)) << error.localizedDescription().toStdString();
    const ObjectID deleted = first->objectID();

    ctx.deleteObject(first);
    ASSERT_TRUE(ctx.save(&error)) << error.localizedDescription().toStdString();

    ManagedObject *second = ctx.insertNewObject(QStringLiteral("Category"));
    second->setStringValue(kName, QStringLiteral("New"));
    ASSERT_TRUE(ctx.save(&error)) << error.localizedDescription().toStdString();
    EXPECT_NE(second->objectID(), deleted);
    EXPECT_GT(second->objectID().primaryKey(), deleted.primaryKey());

    ManagedObjectContext other(coordinator);
    Error lookupError;
    EXPECT_EQ(other.existingObjectWithID(deleted, &lookupError), nullptr);
    EXPECT_FALSE(lookupError.isNull());
}

// Saved rows are kept in an array by key, far keys by hash: either way one
// object per row, found again, counted and forgotten.
TEST_F(StoreContext, OneObjectPerRowAtNearAndFarKeys)
{
    ManagedObjectContext ctx(coordinator);
    const EntityDescription *item = coordinator->model()->entityNamed(QStringLiteral("LineItem"));
    ASSERT_TRUE(item);
    const ObjectID nearID(item, 7), farID(item, qint64(1) << 40);
    ManagedObject *nearObject = ctx.objectWithID(nearID);
    ManagedObject *farObject = ctx.objectWithID(farID);
    ASSERT_TRUE(nearObject && farObject);
    EXPECT_EQ(ctx.objectWithID(nearID), nearObject);
    EXPECT_EQ(ctx.objectRegisteredForID(farID), farObject);
    EXPECT_EQ(ctx.objectRegisteredForID(ObjectID(item, 8)), nullptr);
    EXPECT_EQ(ctx.registeredObjectCount(), 2);

    // A saved insert moves from its temporary id to its row's place.
    Booking b = book(ctx);
    Error error;
    ASSERT_TRUE(ctx.save(&error)) << error.localizedDescription().toStdString();
    EXPECT_EQ(ctx.objectRegisteredForID(b.from->objectID()), b.from);
    ctx.reset();
    EXPECT_EQ(ctx.registeredObjectCount(), 0);
    EXPECT_EQ(ctx.objectRegisteredForID(nearID), nullptr);
    EXPECT_EQ(ctx.objectRegisteredForID(farID), nullptr);
}

// An update writes only the changed columns; a moved to-one still brings
// the key its row mirrors, and other readers see every change.
TEST_F(StoreContext, PartialUpdatesKeepMirroredKeysAndOtherColumns)
{
    ManagedObjectContext ctx(coordinator);
    Booking b = book(ctx);
    ManagedObject *later = transactionIn(ctx, b.account, b.category, day(9), 300);
    Error error;
    ASSERT_TRUE(ctx.save(&error)) << error.localizedDescription().toStdString();

    b.from->setStringValue(kMemo, QStringLiteral("only the memo"));
    ASSERT_TRUE(ctx.save(&error)) << error.localizedDescription().toStdString();
    b.from->setToOne(kTransaction, later); // now dated day 9, after the other line of `later`
    b.from->setDecimalValue(kAmount, Decimal(7));
    ASSERT_TRUE(ctx.save(&error)) << error.localizedDescription().toStdString();

    ManagedObjectContext reader(coordinator);
    const QList<ManagedObject *> ordered =
        fetch(reader, QStringLiteral("LineItem"), QStringLiteral("account == %@"),
              {ref(reader.objectWithID(b.account->objectID()))},
              {{QStringLiteral("transaction.date"), true}, {QStringLiteral("amount"), true}});
    ASSERT_EQ(ordered.size(), 2);
    EXPECT_EQ(ordered[0]->decimalValue(kAmount), Decimal(3));
    EXPECT_EQ(ordered[1]->objectID(), b.from->objectID());
    EXPECT_EQ(ordered[1]->stringValue(kMemo), QStringLiteral("only the memo"));
    EXPECT_EQ(ordered[1]->decimalValue(kAmount), Decimal(7));
    EXPECT_EQ(ordered[1]->toOne(kTransaction)->objectID(), later->objectID());
}

// A save that grows the log a lot returns before the log is copied into the
// file; the next turn of the event loop copies it, so the following save
// starts the log again instead of lengthening it. Without that turn the log
// keeps every save, all of them committed.
TEST_F(StoreContext, LargeSavesLeaveTheLogCheckpointToTheEventLoop)
{
    const QString logPath = path() + QStringLiteral("-wal");
    const QString memo(4000, QLatin1Char('m'));
    auto largeSave = [&](ManagedObjectContext &ctx, ManagedObject *account, ManagedObject *category) {
        for (int i = 0; i < 600; ++i) {
            ManagedObject *t = transactionIn(ctx, account, category, day(1 + i % 28), 100 + i);
            for (ManagedObject *item : t->toMany(kLineItems))
                item->setStringValue(kMemo, memo);
        }
        Error error;
        EXPECT_TRUE(ctx.save(&error)) << error.localizedDescription().toStdString();
        return QFileInfo(logPath).size();
    };

    ManagedObjectContext ctx(coordinator);
    Booking b = book(ctx);
    const qint64 first = largeSave(ctx, b.account, b.category);
    ASSERT_GT(first, qint64(SqliteConnection::kIdleCheckpointPages) * 4096);
    QCoreApplication::processEvents();
    const qint64 second = largeSave(ctx, b.account, b.category);
    EXPECT_LT(second, first + first / 4); // written over from the start
    const qint64 third = largeSave(ctx, b.account, b.category); // no turn of the loop
    EXPECT_GT(third, second + second / 2);

    ManagedObjectContext reader(coordinator);
    EXPECT_EQ(fetch(reader, QStringLiteral("Transaction")).size(), 1 + 3 * 600);
}

// A connection that searched a table leaves the planner's statistics for it
// when it closes, so a search by a long list of accounts can be planned as a
// scan; the answers stay the same.
TEST_F(StoreContext, ClosedConnectionsLeaveStatisticsOfTheTablesTheySearched)
{
    ObjectIDList accounts;
    {
        ManagedObjectContext ctx(coordinator);
        Booking b = book(ctx);
        for (int i = 0; i < 50; ++i)
            transactionIn(ctx, b.account, b.category, day(1 + i % 28), 100 + i);
        Error error;
        ASSERT_TRUE(ctx.save(&error)) << error.localizedDescription().toStdString();
        accounts = {b.account->objectID(), b.category->objectID()};
        EXPECT_EQ(fetch(ctx, QStringLiteral("LineItem"), QStringLiteral("account IN %@"),
                        {QVariant(QVariantList{ref(b.account), ref(b.category)})})
                      .size(),
                  102);
    }
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_stat1 WHERE tbl = 'LineItem'", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_GT(sqlite3_column_int(st, 0), 0);
    sqlite3_finalize(st);
    sqlite3_close(db);

    ManagedObjectContext reader(coordinator);
    const QVariantList again{ref(reader.objectWithID(accounts[0])), ref(reader.objectWithID(accounts[1]))};
    EXPECT_EQ(fetch(reader, QStringLiteral("LineItem"), QStringLiteral("account IN %@"), {QVariant(again)}).size(), 102);
}

// Whatever saves, the generation moves; a save that fails, or one with
// nothing to write, leaves it; a store opened again never repeats one.
TEST_F(StoreContext, TheSaveGenerationMovesWithEverySaveOfAnyContext)
{
    ManagedObjectContext first(coordinator), second(coordinator);
    const quint64 opened = coordinator->saveGeneration();
    Booking b = book(first);
    ASSERT_TRUE(first.save(nullptr));
    const quint64 afterFirst = coordinator->saveGeneration();
    EXPECT_NE(afterFirst, opened);
    ASSERT_TRUE(first.save(nullptr)); // nothing to write
    EXPECT_EQ(coordinator->saveGeneration(), afterFirst);

    // Another context's save, here on another thread.
    std::thread other([&] {
        ManagedObjectContext background(coordinator);
        background.objectWithID(b.from->objectID())->setStringValue(kMemo, QStringLiteral("background"));
        EXPECT_TRUE(background.save(nullptr));
    });
    other.join();
    const quint64 afterBackground = coordinator->saveGeneration();
    EXPECT_NE(afterBackground, afterFirst);

    // A conflicting save writes nothing and leaves the generation.
    second.objectWithID(b.to->objectID())->setStringValue(kMemo, QStringLiteral("second"));
    first.objectWithID(b.to->objectID())->setStringValue(kMemo, QStringLiteral("first"));
    ASSERT_TRUE(first.save(nullptr));
    const quint64 afterConflict = coordinator->saveGeneration();
    EXPECT_FALSE(second.save(nullptr));
    EXPECT_EQ(coordinator->saveGeneration(), afterConflict);

    // The same file opened by a new coordinator starts at a generation of its own.
    const auto again = open(path());
    EXPECT_NE(again->saveGeneration(), opened);
    EXPECT_NE(again->saveGeneration(), afterFirst);
    EXPECT_NE(again->saveGeneration(), afterBackground);
    EXPECT_NE(again->saveGeneration(), afterConflict);
}
