/*
 * Checks the expense table report from booked line items to the list behind a clicked cell. A test
 * books line items, fills the fixture's parameters and then calls loaded(), which starts the load,
 * turns the event loop until the notice arrives and hands back the finished data. The rows,
 * intervals and tables are then read straight from that data, with a coordinator added where
 * tables or clicks are involved. The report asks the shared parameters object for its range and
 * accounts, so a change to them calls for a new load.
 */
#include <gtest/gtest.h>

#include "CheckingReportTest.h"

#include "QVTExpenseTableReportData.h"
#include "QVTExpenseTableReportLineItemSubreportData.h"
#include "QVTReportCoordinator.h"
#include "QVTReportDataTypes.h"
#include "QVTReportLayout.h"
#include "QVTReportStyle.h"
#include "QVTReportTable.h"
#include "QVTReportText.h"
#include "QVTReportTextStorage.h"

#include "defaults/UserDefaults.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "base/QVTFNumberFormatter.h"
#include "primary/QVTCategory.h"
#include "reports/QVTReportDataSources.h"
#include "reports/QVTReportUtilities.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTemporaryDir>

namespace {

// Serves as the fixture's data source: the getters return whatever the fields hold at the moment
// of the call, so a test can change the fields and load again without a new object.
class Parameters : public QVTExpenseTableReportDataDataSource
{
public:
    QList<QVTPrimaryAccount *> sources;
    QList<QVTAccount *> destinations;
    QVTCurrency *currency = nullptr;
    QDateTime start;
    QDateTime end;
    bool uncategorized = false;
    // All bits set, the largest quint64, so by default the number of tables is not limited. A
    // value of 1 gives the form with a single Total column instead of interval columns.
    quint64 maxTables = ~quint64(0);

    QList<QVTPrimaryAccount *> sourceAccountsForExpenseTableReport(QVTReportAsker) override { return sources; }
    QList<QVTAccount *> destinationAccountsForExpenseTableReport(QVTReportAsker) override { return destinations; }
    QVTCurrency *currencyForExpenseTableReport(QVTReportAsker) override { return currency; }
    QDateTime startDateForExpenseTableReport(QVTReportAsker) override { return start; }
    QDateTime endDateForExpenseTableReport(QVTReportAsker) override { return end; }
    bool includeUncategorizedLineItemsForExpenseTableReport(QVTReportAsker) override { return uncategorized; }
    quint64 maxNumberOfDataColumnsForExpenseTableReport(QVTReportAsker) override { return maxTables; }
};

// Counts notices instead of setting a flag, so a test can tell a repeated notice from a single
// one. The argument is ignored, so a test that has to tell two requests apart needs a loader for
// each.
class CountingLoader : public QVTReportCoordinatorDataLoading
{
public:
    void doneLoadingReportDataForDataSource(QVTReportCoordinatorDataSource &) override { ++notices; }
    int notices = 0;
};

// Turns the event loop until the loader has heard, with a generous limit.
void waitFor(const CountingLoader &loader)
{
    // Sixty seconds. Running out is not reported here: the loop just ends, and the caller has to
    // check the notice count. A loader that has already heard returns at once.
    QDeadlineTimer deadline(60000);
    while (loader.notices < 1 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A row reduced to what the tests compare. In the expected lists type 0 is a row at the top level
// of its section, 1 a row under a parent, 2 a section heading, 3 a section total and 4 the grand
// total.
struct RowSummary
{
    std::string title;
    int type;
    std::vector<std::string> amounts;
    friend bool operator==(const RowSummary &, const RowSummary &) = default;
    // GoogleTest finds this function through the argument's type and uses it when a comparison
    // fails. The fuel row of the first test would print as Auto:Fuel/0[0 0 -30 ].
    friend void PrintTo(const RowSummary &r, std::ostream *os)
    {
        *os << r.title << "/" << r.type << "[";
        for (const auto &a : r.amounts)
            *os << a << " ";
        *os << "]";
    }
};

// Amounts are compared as text, in the form the decimal prints: a booking of -10.50 is expected as
// "-10.5". A heading has no cash flows, so its list of amounts stays empty.
std::vector<RowSummary> summaries(const QVTExpenseTableReportData::RowList &rows)
{
    std::vector<RowSummary> made;
    for (const auto &row : rows) {
        RowSummary summary{row.title.toStdString(), row.rowType, {}};
        for (const auto &flow : row.cashFlowInfos)
            summary.amounts.push_back(flow.amount.toString().toStdString());
        made.push_back(summary);
    }
    return made;
}

// Midnight in the system time zone, not in UTC. Range ends and expected interval bounds are both
// built here, so they agree whatever zone the machine is set to.
QDateTime midnight(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0), QTimeZone::systemTimeZone());
}

// The default range is the first quarter of 2021, which the report splits into three months. Tests
// that need another range overwrite start and end before they call loaded().
class ExpenseTimelineTest : public CheckingReportTest<Parameters>
{
protected:
    void SetUp() override
    {
        // Runs first, so that nothing the base sets up can overwrite the dates below.
        CheckingReportTest::SetUp();
        parameters.start = midnight(2021, 1, 1);
        parameters.end = midnight(2021, 4, 1);
        useOwnUserDefaults();
    }

    // Loads a new report from the current parameters. The first request returns false while the
    // data is still to come, and only then is there something to wait for. The loader is local, so
    // the wait has to end before the function returns.
    std::shared_ptr<QVTExpenseTableReportData> loaded()
    {
        auto data = std::make_shared<QVTExpenseTableReportData>();
        data->setDataSource(&parameters);
        CountingLoader loader;
        if (!data->reportCoordinatorLoaderLoadDataForReport(loader, QString()))
            waitFor(loader);
        // Zero here means that the wait ran out, two that the report announced the same load
        // twice.
        EXPECT_EQ(loader.notices, 1);
        // Asked again after the load, the report answers true: its rows are ready and no further
        // notice is needed.
        EXPECT_TRUE(data->reportCoordinatorLoaderLoadDataForReport(loader, QString()));
        return data;
    }

    // The tables in the order a layout asks for them.
    static std::vector<std::shared_ptr<QVTReportTable>> tables(QVTExpenseTableReportData &data,
                                                               QVTReportCoordinator &coordinator, int count)
    {
        // An id without a table leaves a null entry instead of being skipped, so the position in
        // the result stays the table's number. Tests ask for more tables than they expect and
        // check that the surplus entries are null.
        std::vector<std::shared_ptr<QVTReportTable>> made;
        for (int index = 0; index < count; ++index) {
            auto table = std::dynamic_pointer_cast<QVTReportTable>(data.reportCoordinatorNewReportObjectForId(
                coordinator, QStringLiteral("expense_table_%1").arg(index)));
            if (table) {
                table->setReportStyle(coordinator.reportStyle());
                table->setReportCoordinator(&coordinator);
            }
            made.push_back(table);
        }
        return made;
    }

};

// Traces the sums down and across. Food adds its own -10.5, 0 and -4.5 to Dining's 0, -20 and 0.
// The expenses for March are Food's -4.5 and Fuel's -30, so -34.5, and January's total is 1000
// less 10.5, so 989.5.
TEST_F(ExpenseTimelineTest, RowsGroupChildrenUnderTheirParentAndSectionsSumByInterval)
{
    QVTCategory *food = category(QStringLiteral("Food"));
    QVTCategory *dining = category(QStringLiteral("Food:Dining"));
    QVTCategory *groceries = category(QStringLiteral("Food:Groceries"));
    QVTCategory *fuel = category(QStringLiteral("Auto:Fuel")); // its parent is not selected
    QVTCategory *salary = category(QStringLiteral("Salary"), false);
    QVTCategory *gifts = category(QStringLiteral("Gifts"));     // nets to zero: left out
    QVTCategory *unused = category(QStringLiteral("Unused"));
    // Salary comes late in this list, yet the Income section stands first in the rows: the section
    // is not decided by the order of selection. Unused has no line items and gets no row.
    parameters.destinations = {fuel, food, dining, groceries, gifts, salary, unused};

    book(checking, dayAt(2021, 1, 5), "-10.50", food);
    // One hour before the exclusive end, so it still counts for March.
    book(checking, dayAt(2021, 3, 31, 23), "-4.50", food);
    book(checking, dayAt(2021, 2, 1, 0), "-20", dining); // the first moment of February
    book(checking, dayAt(2021, 1, 9), "-7", groceries);
    book(checking, dayAt(2021, 1, 19), "7", groceries); // a refund: the child's total is zero
    book(checking, dayAt(2021, 3, 2), "-30", fuel);
    book(checking, dayAt(2021, 1, 1, 0), "1000", salary);
    book(checking, dayAt(2021, 4, 1, 0), "999", salary); // the end is exclusive
    book(checking, dayAt(2021, 2, 3), "-15", gifts);
    book(checking, dayAt(2021, 2, 4), "15", gifts);

    auto data = loaded();
    EXPECT_EQ(data->intervalType(), QVTFCalendarIntervalMonth);
    EXPECT_EQ(data->intervalCount(), 3u);
    EXPECT_EQ(summaries(data->categoryInfos()),
              (std::vector<RowSummary>{
                  {"Income", 2, {}},
                  {"Salary", 0, {"1000", "0", "0"}},
                  {"Income Total", 3, {"1000", "0", "0"}},
                  {"Expenses", 2, {}},
                  {"Auto:Fuel", 0, {"0", "0", "-30"}},
                  {"Food", 0, {"-10.5", "-20", "-4.5"}}, // the vertical sum of its child rows
                  {"Food:Dining", 1, {"0", "-20", "0"}},
                  {"Food - Other", 1, {"-10.5", "0", "-4.5"}},
                  {"Expenses Total", 3, {"-10.5", "-20", "-34.5"}},
                  {"TOTAL", 4, {"989.5", "-20", "-34.5"}},
              }));
}

// Three levels of categories become two levels of rows. Fast and Dining's own line items both
// stand as type 1 rows directly below Food, and Dining gets no sum row. Food shows -3 for January
// from Fast and -5 for February from Dining.
TEST_F(ExpenseTimelineTest, SummaryRowsAddTheirChildrenAndTheOtherRowOnlyWithOwnLineItems)
{
    QVTCategory *food = category(QStringLiteral("Food"));
    QVTCategory *dining = category(QStringLiteral("Food:Dining"));
    QVTCategory *fast = category(QStringLiteral("Food:Dining:Fast"));
    parameters.destinations = {food, dining, fast};
    book(checking, dayAt(2021, 1, 5), "-3", fast);
    book(checking, dayAt(2021, 2, 5), "-5", dining);
    auto data = loaded();
    // Food has no line items of its own: no "Food - Other"; Dining's own
    // row follows its child's.
    EXPECT_EQ(summaries(data->categoryInfos()),
              (std::vector<RowSummary>{
                  {"Income", 2, {}},
                  {"Income Total", 3, {"0", "0", "0"}},
                  {"Expenses", 2, {}},
                  {"Food", 0, {"-3", "-5", "0"}},
                  {"Food:Dining:Fast", 1, {"-3", "0", "0"}},
                  {"Food:Dining - Other", 1, {"0", "-5", "0"}},
                  {"Expenses Total", 3, {"-3", "-5", "0"}},
                  {"TOTAL", 4, {"-3", "-5", "0"}},
              }));
}

// Runs the same bookings through both settings of the user default. Off, the sign of the sum
// decides: Refunds at -12 falls under Expenses, and Rent at zero disappears. On, the category's
// own kind decides: Refunds goes to Income, and Rent keeps its row despite the zero sum.
TEST_F(ExpenseTimelineTest, PlacementByDebitFlagKeepsZeroSumCategoriesAndUncategorizedRowsSplitBySign)
{
    QVTCategory *refunds = category(QStringLiteral("Refunds"), false);
    QVTCategory *rent = category(QStringLiteral("Rent"), true);
    parameters.destinations = {refunds, rent};
    parameters.uncategorized = true;
    book(checking, dayAt(2021, 1, 5), "-12", refunds); // spent, yet an income category
    book(checking, dayAt(2021, 1, 6), "-700", rent);
    book(checking, dayAt(2021, 1, 7), "700", rent);
    // A null category makes the line item uncategorized. One of each sign is booked, so both
    // sections have something to show in their Uncategorized row.
    book(checking, dayAt(2021, 2, 8), "-8", nullptr);
    book(checking, dayAt(2021, 2, 9), "3", nullptr);

    struct Case
    {
        bool byType;
        std::vector<std::string> titles;
    };
    for (const Case &c : {Case{false, {"Income", "Uncategorized", "Income Total", "Expenses", "Refunds",
                                       "Uncategorized", "Expenses Total", "TOTAL"}},
                          Case{true, {"Income", "Refunds", "Uncategorized", "Income Total", "Expenses", "Rent",
                                      "Uncategorized", "Expenses Total", "TOTAL"}}}) {
        SCOPED_TRACE(c.byType);
        // Has to be written before loaded(), because the rows are placed during the load. Each
        // pass makes a new report, so no rows carry over from the other setting.
        mirvo::UserDefaults::standardUserDefaults().setBool(
            c.byType, QString::fromLatin1(QVTCategoryDetailReportCategoryLocationBasedOnType));
        auto data = loaded();
        std::vector<std::string> titles;
        for (const auto &row : data->categoryInfos())
            titles.push_back(row.title.toStdString());
        EXPECT_EQ(titles, c.titles);
        const auto &rows = data->categoryInfos();
        // Income takes the negative uncategorized line items (money in), expenses the positive ones.
        const auto &uncategorizedIncome = rows[c.byType ? 2 : 1];
        // Counted from the end, because the number of rows differs between the cases:
        // Uncategorized is followed by Expenses Total and TOTAL. With eight rows this is row 5,
        // with nine it is row 6.
        const auto &uncategorizedExpense = rows[rows.size() - 3];
        EXPECT_EQ(uncategorizedIncome.convertedValuesSum(), D("3"));
        EXPECT_EQ(uncategorizedExpense.convertedValuesSum(), D("-8"));
        // Placement moves rows between sections but leaves the grand total alone: -12 for Refunds,
        // 0 for Rent, -8 and 3 uncategorized make -17 both times.
        EXPECT_EQ(rows.back().convertedValuesSum(), D("-17"));
    }
}

TEST_F(ExpenseTimelineTest, IntervalsLabelsAndTablesFollowTheRangeLength)
{
    struct Case
    {
        QDateTime start, end;
        QVTFCalendarIntervalType type;
        quint64 count;
        // Pairs of first interval and number of intervals, one pair for each table.
        std::vector<std::pair<quint64, quint64>> tables;
        // Left null where the labels are not compared, as for the daily intervals.
        QString firstLabel, lastLabel;
    };
    // A table holds at most six intervals, so 13 months split into 6, 6 and 1, and 20 quarters
    // into 6, 6, 6 and 2. Ten days are shown by day, a few months by month and five years by
    // quarter. From 15 January to 10 April there are four intervals, because the partial January
    // and the partial April each count as one.
    const std::vector<Case> cases = {
        {midnight(2021, 1, 1), midnight(2022, 2, 1), QVTFCalendarIntervalMonth, 13, {{0, 6}, {6, 6}, {12, 1}},
         QStringLiteral("January"), QStringLiteral("January")},
        // The end's day before the start's: the last days still get their interval.
        {midnight(2021, 1, 15), midnight(2021, 4, 10), QVTFCalendarIntervalMonth, 4, {{0, 4}},
         QStringLiteral("January"), QStringLiteral("April")},
        {midnight(2021, 1, 1), midnight(2021, 4, 10), QVTFCalendarIntervalMonth, 4, {{0, 4}},
         QStringLiteral("January"), QStringLiteral("April")},
        {midnight(2021, 3, 1), midnight(2021, 3, 11), QVTFCalendarIntervalDay, 10, {{0, 6}, {6, 4}}, QString(),
         QString()},
        {midnight(2016, 1, 1), midnight(2021, 1, 1), QVTFCalendarIntervalQuarter, 20,
         {{0, 6}, {6, 6}, {12, 6}, {18, 2}}, QStringLiteral("Q1 2016"), QStringLiteral("Q4 2020")},
    };
    // Nothing is booked to it: intervals, labels and tables follow from the range alone.
    QVTCategory *food = category(QStringLiteral("Food"));
    parameters.destinations = {food};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start.toString(Qt::ISODate).toStdString() + " " + c.end.toString(Qt::ISODate).toStdString());
        parameters.start = c.start;
        parameters.end = c.end;
        auto data = loaded();
        EXPECT_EQ(data->intervalType(), c.type);
        EXPECT_EQ(data->intervalCount(), c.count);
        const QStringList labels = data->headerLabels();
        // Stops the test on a wrong count, since first() and last() below need a list that is not
        // empty.
        ASSERT_EQ(quint64(labels.size()), c.count);
        if (!c.firstLabel.isNull()) {
            EXPECT_EQ(labels.first(), c.firstLabel);
            EXPECT_EQ(labels.last(), c.lastLabel);
        }
        std::vector<std::pair<quint64, quint64>> ranges;
        for (const auto &manager : *data->tableDataManagers())
            ranges.push_back({manager.dataRange.location, manager.dataRange.length});
        EXPECT_EQ(ranges, c.tables);
        // The intervals tile the range without gaps.
        EXPECT_EQ(data->intervalBounds(0).first, c.start);
        // Neighbours must share their bound exactly. A gap would lose line items and an overlap
        // would count them twice. The loop starts at 1 because it looks back at the interval
        // before.
        for (quint64 index = 1; index < c.count; ++index)
            EXPECT_EQ(data->intervalBounds(index).first, data->intervalBounds(index - 1).second) << index;
        // The last interval is cut at the end of the range, so it stops on 10 April and not on 1
        // May.
        EXPECT_EQ(data->intervalBounds(c.count - 1).second, c.end);
    }
    // A mid-month start: the first interval ends on the first of the next month.
    parameters.start = midnight(2021, 1, 15);
    parameters.end = midnight(2021, 4, 10);
    auto data = loaded();
    EXPECT_EQ(data->intervalBounds(0), std::make_pair(midnight(2021, 1, 15), midnight(2021, 2, 1)));
    // Only the first interval is shortened by the late start. Later ones run from the first of a
    // month to the first of the next.
    EXPECT_EQ(data->intervalBounds(2), std::make_pair(midnight(2021, 3, 1), midnight(2021, 4, 1)));
}

// Compares the amounts in the rows with a separate query for each category and interval, which
// serves as the reference. Two source accounts and bookings spread over more than a year make a
// line item in the wrong interval or account show up as a difference.
TEST_F(ExpenseTimelineTest, OneFetchPerAccountGivesWhatAFetchPerIntervalGives)
{
    QVTCategory *food = category(QStringLiteral("Food"));
    QVTCategory *salary = category(QStringLiteral("Salary"), false);
    QVTPrimaryAccount *savings = account(QStringLiteral("Savings"));
    parameters.sources = {checking, savings};
    parameters.destinations = {food, salary};
    // Both ends lie inside a month, so the first and last intervals are partial. Bookings begin a
    // week earlier, on 10 November, and those before the 17th must not be counted.
    parameters.start = midnight(2020, 11, 17);
    parameters.end = midnight(2022, 1, 9);
    for (int day = 0; day < 420; day += 3) {
        // Days advance in steps of three, so the hour runs through 0, 3, 6 and so on up to 21.
        // That puts bookings at midnight as well as late in the day.
        const QDateTime date = midnight(2020, 11, 10).addDays(day).addSecs(3600 * (day % 24));
        // Odd days go to checking, even days to savings. The amounts run from -0.25 on day 0 to
        // -36.25 on day 36 and are never zero. The temporary byte array lives until the call ends,
        // so the pointer from constData() stays valid that long.
        book(day % 2 ? checking : savings, date, QByteArray::number(-(day % 37) - 0.25, 'f', 2).constData(), food);
        if (day % 30 == 0)
            book(checking, date, "2500.10", salary);
    }
    auto data = loaded();
    const quint64 count = data->intervalCount();
    ASSERT_GT(count, 12u);
    for (QVTAccount *category : parameters.destinations) {
        // Neither category has a parent or child here, so each has one row, and the account's id
        // is enough to find it.
        const auto it = std::find_if(data->categoryInfos().begin(), data->categoryInfos().end(),
                                     [&](const auto &row) { return row.accountID == category->uniqueID(); });
        ASSERT_NE(it, data->categoryInfos().end());
        // Checked before the loop, which indexes the cash flows by interval.
        ASSERT_EQ(quint64(it->cashFlowInfos.size()), count);
        for (quint64 index = 0; index < count; ++index) {
            const auto [from, to] = data->intervalBounds(index);
            const auto lineItems = package->lineItemsFromAccount(category, from, to, parameters.sources);
            // The package totals the line items from the category's side, where spending is
            // positive. The report shows spending as negative, hence the negation.
            EXPECT_EQ(it->cashFlowInfos[qsizetype(index)].amount, package->totalLineItems(lineItems, 0, usd).negated())
                << category->fullName().toStdString() << " interval " << index;
        }
    }
}

TEST_F(ExpenseTimelineTest, ThirteenMonthsMakeThreeTablesWithTitlesTotalsWidthsAndLooks)
{
    QVTCategory *food = category(QStringLiteral("Food"));
    QVTCategory *dining = category(QStringLiteral("Food:Dining"));
    parameters.destinations = {food, dining};
    parameters.start = midnight(2021, 1, 1);
    parameters.end = midnight(2022, 2, 1);
    book(checking, dayAt(2021, 6, 5), "-60", dining);
    book(checking, dayAt(2022, 1, 5), "-40", food);
    auto data = loaded();
    QVTReportCoordinator coordinator;
    // Asks for five although 13 months fill only three tables, so the last two entries must be
    // null.
    auto made = tables(*data, coordinator, 5);
    ASSERT_TRUE(made[0] && made[1] && made[2]);
    EXPECT_FALSE(made[3]);
    EXPECT_FALSE(made[4]);
    // An id asked again gets its own table.
    EXPECT_EQ(data->reportCoordinatorNewReportObjectForId(coordinator, QStringLiteral("expense_table_1")), made[1]);

    QVTReportTable &first = *made[0];
    QVTReportTable &last = *made[2];
    EXPECT_EQ(data->titleForReportTable(first), QStringLiteral("Income & Expenses January-June"));
    EXPECT_EQ(data->titleForReportTable(last), QStringLiteral("Income & Expenses January"));
    // The name and six months make seven columns. The last table has the name, one month and the
    // Total, which only the last table carries.
    EXPECT_EQ(data->numberOfColumnsInReportTable(first), 7u);
    EXPECT_EQ(data->numberOfColumnsInReportTable(last), 3u);
    EXPECT_EQ(data->reportTableHeaderValueForColumn(first, 0), QStringLiteral("Category"));
    EXPECT_EQ(data->reportTableHeaderValueForColumn(first, 6), QStringLiteral("June"));
    EXPECT_EQ(data->reportTableHeaderValueForColumn(last, 2), QStringLiteral("Total"));
    // Both tables get the same widths although the last has just two amount columns, so amounts
    // line up from one table to the next.
    for (auto *table : {&first, &last}) {
        EXPECT_EQ(data->reportTableWidthOfColumn(*table, 0, 600), 190);
        EXPECT_EQ(data->reportTableWidthOfColumn(*table, 1, 610), 70); // (610 - 190) / 6, the widest table's share
    }
    EXPECT_EQ(data->reportTableLineThicknessForColumn(last, 2), 2.0);
    EXPECT_EQ(data->reportTableLineThicknessForColumn(first, 6), 1.0);

    // Rows: Income, Income Total, Expenses, Food, Food:Dining, Food - Other, Expenses Total, TOTAL.
    EXPECT_EQ(data->reportTableValueForColumn(first, 0, 4), QStringLiteral("Food:Dining"));
    // Column 6 is June, because column 0 holds the name. The expected text comes from the
    // currency's own formatter, so the test does not depend on how the amount is written.
    EXPECT_EQ(data->reportTableValueForColumn(first, 6, 4), usd->currencyFormatter().stringFromNumber(D("-60")));
    EXPECT_EQ(data->reportTableValueForColumn(last, 1, 7), usd->currencyFormatter().stringFromNumber(D("-40")));
    // Total covers the whole range and not just this table's month: -60 from June, shown in the
    // first table, and -40 from January make -100.
    EXPECT_EQ(data->reportTableValueForColumn(last, 2, 7), usd->currencyFormatter().stringFromNumber(D("-100")));
    // In these calls the column comes before the row: column 0 of row 2 is the Expenses heading.
    EXPECT_EQ(data->reportTableColumnExtentOfColumn(first, 0, 2), 7u); // a heading spans the table
    EXPECT_EQ(data->reportTableColumnExtentOfColumn(first, 1, 3), 1u);
    // Names of child rows are indented by 25 and their amounts by 16, while the parent's name
    // stays at the margin.
    EXPECT_EQ(data->reportTableIndentationForColumn(first, 0, 4), 25.0);
    EXPECT_EQ(data->reportTableIndentationForColumn(first, 3, 5), 16.0);
    EXPECT_EQ(data->reportTableIndentationForColumn(first, 0, 3), 0.0);
    const auto &style = *coordinator.reportStyle();
    EXPECT_EQ(data->reportTableCellBackgroundColorForColumn(first, 2, 6), style.reportTableSubtotalRowBackgroundColor());
    EXPECT_EQ(data->reportTableCellBackgroundColorForColumn(first, 2, 7), style.reportTableTotalRowBackgroundColor());
    EXPECT_EQ(data->reportTableCellBackgroundColorForColumn(first, 2, 3), QColor(Qt::white));
    // The grand total has its own font in an amount column too. The section total has one for its
    // name only, so its amount in column 1 has none.
    EXPECT_TRUE(data->reportTableValueFontForColumn(first, 3, 7).has_value());
    EXPECT_TRUE(data->reportTableValueFontForColumn(first, 0, 6).has_value());
    EXPECT_FALSE(data->reportTableValueFontForColumn(first, 1, 6).has_value());

    // A table no manager knows.
    QVTReportTable stranger(QStringLiteral("expense_table_9"));
    // Such a table still gets an answer: eight columns, and below, the proposed range handed back
    // unchanged.
    EXPECT_EQ(data->numberOfColumnsInReportTable(stranger), 8u);
    const auto proposed = QVTReportTableCellRangeMake(1, 4, 1, 1);
    EXPECT_EQ(data->reportTableActiveCellRangeForProposedRange(stranger, proposed), proposed);
}

TEST_F(ExpenseTimelineTest, SingleTotalFormShowsCategoryAndWholeRangeTotal)
{
    QVTCategory *food = category(QStringLiteral("Food"));
    parameters.destinations = {food};
    // Turns thirteen months, which would fill three tables, into one table with a name and a Total
    // column.
    parameters.maxTables = 1;
    parameters.start = midnight(2021, 1, 1);
    parameters.end = midnight(2022, 2, 1);
    book(checking, dayAt(2021, 3, 5), "-25", food);
    book(checking, dayAt(2022, 1, 5), "-5", food);
    auto data = loaded();
    // Replaces the title that would otherwise be made from the months shown.
    data->setTableTitle(QStringLiteral("Taxable Categories"));
    QVTReportCoordinator coordinator;
    auto made = tables(*data, coordinator, 2);
    ASSERT_TRUE(made[0]);
    EXPECT_FALSE(made[1]);
    QVTReportTable &table = *made[0];
    EXPECT_EQ(data->titleForReportTable(table), QStringLiteral("Taxable Categories"));
    EXPECT_EQ(data->numberOfColumnsInReportTable(table), 2u);
    EXPECT_EQ(data->reportTableHeaderValueForColumn(table, 0), QStringLiteral("Category"));
    EXPECT_EQ(data->reportTableHeaderValueForColumn(table, 1), QStringLiteral("Total"));
    // Row 3 is Food, after Income, Income Total and Expenses. Its total takes in both years: -25
    // and -5 make -30.
    EXPECT_EQ(data->reportTableValueForColumn(table, 1, 3), usd->currencyFormatter().stringFromNumber(D("-30")));
    EXPECT_EQ(data->reportTableWidthOfColumn(table, 1, 600), 1.0);
    EXPECT_EQ(data->reportTableActiveCellRangeForProposedRange(table, QVTReportTableCellRangeMake(1, 3, 1, 1)),
              QVTReportTableCellRangeMake(1, 3, 2, 1));

    // A click makes the coordinator show a list of line items, which becomes its data source. The
    // cast below gives null if the click led nowhere or to another kind of report.
    data->reportTableDidClickOnActiveColumn(table, 1, 3, nullptr);
    auto *list = dynamic_cast<QVTExpenseTableReportLineItemSubreportData *>(coordinator.dataSource());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->startDate(), parameters.start);
    EXPECT_EQ(list->endDate(), parameters.end);
    EXPECT_EQ(list->lineItems().size(), 2);
}

TEST_F(ExpenseTimelineTest, ClicksListTheIntervalOrTheRangeAndOnlyDrillableRowsAreActive)
{
    QVTCategory *food = category(QStringLiteral("Food"));
    QVTCategory *dining = category(QStringLiteral("Food:Dining"));
    parameters.destinations = {food, dining};
    parameters.uncategorized = true;
    parameters.start = midnight(2021, 1, 1);
    parameters.end = midnight(2022, 2, 1);
    book(checking, dayAt(2021, 6, 5), "-60", dining);
    // The last day of June and the first of July lie on either side of a bound: a click on June
    // must list the first and leave out the second.
    book(checking, dayAt(2021, 6, 30), "-6", dining);
    book(checking, dayAt(2021, 7, 1), "-7", dining);
    book(checking, dayAt(2021, 8, 2), "-2", food);
    book(checking, dayAt(2021, 6, 9), "-9", nullptr);
    auto data = loaded();
    QVTReportCoordinator coordinator;
    // Makes the report the coordinator's root, so that goBack() has something to return to after a
    // click.
    coordinator.setRootReportLayout(qvtShippedReportLayout(QStringLiteral("expense_table_report_layout")), data);
    auto made = tables(*data, coordinator, 3);
    ASSERT_TRUE(made[0] && made[2]);
    QVTReportTable &first = *made[0];
    // Rows: 0 Income, 1 Uncategorized, 2 Income Total, 3 Expenses, 4 Food,
    // 5 Food:Dining, 6 Food - Other, 7 Uncategorized, 8 Expenses Total, 9 TOTAL.
    ASSERT_EQ(data->reportTableValueForColumn(first, 0, 7), QStringLiteral("Uncategorized"));
    struct Case
    {
        quint64 row;
        bool drillable;
    };
    // Only rows that stand for line items of their own can be opened. Headings, totals and the
    // parent's sum row cannot, nor can row 40, which lies past the last row.
    for (const Case &c : {Case{0, false}, Case{2, false}, Case{4, false}, Case{5, true}, Case{6, true},
                          Case{7, true}, Case{8, false}, Case{9, false}, Case{40, false}}) {
        SCOPED_TRACE(c.row);
        const auto active = data->reportTableActiveCellRangeForProposedRange(first, QVTReportTableCellRangeMake(3, c.row, 1, 1));
        EXPECT_EQ(active, c.drillable ? QVTReportTableCellRangeMake(3, c.row, 1, 1) : QVTReportTableCellRangeEmpty);
    }
    // On the name, the single proposed cell grows to all seven columns of the row, matching the
    // click, which lists the whole range and not one month.
    EXPECT_EQ(data->reportTableActiveCellRangeForProposedRange(first, QVTReportTableCellRangeMake(0, 5, 1, 1)),
              QVTReportTableCellRangeMake(0, 5, 7, 1));

    struct Click
    {
        int table;
        quint64 column, row;
        QDateTime from, to;
        int lineItems;
        qint32 displayStyle;
    };
    const QDateTime june = midnight(2021, 6, 1);
    // Dining has -60 and -6 in June and -7 on 1 July: two line items for the June column, three
    // for the whole range. The Total column of the last table reaches back to the start of the
    // range as well.
    for (const Click &c : {Click{0, 6, 5, june, midnight(2021, 7, 1), 2, 1},             // June only
                           Click{0, 0, 5, parameters.start, parameters.end, 3, 1},        // the name: the range
                           Click{2, 2, 5, parameters.start, parameters.end, 3, 1},        // "Total"
                           Click{0, 6, 7, june, midnight(2021, 7, 1), 1, 1},              // uncategorized
                           Click{0, 0, 6, parameters.start, parameters.end, 1, 1}}) {     // Food's own only
        SCOPED_TRACE(std::to_string(c.table) + "/" + std::to_string(c.column) + "/" + std::to_string(c.row));
        QVTReportTable &table = *made[size_t(c.table)];
        data->reportTableDidClickOnActiveColumn(table, c.column, c.row, nullptr);
        auto *list = dynamic_cast<QVTExpenseTableReportLineItemSubreportData *>(coordinator.dataSource());
        ASSERT_TRUE(list);
        EXPECT_EQ(list->startDate(), c.from);
        EXPECT_EQ(list->endDate(), c.to);
        EXPECT_EQ(list->lineItems().size(), c.lineItems);
        EXPECT_EQ(list->displayStyle(), c.displayStyle);
        // The list is titled with the name in the clicked row, so "Food - Other" stays distinct
        // from Food.
        EXPECT_EQ(list->tableTitle(), data->reportTableValueForColumn(table, 0, c.row));
        ASSERT_TRUE(coordinator.canGoBack());
        // Returns to the table before the next click. Without it the lists would pile up, and the
        // last check of the test would find one to go back to.
        coordinator.goBack();
    }
    // The parent's summary row does nothing.
    data->reportTableDidClickOnActiveColumn(first, 2, 4, nullptr);
    EXPECT_FALSE(coordinator.canGoBack());
}

TEST_F(ExpenseTimelineTest, PageBreaksKeepChildRowsWithTheirParent)
{
    QVTCategory *food = category(QStringLiteral("Food"));
    QList<QVTAccount *> destinations{food};
    for (int i = 0; i < 9; ++i) {
        QVTCategory *child = category(QStringLiteral("Food:C%1").arg(i));
        destinations.append(child);
        // Every child needs an amount, because a category with a zero sum gets no row and the
        // numbers below would shift. Food has no line items of its own, so no "Food - Other" row
        // follows the nine children.
        book(checking, dayAt(2021, 1, 2 + i), "-1", child);
    }
    parameters.destinations = destinations;
    auto data = loaded();
    QVTReportCoordinator coordinator;
    auto made = tables(*data, coordinator, 1);
    ASSERT_TRUE(made[0]);
    // Rows: 0 Income, 1 Income Total, 2 Expenses, 3 Food, 4..12 children, 13 Expenses Total, 14 TOTAL.
    struct Case
    {
        quint64 first, count, answer;
    };
    // The second case shows the rule at work: the break moves back from among the children to Food
    // in row 3, so the parent is not cut off from them. Where the rows looked at are all children,
    // there is no parent to move to and the break stays put.
    for (const Case &c : {Case{0, 10, 9},  // rows 8 down to 4 are all children
                          Case{0, 7, 3},   // from row 1, five rows: 5, 4, then Food
                          Case{5, 4, 9},   // rows 8 down to 5 are all children
                          Case{10, 5, 14}, // the last row that fits is not a child
                          Case{12, 2, 13}}) {
        SCOPED_TRACE(std::to_string(c.first) + "+" + std::to_string(c.count));
        EXPECT_EQ(data->reportTableRegionBreakRowForRowIndex(*made[0], c.first, c.count), c.answer);
    }
}

TEST_F(ExpenseTimelineTest, MissingRatesAreCollectedAndNamedInTheDescription)
{
    // Holds euros while the report counts in dollars, and the test enters no rate between the two.
    QVTPrimaryAccount *euros = account(QStringLiteral("Euro Checking"), 0, eur);
    QVTCategory *food = category(QStringLiteral("Food"));
    parameters.sources = {checking, euros};
    parameters.destinations = {food};
    book(euros, dayAt(2021, 1, 5), "-10", food);
    book(checking, dayAt(2021, 1, 6), "-5", food);
    auto data = loaded();
    EXPECT_EQ(data->categoryInfos().back().convertedValuesSum(), D("-15")); // counted at 1
    // The pair is directed: from the account's currency to the report's, the order in which the
    // description names it.
    EXPECT_TRUE(data->missingExchangeRates().contains(QStringLiteral("EUR"), QStringLiteral("USD")));
    QVTReportCoordinator coordinator;
    // Requested after the load, because the missing rates become known only while the amounts are
    // converted.
    auto description = std::dynamic_pointer_cast<QVTReportText>(
        data->reportCoordinatorNewReportObjectForId(coordinator, QStringLiteral("report_description")));
    ASSERT_TRUE(description);
    EXPECT_TRUE(description->textStorage().string().contains(
        QStringLiteral("Some amounts were converted without an exchange rate (EUR/USD).")))
        << description->textStorage().string().toStdString();
}

// With no category selected, the uncategorized line items alone fill the report. The Uncategorized
// row under Income stays although it is zero in all three months, unlike a category with a zero
// sum, which is left out by default.
TEST_F(ExpenseTimelineTest, UncategorizedAloneStillHasItsAmounts)
{
    parameters.destinations = {};
    parameters.uncategorized = true;
    book(checking, dayAt(2021, 2, 5), "-42", nullptr);
    auto data = loaded();
    EXPECT_EQ(summaries(data->categoryInfos()),
              (std::vector<RowSummary>{
                  {"Income", 2, {}},
                  {"Uncategorized", 0, {"0", "0", "0"}},
                  {"Income Total", 3, {"0", "0", "0"}},
                  {"Expenses", 2, {}},
                  {"Uncategorized", 0, {"0", "-42", "0"}},
                  {"Expenses Total", 3, {"0", "-42", "0"}},
                  {"TOTAL", 4, {"0", "-42", "0"}},
              }));
}

TEST_F(ExpenseTimelineTest, InvalidationDropsTheRowsAndTheWaitingLoaderHearsTheNextLoad)
{
    QVTCategory *food = category(QStringLiteral("Food"));
    parameters.destinations = {food};
    book(checking, dayAt(2021, 1, 5), "-10", food);
    // Built by hand, because loaded() would wait for the load to finish and the invalidation has
    // to come before that.
    auto data = std::make_shared<QVTExpenseTableReportData>();
    data->setDataSource(&parameters);
    CountingLoader loader;
    // False means that the load is still pending. The event loop is not turned before the next
    // line, so the invalidation meets a request that has not been answered.
    ASSERT_FALSE(data->reportCoordinatorLoaderLoadDataForReport(loader, QString()));
    data->reportCoordinatorLoaderInvalidateDataForReport(loader, QString());
    EXPECT_TRUE(data->categoryInfos().isEmpty());
    // Booked after the invalidation, so the final sum shows which load supplied the rows: -15 with
    // this line item, -10 from the load that was dropped.
    book(checking, dayAt(2021, 1, 6), "-5", food);
    CountingLoader second;
    ASSERT_FALSE(data->reportCoordinatorLoaderLoadDataForReport(second, QString()));
    waitFor(second);
    // The first loader never asks again, yet it must hear of the second loader's load. Exactly one
    // notice each also rules out a late one from the dropped load up to this point.
    waitFor(loader);
    EXPECT_EQ(loader.notices, 1);
    EXPECT_EQ(second.notices, 1);
    EXPECT_EQ(data->categoryInfos().back().convertedValuesSum(), D("-15"));
}

} // namespace
