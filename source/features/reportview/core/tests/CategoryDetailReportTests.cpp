/*
 * Checks the category detail report by booking transactions on a checking account, loading the
 * report through the event loop and comparing its rows with expected ones. The fixture hands its
 * parameters to new report data on each load, waits for the loader's notice and flattens the rows
 * into title, type and amount. Two tests compare those flattened lists, covering nesting, totals
 * and uncategorized money. The other two address table cells by column and row, so they depend on
 * the row order noted beside them. Bookings and parameters have to be in place before the load
 * that is meant to show them.
 */
#include <gtest/gtest.h>

#include "CheckingReportTest.h"

#include "QVTCategoryDetailReportData.h"
#include "QVTExpenseTableReportData.h"
#include "QVTLineItemTableData.h"
#include "QVTReportCoordinator.h"
#include "QVTReportStyle.h"
#include "QVTReportTable.h"

#include "base/QVTFNumberFormatter.h"
#include "defaults/UserDefaults.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "reports/QVTReportDataSources.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTemporaryDir>

namespace CategoryDetailTests {

// Answers the report's questions from fields which the tests change between loads. Accounts and
// currency are borrowed pointers. Lines without a category stay out until a test sets
// `uncategorized`.
class DetailParameters : public QVTCategoryDetailReportDataDataSource
{
public:
    QList<QVTPrimaryAccount *> sources;
    QList<QVTAccount *> destinations;
    QVTCurrency *currency = nullptr;
    QDateTime start;
    QDateTime end;
    bool uncategorized = false;

    QList<QVTPrimaryAccount *> sourceAccountsForCategoryDetailReport(QVTReportAsker) override { return sources; }
    QList<QVTAccount *> destinationAccountsForCategoryDetailReport(QVTReportAsker) override { return destinations; }
    QVTCurrency *currencyForCategoryDetailReport(QVTReportAsker) override { return currency; }
    QDateTime startDateForCategoryDetailReport(QVTReportAsker) override { return start; }
    QDateTime endDateForCategoryDetailReport(QVTReportAsker) override { return end; }
    bool includeUncategorizedLineItemsForExpenseTableReport(QVTReportAsker) override { return uncategorized; }
};

class Loader : public QVTReportCoordinatorDataLoading
{
public:
    void doneLoadingReportDataForDataSource(QVTReportCoordinatorDataSource &) override { ++notices; }
    int notices = 0;
};

// A report row cut down to what the tests compare. In the expected lists, type 7 is a section
// heading, 0 a category heading, 1 a subcategory heading, 2 a transaction, 5 a subcategory total,
// 4 a category total, and 6 a section total or the grand total. The amount is kept as text, so a
// mismatch prints readably.
struct Line
{
    std::string title;
    int type;
    std::string amount;
    friend bool operator==(const Line &, const Line &) = default;
    // GoogleTest finds this by argument-dependent lookup and prints a differing row as, for
    // example, Salary/0=1000 rather than as raw bytes.
    friend void PrintTo(const Line &l, std::ostream *os) { *os << l.title << "/" << l.type << "=" << l.amount; }
};

class CategoryDetailReportTest : public CheckingReportTest<DetailParameters>
{
protected:
    void SetUp() override
    {
        CheckingReportTest::SetUp();
        // The whole of 2021 in the system's time zone, with the end at the first instant of 2022.
        parameters.start = QDateTime(QDate(2021, 1, 1), QTime(0, 0), QTimeZone::systemTimeZone());
        parameters.end = QDateTime(QDate(2022, 1, 1), QTime(0, 0), QTimeZone::systemTimeZone());
        // Done before any test body runs, since the nesting test writes a setting to the standard
        // user defaults.
        useOwnUserDefaults();
    }

    // Loads new report data and returns it ready to read. A first answer of false means a notice
    // will come, so the event loop turns until then or for at most a minute. The second request
    // must answer true; if it doesn't, the test is marked as failed but still gets the data.
    // Changes to the book or the parameters need another call to be seen in new data. The data
    // keeps the address of `parameters`, so it must not outlive the fixture.
    std::unique_ptr<QVTCategoryDetailReportData> loaded()
    {
        auto data = std::make_unique<QVTCategoryDetailReportData>();
        data->setDataSource(&parameters);
        Loader loader;
        if (!data->reportCoordinatorLoaderLoadDataForReport(loader, QString())) {
            QDeadlineTimer deadline(60000);
            while (loader.notices < 1 && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        EXPECT_TRUE(data->reportCoordinatorLoaderLoadDataForReport(loader, QString()));
        return data;
    }

    // Titles of transaction rows are their payees.
    static std::vector<Line> lines(const QVTCategoryDetailReportData &data)
    {
        std::vector<Line> made;
        for (const auto &row : data.categoryInfos())
            made.push_back({(row.rowType == 2 ? row.payee : row.title).toStdString(), row.rowType,
                            row.amount.toString().toStdString()});
        return made;
    }

    // Books on the checking account and titles the transaction with the payee. The amount is
    // signed as the account sees it: "-20" is spending, "25" is money coming in. A null `to`
    // leaves the line uncategorized.
    QVTLineItem *bookPaid(const QDateTime &date, const char *amount, QVTAccount *to, const char *payee)
    {
        QVTLineItem *line = book(checking, date, amount, to);
        line->transaction()->setTitle(QString::fromUtf8(payee));
        return line;
    }


};

TEST_F(CategoryDetailReportTest, SectionsNestSubcategoriesUnderTheirParentWithTotals)
{
    QVTCategory *food = category(QStringLiteral("Food"));
    QVTCategory *dining = category(QStringLiteral("Food:Dining"));
    QVTCategory *fuel = category(QStringLiteral("Auto:Fuel")); // its parent is not selected
    QVTCategory *salary = category(QStringLiteral("Salary"), false);
    QVTCategory *gifts = category(QStringLiteral("Gifts")); // a refund larger than the spending
    parameters.destinations = {fuel, food, dining, gifts, salary};
    bookPaid(dayAt(2021, 2, 1), "-20", food, "Market");
    bookPaid(dayAt(2021, 2, 2), "-35", dining, "Bistro");
    bookPaid(dayAt(2021, 2, 3), "-40", fuel, "Station");
    bookPaid(dayAt(2021, 2, 4), "-15", gifts, "Shop");
    // The refund outweighs the purchase: -15 + 25 = 10. The positive sum is what puts Gifts under
    // Income in the first load.
    bookPaid(dayAt(2021, 2, 5), "25", gifts, "Shop refund");
    bookPaid(dayAt(2021, 2, 6), "1000", salary, "Employer");
    auto data = loaded();
    // The totals build up from the bookings: Gifts 10 and Salary 1000 make an income of 1010; Food
    // is -20 - 35 = -55, and with Auto:Fuel at -40 the expenses are -95; 1010 - 95 leaves 915.
    // Money booked on Food itself appears under "Food - Other", because Food also has a
    // subcategory in the report.
    EXPECT_EQ(lines(*data), (std::vector<Line>{
                                {"Income", 7, "0"},
                                {"Gifts", 0, "10"},
                                {"Shop", 2, "-15"},
                                {"Shop refund", 2, "25"},
                                {"Total Gifts", 4, "10"},
                                {"Salary", 0, "1000"},
                                {"Employer", 2, "1000"},
                                {"Total Salary", 4, "1000"},
                                {"Total Income", 6, "1010"},
                                {"Expenses", 7, "0"},
                                {"Auto:Fuel", 1, "-40"}, // a subcategory alone: its sub-heading and two totals
                                {"Station", 2, "-40"},
                                {"Total Auto:Fuel", 5, "-40"},
                                {"Total Auto:Fuel", 4, "-40"},
                                {"Food", 0, "-55"},
                                {"Food:Dining", 1, "-35"},
                                {"Bistro", 2, "-35"},
                                {"Total Food:Dining", 5, "-35"},
                                {"Food - Other", 1, "-20"},
                                {"Market", 2, "-20"},
                                {"Total Food - Other", 5, "-20"},
                                {"Total Food", 4, "-55"},
                                {"Total Expenses", 6, "-95"},
                                {"TOTAL INCOME & EXPENSES", 6, "915"},
                            }));

    // By the debit flag the refunded category stays with the expenses.
    mirvo::UserDefaults::standardUserDefaults().setBool(
        true, QString::fromLatin1(QVTCategoryDetailReportCategoryLocationBasedOnType));
    auto byType = loaded();
    const auto rows = lines(*byType);
    // The search matches title, type and amount together, so the sum of 10 must be unchanged while
    // its place moves. Were the Expenses heading missing, its iterator would be the end, which is
    // not before `gift`, and the check would fail as well.
    const auto gift = std::find(rows.begin(), rows.end(), Line{"Gifts", 0, "10"});
    const auto expenses = std::find(rows.begin(), rows.end(), Line{"Expenses", 7, "0"});
    EXPECT_TRUE(gift != rows.end() && expenses < gift);
}

TEST_F(CategoryDetailReportTest, UncategorizedSidesAndAnEmptyReport)
{
    // With nothing selected the section headings and totals still appear, each at zero.
    parameters.destinations = {};
    auto empty = loaded();
    EXPECT_EQ(lines(*empty), (std::vector<Line>{{"Income", 7, "0"},
                                                {"Total Income", 6, "0"},
                                                {"Expenses", 7, "0"},
                                                {"Total Expenses", 6, "0"},
                                                {"TOTAL INCOME & EXPENSES", 6, "0"}}));
    parameters.uncategorized = true;
    // Neither booking has a category, so the sign picks the section: -12 goes to the expenses and
    // 30 to the income, and the grand total is 30 - 12 = 18.
    bookPaid(dayAt(2021, 3, 1), "-12", nullptr, "Cash");
    bookPaid(dayAt(2021, 3, 2), "30", nullptr, "Found");
    auto data = loaded();
    EXPECT_EQ(lines(*data), (std::vector<Line>{{"Income", 7, "0"},
                                               {"Uncategorized Income", 0, "30"},
                                               {"Found", 2, "30"},
                                               {"Total Uncategorized", 4, "30"},
                                               {"Total Income", 6, "30"},
                                               {"Expenses", 7, "0"},
                                               {"Uncategorized Expenses", 0, "-12"},
                                               {"Cash", 2, "-12"},
                                               {"Total Uncategorized", 4, "-12"},
                                               {"Total Expenses", 6, "-12"},
                                               {"TOTAL INCOME & EXPENSES", 6, "18"}}));
}

TEST_F(CategoryDetailReportTest, CellsShowBothCurrenciesNoteAndMemoAndTheRowLooks)
{
    QVTCategory *travel = category(QStringLiteral("Travel"));
    parameters.destinations = {travel};
    QVTPrimaryAccount *euros = account(QStringLiteral("Euro Card"), 0, eur);
    parameters.sources = {checking, euros};
    // Booked before the taxi ride but dated a day after it. The rows checked below follow the
    // dates, with Taxi in row 4 and Hotel in row 5.
    QVTLineItem *abroad = book(euros, dayAt(2021, 5, 2), "-50", travel);
    abroad->transaction()->setTitle(QStringLiteral("Hotel"));
    QVTLineItem *home = bookPaid(dayAt(2021, 5, 1), "-10", travel, "Taxi");
    home->transaction()->setNote(QStringLiteral("airport"));
    home->transaction()->setCheckNumber(1042);
    // The memo goes on the transaction's second line item while the note belongs to the
    // transaction; the report joins the two in one cell, as "airport - late flight".
    home->transaction()->orderedLineItems().at(1)->setMemo(QStringLiteral("late flight"));
    auto data = loaded();
    QVTReportCoordinator coordinator;
    auto table = std::dynamic_pointer_cast<QVTReportTable>(
        data->reportCoordinatorNewReportObjectForId(coordinator, QStringLiteral("category_detail")));
    ASSERT_TRUE(table);
    // The table takes the coordinator's style, the same one that the background colour is compared
    // with further down.
    table->setReportStyle(coordinator.reportStyle());
    // Rows: 0 Income, 1 Total Income, 2 Expenses, 3 Travel, 4 Taxi, 5 Hotel, 6 Total Travel, ...
    ASSERT_EQ(data->reportTableValueForColumn(*table, 3, 4), QStringLiteral("Taxi"));
    EXPECT_EQ(data->reportTableValueForColumn(*table, 1, 4), QStringLiteral("Checking"));
    EXPECT_EQ(data->reportTableValueForColumn(*table, 2, 4), QStringLiteral("1042"));
    EXPECT_EQ(data->reportTableValueForColumn(*table, 4, 4), QStringLiteral("airport - late flight"));
    EXPECT_EQ(data->reportTableValueForColumn(*table, 5, 4), QStringLiteral("Travel"));
    EXPECT_EQ(data->reportTableValueForColumn(*table, 6, 4), money("-10"));
    // No rate from EUR to USD is known, so -50 euros count as -50 in the report's currency. The
    // cell shows that figure followed by the amount in euros, and the missing pair is recorded, as
    // checked below.
    EXPECT_EQ(data->reportTableValueForColumn(*table, 6, 5),
              money("-50") + QStringLiteral(" | ") + eur->currencyFormatter().stringFromNumber(D("-50")));
    EXPECT_EQ(data->reportTableValueForColumn(*table, 0, 6), QStringLiteral("Total Travel"));
    EXPECT_TRUE(data->missingExchangeRates().contains(QStringLiteral("EUR"), QStringLiteral("USD")));

    // The expected look of one row: how many columns its first cell spans, the indentation in the
    // first and the amount column, the thickness of its line, and whether it can be clicked.
    struct Look
    {
        quint64 row;
        quint64 extent;
        double indentDate, indentAmount, lineAbove;
        bool active;
    };
    // Headings span all 7 columns. The transaction in row 4 keeps its cells apart and is the only
    // active row here. The total in row 6 spans 6 columns, which leaves the last one free for its
    // amount.
    for (const Look &l : {Look{2, 7, 2, 2, 1, false}, Look{3, 7, 2, 2, 1, false}, Look{4, 1, 10, 25, 2, true},
                          Look{6, 6, 2, 2, 1, false}}) {
        SCOPED_TRACE(l.row);
        EXPECT_EQ(data->reportTableColumnExtentOfColumn(*table, 0, l.row), l.extent);
        EXPECT_EQ(data->reportTableIndentationForColumn(*table, 0, l.row), l.indentDate);
        EXPECT_EQ(data->reportTableIndentationForColumn(*table, 6, l.row), l.indentAmount);
        EXPECT_EQ(data->reportTableLineThicknessForRow(*table, l.row), l.lineAbove);
        // Proposes the single cell in column 3. On a transaction row the answer widens to the full
        // 7 columns, so the row reacts as a whole; on headings and totals it is empty.
        EXPECT_EQ(data->reportTableActiveCellRangeForProposedRange(*table, QVTReportTableCellRangeMake(3, l.row, 1, 1)),
                  l.active ? QVTReportTableCellRangeMake(0, l.row, 7, 1) : QVTReportTableCellRangeEmpty);
    }
    EXPECT_EQ(data->reportTableWidthOfColumn(*table, 0, 600), 100);
    EXPECT_EQ(data->reportTableWidthOfColumn(*table, 2, 600), 70);
    EXPECT_EQ(data->reportTableWidthOfColumn(*table, 3, 600), 1.0);
    EXPECT_EQ(data->reportTableCellBackgroundColorForColumn(*table, 0, 6),
              coordinator.reportStyle()->reportTableSubtotalRowBackgroundColor());
    EXPECT_EQ(data->reportTableHeaderValueForColumn(*table, 2), QStringLiteral("Num."));
}

TEST_F(CategoryDetailReportTest, AForecastTransactionIsExplainedAPostedOneShown)
{
    QVTCategory *rent = category(QStringLiteral("Rent"));
    parameters.destinations = {rent};
    QVTLineItem *posted = bookPaid(dayAt(2021, 4, 1), "-700", rent, "Landlord");
    mirvo::Error error;
    // The save between the two bookings is what tells them apart: the first is in the saved book,
    // the second exists only as an unsaved change. Saving after both would remove the difference
    // under test.
    ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    bookPaid(dayAt(2021, 5, 1), "-700", rent, "Landlord later"); // only in the scratch pad
    auto data = loaded();
    QStringList clicks;
    // The handlers are set for the class, not for one report, and they capture this test's locals
    // by reference. They have to be cleared before those locals go out of scope.
    QVTLineItemTableData::setClickHandlers(
        {[&](QObject *) { clicks << QStringLiteral("notice"); },
         [&](QVTLineItem *lineItem, QObject *) {
             // A row stands for the category's side of the transaction, so the click must pass the
             // second line item; any other one is recorded as "other".
             clicks << (lineItem == posted->transaction()->orderedLineItems().at(1) ? QStringLiteral("posted")
                                                                                     : QStringLiteral("other"));
         }});
    QVTReportTable table(QStringLiteral("category_detail"));
    // Rows: 0 Income, 1 Total Income, 2 Expenses, 3 Rent, 4 Landlord, 5 Landlord later.
    data->reportTableDidClickOnActiveColumn(table, 0, 4, nullptr);
    // Another column than in the click before, as a click counts for the whole row. The
    // transaction is not yet saved, so the notice is expected instead of the line item.
    data->reportTableDidClickOnActiveColumn(table, 3, 5, nullptr);
    data->reportTableDidClickOnActiveColumn(table, 0, 3, nullptr); // a heading
    QVTLineItemTableData::setClickHandlers({});
    // Exactly two entries: the click on the heading must add none.
    EXPECT_EQ(clicks, (QStringList{QStringLiteral("posted"), QStringLiteral("notice")}));
}

} // namespace CategoryDetailTests
