/*
 * Checks the forecast report's data against a small ledger whose balances can be worked out by
 * hand. The fixture books a few line items, loaded() builds a fresh QVTForecastReportData over the
 * shared parameters, and load() runs the event loop until the data is there. The tests then put to
 * that object the questions a line chart, summary table or coordinator would ask. Parameters and
 * bookings have to be in place before loaded() is called. Day indexes count from zero at the start
 * date, and allDates holds the midnight that ends each day.
 */
#include <gtest/gtest.h>

#include "CheckingReportTest.h"

#include "QVTForecastReportData.h"
#include "QVTForecastReportLineItemTableData.h"
#include "QVTReportCoordinator.h"
#include "QVTReportDataTypes.h"
#include "QVTReportLayout.h"
#include "QVTReportLineChart.h"
#include "QVTReportStyle.h"
#include "QVTReportTable.h"
#include "QVTReportText.h"
#include "QVTReportTextStorage.h"

#include "base/QVTFNumberFormatter.h"
#include "calendar/Calendar.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "reports/QVTReportDataSources.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

namespace ForecastTests {

// Hands the report whatever the test last put into its fields; uncategorized line items are always
// left out.
class ForecastParameters : public QVTForecastReportDataDataSource
{
public:
    QList<QVTPrimaryAccount *> sources;
    QVTCurrency *currency = nullptr;
    QDateTime start;
    QDateTime end;

    QList<QVTPrimaryAccount *> sourceAccountsForForecastReport(QVTReportAsker) override { return sources; }
    QVTCurrency *currencyForForecastReport(QVTReportAsker) override { return currency; }
    QDateTime startDateForForecastReport(QVTReportAsker) override { return start; }
    QDateTime endDateForForecastReport(QVTReportAsker) override { return end; }
    bool includeUncategorizedLineItemsForForecastReport(QVTReportAsker) override { return false; }
};

// Counts completion notices, so that load() can tell when an asynchronous load has ended.
class Loader : public QVTReportCoordinatorDataLoading
{
public:
    void doneLoadingReportDataForDataSource(QVTReportCoordinatorDataSource &) override { ++notices; }
    int notices = 0;
};

// Loads the data whether it answers at once or later. If the first call returns false, events are
// processed in slices of up to 10 ms until a notice arrives or 60 seconds have passed. The closing
// call must then return true, which turns a timeout into a test failure. ASSERT_TRUE leaves only
// this function, so the caller still runs on after a failure.
void load(QVTForecastReportData &data)
{
    Loader loader;
    if (!data.reportCoordinatorLoaderLoadDataForReport(loader, QString())) {
        QDeadlineTimer deadline(60000);
        while (loader.notices < 1 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_TRUE(data.reportCoordinatorLoaderLoadDataForReport(loader, QString()));
}

// Uses the system time zone, so expected day boundaries are local midnights and not UTC ones.
QDateTime midnight(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0), QTimeZone::systemTimeZone());
}

class ForecastReportTest : public CheckingReportTest<ForecastParameters>
{
protected:
    void SetUp() override
    {
        CheckingReportTest::SetUp();
        parameters.start = midnight(2021, 1, 1);
        parameters.end = midnight(2021, 1, 11);
        // Lies before the start date and so only supplies the opening balance of 100. The later
        // bookings take it to -50, then 150 on 3 January, and to 120 on 6 January.
        book(checking, dayAt(2020, 12, 31), "100");
        book(checking, dayAt(2021, 1, 3, 9), "-150"); // a dip below zero
        book(checking, dayAt(2021, 1, 3, 15), "200");
        book(checking, dayAt(2021, 1, 6), "-30");
    }

    // Makes a new data object on each call, so a test can change parameters and load again without
    // leftovers. The object gets the address of the fixture's parameters, so it must not be used
    // after the test ends.
    std::shared_ptr<QVTForecastReportData> loaded()
    {
        auto data = std::make_shared<QVTForecastReportData>();
        data->setDataSource(&parameters);
        load(*data);
        return data;
    }


};

TEST_F(ForecastReportTest, DaysCarryTheirRunningBalancesAndQuietDaysAfterTheFirstAreEmpty)
{
    auto data = loaded();
    ASSERT_EQ(data->allDates().size(), 10);
    EXPECT_EQ(data->allDates().first(), midnight(2021, 1, 2));
    EXPECT_EQ(data->allDates().last(), midnight(2021, 1, 11));
    ASSERT_EQ(data->forecastedAccountInfos().size(), 1);
    const auto &days = data->forecastedAccountInfos().first().balanceInfos;
    ASSERT_EQ(days.size(), 10);
    struct Day
    {
        int index;
        const char *closing, *high, *low;
        qint64 count;
    };
    // Index 2 is 3 January: it opens at 100, drops to -50 and closes at 150. Index 5 is 6 January,
    // where the high of 150 is the balance carried in, since the only booking lowers it to 120.
    // Index 0 has no bookings but still carries the opening balance.
    for (const Day &d : {Day{0, "100", "100", "100", 0}, Day{2, "150", "150", "-50", 2}, Day{5, "120", "150", "120", 1}}) {
        SCOPED_TRACE(d.index);
        ASSERT_TRUE(days[d.index]);
        EXPECT_EQ(days[d.index]->closingBalance, D(d.closing));
        EXPECT_EQ(days[d.index]->highBalance, D(d.high));
        EXPECT_EQ(days[d.index]->lowBalance, D(d.low));
        EXPECT_EQ(days[d.index]->numberOfTransactions, d.count);
    }
    EXPECT_FALSE(days[0]->date.isValid()); // a quiet first day
    EXPECT_EQ(days[2]->date, midnight(2021, 1, 4));
    for (int quiet : {1, 3, 4, 6, 7, 8, 9})
        EXPECT_FALSE(days[quiet]) << quiet;

    const auto &summary = data->forecastedAccountSummaryInfos();
    ASSERT_EQ(summary.size(), 1);
    EXPECT_EQ(summary[0].startingValue, D("100"));
    EXPECT_EQ(summary[0].lowValue, D("-50"));
    EXPECT_EQ(summary[0].highValue, D("150"));
    EXPECT_EQ(summary[0].endingValue, D("120"));

    QVTReportLineChart chart(QStringLiteral("line_graph"));
    // Two strings when the day never moved, six otherwise; a quiet day shows the last active one.
    EXPECT_EQ(data->reportLineChartDetailsForLine(chart, 0, 0, 1), (QStringList{"balance:", money("100")}));
    const QStringList dip{"balance:", money("150"), "high:", money("150"), "low:", money("-50")};
    EXPECT_EQ(data->reportLineChartDetailsForLine(chart, 0, 2, 1), dip);
    EXPECT_EQ(data->reportLineChartDetailsForLine(chart, 0, 4, 3), dip);
    // Point 99 is past the ten days and falls back to the last active one, index 5.
    EXPECT_EQ(data->reportLineChartDetailsForLine(chart, 0, 99, 1),
              (QStringList{"balance:", money("120"), "high:", money("150"), "low:", money("120")}));
    EXPECT_EQ(data->reportLineChartValueForLine(chart, 0, 2), (QVTReportLineChartValue{-50, 150, 150}));
    // Values, unlike the details above, don't fall back: a quiet day has none.
    EXPECT_FALSE(data->reportLineChartValueForLine(chart, 0, 3));
    // Only the bounds are checked, because the axis may reach beyond the data to get even steps.
    const QVTReportAxis axis = data->reportLineChartAxisWithRequestedStepCount(chart, 5);
    EXPECT_LE(axis.axisMin(), -50);
    EXPECT_GE(axis.axisMax(), 150);
}

TEST_F(ForecastReportTest, LabelPointsAndTheIndicatorFollowTheDays)
{
    struct Case
    {
        int days;
        QList<quint64> points;
    };
    QList<quint64> all;
    for (quint64 point = 0; point < 31; ++point)
        all.append(point);
    // Up to 31 days each point gets a label. From 32 on the cases expect eight, spread from first
    // to last point and rounded down: for 32 days that is i * 31 / 7, so i = 3 gives 13, and for
    // 365 days the step is exactly 52.
    for (const Case &c : {Case{31, all}, Case{32, {0, 4, 8, 13, 17, 22, 26, 31}}, Case{365, {0, 52, 104, 156, 208, 260, 312, 364}}}) {
        SCOPED_TRACE(c.days);
        parameters.end = parameters.start.addDays(c.days);
        auto data = loaded();
        QVTReportLineChart chart(QStringLiteral("line_graph"));
        EXPECT_EQ(data->reportLineChartPointCount(chart), quint64(c.days));
        EXPECT_EQ(data->horizontalAxisLabelPointsForReportLineChart(chart), c.points);
    }
    // Back to the ten days of SetUp, whose active indexes 0, 2 and 5 the ranges below depend on.
    parameters.end = midnight(2021, 1, 11);
    auto data = loaded();
    QVTReportLineChart chart(QStringLiteral("line_graph"));
    // One account: snaps back to the active day and on over the quiet ones.
    struct Snap
    {
        quint64 location, length, start, span;
    };
    // Point 3 snaps back to 2 and runs up to the next active day, 5, hence a span of 3. From 5 the
    // band runs to the end of the ten days. A request that reaches further keeps its own end: 7 +
    // 10 is 17, and counted from 5 that makes 12.
    for (const Snap &s : {Snap{3, 1, 2, 3}, Snap{2, 1, 2, 3}, Snap{5, 1, 5, 5}, Snap{0, 2, 0, 2}, Snap{7, 10, 5, 12}}) {
        SCOPED_TRACE(s.location);
        EXPECT_EQ(data->reportLineChartIndicatorEffectiveRangeForRange(chart, {s.location, s.length}),
                  (QVTReportPointRange{s.start, s.span}));
    }
    // Two accounts: never a band.
    parameters.sources.append(account(QStringLiteral("Savings")));
    auto two = loaded();
    EXPECT_EQ(two->reportLineChartIndicatorEffectiveRangeForRange(chart, {3, 1}), (QVTReportPointRange{3, 0}));
}

TEST_F(ForecastReportTest, ClicksListTheStretchOfTheDayOrTheRangeAndTheDetailPointOutlivesAReload)
{
    auto data = loaded();
    QVTReportCoordinator coordinator;
    // The clicks open their list through the coordinator, so it needs a root report to return to,
    // and the chart and the table must both know it.
    coordinator.setRootReportLayout(qvtShippedReportLayout(QStringLiteral("forecast_layout")), data);
    QVTReportLineChart chart(QStringLiteral("line_graph"));
    chart.setReportCoordinator(&coordinator);
    QVTReportTable table(QStringLiteral("summary_table"));
    table.setReportCoordinator(&coordinator);

    struct Click
    {
        bool onTable;
        quint64 index;
        QDateTime from, to;
        int lineItems;
        qint32 style;
    };
    // A chart click lists from the start of the last active day to the end of the clicked one:
    // point 4 is 5 January, so the list runs from 3 to 6 January. A table click takes the whole
    // report range and finds three line items, as the booking of 31 December lies before it.
    for (const Click &c : {Click{false, 4, midnight(2021, 1, 3), midnight(2021, 1, 6), 2, 1},
                           Click{false, 2, midnight(2021, 1, 3), midnight(2021, 1, 4), 2, 1},
                           Click{true, 0, parameters.start, parameters.end, 3, 0}}) {
        SCOPED_TRACE(c.index);
        if (c.onTable)
            data->reportTableDidClickOnActiveColumn(table, 3, c.index, nullptr);
        else
            data->reportLineChartDidClickOnDetailsForLine(chart, 0, c.index, nullptr);
        // The cast gives null if the click opened nothing, since the root report is of another
        // type. The pointer is not used after goBack(), which leaves this list.
        auto *list = dynamic_cast<QVTForecastReportLineItemTableData *>(coordinator.dataSource());
        ASSERT_TRUE(list);
        EXPECT_EQ(list->date(), c.from);
        EXPECT_EQ(list->endDate(), c.to);
        EXPECT_EQ(list->displayStyle(), c.style);
        EXPECT_EQ(list->lineItems().size(), c.lineItems);
        coordinator.goBack();
    }
    // The quiet first day and points past the end open nothing.
    data->reportLineChartDidClickOnDetailsForLine(chart, 0, 1, nullptr);
    data->reportLineChartDidClickOnDetailsForLine(chart, 0, 10, nullptr);
    data->reportTableDidClickOnActiveColumn(table, 0, 1, nullptr);
    // Also shows that each goBack() in the loop returned to the root.
    EXPECT_FALSE(coordinator.canGoBack());
    // A single proposed cell grows to the full row of five columns, so the row highlights as one.
    EXPECT_EQ(data->reportTableActiveCellRangeForProposedRange(table, QVTReportTableCellRangeMake(3, 0, 1, 1)),
              QVTReportTableCellRangeMake(0, 0, 5, 1));

    // Without a stored point the chart starts at the last of the ten days.
    EXPECT_EQ(data->initialDetailPointForReportLineChart(chart), 9u);
    data->reportLineChartSetLastDetailPoint(chart, 4);
    Loader loader;
    // Clears the loaded days but must not clear the stored point, which is read again after the
    // reload.
    data->reportCoordinatorLoaderInvalidateDataForReport(loader, QString());
    EXPECT_TRUE(data->allDates().isEmpty());
    load(*data);
    EXPECT_EQ(data->initialDetailPointForReportLineChart(chart), 4u);
}

TEST_F(ForecastReportTest, AccountsWithoutRateOrLineItemsKeepTheirBalances)
{
    QVTPrimaryAccount *euros = account(QStringLiteral("Euros"), 0, eur);
    book(euros, dayAt(2020, 12, 1), "80");
    QVTPrimaryAccount *overdrawn = account(QStringLiteral("Card"), 0);
    book(overdrawn, dayAt(2020, 12, 2), "-45.50");
    // The order here fixes the indexes below: Euros is 1 and Card is 2.
    parameters.sources = {checking, euros, overdrawn};
    auto data = loaded();
    const auto &summary = data->forecastedAccountSummaryInfos();
    ASSERT_EQ(summary.size(), 3);
    EXPECT_EQ(summary[1].title, QStringLiteral("Euros"));
    EXPECT_EQ(summary[1].endingValue, D("80")); // unconverted
    // With nothing booked inside the range, all four figures equal the balance carried in.
    for (const auto &value : {summary[2].startingValue, summary[2].lowValue, summary[2].highValue, summary[2].endingValue})
        EXPECT_EQ(value, D("-45.50"));
    const auto &quiet = data->forecastedAccountInfos()[2].balanceInfos;
    ASSERT_TRUE(quiet[0]);
    EXPECT_EQ(quiet[0]->closingBalance, D("-45.50"));
    // Only the first day holds that balance; the later ones stay empty, even for an account that
    // never moves.
    EXPECT_TRUE(std::none_of(quiet.begin() + 1, quiet.end(), [](const auto &day) { return day.has_value(); }));
    EXPECT_TRUE(data->missingExchangeRates().contains(QStringLiteral("EUR"), QStringLiteral("USD")));
    QVTReportCoordinator coordinator;
    auto description = std::dynamic_pointer_cast<QVTReportText>(
        data->reportCoordinatorNewReportObjectForId(coordinator, QStringLiteral("report_description")));
    ASSERT_TRUE(description);
    // Compares just the end of the text, so the wording before the note on missing rates is free
    // to change.
    EXPECT_TRUE(description->textStorage().string().endsWith(
        QStringLiteral("Some amounts were converted without an exchange rate (EUR/USD).")));
}

TEST_F(ForecastReportTest, OneFetchPerAccountCountsWhatAFetchPerDayCounts)
{
    parameters.end = midnight(2021, 3, 1);
    // Steps of 37 hours shift the time of day by 13 hours and leave some days without a booking.
    // The extra 1800 seconds keep these bookings off midnight, so none sits on the border of two
    // days. Those from i = 39 on fall after 1 March and must not be counted.
    for (int i = 0; i < 120; ++i)
        book(checking, midnight(2021, 1, 1).addSecs(qint64(i) * 37 * 3600 + 1800), (i % 3 ? "-12.25" : "40"));
    auto data = loaded();
    const auto &days = data->forecastedAccountInfos().first().balanceInfos;
    const mirvo::Calendar calendar = package->packageCalendar();
    QDateTime dayStart = parameters.start;
    for (qsizetype day = 0; day < days.size(); ++day) {
        const QDateTime dayEnd = data->allDates()[day];
        const auto lineItems = package->lineItemsFromAccount(checking, dayStart, dayEnd);
        // An empty day counts as zero here, so the test also catches a day wrongly left out.
        EXPECT_EQ(days[day] ? days[day]->numberOfTransactions : 0, lineItems.size()) << day;
        if (!lineItems.isEmpty())
            EXPECT_EQ(days[day]->closingBalance, *lineItems.last()->runningBalance()) << day;
        // Each day starts where the previous one ended, so the separate fetches cover the range
        // without gaps.
        dayStart = dayEnd;
    }
}

} // namespace ForecastTests
