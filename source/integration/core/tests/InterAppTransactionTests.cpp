/*
 * Checks how a dictionary from a sibling application becomes a ledger transaction, without a bus:
 * the tests call the static functions of InterAppCommunication and
 * QVTInterAppTransactionInfo::fromDictionary directly. The ledger fixture supplies an account, a
 * category and an emptied undo stack, so undo counts and canUndo() speak only for the request
 * under test. Accepted requests are followed into both line items and the undo manager. Refused
 * ones are matched by error code and must leave neither a transaction nor an undo step. Further
 * tests cover how amounts and dates are read and which accounts are listed for the sibling.
 */
#include "LedgerTestSupport.h"

#include "InterAppCommunication.h"
#include "QVTInterAppErrors.h"
#include "QVTInterAppTransactionInfo.h"

#include "predicate/Predicate.h"
#include "primary/QVTGroupAccount.h"
#include "store/UndoManager.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

namespace {

// The dictionary keys are C strings, while a QVariantMap is keyed by QString.
QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// The ledger with the undo stack emptied, so each test sees its own steps.
class InterAppLedgerTest : public LedgerTest
{
protected:
    // The base fixture must come first, since account() and category() insert into its ledger;
    // settle() then discards the undo steps of these inserts.
    void SetUp() override
    {
        LedgerTest::SetUp();
        checking = account(QStringLiteral("Checking"));
        groceries = category(QStringLiteral("Groceries"));
        settle();
    }

    // The order matters: pending changes are processed so that they are registered, the event loop
    // closes the open undo group, and only then is the stack emptied. Emptied earlier, it could be
    // filled again by the setup's own changes.
    void settle()
    {
        context->processPendingChanges();
        QCoreApplication::processEvents(); // closes the step the event loop groups
        context->undoManager()->removeAllActions();
    }

    // Counts through the context and not through an account, so a transaction left behind without
    // an account would be noticed too.
    qsizetype transactionCount()
    {
        return context->countForFetchRequest(mirvo::FetchRequest(QStringLiteral("Transaction")), nullptr);
    }

    // Adds the identifier of `checking` to a copy of the given values. The insert replaces an
    // identifier the caller put in, so a test of other identifiers must write its own map or merge
    // its values afterwards.
    QVariantMap request(QVariantMap extra = {})
    {
        extra.insert(key(kDNAccountIdentifier), checking->uniqueID());
        return extra;
    }

    QVTPrimaryAccount *checking = nullptr;
    QVTCategory *groceries = nullptr;
};

} // namespace

// The account's line gets -42.1 and the category's line +42.1, which sum to zero. The category is
// sent as "groceries" and finds "Groceries", so the lookup ignores case.
TEST_F(InterAppLedgerTest, ATransactionHandedOverIsBalancedWithPayeeMemoAndCategory)
{
    mirvo::Error error;
    QVTLineItem *line = InterAppCommunication::addTransaction(
        package.get(),
        request({{key(kDNtransactionAmount), QStringLiteral("-42.10")},
                 {key(kDNTransactionName), QStringLiteral("Corner Market")},
                 {key(kDNtransactionMemo), QStringLiteral("weekly shop")},
                 {key(kDNTransactionCategory), QStringLiteral("groceries")},
                 {key(kDNtransactionDate), QStringLiteral("2024-05-01T10:30:00Z")}}),
        &error);
    ASSERT_TRUE(line) << error.localizedDescription().toStdString();
    QVTTransaction *transaction = line->transaction();
    EXPECT_EQ(transaction->title(), QStringLiteral("Corner Market"));
    // The trailing Z makes the text a UTC instant, so the expected value does not depend on the
    // machine's time zone.
    EXPECT_EQ(transaction->date(), QDateTime(QDate(2024, 5, 1), QTime(10, 30), QTimeZone::utc()));
    const QList<QVTLineItem *> lines = transaction->orderedLineItems();
    ASSERT_EQ(lines.size(), 2);
    // The line handed back is the one in the named account, and it comes first in the
    // transaction's order.
    EXPECT_EQ(lines[0], line);
    EXPECT_EQ(line->account(), checking);
    EXPECT_EQ(line->accountAmount(), D("-42.1"));
    EXPECT_EQ(line->memo(), QStringLiteral("weekly shop"));
    // The other side carries the category and keeps the transaction balanced.
    EXPECT_EQ(lines[1]->account(), groceries);
    EXPECT_EQ(lines[1]->transactionAmount(), D("42.1"));
    EXPECT_TRUE(lines[1]->memo().isEmpty());
    EXPECT_EQ(checking->totalBalance(), D("-42.1"));
}

// An unmatched category does not refuse the request: the transaction is made, and its other line
// stays without an account. The category count taken beforehand shows that none was added.
TEST_F(InterAppLedgerTest, ACategoryNotInTheDocumentIsNeitherCreatedNorSet)
{
    const qsizetype categories = context->countForFetchRequest(mirvo::FetchRequest(QStringLiteral("Category")), nullptr);
    QVTLineItem *line = InterAppCommunication::addTransaction(
        package.get(), request({{key(kDNtransactionAmount), 5}, {key(kDNTransactionCategory), QStringLiteral("Travel")}}),
        nullptr);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->orderedSiblingLineItems().value(0)->account(), nullptr);
    EXPECT_EQ(context->countForFetchRequest(mirvo::FetchRequest(QStringLiteral("Category")), nullptr), categories);
}

// The request sets an amount, a title and a category on new objects, yet a single undo must take
// all of it back.
TEST_F(InterAppLedgerTest, TheInsertIsOneUndoStepNamedNewTransaction)
{
    mirvo::UndoManager *undo = context->undoManager();
    ASSERT_TRUE(InterAppCommunication::addTransaction(
        package.get(),
        request({{key(kDNtransactionAmount), 12.5}, {key(kDNTransactionName), QStringLiteral("Cafe")},
                 {key(kDNTransactionCategory), QStringLiteral("Groceries")}}),
        nullptr));
    EXPECT_EQ(undo->undoCount(), 1);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("New Transaction"));
    undo->undo();
    context->processPendingChanges();
    EXPECT_EQ(transactionCount(), 0);
    // The category must not keep the line item that the undo removed.
    EXPECT_TRUE(groceries->orderedLineItems().isEmpty());
}

// The hidden account, the group account and the category all exist in the document, yet they give
// the same error as an unknown identifier.
TEST_F(InterAppLedgerTest, OnlyActiveSourceAccountsTakeTransactions)
{
    QVTPrimaryAccount *hidden = account(QStringLiteral("Old Savings"));
    hidden->setHidden(true);
    QVTGroupAccount *group = package->insertNewGroupAccount(QStringLiteral("Banks"), nullptr);
    ASSERT_TRUE(group);
    // Hiding the account and adding the group came after SetUp, so their steps are cleared again;
    // otherwise canUndo() could be true at the end without any insert.
    settle();
    for (const QString &identifier : QStringList{hidden->uniqueID(), group->uniqueID(), groceries->uniqueID(),
                                                 QStringLiteral("nope"), QString()}) {
        mirvo::Error error;
        // The map is written out because request() would replace the identifier with that of
        // `checking`.
        EXPECT_FALSE(InterAppCommunication::addTransaction(
            package.get(), {{key(kDNAccountIdentifier), identifier}, {key(kDNtransactionAmount), 1}}, &error))
            << identifier.toStdString();
        EXPECT_EQ(error.code(), QVTInterAppNoAccount) << identifier.toStdString();
    }
    EXPECT_EQ(transactionCount(), 0);
    EXPECT_FALSE(context->undoManager()->canUndo());
}

// Each row puts one bad value into an otherwise acceptable request, so the reported code belongs
// to that value. Length is checked before the number is read: 1001 ones are too long a string,
// while 39 sevens pass that check and fail as an amount. At the small end, -.03005E-125, which is
// -3.005E-127, is refused and not rounded to zero.
TEST_F(InterAppLedgerTest, ARefusedDictionaryChangesNothing)
{
    // One character over the limit, the shortest text that must be refused.
    const QString longText(kQVTInterAppMaximumStringLength + 1, QLatin1Char('x'));
    const struct
    {
        const char *what;
        QVariantMap values;
        QVTInterAppErrorCode code;
    } cases[] = {
        {"identifier as a number", {{key(kDNAccountIdentifier), 7}}, QVTInterAppWrongValueType},
        {"payee as a list", {{key(kDNTransactionName), QVariantList{QStringLiteral("a")}}}, QVTInterAppWrongValueType},
        {"memo as a number", {{key(kDNtransactionMemo), 3.5}}, QVTInterAppWrongValueType},
        {"category as a boolean", {{key(kDNTransactionCategory), true}}, QVTInterAppWrongValueType},
        {"payee too long", {{key(kDNTransactionName), longText}}, QVTInterAppStringTooLong},
        {"memo too long", {{key(kDNtransactionMemo), longText}}, QVTInterAppStringTooLong},
        {"category too long", {{key(kDNTransactionCategory), longText}}, QVTInterAppStringTooLong},
        {"amount text too long", {{key(kDNtransactionAmount), QString(1001, QLatin1Char('1'))}}, QVTInterAppStringTooLong},
        {"amount with trailing text", {{key(kDNtransactionAmount), QStringLiteral("12abc")}}, QVTInterAppUnreadableAmount},
        {"amount with grouping", {{key(kDNtransactionAmount), QStringLiteral("1,234.50")}}, QVTInterAppUnreadableAmount},
        {"amount too large", {{key(kDNtransactionAmount), QStringLiteral("1E200")}}, QVTInterAppUnreadableAmount},
        {"amount below the range", {{key(kDNtransactionAmount), QStringLiteral("-.03005E-125")}},
         QVTInterAppUnreadableAmount},
        {"amount of 39 digits", {{key(kDNtransactionAmount), QString(39, QLatin1Char('7'))}},
         QVTInterAppUnreadableAmount},
        {"empty amount", {{key(kDNtransactionAmount), QString()}}, QVTInterAppUnreadableAmount},
        {"infinite amount", {{key(kDNtransactionAmount), std::numeric_limits<double>::infinity()}}, QVTInterAppUnreadableAmount},
        {"amount not a number", {{key(kDNtransactionAmount), std::nan("")}}, QVTInterAppUnreadableAmount},
        {"amount as a boolean", {{key(kDNtransactionAmount), true}}, QVTInterAppUnreadableAmount},
        {"amount as a list", {{key(kDNtransactionAmount), QVariantList{1}}}, QVTInterAppUnreadableAmount},
        {"date in words", {{key(kDNtransactionDate), QStringLiteral("yesterday")}}, QVTInterAppUnreadableDate},
        {"date as a number", {{key(kDNtransactionDate), 1714560000}}, QVTInterAppUnreadableDate},
    };
    for (const auto &c : cases) {
        // The row's values are merged after request() has run, so the row with a numeric
        // identifier replaces the valid one.
        QVariantMap values = request();
        for (auto it = c.values.cbegin(); it != c.values.cend(); ++it)
            values.insert(it.key(), it.value());
        // A fresh error for each row, so that a code left over from the row before cannot satisfy
        // the check.
        mirvo::Error error;
        EXPECT_FALSE(InterAppCommunication::addTransaction(package.get(), values, &error)) << c.what;
        EXPECT_EQ(error.domain(), QString::fromLatin1(QVTInterAppErrorDomain)) << c.what;
        EXPECT_EQ(error.code(), c.code) << c.what;
    }
    // Once after the loop is enough, because a stray transaction or undo step from an earlier row
    // would still be there.
    EXPECT_EQ(transactionCount(), 0);
    EXPECT_FALSE(context->undoManager()->canUndo());
}

// 9007199254740993 is 2^53 + 1, which a double cannot represent, so 64-bit integers must not pass
// through one. 4000000000 exceeds the signed 32-bit maximum of 2147483647. The double 0.1 must
// become exactly 0.1 and not its longer binary expansion. Spaces around a text amount are dropped,
// so " -3 " reads as -3.
TEST(InterAppTransactionInfoTest, AmountsArriveAsTextOrAnyNumber)
{
    const struct
    {
        QVariant value;
        const char *amount;
    } cases[] = {
        {QVariant(), "0"},
        {QStringLiteral("12.50"), "12.5"},
        {QStringLiteral(" -3 "), "-3"},
        {QVariant(qint64(9007199254740993)), "9007199254740993"},
        {QVariant(-2), "-2"},
        {QVariant(quint32(4000000000u)), "4000000000"},
        {QVariant(0.1), "0.1"},
        {QVariant(-1234.56), "-1234.56"},
        {QVariant::fromValue(D("12.345")), "12.345"},
    };
    for (const auto &c : cases) {
        QVariantMap dictionary;
        // An invalid QVariant marks the row where the key is left out; a missing amount reads as
        // zero and is no error.
        if (c.value.isValid())
            dictionary.insert(key(kDNtransactionAmount), c.value);
        mirvo::Error error;
        const auto info = QVTInterAppTransactionInfo::fromDictionary(dictionary, mirvo::Calendar::current(), &error);
        // Fatal, because the next check dereferences `info`.
        ASSERT_TRUE(info) << c.amount << " " << error.localizedDescription().toStdString();
        EXPECT_EQ(info->amount(), D(c.amount)) << c.amount;
    }
}

// The two texts with a time name the same instant: 12:30 at +02:00 is 10:30 UTC. A bare day, as
// text or as a QDate, becomes the start of that day in the given calendar.
TEST(InterAppTransactionInfoTest, DatesArriveAsDatesOrIsoText)
{
    const mirvo::Calendar calendar = mirvo::Calendar::current();
    const QDateTime instant(QDate(2024, 5, 1), QTime(10, 30), QTimeZone::utc());
    // Starts from noon UTC to land on 1 May; midnight UTC would still be 30 April in time zones
    // west of Greenwich.
    const QDateTime startOfDay = calendar.startOfDay(QDateTime(QDate(2024, 5, 1), QTime(12, 0), QTimeZone::utc()));
    const struct
    {
        QVariant value;
        QDateTime expected;
    } cases[] = {
        {QVariant(), QDateTime()}, // none: dated when inserted
        {instant, instant},
        {QStringLiteral("2024-05-01T10:30:00Z"), instant},
        {QStringLiteral("2024-05-01T12:30:00.000+02:00"), instant},
        {QStringLiteral("2024-05-01"), startOfDay},
        {QDate(2024, 5, 1), startOfDay},
    };
    for (const auto &c : cases) {
        QVariantMap dictionary;
        if (c.value.isValid())
            dictionary.insert(key(kDNtransactionDate), c.value);
        // The calendar is the one that computed `startOfDay`, so both sides agree on where a day
        // begins.
        const auto info = QVTInterAppTransactionInfo::fromDictionary(dictionary, calendar, nullptr);
        ASSERT_TRUE(info) << c.value.toString().toStdString();
        EXPECT_EQ(info->date(), c.expected) << c.value.toString().toStdString();
    }
}

// The hidden account, the group and the smart account must be left out. "Attic Cash" would sort
// ahead of "Checking", so if it slipped through it would shift the whole list.
TEST_F(InterAppLedgerTest, TheAccountAnswerListsActiveSourceAccountsByNameWithTheirBalances)
{
    QVTPrimaryAccount *savings = account(QStringLiteral("Savings"));
    account(QStringLiteral("Attic Cash"))->setHidden(true);
    ASSERT_TRUE(package->insertNewGroupAccount(QStringLiteral("Banks"), nullptr));
    ASSERT_TRUE(package->insertNewSmartAccount(QStringLiteral("Big Spends"), mirvo::Predicate::truePredicate(), nullptr));
    book(savings, dayAt(2024, 3, 1), "250.75");
    book(checking, dayAt(2024, 3, 2), "-20");
    context->processPendingChanges();

    const QVariantList accounts = InterAppCommunication::accountDictionaries(package.get());
    // Balances travel as text, so 250.75 arrives as written, without passing through a binary
    // floating-point number.
    const QVariantList expected = {
        QVariantMap{{key(kDNAccountName), QStringLiteral("Checking")},
                    {key(kDNAccountIdentifier), checking->uniqueID()},
                    {key(kDNAccountBalance), QStringLiteral("-20")}},
        QVariantMap{{key(kDNAccountName), QStringLiteral("Savings")},
                    {key(kDNAccountIdentifier), savings->uniqueID()},
                    {key(kDNAccountBalance), QStringLiteral("250.75")}},
    };
    EXPECT_EQ(accounts, expected);
    // A null package is accepted and gives an empty list.
    EXPECT_TRUE(InterAppCommunication::accountDictionaries(nullptr).isEmpty());
}
