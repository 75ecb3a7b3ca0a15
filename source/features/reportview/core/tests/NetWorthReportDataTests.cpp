// The net worth report on a real document: the interval series loaded one
// account per turn of a real event loop, the balance sheet, the pies by
// account type, the analysis paragraph, the report objects and the
// drill-downs.
#include "QVTCashFlowReportTypes.h"
#include "QVTNetWorthReportData.h"
#include "QVTNetWorthReportSubreportData.h"
#include "QVTReportBarChart.h"
#include "QVTReportCoordinator.h"
#include "QVTReportDataTypes.h"
#include "QVTReportLayout.h"
#include "QVTReportObjectRegion.h"
#include "QVTReportPieChart.h"
#include "QVTReportTable.h"
#include "QVTReportText.h"

#include "LedgerTestSupport.h"

#include "base/QVTFNumberFormatter.h"
#include "primary/QVTSecurity.h"
#include "reports/QVTReport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

using mirvo::Decimal;

namespace {

// Holds the answers the tests give to the report. The calendar is fixed to UTC to agree with the
// midnights used as interval limits, and the default range takes in 2021 with its end excluded,
// which makes twelve months. Tests change accounts, currency or dates before a load; after a
// finished load the data must be invalidated first, or the old results are served again.
class FixedParameters : public QVTNetWorthReportDataSource
{
public:
    QList<QVTPrimaryAccount *> sourceAccountsForNetWorthReport(QVTReportAsker) override { return accounts; }
    mirvo::Calendar calendarForNetWorthReport(QVTReportAsker) override { return mirvo::Calendar(QTimeZone::utc()); }
    QVTCurrency *currencyForNetWorthReport(QVTReportAsker) override { return currency; }
    QDateTime endDateForNetWorthReport(QVTReportAsker) override { return end; }
    QDateTime startDateForNetWorthReport(QVTReportAsker) override { return start; }

    QList<QVTPrimaryAccount *> accounts;
    QVTCurrency *currency = nullptr;
    QDateTime start = QDateTime(QDate(2021, 1, 1), QTime(0, 0), QTimeZone::utc());
    QDateTime end = QDateTime(QDate(2022, 1, 1), QTime(0, 0), QTimeZone::utc());
};

// The data calls back through the reference it was given, so a loader has to stay alive while its
// request is pending. The count tells a missing notice from a repeated one.
class CountingLoader : public QVTReportCoordinatorDataLoading
{
public:
    void doneLoadingReportDataForDataSource(QVTReportCoordinatorDataSource &) override { ++notices; }
    int notices = 0;
};

// A turn handles the events that are pending and doesn't wait for more. Since the report loads one
// account per turn, the number of turns decides how far a load gets, whatever the speed of the
// machine.
void turnEventLoop(int turns)
{
    for (int turn = 0; turn < turns; ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// UTC, like the calendar in FixedParameters; in another zone the expected interval limits would be
// off by the zone's offset.
QDateTime midnight(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0), QTimeZone::utc());
}

class NetWorthReportDataTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        // The base class has to run first, because the currency copied on the next line is taken
        // from its set-up. The report data gets only the address of the parameters, so each test
        // can still change accounts and dates before it loads.
        LedgerTest::SetUp();
        parameters.currency = usd;
        data.setDataSource(&parameters);
    }

    // Loads through the event loop, as the coordinator does.
    void load()
    {
        CountingLoader loader;
        // True means that the results are already there and no notice will come; false means that
        // the work is queued. The turns allow for more than one per account: two accounts get 3 *
        // 2 + 10 = 16.
        if (!data.reportCoordinatorLoaderLoadDataForReport(loader, QString()))
            turnEventLoop(3 * int(parameters.accounts.size()) + 10);
        // An assertion that fails here leaves only this helper, not the calling test, which then
        // goes on with whatever data it has. Without accounts no results are demanded.
        ASSERT_TRUE(data.hasResults() || parameters.accounts.isEmpty());
    }

    // Goes through the currency's own formatter, so expected texts follow its symbol, separators
    // and decimals instead of spelling them out.
    QString money(const char *amount) const { return usd->currencyFormatter().stringFromNumber(D(amount)); }

    // Keeps the order of the rows, because several tests compare the whole sheet or its last
    // title.
    QStringList sheetTitles()
    {
        QStringList titles;
        for (const QVTNetWorthSummaryInfo &row : data.netWorthSummaryInfos())
            titles << row.title;
        return titles;
    }

    // The price belongs to the security through its unique ID, not through an object reference. It
    // is dated 2 January, a day before the purchases made by buy(), so the holdings have a price
    // from the start.
    QVTSecurity *security(const char *symbol, const char *price)
    {
        QVTSecurity *made = package->insertNewSecurity(QString::fromLatin1(symbol), QString::fromLatin1(symbol), usd, nullptr);
        mirvo::ManagedObject *record = context->insertNewObject(QStringLiteral("Price"));
        record->setStringValue(QStringLiteral("securityID"), made->uniqueID());
        record->setDateValue(QStringLiteral("date"), dayAt(2021, 1, 2));
        record->setDecimalValue(QStringLiteral("closingPrice"), D(price));
        return made;
    }

    // Changes the new transaction into a purchase within one editing session, so its type,
    // security, shares and price take effect together. The cost leaves the cash side of the
    // account: 10 shares at 10 make the cash -100 and the holdings 100.
    void buy(QVTPrimaryAccount *account, QVTSecurity *held, const char *shares, const char *price)
    {
        QVTLineItem *line = account->insertNewTransaction(dayAt(2021, 1, 3));
        line->transaction()->beginEditing();
        line->transaction()->setTransactionType(package->transactionTypeForIdentifier(QStringLiteral("Buy")));
        line->setSecurity(held);
        line->setSecurityShares(D(shares));
        line->setSecurityPricePerShare(D(price));
        line->setSecurityDistribution(1);
        line->transaction()->endEditing();
    }

    // The rate is what one unit of the first currency is worth in the second: EUR to USD at 1.2
    // turns 50 euros into 60 dollars. Only this direction is stored; the opposite one has to be
    // derived by the report.
    void addRate(const char *from, const char *to, const char *rate)
    {
        mirvo::ManagedObject *record = context->insertNewObject(QStringLiteral("CurrencyExchangeRate"));
        record->setStringValue(QStringLiteral("fromCode"), QString::fromLatin1(from));
        record->setStringValue(QStringLiteral("toCode"), QString::fromLatin1(to));
        record->setDecimalValue(QStringLiteral("exchangeRate"), D(rate));
    }

    // Declared before the data that keeps a pointer to it, and therefore destroyed after it.
    FixedParameters parameters;
    QVTNetWorthReportData data;
};

// Follows a few postings through the series. The 400 from December is the opening balance; with
// January's 600 the first entry is 1000. The 5 booked at midnight on 1 February isn't before that
// date, so it first shows in the entry for 1 March, as 1005.
TEST_F(NetWorthReportDataTest, AYearGivesTwelveMonthsOfBalancesBeforeEachDate)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"), 0);
    QVTPrimaryAccount *card = account(QStringLiteral("Card"), 2);
    book(checking, dayAt(2020, 12, 20), "400");
    book(checking, dayAt(2021, 1, 15), "600");
    book(card, dayAt(2021, 3, 10), "-200");
    // On the first of February: counted from the interval after it on.
    book(checking, QDateTime(QDate(2021, 2, 1), QTime(0, 0), QTimeZone::utc()), "5");
    parameters.accounts = {checking, card};
    load();

    EXPECT_EQ(data.bestIntervalType(), QVTFCalendarIntervalMonth);
    ASSERT_EQ(data.bestIntervalCount(), 12u);
    ASSERT_EQ(data.balanceDates().size(), 12u);
    EXPECT_EQ(data.balanceDates().front(), midnight(2021, 2, 1));
    EXPECT_EQ(data.balanceDates()[1], midnight(2021, 3, 1));
    // The last balance date is the end of the range itself, so the series closes with the whole
    // year counted.
    EXPECT_EQ(data.balanceDates().back(), midnight(2022, 1, 1));

    EXPECT_EQ(data.cashAssets()[0], D("1000"));
    EXPECT_EQ(data.cashAssets()[1], D("1005"));
    // The card is charged on 10 March: the balance before 1 March is still 0, the one before 1
    // April is -200, and it stays there to the end.
    EXPECT_EQ(data.cashLiabilities()[1], D("0"));
    EXPECT_EQ(data.cashLiabilities()[2], D("-200"));
    EXPECT_EQ(data.cashLiabilities()[11], D("-200"));
    EXPECT_EQ(data.startCashAssetsBalance(), D("400"));
    EXPECT_EQ(data.startCashLiabilitiesBalance(), D("0"));
    // The beginning is the balance before the start date, not the first entry of the series, which
    // would be 1000. The end is 1005 - 200 = 805.
    EXPECT_DOUBLE_EQ(data.beginningNetWorth(), 400);
    EXPECT_DOUBLE_EQ(data.endingNetWorth(), 805);
    // Three intervals before the last: the balances before 1 October.
    EXPECT_DOUBLE_EQ(data.recentIntervalNetWorth(), 805);

    QVTReportBarChart bar(QStringLiteral("net_worth_bar_chart"));
    EXPECT_EQ(data.reportBarChartGroupCount(bar), 12u);
    // The chart draws the same series: this is the card's balance before 1 April, with its sign
    // kept. The axis must then reach from the lowest value, -200, to the highest, 1005.
    EXPECT_DOUBLE_EQ(data.reportBarChartValueForItem(bar, 1, 2), -200);
    const QVTReportAxis axis = data.reportBarChartAxisWithRequestedStepCount(bar, 9);
    EXPECT_LE(axis.axisMin(), -200);
    EXPECT_GE(axis.axisMax(), 1005);
    EXPECT_EQ(data.reportBarChartTitle(bar), QStringLiteral("Net Worth for 12 Months"));
    // Months that start on the first carry the bare month name.
    EXPECT_EQ(data.labelForGroup(0), QStringLiteral("January"));
    // A group is named after the month it covers, not after its balance date: the last one holds
    // the balance before 1 January 2022 and still reads December.
    EXPECT_EQ(data.labelForGroup(11), QStringLiteral("December"));
    EXPECT_EQ(data.reportBarChartSelectionTypeForItem(bar, 0, 3), 2);
    EXPECT_EQ(data.reportBarChartSelectionTypeForItem(bar, QVTReportNotFound, 3), 0);
}

// The recent point lies a set number of intervals before the last entry, three unless changed.
// With three entries the last index is 2, and 2 - 3 falls before the series, so the answer is 0.
// With a count of two the point is index 0, which holds 100.
TEST_F(NetWorthReportDataTest, RecentNetWorthNeedsMoreIntervalsThanTheRecentPeriod)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"), 0);
    book(checking, dayAt(2020, 12, 1), "100");
    parameters.accounts = {checking};
    parameters.end = midnight(2021, 4, 1); // three months
    load();
    ASSERT_EQ(data.cashAssets().size(), 3u);
    EXPECT_DOUBLE_EQ(data.recentIntervalNetWorth(), 0);
    data.setRecentChangeIntervalCount(2);
    EXPECT_DOUBLE_EQ(data.recentIntervalNetWorth(), 100);
    // Back to a count that the range can't satisfy: the paragraph then ends with the advice to
    // expand the range instead of a sentence on the recent change.
    data.setRecentChangeIntervalCount(3);
    EXPECT_TRUE(data.netWorthText().endsWith(
        QStringLiteral("If you expand the date range Mirvo will tell you more information about your net worth.")));
    EXPECT_TRUE(data.netWorthText().startsWith(QStringLiteral("Your net worth has not changed over 3 months.")));
}

// Covers a load that is dropped halfway and started again. Several loaders can wait on one run, an
// invalidation keeps them waiting, and a later request by one of them brings the notice to both.
TEST_F(NetWorthReportDataTest, LoadersAreToldOnceAfterARunThatInvalidationRestarts)
{
    QList<QVTPrimaryAccount *> accounts;
    for (int i = 0; i < 4; ++i) {
        accounts << account(QStringLiteral("Account %1").arg(i), 0);
        book(accounts.last(), dayAt(2021, 1, 10), "10");
    }
    parameters.accounts = accounts;
    CountingLoader first;
    CountingLoader second;
    EXPECT_FALSE(data.reportCoordinatorLoaderLoadDataForReport(first, QString()));
    EXPECT_FALSE(data.reportCoordinatorLoaderLoadDataForReport(second, QString()));
    // The same loader asks again while it is already waiting. It must not be entered twice, or it
    // would get two notices at the end.
    EXPECT_FALSE(data.reportCoordinatorLoaderLoadDataForReport(first, QString()));
    QCoreApplication::processEvents(); // one account handled
    EXPECT_EQ(first.notices, 0);

    // Invalidation mid-run drops the partial sums; the loaders keep waiting.
    data.reportCoordinatorLoaderInvalidateDataForReport(first, QString());
    EXPECT_TRUE(data.cashAssets().empty());
    // Ten turns are more than the four accounts need, so a step left over from the dropped run
    // would have finished by now and given itself away.
    turnEventLoop(10);
    EXPECT_EQ(first.notices, 0) << "no run after the invalidation until asked";
    EXPECT_FALSE(data.reportCoordinatorLoaderLoadDataForReport(second, QString()));
    turnEventLoop(10);
    EXPECT_EQ(first.notices, 1);
    EXPECT_EQ(second.notices, 1);
    // Four accounts of 10 make 40. Had the account handled before the invalidation stayed in the
    // sums, this would be 50.
    EXPECT_EQ(data.cashAssets()[0], D("40")) << "each account counted once";

    CountingLoader late;
    // With results at hand the call answers true and no notice follows, so a caller that waited
    // for one after true would wait for ever.
    EXPECT_TRUE(data.reportCoordinatorLoaderLoadDataForReport(late, QString()));
    turnEventLoop(5);
    EXPECT_EQ(late.notices, 0);
}

// Even with nothing to add up, the first request answers false and the notice arrives through the
// event loop, so a caller needs no special case for an empty list. The figures are then zero and
// the sheet has no rows.
TEST_F(NetWorthReportDataTest, NoAccountsEndOnTheFirstPass)
{
    CountingLoader loader;
    EXPECT_FALSE(data.reportCoordinatorLoaderLoadDataForReport(loader, QString()));
    QCoreApplication::processEvents();
    EXPECT_EQ(loader.notices, 1);
    EXPECT_TRUE(data.netWorthSummaryInfos().isEmpty());
    EXPECT_FALSE(data.isMultiCurrency());
    EXPECT_DOUBLE_EQ(data.endingNetWorth(), 0);
}

// The accounts are handed over as checking, card, savings, but the sheet puts both asset accounts
// ahead of the card. Checking and the card hold nothing and are listed all the same. The row
// numbers used below are: 0 heading, 1 and 2 accounts, 3 total, 4 heading, 5 card, 6 total, 7
// overall total.
TEST_F(NetWorthReportDataTest, SingleCurrencySheetListsZeroBalancesByAccountKind)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"), 0);
    QVTPrimaryAccount *card = account(QStringLiteral("Card"), 2);
    QVTPrimaryAccount *savings = account(QStringLiteral("Savings"), 1);
    book(savings, dayAt(2021, 5, 1), "250");
    parameters.accounts = {checking, card, savings};
    load();

    EXPECT_FALSE(data.isMultiCurrency());
    EXPECT_EQ(sheetTitles(),
              (QStringList{QStringLiteral("Cash Assets - US Dollar"), QStringLiteral("Checking"), QStringLiteral("Savings"),
                           QStringLiteral("Total Cash Assets - US Dollar"), QStringLiteral("Cash Liabilities - US Dollar"),
                           QStringLiteral("Card"), QStringLiteral("Total Cash Liabilities - US Dollar"),
                           QStringLiteral("Total - US Dollar")}));
    const QList<QVTNetWorthSummaryInfo> &sheet = data.netWorthSummaryInfos();
    EXPECT_EQ(sheet[3].amount, D("250"));
    EXPECT_EQ(sheet.last().formattedConvertedAmount, money("250"));
    // The overall total carries only a converted amount; code that reads the plain amount has to
    // allow for its absence.
    EXPECT_FALSE(sheet.last().amount.has_value());

    QVTReportTable table(QStringLiteral("net_worth_table"));
    // With one currency there is no converted column, so title and amount share the width, 0.5
    // each.
    EXPECT_EQ(data.numberOfColumnsInReportTable(table), 2u);
    EXPECT_EQ(data.reportTableWidthOfColumn(table, 1, 500), 0.5);
    EXPECT_EQ(data.reportTableValueForColumn(table, 1, 2), money("250"));
    // Row 0 is a group heading and has no amount, so its cell is empty text rather than a
    // formatted zero.
    EXPECT_EQ(data.reportTableValueForColumn(table, 1, 0), QString());
    EXPECT_EQ(data.reportTableIndentationForColumn(table, 0, 1), 12);
    EXPECT_EQ(data.reportTableLineThicknessForRow(table, 4), 2) << "below a group total";
    // Only account rows are active.
    EXPECT_EQ(data.reportTableActiveCellRangeForProposedRange(table, QVTReportTableCellRangeMake(1, 1, 1, 1)),
              QVTReportTableCellRangeMake(0, 1, 2, 1));
    // Row 3 is a total and can't be chosen, while a single cell of account row 1 is widened to
    // both columns of that row.
    EXPECT_EQ(data.reportTableActiveCellRangeForProposedRange(table, QVTReportTableCellRangeMake(1, 3, 1, 1)),
              QVTReportTableCellRangeEmpty);
    // A page ends before a group total rather than between it and its accounts.
    EXPECT_EQ(data.reportTableRegionBreakRowForRowIndex(table, 0, 5), 3u);
    EXPECT_EQ(data.reportTableRegionBreakRowForRowIndex(table, 0, 8), 6u);
    // In the two calls above, 5 falls back to row 3 and 8 to row 6, the totals of the assets and
    // of the liabilities. Here there is no total to stop at, and the answer is the row the region
    // begins with.
    EXPECT_EQ(data.reportTableRegionBreakRowForRowIndex(table, 4, 2), 4u);

    // Group totals one column right of the accounts, the last total further.
    const QStringList lines = data.balanceSheetCopyText().split(u'\n');
    EXPECT_EQ(lines[0], QStringLiteral("Account\tAmount\t"));
    EXPECT_EQ(lines[2], QStringLiteral("Checking\t") + money("0") + u'\t');
    EXPECT_EQ(lines[4], QStringLiteral("Total Cash Assets - US Dollar\t\t") + money("250") + u'\t');
    EXPECT_EQ(lines[8], QStringLiteral("Total - US Dollar\t\t") + money("250") + u'\t');
}

// 100 dollars and 50 euros at 1.2 make 100 + 60 = 160. A second currency adds a total for each
// currency and a grand total below them.
TEST_F(NetWorthReportDataTest, AnotherCurrencyMakesCurrencyTotalsAndAGrandTotal)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"), 0);
    QVTPrimaryAccount *giro = account(QStringLiteral("Giro"), 0, eur);
    book(checking, dayAt(2021, 2, 1), "100");
    book(giro, dayAt(2021, 2, 1), "50");
    addRate("EUR", "USD", "1.2");
    parameters.accounts = {checking, giro};
    load();

    EXPECT_TRUE(data.isMultiCurrency());
    EXPECT_EQ(data.cashAssets().back(), D("160"));
    const QStringList titles = sheetTitles();
    EXPECT_TRUE(titles.contains(QStringLiteral("TOTAL - US Dollar")));
    EXPECT_TRUE(titles.contains(QStringLiteral("TOTAL - Euro")));
    // The grand total is not the dollar accounts' own total: it says so.
    EXPECT_EQ(titles.last(), QStringLiteral("GRAND TOTAL - US Dollar"));
    EXPECT_EQ(titles.count(QStringLiteral("TOTAL - US Dollar")), 1);
    EXPECT_EQ(data.netWorthSummaryInfos().last().convertedAmount, D("160"));
    QVTReportTable table(QStringLiteral("net_worth_table"));
    // The extra column shows each amount in the report's currency, named by its code in the
    // heading.
    EXPECT_EQ(data.numberOfColumnsInReportTable(table), 3u);
    EXPECT_EQ(data.reportTableHeaderValueForColumn(table, 2), QStringLiteral("Total in USD"));
    // The rate was found, so no message about a missing one may appear.
    EXPECT_TRUE(data.log().isEmpty());
}

// Without a rate the euros are taken over at 1, so 50 euros count as 50 dollars. The figure is
// still shown, and the log is where this test looks for the reason.
TEST_F(NetWorthReportDataTest, AMissingRateCountsAsOneAndIsLogged)
{
    QVTPrimaryAccount *giro = account(QStringLiteral("Giro"), 0, eur);
    book(giro, dayAt(2021, 2, 1), "50");
    parameters.accounts = {giro};
    load();
    EXPECT_EQ(data.cashAssets().back(), D("50"));
    ASSERT_FALSE(data.log().isEmpty());
    EXPECT_EQ(data.log().first(), QStringLiteral("conversion rate is nil, ex. rates probably need to be updated."));
    // The rows are dropped; the call is made so that the sheet's own conversions have run before
    // the log is searched for their message.
    data.netWorthSummaryInfos();
    EXPECT_TRUE(data.log().contains(QStringLiteral("didn't find ex. rate conversion from EUR to USD, using one")));
}

// How €50 beside $100 reach a dollar report, by what the document holds of
// a EUR/USD rate, and which figures say that they rest on a missing one.
struct RateCase
{
    const char *name;
    const char *from; // the stored rate's currencies and value; none when null
    const char *to;
    const char *rate;
    const char *converted; // the €50 in dollars, worked out by hand
    // Whether the converted figures carry the approximation mark. A stored reverse rate of zero
    // counts as missing too, since nothing can be divided by it.
    bool missing;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RateCase. Failures then show the case's name instead of its raw bytes.
void PrintTo(const RateCase &c, std::ostream *os)
{
    *os << c.name;
}

// Joins the document fixture with the parameter, so each rate case starts on a new document and no
// rate is left over from the case before.
class NetWorthRateTest : public NetWorthReportDataTest, public ::testing::WithParamInterface<RateCase>
{
};

// Books the same two accounts in each case and changes only the stored rate. It then compares the
// series, the sheet, the pie legend, the subtitle, the copied text and the paragraph, which must
// agree on whether a missing rate played a part.
TEST_P(NetWorthRateTest, ConvertedFiguresAreMarkedExactlyWhereAMissingRateCounts)
{
    const RateCase &c = GetParam();
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"), 0);
    QVTPrimaryAccount *giro = account(QStringLiteral("Giro"), 0, eur);
    book(checking, dayAt(2021, 2, 1), "100");
    book(giro, dayAt(2021, 2, 1), "50");
    if (c.from)
        addRate(c.from, c.to, c.rate);
    parameters.accounts = {checking, giro};
    load();

    // Builds the expected text of a figure that includes euros: the formatted amount, with the
    // approximation sign and a space in front when the rate is missing.
    const auto dollars = [&](const Decimal &amount) {
        const QString text = usd->currencyFormatter().stringFromNumber(amount);
        return c.missing ? QStringLiteral("\u2248 ") + text : text;
    };
    const Decimal converted = D(c.converted);
    // By case this is 150, 160, 162.5 and 100; in the last one the euros add nothing.
    const Decimal total = D("100") + converted;
    EXPECT_EQ(data.cashAssets().back(), total);
    struct Expected
    {
        QString title;
        QString converted;
    };
    // The rows that euros flow into, up to the grand total. The dollar rows in the next list must
    // stay unmarked even when the rate is missing, because the mark belongs to single figures and
    // not to the whole sheet.
    const QList<Expected> marked{
        {QStringLiteral("Giro"), dollars(converted)},
        {QStringLiteral("Total Cash Assets - Euro"), dollars(converted)},
        {QStringLiteral("TOTAL - Euro"), dollars(converted)},
        {QStringLiteral("GRAND TOTAL - US Dollar"), dollars(total)},
    };
    const QString plainHundred = usd->currencyFormatter().stringFromNumber(D("100"));
    const QList<Expected> plain{
        {QStringLiteral("Checking"), plainHundred},
        {QStringLiteral("Total Cash Assets - US Dollar"), plainHundred},
        {QStringLiteral("TOTAL - US Dollar"), plainHundred},
    };
    const QList<QVTNetWorthSummaryInfo> &sheet = data.netWorthSummaryInfos();
    // Returns a pointer into the sheet, valid while the sheet is unchanged, or null when no row
    // has the title. The first match wins, which is enough here as the titles sought are distinct.
    const auto row = [&](const QString &title) -> const QVTNetWorthSummaryInfo * {
        for (const QVTNetWorthSummaryInfo &each : sheet)
            if (each.title == title)
                return &each;
        return nullptr;
    };
    for (const QList<Expected> &rows : {marked, plain})
        for (const Expected &expected : rows) {
            SCOPED_TRACE(expected.title.toStdString());
            const QVTNetWorthSummaryInfo *shown = row(expected.title);
            ASSERT_NE(shown, nullptr) << sheetTitles().join(QStringLiteral(", ")).toStdString();
            EXPECT_EQ(shown->formattedConvertedAmount, expected.converted);
        }
    // The number itself is exact and unmarked; the sign exists only in the formatted text.
    EXPECT_EQ(row(QStringLiteral("GRAND TOTAL - US Dollar"))->convertedAmount, total);
    EXPECT_EQ(sheet.last().title, QStringLiteral("GRAND TOTAL - US Dollar"));

    // One type holds both accounts: its slice counts the euros too.
    QVTReportPieChart assets(QLatin1String(QVTNetWorthReportData::kAssetsPieId));
    ASSERT_EQ(data.reportPieChartSliceCount(assets), 1u);
    EXPECT_TRUE(data.reportPieChartLegendForSliceIndex(assets, 0).endsWith(QStringLiteral(" ") + dollars(total)))
        << data.reportPieChartLegendForSliceIndex(assets, 0).toStdString();

    // The report says why; the copied sheet keeps the marks.
    QVTReportCoordinator coordinator;
    const auto subtitle = std::dynamic_pointer_cast<QVTReportText>(
        data.reportCoordinatorNewReportObjectForId(coordinator, QStringLiteral("report_subtitle")));
    ASSERT_TRUE(subtitle);
    // The note names the currency pair, so a reader knows which rate to supply. It comes last in
    // the subtitle, after a space.
    const QString note = QStringLiteral("Some amounts were converted without an exchange rate (EUR/USD).");
    EXPECT_EQ(subtitle->textStorage().string().endsWith(QStringLiteral(" ") + note), c.missing)
        << subtitle->textStorage().string().toStdString();
    // 0x2248 is the same approximation sign that the expected texts above put before an amount.
    EXPECT_EQ(data.balanceSheetCopyText().contains(QChar(0x2248)), c.missing);
    EXPECT_EQ(data.netWorthText().contains(QChar(0x2248)), c.missing) << data.netWorthText().toStdString();
    EXPECT_EQ(!data.missingRates().isEmpty(), c.missing);
}

// The expected amounts for 50 euros: at 1 they stay 50, at 1.2 they become 60, and with only USD
// to EUR at 0.8 they are 50 / 0.8 = 62.5. The generated test names use the index because the
// descriptive names contain spaces, which GoogleTest doesn't allow in a test name.
INSTANTIATE_TEST_SUITE_P(
    Rates, NetWorthRateTest,
    ::testing::Values(RateCase{"no rate", nullptr, nullptr, nullptr, "50", true},
                      RateCase{"a stored rate", "EUR", "USD", "1.2", "60", false},
                      RateCase{"only the reverse rate", "USD", "EUR", "0.8", "62.5", false},
                      // A reverse rate of zero converts to nothing: marked, not counted at 1.
                      RateCase{"a zero reverse rate", "USD", "EUR", "0", "0", true}),
    [](const ::testing::TestParamInfo<RateCase> &info) { return std::to_string(info.index); });

// An account without a rate converts nothing while it holds nothing: an
// empty one leaves every figure unmarked; one emptied during the range
// marks the series it added to, never its own row at the end.
TEST_F(NetWorthReportDataTest, AnAccountWithoutARateThatHeldNothingMarksNoFigure)
{
    const struct
    {
        const char *name;
        QList<std::pair<QDate, const char *>> bookings;
        // Whether the series had to convert a balance other than zero on some date, and so whether
        // the missing rate is reported at all.
        bool seriesMarked;
    } cases[] = {
        {"never held anything", {}, false},
        {"emptied in the range", {{QDate(2021, 3, 1), "50"}, {QDate(2021, 6, 1), "-50"}}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases run in one document, so the case's name goes into the account names to keep
        // them apart.
        QVTPrimaryAccount *checking = account(QStringLiteral("Checking %1").arg(QLatin1String(c.name)), 0);
        QVTPrimaryAccount *giro = account(QStringLiteral("Giro %1").arg(QLatin1String(c.name)), 0, eur);
        book(checking, dayAt(2021, 2, 1), "100");
        for (const auto &[day, amount] : c.bookings)
            book(giro, dayAt(day.year(), day.month(), day.day()), amount);
        // Drops the results of the case before; otherwise the next load would answer true at once
        // and keep the earlier figures. This loader never asked for data, so it isn't waiting for
        // a notice.
        CountingLoader invalidating;
        data.reportCoordinatorLoaderInvalidateDataForReport(invalidating, QString());
        parameters.accounts = {checking, giro};
        load();

        // The report's list of missing rates follows the series over the whole range, whereas the
        // rows and slices checked below look only at the closing balances, which are zero.
        EXPECT_EQ(!data.missingRates().isEmpty(), c.seriesMarked);
        const QString none = usd->currencyFormatter().stringFromNumber(D("0"));
        bool listed = false;
        for (const QVTNetWorthSummaryInfo &row : data.netWorthSummaryInfos()) {
            EXPECT_FALSE(row.formattedConvertedAmount.contains(QChar(0x2248))) << row.title.toStdString();
            if (row.account == giro) {
                listed = true;
                EXPECT_EQ(row.formattedConvertedAmount, none);
            }
        }
        EXPECT_TRUE(listed) << "an empty account is listed among the cash assets";
        for (const QVTNetWorthSummaryInfo &slice : data.assetsByAccountTypeSummaryInfos())
            EXPECT_TRUE(slice.missingRates.isEmpty()) << slice.title.toStdString();
        QVTReportCoordinator coordinator;
        const auto subtitle = std::dynamic_pointer_cast<QVTReportText>(
            data.reportCoordinatorNewReportObjectForId(coordinator, QStringLiteral("report_subtitle")));
        ASSERT_TRUE(subtitle);
        // The subtitle speaks for the whole report, so it carries the note when only the series is
        // affected and no row of the sheet is marked.
        EXPECT_EQ(subtitle->textStorage().string().contains(QStringLiteral("without an exchange rate")), c.seriesMarked)
            << subtitle->textStorage().string().toStdString();
    }
}

// The brokerage account has -100 in cash and 100 in shares. Netted, it would vanish from both
// pies; kept apart, it gives a slice of 100 among the assets and another among the liabilities.
TEST_F(NetWorthReportDataTest, PiesAddCashAndSecuritiesOfATypeOnlyOnTheSameSide)
{
    QVTPrimaryAccount *brokerage = account(QStringLiteral("Brokerage"), 4);
    QVTPrimaryAccount *card = account(QStringLiteral("Card"), 2);
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"), 0);
    book(checking, dayAt(2021, 1, 5), "300");
    book(card, dayAt(2021, 1, 5), "-80");
    // Shares bought on margin: the cash side is negative, the holdings positive.
    buy(brokerage, security("ACME", "10"), "10", "10");
    parameters.accounts = {brokerage, card, checking};
    load();

    QList<qint32> assetTypes;
    for (const QVTNetWorthSummaryInfo &slice : data.assetsByAccountTypeSummaryInfos())
        assetTypes << slice.accountType;
    // Slices come in ascending order of account type, although the accounts were handed over with
    // the brokerage first.
    EXPECT_EQ(assetTypes, (QList<qint32>{0, 4}));
    EXPECT_EQ(data.assetsByAccountTypeSummaryInfos()[1].convertedAmount, D("100")) << "the holdings only";
    QList<qint32> liabilityTypes;
    for (const QVTNetWorthSummaryInfo &slice : data.liabilitiesByAccountTypeSummaryInfos())
        liabilityTypes << slice.accountType;
    EXPECT_EQ(liabilityTypes, (QList<qint32>{2, 4}));

    QVTReportPieChart liabilities(QLatin1String(QVTNetWorthReportData::kLiabilitiesPieId));
    QVTReportPieChart assets(QLatin1String(QVTNetWorthReportData::kAssetsPieId));
    EXPECT_DOUBLE_EQ(data.reportPieChartValueForSliceIndex(liabilities, 0), 80) << "drawn positive";
    EXPECT_DOUBLE_EQ(data.reportPieChartValueForSliceIndex(liabilities, 1), 100);
    // The legend keeps the negative sign that the slice's value drops, since a pie can't draw a
    // negative share.
    EXPECT_EQ(data.reportPieChartLegendForSliceIndex(liabilities, 0), QStringLiteral("Credit Card ") + money("-80"));
    EXPECT_EQ(data.reportPieChartTitle(assets), QStringLiteral("Assets by Account Type"));
    EXPECT_EQ(data.reportPieChartNoDataString(liabilities), QStringLiteral("No Liabilities"));

    // The investment account shows under security assets and cash liabilities.
    const QStringList titles = sheetTitles();
    // One row for its shares and one for its cash, so an account's name isn't a unique key in the
    // sheet.
    EXPECT_EQ(titles.count(QStringLiteral("Brokerage")), 2);
    EXPECT_TRUE(titles.contains(QStringLiteral("Security Assets - US Dollar")));
}

// The analysis paragraph, its sentences by the shape of the trend.
TEST_F(NetWorthReportDataTest, AnalysisParagraphFollowsTheTrend)
{
    struct Case
    {
        const char *name;
        // Booked on the second of the month. The recent point is the balance before 1 October, so
        // a deposit in month 11 falls into the recent period and one in month 2 or 3 lies before
        // it.
        std::vector<std::pair<int, const char *>> deposits; // month of 2021, amount
        // Booked in December 2020 as the opening balance; null leaves the account at zero, where a
        // percentage of the start has no meaning.
        const char *start;
        QStringList contains;
        QStringList absent;
    };
    // Worked figures: from 50 to 150 is a rise of 200.00%, from 100 to 75 a fall of 25.00%. In the
    // second case the recent point is 0 and the end 120, a division by zero that is reported as
    // 0.00%. In the last one 500 of the 510 gained falls within the last three months, hence the
    // sentence on a faster rate.
    const std::vector<Case> cases{
        {"an increase from nothing has no percentage",
         {{2, "100"}},
         nullptr,
         {QStringLiteral("Your net worth has increased from ") + money("0") + QStringLiteral(" (on ")},
         {QStringLiteral("%")}},
        // V = 0: the recent point is zero; the recent share is 0 %, not infinite.
        {"a zero net worth at the recent point",
         {{11, "120"}},
         nullptr,
         {QStringLiteral("More recently, your net worth has increased 0.00% over 3 months")},
         {QStringLiteral("inf"), QStringLiteral("nan")}},
        // A flat recent period: the recent rate is 0 and so is its comparison.
        {"a flat recent period",
         {{3, "100"}},
         "50",
         {QStringLiteral("(200.00%)"), QStringLiteral("More recently, your net worth has not changed at all.")},
         {QStringLiteral("inf"), QStringLiteral("nan"), QStringLiteral("During this same period")}},
        {"a decrease",
         {{3, "-25"}},
         "100",
         {QStringLiteral("Your net worth has decreased from ") + money("100"), QStringLiteral("(25.00%)")},
         {}},
        {"an accelerating increase",
         {{2, "10"}, {11, "500"}},
         "100",
         {QStringLiteral("the rate at which you are accumulating wealth has increased by")},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QVTPrimaryAccount *checking = account(QString::fromLatin1(c.name), 0);
        if (c.start)
            book(checking, dayAt(2020, 12, 1), c.start);
        for (const auto &[month, amount] : c.deposits)
            book(checking, dayAt(2021, month, 2), amount);
        // Only this case's account is reported, so the ones left in the document by earlier cases
        // don't add to the balances.
        parameters.accounts = {checking};
        CountingLoader previous;
        // Needed from the second case on, where finished results would otherwise be served again
        // for the new account.
        data.reportCoordinatorLoaderInvalidateDataForReport(previous, QString());
        load();
        const QString text = data.netWorthText();
        for (const QString &part : c.contains)
            EXPECT_TRUE(text.contains(part)) << text.toStdString() << "\nlacks: " << part.toStdString();
        // Ignores case, so that a number printed as NaN or INF is caught as well.
        for (const QString &part : c.absent)
            EXPECT_FALSE(text.contains(part, Qt::CaseInsensitive)) << text.toStdString();
    }
}

// Asks for report objects by the IDs that layouts use. The texts are made from the loaded data, so
// the load comes first.
TEST_F(NetWorthReportDataTest, ObjectsOfTheRegionsAndPageHeaders)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"), 0);
    book(checking, dayAt(2021, 2, 1), "100");
    parameters.accounts = {checking};
    load();
    QVTReportCoordinator coordinator;
    // An object that is missing or isn't a text gives a placeholder, so the comparison fails with
    // a readable message instead of reading through a null pointer.
    const auto textOf = [&](const char *id) {
        const auto text = std::dynamic_pointer_cast<QVTReportText>(
            data.reportCoordinatorNewReportObjectForId(coordinator, QLatin1String(id)));
        return text ? text->textStorage().string() : QStringLiteral("<none>");
    };
    EXPECT_EQ(textOf("report_title"), QStringLiteral("Net Worth - Balance Sheet Report"));
    EXPECT_TRUE(textOf("report_subtitle").startsWith(QStringLiteral("Summary Between ")));
    EXPECT_TRUE(textOf("report_description").startsWith(QStringLiteral("This report shows a chart of your net worth for 12 months")));
    EXPECT_EQ(textOf("net_worth_description"), data.netWorthText());
    for (const char *id : {"net_worth_bar_chart", "net_worth_assets_pie_chart", "net_worth_liabilities_pie_chart",
                           "net_worth_table"})
        EXPECT_TRUE(data.reportCoordinatorNewReportObjectForId(coordinator, QLatin1String(id))) << id;
    // An ID that belongs to another report gives no object at all, not an empty one.
    EXPECT_FALSE(data.reportCoordinatorNewReportObjectForId(coordinator, QStringLiteral("expense_pie_chart")));
    // The first page has no header; the later ones repeat the report's name.
    EXPECT_FALSE(data.reportCoordinatorHeaderForPageNumber(coordinator, 1, 3).has_value());
    ASSERT_TRUE(data.reportCoordinatorHeaderForPageNumber(coordinator, 2, 3).has_value());
    EXPECT_EQ(data.reportCoordinatorHeaderForPageNumber(coordinator, 2, 3)->text, QStringLiteral("Net Worth Report"));

    // Titles set by the caller replace the generated ones, even after the load, because they are
    // looked up when the chart or table asks.
    data.setBarChartTitle(QStringLiteral("Debts"));
    data.setTableTitle(QStringLiteral("Owed"));
    QVTReportBarChart bar(QStringLiteral("net_worth_bar_chart"));
    QVTReportTable table(QStringLiteral("net_worth_table"));
    EXPECT_EQ(data.reportBarChartTitle(bar), QStringLiteral("Debts"));
    EXPECT_EQ(data.titleForReportTable(table), QStringLiteral("Owed"));
}

// Makes three drill-downs in a row on one coordinator. Each puts another data source on top, so
// dataSource() has to be read again after each step, and the count reaches 3 at the end.
TEST_F(NetWorthReportDataTest, DrillDownsPushTheirLayoutsWithDataOfTheChosenPart)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"), 0);
    QVTPrimaryAccount *card = account(QStringLiteral("Card"), 2);
    book(checking, dayAt(2021, 2, 10), "100");
    book(checking, dayAt(2021, 6, 10), "40");
    book(card, dayAt(2021, 3, 10), "-30");
    parameters.accounts = {checking, card};
    load();

    QVTReportCoordinator coordinator;
    data.drillDownToInterval(coordinator, 1); // February
    ASSERT_EQ(coordinator.reportData().size(), 1u);
    EXPECT_EQ(coordinator.reportLayout()->reportLayoutId(), QStringLiteral("balance_sheet_layout"));
    auto *february = dynamic_cast<QVTNetWorthReportSubreportData *>(coordinator.dataSource());
    ASSERT_TRUE(february);
    // Interval 1 runs from the first balance date to the second, 1 February to 1 March. The end is
    // exclusive, so the next interval begins where this one stops.
    EXPECT_EQ(february->reportStartDate(), midnight(2021, 2, 1));
    EXPECT_EQ(february->reportEndDate(), midnight(2021, 3, 1));
    EXPECT_EQ(february->sourceAccounts().size(), 2);

    data.drillDownToAccountType(coordinator, 2);
    auto *cards = dynamic_cast<QVTNetWorthReportSubreportData *>(coordinator.dataSource());
    ASSERT_TRUE(cards);
    // Narrowing by type keeps the whole date range and reduces the accounts to those of type 2,
    // while the interval above did the reverse: all accounts, shorter range.
    EXPECT_EQ(cards->sourceAccounts(), QList<QVTPrimaryAccount *>{card});
    EXPECT_EQ(cards->reportEndDate(), parameters.end);

    data.drillDownToAccount(coordinator, checking);
    EXPECT_EQ(coordinator.reportLayout()->reportLayoutId(), QStringLiteral("transactions_layout"));
    auto *list = dynamic_cast<QVTLineItemTableData *>(coordinator.dataSource());
    ASSERT_TRUE(list);
    // The postings of February and June; the list covers the report's whole range and isn't
    // limited to the month chosen earlier.
    EXPECT_EQ(list->lineItems().size(), 2);
    EXPECT_EQ(coordinator.reportData().size(), 3u);
}

// The report data also answers the questions of the subreports it creates, and tells them by the
// asker. An object it didn't make gets an empty answer and an assertion failure.
TEST_F(NetWorthReportDataTest, AnyOtherAskerIsReportedAndAnsweredNothing)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"), 0);
    parameters.accounts = {checking};
    // Has to exist before the questions are put, so that the failures they raise are collected
    // here.
    AssertionRecorder assertions;
    QVTNetWorthReportData stranger;
    EXPECT_TRUE(data.sourceAccountsForNetWorthReport(&stranger).isEmpty());
    EXPECT_FALSE(data.startDateForNetWorthReport(&stranger).isValid());
    QVTLineItemTableData plainList;
    EXPECT_TRUE(data.lineItemsForLineItemTable(plainList).isEmpty());
    // One failure for each refused question: the accounts, the start date and the line items.
    EXPECT_EQ(assertions.failures.size(), 3);
    EXPECT_EQ(data.currencyForNetWorthReport(&stranger), usd) << "the currency is the parent's for any asker";
}

} // namespace

namespace {

// Every leaf region id of a layout, in file order.
void collectRegionIds(const QVTReportObjectRegion::Regions &regions, QStringList &ids)
{
    // Appends to the list without clearing it, which the recursion relies on, so the outermost
    // caller must pass an empty one. A group contributes its subregions but not an ID of its own.
    for (const auto &region : regions) {
        if (region->isGroupRegion())
            collectRegionIds(region->subregions(), ids);
        else
            ids << region->reportObjectId();
    }
}

TEST_F(NetWorthReportDataTest, TypeThreeShowsItsShippedLayoutFilledByTheReport)
{
    // Fills the table of report types; the lookup on the next line depends on it.
    qvtRegisterCashFlowReportTypes();
    const auto entry = QVTReportDataTypes::entryForType(3);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->layoutName, QStringLiteral("networth_report_layout"));
    QVTReport *report = QVTReport::insertNewReport(QStringLiteral("Worth"), 3, usd, context);
    ASSERT_TRUE(report);
    // The entry builds the data from the stored report, which is where it gets the currency
    // checked below.
    const auto made = entry->makeData(*report);
    auto *netWorth = dynamic_cast<QVTNetWorthReportData *>(made.get());
    ASSERT_TRUE(netWorth);
    EXPECT_EQ(netWorth->currency(), usd);

    // Every region of both shipped layouts has its object.
    QVTReportCoordinator coordinator;
    // The objects are requested from the fixture's data, which hasn't been loaded in this test, so
    // each region must get its object even without results.
    for (const char *name : {"networth_report_layout", "balance_sheet_layout"}) {
        SCOPED_TRACE(name);
        mirvo::Error error;
        const auto layout = qvtShippedReportLayout(QLatin1String(name), &error);
        ASSERT_TRUE(layout) << error.localizedDescription().toStdString();
        EXPECT_EQ(layout->reportLayoutId(), QLatin1String(name));
        QStringList ids;
        collectRegionIds(layout->regions(), ids);
        // Guards the loop that follows: with an empty list of IDs it would pass without checking
        // anything.
        EXPECT_GE(ids.size(), 4);
        for (const QString &id : ids)
            EXPECT_TRUE(data.reportCoordinatorNewReportObjectForId(coordinator, id)) << id.toStdString();
    }
}

} // namespace
