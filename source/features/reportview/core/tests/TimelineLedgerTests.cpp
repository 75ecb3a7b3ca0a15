// The expense timeline and the category detail against another program
// adding up the same household book: the generated QIF file imported into a
// new document, its ledger journal read by `ledger`, per category and month
// over thirteen months and per category over a year.
#include "HouseholdLedgerBook.h"

#include "QVTCategoryDetailReportData.h"
#include "QVTExpenseTableReportData.h"

#include "reports/QVTReportDataSources.h"

namespace TimelineLedgerTests {

// Answers both reports from the same fields, so the timeline and the category detail are asked
// about identical accounts, currency and dates. The reports are handed a plain pointer to it, so
// it has to outlive their loading.
class Parameters : public QVTExpenseTableReportDataDataSource, public QVTCategoryDetailReportDataDataSource
{
public:
    QList<QVTPrimaryAccount *> sources;
    QList<QVTAccount *> destinations;
    QVTCurrency *currency = nullptr;
    QDateTime start;
    QDateTime end;
    // All bits set, which in effect means no limit on the columns; a test sets 1 to get a single
    // total instead of months.
    quint64 maxTables = ~quint64(0);

    QList<QVTPrimaryAccount *> sourceAccountsForExpenseTableReport(QVTReportAsker) override { return sources; }
    QList<QVTAccount *> destinationAccountsForExpenseTableReport(QVTReportAsker) override { return destinations; }
    QVTCurrency *currencyForExpenseTableReport(QVTReportAsker) override { return currency; }
    QDateTime startDateForExpenseTableReport(QVTReportAsker) override { return start; }
    QDateTime endDateForExpenseTableReport(QVTReportAsker) override { return end; }
    bool includeUncategorizedLineItemsForExpenseTableReport(QVTReportAsker) override { return false; }
    quint64 maxNumberOfDataColumnsForExpenseTableReport(QVTReportAsker) override { return maxTables; }

    QList<QVTPrimaryAccount *> sourceAccountsForCategoryDetailReport(QVTReportAsker) override { return sources; }
    QList<QVTAccount *> destinationAccountsForCategoryDetailReport(QVTReportAsker) override { return destinations; }
    QVTCurrency *currencyForCategoryDetailReport(QVTReportAsker) override { return currency; }
    QDateTime startDateForCategoryDetailReport(QVTReportAsker) override { return start; }
    QDateTime endDateForCategoryDetailReport(QVTReportAsker) override { return end; }
};

using Totals = LedgerTotals;

// Midnight in UTC, so the bounds of a range do not shift with the machine's time zone.
QDateTime utcDay(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0), QTimeZone::utc());
}

class TimelineLedgerTest : public HouseholdLedgerTest
{
protected:
    TimelineLedgerTest() : HouseholdLedgerTest(3000) {}

    void SetUp() override
    {
        HouseholdLedgerTest::SetUp();
        // A skip or fatal failure in the base class returns only from its own SetUp(), so this one
        // has to check before it uses the book.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Chosen once for both tests; each test then sets its own start and end before loading.
        chooseTheWholeBook(parameters);
    }

    Parameters parameters;
};

TEST_F(TimelineLedgerTest, ThirteenMonthsOfEveryCategoryMatchLedgersMonthlyRegister)
{
    parameters.start = utcDay(2012, 1, 1);
    // The end is exclusive: 1 February 2013 closes the range after January 2013, which makes
    // thirteen months from January 2012.
    parameters.end = utcDay(2013, 2, 1);
    auto data = std::make_shared<QVTExpenseTableReportData>();
    data->setDataSource(&parameters);
    loadReportData(*data);
    ASSERT_EQ(data->intervalCount(), 13u);

    const QMap<QString, Totals> ledger =
        household.monthlyCategoryTotals(QStringLiteral("2012/01/01"), QStringLiteral("2013/02/01"));
    ASSERT_EQ(ledger.size(), 13);

    // Built in the shape of ledger's result, month to category to amount, so that one comparison
    // covers missing and surplus entries as well as wrong amounts.
    QMap<QString, Totals> timeline;
    mirvo::Decimal net;
    for (const auto &row : data->categoryInfos()) {
        // The grand total is kept apart for the check at the end; as an entry in the map it would
        // look like one more category.
        if (row.rowType == QVTExpenseTableCategoryInfo::GrandTotalRow) {
            net = row.convertedValuesSum();
            continue;
        }
        // Only top-level rows go into the map, keyed by their title; rows of other kinds are
        // passed over.
        if (row.rowType != QVTExpenseTableCategoryInfo::TopLevelRow)
            continue;
        for (quint64 month = 0; month < 13; ++month) {
            const mirvo::Decimal amount = row.cashFlowInfos[qsizetype(month)].amount;
            // Map equality also compares keys, so a zero entry would count as a difference where
            // ledger lists nothing. Month 12 becomes "2013-01". The sign is turned because the
            // report shows spending as a negative cash flow: -50 here is 50 in ledger.
            if (!amount.isZero())
                timeline[utcDay(2012, 1, 1).addMonths(int(month)).toString(QStringLiteral("yyyy-MM"))][row.title] =
                    amount.negated();
        }
    }
    EXPECT_EQ(timeline, ledger);
    // Adds up ledger's months and categories independently of the rows above, so the report's
    // grand total is checked on its own, again with the opposite sign.
    mirvo::Decimal ledgerNet;
    for (const Totals &month : ledger)
        for (const mirvo::Decimal &amount : month)
            ledgerNet += amount;
    EXPECT_EQ(net, ledgerNet.negated());
}

TEST_F(TimelineLedgerTest, AYearOfCategoryTotalsMatchesLedgersBalanceInBothReports)
{
    parameters.start = utcDay(2018, 1, 1);
    parameters.end = utcDay(2019, 1, 1);
    // Ledger includes the day given with -b and excludes the one given with -e, which matches the
    // start and the exclusive end set above.
    const Totals ledger = household.categoryBalances(
        {QStringLiteral("-b"), QStringLiteral("2018/01/01"), QStringLiteral("-e"), QStringLiteral("2019/01/01")});
    // Makes sure the year is well filled; otherwise two nearly empty results could agree and prove
    // little.
    ASSERT_GE(ledger.size(), 15);

    parameters.maxTables = 1; // the single-total form
    auto timeline = std::make_shared<QVTExpenseTableReportData>();
    timeline->setDataSource(&parameters);
    loadReportData(*timeline);
    Totals fromTimeline;
    for (const auto &row : timeline->categoryInfos())
        if (row.rowType == QVTExpenseTableCategoryInfo::TopLevelRow)
            fromTimeline[row.title] = row.convertedValuesSum().negated();
    EXPECT_EQ(fromTimeline, ledger);

    QVTCategoryDetailReportData detail;
    detail.setDataSource(&parameters);
    loadReportData(detail);
    Totals fromDetail;
    qsizetype transactions = 0;
    for (const auto &row : detail.categoryInfos()) {
        // Total rows are titled with a prefix, so "Total Food" is cut to "Food" to match ledger's
        // category name.
        if (row.rowType == QVTCategoryDetailInfo::CategoryTotalRow)
            fromDetail[row.title.mid(int(QStringLiteral("Total ").size()))] = row.amount.negated();
        // The comparison adds 1 for a transaction row and 0 for any other.
        transactions += row.rowType == QVTCategoryDetailInfo::TransactionRow;
    }
    EXPECT_EQ(fromDetail, ledger);
    // The totals alone would match even if the rows beneath them were missing, so the detail must
    // also list its transactions.
    EXPECT_GT(transactions, 100);
}

} // namespace TimelineLedgerTests
