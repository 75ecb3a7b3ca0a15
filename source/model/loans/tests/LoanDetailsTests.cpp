// Loan terms beside their account, and the loans feature: the split of each
// scheduled payment into interest and principal, the refusal of a paid-off
// posting, edit protection of templates that pay a loan, and what goes with
// a deleted loan account.
#include "LoanTestSupport.h"

#include "QVTLoanInfo.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"

#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"

using mirvo::Decimal;
using mirvo::Error;

namespace {

class LoanDetailsTest : public LoanTest
{
protected:
    // Counts through a fresh fetch on the document's context, so a test can tell a refused insert
    // or a cascaded delete from a mere change of links. The first test expects 1 here without
    // having saved.
    qsizetype countOf(const char *entity)
    {
        return context->executeFetchRequest(mirvo::FetchRequest(QString::fromLatin1(entity)), nullptr).size();
    }
};

// Terms are accepted beside a liability account and refused beside checking. A refusal must leave
// no row behind, so the count stays at 1 after both calls.
TEST_F(LoanDetailsTest, TermsLiveBesideLiabilityAndLoanAccountsOnly)
{
    Error error;
    QVTPrimaryAccount *liability = account(QStringLiteral("Owed to Dad"), 8);
    EXPECT_NE(loans().insertNewLoanDetailForAccount(liability, &error), nullptr);
    EXPECT_EQ(loans().insertNewLoanDetailForAccount(checking, &error), nullptr);
    EXPECT_EQ(error.domain(), QString::fromLatin1(kQVTInternalErrorDomain));
    EXPECT_EQ(error.code(), 1003);
    EXPECT_EQ(countOf("LoanDetails"), 1);
    // The key-value check of the account keeps to loan accounts.
    Error validation;
    // The check is narrower than the insert: these same terms were accepted for the liability
    // account above, yet validating them against it fails with 1003, the code the refused insert
    // gave.
    EXPECT_FALSE(liability->validateLoanDetails(QVTLoanDetails::loanForAccount(liability), &validation));
    EXPECT_EQ(validation.code(), 1003);
    EXPECT_EQ(QVTLoanDetails::loanForAccount(checking), nullptr);
}

// Writes the terms, saves, and reads the document back into a second package. The links have to be
// found again from stored ids, so each one is checked both as an id and as the object it resolves
// to.
TEST_F(LoanDetailsTest, TermsNameEverythingByIdAndSurviveASave)
{
    QVTLoanDetails *loan = terms();
    QVTScheduleMatchTemplate *schedule = paymentSchedule(loan, "-699.55", "99.55", "500.00", "100.00");
    loan->setTotalNumberOfPayments(std::nullopt);
    loan->setCompoundSemiAnnually(true);
    loan->setVariableRateLoan(true);
    EXPECT_EQ(loan->accountID(), mortgage->uniqueID());
    EXPECT_EQ(loan->interestCategoryID(), interest->uniqueID());
    EXPECT_EQ(loan->totalNumberOfPayments(), 1); // a cleared field stores 1
    // The key-value path has to agree with the typed setter: 360 is stored as given, and an empty
    // QVariant ends as 1, just as nullopt did.
    ASSERT_TRUE(loan->validateAndSetValue(QStringLiteral("totalNumberOfPayments"), QVariant(360), nullptr));
    EXPECT_EQ(loan->totalNumberOfPayments(), 360);
    ASSERT_TRUE(loan->validateAndSetValue(QStringLiteral("totalNumberOfPayments"), QVariant(), nullptr));
    EXPECT_EQ(loan->totalNumberOfPayments(), 1);
    Error error;
    ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();

    auto reopened = makeDocumentPackage();
    ASSERT_TRUE(reopened->readFromURL(documentPath(), std::nullopt, &error)) << error.localizedDescription().toStdString();
    // The reopened package has its own objects, so the account is looked up by id and never
    // compared with the mortgage pointer. The local name also hides the account() helper for the
    // rest of this test.
    QVTPrimaryAccount *account = reopened->primaryAccountForId(mortgage->uniqueID());
    QVTLoanDetails *stored = QVTLoanDetails::loanForAccount(account);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->primaryAccount(), account);
    ASSERT_NE(stored->interestCategory(), nullptr);
    EXPECT_EQ(stored->interestCategory()->uniqueID(), interest->uniqueID());
    ASSERT_NE(stored->scheduleMatchTemplate(), nullptr);
    EXPECT_EQ(stored->scheduleMatchTemplate()->uniqueID(), schedule->uniqueID());
    ASSERT_NE(stored->transactionTemplate(), nullptr);
    EXPECT_EQ(stored->transactionTemplate()->uniqueID(), schedule->transactionTemplate()->uniqueID());
    EXPECT_TRUE(stored->compoundSemiAnnually());
    EXPECT_TRUE(stored->variableRateLoan());
    // The semi-annual flag has to reach the calculation object, where it becomes two compounding
    // periods a year.
    EXPECT_EQ(stored->loanInfo()->compoundingPeriodsPerYear(), Decimal(2));
    // 599.55 is principal plus interest, 99.55 + 500.00. The 100.00 of escrow in the 699.55
    // payment is no part of the loan's own minimum.
    EXPECT_EQ(stored->loanInfo()->minPaymentAmount(), D("599.55"));
    auto *feature = reopened->loanFeaturePackage();
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(feature->featureIdentifier(), QStringLiteral("loans feature"));
    EXPECT_EQ(dynamic_cast<QVTLoanFeaturePackage *>(feature)->orderedActiveLoanDetails().size(), 1);
}

// One row of the split table. Owed, rate and templateAmount go in; principal, interest and amount
// are what the template must hold afterwards. The name labels a failure and also titles the row's
// loan account.
struct SplitCase {
    const char *name;
    const char *owed;
    // Handed to terms() as text. 0.06 is a yearly fraction, while 6 and 1 are read as percentages,
    // so 0.06 and 6 give the same interest.
    const char *rate;
    // Negative because it leaves the paying account, and it includes the 100.00 of escrow. What
    // remains after escrow and interest goes to principal: 800.00 - 100.00 - 500.00 = 200.00.
    const char *templateAmount;
    const char *principal;
    const char *interest;
    const char *amount;
};

// Interest is a twelfth of the yearly rate on the balance owed: 100000.00 x 0.06 / 12 = 500.00.
// For the rate of 1 it is 12000.00 x 0.01 / 12 = 10.00, which leaves 599.55 - 10.00 = 589.55 for
// principal.
TEST_F(LoanDetailsTest, EachPostingSplitsThePaymentFromTheBalanceOwed)
{
    const SplitCase cases[] = {
        {"the loan's own split", "-100000.00", "0.06", "-699.55", "99.55", "500.00", "-699.55"},
        {"a rate kept as a percentage", "-100000.00", "6", "-699.55", "99.55", "500.00", "-699.55"},
        {"extra principal paid with it", "-100000.00", "0.06", "-800.00", "200.00", "500.00", "-800.00"},
        // 1 is one per cent a year, not a hundred.
        {"a rate of 1", "-12000.00", "1", "-699.55", "589.55", "10.00", "-699.55"},
    };
    for (const SplitCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A loan account of its own for each case.
        mortgage = account(QString::fromLatin1(c.name), 10);
        // The terms attach to whatever account mortgage points at, so the member has to be
        // replaced before this call. Reusing one account would also add up the balances of the
        // earlier cases.
        QVTLoanDetails *loan = terms(c.rate);
        owe(c.owed);
        QVTScheduleMatchTemplate *schedule = paymentSchedule(loan, c.templateAmount, "99.55", "500.00", "100.00");
        QVTTransactionTemplate *payment = schedule->transactionTemplate();
        // Calling the hook directly rewrites the template's lines without posting anything, so the
        // balance owed stays as the case set it.
        EXPECT_TRUE(templates().transactionTemplateWillInstantiateInAccount(payment, checking));
        const QList<QVTLineItemTemplate *> lines = payment->orderedLineItems();
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[0]->transactionAmount(), D(c.principal));
        EXPECT_EQ(lines[1]->transactionAmount(), D(c.interest));
        // Escrow is a fixed amount beside the loan and must come through the split untouched.
        EXPECT_EQ(lines[2]->transactionAmount(), D("100.00"));
        // The split moves money between principal and interest; in these cases the total that
        // leaves checking stays what the template said.
        EXPECT_EQ(payment->amount(), D(c.amount));
    }
}

// Posts the same schedule twice to show that the split is worked out anew from what is still owed,
// not copied from the first payment.
TEST_F(LoanDetailsTest, PostingsFollowTheFallingBalance)
{
    QVTLoanDetails *loan = terms();
    owe("-100000.00");
    QVTScheduleMatchTemplate *schedule = paymentSchedule(loan, "-699.55", "99.55", "500.00", "100.00");
    QList<Decimal> principals;
    for (int i = 0; i < 2; ++i) {
        QVTLineItem *posted = templates().insertLineItemFromTemplate(schedule);
        ASSERT_NE(posted, nullptr);
        // This hook runs after a posting and prepares the template for the next one. The last
        // check of the test reads the split it leaves behind.
        templates().transactionTemplateDidInstantiate(schedule->transactionTemplate(), posted);
        EXPECT_EQ(posted->transactionAmount(), D("-699.55"));
        // The posted line is the checking side. The principal sits in a sibling line of the same
        // transaction and is recognised by its account.
        for (QVTLineItem *sibling : posted->orderedSiblingLineItems())
            if (sibling->account() == mortgage)
                principals.append(sibling->transactionAmount());
    }
    // 99900.45 owed after the first: interest 499.50, principal 100.05.
    EXPECT_EQ(principals, (QList<Decimal>{D("99.55"), D("100.05")}));
    // 100000.00 - 99.55 - 100.05 = 99800.40 still owed. The next interest is 99800.40 x 0.005 =
    // 499.002, rounded to 499.00.
    EXPECT_EQ(mortgage->orderedLineItems().last()->runningBalance(), D("-99800.40"));
    // After the posting the template already holds the next split.
    EXPECT_EQ(schedule->transactionTemplate()->orderedLineItems()[1]->transactionAmount(), D("499.00"));
}

TEST_F(LoanDetailsTest, APassOfDuePaymentsSplitsEachFromTheBalanceTheOneBeforeLeft)
{
    // The pass keeps its list of loans, never their balances.
    QVTLoanDetails *loan = terms();
    owe("-100000.00");
    QVTScheduleMatchTemplate *schedule = paymentSchedule(loan, "-699.55", "99.55", "500.00", "100.00");
    // By 15 August the payments of 1 June, 1 July and 1 August are due, so one pass posts three
    // and leaves the schedule at 1 September.
    const auto due = templates().postOverdueScheduledTransactions(local(2025, 8, 15));
    ASSERT_EQ(due.posted.size(), 3);
    QList<Decimal> principals;
    for (QVTLineItem *posted : due.posted)
        for (QVTLineItem *sibling : posted->orderedSiblingLineItems())
            if (sibling->account() == mortgage)
                principals.append(sibling->transactionAmount());
    // The third payment is split from 99800.40: interest 499.00, principal 599.55 - 499.00 =
    // 100.55. A balance held fixed during the pass would give 99.55 three times.
    EXPECT_EQ(principals, (QList<Decimal>{D("99.55"), D("100.05"), D("100.55")}));
    // The three principals add up to 300.15, and 100000.00 - 300.15 = 99699.85.
    EXPECT_EQ(mortgage->orderedLineItems().last()->runningBalance(), D("-99699.85"));
    EXPECT_EQ(schedule->nextDate(), local(2025, 9, 1));
}

TEST_F(LoanDetailsTest, APassSplitsEachPaymentFromBalancesItPostedIntoTheLoanAccountItself)
{
    // A pass holds back the running balances of the accounts it posts
    // from; a fee charged to the mortgage between payments must still be
    // owed when the next payment is split.
    QVTLoanDetails *loan = terms();
    owe("-100000.00");
    QVTScheduleMatchTemplate *payment = paymentSchedule(loan, "-699.55", "99.55", "500.00", "100.00");
    // This schedule posts from the mortgage itself, so the loan account is both the target of the
    // payments and an account the pass posts from.
    QVTScheduleMatchTemplate *fees = templates().insertNewScheduleMatchTemplate(mortgage);
    fees->setUnlimitedRepeat(true);
    // The tenth falls between two payments, so every fee lands after one split and before the
    // next.
    fees->setNextDate(local(2025, 6, 10));
    QVTTransactionTemplate *fee = templates().insertNewTemplateForMatch(fees);
    fee->setTitle(QStringLiteral("Late fee"));
    // Negative in the loan account, so each fee raises the debt by 100.00.
    fee->setAmount(D("-100.00"));
    fee->orderedLineItems().first()->setAccount(category(QStringLiteral("Bank Fees")));

    const auto due = templates().postOverdueScheduledTransactions(local(2025, 8, 15));
    // Three payments and three fees, taken in date order. The title check below picks out the
    // payments.
    ASSERT_EQ(due.posted.size(), 6);
    QList<Decimal> principals;
    for (QVTLineItem *posted : due.posted)
        if (posted->transaction()->title() == QStringLiteral("First Bank"))
            for (QVTLineItem *sibling : posted->orderedSiblingLineItems())
                if (sibling->account() == mortgage)
                    principals.append(sibling->transactionAmount());
    // 100000.45 and 100000.90 owed before the later payments: interest
    // 500.00 each time. Balances that missed the fees would give 100.05
    // and 100.55.
    EXPECT_EQ(principals, (QList<Decimal>{D("99.55"), D("99.55"), D("99.55")}));
    // Three fees add 300.00 and three principals take off 298.65, so 100000.00 becomes 100001.35.
    EXPECT_EQ(mortgage->orderedLineItems().last()->runningBalance(), D("-100001.35"));
    // The total has to agree with the last running balance, which shows that the balances held
    // back during the pass were brought up to date at its end.
    EXPECT_EQ(mortgage->totalBalance(), D("-100001.35"));
    EXPECT_EQ(payment->nextDate(), local(2025, 9, 1));
}

// With nothing owed and no escrow line, the payment has nothing left to carry. The posting is
// refused as a whole and must leave no trace in checking or in the schedule.
TEST_F(LoanDetailsTest, APaidOffLoanClearsItsLinesAndRefusesToPost)
{
    QVTLoanDetails *loan = terms();
    owe("-1000.00");
    // A positive amount repays, so the two entries bring the balance to exactly zero.
    owe("1000.00");
    QVTScheduleMatchTemplate *schedule = paymentSchedule(loan, "-599.55", "99.55", "500.00", nullptr);
    // Taken before the attempt, because a refused posting must not move the schedule on to its
    // next date.
    const QDateTime next = schedule->nextDate();
    EXPECT_EQ(templates().insertLineItemFromTemplate(schedule), nullptr);
    QVTTransactionTemplate *payment = schedule->transactionTemplate();
    // Cleared lines hold no amount at all, which differs from zero. The payment's own total does
    // read as 0.
    EXPECT_EQ(amounts(payment), (Amounts{std::nullopt, std::nullopt}));
    EXPECT_EQ(payment->amount(), Decimal(0));
    EXPECT_EQ(schedule->nextDate(), next);
    EXPECT_EQ(checking->orderedLineItems().size(), 0);
}

// Near the end the balance, not the usual payment, limits the principal: 300.00 owed with interest
// of 300.00 x 0.005 = 1.50.
TEST_F(LoanDetailsTest, TheLastPaymentRepaysWhatIsLeftAndNoMore)
{
    QVTLoanDetails *loan = terms();
    owe("-300.00");
    QVTScheduleMatchTemplate *schedule = paymentSchedule(loan, "-699.55", "99.55", "500.00", "100.00");
    QVTLineItem *last = templates().insertLineItemFromTemplate(schedule);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(amounts(schedule->transactionTemplate()), (Amounts{D("300.00"), D("1.50"), D("100.00")}));
    // 300.00 + 1.50 + 100.00 = 401.50 instead of the usual 699.55, so the loan ends at zero and
    // not in credit.
    EXPECT_EQ(last->transactionAmount(), D("-401.50"));
    EXPECT_EQ(mortgage->orderedLineItems().last()->runningBalance(), D("0"));
    // Repaid: only the escrow goes on.
    QVTLineItem *escrowOnly = templates().insertLineItemFromTemplate(schedule);
    ASSERT_NE(escrowOnly, nullptr);
    EXPECT_EQ(escrowOnly->transactionAmount(), D("-100.00"));
    EXPECT_EQ(mortgage->orderedLineItems().last()->runningBalance(), D("0"));

    // An overpaid loan (in credit) owes nothing either.
    owe("250.00");
    // The hook agrees to the posting because escrow remains to be paid. The paid-off loan without
    // an escrow line is refused instead.
    EXPECT_TRUE(templates().transactionTemplateWillInstantiateInAccount(schedule->transactionTemplate(), checking));
    EXPECT_EQ(amounts(schedule->transactionTemplate()), (Amounts{std::nullopt, std::nullopt, D("100.00")}));
}

// A loan with a balance exists, but this template has no link to it. Its zero amounts must not be
// taken for a repaid loan, so it is neither refused nor cleared.
TEST_F(LoanDetailsTest, TemplatesOfOtherSchedulesPassThroughUnchanged)
{
    terms();
    owe("-100000.00");
    QVTScheduleMatchTemplate *rent = templates().insertNewScheduleMatchTemplate(checking);
    QVTTransactionTemplate *t = templates().insertNewTemplateForMatch(rent);
    t->orderedLineItems().first()->setTransactionAmount(D("0"));
    t->setAmount(D("0"));
    EXPECT_TRUE(templates().transactionTemplateWillInstantiateInAccount(t, checking));
    EXPECT_EQ(t->amount(), D("0"));
    EXPECT_EQ(t->orderedLineItems().first()->transactionAmount(), D("0"));
}

// Protection follows the lines of a template, not its schedule: the gift has no schedule and is
// not the loan's own payment, but one line into the mortgage is enough to lock it.
TEST_F(LoanDetailsTest, ATemplateThatPaysIntoALoanAccountIsNotEditable)
{
    QVTLoanDetails *loan = terms();
    QVTTransactionTemplate *payment = paymentSchedule(loan, "-699.55", "99.55", "500.00", "100.00")->transactionTemplate();
    QVTTransactionTemplate *gift = templates().insertNewTemplateForMatch(nullptr);
    line(gift, escrow, "20");
    line(gift, mortgage, "50");
    // The counterexample: it shares the escrow category with the gift but has no line into a loan
    // account.
    QVTTransactionTemplate *groceries = templates().insertNewTemplateForMatch(nullptr);
    line(groceries, escrow, "20");

    for (QVTTransactionTemplate *t : {payment, gift}) {
        Error error;
        EXPECT_FALSE(templates().canEditTransactionTemplate(t, &error));
        EXPECT_EQ(error.domain(), QStringLiteral("TransactionTemplateLinkedToLoanError"));
        EXPECT_EQ(error.code(), 137);
        EXPECT_EQ(error.localizedDescription(), QStringLiteral("Transaction Template Not Editable"));
        EXPECT_EQ(error.localizedFailureReason(), QStringLiteral("This transaction template is used for a loan."));
        EXPECT_EQ(error.localizedRecoverySuggestion(),
                  QStringLiteral("Edit the loan details of account \"Mortgage\" to change the template."));
    }
    // Callers may pass no error object when they want just the answer.
    EXPECT_FALSE(templates().canEditTransactionTemplate(gift, nullptr));
    Error none;
    EXPECT_TRUE(templates().canEditTransactionTemplate(groceries, &none));
    EXPECT_TRUE(none.isNull());
    // Terms without an account protect nothing.
    loan->setAccount(nullptr);
    // The gift still has its mortgage line. What lifted the lock is that no terms point at that
    // account any more.
    EXPECT_TRUE(templates().canEditTransactionTemplate(gift, nullptr));
}

// Deleting the account must reach every schedule that uses the loan's payment template, not just
// the one the terms name, and must spare unrelated schedules.
TEST_F(LoanDetailsTest, ADeletedLoanAccountTakesItsTermsAndTheSchedulesThatPaidIt)
{
    QVTLoanDetails *loan = terms();
    QVTScheduleMatchTemplate *first = paymentSchedule(loan, "-699.55", "99.55", "500.00", "100.00");
    QVTTransactionTemplate *payment = first->transactionTemplate();
    QVTScheduleMatchTemplate *fifteenth = templates().insertNewScheduleMatchTemplate(checking);
    // Two schedules now share one payment template, as a loan paid twice a month has them.
    fifteenth->setTransactionTemplate(payment);
    QVTScheduleMatchTemplate *rent = templates().insertNewScheduleMatchTemplate(checking);
    templates().insertNewTemplateForMatch(rent);
    Error error;
    ASSERT_TRUE(package->save(&error));

    ASSERT_TRUE(package->deletePrimaryAccount(mortgage, &error)) << error.localizedDescription().toStdString();
    ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    EXPECT_EQ(countOf("LoanDetails"), 0);
    const QList<QVTScheduleMatchTemplate *> left = templates().orderedScheduledMatchTemplates();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first(), rent);
    // The schedules go but the template object stays; without them nothing posts it on a date.
    EXPECT_FALSE(payment->isDeleted());
}

TEST_F(LoanDetailsTest, DeletingTheTermsLeavesThePaymentPostingAsAnOrdinaryTransfer)
{
    QVTLoanDetails *loan = terms();
    owe("-100000.00");
    // The total of 800.00 disagrees on purpose with the lines, which add up to 699.55. If the
    // split still ran, principal would become 200.00, so the unchanged 99.55 below proves that it
    // did not.
    QVTScheduleMatchTemplate *schedule = paymentSchedule(loan, "-800.00", "99.55", "500.00", "100.00");
    EXPECT_TRUE(loans().deleteLoan(loan));
    QVTLineItem *posted = templates().insertLineItemFromTemplate(schedule);
    ASSERT_NE(posted, nullptr);
    // No split any more: the lines post as they were written.
    EXPECT_EQ(amounts(schedule->transactionTemplate()), (Amounts{D("99.55"), D("500.00"), D("100.00")}));
    Error error;
    // With the terms gone, a line into the mortgage no longer locks the template.
    EXPECT_TRUE(templates().canEditTransactionTemplate(schedule->transactionTemplate(), &error));
}

} // namespace
