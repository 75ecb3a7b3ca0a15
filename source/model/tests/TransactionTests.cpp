// Balancing, dates and currencies of transactions; statements; the
// package's deletes of transactions and statements.
#include "LedgerTestSupport.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTStatement.h"
#include "primary/QVTTransactionFileAttachment.h"
#include "primary/QVTTransactionType.h"
#include "primary/SyncedEntityTracker.h"

#include "store/ManagedObjectContext.h"

using namespace mirvo;

namespace {

using Amounts = QList<Decimal>;

// Amounts follow orderedLineItems, so the expected lists in the tests depend on the position of
// each line as well as on its value.
Amounts amountsOf(const QVTTransaction *t)
{
    Amounts amounts;
    for (const QVTLineItem *l : t->orderedLineItems())
        amounts.append(l->transactionAmount());
    return amounts;
}

// Gives each test one account and two categories; whether a line sits in an account or in a
// category decides much of the balancing below.
class TransactionTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        // Must come first, since the accounts and categories are created in the package it
        // prepares.
        LedgerTest::SetUp();
        checking = account(QStringLiteral("Checking"));
        food = category(QStringLiteral("Food"));
        fuel = category(QStringLiteral("Fuel"));
    }

    QVTPrimaryAccount *checking = nullptr;
    QVTCategory *food = nullptr;
    QVTCategory *fuel = nullptr;
};

// Checks the default type of a new transaction for several account types, and the two zero lines
// it starts with.
TEST_F(TransactionTest, NewTransactionsByAccountType)
{
    // Pairs an account type with the name of the expected transaction type. Types 4 and 13 share
    // Buy, and 0 and 9 share POS.
    const std::vector<std::pair<qint32, const char *>> types = {{2, "Charge"}, {1, "Deposit"}, {4, "Buy"}, {13, "Buy"}, {0, "POS"}, {9, "POS"}};
    for (const auto &[type, expected] : types) {
        QVTPrimaryAccount *a = account(QStringLiteral("Account %1").arg(type), type);
        QVTLineItem *line = a->insertNewTransaction(dayAt(2024, 1, 1));
        ASSERT_TRUE(line);
        QVTTransaction *t = line->transaction();
        EXPECT_EQ(t->transactionType()->name(), QString::fromLatin1(expected)) << type;
        EXPECT_EQ(line->account(), a);
        EXPECT_EQ(t->currency(), usd);
        ASSERT_EQ(t->orderedLineItems().size(), 2);
        // The returned line comes first and the uncategorised one second. Many tests below reach
        // the other side through at(1) because of this.
        EXPECT_EQ(t->orderedLineItems().first(), line);
        EXPECT_EQ(t->orderedLineItems().at(1)->account(), nullptr);
        EXPECT_EQ(amountsOf(t), (Amounts{D("0"), D("0")}));
        // Creating a transaction must not leave an editing bracket open, or later amounts would
        // not balance.
        EXPECT_EQ(t->editingCount(), 0);
    }
    EXPECT_EQ(context->undoManager()->undoActionName(), QStringLiteral("New Transaction"));
}

// A transaction left with one line in an account is completed when its bracket closes.
TEST_F(TransactionTest, ALoneSourceLineGetsAnUncategorisedCounterpart)
{
    QVTLineItem *line = checking->insertNewTransaction(dayAt(2024, 1, 1));
    QVTTransaction *t = line->transaction();
    // Without the bracket the transaction could be balanced again between the delete and the new
    // amount.
    t->beginEditing();
    t->deleteLineItem(t->orderedLineItems().at(1));
    line->setTransactionAmount(D("50"));
    // Still a single line, as nothing is balanced while the bracket is open.
    EXPECT_EQ(t->orderedLineItems().size(), 1);
    t->endEditing();
    ASSERT_EQ(t->orderedLineItems().size(), 2);
    EXPECT_EQ(t->orderedLineItems().at(1)->account(), nullptr);
    // The missing line is made anew with no account and the negated amount, so 50 gets -50.
    EXPECT_EQ(amountsOf(t), (Amounts{D("50"), D("-50")}));
}

// Follows the count of open brackets through nesting, an empty bracket and one end too many.
TEST_F(TransactionTest, NestedBracketsBalanceOnceWhenTheOutermostCloses)
{
    QVTLineItem *line = checking->insertNewTransaction(dayAt(2024, 1, 1));
    QVTTransaction *t = line->transaction();
    t->beginEditing();
    t->beginEditing();
    line->setTransactionAmount(D("30"));
    t->endEditing();
    // One bracket is still open after the first end, so 30 stands against 0 for now.
    EXPECT_EQ(amountsOf(t), (Amounts{D("30"), D("0")}));
    t->endEditing();
    EXPECT_EQ(amountsOf(t), (Amounts{D("30"), D("-30")}));

    // A balanced transaction keeps its amounts.
    t->beginEditing();
    t->endEditing();
    EXPECT_EQ(amountsOf(t), (Amounts{D("30"), D("-30")}));
    // An unmatched end is reported and balancing still works afterwards.
    AssertionRecorder recorder;
    // The count is already zero here. The extra call is recorded as a failed assertion and must
    // not push the count to -1.
    t->endEditing();
    EXPECT_EQ(recorder.failures, QStringList{QStringLiteral("You must call beginEditing before calling endEditing")});
    EXPECT_EQ(t->editingCount(), 0);
    // Outside a bracket a new amount is balanced straight away.
    line->setTransactionAmount(D("31"));
    EXPECT_EQ(amountsOf(t), (Amounts{D("31"), D("-31")}));
}

// Goes through the choice of the line that absorbs a difference, with numbers that give each
// choice a different result.
TEST_F(TransactionTest, WhichLineItemAbsorbsTheDifference)
{
    QVTPrimaryAccount *dollars = account(QStringLiteral("Dollars"), 0, usd);
    QVTPrimaryAccount *euros = account(QStringLiteral("Euros"), 0, eur);

    // Rule 2: in a two-line transaction the other side takes the negation.
    QVTLineItem *line = book(checking, dayAt(2024, 1, 1), "-20", food);
    line->setTransactionAmount(D("-25"));
    // The food line follows from 20 to 25 and keeps its category.
    EXPECT_EQ(amountsOf(line->transaction()), (Amounts{D("-25"), D("25")}));
    EXPECT_EQ(line->transaction()->orderedLineItems().at(1)->account(), food);

    // Rule 1: an uncategorised line without memo wins over others, the later of two.
    QVTTransaction *split = book(checking, dayAt(2024, 1, 2), "-30", food)->transaction();
    // The three new lines are added in one bracket, so the transaction is balanced once they are
    // in place and the last has its memo.
    split->beginEditing();
    QVTLineItem *second = split->insertNewLineItem();
    QVTLineItem *third = split->insertNewLineItem();
    QVTLineItem *withMemo = split->insertNewLineItem();
    withMemo->setMemo(QStringLiteral("tip"));
    split->endEditing();
    split->orderedLineItems().first()->setTransactionAmount(D("-40"));
    // -40 and 30 leave -10, so 10 is needed. The second and third lines qualify, the one with a
    // memo does not, and the later of the two takes it.
    EXPECT_EQ(amountsOf(split), (Amounts{D("-40"), D("30"), D("0"), D("10"), D("0")}));
    EXPECT_EQ(second->transactionAmount(), D("0"));
    EXPECT_EQ(third->transactionAmount(), D("10"));

    // A split without such a line and without a foreign line: a new one.
    QVTTransaction *categorised = book(checking, dayAt(2024, 1, 3), "-30", food)->transaction();
    categorised->beginEditing();
    categorised->insertNewLineItem()->setAccount(fuel);
    categorised->endEditing();
    // -35, 30 and 0 leave -5. Both other lines have a category and must keep their amounts, so a
    // fourth line appears with 5.
    categorised->orderedLineItems().first()->setTransactionAmount(D("-35"));
    ASSERT_EQ(categorised->orderedLineItems().size(), 4);
    EXPECT_EQ(categorised->orderedLineItems().last()->account(), nullptr);
    EXPECT_EQ(categorised->orderedLineItems().last()->transactionAmount(), D("5"));

    // Rule 3: a foreign-currency line keeps its account amount and moves its rate.
    QVTLineItem *euroSide = euros->insertNewTransaction(dayAt(2024, 1, 4));
    // Started from the euro account, so the dollar line is the foreign one in this transaction.
    QVTTransaction *transfer = euroSide->transaction();
    QVTLineItem *dollarSide = transfer->orderedLineItems().at(1);
    transfer->beginEditing();
    // A third line keeps the two-line rule from applying.
    transfer->insertNewLineItem()->setAccount(fuel);
    dollarSide->setAccount(dollars);
    euroSide->setTransactionAmount(D("-100"));
    // 100 in the currency of the transaction stands against 120 in that of the account, a rate of
    // 1.2.
    ASSERT_TRUE(dollarSide->setTransactionAmount(D("100"), std::nullopt, D("120")));
    transfer->endEditing();
    {
        AssertionRecorder recorder;
        transfer->clearEditingHistory(); // outside a bracket: reported only
        EXPECT_EQ(recorder.failures.size(), 1);
    }
    euroSide->setTransactionAmount(D("-80"));
    EXPECT_EQ(dollarSide->transactionAmount(), D("80"));
    EXPECT_EQ(dollarSide->accountAmount(), D("120"));
    // The dollar side goes from 100 to 80 while its 120 stays, so the rate becomes 120 / 80 = 1.5.
    EXPECT_EQ(dollarSide->exchangeRate(), D("1.5"));
    EXPECT_TRUE(transfer->isTransactionBalanced());
    // With the opposite sign the rate cannot follow: a new line takes it.
    euroSide->setTransactionAmount(D("100"));
    // To balance 100 the dollar side would need a negative amount against its positive 120, so it
    // is left as it was.
    EXPECT_EQ(dollarSide->accountAmount(), D("120"));
    EXPECT_TRUE(transfer->isTransactionBalanced());
    EXPECT_EQ(transfer->orderedLineItems().last()->account(), nullptr);

    // The fixed line itself as fix-up is the same as none; another line as
    // fix-up absorbs the difference.
    QVTTransaction *three = book(checking, dayAt(2024, 1, 5), "-10", food)->transaction();
    three->beginEditing();
    QVTLineItem *fuelLine = three->insertNewLineItem();
    fuelLine->setAccount(fuel);
    three->endEditing();
    QVTLineItem *main = three->orderedLineItems().first();
    three->beginEditing();
    main->setTransactionAmount(D("-12"));
    // -12 and 10 leave -2, and the named fuel line takes the 2 instead of a new line.
    three->endEditingWithFixupLineItem(fuelLine);
    EXPECT_EQ(fuelLine->transactionAmount(), D("2"));
    three->beginEditing();
    main->setTransactionAmount(D("-13"));
    // -13, 10 and 2 leave -1. The line just edited cannot absorb its own change, so a fourth line
    // is added.
    three->endEditingWithFixupLineItem(main);
    EXPECT_EQ(three->orderedLineItems().size(), 4);
    EXPECT_TRUE(three->isTransactionBalanced());
}

// Moving the account side into a category leaves two category lines, and such a transaction is
// removed.
TEST_F(TransactionTest, WithoutASourceAccountTheTransactionGoes)
{
    QVTLineItem *line = book(checking, dayAt(2024, 1, 1), "-20", food);
    QVTTransaction *t = line->transaction();
    // The cast reaches entityWasDeleted, which shows whether the removal was noted for syncing.
    auto *sync = dynamic_cast<QVTMobileSyncPackage *>(package->mobileSyncFeaturePackage());
    ASSERT_TRUE(sync);
    EXPECT_FALSE(sync->entityWasDeleted());
    // The delete is a side effect of this setter, so callers cannot count on the transaction once
    // a line has moved.
    line->setAccount(fuel);
    EXPECT_TRUE(t->isDeleted());
    EXPECT_TRUE(sync->entityWasDeleted());
    EXPECT_EQ(checking->totalBalance(), D("0"));
    EXPECT_TRUE(checking->orderedLineItems().isEmpty());
    Error error;
    EXPECT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    // Both lines went with the transaction, while one tracker entry remains in the store.
    EXPECT_EQ(context->countForFetchRequest(FetchRequest(QStringLiteral("LineItem")), nullptr), 0);
    EXPECT_EQ(context->countForFetchRequest(FetchRequest(QStringLiteral("SyncedEntityTracker")), nullptr), 1);
}

// Shows from which date running balances are worked out anew when a transaction moves.
TEST_F(TransactionTest, DateChangesRecalculateFromTheEarlierDate)
{
    QVTLineItem *feb = book(checking, dayAt(2024, 2, 1), "1");
    QVTLineItem *mar5 = book(checking, dayAt(2024, 3, 5), "2");
    QVTLineItem *apr = book(checking, dayAt(2024, 4, 1), "4");
    context->processPendingChanges();
    // Emptied so that canUndo below speaks only about the date set next.
    context->undoManager()->removeAllActions();

    // Same date: nothing, no undo name.
    mar5->transaction()->setDate(dayAt(2024, 3, 5));
    EXPECT_FALSE(context->undoManager()->canUndo());

    // A marker on February shows the start: from 1 March, not earlier.
    feb->setRunningBalance(D("100"));
    mar5->transaction()->setDate(dayAt(2024, 3, 1));
    // The true balance on February is 1. The marker of 100 stays because the work starts at 1
    // March: 100 + 2 = 102, then 102 + 4 = 106. A start in February would give 1, 3, 7.
    EXPECT_EQ(runningBalances(checking->orderedLineItems()),
              (QList<std::optional<Decimal>>{D("100"), D("102"), D("106")}));
    EXPECT_EQ(context->undoManager()->undoActionName(), QStringLiteral("Date Change"));
    // Moving later starts from the old date, 1 March, so April still rests on the marker.
    mar5->transaction()->setDate(dayAt(2024, 3, 5));
    EXPECT_EQ(apr->runningBalance(), D("106"));

    // Empty dates are refused by validation.
    QVariant empty;
    Error error;
    // An empty value is turned down with an error in the account model domain.
    EXPECT_FALSE(mar5->transaction()->validateValue(QStringLiteral("date"), empty, &error));
    EXPECT_EQ(error.domain(), QString::fromLatin1(kQVTAccountModelErrorsDomain));
}

// Changes a dollar transaction with a euro line into a euro transaction.
TEST_F(TransactionTest, CurrencyChangeRebasesLinesInTheNewCurrency)
{
    QVTPrimaryAccount *euros = account(QStringLiteral("Euros"), 0, eur);
    QVTLineItem *line = checking->insertNewTransaction(dayAt(2024, 1, 1));
    QVTTransaction *t = line->transaction();
    QVTLineItem *euroLeg = t->orderedLineItems().at(1);
    t->beginEditing();
    euroLeg->setAccount(euros);
    line->setTransactionAmount(D("-120"));
    // The euro line holds 120 in the transaction and 100 in its account; the second figure is what
    // the change falls back on.
    ASSERT_TRUE(euroLeg->setTransactionAmount(D("120"), std::nullopt, D("100")));
    t->endEditing();
    ASSERT_EQ(amountsOf(t), (Amounts{D("-120"), D("120")}));

    t->setCurrency(eur);
    // The amount becomes the 100 already held by the account, and the rate becomes 1 as both
    // currencies are now the same.
    EXPECT_EQ(euroLeg->transactionAmount(), D("100"));
    EXPECT_EQ(euroLeg->exchangeRate(), D("1"));
    EXPECT_TRUE(t->isTransactionBalanced());
    // The balance of the euro account must not move, since only the transaction's currency
    // changed.
    EXPECT_EQ(euros->totalBalance(), D("100"));
}

// Covers transfers, where two lines sit in accounts, and the case where no line does.
TEST_F(TransactionTest, MainLineItemIsTheOutgoingSideThenTheEarlierOne)
{
    QVTPrimaryAccount *savings = account(QStringLiteral("Savings"), 1);
    QVTLineItem *in = checking->insertNewTransaction(dayAt(2024, 1, 1));
    QVTTransaction *t = in->transaction();
    QVTLineItem *out = t->orderedLineItems().at(1);
    t->beginEditing();
    out->setAccount(savings);
    in->setTransactionAmount(D("75"));
    t->endEditing();
    EXPECT_EQ(out->transactionAmount(), D("-75"));
    // The outgoing line wins although it is second in the order.
    EXPECT_EQ(t->mainLineItem(), out);

    QVTLineItem *zero = savings->insertNewTransaction(dayAt(2024, 1, 2));
    zero->transaction()->orderedLineItems().at(1)->setAccount(checking);
    // Both amounts are zero, so neither side is outgoing and the earlier line is taken.
    EXPECT_EQ(zero->transaction()->mainLineItem(), zero);

    AssertionRecorder recorder;
    QVTLineItem *lone = checking->insertNewTransaction(dayAt(2024, 1, 3));
    // Raw attribute writes skip the setters, which would balance the amount and remove the
    // transaction once its account side became a category.
    lone->setDecimalValue(QStringLiteral("amount"), D("1"));
    lone->setToOne(QStringLiteral("account"), food); // bypassing the balancing
    EXPECT_EQ(lone->transaction()->mainLineItem(), nullptr);
    EXPECT_EQ(recorder.failures, QStringList{QStringLiteral("We should always have a mainLineItem")});
}

// Follows an attachment and its file, then the deletion of the transaction, down to what the store
// holds.
TEST_F(TransactionTest, PackageDeletesTransactionsAndAttachments)
{
    QVTLineItem *line = book(checking, dayAt(2024, 1, 1), "-20", food);
    QVTLineItem *later = book(checking, dayAt(2024, 1, 2), "-5", food);
    QVTTransaction *t = line->transaction();
    QVTTransactionFileAttachment *attachment = t->transactionFileAttachmentCreate(true);
    ASSERT_TRUE(attachment);
    // A second call returns the existing attachment instead of making another.
    EXPECT_EQ(t->transactionFileAttachmentCreate(true), attachment);
    const QString group = QString::fromLatin1(kQVTTransactionAttachmentsGroup);
    const QString file = package->packageURLForFileName(QStringLiteral("receipt.png"), group, true);
    QFile out(file);
    // A real file is written, so that its removal can be seen on disk.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("png");
    // Closed before the attachment is deleted, because some platforms refuse to remove a file that
    // is open.
    out.close();
    attachment->setFileID(QStringLiteral("receipt.png"));
    EXPECT_TRUE(t->deleteFileAttachment());
    EXPECT_FALSE(QFile::exists(file));
    // With the attachment gone there is nothing left to delete, and the call says so with false.
    EXPECT_FALSE(t->deleteFileAttachment());

    Error error;
    EXPECT_TRUE(package->deleteTransaction(t, &error));
    EXPECT_TRUE(t->isDeleted());
    EXPECT_EQ(checking->orderedLineItems(), QList<QVTLineItem *>{later});
    // The running balance was -25 with both transactions and is worked out again as -5.
    EXPECT_EQ(later->runningBalance(), D("-5"));
    ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    // The later transaction remains, with its two lines.
    EXPECT_EQ(context->countForFetchRequest(FetchRequest(QStringLiteral("Transaction")), nullptr), 1);
    EXPECT_EQ(context->countForFetchRequest(FetchRequest(QStringLiteral("LineItem")), nullptr), 2);
}

// A line can outlive its foreign account; what it held in the transaction must stay valid enough
// to save.
TEST_F(TransactionTest, ADeletedForeignAccountsLegKeepsItsRateAndTheDocumentSaves)
{
    QVTPrimaryAccount *giro = account(QStringLiteral("Giro"), 0, eur);
    QVTLineItem *out = checking->insertNewTransaction(dayAt(2024, 1, 1));
    QVTTransaction *t = out->transaction();
    QVTLineItem *in = t->orderedLineItems().at(1);
    t->beginEditing();
    in->setAccount(giro);
    out->setTransactionAmount(D("-120"));
    ASSERT_TRUE(in->setTransactionAmount(D("120"), std::nullopt, D("100")));
    t->endEditing();
    // Kept for comparison because 100 / 120 has no exact decimal form to write down here.
    const std::optional<Decimal> rate = in->exchangeRate();
    EXPECT_EQ(in->accountAmount(), D("100"));
    Error error;
    ASSERT_TRUE(package->save(&error));

    ASSERT_TRUE(package->deletePrimaryAccount(giro, &error));
    // The line loses its account but stays in the transaction, so the dollar side remains
    // balanced.
    EXPECT_EQ(in->account(), nullptr);
    EXPECT_EQ(in->transactionAmount(), D("120"));
    EXPECT_EQ(in->exchangeRate(), rate);
    EXPECT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    EXPECT_EQ(checking->totalBalance(), D("-120"));
}

// Takes a statement from empty to balanced, then deletes it and looks at the lines it held.
TEST_F(TransactionTest, StatementsBalanceAndEmptyBeforeTheyGo)
{
    QVTStatement *statement = package->insertNewStatementForAccount(checking, dayAt(2024, 1, 1), dayAt(2024, 1, 31));
    ASSERT_TRUE(statement);
    EXPECT_EQ(statement->account(), checking);
    statement->setBeginningBalance(D("100"));
    statement->setEndingBalance(D("150"));
    // Without lines the difference is the full change still to be explained: 150 - 100 = 50.
    EXPECT_EQ(statement->difference(), D("50"));
    EXPECT_FALSE(statement->balanced());

    QVTLineItem *deposit = book(checking, dayAt(2024, 1, 10), "80");
    QVTLineItem *payment = book(checking, dayAt(2024, 1, 5), "-30");
    deposit->setStatement(statement);
    payment->setStatement(statement);
    // Joining a statement sets the state of the line as well; nothing else here changes it.
    EXPECT_EQ(deposit->reconciledState(), 2);
    EXPECT_EQ(statement->deposits(), D("80"));
    EXPECT_EQ(statement->withdrawals(), D("-30"));
    EXPECT_EQ(statement->total(), D("50"));
    EXPECT_EQ(statement->totalInStatement(), D("50"));
    // 80 - 30 = 50 now explains the whole change, which leaves 0.
    EXPECT_EQ(statement->difference(), D("0"));
    EXPECT_TRUE(statement->balanced());
    // Ordered by date, the 5th before the 10th, although the deposit joined first.
    EXPECT_EQ(statement->orderedReconciledLineItems(), (QList<QVTLineItem *>{payment, deposit}));

    // Empty balances count as zero difference; balanced needs a line item.
    QVTStatement *empty = package->insertNewStatementForAccount(checking, dayAt(2024, 2, 1), dayAt(2024, 2, 29));
    EXPECT_EQ(empty->difference(), D("0"));
    EXPECT_FALSE(empty->balanced());
    empty->setBeginningBalance(D("5"));
    empty->setEndingBalance(D("5"));
    // The balances agree, but a statement without lines does not count as balanced.
    EXPECT_FALSE(empty->balanced());

    Error error;
    EXPECT_TRUE(package->deleteStatement(statement, &error));
    // The lines are released, not deleted, and their state returns to 0.
    EXPECT_EQ(deposit->statement(), nullptr);
    EXPECT_EQ(deposit->reconciledState(), 0);
    ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    // The statement for February is the one that is left.
    EXPECT_EQ(context->countForFetchRequest(FetchRequest(QStringLiteral("Statement")), nullptr), 1);
}

} // namespace
