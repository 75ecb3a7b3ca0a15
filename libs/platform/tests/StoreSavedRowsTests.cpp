// Saved rows read by named columns without objects: the same values and
// order a fetch of objects gives, one saved state across reads, and no
// answer while unsaved changes would make it a wrong one.

#include "StoreTestModel.h"

#include "store/SavedRows.h"
#include "store/StoreError.h"

using namespace mirvo;
using namespace mirvo::storetest;

namespace {

// A line item's row as text: what a fetch of its object must show too.
QString rowText(const SavedRow &row)
{
    // The column numbers here are positions in kKeys, from 0 for the amount to 5 for the cleared
    // flag, so a key moved in that list has to move here too.
    const std::optional<Decimal> amount = row.decimal(0);
    // Null is written as "nil" or -1, so a nil memo reads differently from an empty one. The
    // date's -1 cannot meet a real value here, since the rows these tests save are dated in 2012.
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(amount ? amount->toString() : QStringLiteral("nil"), row.isNull(1) ? QStringLiteral("nil") : row.text(1))
        .arg(!row.objectID(2).isNull() ? row.objectID(2).primaryKey() : -1)
        .arg(row.milliseconds(3).value_or(-1))
        .arg(row.isNull(4) ? QStringLiteral("nil") : QString::number(row.integer(4)))
        .arg(row.isNull(5) ? QStringLiteral("nil") : row.boolean(5) ? QStringLiteral("yes") : QStringLiteral("no"));
}

// Gives the same six fields as rowText in the same order and with the same marks for null, but
// reaches the account and the date through the related objects. The two texts are compared whole,
// so a change of format in one needs the same change in the other.
QString objectText(ManagedObject *o)
{
    const std::optional<Decimal> amount = o->decimalValue(QStringLiteral("amount"));
    ManagedObject *account = o->toOne(QStringLiteral("account"));
    ManagedObject *transaction = o->toOne(QStringLiteral("transaction"));
    const std::optional<qint64> index = o->integerValue(QStringLiteral("intraDaySortIndex"));
    const std::optional<bool> cleared = o->boolValue(QStringLiteral("cleared"));
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(amount ? amount->toString() : QStringLiteral("nil"),
             o->stringValue(QStringLiteral("memo")).isNull() ? QStringLiteral("nil") : o->stringValue(QStringLiteral("memo")))
        .arg(account ? account->objectID().primaryKey() : -1)
        .arg(transaction ? transaction->dateValue(QStringLiteral("date")).toMSecsSinceEpoch() : -1)
        .arg(index ? QString::number(*index) : QStringLiteral("nil"))
        .arg(cleared ? (*cleared ? QStringLiteral("yes") : QStringLiteral("no")) : QStringLiteral("nil"));
}

// The fourth key crosses the to-one to the transaction, so one row carries a value of another
// entity beside its own.
const QStringList kKeys{QStringLiteral("amount"), QStringLiteral("memo"), QStringLiteral("account"),
                        QStringLiteral("transaction.date"), QStringLiteral("intraDaySortIndex"), QStringLiteral("cleared")};

// fill sets no creationTime and leaves the category items without a sort index, so two category
// items of one day tie on all three keys. The comparison of whole lists therefore also expects
// both kinds of read to break ties alike.
const QList<SortDescriptor> kRegisterOrder{{QStringLiteral("transaction.date"), true},
                                           {QStringLiteral("intraDaySortIndex"), true},
                                           {QStringLiteral("creationTime"), true}};

struct SavedRowsTest : StoreFixture
{
    // Set by fill and belonging to the context passed to it. A test that lets that context end
    // must take an ObjectID first, as the first test does.
    ManagedObject *checking = nullptr;
    ManagedObject *savings = nullptr;
    ManagedObject *food = nullptr;

    // Two accounts and a category; transactions on equal and unequal days,
    // negative, long and odd amounts, memos nil, empty and not ASCII.
    void fill(ManagedObjectContext &ctx)
    {
        checking = ctx.insertNewObject(QStringLiteral("PrimaryAccount"));
        checking->setStringValue(QStringLiteral("name"), QStringLiteral("Checking"));
        savings = ctx.insertNewObject(QStringLiteral("PrimaryAccount"));
        savings->setStringValue(QStringLiteral("name"), QStringLiteral("Savings"));
        food = ctx.insertNewObject(QStringLiteral("Category"));
        food->setStringValue(QStringLiteral("name"), QStringLiteral("Food"));
        // Cents, which transactionIn divides by 100: 1250 is saved as 12.5, -99 as -0.99, and
        // 123456789 as 1234567.89. The category's item gets the opposite sign.
        const int cents[] = {1250, -99, 0, 123456789, -1, 500, 7, -250000};
        for (int i = 0; i < 8; ++i) {
            // Savings gets i = 0, 3 and 6, and checking the other five. The days run 10, 10, 9, 9,
            // 8, 8, 7, 7, so rows are inserted latest first and the ascending sort has to turn
            // them round; i % 2 orders the two of one day.
            ManagedObject *t = transactionIn(ctx, i % 3 ? checking : savings, food, day(10 - i / 2), cents[i], i % 2);
            // transactionIn links the account's item before the category's, and index 0 is read as
            // that first one.
            ManagedObject *first = t->toMany(QStringLiteral("lineItems"))[0];
            // Items 1 and 5 get the text beyond ASCII, 2 and 6 an empty memo, and the others keep
            // nil.
            if (i % 4 == 1)
                first->setStringValue(QStringLiteral("memo"), QStringLiteral("Café ünïcode"));
            if (i % 4 == 2)
                first->setStringValue(QStringLiteral("memo"), QStringLiteral(""));
            // Three states of a flag: true for 0 and 6, false for 3, and nil for the rest. The
            // three set flags fall on savings items, so the checking account alone shows only nil.
            if (i % 3 == 0)
                first->setBoolValue(QStringLiteral("cleared"), i % 2 == 0);
        }
        Error error;
        // The save belongs to the set-up because a read is refused while its context has unsaved
        // changes. A failed ASSERT leaves only this function, not the test that called it.
        ASSERT_TRUE(ctx.save(&error)) << error.localizedDescription().toStdString();
    }
};

TEST_F(SavedRowsTest, RowsCarryTheValuesAndTheOrderOfAFetchOfObjects)
{
    ObjectID checkingID;
    {
        ManagedObjectContext writer(coordinator);
        fill(writer);
        // Copied out while the writer still lives; the readers below find the account again by
        // this ID.
        checkingID = checking->objectID();
    }
    for (const bool oneAccount : {false, true}) {
        SCOPED_TRACE(oneAccount ? "one account" : "every line item");
        // A context of its own for each round, so the objects are not the ones the writer still
        // had in memory.
        ManagedObjectContext reader(coordinator);
        ManagedObject *account = reader.objectWithID(checkingID);
        // The ID is turned into an object of the reading context before it goes into the
        // predicate. An empty Predicate selects every line item.
        const Predicate predicate = oneAccount ? Predicate::parse(QStringLiteral("account == %@"), {QVariant::fromValue(ObjectReference(account))})
                                               : Predicate();
        Error error;
        QStringList rows;
        {
            SavedRows saved(reader);
            ASSERT_TRUE(saved.read({QStringLiteral("LineItem"), kKeys, predicate, kRegisterOrder},
                                   [&](const SavedRow &row) { rows.append(rowText(row)); }, &error))
                << error.localizedDescription().toStdString();
        }
        // Takes the same predicate and sort order as the read of rows, so a difference between the
        // lists comes from the reading and not from the request.
        FetchRequest request(QStringLiteral("LineItem"), predicate, kRegisterOrder);
        QStringList objects;
        for (ManagedObject *o : reader.executeFetchRequest(request, &error))
            objects.append(objectText(o));
        // Eight transactions of two items make 16; checking has those of i = 1, 2, 4, 5 and 7. The
        // counts also keep two empty lists from passing as equal.
        EXPECT_EQ(rows.size(), oneAccount ? 5 : 16);
        EXPECT_EQ(rows, objects);
    }
}

TEST_F(SavedRowsTest, AToOneNamesItsDestinationsEntityAndNoneIsNull)
{
    ManagedObjectContext ctx(coordinator);
    fill(ctx);
    // An item with neither account nor transaction, the seventeenth beside the 16 from fill.
    ManagedObject *loose = ctx.insertNewObject(QStringLiteral("LineItem"));
    loose->setDecimalValue(QStringLiteral("amount"), Decimal(3));
    Error error;
    ASSERT_TRUE(ctx.save(&error));
    QHash<qint64, ObjectID> accountOf;
    SavedRows saved(ctx);
    ASSERT_TRUE(saved.read({QStringLiteral("LineItem"), {QStringLiteral("account")}},
                           [&](const SavedRow &row) { accountOf.insert(row.primaryKey(), row.objectID(0)); }, &error));
    // Keyed by primary key, so 17 entries mean 17 different rows. This has to hold first: value()
    // on a missing key gives a default ObjectID, which would not show that the loose row was read
    // at all.
    ASSERT_EQ(accountOf.size(), 17);
    EXPECT_TRUE(accountOf.value(loose->objectID().primaryKey()).isNull());
    for (ManagedObject *o : ctx.executeFetchRequest(FetchRequest(QStringLiteral("LineItem")), &error)) {
        if (ManagedObject *account = o->toOne(QStringLiteral("account"))) {
            EXPECT_EQ(accountOf.value(o->objectID().primaryKey()), account->objectID());
            // The relationship is declared to the abstract Account, yet the ID must name the
            // entity the row really has, PrimaryAccount or Category.
            EXPECT_EQ(accountOf.value(o->objectID().primaryKey()).entity()->name(), account->entity()->name());
        }
    }
}

TEST_F(SavedRowsTest, UnsavedChangesAreRefusedRatherThanAnsweredFromTheStore)
{
    ManagedObjectContext ctx(coordinator);
    fill(ctx);
    // The change is to an account's name while the read asks for line item amounts: a change to
    // any object of the context is enough for the refusal, not just one to the rows wanted.
    checking->setStringValue(QStringLiteral("name"), QStringLiteral("Renamed"));
    Error error;
    int rows = 0;
    {
        SavedRows saved(ctx);
        // The callback must not run even once before the refusal, which the row count of 0 below
        // checks.
        EXPECT_FALSE(saved.read({QStringLiteral("LineItem"), {QStringLiteral("amount")}}, [&](const SavedRow &) { ++rows; }, &error));
    }
    EXPECT_EQ(error.code(), StoreUnsavedChanges);
    EXPECT_EQ(rows, 0);
    ASSERT_TRUE(ctx.save(&error));
    error = Error();
    SavedRows saved(ctx);
    EXPECT_TRUE(saved.read({QStringLiteral("LineItem"), {QStringLiteral("amount")}}, [&](const SavedRow &) { ++rows; }, &error));
    EXPECT_EQ(rows, 16);
}

TEST_F(SavedRowsTest, EveryReadOfOneReaderSeesOneSavedState)
{
    ManagedObjectContext ctx(coordinator);
    fill(ctx);
    ManagedObjectContext other(coordinator);
    // An empty key list is a valid request: the callback still runs once for each row, which is
    // enough to count them.
    const auto countRows = [](SavedRows &saved, const QString &entity) {
        int rows = 0;
        Error error;
        EXPECT_TRUE(saved.read({entity, {}}, [&](const SavedRow &) { ++rows; }, &error)) << error.localizedDescription().toStdString();
        return rows;
    };
    {
        SavedRows saved(ctx);
        EXPECT_EQ(countRows(saved, QStringLiteral("Transaction")), 8);
        // Another context saves a transaction between the reads.
        transactionIn(other, other.objectWithID(checking->objectID()), other.objectWithID(food->objectID()), day(40), 100);
        Error error;
        ASSERT_TRUE(other.save(&error)) << error.localizedDescription().toStdString();
        // Line items are read here for the first time, after the other save, and still number 16.
        // The state seen is one for the whole store, not one for each entity as it is first read.
        EXPECT_EQ(countRows(saved, QStringLiteral("LineItem")), 16);
        EXPECT_EQ(countRows(saved, QStringLiteral("Transaction")), 8);
    }
    // A reader made after the other save sees its two new line items: 16 + 2 = 18.
    SavedRows later(ctx);
    EXPECT_EQ(countRows(later, QStringLiteral("LineItem")), 18);
}

TEST_F(SavedRowsTest, WhatHasNoColumnIsAnErrorNotAnEmptyAnswer)
{
    ManagedObjectContext ctx(coordinator);
    fill(ctx);
    struct Case
    {
        SavedRowsRequest request;
        int code;
    };
    // The last case asks for a good column but sorts by a transient one, so sort keys are checked
    // as well as the keys to be read.
    const Case cases[] = {
        {{QStringLiteral("Nothing"), {QStringLiteral("amount")}}, StoreUnknownEntity},
        {{QStringLiteral("LineItem"), {QStringLiteral("nothing")}}, StoreUnknownKey},
        {{QStringLiteral("LineItem"), {QStringLiteral("runningCache")}}, StoreUnknownKey}, // transient
        {{QStringLiteral("Transaction"), {QStringLiteral("lineItems")}}, StoreUnknownKey}, // to-many
        {{QStringLiteral("LineItem"), {QStringLiteral("amount")}, Predicate(), {{QStringLiteral("runningCache"), true}}}, StoreUnknownKey},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.request.entityName.toStdString() + " " + c.request.keys.join(u',').toStdString());
        SavedRows saved(ctx);
        Error error;
        int rows = 0;
        // Both signs of refusal count: the false result with its code, and a callback that never
        // ran. A caller that only counted rows could not tell this from an empty store.
        EXPECT_FALSE(saved.read(c.request, [&](const SavedRow &) { ++rows; }, &error));
        EXPECT_EQ(error.code(), c.code);
        EXPECT_EQ(rows, 0);
    }
}

TEST_F(SavedRowsTest, SubentitiesAreLeftOutWhenAskedSo)
{
    ManagedObjectContext ctx(coordinator);
    fill(ctx);
    QStringList names;
    SavedRows saved(ctx);
    Error error;
    // The last value, false, is what leaves subentities out; the request for Account below does
    // not give it and gets them.
    ASSERT_TRUE(saved.read({QStringLiteral("PrimaryAccount"), {QStringLiteral("name")}, Predicate(), {{QStringLiteral("name"), true}}, false},
                           [&](const SavedRow &row) { names.append(row.text(0)); }, &error));
    EXPECT_EQ(names, (QStringList{QStringLiteral("Checking"), QStringLiteral("Savings")}));
    names.clear();
    // Account is abstract and has no rows of its own, so these three come from PrimaryAccount and
    // Category, sorted by name as one list.
    ASSERT_TRUE(saved.read({QStringLiteral("Account"), {QStringLiteral("name")}, Predicate(), {{QStringLiteral("name"), true}}},
                           [&](const SavedRow &row) { names.append(row.text(0)); }, &error));
    EXPECT_EQ(names, (QStringList{QStringLiteral("Checking"), QStringLiteral("Food"), QStringLiteral("Savings")}));
}

} // namespace
