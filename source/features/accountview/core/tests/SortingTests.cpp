// The register's sort state (header clicks, commands, saved states), the
// arranging of its rows and the scroll overlay's texts.
#include "LedgerTestSupport.h"

#include "QVTLineItemFeatureDisplay.h"
#include "QVTRegisterOverlayText.h"
#include "QVTRegisterRowArranger.h"
#include "QVTRegisterSortOrders.h"
#include "QVTTransactionTableSorting.h"

#include "primary/QVTSecurity.h"
#include "primary/QVTStatement.h"
#include "primary/QVTTransactionType.h"

#include "base/QVTFNumberFormatter.h"
#include "predicate/KeyValueCoding.h"
#include "predicate/PredicateValues.h"

using namespace mirvo;

namespace {

// Turns each descriptor into its key path plus "+" or "-", such as "cleared+", so that a whole
// sort list compares in one expectation and a failure prints readably.
QStringList keys(const QList<SortDescriptor> &descriptors)
{
    QStringList keys;
    for (const SortDescriptor &d : descriptors)
        keys.append(d.keyPath + (d.ascending ? QStringLiteral("+") : QStringLiteral("-")));
    return keys;
}

// Only the leading descriptor, written as keys() writes it; an empty string when the sorting has
// none, so a missing sort fails a comparison instead of reading an empty optional.
QString firstKey(const QVTTransactionTableSorting &sorting)
{
    const auto first = sorting.firstSortDescriptor();
    return first ? first->keyPath + (first->ascending ? QStringLiteral("+") : QStringLiteral("-")) : QString();
}

// Counts the sorts that took effect.
struct RecordingSorting : QVTTransactionTableSorting
{
    RecordingSorting()
    {
        // The callback holds this object's address, so a copy would count into the original. Each
        // test makes its own object for that reason.
        sortDidChange = [this] { ++sorts; };
    }
    int sorts = 0;
};

} // namespace

TEST(RegisterSortOrders, EveryOrderEndsWithTheRegisterOrderInItsDirection)
{
    // The range runs past both ends of the orders with a key of their own, so negative and too
    // large numbers are checked in the same pass.
    for (int order = -2; order <= 20; ++order) {
        for (const bool ascending : {true, false}) {
            const QString d = ascending ? QStringLiteral("+") : QStringLiteral("-");
            const QStringList required = {QStringLiteral("transaction.date") + d, QStringLiteral("intraDaySortIndex") + d,
                                          QStringLiteral("creationTime") + d};
            for (const QStringList &sorted : {keys(QVTRegisterSortOrders::sortDescriptors(order, ascending)),
                                              keys(QVTRegisterSortOrders::commandSortDescriptors(order, ascending))}) {
                // Has to stop the test: with fewer than three descriptors the mid() below would no
                // longer pick out the trailing register keys.
                ASSERT_GE(sorted.size(), 3) << order;
                EXPECT_EQ(sorted.mid(sorted.size() - 3), required) << order;
                // Orders 1 to 18 put one key in front; 0 and unknown orders none.
                EXPECT_EQ(sorted.size(), order >= 1 && order <= 18 ? 4 : 3) << order;
            }
        }
    }
    // For order 7 the two lists part: the plain list sorts by the reconciled state, the command
    // list by the cleared flag. Merging the two functions would break this pair.
    EXPECT_EQ(keys(QVTRegisterSortOrders::sortDescriptors(7, true)).first(), QStringLiteral("reconciledState+"));
    EXPECT_EQ(keys(QVTRegisterSortOrders::commandSortDescriptors(7, true)).first(), QStringLiteral("cleared+"));
    // 0 stands for "no header field", which is also what a sorting reports when its order is
    // outside the table.
    EXPECT_EQ(QVTRegisterSortOrders::headerField(19), 0);
    EXPECT_EQ(QVTRegisterSortOrders::headerField(-1), 0);
}

TEST(RegisterSorting, HeaderClicksToggleByTheFirstKey)
{
    RecordingSorting sorting;
    // A fresh sorting already reports order 0, yet asking for it the first time still counts as a
    // sort. It also fixes the ascending start that the first click below reverses.
    sorting.sortBy(0, true);
    EXPECT_EQ(sorting.sorts, 1);
    EXPECT_EQ(sorting.headerSortField(), 2);

    // One click and what must hold after it. The steps share one sorting and each starts from the
    // direction the last one left, so adding or moving a step changes the signs expected further
    // down. For example, the second click on 12 leaves "-", which field 9 takes over; field 10 has
    // the same first key, accountAmount, and so flips it to "+".
    struct Step
    {
        int field;
        int order;
        const char *firstKey;
    } steps[] = {
        {2, 0, "transaction.date-"},   // date while date-ascending: descending
        {5, 1, "transaction.title-"},  // payee keeps the direction
        {12, 18, "account.name+"},     // account after payee: ascending
        {12, 18, "account.name-"},     // account again: reversed
        {9, 2, "accountAmount-"},      // debit keeps the stored direction
        {10, 3, "accountAmount+"},     // deposit after debit: same key, reversed
        {20, 15, "securityShares+"},   // shares in
        {19, 16, "securityShares-"},   // shares out after shares in: reversed
        {21, 11, "transactionAmount-"},
        {13, 7, "cleared-"},           // the click sorts by "cleared"
        {13, 7, "cleared+"},
    };
    for (const Step &s : steps) {
        // Taken before the click so that each step proves exactly one sort, neither none nor a
        // double one.
        const int before = sorting.sorts;
        sorting.didClickInTransactionTable(s.field);
        EXPECT_EQ(sorting.sorts, before + 1) << s.field;
        EXPECT_EQ(sorting.transactionTableViewSortOrder(), s.order) << s.field;
        EXPECT_EQ(firstKey(sorting), QString::fromLatin1(s.firstKey)) << s.field;
        // Fields 9 and 10 share a first key, so the marked field has to come from the stored order
        // (2 or 3) and not from the descriptors.
        EXPECT_EQ(sorting.headerSortField(), s.field) << s.field;
        // The tie-breaking keys have to turn with the leading key; checking the last one against
        // the first catches a click that reverses only the front.
        EXPECT_EQ(sorting.sortDescriptors().last().ascending, sorting.sortDescriptors().first().ascending) << s.field;
    }
    // The pictures and the filler do not sort.
    for (const int field : {0, 1, 14, 22}) {
        // A static question that needs no sort state. The click is sent anyway, to show that
        // didClickInTransactionTable refuses these fields by itself.
        EXPECT_FALSE(QVTTransactionTableSorting::willClickInTransactionTable(field));
        const int before = sorting.sorts;
        sorting.didClickInTransactionTable(field);
        EXPECT_EQ(sorting.sorts, before) << field;
    }
    for (const int field : {2, 3, 13, 15, 21, 23})
        EXPECT_TRUE(QVTTransactionTableSorting::willClickInTransactionTable(field)) << field;
}

// The same order and direction twice gives one sort; a change of direction alone gives another.
TEST(RegisterSorting, TheGeneralEntrySortsOnlyOnAChange)
{
    RecordingSorting sorting;
    sorting.sortBy(4, true);
    sorting.sortBy(4, true);
    EXPECT_EQ(sorting.sorts, 1);
    sorting.sortBy(4, false);
    EXPECT_EQ(sorting.sorts, 2);
    EXPECT_EQ(firstKey(sorting), QStringLiteral("fullyQualifiedCategoryDisplayName-"));
    EXPECT_EQ(sorting.headerSortField(), 16);
    EXPECT_FALSE(sorting.transactionTableViewSortAscending());

    // An order outside the table sorts like the register order and marks no field.
    sorting.sortBy(42, true);
    // The unknown number is kept as it was given, not reset to 0, although the rows fall back to
    // the register order.
    EXPECT_EQ(sorting.transactionTableViewSortOrder(), 42);
    EXPECT_EQ(keys(sorting.sortDescriptors()), keys(QVTRegisterSortOrders::requiredSortDescriptorsAscending(true)));
    EXPECT_EQ(sorting.headerSortField(), 0);
}

TEST(RegisterSorting, PropertySettersSortOnlyForTheirOrders)
{
    RecordingSorting sorting;
    // For these orders the setter stores the number and starts no sort, so the stored order alone
    // doesn't tell that the rows were sorted by it. The count is compared with 0 because nothing
    // has sorted yet.
    for (const int order : {3, 9, 10, 18}) {
        sorting.setTransactionTableViewSortOrder(order);
        EXPECT_EQ(sorting.transactionTableViewSortOrder(), order);
        EXPECT_EQ(sorting.sorts, 0) << order;
    }
    // Each value differs from the one before, so no step could be skipped as unchanged. The list
    // has to end with 8, because the note key expected below belongs to that order.
    for (const int order : {0, 1, 2, 4, 5, 6, 7, 8}) {
        const int before = sorting.sorts;
        sorting.setTransactionTableViewSortOrder(order);
        EXPECT_EQ(sorting.sorts, before + 1) << order;
    }
    EXPECT_EQ(firstKey(sorting), QStringLiteral("transaction.note+"));
    // Changing the direction sorts the current order again, here order 8, and turns its leading
    // key from "+" to "-".
    sorting.setTransactionTableViewSortAscending(false);
    EXPECT_EQ(firstKey(sorting), QStringLiteral("transaction.note-"));
}

TEST(RegisterSorting, SavedStatesRestoreThroughTheGeneralEntry)
{
    RecordingSorting sorting;
    sorting.didClickInTransactionTable(21);
    QVariantMap state;
    EXPECT_TRUE(sorting.saveState(state));
    // With false as the second argument the call reports that it saved nothing. The map still
    // holds order 11 from the first call, which the next line reads.
    EXPECT_FALSE(sorting.saveState(state, false));
    EXPECT_EQ(state.value(QLatin1String(QVTTransactionTableSorting::kSortOrderStateKey)).toInt(), 11);

    // The states' keys are written out in full, so the test fails if loadState starts to read
    // other names.
    struct Case
    {
        QVariantMap state;
        int order;
        const char *firstKey;
    } cases[] = {
        {{{QStringLiteral("QVTTransactionTableViewControllerSortOrder"), 11},
          {QStringLiteral("QVTTransactionTableViewControllerSortOrderAscending"), false}},
         11, "transactionAmount-"},
        // A restored order 7 sorts by the reconciled state, a click by "cleared".
        {{{QStringLiteral("QVTTransactionTableViewControllerSortOrder"), 7},
          {QStringLiteral("QVTTransactionTableViewControllerSortOrderAscending"), true}},
         7, "reconciledState+"},
        {{{QStringLiteral("QVTTransactionTableViewControllerSortOrder"), 25},
          {QStringLiteral("QVTTransactionTableViewControllerSortOrderAscending"), true}},
         25, "transaction.date+"},
    };
    for (const Case &c : cases) {
        // A new object for each case, so that no order or direction left by the case before can
        // hide a value that wasn't restored.
        RecordingSorting restored;
        restored.loadState(c.state);
        EXPECT_EQ(restored.transactionTableViewSortOrder(), c.order);
        EXPECT_EQ(firstKey(restored), QString::fromLatin1(c.firstKey)) << c.order;
    }
    // Either key missing: the sort is left alone.
    RecordingSorting untouched;
    untouched.loadState({{QStringLiteral("QVTTransactionTableViewControllerSortOrder"), 4}});
    EXPECT_EQ(untouched.sorts, 0);
    EXPECT_EQ(untouched.transactionTableViewSortOrder(), 0);
}

TEST(RegisterSorting, MenuItemsCarryTheCheckMarkOfTheStoredOrder)
{
    QVTTransactionTableSorting sorting;
    sorting.sortBy(8, true);
    const auto note = sorting.validateMenuItem(QStringLiteral("toggleSortByTransactionNote:"));
    // Fatal, because the lines below dereference the answer, which is empty for an action the
    // sorting doesn't know, as "delete:" shows at the end.
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->hasState && note->on && note->enabled);
    const auto payee = sorting.validateMenuItem(QStringLiteral("toggleSortByPayee:"));
    ASSERT_TRUE(payee);
    EXPECT_TRUE(payee->hasState && !payee->on && payee->enabled);
    // Order 18 is now the stored one, and still its menu item carries no state at all: it can be
    // chosen but never shows a check mark.
    sorting.sortBy(18, true);
    const auto account = sorting.validateMenuItem(QStringLiteral("toggleSortByAccount:"));
    ASSERT_TRUE(account);
    EXPECT_FALSE(account->hasState);
    EXPECT_TRUE(account->enabled);
    EXPECT_FALSE(sorting.validateMenuItem(QStringLiteral("delete:")));
}

namespace {

// Fills the checking account with seven line items picked for ties, missing values and a check
// number beyond 32 bits. Tests reach them through lines, which keeps the order of booking: 0 to 5
// are the rows of the table in SetUp, 6 is the split.
class RegisterRowsTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        checking = account(QStringLiteral("Checking"));
        savings = account(QStringLiteral("Savings"));
        food = category(QStringLiteral("Food"));
        rent = category(QStringLiteral("Rent"));
        // The days are out of order on purpose, so rows left in booking order fail. Two rows share
        // the amount -20.00 and two the title Grocer, which makes the trailing keys decide.
        const struct
        {
            int day;
            int hour;
            const char *amount;
            const char *title;
            QVTAccount *other;
            std::optional<qint64> check;
            std::optional<bool> cleared;
        } rows[] = {
            {3, 12, "-20.00", "Grocer", food, 101, true},
            {1, 12, "500.00", "Employer", nullptr, std::nullopt, std::nullopt},
            {3, 15, "-20.00", nullptr, rent, 99, false},
            {2, 12, "-75.50", "Landlord", rent, 100, true},
            {5, 12, "40.00", "Grocer", savings, std::nullopt, true},
            {4, 12, "-0.01", "Bank", food, 3000000000LL, std::nullopt},
        };
        for (const auto &r : rows) {
            QVTLineItem *line = transfer(dayAt(2024, 5, r.day, r.hour), r.amount, r.other);
            QVTTransaction *t = line->transaction();
            if (r.title)
                t->setTitle(QString::fromUtf8(r.title));
            t->setCheckNumber(r.check);
            line->setCleared(r.cleared);
            lines.append(line);
        }
        // A three-way split and a line item in a statement.
        QVTLineItem *split = book(checking, dayAt(2024, 5, 6), "-30.00", food);
        QVTTransaction *t = split->transaction();
        // The amounts balance only once all three are set: -30 + 10 + 20 = 0. The changes
        // therefore stay within one beginEditing and endEditing pair.
        t->beginEditing();
        t->orderedLineItems().at(1)->setAccountAmount(D("10.00"));
        QVTLineItem *third = t->insertNewLineItem();
        third->setAccount(rent);
        third->setAccountAmount(D("20.00"));
        t->endEditing();
        lines.append(split);
        auto *statement = context->insertNewObject<QVTStatement>(QStringLiteral("Statement"));
        // Row 3, the Landlord, is cleared as well as in a statement, which is what the tests
        // expect to see as "Reconciled".
        lines.at(3)->setStatement(statement);
        // A failed assertion here keeps the test body from running on a half-built ledger.
        ASSERT_TRUE(package->save(nullptr));
    }

    // The other side is booked before the amount, so that a transfer keeps it.
    QVTLineItem *transfer(const QDateTime &date, const char *amount, QVTAccount *other)
    {
        // Returns the line on the checking side; item 1 of the transaction is the side that
        // receives the other account or category.
        QVTLineItem *line = checking->insertNewTransaction(date);
        QVTTransaction *t = line->transaction();
        t->beginEditing();
        if (other)
            t->orderedLineItems().at(1)->setAccount(other);
        line->setTransactionAmount(D(amount));
        t->endEditing();
        return line;
    }

    // The rows sorted by key-value coding and the store's sort rules: what
    // the typed keys must agree with.
    static QList<QVTLineItem *> sortedByKeyPaths(const QList<QVTLineItem *> &rows, const QList<SortDescriptor> &sorts)
    {
        QList<QVTLineItem *> sorted = rows;
        // Stable, so rows that tie on every key keep the order they came in; the final return
        // false is what reports such a tie.
        std::stable_sort(sorted.begin(), sorted.end(), [&](QVTLineItem *a, QVTLineItem *b) {
            for (const SortDescriptor &sd : sorts) {
                const QVariant va = valueForKeyPath(*a, sd.keyPath);
                const QVariant vb = valueForKeyPath(*b, sd.keyPath);
                const bool nilA = predicates::valueKind(va) == predicates::ValueKind::Nil;
                const bool nilB = predicates::valueKind(vb) == predicates::ValueKind::Nil;
                // A missing value sorts below any present one, and two missing values tie and pass
                // on to the next key. Ascending by check number, Employer (none) against Grocer
                // (101) gives -1 and Employer comes first. Values that can't be compared count as
                // equal.
                const int c = nilA || nilB ? (nilA == nilB ? 0 : (nilA ? -1 : 1))
                                           : predicates::compareValues(va, vb).value_or(0);
                // The first key that differs decides. Reversing the sign for descending also moves
                // the missing values to the end.
                if (c != 0)
                    return sd.ascending ? c < 0 : c > 0;
            }
            return false;
        });
        return sorted;
    }

    // Title and account amount together tell all seven rows apart, which neither does alone. A
    // missing title prints as nothing, so the untitled rows read "/-20" and "/-30".
    static std::string titles(const QList<QVTLineItem *> &rows)
    {
        QStringList t;
        for (const QVTLineItem *l : rows)
            t.append(l->transaction()->title() + QLatin1Char('/') + l->accountAmount().toString());
        return t.join(QStringLiteral(", ")).toStdString();
    }

    QVTPrimaryAccount *checking = nullptr;
    QVTPrimaryAccount *savings = nullptr;
    QVTCategory *food = nullptr;
    QVTCategory *rent = nullptr;
    QList<QVTLineItem *> lines;
};

} // namespace

TEST_F(RegisterRowsTest, ArrangedRowsAgreeWithKeyValueCodingForEveryOrder)
{
    // Done before sortedByKeyPaths reads the sort keys by name, since the comparison depends on
    // those keys being known.
    QVTLineItemFeatureDisplay::registerDisplayKeys();
    const QList<QVTLineItem *> rows = checking->orderedLineItems();
    // Six rows from the table and the split; a different count would mean the fixture changed and
    // the expected orders no longer fit.
    ASSERT_EQ(rows.size(), 7);
    for (int order = 0; order < QVTRegisterSortOrders::kCount; ++order) {
        for (const bool ascending : {true, false}) {
            for (const auto &sorts : {QVTRegisterSortOrders::sortDescriptors(order, ascending),
                                      QVTRegisterSortOrders::commandSortDescriptors(order, ascending)}) {
                EXPECT_EQ(titles(QVTRegisterRowArranger::arrangedLineItems(rows, sorts)),
                          titles(sortedByKeyPaths(rows, sorts)))
                    << order << (ascending ? " ascending" : " descending");
            }
        }
    }
}

TEST_F(RegisterRowsTest, RowsSortByTheirKeyThenTheRegisterOrder)
{
    // In register order the rows are Employer (1 May), Landlord (2), Grocer/-20 (3, noon), /-20
    // (3, 15:00), Bank (4), Grocer/40 (5) and /-30 (6). The ties in the strings below follow this
    // order, or its reverse when descending: there /-20 stands before Grocer/-20.
    const QList<QVTLineItem *> rows = checking->orderedLineItems();
    const auto arranged = [&](int order, bool ascending) {
        return titles(QVTRegisterRowArranger::arrangedLineItems(rows, QVTRegisterSortOrders::sortDescriptors(order, ascending)));
    };
    // A missing payee first; equal payees in register order.
    EXPECT_EQ(arranged(1, true), "/-20, /-30, Bank/-0.01, Employer/500, Grocer/-20, Grocer/40, Landlord/-75.5");
    // Amounts by value, descending reverses the register order of ties too.
    EXPECT_EQ(arranged(2, false), "Employer/500, Grocer/40, Bank/-0.01, /-20, Grocer/-20, /-30, Landlord/-75.5");
    // Check numbers as numbers (3,000,000,000 is no negative 32-bit value), none first.
    EXPECT_EQ(arranged(6, true), "Employer/500, Grocer/40, /-30, /-20, Landlord/-75.5, Grocer/-20, Bank/-0.01");
    // Reconciled after cleared after uncleared; "cleared" puts the reconciled line with the cleared ones.
    EXPECT_EQ(arranged(7, true), "Employer/500, /-20, Bank/-0.01, /-30, Grocer/-20, Grocer/40, Landlord/-75.5");
    // The reconciled order above mixes unset and uncleared rows by date; the cleared key keeps
    // them apart, unset before false before true. So /-20, the only row set to false, moves from
    // second place to fourth.
    EXPECT_EQ(titles(QVTRegisterRowArranger::arrangedLineItems(rows, QVTRegisterSortOrders::commandSortDescriptors(7, true))),
              "Employer/500, Bank/-0.01, /-30, /-20, Landlord/-75.5, Grocer/-20, Grocer/40");
}

TEST_F(RegisterRowsTest, OverlayTextsShowTheSortedField)
{
    // Locale and time zone are fixed, so the date texts don't depend on the machine that runs the
    // test.
    const QVTRegisterOverlayText overlay(Locale(QStringLiteral("en_US")), QTimeZone::utc());
    QVTLineItem *landlord = lines.at(3);
    QVTLineItem *employer = lines.at(1);
    QVTLineItem *split = lines.at(6);
    // Taken from the currency's own formatter, so the test checks which amount is shown and not
    // how money is written.
    const QString money = usd->currencyFormatter().stringFromNumber(D("-75.50"));
    // Orders 10, 17 and 18 and the unknown 40 show the date as order 0 does, while order 12 gives
    // this line no text. For order 4 the other side decides: a category by its name, several sides
    // as "Splits", an account with a bullet in front.
    struct Case
    {
        QVTLineItem *line;
        int order;
        QString text;
    } cases[] = {
        {landlord, 0, QStringLiteral("5/2/24")},
        {landlord, 1, QStringLiteral("Landlord")},
        {landlord, 2, money},
        {landlord, 3, money},
        {landlord, 4, QStringLiteral("Rent")},
        {employer, 4, QString()},                        // the other side is uncategorised
        {split, 4, QStringLiteral("Splits")},
        {lines.at(4), 4, QStringLiteral("•Savings")},
        {landlord, 6, QStringLiteral("100")},
        {lines.at(5), 6, QStringLiteral("3000000000")},
        {employer, 6, QString()},
        {landlord, 7, QStringLiteral("Reconciled")},
        {lines.at(0), 7, QStringLiteral("Cleared")},
        {employer, 7, QStringLiteral("Uncleared")},
        {landlord, 10, QStringLiteral("5/2/24")},
        {landlord, 11, money},
        {landlord, 12, QString()},
        {landlord, 17, QStringLiteral("5/2/24")},
        {landlord, 18, QStringLiteral("5/2/24")},
        {landlord, 40, QStringLiteral("5/2/24")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(overlay.textForLineItem(*c.line, c.order), c.text) << c.order;
    // Were this text empty, the money cases would pass for an overlay that shows nothing.
    EXPECT_FALSE(money.isEmpty());

    // Share counts with at least three fraction digits.
    employer->setSecurityShares(D("12.5"));
    EXPECT_EQ(overlay.textForLineItem(*employer, 15), QStringLiteral("12.500"));
    EXPECT_EQ(overlay.textForLineItem(*employer, 16), QStringLiteral("12.500"));

    for (const int order : {1, 4, 5, 8, 12})
        EXPECT_EQ(QVTRegisterOverlayText::overlayWidth(order), 400) << order;
    // Includes 19 and -1, which lie outside the table: an unknown order gets the narrow width.
    for (const int order : {0, 2, 3, 6, 7, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, -1})
        EXPECT_EQ(QVTRegisterOverlayText::overlayWidth(order), 160) << order;
}
