// The payment template of a loan as the setup helper builds it: edited in
// a scratch pad, written into the document on apply, with one schedule or
// two (twice a month) and the additional payments that ride along.
#include "LoanTestSupport.h"

#include "QVTLoanScheduleMatchTemplateSetupController.h"

using mirvo::Decimal;
using mirvo::Error;

namespace {

// Keeps two copies of the loan: loan lives in the document and scratchTerms in the scratch pad.
// The helper edits the scratch copy, and apply() carries the result over to the document, where
// the tests look for it.
class LoanPaymentTemplateTest : public LoanTest
{
protected:
    void SetUp() override
    {
        LoanTest::SetUp();
        loan = terms();
        Error error;
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    }

    // A fresh editing session over the saved document, as the setup sheet
    // opens one: scratch pad, scratch terms, the paying account chosen.
    void beginEditing()
    {
        Error error;
        // A test may open a second session after an apply. Saving first lets the new scratch pad
        // start from what that apply wrote.
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
        scratch = package->makeScratchPadAccountsPackage();
        helper = std::make_unique<QVTLoanScheduleMatchTemplateSetupController>();
        helper->setAccountsPackage(package.get());
        // The helper needs the scratch pad's own copy of the terms. Passing loan itself would let
        // edits reach the document before they are applied.
        scratchTerms = dynamic_cast<QVTLoanDetails *>(scratch->objectForForeignObject(loan));
        ASSERT_NE(scratchTerms, nullptr);
        helper->setScratchPadLoanDetails(scratchTerms);
        helper->setScratchPadAccountsPackage(scratch.get());
        // A fixed day keeps the dates stable: from 20 May the first payment falls on 1 June.
        helper->setToday(local(2025, 5, 20));
        helper->setupScratchPadScheduleMatchTemplateForLoan(scratchTerms);
        helper->setPayingAccount(scratch->primaryAccountForId(checking->uniqueID()));
    }

    // Additional payments may go to an account or to a category, which are looked up separately,
    // so accounts are tried first and categories second.
    const QVTAccount *scratchCopy(const QVTAccount *a)
    {
        if (QVTPrimaryAccount *found = scratch->primaryAccountForId(a->uniqueID()))
            return found;
        return scratch->categoryForId(a->uniqueID());
    }

    // Replaces the whole list of additional payments. The refresh brings the total shown in the
    // scratch pad up to date; tests that read just the applied result do without it.
    void withEscrow(const char *amount = "100.00")
    {
        helper->setAdditionalLoanPaymentInfos({{scratchCopy(escrow), D(amount)}});
        helper->refreshTransactionTemplateAmount();
    }

    // Writes into the document's loan, not the scratch terms. The remaining balance sets the first
    // split: 100000.00 x 0.06 / 12 = 500.00 interest. A null error means that the split could be
    // worked out.
    Error apply(const char *remaining = "100000.00")
    {
        Error error;
        helper->applyChangesForLoan(loan, D(remaining), &error);
        return error;
    }

    // Sorting by next date lets a test address the first and the fifteenth by index. It reorders a
    // local copy, not the template's own list.
    QList<QVTScheduleMatchTemplate *> schedulesByDate(const QVTTransactionTemplate *t)
    {
        QList<QVTScheduleMatchTemplate *> schedules = t->orderedScheduleMatchTemplates();
        std::sort(schedules.begin(), schedules.end(),
                  [](const auto *a, const auto *b) { return a->nextDate() < b->nextDate(); });
        return schedules;
    }

    QVTLoanDetails *loan = nullptr;
    QVTLoanDetails *scratchTerms = nullptr;
    // Declared before helper and so destroyed after it, since the helper is handed a plain pointer
    // to this package.
    std::shared_ptr<QVTAccountsPackage> scratch;
    std::unique_ptr<QVTLoanScheduleMatchTemplateSetupController> helper;
};

TEST_F(LoanPaymentTemplateTest, ANewLoanGetsAMonthlyTransferFromThePayingAccount)
{
    beginEditing();
    // A loan cannot be paid from its own account, so the mortgage is not offered as a source.
    EXPECT_FALSE(helper->possibleSourceAccounts().contains(scratch->primaryAccountForId(mortgage->uniqueID())));
    withEscrow();
    EXPECT_EQ(helper->scratchPadTransactionTemplate()->amount(), D("699.55")); // the total shown
    helper->setHasScheduledTransaction(true);
    EXPECT_TRUE(apply().isNull());

    QVTTransactionTemplate *payment = loan->transactionTemplate();
    ASSERT_NE(payment, nullptr);
    // The template must belong to the document's context and not to the scratch pad it was edited
    // in.
    EXPECT_EQ(payment->managedObjectContext(), context);
    EXPECT_EQ(payment->transactionTypeID(), QStringLiteral("Transfer"));
    EXPECT_EQ(payment->title(), QStringLiteral("First Bank"));
    // The scratch pad showed 699.55 as a positive total. Written to the document it is negative,
    // because the money leaves checking.
    EXPECT_EQ(payment->amount(), D("-699.55"));
    const QList<QVTLineItemTemplate *> lines = payment->orderedLineItems();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0]->accountID(), mortgage->uniqueID());
    // The principal changes with every posting, so its line is marked as variable.
    EXPECT_TRUE(lines[0]->variableAmount());
    EXPECT_EQ(lines[1]->accountID(), interest->uniqueID());
    EXPECT_EQ(lines[2]->accountID(), escrow->uniqueID());
    EXPECT_EQ(amounts(payment), (Amounts{D("99.55"), D("500.00"), D("100.00")}));

    const QList<QVTScheduleMatchTemplate *> schedules = payment->orderedScheduleMatchTemplates();
    ASSERT_EQ(schedules.size(), 1);
    QVTScheduleMatchTemplate *schedule = schedules.first();
    EXPECT_EQ(loan->scheduleMatchTemplate(), schedule);
    EXPECT_EQ(schedule->account(), checking);
    EXPECT_EQ(schedule->nextDate(), local(2025, 6, 1));
    EXPECT_EQ(schedule->repeatInterval(), QVTFCalendarIntervalMonth);
    EXPECT_EQ(schedule->repeatMultiplier(), 1u);
    // A loan is paid until it is repaid, not once.
    EXPECT_TRUE(schedule->unlimitedRepeat());

    // And it posts: the loans feature keeps the split it was given.
    owe("-100000.00");
    QVTLineItem *posted = templates().insertLineItemFromTemplate(schedule);
    ASSERT_NE(posted, nullptr);
    EXPECT_EQ(posted->transactionAmount(), D("-699.55"));
    EXPECT_EQ(schedule->nextDate(), local(2025, 7, 1));
}

TEST_F(LoanPaymentTemplateTest, ExtraPrincipalRidesInThePrincipalLine)
{
    beginEditing();
    withEscrow();
    helper->setHasScheduledTransaction(true);
    // The total follows this setter without a separate refresh: 699.55 + 50.00 = 749.55.
    helper->setAdditionalPrincipalAmount(D("50.00"));
    EXPECT_EQ(helper->scratchPadTransactionTemplate()->amount(), D("749.55"));
    apply();
    QVTTransactionTemplate *payment = loan->transactionTemplate();
    // The extra amount is added to the principal, 99.55 + 50.00 = 149.55, and gets no line of its
    // own.
    EXPECT_EQ(amounts(payment), (Amounts{D("149.55"), D("500.00"), D("100.00")}));
    EXPECT_EQ(payment->amount(), D("-749.55"));
}

// Pairs the interval number kept in the loan terms with the calendar unit and multiplier its
// schedule must get. For example, 2 becomes every two weeks.
struct IntervalCase {
    qint32 loanInterval;
    QVTFCalendarIntervalType repeat;
    quint64 multiplier;
};

// Interval 1 is left out because it needs a second schedule and locks the date; the next test
// covers it. A value of 9 gives the same monthly repeat as 0.
TEST_F(LoanPaymentTemplateTest, EachLoanIntervalRepeatsAsItsCalendarInterval)
{
    const IntervalCase cases[] = {
        {0, QVTFCalendarIntervalMonth, 1},   {2, QVTFCalendarIntervalWeek, 2}, {3, QVTFCalendarIntervalQuarter, 1},
        {4, QVTFCalendarIntervalYear, 1},    {5, QVTFCalendarIntervalWeek, 1}, {9, QVTFCalendarIntervalMonth, 1},
    };
    beginEditing();
    // Fetched once for all cases, so a change of interval has to alter this schedule in place and
    // not replace it.
    QVTScheduleMatchTemplate *schedule = helper->scratchPadScheduleMatchTemplate();
    for (const IntervalCase &c : cases) {
        SCOPED_TRACE(c.loanInterval);
        helper->setPaymentInterval(c.loanInterval);
        EXPECT_EQ(scratchTerms->paymentInterval(), c.loanInterval);
        EXPECT_EQ(schedule->repeatInterval(), c.repeat);
        EXPECT_EQ(schedule->repeatMultiplier(), c.multiplier);
        EXPECT_TRUE(helper->canEditNextDate());
    }
}

TEST_F(LoanPaymentTemplateTest, TwiceAMonthPaysOnTheFirstAndFifteenthAndBackDeletesTheSecond)
{
    beginEditing();
    withEscrow();
    helper->setHasScheduledTransaction(true);
    helper->setPaymentInterval(1);
    // Both dates are fixed at the first and the fifteenth, so there is no single next date left to
    // edit.
    EXPECT_FALSE(helper->canEditNextDate());
    ASSERT_NE(helper->scratchPadSecondScheduleMatchTemplate(), nullptr);
    apply();

    QVTTransactionTemplate *payment = loan->transactionTemplate();
    const QList<QVTScheduleMatchTemplate *> schedules = schedulesByDate(payment);
    ASSERT_EQ(schedules.size(), 2);
    EXPECT_EQ(schedules[0]->nextDate(), local(2025, 6, 1));
    EXPECT_EQ(schedules[1]->nextDate(), local(2025, 6, 15));
    for (QVTScheduleMatchTemplate *s : schedules) {
        EXPECT_EQ(s->account(), checking);
        EXPECT_EQ(s->repeatInterval(), QVTFCalendarIntervalMonth);
        EXPECT_EQ(s->repeatMultiplier(), 1u);
        EXPECT_TRUE(s->unlimitedRepeat());
    }
    // Either posting re-splits the one payment.
    loan->setPaymentInterval(1);
    owe("-100000.00");
    // The terms name one schedule, but a posting from the other must go through the same payment
    // template as well.
    EXPECT_NE(templates().insertLineItemFromTemplate(schedules[1]), nullptr);

    // A new session, back to monthly: the fifteenth goes.
    const QString firstID = loan->scheduleMatchTemplateID();
    beginEditing();
    EXPECT_EQ(helper->scratchPadTransactionTemplate()->orderedScheduleMatchTemplates().size(), 2u);
    helper->setPaymentInterval(0);
    EXPECT_TRUE(helper->canEditNextDate());
    EXPECT_EQ(helper->scratchPadSecondScheduleMatchTemplate(), nullptr);
    apply();
    const QList<QVTScheduleMatchTemplate *> left = payment->orderedScheduleMatchTemplates();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first()->uniqueID(), firstID);
    // Counted over the whole document: the second schedule is deleted, not just unlinked from the
    // payment.
    EXPECT_EQ(templates().orderedScheduledMatchTemplates().size(), 1);
}

TEST_F(LoanPaymentTemplateTest, ARemovedAdditionalPaymentTakesItsLine)
{
    QVTCategory *insurance = category(QStringLiteral("Insurance"));
    beginEditing();
    helper->setHasScheduledTransaction(true);
    helper->setAdditionalLoanPaymentInfos({{scratchCopy(escrow), D("100.00")}, {scratchCopy(insurance), D("30.00")}});
    apply();
    QVTTransactionTemplate *payment = loan->transactionTemplate();
    // Principal, interest and two additional payments make four lines, and 599.55 + 100.00 + 30.00
    // = 729.55.
    EXPECT_EQ(payment->orderedLineItems().size(), 4);
    EXPECT_EQ(payment->amount(), D("-729.55"));

    beginEditing();
    // The session reads the additional payments back off the template.
    ASSERT_EQ(helper->additionalLoanPaymentInfos().size(), 2);
    EXPECT_EQ(helper->additionalLoanPaymentInfos()[1].amount, D("30.00"));
    // The index counts additional payments, not template lines, so 1 is the insurance, which is
    // the fourth line of the template.
    helper->removeAdditionalPayment(1);
    apply();
    const QList<QVTLineItemTemplate *> lines = payment->orderedLineItems();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[2]->accountID(), escrow->uniqueID());
    EXPECT_EQ(lines[2]->transactionAmount(), D("100.00"));
    EXPECT_EQ(payment->amount(), D("-699.55"));
}

// Turning the payment off deletes the objects but leaves their ids in the terms. A stored id is
// therefore no proof of a payment; the lookup has to be checked for null.
TEST_F(LoanPaymentTemplateTest, TurningThePaymentOffDeletesTheTemplateAndKeepsTheIds)
{
    beginEditing();
    helper->setHasScheduledTransaction(true);
    apply();
    const QString templateID = loan->transactionTemplateID();
    const QString scheduleID = loan->scheduleMatchTemplateID();
    ASSERT_FALSE(templateID.isEmpty());

    beginEditing();
    EXPECT_TRUE(helper->hasScheduledTransaction());
    helper->setHasScheduledTransaction(false);
    apply();
    EXPECT_EQ(loan->transactionTemplate(), nullptr);
    EXPECT_EQ(loan->scheduleMatchTemplate(), nullptr);
    EXPECT_EQ(loan->transactionTemplateID(), templateID);
    EXPECT_EQ(loan->scheduleMatchTemplateID(), scheduleID);
}

// A minimum of 100.00 cannot cover 500.00 of interest, so no split exists. The error is returned,
// yet the template is written with the extra principal alone: 25.00 and zero interest.
TEST_F(LoanPaymentTemplateTest, APaymentTooSmallIsReportedAndTheTemplateStillWritten)
{
    // Changed in the document before the session opens, so that the save in beginEditing() carries
    // it into the scratch terms.
    loan->setMinimumPayment(D("100.00"));
    beginEditing();
    helper->setHasScheduledTransaction(true);
    helper->setAdditionalPrincipalAmount(D("25.00"));
    const Error error = apply();
    EXPECT_EQ(error.domain(), QStringLiteral("QVTLoanCalculationError"));
    EXPECT_EQ(error.code(), 1);
    QVTTransactionTemplate *payment = loan->transactionTemplate();
    ASSERT_NE(payment, nullptr);
    EXPECT_EQ(amounts(payment), (Amounts{D("25.00"), Decimal(0)}));
    EXPECT_EQ(payment->amount(), D("-25.00"));
}

TEST_F(LoanPaymentTemplateTest, NothingReachesTheDocumentBeforeApplying)
{
    beginEditing();
    withEscrow();
    helper->setPaymentInterval(1);
    // The session began with a save, so any pending change here would have come from the edits
    // above.
    EXPECT_FALSE(context->hasChanges());
    EXPECT_TRUE(templates().orderedTransactionTemplates().isEmpty());
}

} // namespace
