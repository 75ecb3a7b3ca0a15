// Row fetches: plain values of saved rows, compared with what the objects
// of the same rows hold, over a real store file.

#include "StoreTestModel.h"

#include "store/RowFetch.h"
#include "store/StoreError.h"

#include <QTimeZone>

using namespace mirvo;
using namespace mirvo::storetest;

namespace rowfetchtest {

const QString kRowAmount = QStringLiteral("amount");
const QString kRowTransaction = QStringLiteral("transaction");
const QString kRowAccount = QStringLiteral("account");

// Wraps an object in the form a predicate takes as a %@ argument.
QVariant rowRef(ManagedObject *o)
{
    return QVariant::fromValue(ObjectReference(o));
}

using RowFetchTest = StoreFixture;

// A book of two accounts and a category over 60 days: amounts of every
// sign, a nil amount, an amount SQL cannot decode, a line item without an
// account, titles with and without text, check numbers.
struct SmallBook
{
    ManagedObject *checking = nullptr;
    ManagedObject *savings = nullptr;
    ManagedObject *food = nullptr;
};

// Inserts everything but does not save, so a test can look at the unsaved state first. The book
// has 60 transactions with two line items each, 120 in all.
SmallBook makeSmallBook(ManagedObjectContext &ctx)
{
    SmallBook b;
    b.checking = ctx.insertNewObject(QStringLiteral("PrimaryAccount"));
    b.checking->setStringValue(QStringLiteral("name"), QStringLiteral("Checking"));
    b.savings = ctx.insertNewObject(QStringLiteral("GroupAccount"));
    b.savings->setStringValue(QStringLiteral("name"), QStringLiteral("Savings"));
    b.food = ctx.insertNewObject(QStringLiteral("Category"));
    b.food->setStringValue(QStringLiteral("name"), QStringLiteral("Food"));
    for (int d = 0; d < 60; ++d) {
        // Days divisible by 3 go to savings, 20 of the 60, and the rest to checking. The product
        // modulo 20011, less 10000, scatters the amounts on both sides of zero: day 1 gives -2081,
        // day 2 gives 5838.
        ManagedObject *t = StoreFixture::transactionIn(ctx, d % 3 ? b.checking : b.savings, b.food, day(d),
                                                       (d * 7919) % 20011 - 10000, d % 4);
        // Three kinds of title: day 10 has none, day 11 an empty one, day 12 "Payee 5". The empty
        // literal is not a null string, which the tests tell apart.
        if (d % 5)
            t->setStringValue(QStringLiteral("title"), d % 10 == 1 ? QStringLiteral("") : QStringLiteral("Payee %1").arg(d % 7));
        // Ten transactions get a number, from 100 on day 0 to 154 on day 54; the others stay nil.
        if (d % 6 == 0)
            t->setIntegerValue(QStringLiteral("checkNumber"), 100 + d);
        // The special line items sit on days 17, 23 and 29, inside the span of days 10 to 39 that
        // the value comparison reads. Moving them out of it would drop those cases from that test.
        const auto &items = t->toMany(QStringLiteral("lineItems"));
        if (d == 17)
            items[1]->setToOne(kRowAccount, nullptr);
        if (d == 23)
            items[1]->setDecimalValue(kRowAmount, std::nullopt);
        if (d == 29)
            items[0]->setDecimalValue(kRowAmount, Decimal::fromString(u"1234567.891"));
    }
    return b;
}

// A key path's position in the list is its column number in the result. An empty key path stands
// for the row's own object ID. Without a predicate every row of the entity is read.
RowFetchRequest rowsOf(const QString &entity, const QStringList &keyPaths, const Predicate &predicate = {})
{
    RowFetchRequest request;
    request.entityName = entity;
    request.predicate = predicate;
    request.keyPaths = keyPaths;
    return request;
}

} // namespace rowfetchtest

using namespace rowfetchtest;

// Every kind of value, read through the row's own columns, a mirrored key
// and a join, is what the object of the same row reads; the predicate is
// answered in SQL on the mirrored date, edges included.
TEST_F(RowFetchTest, ValuesAreWhatTheObjectsOfTheSameRowsHold)
{
    {
        // The writing context is gone before the reading one is made, so both the rows and the
        // objects compared below come from the store.
        ManagedObjectContext writer(coordinator);
        makeSmallBook(writer);
        ASSERT_TRUE(writer.save(nullptr));
    }
    ManagedObjectContext ctx(coordinator);
    // The range is half open: day 10 is in, day 40 is out.
    const QDateTime from = day(10);
    const QDateTime to = day(40);
    const Predicate range =
        Predicate::parse(QStringLiteral("transaction.date >= %@ AND transaction.date < %@"), {from, to});
    // The columns count from 0 in this order: 0 is the line item's own ID, 1 the amount, and so on
    // up to 9, the account's name. The checks in the loop use these numbers, so a key path added
    // in the middle shifts them.
    const RowFetchRequest request = rowsOf(QStringLiteral("LineItem"),
                                           {QString(), kRowAmount, QStringLiteral("memo"), kRowAccount, kRowTransaction,
                                            QStringLiteral("transaction.date"), QStringLiteral("transaction.title"),
                                            QStringLiteral("transaction.checkNumber"), QStringLiteral("intraDaySortIndex"),
                                            QStringLiteral("account.name")},
                                           range);
    Error error;
    const std::optional<FetchedRows> rows = RowFetch::execute(ctx, request, &error);
    // An empty optional can mean an error or a declined fetch; the message tells which when this
    // fails.
    ASSERT_TRUE(rows) << error.localizedDescription().toStdString();
    EXPECT_FALSE(error);
    ASSERT_EQ(rows->columnCount(), 10);

    FetchRequest objects(QStringLiteral("LineItem"), range, {{QStringLiteral("creationTime"), true}});
    QList<ManagedObject *> expected = ctx.executeFetchRequest(objects, nullptr);
    // Rows and objects are paired by index below. The object fetch sorts by creation time, so its
    // result is put into the order expected of the rows, by object ID key.
    std::sort(expected.begin(), expected.end(),
              [](ManagedObject *a, ManagedObject *b) { return a->objectID().key() < b->objectID().key(); });
    // Fatal, because the loop uses the row number as an index into expected.
    ASSERT_EQ(rows->count(), expected.size());
    ASSERT_EQ(rows->count(), 60); // days 10 to 39, two line items each
    for (qsizetype row = 0; row < rows->count(); ++row) {
        ManagedObject *line = expected[row];
        ManagedObject *transaction = line->toOne(kRowTransaction);
        ManagedObject *account = line->toOne(kRowAccount);
        SCOPED_TRACE(line->objectID().toString().toStdString());
        EXPECT_EQ(rows->objectID(row, 0), line->objectID());
        EXPECT_EQ(rows->decimal(row, 1), line->decimalValue(kRowAmount));
        EXPECT_EQ(rows->isNil(row, 1), !line->decimalValue(kRowAmount).has_value());
        EXPECT_TRUE(rows->isNil(row, 2));
        // A line item without an account reads as a null object ID, as on day 17.
        EXPECT_EQ(rows->objectID(row, 3), account ? account->objectID() : ObjectID());
        EXPECT_EQ(rows->isNil(row, 3), account == nullptr);
        EXPECT_EQ(rows->objectID(row, 4), transaction->objectID());
        // A date is read through integer(), as milliseconds since the epoch.
        EXPECT_EQ(rows->integer(row, 5), transaction->dateValue(QStringLiteral("date")).toMSecsSinceEpoch());
        EXPECT_EQ(rows->text(row, 6), transaction->stringValue(QStringLiteral("title")));
        // QString compares a null string equal to an empty one, so the check above cannot tell day
        // 10, without a title, from day 11, with an empty one. This one does.
        EXPECT_EQ(rows->text(row, 6).isNull(), transaction->stringValue(QStringLiteral("title")).isNull());
        // A nil integer reads as 0, so the nil check that follows is needed to tell it from a
        // stored 0.
        EXPECT_EQ(rows->integer(row, 7), transaction->integerValue(QStringLiteral("checkNumber")).value_or(0));
        EXPECT_EQ(rows->isNil(row, 7), !transaction->integerValue(QStringLiteral("checkNumber")).has_value());
        EXPECT_EQ(rows->integer(row, 8), line->integerValue(QStringLiteral("intraDaySortIndex")).value_or(0));
        EXPECT_EQ(rows->text(row, 9), account ? account->stringValue(QStringLiteral("name")) : QString());
    }
    // The subentity of a to-one keeps its own entity.
    bool sawGroup = false;
    // entity() is tested first because a row without an account has a null ID. Savings is a
    // GroupAccount, so the days divisible by 3 supply the match.
    for (qsizetype row = 0; row < rows->count(); ++row)
        sawGroup |= rows->objectID(row, 3).entity() && rows->objectID(row, 3).entity()->name() == u"GroupAccount";
    EXPECT_TRUE(sawGroup);
}

// The rows of one account by a to-one predicate, an IN list and a nil
// test, and an entity without its subentities.
TEST_F(RowFetchTest, PredicatesAndSubentitiesSelectTheSameRowsAsObjectFetches)
{
    SmallBook b;
    {
        ManagedObjectContext writer(coordinator);
        b = makeSmallBook(writer);
        ASSERT_TRUE(writer.save(nullptr));
    }
    ManagedObjectContext ctx(coordinator);
    ManagedObject *checking = ctx.objectWithID(b.checking->objectID());
    ManagedObject *savings = ctx.objectWithID(b.savings->objectID());
    // Each format is given to the row fetch and to the object fetch alike. The book has data for
    // all of them: day 17 holds the line item without an account, and day 3 is titled "Payee 3".
    const std::vector<std::pair<QString, QVariantList>> cases = {
        {QStringLiteral("account == %@"), {rowRef(checking)}},
        {QStringLiteral("account IN %@"), {QVariant(QVariantList{ObjectReference::toVariant(checking), ObjectReference::toVariant(savings)})}},
        {QStringLiteral("account == nil"), {}},
        {QStringLiteral("amount < 0 AND transaction.date >= %@"), {day(30)}},
        {QStringLiteral("transaction.title BEGINSWITH 'Payee 3'"), {}},
    };
    for (const auto &[format, arguments] : cases) {
        SCOPED_TRACE(format.toStdString());
        const Predicate predicate = Predicate::parse(format, arguments);
        const std::optional<FetchedRows> rows =
            RowFetch::execute(ctx, rowsOf(QStringLiteral("LineItem"), {QString()}, predicate), nullptr);
        ASSERT_TRUE(rows);
        QList<ObjectID> fetched;
        for (qsizetype row = 0; row < rows->count(); ++row)
            fetched.append(rows->objectID(row, 0));
        QList<ObjectID> expected;
        for (ManagedObject *o : ctx.executeFetchRequest(FetchRequest(QStringLiteral("LineItem"), predicate), nullptr))
            expected.append(o->objectID());
        // Only the objects' IDs are sorted. The row fetch's IDs are compared as they came, so its
        // order by key is checked too.
        std::sort(expected.begin(), expected.end(),
                  [](const ObjectID &x, const ObjectID &y) { return x.key() < y.key(); });
        // Two empty lists would agree as well; this makes sure that each predicate selects
        // something.
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_EQ(fetched, expected);
    }

    // Checking is the only plain PrimaryAccount. Savings is a GroupAccount and is counted only
    // when subentities are included, which takes the count from 1 to 2.
    RowFetchRequest primaries = rowsOf(QStringLiteral("PrimaryAccount"), {QStringLiteral("name")});
    primaries.includesSubentities = false;
    std::optional<FetchedRows> own = RowFetch::execute(ctx, primaries, nullptr);
    ASSERT_TRUE(own);
    ASSERT_EQ(own->count(), 1);
    EXPECT_EQ(own->text(0, 0), QStringLiteral("Checking"));
    primaries.includesSubentities = true;
    own = RowFetch::execute(ctx, primaries, nullptr);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->count(), 2);
}

// Unsaved changes are in objects only: a row fetch declines (no error) until
// they are saved, and so does a predicate SQL cannot answer exactly. Names
// the store does not have are errors.
TEST_F(RowFetchTest, DeclinesWhatOnlyObjectsKnowAndRefusesUnknownNames)
{
    // Here one context both holds the objects and runs the row fetches, so its unsaved changes
    // matter.
    ManagedObjectContext ctx(coordinator);
    SmallBook b = makeSmallBook(ctx);
    const RowFetchRequest amounts = rowsOf(QStringLiteral("LineItem"), {kRowAmount});
    Error error;
    // An empty optional with a clear error is how a fetch declines; a failure sets the error as
    // well.
    EXPECT_FALSE(RowFetch::execute(ctx, amounts, &error));
    EXPECT_FALSE(error);
    ASSERT_TRUE(ctx.save(nullptr));
    std::optional<FetchedRows> rows = RowFetch::execute(ctx, amounts, &error);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->count(), 120);

    // The request reads amounts of line items and neither selects nor filters by account name, yet
    // one unsaved rename makes it decline. The rollback is enough to let it run again.
    b.checking->setStringValue(QStringLiteral("name"), QStringLiteral("Renamed"));
    EXPECT_FALSE(RowFetch::execute(ctx, amounts, &error));
    EXPECT_FALSE(error);
    ctx.rollback();
    EXPECT_TRUE(RowFetch::execute(ctx, amounts, &error));

    // A transient attribute has no column: evaluated in memory only.
    const RowFetchRequest transient =
        rowsOf(QStringLiteral("LineItem"), {kRowAmount}, Predicate::parse(QStringLiteral("runningCache == 1")));
    EXPECT_FALSE(RowFetch::execute(ctx, transient, &error));
    EXPECT_FALSE(error);

    EXPECT_FALSE(RowFetch::execute(ctx, rowsOf(QStringLiteral("Nope"), {kRowAmount}), &error));
    EXPECT_EQ(error.code(), StoreUnknownEntity);
    // The four paths fail in different ways: a name that does not exist, a transient attribute, a
    // path that ends in a to-many, and a step beyond an attribute. The transient one only declines
    // when it stands in a predicate, as above, but is an error as a column.
    for (const QString &path : {QStringLiteral("nope"), QStringLiteral("runningCache"), QStringLiteral("transaction.lineItems"),
                                QStringLiteral("amount.value")}) {
        // Reset on each turn, so that the code checked below was set by this path and not by the
        // one before.
        error = Error();
        EXPECT_FALSE(RowFetch::execute(ctx, rowsOf(QStringLiteral("LineItem"), {path}), &error))
            << path.toStdString();
        EXPECT_EQ(error.code(), StoreUnknownKey) << path.toStdString();
    }
}

// A store without rows, and a fetch told to stop.
TEST_F(RowFetchTest, EmptyStoresAndCancelledReads)
{
    ManagedObjectContext ctx(coordinator);
    std::optional<FetchedRows> rows = RowFetch::execute(ctx, rowsOf(QStringLiteral("LineItem"), {kRowAmount}), nullptr);
    // No rows is still an answer: the optional holds a result with a count of 0, unlike a declined
    // fetch.
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->count(), 0);

    for (int d = 0; d < 3000; ++d)
        StoreFixture::transactionIn(ctx, nullptr, nullptr, day(d % 300), d);
    ASSERT_TRUE(ctx.save(nullptr));
    RowFetchRequest cancelled = rowsOf(QStringLiteral("LineItem"), {kRowAmount});
    // Answers true from the first call on. A cancelled read returns no partial rows but an empty
    // optional, and unlike a declined one it sets an error.
    cancelled.shouldCancel = [] { return true; };
    Error error;
    EXPECT_FALSE(RowFetch::execute(ctx, cancelled, &error));
    EXPECT_EQ(error.code(), StoreFetchCancelled);
}

// A column of whether any of some values is set, a read along the table
// instead of an index, and a visit of the rows as they are read: each
// answers what the objects and the kept rows answer.
TEST_F(RowFetchTest, PresenceColumnsTableScansAndVisitsAgreeWithObjects)
{
    SmallBook b;
    {
        ManagedObjectContext writer(coordinator);
        b = makeSmallBook(writer);
        // Of the 120 line items, 13 get a memo, numbers 9 to 117 in steps of nine. The fetch has
        // no sort order, so which ones they are is not fixed; the loop below therefore asks the
        // objects again.
        int n = 0;
        for (ManagedObject *line : writer.executeFetchRequest(FetchRequest(QStringLiteral("LineItem")), nullptr))
            if (++n % 9 == 0)
                line->setStringValue(QStringLiteral("memo"), QStringLiteral("note %1").arg(n));
        ASSERT_TRUE(writer.save(nullptr));
    }
    ManagedObjectContext ctx(coordinator);
    ManagedObject *checking = ctx.objectWithID(b.checking->objectID());
    RowFetchRequest request =
        rowsOf(QStringLiteral("LineItem"), {QString(), kRowAmount},
               Predicate::parse(QStringLiteral("account == %@ AND transaction.date >= %@"), {rowRef(checking), day(5)}));
    // Each inner list adds one column after the key paths, so two key paths and two lists make
    // four columns. Column 2 tells whether the memo or the check number is set.
    request.anyValueKeyPaths = {{QStringLiteral("memo"), QStringLiteral("transaction.checkNumber")}, {}};
    const std::optional<FetchedRows> byIndex = RowFetch::execute(ctx, request, nullptr);
    ASSERT_TRUE(byIndex);
    ASSERT_EQ(byIndex->columnCount(), 4);
    // The only difference between the two fetches, so the same rows in the same order must come
    // back. The visit below uses the scanning request too.
    request.scansTable = true;
    const std::optional<FetchedRows> byScan = RowFetch::execute(ctx, request, nullptr);
    ASSERT_TRUE(byScan);
    ASSERT_EQ(byScan->count(), byIndex->count());
    // Checking has 37 of the 55 days from day 5 on. The bound keeps the comparison from passing on
    // a nearly empty result.
    ASSERT_GT(byScan->count(), 20);

    qsizetype visited = 0;
    int present = 0;
    ASSERT_TRUE(RowFetch::forEach(
        ctx, request,
        [&](const RowCursor &row) {
            // The running count doubles as the row number in the two kept results. A failing
            // ASSERT in here leaves only this call of the lambda, not the test.
            const qsizetype at = visited++;
            ASSERT_LT(at, byScan->count());
            const ObjectID id = row.objectID(0);
            EXPECT_EQ(id, byIndex->objectID(at, 0));
            EXPECT_EQ(id, byScan->objectID(at, 0));
            EXPECT_EQ(row.decimal(1), byScan->decimal(at, 1));
            EXPECT_EQ(row.integer(2), byScan->integer(at, 2));
            EXPECT_EQ(row.integer(3), 0); // an empty list: nothing is set
            // A presence column holds 0 or 1, so it is not nil even where none of its values is
            // set.
            EXPECT_FALSE(row.isNil(2));
            ManagedObject *line = ctx.objectWithID(id);
            // Recomputes the answer from the object. What counts is that a value is not nil,
            // through the line's own memo or the number of its transaction.
            const bool set = !line->stringValue(QStringLiteral("memo")).isNull()
                             || line->toOne(kRowTransaction)->integerValue(QStringLiteral("checkNumber")).has_value();
            EXPECT_EQ(row.integer(2), set ? 1 : 0) << id.toString().toStdString();
            present += set;
        },
        nullptr));
    // The bound inside the lambda catches rows too many; this catches rows too few.
    EXPECT_EQ(visited, byScan->count());
    // Without a single present value, a column that was 0 throughout would pass every check above.
    EXPECT_GT(present, 0);

    // Declined alike while a change is unsaved.
    checking->setStringValue(QStringLiteral("name"), QStringLiteral("Renamed"));
    Error error;
    // The callback fails the test if it runs at all: a declined visit must not hand out a row
    // first.
    EXPECT_FALSE(RowFetch::forEach(ctx, request, [](const RowCursor &) { FAIL(); }, &error));
    EXPECT_FALSE(error);
}
