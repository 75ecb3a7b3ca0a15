// The investment summary, holdings, capital gains, return, income and
// security detail data on a real document, against figures worked out from
// the trades by hand (see InvestmentReportFixture.h).
#include "InvestmentReportFixture.h"

#include "QVTCapitalGainsReportTableData.h"
#include "QVTInvestmentReportFormat.h"
#include "QVTProtfolioReport.h"
#include "QVTInvestmentReportData.h"
#include "QVTROISummaryReportTableData.h"
#include "QVTSecurityDetailReportData.h"
#include "QVTSecurityIncomeReportTableData.h"
#include "QVTSecurityReportTableData.h"

#include "QVTCashFlowReportTypes.h"
#include "QVTNetWorthReportData.h"
#include "QVTReportDataTypes.h"
#include "QVTReportLayout.h"
#include "QVTUSTaxReportData.h"
#include "QVTReportCoordinator.h"
#include "QVTReportBarChart.h"
#include "QVTReportPieChart.h"
#include "QVTReportStyle.h"
#include "QVTReportTable.h"
#include "QVTReportText.h"
#include "QVTReportTextFormat.h"

#include "reports/QVTReportUtilities.h"

#include "localization/QVTApplicationTranslator.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"

#include <QCoreApplication>
#include <QTranslator>

#include <memory>

using mirvo::Decimal;
using namespace investments;

namespace {

using Info = QVTReportInvestmentSummaryInfo;
using Row = QVTReportCapGainsInfo;

// Flattens the summary into title and amount pairs so a test can compare the whole table in one
// expectation. A heading row without an amount becomes "-", which keeps it apart from a row whose
// amount is really zero, "0". Data without results yields an empty vector instead of failing on
// the missing optional.
std::vector<std::pair<std::string, std::string>> summaryRows(const QVTInvestmentReportData &data)
{
    std::vector<std::pair<std::string, std::string>> rows;
    for (const Info &info : data.investmentSummaryInfos().value_or(QList<Info>()))
        rows.emplace_back(info.title.toStdString(), info.amount ? info.amount->toString().toStdString() : "-");
    return rows;
}

// Asks the data for a region's object, as a coordinator would, and returns its text. A null object
// or one that is not a text object gives an empty string, so callers compare strings and need no
// null check. The data should be loaded first where the text depends on results.
QString regionText(QVTReportCoordinatorDataSource &data, const char *id)
{
    QVTReportCoordinator coordinator;
    const auto object = data.reportCoordinatorNewReportObjectForId(coordinator, QString::fromLatin1(id));
    const auto *text = dynamic_cast<const QVTReportText *>(object.get());
    return text ? text->textStorage().string() : QString();
}

// Formats the expected amount with the reports' own formatter, so expectations do not spell out a
// currency symbol or separators and hold as long as the report uses the same routine.
QString money(const QVTCurrency *currency, const char *amount)
{
    return QVTReportTextFormat::amount(D(amount), currency);
}

} // namespace

// Loads the plain fixture document and checks the rows, the slices behind them and the written
// paragraph. The figures follow from one Acme position: 50 and 200 realized, and 5 shares left
// that cost 100 and are worth 200, which leaves an unrealized gain of 100.
TEST_F(InvestmentReportTest, SummaryRowsListsSlicesAndParagraph)
{
    QVTInvestmentReportData data;
    data.setDataSource(&parameters);
    load(data);
    using Rows = std::vector<std::pair<std::string, std::string>>;
    // The order matters as much as the amounts, because other tests and the drill-downs address
    // these rows by index: headings at 0, 3 and 6, their details directly beneath. The zero long
    // term row stays in the list.
    EXPECT_EQ(summaryRows(data), (Rows{{"Realized Gains", "-"},
                                       {"Short Term", "50"},
                                       {"Long Term", "200"},
                                       {"Unrealized Gains", "-"},
                                       {"Short Term", "100"},
                                       {"Long Term", "0"},
                                       {"Income", "-"},
                                       {"Dividend", "12.5"},
                                       {"Interest", "1.25"}}));
    // A size is asserted before first() is called, since first() on an empty QList is not allowed
    // and ASSERT leaves the test at once, where EXPECT would carry on.
    ASSERT_EQ(data.summaryInfos(QVTInvestmentReportData::RealizedLong).size(), 1);
    EXPECT_EQ(data.summaryInfos(QVTInvestmentReportData::RealizedLong).first().title, QStringLiteral("Brokerage"));
    ASSERT_EQ(data.securitiesByClass().size(), 1);
    EXPECT_EQ(data.securitiesByClass().first().title, QStringLiteral("Stock"));
    EXPECT_EQ(data.securitiesByClass().first().amount, D("200"));
    ASSERT_EQ(data.securitiesByRisk().size(), 1);
    EXPECT_EQ(data.securitiesByRisk().first().title, QStringLiteral("Growth"));

    // The paragraph is matched by its fixed phrases and not as a whole, which leaves the formatted
    // amounts between them out of this check.
    const QString paragraph = data.investmentSummaryText();
    EXPECT_TRUE(paragraph.startsWith(QStringLiteral("Over 6 months your investments have generated ")))
        << paragraph.toStdString();
    EXPECT_TRUE(paragraph.contains(QStringLiteral("You also realized a gain of ")));
    EXPECT_TRUE(paragraph.contains(QStringLiteral("Of your remaining investments you have a gain of ")));
    // The embedded objects loaded with the summary.
    ASSERT_NE(data.roiSummaryReportData(), nullptr);
    EXPECT_TRUE(data.roiSummaryReportData()->roiSummaryInfos().has_value());
    EXPECT_TRUE(data.netWorthReportData()->hasResults());
}

// Adds a distribution and two securities that should leave the slices unchanged, then repeats the
// load with no accounts at all.
TEST_F(InvestmentReportTest, SummaryRowsAndSlicesAtTheEdges)
{
    // Return of capital appears once it is not zero; money market funds
    // and risk code 0 form no slice; a security without a price none either.
    trade(brokerage, noon(2026, 4, 1), "Cap. Distribution", nullptr, nullptr, nullptr, "5", 1);
    // This fund does have a value, 100 shares at a price of 1, so its absence from the slices
    // comes from its type and risk codes and not from a zero amount.
    QVTSecurity *cash = package->insertNewSecurity(QStringLiteral("Cash Fund"), QStringLiteral("CSH"), usd(), nullptr);
    cash->setSecurityType(6);
    cash->setSecurityRiskType(0);
    trade(brokerage, noon(2026, 2, 1), "Buy", "100", "1", cash);
    addPrice(*package, cash, noon(2026, 6, 1), "1");
    // The bond has an ordinary type and risk code but no addPrice call. The lack of a price is
    // therefore the one thing that keeps its 3 shares out of both pies.
    QVTSecurity *bond = package->insertNewSecurity(QStringLiteral("Bond"), QStringLiteral("BND"), usd(), nullptr);
    bond->setSecurityType(3);
    bond->setSecurityRiskType(1);
    trade(brokerage, noon(2026, 2, 1), "Buy", "3", "10", bond);

    QVTInvestmentReportData data;
    data.setDataSource(&parameters);
    load(data);
    const auto rows = summaryRows(data);
    // The nine usual rows plus Return of Capital make ten. The assertion guards the rows[9] access
    // on the next line.
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[9], std::make_pair(std::string("Return of Capital"), std::string("5")));
    ASSERT_EQ(data.securitiesByClass().size(), 1);
    // The codes are compared here, not the titles: the single slice left in each pie must be
    // Acme's, with class 1 and risk 2, and not one of the two securities added above.
    EXPECT_EQ(data.securitiesByClass().first().securityType, 1);
    ASSERT_EQ(data.securitiesByRisk().size(), 1);
    EXPECT_EQ(data.securitiesByRisk().first().securityRiskType, 2);

    // No accounts: nine rows at zero, no slices, the realized sentence.
    QVTInvestmentReportData empty;
    // Works on a copy, so clearing the accounts does not touch the fixture's parameters that the
    // first data object was given.
    Parameters none = parameters;
    none.accounts.clear();
    empty.setDataSource(&none);
    load(empty);
    EXPECT_EQ(summaryRows(empty).size(), 9u);
    EXPECT_TRUE(empty.securitiesByClass().isEmpty());
    EXPECT_TRUE(empty.investmentSummaryText().contains(QStringLiteral("You do not have any realized gains.")));
}

// Income in pounds is loaded twice, first without a GBP/USD rate and then with one. Without a rate
// the amount is taken one for one and the currency pair is named in the subtitle, so the reader
// can see that the total is approximate.
TEST_F(InvestmentReportTest, AccountInAnotherCurrencyWithoutARateIsCountedAtOneAndNamed)
{
    QVTCurrency *gbp = nullptr;
    mirvo::Error error;
    ASSERT_TRUE(package->insertNewCurrency(QStringLiteral("GBP"), QStringLiteral("Pound"), QStringLiteral("£"), &error));
    // The currency is looked up again by code after the insertion, because the account and the
    // security below need the currency object that belongs to this package.
    gbp = currency(*package, "GBP");
    QVTPrimaryAccount *london = account("London", "GBP", 4);
    QVTSecurity *tesco = package->insertNewSecurity(QStringLiteral("Tesco"), QStringLiteral("TSC"), gbp, nullptr);
    trade(london, noon(2026, 2, 1), "Dividend", nullptr, nullptr, tesco, "7", 1);
    trade(london, noon(2026, 1, 5), "Buy", "2", "10", tesco);
    // The order of this list decides the order of the slices checked below: London comes last here
    // and so first in dividends.
    parameters.accounts = {brokerage, london};

    QVTInvestmentReportData data;
    data.setDataSource(&parameters);
    load(data);
    // Lists run from the last source account to the first.
    const auto &dividends = data.summaryInfos(QVTInvestmentReportData::DividendIncome);
    ASSERT_EQ(dividends.size(), 2);
    EXPECT_EQ(dividends[0].title, QStringLiteral("London"));
    EXPECT_EQ(dividends[0].amount, D("7"));
    // Row 7 is Dividend: 12.5 from Brokerage plus London's 7 at a rate of one gives 19.5.
    EXPECT_EQ(summaryRows(data)[7].second, "19.5");
    EXPECT_TRUE(data.missingRates().contains(QStringLiteral("GBP"), QStringLiteral("USD")));
    EXPECT_TRUE(regionText(data, "report_subtitle")
                    .endsWith(QStringLiteral("Some amounts were converted without an exchange rate (GBP/USD).")));

    // With a rate the same income converts and nothing is named.
    addRate(*package, "GBP", "USD", "1.5");
    // Adding a rate does not by itself recompute results that are already loaded, so they are
    // dropped before the second load. The data object is passed as the loader argument through its
    // loading interface, which saves creating a separate loader.
    data.reportCoordinatorLoaderInvalidateDataForReport(*static_cast<QVTReportCoordinatorDataLoading *>(&data), QString());
    load(data);
    // 7 pounds at 1.5 are 10.5 dollars. London is still the first entry, as the account order has
    // not changed.
    EXPECT_EQ(data.summaryInfos(QVTInvestmentReportData::DividendIncome)[0].amount, D("10.5"));
    EXPECT_FALSE(regionText(data, "report_subtitle").contains(QStringLiteral("exchange rate")));
}

// Covers the moment when the embedded return table has finished but the summary itself has not. A
// second loader that asks then must be queued like the first, and both must get exactly one notice
// when the whole load ends.
TEST_F(InvestmentReportTest, ALoaderAskingAfterAnEmbeddedLoadEndedIsToldOnceAndSoIsTheFirst)
{
    // Cash accounts lengthen the own pass and the net worth's, not the
    // return table's: it ends first.
    for (const char *name : {"Cash 1", "Cash 2", "Cash 3", "Cash 4", "Cash 5", "Cash 6"})
        parameters.accounts.append(account(name));
    QVTInvestmentReportData data;
    data.setDataSource(&parameters);
    CountingLoader first;
    CountingLoader second;
    // False means the load has started and the loader will be told later. A true here would mean
    // there is nothing to wait for, and the rest of the test would have no meaning.
    ASSERT_FALSE(data.reportCoordinatorLoaderLoadDataForReport(first, QString()));
    QElapsedTimer timer;
    timer.start();
    // Runs the event loop by hand just until the embedded table has results. Using waitFor(first)
    // instead would run on to the end of the whole load and miss the moment under test. The 20
    // second limit turns a stalled load into a failure, not a hang.
    while (!data.roiSummaryReportData()->hasResults() && timer.elapsed() < 20000)
        QCoreApplication::processEvents();
    ASSERT_TRUE(data.roiSummaryReportData()->hasResults());
    // Confirms that the test really stands between the two endings. If the summary had also
    // finished, the second request would not join a running load.
    ASSERT_FALSE(data.hasResults());
    EXPECT_FALSE(data.reportCoordinatorLoaderLoadDataForReport(second, QString()));
    waitFor(second);
    // Both counters are read after waiting for the second loader alone, so this also shows that
    // the first was told no later than the second. A count of 2 would mean that the embedded
    // table's ending was passed on as well.
    EXPECT_EQ(first.notices, 1);
    EXPECT_EQ(second.notices, 1);
    // With the load complete the same request answers true at once, and the results can be read
    // without another notice.
    EXPECT_TRUE(data.reportCoordinatorLoaderLoadDataForReport(second, QString()));
    EXPECT_TRUE(data.investmentSummaryInfos().has_value());
}

// Checks which rows light up together, which layout each group opens and what a pie slice leads
// to. The cell ranges are given as first column, first row, number of columns and number of rows.
TEST_F(InvestmentReportTest, DrillDownsByRowAndSlice)
{
    QVTInvestmentReportData data;
    data.setDataSource(&parameters);
    load(data);
    QVTReportTable table(QString::fromLatin1(QVTInvestmentReportData::kSummaryTableId));
    struct Case
    {
        quint64 row;
        quint64 activeRow;
        quint64 activeRows;
        const char *layout;
    };
    // Each case proposes one cell in column 1 and expects its whole group over both columns. Row
    // 5, for example, lies in the group of rows 3 to 5, so the answer starts at row 3 and is 3
    // rows high. The cases take the second row of the first group and the last row of the others.
    for (const Case &c : {Case{1, 0, 3, "capital_gains_layout"}, Case{5, 3, 3, "securities_layout"},
                          Case{8, 6, 6, "security_income_detail_layout"}}) {
        const auto range = data.reportTableActiveCellRangeForProposedRange(table, QVTReportTableCellRangeMake(1, c.row, 1, 1));
        EXPECT_EQ(range, QVTReportTableCellRangeMake(0, c.activeRow, 2, c.activeRows)) << c.row;
        QString layout;
        EXPECT_NE(data.newDrillDownForRow(c.row, &layout), nullptr);
        EXPECT_EQ(layout, QString::fromLatin1(c.layout));
    }
    QString layout;
    // Rows of the unrealized group open a holdings table. The cast both checks that type and gives
    // access to the title, which must carry the name of the group and not that of row 4.
    auto holdings = std::dynamic_pointer_cast<QVTSecurityReportTableData>(data.newDrillDownForRow(4, &layout));
    ASSERT_NE(holdings, nullptr);
    EXPECT_EQ(holdings->tableTitle(), QStringLiteral("Unrealized Gains"));
    auto byRisk = data.newDrillDownForSlice(QString::fromLatin1(QVTInvestmentReportData::kByRiskPieId), 0);
    ASSERT_NE(byRisk, nullptr);
    // The slice passes its risk code on as a filter, so the holdings opened from it are limited to
    // the same securities the slice stands for.
    EXPECT_EQ(byRisk->securityRiskFilter(), 2);
    EXPECT_EQ(byRisk->tableTitle(), QStringLiteral("Growth"));
    // The fixture has a single risk slice, at index 0, so index 1 is past the end and must give
    // null, not a table without a filter.
    EXPECT_EQ(data.newDrillDownForSlice(QString::fromLatin1(QVTInvestmentReportData::kByRiskPieId), 1), nullptr);
}

// Checks one holding from its raw figures to its cell texts. The rows are a heading, the security,
// the account's subtotal and the grand total.
TEST_F(InvestmentReportTest, HoldingsRowsTotalsAndTexts)
{
    QVTSecurityReportTableData data;
    data.setDataSource(&parameters);
    load(data);
    ASSERT_TRUE(data.securities().has_value());
    const auto &rows = *data.securities();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].securityName, QStringLiteral("Holdings in Brokerage"));
    // The 5 shares are worth 200 at 40 and were worth 190 at the previous quote of 38. They cost
    // 100, so the gain is 100 and the fraction 100 / 100 = 1.0.
    const QVTReportSecurityInfo &acm = rows[1];
    EXPECT_EQ(acm.shares, D("5"));
    EXPECT_EQ(acm.value, D("200"));
    EXPECT_EQ(acm.previousValue, D("190"));
    EXPECT_EQ(acm.costBasis, D("100"));
    EXPECT_EQ(acm.shortGain, D("100"));
    EXPECT_EQ(acm.longGain, D("0"));
    EXPECT_DOUBLE_EQ(acm.fractionalGain, 1.0);
    EXPECT_EQ(acm.priceChange(), D("2"));
    EXPECT_EQ(rows[2].securityName, QStringLiteral("Total in Brokerage"));
    EXPECT_EQ(rows[3].rowType, QVTReportSecurityInfo::GrandTotal);
    EXPECT_EQ(rows[3].value, D("200"));
    ASSERT_TRUE(data.previousDate().has_value());
    EXPECT_EQ(data.previousDate()->date(), QDate(2026, 6, 29));

    QVTReportTable table(QStringLiteral("securities_table"));
    // The arguments are column, then row. The percentage is the price change over the previous
    // price: 2 / 38 is 5.26%.
    EXPECT_EQ(data.reportTableValueForColumn(table, 2, 1), money(usd(), "40") + QStringLiteral(" (+2.00 5.26%)"));
    // A security row lights up over all eight columns, whichever cell is proposed. The total row
    // in the next expectation answers an empty range, which means it cannot be picked.
    EXPECT_EQ(data.reportTableActiveCellRangeForProposedRange(table, QVTReportTableCellRangeMake(3, 1, 1, 1)),
              QVTReportTableCellRangeMake(0, 1, 8, 1));
    EXPECT_EQ(data.reportTableActiveCellRangeForProposedRange(table, QVTReportTableCellRangeMake(3, 3, 1, 1)),
              QVTReportTableCellRangeMake(0, 0, 0, 0));
    EXPECT_EQ(regionText(data, "report_subtitle"),
              QStringLiteral("Market Value ") + money(usd(), "200") + QStringLiteral("     Overall Gain 100% ") + money(usd(), "100"));
    // The recent change compares the total value with the total at the previous quotes: 200 - 190
    // = 10, and 10 / 190 is again 5.26%. The start of the text is left out of the comparison.
    EXPECT_TRUE(regionText(data, "report_subtitle2").endsWith(QStringLiteral("5.26% ") + money(usd(), "10")));
}

// Adds one security with an old and an unchanged price and one with no price, then checks that
// neither disturbs the figures or the previous date of the others.
TEST_F(InvestmentReportTest, HoldingsPreviousQuoteDatesAndPriceTexts)
{
    // Each security's previous quote is its own: the latest price before
    // the end of the day before the display end, else the start.
    QVTSecurity *early = package->insertNewSecurity(QStringLiteral("Early"), QStringLiteral("ERL"), usd(), nullptr);
    trade(brokerage, noon(2025, 6, 1), "Buy", "1", "10", early);
    addPrice(*package, early, noon(2025, 11, 1), "10"); // before the start
    addPrice(*package, early, noon(2026, 6, 30), "10"); // no change
    QVTSecurity *bare = package->insertNewSecurity(QStringLiteral("Bare"), QStringLiteral("BAR"), usd(), nullptr);
    trade(brokerage, noon(2026, 2, 1), "Buy", "2", "10", bare);

    QVTSecurityReportTableData data;
    data.setDataSource(&parameters);
    load(data);
    QVTReportTable table(QStringLiteral("securities_table"));
    const auto &rows = *data.securities();
    // The count is asserted first because the rows below are read by index. Bare was inserted
    // after Early yet comes before it, so the rows follow the displayed names and not the order of
    // insertion.
    ASSERT_EQ(rows.size(), 6); // heading, ACM, BAR, ERL, subtotal, total
    EXPECT_EQ(rows[1].securityName, QStringLiteral("ACM - Acme"));
    EXPECT_EQ(rows[2].securityName, QStringLiteral("BAR - Bare"));
    // No price at all: zero price and value, and no change.
    EXPECT_EQ(rows[2].value, D("0"));
    EXPECT_EQ(data.reportTableValueForColumn(table, 2, 2), money(usd(), "0") + QStringLiteral(" (0%)"));
    // An unchanged price shows its percent only.
    EXPECT_EQ(data.reportTableValueForColumn(table, 2, 3), money(usd(), "10") + QStringLiteral(" (0%)"));
    // The date stays at Acme's 29 June although Early's last quote before that is from 2025, so an
    // old quote of one security does not pull the report's date back.
    EXPECT_EQ(data.previousDate()->date(), QDate(2026, 6, 29));
    // Gain colours: a gain in the short column, stripes elsewhere.
    const QVTReportStyle style;
    // Column 5 is the short gain column, where the colour shows the gain itself. Column 4 shows
    // the row colouring instead: row 2 striped, row 3 white, and row 4, the subtotal, in the
    // summary colour.
    EXPECT_EQ(data.reportTableCellBackgroundColorForColumn(table, 5, 1), style.reportTableGainBackgroundColor());
    EXPECT_EQ(data.reportTableCellBackgroundColorForColumn(table, 4, 2), QVTInvestmentReportFormat::stripeColor());
    EXPECT_EQ(data.reportTableCellBackgroundColorForColumn(table, 4, 3), QColor(Qt::white));
    EXPECT_EQ(data.reportTableCellBackgroundColorForColumn(table, 4, 4), style.reportTableSummaryRowBackgroundColor());
}

// With no accounts the load still runs its course: it answers false first and sends one notice
// later, so a waiting page is not left hanging. The texts then avoid a percentage, for which there
// would be no cost to divide by.
TEST_F(InvestmentReportTest, HoldingsWithoutAnyRowsShowNeutralTexts)
{
    parameters.accounts.clear();
    QVTSecurityReportTableData data;
    data.setDataSource(&parameters);
    CountingLoader loader;
    EXPECT_FALSE(data.reportCoordinatorLoaderLoadDataForReport(loader, QString()));
    waitFor(loader);
    EXPECT_EQ(loader.notices, 1);
    // The table argument is a temporary that lives until the end of the full expression, which is
    // long enough for this one call.
    EXPECT_EQ(data.numberOfRowsInReportTable(*std::make_unique<QVTReportTable>(QStringLiteral("securities_table"))), 0u);
    EXPECT_EQ(regionText(data, "report_subtitle"),
              QStringLiteral("Market Value ") + money(usd(), "0") + QStringLiteral("     No gain or loss"));
    EXPECT_EQ(regionText(data, "report_subtitle2"), QStringLiteral("No Recent Change"));
}

// The table takes the summary as its data source, and the summary in turn has the parameters. Only
// the table is loaded here, so it must not depend on the summary's own results being present.
TEST_F(InvestmentReportTest, CapitalGainsRowsPerLotSale)
{
    QVTInvestmentReportData summary;
    summary.setDataSource(&parameters);
    QVTCapitalGainsReportTableData data;
    data.setDataSource(&summary);
    load(data);
    const auto &rows = *data.capGainsSummaryInfos();
    // The six rows are a heading, two sales, the security total, the account total and the grand
    // total. A sale that closes two lots gives a row for each lot.
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0].title, QStringLiteral("Acme (Brokerage)"));
    EXPECT_EQ(rows[1].openDate.date(), QDate(2025, 1, 10));
    EXPECT_EQ(rows[1].cost, D("100"));
    EXPECT_EQ(rows[1].proceeds, D("300"));
    EXPECT_EQ(rows[1].longGain, D("200"));
    // A sale has either a long or a short gain. The other one is absent, not zero, so its cell can
    // stay blank and not suggest a gain of nothing.
    EXPECT_FALSE(rows[1].shortGain.has_value());
    EXPECT_EQ(rows[2].shortGain, D("50"));
    EXPECT_EQ(rows[1].activity, QStringLiteral("Sell"));
    EXPECT_NE(rows[1].lineItem, nullptr);
    EXPECT_EQ(rows[3].title, QStringLiteral("Acme (Brokerage) Total"));
    EXPECT_EQ(rows[4].title, QStringLiteral("Brokerage Total"));
    EXPECT_EQ(rows[5].shortGain, D("50"));
    EXPECT_EQ(rows[5].longGain, D("200"));
}

// In German the lot's columns read as its dates, not as the window's Open
// and Close commands, and every column has its German.
TEST_F(InvestmentReportTest, CapitalGainsColumnsReadInGermanAsTheLotsDates)
{
    // The translator has to stay alive while it is installed. The assertion comes before the
    // installation, so a missing translation ends the test with nothing installed.
    const std::unique_ptr<QTranslator> german = QVTApplicationTranslator::translatorForLanguages({QStringLiteral("de-DE")});
    ASSERT_TRUE(german);
    QCoreApplication::installTranslator(german.get());
    QVTCapitalGainsReportTableData data;
    QVTReportTable table(QStringLiteral("capgains_table"));
    const QStringList expected = {QStringLiteral("Wertpapier"), QStringLiteral("Menge"), QStringLiteral("Gekauft"),
                                  QStringLiteral("Kosten"), QStringLiteral("Verkauft"), QString::fromUtf8("Erlös"),
                                  QStringLiteral("Gewinn kfr."), QStringLiteral("Gewinn lfr.")};
    // The headings are collected while German is installed and compared after its removal, so that
    // the later checks on the same object run in the default language. No data source or load is
    // needed for headings.
    QStringList shown;
    for (quint64 column = 0; column < quint64(expected.size()); ++column)
        shown << data.reportTableHeaderValueForColumn(table, column);
    QCoreApplication::removeTranslator(german.get());
    EXPECT_EQ(shown, expected);
    // Without the translation the columns read as they always did.
    EXPECT_EQ(data.reportTableHeaderValueForColumn(table, 2), QStringLiteral("Open"));
    EXPECT_EQ(data.reportTableHeaderValueForColumn(table, 4), QStringLiteral("Close"));
}

// The term turns long on the day after the anniversary. A lot bought on 10 March 2025 and sold on
// 10 March 2026 is still short; sold on 11 March it is long.
TEST_F(InvestmentReportTest, CapitalGainsTermsAtTheOneYearBoundary)
{
    struct Case
    {
        QDateTime sold;
        bool shortTerm;
    };
    const Case cases[] = {{noon(2026, 3, 10), true}, {noon(2026, 3, 11), false}, {noon(2026, 3, 9), true}};
    int n = 0;
    for (const Case &c : cases) {
        // A new account for each case keeps the lots apart, so each sale can close just the one
        // share bought in the same round. The counter gives the accounts different names.
        QVTPrimaryAccount *held = account(QString::number(++n).toLatin1().constData(), "USD", 4);
        trade(held, noon(2025, 3, 10), "Buy", "1", "10");
        trade(held, c.sold, "Sell", "-1", "15");
        Parameters one = parameters;
        one.accounts = {held};
        QVTInvestmentReportData summary;
        summary.setDataSource(&one);
        QVTCapitalGainsReportTableData data;
        data.setDataSource(&summary);
        load(data);
        // Index 0 is the heading, so the sale is at 1. at() takes the place of a size check here:
        // the list must hold at least two rows.
        const Row &sale = data.capGainsSummaryInfos()->at(1);
        EXPECT_EQ(sale.shortGain.has_value(), c.shortTerm) << c.sold.toString().toStdString();
        EXPECT_EQ(sale.longGain.has_value(), !c.shortTerm) << c.sold.toString().toStdString();
    }
}

// The lot of 10 shares at 10 is sold in halves: 5 at 14 gain 20 and 5 at 6 lose 20. The totals are
// zero, and a rule that drops rows by their total would lose both sales.
TEST_F(InvestmentReportTest, CapitalGainsThatNetToZeroKeepTheirSales)
{
    // A tax listing must show both sales, +20 and -20, though they cancel.
    QVTPrimaryAccount *flat = account("Flat", "USD", 4);
    trade(flat, noon(2026, 1, 5), "Buy", "10", "10");
    trade(flat, noon(2026, 2, 1), "Sell", "-5", "14");
    trade(flat, noon(2026, 3, 1), "Sell", "-5", "6");
    parameters.accounts = {flat};
    QVTInvestmentReportData summary;
    summary.setDataSource(&parameters);
    QVTCapitalGainsReportTableData data;
    data.setDataSource(&summary);
    load(data);
    const auto &rows = *data.capGainsSummaryInfos();
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[1].shortGain, D("20"));
    EXPECT_EQ(rows[2].shortGain, D("-20"));
    // The security total is a real zero here, with a value present, and not an absent one, because
    // short sales did take place.
    EXPECT_EQ(rows[3].shortGain, D("0"));
    EXPECT_EQ(rows[5].rowType, Row::GrandTotal);

}

// Checks the short form with one row per account, then the detail table made from it, including
// its clickable ranges and page breaks.
TEST_F(InvestmentReportTest, ReturnSummaryAndDetail)
{
    QVTInvestmentReportData summary;
    summary.setDataSource(&parameters);
    QVTROISummaryReportTableData brief;
    brief.setDataSource(&summary);
    load(brief);
    ASSERT_EQ(brief.roiSummaryInfos()->size(), 1); // one account: no grand total
    const QVTReportROISummaryInfo &row = brief.roiSummaryInfos()->first();
    EXPECT_EQ(row.startMarketValue, D("500"));
    EXPECT_EQ(row.amountInvested, D("0"));
    // This figure holds all money received in the period: 450 from the sales, 12.5 in dividends
    // and 1.25 in interest, together 463.75. It is therefore not the realized gain of 250 that the
    // capital gains rows add up to.
    EXPECT_EQ(row.realizedGain, D("463.75"));
    EXPECT_EQ(row.endMarketValue, D("200"));
    // The return is what came back plus the end value, less the start value and anything invested,
    // over the last two: (463.75 + 200 - 500) / 500 = 0.3275.
    EXPECT_FLOAT_EQ(float(row.percentReturn), 0.3275f);
    QVTReportTable table(QStringLiteral("roi_table"));
    EXPECT_EQ(brief.reportTableValueForColumn(table, 5, 0), QStringLiteral("32.750%"));

    // The detail table is a separate object with its own results, so it needs its own load even
    // though the short form is already complete.
    auto detail = brief.newDetailTable();
    load(*detail);
    QStringList titles;
    for (const auto &info : *detail->roiSummaryInfos())
        titles.append(info.title);
    EXPECT_EQ(titles, (QStringList{"ACM - Acme (Brokerage)", "Beg. Mkt. Value", "Sell", "Sell", "Dividend",
                                   "Interest Income", "End Mkt. Value", "ACM - Acme (Brokerage) Total",
                                   "Total in Brokerage"}))
        << titles.join(QLatin1Char('|')).toStdString();
    const auto &total = detail->roiSummaryInfos()->at(7);
    // In the detail the start value counts as put in and the end value as returned: 500, and
    // 463.75 + 200 = 663.75. The rate is the same as in the short form, but shown without decimals
    // as 33%.
    EXPECT_EQ(total.amountInvested, D("500"));
    EXPECT_EQ(total.amountReturned, D("663.75"));
    EXPECT_EQ(detail->reportTableValueForColumn(table, 5, 7), QStringLiteral("33%"));
    // The activity rows light up together and open one transaction list.
    EXPECT_EQ(detail->reportTableActiveCellRangeForProposedRange(table, QVTReportTableCellRangeMake(1, 3, 1, 1)),
              QVTReportTableCellRangeMake(0, 2, 6, 4));
    auto list = detail->newLineItemSubReportForRow(4);
    ASSERT_NE(list, nullptr);
    // The four activity rows lead to three transactions, because a single sale stands behind both
    // Sell rows, one for each lot it closed.
    EXPECT_EQ(detail->lineItemsForLineItemTable(*list).size(), 3); // sale, dividend, interest
    // Row 7 is a total and has no transactions of its own to open, so null is the expected answer.
    EXPECT_EQ(detail->newLineItemSubReportForRow(7), nullptr);

    // Page breaks keep a security total with its rows.
    struct Break
    {
        quint64 start, count, answer;
    };
    // For rows 0 to 8 the answer is 8, the row after the security total at 7, so that total stays
    // with its rows. The first 4 or 5 rows contain no total, so there is no good place to break
    // and the answer is 0.
    for (const Break &b : {Break{0, 9, 8}, Break{0, 4, 0}, Break{0, 5, 0}}) // totals at 7 and 8
        EXPECT_EQ(detail->reportTableRegionBreakRowForRowIndex(table, b.start, b.count), b.answer) << b.count;
}

// A grand total appears as soon as there is a second account. The second one buys 4 shares for 100
// inside the period, so it has money invested but no start value, and ends at 4 * 40 = 160.
TEST_F(InvestmentReportTest, ReturnGrandTotalOverTwoAccounts)
{
    QVTPrimaryAccount *second = account("Second", "USD", 4);
    trade(second, noon(2026, 2, 1), "Buy", "4", "25");
    parameters.accounts = {brokerage, second};
    QVTInvestmentReportData summary;
    summary.setDataSource(&parameters);
    QVTROISummaryReportTableData brief;
    brief.setDataSource(&summary);
    load(brief);
    const auto &rows = *brief.roiSummaryInfos();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].title, QStringLiteral("Brokerage"));
    EXPECT_EQ(rows[1].title, QStringLiteral("Second"));
    EXPECT_EQ(rows[1].amountInvested, D("100"));
    EXPECT_EQ(rows[1].endMarketValue, D("160"));
    EXPECT_EQ(rows[2].title, QStringLiteral("Total"));
    // (463.75 + 360) - (500 + 100) over 600
    EXPECT_EQ(rows[2].totalGain, D("223.75"));
    EXPECT_FLOAT_EQ(float(rows[2].percentReturn), float(223.75 / 600));
}

// Adds a dividend that was transferred away and one dated on the end date. The first counts as
// income; the second does not, as the period ends before that day.
TEST_F(InvestmentReportTest, IncomeRowsAndTheirTransactions)
{
    // No security is named in this call, yet the amount is expected in Acme's total below, so a
    // null security here stands for the fixture's default one.
    trade(brokerage, noon(2026, 4, 1), "Dividend", nullptr, nullptr, nullptr, "3", 2); // transferred away
    trade(brokerage, noon(2026, 7, 1), "Dividend", nullptr, nullptr, nullptr, "99", 1); // on the end date
    QVTInvestmentReportData summary;
    summary.setDataSource(&parameters);
    QVTSecurityIncomeReportTableData data;
    data.setDataSource(&summary);
    load(data);
    const auto &rows = *data.securityIncomeInfos();
    ASSERT_EQ(rows.size(), 7);
    EXPECT_EQ(rows[0].title, QStringLiteral("ACM - Acme (Brokerage)"));
    EXPECT_EQ(rows[4].title, QStringLiteral("Total ACM - Acme (Brokerage)"));
    // 12.5 + 1.25 + 3 = 16.75. The 99 of 1 July would show at once if the end date were included.
    EXPECT_EQ(rows[4].amount, D("16.75"));
    EXPECT_EQ(rows[5].title, QStringLiteral("Total in Brokerage"));
    EXPECT_EQ(rows[6].amount, D("16.75"));
    auto list = data.newLineItemSubReportForRow(1);
    ASSERT_NE(list, nullptr);
    // Cash and reinvested distributions only.
    EXPECT_EQ(data.lineItemsForLineItemTable(*list).size(), 2);
}

// Loads the page for one security in one account, first with shares held and then after the rest
// was sold. The holdings table serves as its data source and hands on the report's parameters.
TEST_F(InvestmentReportTest, SecurityDetailFiguresAndItsEmbeddedReturn)
{
    QVTSecurityReportTableData holdings;
    holdings.setDataSource(&parameters);
    load(holdings);
    QVTSecurityDetailReportData detail;
    detail.setDataSource(&holdings);
    detail.setSecurityID(acme->uniqueID());
    detail.setAccountID(brokerage->uniqueID());

    // The embedded table already loaded: the page ends with its own pass.
    QVTReportCoordinator coordinator;
    // Asking for this region sets up the embedded return table before it is used below. Loading
    // that table first and the page second covers the case where there is no embedded load left to
    // wait for.
    ASSERT_NE(detail.reportCoordinatorNewReportObjectForId(coordinator, QStringLiteral("security_roi_table")), nullptr);
    load(*detail.roiSummaryReportTableData());
    load(detail);
    const QVTSecurityDetailInfo &info = *detail.securityDetailInfo();
    EXPECT_EQ(info.heldShares, D("5"));
    // The cost of the 5 remaining shares, 100, over 5 gives 20. This division is the reason for
    // the sold out case further down.
    EXPECT_EQ(info.costPerShare, D("20"));
    EXPECT_EQ(info.price, D("40"));
    EXPECT_EQ(info.totalValue, D("200"));
    EXPECT_EQ(info.gain, D("100"));
    EXPECT_DOUBLE_EQ(info.fractionalGain, 1.0);
    QVTReportTable table(QStringLiteral("security_detail_table"));
    EXPECT_EQ(detail.titleForReportTable(table), QStringLiteral("Held in Brokerage"));
    EXPECT_TRUE(regionText(detail, "report_title").startsWith(QStringLiteral("ACM - Acme as of ")));
    // The embedded table must be limited to the security of the page; otherwise it would show the
    // return of the whole account.
    EXPECT_EQ(detail.roiSummaryReportTableData()->limitToSecuritiesWithIDs(), QStringList{acme->uniqueID()});

    // Sold out: no shares, no cost per share, no division.
    QVTSecurityDetailReportData gone;
    trade(brokerage, noon(2026, 5, 1), "Sell", "-5", "30");
    // The holdings were loaded before this sale and would still report 5 shares. They are
    // invalidated so that the new page sees the sale. The loader is a temporary, needed just for
    // the call.
    holdings.reportCoordinatorLoaderInvalidateDataForReport(*std::make_unique<CountingLoader>(), QString());
    gone.setDataSource(&holdings);
    gone.setSecurityID(acme->uniqueID());
    gone.setAccountID(brokerage->uniqueID());
    load(gone);
    EXPECT_EQ(gone.securityDetailInfo()->heldShares, D("0"));
    // With no shares there is no cost per share, so the value is absent, while the fraction is a
    // plain 0. The cell read below then stays empty.
    EXPECT_FALSE(gone.securityDetailInfo()->costPerShare.has_value());
    EXPECT_EQ(gone.securityDetailInfo()->fractionalGain, 0.0);
    EXPECT_EQ(gone.reportTableValueForColumn(table, 3, 0), QString());
}

// Gives the report a fixed clock, so that the twelve months, the prices and the labels do not
// depend on the day the test runs.
TEST_F(InvestmentReportTest, AccountOverviewPieBarsRowsAndDescription)
{
    QVTProtfolioReport overview(brokerage, [] { return noon(2026, 6, 15); });
    const auto slices = overview.slices();
    ASSERT_EQ(slices.size(), 2);
    EXPECT_EQ(slices[0].legend, QStringLiteral("Cash"));
    EXPECT_EQ(slices[1].legend, QStringLiteral("Acme"));
    EXPECT_EQ(slices[1].value, D("125")); // 5 shares at the 25 of 2025-12-31

    QStringList rows;
    for (const QVTROIDataRow &row : overview.returnOnInvestmentData())
        rows.append(row.summary + QLatin1Char('/') + row.shares);
    // The share counts add up from start to end: 10 - 10 + 10 - 5 = 5. The rows go lot by lot,
    // which is why the sale of the first lot stands before the purchase of the second.
    EXPECT_EQ(rows, (QStringList{"ACM - Acme/", "Beg Mkt Value/10", "Sell/-10", "Buy/10", "Sell/-5", "End Mkt Value/5",
                                 "Total/"}))
        << rows.join(QLatin1Char('|')).toStdString();
    // Row 3 is the purchase of 10 shares at 20, so 200 was paid out.
    EXPECT_EQ(overview.returnOnInvestmentData()[3].cashOut, money(usd(), "200"));

    // The size is asserted first because front() and back() below need elements. The groups run
    // from 1 August 2025 to 1 July 2026.
    ASSERT_EQ(overview.cashAssets().size(), 12u);
    // The last group closes the current month: 1 July, with 5 shares at 40.
    EXPECT_EQ(overview.securityAssets().back(), D("200"));
    EXPECT_EQ(overview.securityAssets().front(), D("0")); // 1 August 2025: no price yet
    // Group 11 is valued at 1 July but labelled by a date in June, since it stands for the month
    // that is closing.
    EXPECT_EQ(overview.labelForGroup(11),
              QVTReportUtilities::displayLabelForDate(noon(2026, 6, 15), QVTFCalendarIntervalMonth,
                                                      mirvo::Calendar::current()));

    const QString text = overview.reportText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Report\n") + QString(85, QLatin1Char('*')) + QStringLiteral("\nACM - Acme\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\tRealized short gain 50 long gain 200 total gain 250\n")));
    // The cost of the shares still held is written as a negative amount, 5 * 20 = 100 paid. The
    // price quoted is 40, not the 25 that the slice uses for the clock's date.
    EXPECT_TRUE(text.contains(QStringLiteral("Acme (ACM) shares 5 cost -100 current price 40\n")));

    QVTPrimaryAccount *empty = account("Empty", "USD", 4);
    QVTProtfolioReport nothing(empty, [] { return noon(2026, 6, 15); });
    // An account without any trades keeps its cash slice, while the return rows are empty and the
    // text is just its heading. The asset series still has twelve zeros, so the chart keeps its
    // months.
    EXPECT_EQ(nothing.slices().size(), 1);
    EXPECT_TRUE(nothing.returnOnInvestmentData().isEmpty());
    EXPECT_EQ(nothing.reportText(), QStringLiteral("Report\n") + QString(85, QLatin1Char('*')) + QLatin1Char('\n'));
    EXPECT_EQ(nothing.securityAssets(), std::vector<Decimal>(12, Decimal()));
}

// In German the overview's chart, rows and columns read German, the
// amount put in not as the account type; the figures stay as they are.
TEST_F(InvestmentReportTest, AccountOverviewReadsInGerman)
{
    // All texts are gathered between the installation and the removal of the translator, and
    // compared afterwards. A failed expectation then cannot leave German active for the tests that
    // follow.
    const std::unique_ptr<QTranslator> german = QVTApplicationTranslator::translatorForLanguages({QStringLiteral("de-DE")});
    ASSERT_TRUE(german);
    QCoreApplication::installTranslator(german.get());
    QVTProtfolioReport overview(brokerage, [] { return noon(2026, 6, 15); });
    QVTReportBarChart bars(QStringLiteral("bars"));
    QVTReportTable table(QStringLiteral("roi_table"));
    const QString legend = overview.slices()[0].legend;
    const QString title = overview.reportBarChartTitle(bars);
    QStringList legends;
    for (quint64 item = 0; item < 4; ++item)
        legends << overview.reportBarChartLegendTitleForItem(bars, item);
    QStringList headers;
    for (quint64 column = 0; column < 6; ++column)
        headers << overview.reportTableHeaderValueForColumn(table, column);
    QStringList rows;
    for (const QVTROIDataRow &row : overview.returnOnInvestmentData())
        rows.append(row.summary + QLatin1Char('/') + row.shares);
    QCoreApplication::removeTranslator(german.get());

    EXPECT_EQ(legend, QStringLiteral("Bargeld"));
    EXPECT_EQ(title, QString::fromUtf8("Nettovermögenswert"));
    EXPECT_EQ(legends, (QStringList{"Bargeld", "Wertpapiere", "Schulden", "Leerverkaufte Wertpapiere"}));
    EXPECT_EQ(headers, (QStringList{"Datum", "Beschreibung", "Anteile", "Einsatz", "Rendite", "Rendite gesamt"}));
    EXPECT_EQ(rows, (QStringList{"ACM - Acme/", "Marktwert Anfang/10", "Verkauf/-10", "Kauf/10", "Verkauf/-5",
                                 "Marktwert Ende/5", "Gesamt/"}))
        << rows.join(QLatin1Char('|')).toStdString();
}

// The overview keeps what it has worked out. A save of the package refreshes it without further
// calls, while an edit that has not been saved needs an explicit invalidation.
TEST_F(InvestmentReportTest, AccountOverviewShowsAnEditAfterASaveOrAnInvalidation)
{
    ASSERT_TRUE(save(*package));
    QVTProtfolioReport overview(brokerage, [] { return noon(2026, 6, 15); });
    // Reading the slices here makes the overview work out its figures before the edit, so the
    // later values show a real refresh and not a first calculation.
    EXPECT_EQ(overview.slices()[1].value, D("125"));
    const qsizetype before = overview.returnOnInvestmentData().size();

    trade(brokerage, noon(2026, 6, 1), "Buy", "3", "25");
    ASSERT_TRUE(save(*package));
    // 5 + 3 shares at 25 are 200, and the purchase adds exactly one row to the return data.
    EXPECT_EQ(overview.slices()[1].value, D("200"));
    EXPECT_EQ(overview.returnOnInvestmentData().size(), before + 1);

    trade(brokerage, noon(2026, 6, 2), "Buy", "2", "25");
    CountingLoader loader;
    // True means that the overview has nothing to load and sends no later notice. This call does
    // not refresh anything; the invalidation after it does, and 10 shares at 25 then give 250.
    EXPECT_TRUE(overview.reportCoordinatorLoaderLoadDataForReport(loader, QString()));
    overview.reportCoordinatorLoaderInvalidateDataForReport(loader, QString());
    EXPECT_EQ(overview.slices()[1].value, D("250"));
}

namespace {

// Walks the region tree depth first and appends the object ids of the leaves. A group adds just
// the ids of its children, since it has no object to ask for. The list is not cleared, so the
// caller passes an empty one for each layout.
void leafRegionIds(const QVTReportObjectRegion::Regions &regions, QStringList &ids)
{
    for (const auto &region : regions) {
        if (region->isGroupRegion())
            leafRegionIds(region->subregions(), ids);
        else
            ids.append(region->reportObjectId());
    }
}

} // namespace

// Ties the shipped layout files to the code: each leaf region a layout names must get an object
// from the data used with it. An id renamed on one side alone would otherwise leave a hole in the
// printed report.
TEST_F(InvestmentReportTest, EveryShippedLayoutNamesOnlyRegionsItsDataAnswers)
{
    // The types must be registered before entryForType can be asked for them, so this call comes
    // first.
    qvtRegisterCashFlowReportTypes();
    for (const auto &[type, layoutName] : {std::pair{5, "investment_report_layout"}, std::pair{9, "ustax_layout"},
                                           std::pair{12, "securities_layout"}}) {
        const auto entry = QVTReportDataTypes::entryForType(type);
        ASSERT_TRUE(entry.has_value()) << type;
        EXPECT_EQ(entry->layoutName, QString::fromLatin1(layoutName));
    }

    QVTInvestmentReportData summary;
    summary.setDataSource(&parameters);
    // The summary has to be loaded before the drill-downs below are requested from it.
    load(summary);
    auto holdings = std::make_shared<QVTSecurityReportTableData>();
    holdings->setDataSource(&parameters);
    // The detail page gets a plain pointer to the holdings. The shared pointer above keeps them
    // alive for the whole test.
    auto detail = std::make_shared<QVTSecurityDetailReportData>();
    detail->setDataSource(holdings.get());
    detail->setAccountID(brokerage->uniqueID());
    detail->setSecurityID(acme->uniqueID());
    auto tax = std::make_shared<QVTUSTaxReportData>();
    tax->setDataSource(&parameters);
    auto investments = std::make_shared<QVTInvestmentReportData>();
    investments->setDataSource(&parameters);
    auto detailedReturn = std::make_shared<QVTROISummaryReportTableData>();
    detailedReturn->setDataSource(&summary);
    detailedReturn->setShowFullDetails(true);
    // Both drill-down calls need somewhere to write the layout name. The value is not read here,
    // because the table below names the expected layouts itself.
    QString layout;
    const std::pair<const char *, std::shared_ptr<QVTReportCoordinatorDataSource>> cases[] = {
        {"investment_report_layout", investments},
        {"securities_layout", holdings},
        {"ustax_layout", tax},
        {"roi_detail_layout", detailedReturn},
        {"capital_gains_layout", summary.newDrillDownForRow(0, &layout)},
        {"security_income_detail_layout", summary.newDrillDownForRow(7, &layout)},
        {"security_detail_layout", detail},
        {"account_overview_report_layout", std::make_shared<QVTProtfolioReport>(brokerage)},
    };
    QVTReportCoordinator coordinator;
    for (const auto &[name, data] : cases) {
        mirvo::Error error;
        auto shipped = qvtShippedReportLayout(QString::fromLatin1(name), &error);
        // Stops at a layout that cannot be read, as the lines below use the pointer. The message
        // carries the layout's name and the reader's error.
        ASSERT_NE(shipped, nullptr) << name << ": " << error.localizedDescription().toStdString();
        EXPECT_EQ(shipped->reportLayoutId(), std::optional<QString>(QString::fromLatin1(name)));
        // The coordinator asks for the objects once the data has loaded.
        load(*data);
        QStringList ids;
        leafRegionIds(shipped->regions(), ids);
        // Without this check a layout with no leaves would pass, because the loop over the ids
        // would have nothing to test.
        EXPECT_FALSE(ids.isEmpty()) << name;
        for (const QString &id : ids)
            EXPECT_NE(data->reportCoordinatorNewReportObjectForId(coordinator, id), nullptr) << name << " " << id.toStdString();
        // An unknown id must give null. Data that returned some object for any id would make the
        // check on the real ids worthless.
        EXPECT_EQ(data->reportCoordinatorNewReportObjectForId(coordinator, QStringLiteral("no_such_region")), nullptr) << name;
    }
}
