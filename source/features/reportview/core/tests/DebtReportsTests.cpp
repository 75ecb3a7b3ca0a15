// The payee summary and the payment schedule of a debt, on real documents:
// totals per payee through the event loop, conversion into the report
// currency, the rows and subtitle of a schedule.
#include "LedgerTestSupport.h"

#include "QVTCashFlowReportTypes.h"
#include "QVTLoanPaymentDetailReportData.h"
#include "QVTLoanPaymentDetailReportDataSource.h"
#include "QVTPayeeReportTableData.h"
#include "QVTReportCoordinator.h"
#include "QVTReportCoordinatorDataLoading.h"
#include "QVTReportLayout.h"
#include "QVTReportObjectRegion.h"
#include "QVTReportDataTypes.h"
#include "QVTReportTable.h"
#include "QVTReportFormat.h"
#include "QVTReportTextFormat.h"

#include "base/QVTFNumberFormatter.h"
#include "loans/QVTLoanDetails.h"
#include "loans/QVTLoanFeaturePackage.h"
#include "reports/QVTReportDataSources.h"
#include "securities/QVTCurrencyExchangeRate.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace {

// Stands in for the report view and counts the notices a load sends. The count tells one notice
// from none or from two, which a flag could not.
class CountingLoader : public QVTReportCoordinatorDataLoading
{
public:
    void doneLoadingReportDataForDataSource(QVTReportCoordinatorDataSource &) override { ++notices; }
    int notices = 0;
};

// Turns the loop a fixed number of times instead of stopping at the first notice, so a second
// notice sent by mistake would still arrive before the count is checked. A load that posts its
// next step from the current one needs several turns.
void drainEvents()
{
    for (int turn = 0; turn < 200; ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The parameters a report definition would answer.
class PayeeParameters : public QVTPayeeReportTableDataSource
{
public:
    // The asker is ignored here: the summary and its drill-down get the same accounts, in the
    // order of the list, which the tests depend on.
    QList<QVTPrimaryAccount *> sourceAccountsForPayeeReport(QVTReportAsker) override { return accounts; }
    mirvo::Calendar calendarForPayeeReport(QVTReportAsker) override { return mirvo::Calendar::current(); }
    QVTCurrency *currencyForPayeeReport(QVTReportAsker) override { return currency; }
    QDateTime endDateForPayeeReport(QVTReportAsker) override { return end; }
    QDateTime startDateForPayeeReport(QVTReportAsker) override { return start; }

    // The tests change these fields directly. A change made after a load does not show in the
    // result until the data is invalidated or loaded for the first time.
    QList<QVTPrimaryAccount *> accounts;
    QVTCurrency *currency = nullptr;
    QDateTime start = dayAt(2024, 1, 1, 0);
    // The end is exclusive: a line booked at hour 0 of 1 January 2025 is already outside the
    // period.
    QDateTime end = dayAt(2025, 1, 1, 0);
};

// Two dollar accounts and the payee data that reads them. The data keeps a pointer to the
// parameters, so the parameters are declared before it and destroyed after it.
class PayeeReportTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        // The base goes first: the accounts and the dollar used below come from the document it
        // sets up.
        LedgerTest::SetUp();
        checking = account(QStringLiteral("Checking"));
        card = account(QStringLiteral("Card"), 2);
        // The order counts. Summing visits the accounts from the last to the first, so the card
        // decides a payee's spelling; the drill-down lists checking before the card.
        parameters.accounts = {checking, card};
        parameters.currency = usd;
        data.setDataSource(&parameters);
    }

    // Books a line and names its transaction after the payee, since the report takes the payee
    // from the transaction's title. The line is returned so that drill-down tests can compare
    // pointers.
    QVTLineItem *paid(QVTPrimaryAccount *a, const QDateTime &date, const char *amount, const std::optional<QString> &payee)
    {
        QVTLineItem *line = book(a, date, amount);
        // With nullopt the title is left as booking made it, which the report counts as no payee.
        // An empty payee is set as a title and gets a row of its own.
        if (payee)
            line->transaction()->setTitle(*payee);
        return line;
    }

    // The rows after a load through the event loop, as "payee=amount".
    QStringList loadedRows()
    {
        CountingLoader loader;
        // True means the data is already there and no notice will follow, so there is nothing to
        // wait for. False promises exactly one notice once the loop has run.
        if (!data.reportCoordinatorLoaderLoadDataForReport(loader, QString())) {
            drainEvents();
            EXPECT_EQ(loader.notices, 1);
        }
        QStringList rows;
        // A readable row makes the comparison fail with a clear message, where reading the empty
        // optional would be undefined.
        if (!data.payeeInfos())
            return {QStringLiteral("not loaded")};
        for (const QVTPayeeInfo &info : *data.payeeInfos())
            rows.append((info.payee ? *info.payee : QStringLiteral("<none>")) + QLatin1Char('=') + info.amount.toString());
        return rows;
    }

    QVTPrimaryAccount *checking = nullptr;
    QVTPrimaryAccount *card = nullptr;
    PayeeParameters parameters;
    QVTPayeeReportTableData data;
};

// Grocer is written three ways and still gives one row: -20 + 5 from the card and -10.25 from
// checking make -25.25, under the card's first spelling, GROCER.
TEST_F(PayeeReportTest, PayeesFoldCaseKeepTheFirstSpellingAndSortIgnoringCase)
{
    // Accounts are met last to first: the card's spelling comes first.
    paid(checking, dayAt(2024, 3, 1), "-10.25", QStringLiteral("grocer"));
    paid(card, dayAt(2024, 2, 1), "-20", QStringLiteral("GROCER"));
    paid(card, dayAt(2024, 4, 1), "5", QStringLiteral("Grocer"));
    paid(checking, dayAt(2024, 5, 1), "100", QStringLiteral("acme"));
    paid(checking, dayAt(2024, 5, 2), "-1", QStringLiteral("Bakery"));
    // The two lines without payee come from different accounts and meet in one row, -3 - 4 = -7.
    // The empty payee also has -7, so the rows differ by payee and not by amount.
    paid(checking, dayAt(2024, 6, 1), "-3", std::nullopt);
    paid(card, dayAt(2024, 6, 2), "-4", std::nullopt);
    paid(checking, dayAt(2024, 7, 1), "-7", QString(QLatin1String("")));
    // Outside the period, before and on the exclusive end.
    paid(checking, dayAt(2023, 12, 31), "-1000", QStringLiteral("Grocer"));
    paid(checking, dayAt(2025, 1, 1, 0), "-1000", QStringLiteral("Grocer"));

    // No payee comes first, then the empty one, then the names without regard to case. A plain
    // comparison would put Bakery and GROCER before acme, because capitals sort lower.
    EXPECT_EQ(loadedRows(), (QStringList{QStringLiteral("<none>=-7"), QStringLiteral("=-7"), QStringLiteral("acme=100"),
                                         QStringLiteral("Bakery=-1"), QStringLiteral("GROCER=-25.25")}));

    // The table serves only as the asker. The values below are asked for by column first and row
    // second.
    QVTReportTable table(QStringLiteral("payee_table"));
    EXPECT_EQ(data.numberOfRowsInReportTable(table), 5u);
    EXPECT_EQ(data.numberOfColumnsInReportTable(table), 2u);
    EXPECT_EQ(data.reportTableValueForColumn(table, 0, 0), QStringLiteral("No Payee"));
    // A null and an empty QString compare equal, so this accepts either for the empty payee.
    EXPECT_EQ(data.reportTableValueForColumn(table, 0, 1), QString());
    EXPECT_EQ(data.reportTableValueForColumn(table, 1, 2), usd->currencyFormatter().stringFromNumber(D("100")));
    // Column 2 is past the two columns and gets an empty string, not an assertion or a crash.
    EXPECT_EQ(data.reportTableValueForColumn(table, 2, 2), QString());
    EXPECT_EQ(data.titleForReportTable(table), QStringLiteral("Payee Summary"));
    EXPECT_EQ(data.reportTableHeaderValueForColumn(table, 0), QStringLiteral("Payee"));
    EXPECT_EQ(data.reportTableHeaderValueForColumn(table, 1), QStringLiteral("Amount"));
    EXPECT_EQ(data.reportTableCellAlignmentForColumn(table, 1, 0), QVTTextAlignment::Right);
}

// The list is built straight from the accounts, without a load beforehand. Checking's March and
// April lines come before the card's line of February, so the order is by source account and not
// by date across accounts.
TEST_F(PayeeReportTest, DrillDownListsAPayeesLineItemsSourceAccountBySourceAccount)
{
    QVTLineItem *first = paid(checking, dayAt(2024, 3, 1), "-1", QStringLiteral("grocer"));
    QVTLineItem *second = paid(checking, dayAt(2024, 4, 1), "-2", QStringLiteral("Grocer"));
    QVTLineItem *third = paid(card, dayAt(2024, 2, 1), "-3", QStringLiteral("GROCER"));
    QVTLineItem *nameless = paid(card, dayAt(2024, 2, 2), "-4", std::nullopt);
    paid(card, dayAt(2024, 2, 3), "-5", QString(QLatin1String("")));

    EXPECT_EQ(data.lineItemsForPayee(QStringLiteral("GROCER")), (QList<QVTLineItem *>{first, second, third}));
    // The empty payee of the last line must not slip in here: no payee and an empty payee are
    // different keys in the drill-down as well.
    EXPECT_EQ(data.lineItemsForPayee(std::nullopt), (QList<QVTLineItem *>{nameless}));
}

// The euro line converts at the stored rate, 10.01 x 1.1 = 11.011. The pound has no rate in this
// document and counts one to one, so the sum is 11.011 + 2 = 13.011. The pounds account is visited
// first and gives the spelling "cafe".
TEST_F(PayeeReportTest, AnotherCurrencyConvertsAtItsRateOrOneToOne)
{
    QVTPrimaryAccount *euros = account(QStringLiteral("Euros"), 0, eur);
    QVTCurrency *gbp = QVTCurrency::insertNewCurrency(QStringLiteral("GBP"), QStringLiteral("Pound"), QStringLiteral("£"),
                                                      context, nullptr);
    QVTPrimaryAccount *pounds = account(QStringLiteral("Pounds"), 0, gbp);
    QVTCurrencyExchangeRate::insertNewCurrencyExchangeRateFrom(QStringLiteral("EUR"), QStringLiteral("USD"), D("1.1"),
                                                               context);
    parameters.accounts = {euros, pounds};
    paid(euros, dayAt(2024, 3, 1), "-10.01", QStringLiteral("Cafe"));
    paid(pounds, dayAt(2024, 3, 1), "-2", QStringLiteral("cafe"));

    // Unrounded: 10.01 x 1.1 keeps its third decimal.
    EXPECT_EQ(loadedRows(), QStringList{QStringLiteral("cafe=-13.011")});
}

// Two loaders that ask during one run share it, and each hears once when it ends.
TEST_F(PayeeReportTest, LoadsOnceThroughTheEventLoopAndAgainAfterInvalidation)
{
    paid(checking, dayAt(2024, 3, 1), "-10", QStringLiteral("Grocer"));
    paid(card, dayAt(2024, 3, 2), "-5", QStringLiteral("Grocer"));

    CountingLoader first, second;
    EXPECT_FALSE(data.reportCoordinatorLoaderLoadDataForReport(first, QString()));
    EXPECT_FALSE(data.reportCoordinatorLoaderLoadDataForReport(second, QString()));
    // Nothing is published while the run is under way, so a reader never sees half a sum.
    EXPECT_FALSE(data.payeeInfos());
    drainEvents();
    EXPECT_EQ(first.notices, 1);
    EXPECT_EQ(second.notices, 1);
    // Once loaded, the answer is true and no notice is sent. That is why the count of the first
    // loader still stands at 1 here.
    EXPECT_TRUE(data.reportCoordinatorLoaderLoadDataForReport(first, QString()));
    const QStringList loaded = loadedRows();

    // Invalidated after one account's pass: the partial sums go.
    data.reportCoordinatorLoaderInvalidateDataForReport(first, QString());
    EXPECT_FALSE(data.reportCoordinatorLoaderLoadDataForReport(first, QString()));
    // A single turn, so that the run has begun but not ended when it is invalidated.
    QCoreApplication::processEvents();
    data.reportCoordinatorLoaderInvalidateDataForReport(first, QString());
    EXPECT_EQ(loadedRows(), loaded);
    // A partial sum left over would show here: the card's -5 counted twice would make -20 instead
    // of -15.
    EXPECT_EQ(loaded, QStringList{QStringLiteral("Grocer=-15")});
    // One notice from the first run and one from the second round. The loader's wait outlives the
    // invalidation and ends with the run that loadedRows starts.
    EXPECT_EQ(first.notices, 2);
}

// Loading must still end and publish an empty list. Were the optional left unset, loadedRows would
// answer "not loaded".
TEST_F(PayeeReportTest, NoSourceAccountGivesAnEmptyTableAndFinishes)
{
    parameters.accounts.clear();
    paid(checking, dayAt(2024, 3, 1), "-10", QStringLiteral("Grocer"));
    EXPECT_EQ(loadedRows(), QStringList());
}

// The debt's figures as the debt report would answer them.
class ScheduleParameters : public QVTLoanPaymentDetailReportDataSource
{
public:
    QVTPrimaryAccount *accountForLoanPaymentDetailReport(QVTLoanPaymentDetailReportData &, const QString &uniqueID) override
    {
        // Answers for the debt's own id alone. With debt left null, the lookup fails as it would
        // for an account that is no longer in the document.
        return debt && debt->uniqueID() == uniqueID ? debt : nullptr;
    }
    QVTCurrency *currencyForLoanPaymentDetailReport(QVTLoanPaymentDetailReportData &) override { return currency; }
    mirvo::Decimal interestRateForLoanPaymentDetailReport(QVTLoanPaymentDetailReportData &) override { return rate; }
    mirvo::Decimal balanceForLoanPaymentDetailReport(QVTLoanPaymentDetailReportData &) override { return balance; }
    std::optional<mirvo::Decimal> paymentForLoanPaymentDetailReport(QVTLoanPaymentDetailReportData &) override
    {
        return payment;
    }

    QVTPrimaryAccount *debt = nullptr;
    QVTCurrency *currency = nullptr;
    // A yearly rate as a fraction. On 3000 the first month costs 3000 x 0.12 / 12 = 30, so a
    // payment of 110 leaves 80 to pay off the debt.
    mirvo::Decimal rate = D("0.12");
    mirvo::Decimal balance = D("3000");
    std::optional<mirvo::Decimal> payment = D("110");
};

// Wires a schedule to the parameters but sets no account. Each test sets its own, and may still
// change the figures until the first read computes the rows.
class LoanScheduleTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        parameters.currency = usd;
        schedule.setDataSource(&parameters);
    }

    ScheduleParameters parameters;
    QVTLoanPaymentDetailSubReportData schedule;
};

TEST_F(LoanScheduleTest, RowsNumberEveryPaymentAndTheSubtitleSumsThemUp)
{
    QVTPrimaryAccount *card = account(QStringLiteral("Card"), 2);
    // The account is handed over directly and parameters.debt stays null, so these rows do not
    // depend on finding the debt by its id.
    schedule.setAccount(card);
    CountingLoader loader;
    // Never waited for, even before anything is computed.
    EXPECT_TRUE(schedule.reportCoordinatorLoaderLoadDataForReport(loader, QString()));

    const QVTLoanPaymentInfos &rows = schedule.loanPaymentInfos();
    // Guards the read of row 29 below. Thirty payments of 110 come to 3300, too little for the
    // 3000 and its interest, so there must be more rows.
    ASSERT_GT(rows.size(), 30);
    mirvo::Decimal interest, principal;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].paymentNumber, quint64(i + 1));
        interest += rows[i].interestPayment;
        principal += rows[i].principlePayment;
    }
    // Exact equality: the rounding of single payments must not leave a cent over, so the last row
    // has to take up the rest.
    EXPECT_EQ(principal, D("3000"));
    EXPECT_EQ(rows.first().interestPayment, D("30")); // a month of 12 %
    EXPECT_TRUE(rows.last().remainingBalance.isZero());

    QVTReportTable table(QStringLiteral("payoff_table"));
    EXPECT_EQ(schedule.numberOfRowsInReportTable(table), quint64(rows.size()));
    EXPECT_EQ(schedule.reportTableValueForColumn(table, 0, 29), QStringLiteral("30"));
    EXPECT_EQ(schedule.reportTableValueForColumn(table, 1, 0), usd->currencyFormatter().stringFromNumber(D("30")));
    EXPECT_EQ(schedule.reportTableWidthOfColumn(table, 0, 500), 90.0);
    EXPECT_EQ(schedule.reportTableWidthOfColumn(table, 3, 500), 1.0);
    // The expected text goes through the same formatters as the report, so the test holds in any
    // locale. The interest is the sum over the rows above.
    EXPECT_EQ(schedule.subtitle(),
              qvtReportFormat(QStringLiteral("%@ at %@, payment %@, total interest %@"),
                                             QStringList{QStringLiteral("Card"), QVTReportTextFormat::percent(D("0.12")),
                                                         usd->currencyFormatter().stringFromNumber(D("110")),
                                                         usd->currencyFormatter().stringFromNumber(interest)}));
}

// The balance of 100 becomes 200 and the payment of 25 becomes 50, each at rate 2. With no
// interest the number of rows is a plain division, 200 / 50 = 4.
TEST_F(LoanScheduleTest, AnotherCurrencyIsConvertedBeforeTheScheduleAndAFlushRecomputes)
{
    QVTPrimaryAccount *card = account(QStringLiteral("Karte"), 2, eur);
    QVTCurrencyExchangeRate::insertNewCurrencyExchangeRateFrom(QStringLiteral("EUR"), QStringLiteral("USD"), D("2"),
                                                               context);
    schedule.setAccount(card);
    parameters.rate = D("0");
    parameters.balance = D("100");
    parameters.payment = D("25");
    // 200 dollars at 50 a payment.
    EXPECT_EQ(schedule.loanPaymentInfos().size(), 4);
    // This is the check that proves the conversion: unconverted figures would give 4 rows too, 100
    // / 25, but with a principal of 25.
    EXPECT_EQ(schedule.loanPaymentInfos().first().principlePayment, D("50"));

    parameters.payment = D("50");
    EXPECT_EQ(schedule.loanPaymentInfos().size(), 4); // kept until flushed
    schedule.flushCache();
    // The new payment is 50 x 2 = 100, and 200 / 100 leaves two rows.
    EXPECT_EQ(schedule.loanPaymentInfos().size(), 2);
}

// Invalidating looks the account up again by the id the schedule has kept. While the source finds
// nothing, account and rows are empty; the id survives, so a later invalidation can find the debt
// again.
TEST_F(LoanScheduleTest, ADroppedScheduleKeepsOnlyItsDebtsIdAndFindsItAgainThroughItsSource)
{
    QVTPrimaryAccount *card = account(QStringLiteral("Card"), 2);
    schedule.setAccount(card);
    const qsizetype shown = schedule.loanPaymentInfos().size();
    // Without rows at the start, the equal count at the end would prove nothing.
    ASSERT_GT(shown, 0);
    CountingLoader loader;
    // The debt is gone from the document the source now reads.
    schedule.reportCoordinatorLoaderInvalidateDataForReport(loader, QString());
    EXPECT_EQ(schedule.account(), nullptr);
    EXPECT_TRUE(schedule.loanPaymentInfos().isEmpty());
    // It is there again under its id.
    parameters.debt = card;
    schedule.reportCoordinatorLoaderInvalidateDataForReport(loader, QString());
    EXPECT_EQ(schedule.account(), card);
    EXPECT_EQ(schedule.accountID(), card->uniqueID());
    EXPECT_EQ(schedule.loanPaymentInfos().size(), shown);
}

// The parameters still answer a balance of 3000 and a payment of 110, but without a calculator no
// row is made from them, and the subtitle ends with a total interest of zero.
TEST_F(LoanScheduleTest, AnAccountWithoutCalculatorHasAnEmptyScheduleAndZeroFigures)
{
    schedule.setAccount(account(QStringLiteral("Checking")));
    EXPECT_TRUE(schedule.loanPaymentInfos().isEmpty());
    QVTReportTable table(QStringLiteral("payoff_table"));
    EXPECT_EQ(schedule.numberOfRowsInReportTable(table), 0u);
    EXPECT_TRUE(schedule.subtitle().endsWith(usd->currencyFormatter().stringFromNumber(D("0"))));
}

// The region ids link a layout to its data, which answers by id. The lists are compared in order,
// so a renamed, added or moved region fails here.
TEST(DebtReportLayouts, ShipWithTheRegionsTheirDataAnswers)
{
    const std::vector<std::pair<QString, QStringList>> cases = {
        {QStringLiteral("payee_layout"), {QStringLiteral("report_title"), QStringLiteral("report_subtitle"),
                                          QStringLiteral("payee_table")}},
        {QStringLiteral("loan_payment_detail"), {QStringLiteral("report_title"), QStringLiteral("report_subtitle"),
                                                 QStringLiteral("payoff_table")}},
    };
    for (const auto &[name, ids] : cases) {
        mirvo::Error error;
        const auto layout = qvtShippedReportLayout(name, &error);
        ASSERT_NE(layout, nullptr) << name.toStdString();
        QStringList found;
        for (const auto &region : layout->regions())
            found.append(region->reportObjectId());
        EXPECT_EQ(found, ids) << name.toStdString();
    }
}

} // namespace

namespace {

TEST_F(PayeeReportTest, AClickOnAPayeePushesItsTransactionListAndOnlyItsOwnListsGetLineItems)
{
    QVTLineItem *nameless = paid(checking, dayAt(2024, 3, 1), "-4", std::nullopt);
    QVTLineItem *grocer = paid(card, dayAt(2024, 3, 2), "-5", QStringLiteral("Grocer"));
    // The click below finds its payee by row in the loaded list, so the load must come first. Row
    // 0 is the line without payee, row 1 Grocer.
    ASSERT_EQ(loadedRows().size(), 2);

    QVTReportCoordinator coordinator;
    // The deleter does nothing because the fixture owns the data. The coordinator is a local and
    // is gone before the fixture is, so its pointer stays valid.
    auto shared = std::shared_ptr<QVTPayeeReportTableData>(&data, [](QVTPayeeReportTableData *) {});
    coordinator.setRootReportLayout(qvtShippedReportLayout(QStringLiteral("payee_layout")), shared);
    QVTReportObjectRegion region(QStringLiteral("payee_table"));
    auto table = std::dynamic_pointer_cast<QVTReportTable>(coordinator.reportObjectForRegion(region));
    ASSERT_NE(table, nullptr);
    // Row 7 of two rows: the click is ignored and the root report remains the only one.
    data.reportTableDidClickOnActiveColumn(*table, 0, 7, nullptr); // past the end
    EXPECT_EQ(coordinator.reportData().size(), 1u);
    data.reportTableDidClickOnActiveColumn(*table, 1, 0, nullptr);
    ASSERT_EQ(coordinator.reportData().size(), 2u);
    // After the push the coordinator's data source is the new list, no longer the summary.
    auto *list = dynamic_cast<QVTPayeeLineItemSubReportData *>(coordinator.dataSource());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->title(), std::nullopt);
    EXPECT_TRUE(list->showAccount());
    EXPECT_EQ(list->lineItems(), QList<QVTLineItem *>{nameless});
    // Builds the list for row 1 without pushing it, so the coordinator is not involved.
    EXPECT_EQ(data.newLineItemSubReportForRow(1)->lineItems(), QList<QVTLineItem *>{grocer});

    // A list of another kind is refused, not read as a payee's.
    AssertionRecorder assertions;
    // This table has the payee data as its source but is not of the payee's own list type. The
    // answer is an empty list and one recorded assertion.
    QVTLineItemTableData stranger;
    stranger.setDataSource(&data);
    EXPECT_TRUE(data.lineItemsForLineItemTable(stranger).isEmpty());
    EXPECT_EQ(assertions.failures, QStringList{QStringLiteral("We should always have our custom subclass")});
}

// Registration comes before the lookup. Besides the layout's name, the test checks that a layout
// of that name can be loaded.
TEST(DebtReportTypes, PayeeAndDebtReportsAreRegisteredWithTheirLayouts)
{
    qvtRegisterCashFlowReportTypes();
    // std::pair turns the literals into plain pointers, so both entries have one type although the
    // names differ in length.
    for (const auto &[type, layout] : {std::pair{6, "payee_layout"}, std::pair{8, "debit_liability_layout"}}) {
        const auto entry = QVTReportDataTypes::entryForType(type);
        ASSERT_TRUE(entry) << type;
        EXPECT_EQ(entry->layoutName, QLatin1String(layout));
        EXPECT_NE(qvtShippedReportLayout(entry->layoutName), nullptr) << layout;
    }
}

} // namespace
