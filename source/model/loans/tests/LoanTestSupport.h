/*
 * Builds a small ledger for each test and supplies the steps that turn it into a loan with a debt
 * and a scheduled payment. SetUp has to run first, because the other helpers use the accounts it
 * stores in the members. A test can take a loan from terms(), give the mortgage a balance with
 * owe(), hang a payment template on the loan with paymentSchedule(), and compare the line amounts
 * through amounts().
 */
#pragma once

// A document with a mortgage, the account that pays it, an interest
// category and an escrow account, for the tests of loan terms and their
// payment template.
#include "LedgerTestSupport.h"

#include "QVTLoanDetails.h"
#include "QVTLoanFeaturePackage.h"

#include "transactiontemplates/QVTLineItemTemplate.h"
#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include "primary/QVTTransactionType.h"

class LoanTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        checking = account(QStringLiteral("Checking"));
        mortgage = account(QStringLiteral("Mortgage"), 10);
        escrow = account(QStringLiteral("Escrow"));
        interest = category(QStringLiteral("Mortgage Interest"));
    }

    QVTTransactionTemplateFeaturePackage &templates()
    {
        return *QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package);
    }
    QVTLoanFeaturePackage &loans() { return *QVTAccountsPackageLoanFeaturePackage::loanFeaturePackage(*package); }

    QTimeZone zone() { return package->packageCalendar().timeZone(); }
    // Midnight in the package calendar's own zone, so that the date falls on the intended day
    // wherever the test runs.
    QDateTime local(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0), zone()); }

    // Terms for the mortgage: 599.55 a month, monthly compounding.
    QVTLoanDetails *terms(const char *rate = "0.06", const char *minimum = "599.55")
    {
        mirvo::Error error;
        QVTLoanDetails *loan = loans().insertNewLoanDetailForAccount(mortgage, &error);
        EXPECT_NE(loan, nullptr) << error.code();
        loan->setInterestCategory(interest);
        loan->setLenderName(QStringLiteral("First Bank"));
        loan->setInterestRate(D(rate));
        loan->setMinimumPayment(D(minimum));
        // Interval 0 goes with the monthly payment that the default minimum of 599.55 describes.
        loan->setPaymentInterval(0);
        return loan;
    }

    // The mortgage owes `owed`: one opening transaction.
    void owe(const char *owed) { book(mortgage, dayAt(2024, 1, 1), owed); }

    QVTLineItemTemplate *line(QVTTransactionTemplate *t, const QVTAccount *a, const char *amount, bool variable = false)
    {
        QVTLineItemTemplate *l = t->insertNewLineItem();
        l->setAccount(a);
        // A null amount leaves the new line's amount as the template created it, which is not the
        // same as setting zero.
        if (amount)
            l->setTransactionAmount(D(amount));
        l->setVariableAmount(variable);
        return l;
    }

    // The payment template as the loan setup leaves it: a Transfer from
    // checking with principal, interest and (unless null) escrow lines.
    QVTScheduleMatchTemplate *paymentSchedule(QVTLoanDetails *loan, const char *amount, const char *principal,
                                              const char *interestAmount, const char *escrowAmount)
    {
        QVTScheduleMatchTemplate *s = templates().insertNewScheduleMatchTemplate(checking);
        s->setUnlimitedRepeat(true);
        s->setNextDate(local(2025, 6, 1));
        QVTTransactionTemplate *t = templates().insertNewTemplateForMatch(s);
        // A new template already holds a line item. It is removed so that the principal, interest
        // and escrow lines added below are the first ones in the order.
        t->deleteLineItemTemplate(t->orderedLineItems().first());
        t->setTransactionType(package->transactionTypeForIdentifier(QStringLiteral("Transfer")));
        t->setTitle(QStringLiteral("First Bank"));
        t->setAmount(D(amount));
        line(t, mortgage, principal, true);
        line(t, interest, interestAmount);
        if (escrowAmount)
            line(t, escrow, escrowAmount);
        // The loan refers to the template and to its schedule separately, so both links are set.
        loan->setTransactionTemplate(t);
        loan->setScheduleMatchTemplate(s);
        return s;
    }

    using Amounts = QList<std::optional<mirvo::Decimal>>;
    // Keeps a missing amount as an empty optional, so a test can tell it from an amount of zero.
    // The list follows the template's line order.
    static Amounts amounts(const QVTTransactionTemplate *t)
    {
        Amounts found;
        for (const QVTLineItemTemplate *l : t->orderedLineItems())
            found.append(l->transactionAmount());
        return found;
    }

    QVTPrimaryAccount *checking = nullptr;
    QVTPrimaryAccount *mortgage = nullptr;
    QVTPrimaryAccount *escrow = nullptr;
    QVTCategory *interest = nullptr;
};
