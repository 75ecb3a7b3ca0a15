/*
 * Exercises the rules behind the steps that set up a new account: choosing a type, the opening
 * balance, statement positions and cost basis, loan terms and payment, and reading a statement
 * file. Apart from the statement reader, the tests work on a real document in a temporary folder.
 * An account is built in a scratch package held by the shared setup info, which the steps read and
 * change in turn. The account appears in the document only after a commit, and the tests process
 * pending events before looking for it there. Several accounts in one test mean a fresh setup info
 * and scratch package for each.
 */
#include "QVTNewAccountCostBasisController.h"
#include "QVTNewAccountFinishedController.h"
#include "QVTNewAccountLoanScheduledPaymentController.h"
#include "QVTNewAccountLoanSettingsController.h"
#include "QVTNewAccountNameTypeController.h"
#include "QVTNewAccountPositions.h"
#include "QVTNewAccountStatementFile.h"

#include "PackageTestSupport.h"

#include "base/QVTFNumberFormatter.h"

#include "QVTLoanDetails.h"
#include "calendar/Calendar.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"
#include "reports/QVTReport.h"
#include "reports/QVTReportsFeaturePackage.h"
#include "store/ManagedObjectContext.h"
#include "store/UndoManager.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using mirvo::Decimal;

// Amounts stay text until Decimal parses them, so a value such as 1264.13 never passes through a
// binary double and can be compared exactly.
Decimal D(const char *text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

// Describes the currency handed to the name and type step. Its code matches the USD currency that
// SetUp stores in the document.
const QVTCurrencyInfo kDollar{QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$")};

// Holds one document for the whole test and one setup run at a time. Tests that need several
// accounts call startRun() between them, which replaces the run but keeps the document and what
// was committed to it.
class NewAccountRulesTest : public ::testing::Test
{
protected:
    // The document gets its file, transaction types and currency, and is saved, before the first
    // run takes a scratch package from it. buy() later looks up its "Buy" type through that
    // scratch package, so the types have to be in place by then.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        document = makeDocumentPackage();
        mirvo::Error error;
        ASSERT_TRUE(document->writeToURL(folder.filePath(QStringLiteral("Books.mirvo")), &error));
        ASSERT_TRUE(document->setupDefaultTransactionTypes(&error));
        usd = document->insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"), &error);
        ASSERT_TRUE(document->save(&error));
        startRun();
    }
    // Assigning a new info drops everything the previous run left there, including the scratch
    // account and position fixups. Account pointers taken from an earlier run are not carried
    // over, so finish with them before calling this.
    void startRun()
    {
        info = QVTNewAccountSetupInfo();
        info.accountsPackage = document.get();
        info.scratchPadAccountsPackage = document->makeBackgroundAccountsPackage();
    }
    // Goes through the real name and type step and returns the account that step leaves in info.
    // The check is an EXPECT because a fatal gtest assertion cannot be used in a function that
    // returns a value; after a failure the pointer is whatever info holds.
    QVTPrimaryAccount *makeAccount(const QString &name, qint32 type)
    {
        mirvo::Error error;
        EXPECT_TRUE(QVTNewAccountNameTypeController::next(info, name, type, kDollar, &error))
            << error.localizedDescription().toStdString();
        return info.scratchPadAccount;
    }
    // Inserting a transaction hands back the line item that belongs to the account, and the
    // transaction is reached through it. The amount is set between beginEditing and endEditing.
    QVTLineItem *addLine(QVTPrimaryAccount *account, const QDateTime &date, const char *amount)
    {
        QVTLineItem *item = account->insertNewTransaction(date);
        item->transaction()->beginEditing();
        item->setAccountAmount(D(amount));
        item->transaction()->endEditing();
        return item;
    }
    // Each purchase has a price of 10 a share, so 60 shares amount to 600. The type comes from the
    // current run's scratch package, so the account and security should belong to that same run.
    QVTLineItem *buy(QVTPrimaryAccount *account, QVTSecurity *security, const char *shares, const QDateTime &date)
    {
        QVTLineItem *item = account->insertNewTransaction(date);
        QVTTransaction *transaction = item->transaction();
        transaction->beginEditing();
        transaction->setTransactionType(info.scratchPadAccountsPackage->transactionTypeForIdentifier(QStringLiteral("Buy")));
        item->setSecurity(security);
        item->setSecurityShares(D(shares));
        item->setSecurityPricePerShare(D("10"));
        transaction->endEditing();
        return item;
    }
    // Noon is far from midnight on both sides, so a shift of a few hours would leave the calendar
    // date, which is what the tests compare, unchanged.
    QDateTime day(int y, int m, int d) const { return QDateTime(QDate(y, m, d), QTime(12, 0)); }
    // Runs the events already queued. Tests call it after a commit and before they look up the
    // account in the document.
    void settle() { QCoreApplication::processEvents(); }

    // Members are destroyed in reverse order: info goes first, then the document that info points
    // to, and the folder holding the document's file last. Keep this order when adding members.
    QTemporaryDir folder;
    std::shared_ptr<QVTAccountsPackage> document;
    QVTCurrency *usd = nullptr;
    QVTNewAccountSetupInfo info;
};

TEST_F(NewAccountRulesTest, TheTypeChoosesTheNextStepAndComingBackReplacesTheAccount)
{
    const QList<std::pair<qint32, const char *>> cases = {
        {2, "QVTNewAccountSetInterestRateViewController"}, {12, "QVTNewAccountSetInterestRateViewController"},
        {10, "QVTNewAccountLoanSettingsViewController"},   {0, "QVTNewAccountFIListViewController"},
        {4, "QVTNewAccountFIListViewController"},          {13, "QVTNewAccountFIListViewController"},
    };
    for (const auto &[type, step] : cases)
        EXPECT_EQ(QVTNewAccountNameTypeController::nextStepClassName(type), QString::fromLatin1(step)) << type;
    EXPECT_EQ(QVTNewAccountNameTypeController::interestRateExplanationText(2),
              QStringLiteral("What is the interest rate for this credit card?"));

    makeAccount(QStringLiteral("Checking"), 0);
    // A second pass through the step in the same run stands for the user coming back. The account
    // made first has to disappear from the scratch package instead of staying beside the new one.
    QVTPrimaryAccount *second = makeAccount(QStringLiteral("Everyday"), 1);
    const auto accounts = info.scratchPadAccountsPackage->orderedAllSourceAccounts();
    ASSERT_EQ(accounts.size(), 1);
    EXPECT_EQ(accounts.first(), second);
    EXPECT_EQ(second->name(), QStringLiteral("Everyday"));
    EXPECT_TRUE(document->orderedAllSourceAccounts().isEmpty()) << "nothing reaches the document before the commit";
}

// The adjustment is the wanted balance minus the sum of the existing lines, and its sign picks the
// type. With 100.00 present, a balance of 40.00 gives a Withdrawal of -60.00 and 175.50 gives a
// Deposit of 75.50; a difference of zero gives no line.
TEST_F(NewAccountRulesTest, TheOpeningBalanceMakesUpTheDifference)
{
    struct Case
    {
        const char *name;
        const char *existing; // a line already in the account, or none
        // Empty means that no balance was given, which is kept apart from a balance of zero.
        std::optional<const char *> balance;
        QDateTime date;
        const char *type; // none: no transaction
        const char *amount;
        QDateTime expectedDate;
    };
    const QDateTime first = day(2024, 3, 10);
    // A given date is used as it stands. Without one, the adjustment falls on the day before the
    // earliest line, here 9 March for a line on 10 March, so that it precedes the existing
    // history.
    const QList<Case> cases = {
        {"no balance", nullptr, std::nullopt, {}, nullptr, nullptr, {}},
        {"a fresh account: the whole balance", nullptr, "250.00", day(2024, 1, 2), "Deposit", "250.00", day(2024, 1, 2)},
        {"balance equals the total", "100.00", "100.00", {}, nullptr, nullptr, {}},
        {"below the total", "100.00", "40.00", {}, "Withdrawal", "-60.00", first.addDays(-1)},
        {"above the total, dated", "100.00", "175.50", day(2024, 2, 1), "Deposit", "75.50", day(2024, 2, 1)},
    };
    int number = 0;
    for (const Case &c : cases) {
        // A new run for each case keeps one case's lines out of the next one's total.
        startRun();
        QVTPrimaryAccount *account = makeAccount(QStringLiteral("Case %1").arg(++number), 0);
        if (c.existing)
            addLine(account, first, c.existing);
        const std::optional<Decimal> balance = c.balance ? std::optional<Decimal>(D(*c.balance)) : std::nullopt;
        QVTLineItem *made = QVTNewAccountFinishedController::createLineItemForBalance(balance, c.date, account);
        if (!c.type) {
            EXPECT_EQ(made, nullptr) << c.name;
            continue;
        }
        ASSERT_TRUE(made) << c.name;
        EXPECT_EQ(made->accountAmount(), D(c.amount)) << c.name;
        EXPECT_EQ(made->transaction()->transactionType()->name(), QString::fromLatin1(c.type)) << c.name;
        EXPECT_EQ(made->transaction()->title(), QStringLiteral("Balance Adjust")) << c.name;
        EXPECT_EQ(made->transaction()->date().date(), c.expectedDate.date()) << c.name;
    }
    // Without a date and without transactions: today.
    startRun();
    QVTPrimaryAccount *account = makeAccount(QStringLiteral("Today"), 0);
    QVTLineItem *today = QVTNewAccountFinishedController::createLineItemForBalance(D("5"), {}, account);
    ASSERT_TRUE(today);
    EXPECT_EQ(today->transaction()->date().date(), QDate::currentDate());
}

// The import date depends on the number of items: the account with one line is committed without
// it, the account with two lines gets it.
TEST_F(NewAccountRulesTest, TheCommitReachesTheDocumentAndNotesImportsOfSeveralItems)
{
    QVTPrimaryAccount *one = makeAccount(QStringLiteral("One"), 0);
    addLine(one, day(2024, 1, 5), "10.00");
    mirvo::Error error;
    ASSERT_TRUE(QVTNewAccountFinishedController::commitAccount(one, &error));
    EXPECT_FALSE(one->lastImportDate().isValid());

    startRun();
    QVTPrimaryAccount *two = makeAccount(QStringLiteral("Two"), 0);
    addLine(two, day(2024, 1, 5), "10.00");
    addLine(two, day(2024, 1, 6), "12.00");
    ASSERT_TRUE(QVTNewAccountFinishedController::commitAccount(two, &error));
    EXPECT_TRUE(two->lastImportDate().isValid());
    settle();
    EXPECT_TRUE(document->primaryAccountForName(QStringLiteral("One")));
    EXPECT_TRUE(document->primaryAccountForName(QStringLiteral("Two")));

    mirvo::UndoManager *undo = document->managedObjectContext()->undoManager();
    // Recorded before the report is added, so the later check can show that the undo state did not
    // change. A missing undo manager counts as nothing to undo.
    const bool couldUndo = undo && undo->canUndo();
    EXPECT_TRUE(QVTNewAccountFinishedController::addPortfolioReportIfNeeded(*document, 4));
    // The report a new document gets: over the last 12 months, and no step of its own for Undo.
    QVTReport *portfolio = nullptr;
    for (QVTReport *report : QVTAccountsPackageReports::reportsFeaturePackage(*document)->orderedReports())
        if (report->reportType() == 12)
            portfolio = report;
    ASSERT_TRUE(portfolio);
    EXPECT_EQ(portfolio->name(), QStringLiteral("Portfolio"));
    EXPECT_EQ(portfolio->semanticDateOption(), 10);
    if (undo)
        EXPECT_EQ(undo->canUndo(), couldUndo);
    // Type 13 is refused here because the call for type 4 has already added the report.
    EXPECT_FALSE(QVTNewAccountFinishedController::addPortfolioReportIfNeeded(*document, 13)) << "one portfolio report";
    EXPECT_FALSE(QVTNewAccountFinishedController::addPortfolioReportIfNeeded(*document, 0));
}

// Adds a brokerage account holding 100 ACME, 60 BOLT and 5 Named Fund. Tests compare statement
// positions with these holdings, so changing a quantity changes the expected differences. Named
// Fund has no symbol, so only its name can match it.
class NewAccountPositionsTest : public NewAccountRulesTest
{
protected:
    void SetUp() override
    {
        // Has to run first: it creates the document and the run that makeAccount and the scratch
        // package below depend on.
        NewAccountRulesTest::SetUp();
        account = makeAccount(QStringLiteral("Brokerage"), 4);
        auto *scratch = info.scratchPadAccountsPackage.get();
        acme = scratch->insertNewSecurity(QStringLiteral("Acme Corp"), QStringLiteral("ACME"), account->currency(), nullptr);
        bolt = scratch->insertNewSecurity(QStringLiteral("Bolt Inc"), QStringLiteral("BOLT"), account->currency(), nullptr);
        named = scratch->insertNewSecurity(QStringLiteral("Named Fund"), QString(), account->currency(), nullptr);
        buy(account, acme, "100", day(2024, 1, 10));
        buy(account, bolt, "60", day(2024, 1, 11));
        buy(account, named, "5", day(2024, 1, 12));
    }
    // The local info is a single statement position and hides the fixture's member of the same
    // name; being static, the function has no access to that member anyway.
    static QVTInvestmentPositionInfo position(const char *symbol, const char *name, const char *shares, const char *value)
    {
        QVTInvestmentPositionInfo info;
        info.securitySymbol = QString::fromLatin1(symbol);
        info.securityName = QString::fromLatin1(name);
        info.numberOfShares = D(shares);
        info.marketValue = D(value);
        return info;
    }

    // These belong to the run that SetUp started, and startRun() does not refresh them.
    QVTPrimaryAccount *account = nullptr;
    QVTSecurity *acme = nullptr;
    QVTSecurity *bolt = nullptr;
    QVTSecurity *named = nullptr;
};

TEST_F(NewAccountPositionsTest, PositionsKeepOnlyWhatTheTransactionsDoNotExplain)
{
    // Shares bought are subtracted from shares on the statement. ACME is 100 - 100 = 0 and drops
    // out, BOLT leaves 100 - 60 = 40, and the fund leaves 7.5 - 5 = 2.5. BOLT is found by symbol
    // although its name is empty, and "named fund" matches despite the different case. NEWS
    // matches nothing, so a security is created for it in the account's currency.
    const auto fixups = QVTNewAccountPositions::mergeInvestmentPositions(
        {position("ACME", "Acme Corp", "100", "1000"), position("BOLT", "", "100", "2500"),
         position("", "named fund", "7.5", "75"), position("NEWS", "New Security", "1", "12.5")},
        account);
    ASSERT_EQ(fixups.size(), 3);
    EXPECT_EQ(fixups[0]->security, bolt);
    EXPECT_EQ(fixups[0]->numberOfSharesToFix, D("40")) << "other securities count nothing";
    EXPECT_EQ(fixups[1]->security, named) << "matched by name";
    EXPECT_EQ(fixups[1]->numberOfSharesToFix, D("2.5"));
    ASSERT_TRUE(fixups[2]->security);
    EXPECT_EQ(fixups[2]->security->symbol(), QStringLiteral("NEWS")) << "a new security";
    EXPECT_EQ(fixups[2]->security->currency(), account->currency());

    info.investmentPositionFixups = {fixups[0], fixups[1], fixups[2]};
    const QString report = QVTNewAccountPositions::investmentPositionsReportString(info);
    // The expected amount comes from the currency's own formatter, so the test does not spell out
    // a symbol or separators.
    const QString dollars = usd->currencyFormatter().stringFromNumber(D("2500"));
    EXPECT_TRUE(report.startsWith(QStringLiteral("*** Current Positions ***.\n\n")));
    EXPECT_TRUE(report.contains(bolt->displaySymbolAndName() + QStringLiteral("\nYou hold 40 shares worth ") + dollars
                                + QStringLiteral(".\n\n")));
    EXPECT_TRUE(report.contains(QStringLiteral("You hold 2.5 shares worth "))) << report.toStdString();
    // Exactly one share takes the singular, while 2.5 above takes the plural.
    EXPECT_TRUE(report.contains(QStringLiteral("You hold 1 share worth "))) << report.toStdString();
}

TEST_F(NewAccountPositionsTest, PurchasesExplainAPositionOneAfterAnotherThenTheAccountIsCommitted)
{
    // Leaves 100 - 60 = 40 BOLT shares and 6 - 5 = 1 fund share to explain. The step works through
    // them in this order, starting with BOLT.
    info.investmentPositionFixups = QVTNewAccountPositions::mergeInvestmentPositions(
        {position("BOLT", "Bolt Inc", "100", "2500"), position("", "Named Fund", "6", "60")}, account);
    ASSERT_EQ(info.investmentPositionFixups.size(), 2);
    QVTNewAccountCostBasisController step(info);
    EXPECT_EQ(step.skipButtonTitle(), QStringLiteral("Skip ") + bolt->displayNameShort());
    ASSERT_TRUE(step.editingCostBasisInfo());
    EXPECT_EQ(step.editingCostBasisInfo()->maxAllowedShares(), D("40"));
    // The account's first item is the ACME purchase of 10 January, so the suggested date is the
    // 9th. BOLT's own first purchase, on the 11th, does not decide it.
    EXPECT_EQ(step.editingCostBasisInfo()->acquiredDate.date(), QDate(2024, 1, 9)) << "the day before the first item";

    // Shares of 0, below or above the outstanding shares are refused.
    for (const char *shares : {"0", "-3", "41"}) {
        step.editingCostBasisInfo()->numberOfShares = D(shares);
        step.editingCostBasisInfo()->sharesPrice = D("100");
        mirvo::Error error;
        EXPECT_EQ(step.commitCostBasisInfo(&error), QVTNewAccountCostBasisController::Outcome::Stayed) << shares;
        EXPECT_TRUE(error) << shares;
        // Asking for more than the outstanding 40 shares gives code 112; zero or a negative count
        // gives 113. In both cases the step stays on the same purchase.
        EXPECT_EQ(error.code(), QByteArray(shares) == "41" ? 112 : 113) << shares;
    }
    // A refused purchase must leave no trace, or it would reduce the shares still available to the
    // next one.
    EXPECT_TRUE(step.currentInvestmentPosition()->costBasisInfos().isEmpty());

    // An accepted purchase that leaves shares open keeps the step on the same position: 40 - 15 =
    // 25 become the new limit. The editing info is fetched again on every use, so the test does
    // not rely on the object surviving a commit.
    step.editingCostBasisInfo()->numberOfShares = D("15");
    step.editingCostBasisInfo()->sharesPrice = D("300");
    mirvo::Error error;
    EXPECT_EQ(step.commitCostBasisInfo(&error), QVTNewAccountCostBasisController::Outcome::Stayed);
    EXPECT_EQ(step.editingCostBasisInfo()->maxAllowedShares(), D("25"));
    // The remaining 25 shares bring BOLT to 15 + 25 = 40, which balances the position and moves
    // the step on to the fund.
    step.editingCostBasisInfo()->numberOfShares = D("25");
    step.editingCostBasisInfo()->sharesPrice = D("1000");
    step.editingCostBasisInfo()->commission = D("9.95");
    EXPECT_EQ(step.commitCostBasisInfo(&error), QVTNewAccountCostBasisController::Outcome::MovedOn);
    EXPECT_TRUE(info.investmentPositionFixups[0]->isBalanced());
    EXPECT_EQ(step.currentInvestmentPosition(), info.investmentPositionFixups[1]);

    // Skipping the last open position commits.
    EXPECT_EQ(step.skip(&error), QVTNewAccountCostBasisController::Outcome::Committed)
        << error.localizedDescription().toStdString();
    settle();
    QVTPrimaryAccount *committed = document->primaryAccountForName(QStringLiteral("Brokerage"));
    ASSERT_TRUE(committed);
    int purchases = 0;
    for (QVTLineItem *item : committed->orderedLineItems()) {
        // The cleared flag separates the purchases made from the cost basis from the 60 BOLT
        // shares the fixture bought, which would otherwise be counted too.
        if (item->security() && item->security()->symbol() == QStringLiteral("BOLT") && item->cleared().value_or(false)) {
            ++purchases;
            EXPECT_EQ(item->transaction()->transactionType()->name(), QStringLiteral("Buy"));
            EXPECT_EQ(item->transaction()->date().date(), QDate(2024, 1, 9));
            // sharesPrice is the total for the purchase, not a price per share: 300 / 15 = 20 and
            // 1000 / 25 = 40. The 9.95 commission stays out of this product.
            EXPECT_EQ(*item->securityPricePerShare() * *item->securityShares(),
                      *item->securityShares() == D("15") ? D("300") : D("1000"));
        }
    }
    EXPECT_EQ(purchases, 2);
}

// With a single open position, the first skip is also the last, so it commits the account without
// any purchase having been entered.
TEST_F(NewAccountPositionsTest, SkippingEveryPositionCommitsAtOnce)
{
    info.investmentPositionFixups = QVTNewAccountPositions::mergeInvestmentPositions(
        {position("BOLT", "Bolt Inc", "100", "2500")}, account);
    QVTNewAccountCostBasisController step(info);
    mirvo::Error error;
    EXPECT_EQ(step.skip(&error), QVTNewAccountCostBasisController::Outcome::Committed);
    settle();
    EXPECT_TRUE(document->primaryAccountForName(QStringLiteral("Brokerage")));
}

TEST_F(NewAccountRulesTest, ALoanComputesItsPaymentFromATypedPercentage)
{
    mirvo::Error error;
    // Stored before the loan's run begins, so that the loan has an existing interest category to
    // pick up; the test checks for it by name further down.
    document->insertNewCategory(QStringLiteral("Mortgage Int"), nullptr, &error);
    mirvo::Error saveError;
    ASSERT_TRUE(document->save(&saveError));
    // The loan needs another account to be paid from. Committing this one first is what keeps the
    // too-few-accounts alert off later.
    makeAccount(QStringLiteral("Checking"), 0);
    ASSERT_TRUE(QVTNewAccountFinishedController::commitAccount(info.scratchPadAccount, &error));
    settle();
    startRun();
    makeAccount(QStringLiteral("Mortgage"), 10);

    QVTNewAccountLoanSettingsController terms(info);
    ASSERT_TRUE(terms.scratchPadLoanDetails());
    EXPECT_EQ(terms.scratchPadLoanDetails()->totalNumberOfPayments(), 360);
    terms.setRemainingPrinciple(D("200000.00"));
    EXPECT_FALSE(terms.scratchPadLoanDetails()->minimumPayment()) << "no rate, no payment";
    terms.setInterestRate(D("6.5"));
    // The rate is typed as a percentage: 200000 × 6.5 / 100 / 12 gives 1083.33 interest for the
    // first month, and the level payment over 360 months is 1264.13.
    EXPECT_EQ(terms.scratchPadLoanDetails()->minimumPayment(), D("1264.13"));
    terms.scratchPadLoanDetails()->setMinimumPayment(D("5000"));
    terms.setTotalNumberOfPayments(180);
    EXPECT_EQ(terms.scratchPadLoanDetails()->minimumPayment(), D("1742.21")) << "every change overwrites the payment";
    // Back to 360 payments, since the amounts checked from here on rest on the payment of 1264.13.
    terms.setTotalNumberOfPayments(360);
    EXPECT_TRUE(terms.canGoForward(0, QStringLiteral("200000")));
    EXPECT_FALSE(terms.canGoForward(0, QString()));
    ASSERT_TRUE(terms.next(&error)) << error.localizedDescription().toStdString();

    QVTNewAccountLoanScheduledPaymentController payment(info, terms.scratchPadLoanDetails(), D("200000.00"), 0);
    EXPECT_FALSE(payment.needsTooFewAccountsAlert());
    EXPECT_EQ(payment.nextInterestPaymentAmount(), D("1083.33"));
    // The principal part is what the interest leaves of the payment: 1264.13 - 1083.33 = 180.80.
    EXPECT_EQ(payment.nextPrincipalPaymentAmount(), D("180.80"));
    ASSERT_TRUE(terms.scratchPadLoanDetails()->interestCategory());
    EXPECT_EQ(terms.scratchPadLoanDetails()->interestCategory()->name(), QStringLiteral("Mortgage Int"));

    // Commits the loan and returns its stored details, or null with the error filled in. The
    // template and schedule identifiers checked below are set by then.
    QVTLoanDetails *stored = payment.next(&error);
    ASSERT_TRUE(stored) << error.localizedDescription().toStdString();
    settle();
    QVTPrimaryAccount *loan = document->primaryAccountForName(QStringLiteral("Mortgage"));
    ASSERT_TRUE(loan);
    // Balances are settled before the total is read. The principal was entered as a positive
    // 200000.00 but is stored as a negative balance.
    loan->settleBalances();
    EXPECT_EQ(loan->totalBalance(), D("-200000.00")) << "a debt";
    EXPECT_FALSE(stored->scheduleMatchTemplateID().isEmpty());
    EXPECT_FALSE(stored->transactionTemplateID().isEmpty());
    EXPECT_EQ(stored->minimumPayment(), D("1264.13"));
}

// Rounding the interest first can move the payment either way. For 350000.00 at 3.25 the interest
// of 947.9167 goes up to 947.92 and the payment rises by a cent; for 200000.00 at 6.5 it goes down
// to 1083.33 and the payment falls by one.
TEST_F(NewAccountRulesTest, ALoansLevelPaymentRoundsTheInterestToCentsFirst)
{
    // The payments worked out apart (Python's decimal module, 38 digits):
    // round(round(P·i, 2) / (1 − (1 + i)^−n), 2) with i the yearly rate / 12.
    // Where the exact annuity rounded once differs it is in the comment.
    const struct
    {
        const char *principal, *rate;
        qint32 payments;
        const char *payment;
    } cases[] = {
        {"200000.00", "6.5", 360, "1264.13"},  // once: 1264.14
        {"200000.00", "6.5", 180, "1742.21"},
        {"15000.00", "4.9", 60, "282.38"},
        {"350000.00", "3.25", 360, "1523.23"}, // once: 1523.22
        {"1000.00", "12", 12, "88.85"},
        {"250000.00", "7.125", 240, "1957.06"}, // once: 1957.05
    };
    makeAccount(QStringLiteral("Mortgage"), 10);
    QVTNewAccountLoanSettingsController terms(info);
    ASSERT_TRUE(terms.scratchPadLoanDetails());
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.principal) + " at " + c.rate);
        // One controller serves all cases, and its payment is recalculated on every setter. Until
        // the third call the terms mix this case with the previous one, so the payment is checked
        // only after all three are set.
        terms.setRemainingPrinciple(D(c.principal));
        terms.setInterestRate(D(c.rate));
        terms.setTotalNumberOfPayments(c.payments);
        // A short one to follow by hand: 1000.00 at 12 percent is 10.00 interest a month, 1 -
        // 1.01^-12 is about 0.11255, and 10.00 / 0.11255 rounds to 88.85.
        EXPECT_EQ(terms.scratchPadLoanDetails()->minimumPayment(), D(c.payment));
    }
}

TEST_F(NewAccountRulesTest, ALoanWithNothingToPayItFromIsCommittedWithoutASchedule)
{
    // No other account is committed first, so the document has nothing that could pay the loan.
    // That raises the alert, yet next() still succeeds and only the schedule is left out.
    makeAccount(QStringLiteral("Car Loan"), 10);
    QVTNewAccountLoanSettingsController terms(info);
    // The principal is already negative here and must not be flipped: the balance ends at -12000,
    // a debt just as when a positive amount is entered.
    terms.setRemainingPrinciple(D("-12000"));
    terms.setInterestRate(D("0.04"));
    QVTNewAccountLoanScheduledPaymentController payment(info, terms.scratchPadLoanDetails(), D("-12000"), 0);
    EXPECT_TRUE(payment.needsTooFewAccountsAlert());
    mirvo::Error error;
    QVTLoanDetails *stored = payment.next(&error);
    ASSERT_TRUE(stored) << error.localizedDescription().toStdString();
    EXPECT_TRUE(stored->scheduleMatchTemplateID().isEmpty());
    settle();
    QVTPrimaryAccount *loan = document->primaryAccountForName(QStringLiteral("Car Loan"));
    ASSERT_TRUE(loan);
    loan->settleBalances();
    EXPECT_EQ(loan->totalBalance(), D("-12000"));
}

// Needs no document or setup run, only files on disk, so it does without the fixture.
TEST(NewAccountStatementFileTest, FilesAreReadByTheirExtension)
{
    QTemporaryDir folder;
    // The copy gets an upper-case QFX extension although its source is an .ofx file; it still has
    // to be read as OFX.
    const QString qfx = folder.filePath(QStringLiteral("statement.QFX"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(MIRVO_SOURCE_DIR "/testdata/ofx/bank_medium.ofx"), qfx));
    const auto statement = QVTNewAccountStatementFile::read(qfx);
    EXPECT_EQ(statement.kind, QVTNewAccountStatementFile::Kind::OFX);
    EXPECT_EQ(statement.importDictionaries.size(), 3);
    ASSERT_TRUE(statement.balance);
    EXPECT_EQ(*statement.balance, D("382.34"));

    const QString csv = folder.filePath(QStringLiteral("data.csv"));
    // The temporary QFile creates an empty file and closes it at the end of the statement, so the
    // reader meets an existing file whose extension it does not handle.
    QFile(csv).open(QIODevice::WriteOnly);
    EXPECT_EQ(QVTNewAccountStatementFile::read(csv).kind, QVTNewAccountStatementFile::Kind::NotRead);

    // The local QFile is closed when the lambda returns, which flushes the text to disk before the
    // caller passes the path to the reader.
    const auto write = [&](const char *name, const QByteArray &text) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text);
        return path;
    };
    // The B line in the !Account block supplies the balance, and a ^ ends each record. The two
    // records after !Type:Bank become two import dictionaries; the account block is not counted
    // among them.
    const auto one = QVTNewAccountStatementFile::read(
        write("one.qif", "!Account\nNChecking\nTBank\nB1234.56\n^\n!Type:Bank\nD3/21/2026\nT-12.00\nPLunch\n^\n"
                         "D3/22/2026\nT-8.00\nPBus\n^\n"));
    EXPECT_FALSE(one.multipleAccounts);
    ASSERT_TRUE(one.balance);
    EXPECT_EQ(*one.balance, D("1234.56"));
    EXPECT_EQ(one.importDictionaries.size(), 2);

    // Without an !Account block there is no balance line, so the balance stays empty instead of
    // becoming zero or the sum of the transactions.
    const auto none = QVTNewAccountStatementFile::read(write("none.qif", "!Type:Bank\nD3/21/2026\nT-12.00\n^\n"));
    EXPECT_FALSE(none.balance);
    // Two !Account blocks, each with its own transactions, are what sets the multiple accounts
    // flag; the single block above leaves it off.
    const auto two = QVTNewAccountStatementFile::read(
        write("two.qif", "!Account\nNA\nTBank\n^\n!Type:Bank\nD3/21/2026\nT-1.00\n^\n"
                         "!Account\nNB\nTBank\n^\n!Type:Bank\nD3/21/2026\nT-2.00\n^\n"));
    EXPECT_TRUE(two.multipleAccounts);
}

} // namespace
