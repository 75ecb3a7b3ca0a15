// The income and expense report on real documents: slices and their roll-up,
// "Other" and "Uncategorized", bars per period with their labels, the embedded
// table, loading through the event loop, and the details a click opens.
#include "LedgerTestSupport.h"

#include "QVTExpenseReportData.h"
#include "QVTExpenseReportLineItemSubreportData.h"
#include "QVTExpenseReportSubreportData.h"
#include "QVTExpenseTableReportData.h"
#include "QVTReportBarChart.h"
#include "QVTReportCoordinator.h"
#include "QVTReportDataTypes.h"
#include "QVTReportLayout.h"
#include "QVTReportPieChart.h"
#include "QVTReportTable.h"
#include "QVTReportText.h"

#include "QVTReportStyle.h"

#include "defaults/UserDefaults.h"
#include "primary/QVTAccountsPackage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

namespace {

// The parameters a report definition would answer, set by each test.
class Parameters : public QVTExpenseReportDataSource
{
public:
    // Public and read anew at each question, so a test can change them between two reports, and
    // some answers even change after a load.
    QList<QVTPrimaryAccount *> sources;
    QList<QVTAccount *> destinations;
    bool uncategorized = true;
    QVTCurrency *currency = nullptr;
    QVTCategory *root = nullptr;
    QDateTime start;
    QDateTime end;
    QString title = QStringLiteral("Spending");

    QList<QVTPrimaryAccount *> sourceAccountsForExpenseReport(QVTReportAsker) override { return sources; }
    QList<QVTAccount *> destinationAccountsForExpenseReport(QVTReportAsker) override { return destinations; }
    bool includeUncategorizedLineItemsExpenseReport(QVTReportAsker) override { return uncategorized; }
    QVTCurrency *currencyForExpenseReport(QVTReportAsker) override { return currency; }
    // Fixed to UTC, as are the dates from midnight(), so that month limits do not shift with the
    // time zone of the machine.
    mirvo::Calendar calendarForExpenseReport(QVTReportAsker) override { return mirvo::Calendar(QTimeZone::utc()); }
    QVTCategory *rootCategoryForExpenseReport(QVTReportAsker) override { return root; }
    QDateTime startDateForExpenseReport(QVTReportAsker) override { return start; }
    QDateTime endDateForExpenseReport(QVTReportAsker) override { return end; }
    QString titleForExpenseReport(QVTReportAsker) override { return title; }
    QVTFCalendarIntervalType durationIntervalForExpenseReport(QVTReportAsker) override
    {
        // The bars do not have to follow this: a range from mid January to 1 April is still split
        // into three months.
        return QVTFCalendarIntervalYear;
    }
    quint64 durationIntervalCountForExpenseReport(QVTReportAsker) override { return 1; }
};

// Stands in for the report view. A loader waits for a notice after it was told false, and the
// tests check that it hears exactly once.
class CountingLoader : public QVTReportCoordinatorDataLoading
{
public:
    void doneLoadingReportDataForDataSource(QVTReportCoordinatorDataSource &) override { ++notices; }
    int notices = 0;
};

// Period limits, in the time zone of the calendar the parameters answer.
QDateTime midnight(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0), QTimeZone::utc());
}

// Turns the event loop until the loader has heard, or a second has passed.
void waitFor(const CountingLoader &loader, int notices = 1)
{
    QElapsedTimer timer;
    timer.start();
    // Returns at the awaited count, so a surplus notice can still be on its way; a test that rules
    // one out turns the loop once more. Running out of time is not reported here and shows in the
    // caller's checks.
    while (loader.notices < notices && timer.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A slice reduced to plain values, so that whole charts compare in one line and a failure prints
// readably. The amount is compared as text.
struct Slice
{
    std::string title;
    std::string amount;
    // As the tests use it: 0 for a category or account, 1 for "Other", 2 for "Uncategorized".
    int type;
    friend bool operator==(const Slice &, const Slice &) = default;
    // GoogleTest finds this by argument-dependent lookup and prints slices with it, for example
    // Food=140.25/0.
    friend void PrintTo(const Slice &s, std::ostream *os) { *os << s.title << "=" << s.amount << "/" << s.type; }
};

// Keeps the report's order, so comparing the result also checks how the slices are sorted.
std::vector<Slice> slices(const QVTExpenseReportData::SummaryInfos &summaries)
{
    std::vector<Slice> made;
    for (const auto &s : summaries)
        made.push_back({s.title.toStdString(), s.convertedAmount.toString().toStdString(), s.type});
    return made;
}

// One checking account and the year 2021, with the end exclusive. Tests fill in the destinations,
// then create and load a report of their own; the report keeps a pointer to the parameters.
class ExpenseReportTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        checking = account(QStringLiteral("Checking"));
        parameters.sources = {checking};
        parameters.currency = usd;
        parameters.start = midnight(2021, 1, 1);
        parameters.end = midnight(2022, 1, 1);
    }

    // Moves the amount out of one account into another, both in dollars.
    void transfer(QVTPrimaryAccount *from, const QDateTime &date, const char *amount, QVTPrimaryAccount *to)
    {
        // The sign is put in front here, so the amount must be given without one. The temporary
        // string lives until the call has returned.
        QVTLineItem *line = book(from, date, (std::string("-") + amount).c_str(), to);
        QVTTransaction *t = line->transaction();
        t->beginEditing();
        // Index 1 is the line on the receiving account. It gets the full amount at rate 1, which
        // is right because both accounts are in dollars.
        t->orderedLineItems().at(1)->setTransactionAmount(D(amount), D("1"), D(amount));
        t->endEditing();
    }

    // A full name such as "Food:Dining" names the parent too, and the tests create the parent
    // first.
    QVTCategory *category(const QString &fullName)
    {
        mirvo::Error error;
        QVTCategory *made = package->insertNewCategoryWithFullName(fullName, true, true, &error);
        // Not an ASSERT, since those need a function that returns void. On failure the test goes
        // on with a null category.
        EXPECT_TRUE(made) << error.localizedDescription().toStdString();
        return made;
    }

    // Makes a report that has not been loaded, for tests that watch the loading itself.
    std::shared_ptr<QVTExpenseReportData> makeReport()
    {
        auto data = std::make_shared<QVTExpenseReportData>();
        data->setDataSource(&parameters);
        return data;
    }

    // Loads through the event loop as the report view does.
    std::shared_ptr<QVTExpenseReportData> loadedReport()
    {
        auto data = makeReport();
        load(*data);
        return data;
    }

    // Takes the base type so that it also loads the details a click opens. It returns void because
    // ASSERT_TRUE needs that; a failure leaves this function but not the test.
    static void load(QVTReportCoordinatorDataSource &data)
    {
        CountingLoader loader;
        if (!data.reportCoordinatorLoaderLoadDataForReport(loader, QString()))
            waitFor(loader);
        // Asking again must now answer true. This catches a load that ran out of time as well as
        // one that gave notice without keeping its data.
        ASSERT_TRUE(data.reportCoordinatorLoaderLoadDataForReport(loader, QString()));
    }

    QVTPrimaryAccount *checking = nullptr;
    Parameters parameters;
};

// A chart holds ten slices at most. Ten categories fit as they are; with eleven, the nine largest
// stay and the other two are folded.
TEST_F(ExpenseReportTest, ElevenCategoriesFoldTheTwoSmallestIntoOtherTenShowAll)
{
    for (int count : {10, 11}) {
        SCOPED_TRACE(count);
        parameters.destinations.clear();
        for (int i = 1; i <= count; ++i) {
            // Both rounds share one document, so the count is part of the name. The first round's
            // categories are no longer destinations in the second, and their lines stay out of its
            // sums.
            QVTCategory *c = category(QStringLiteral("C%1-%2").arg(count).arg(i, 2, 10, QLatin1Char('0')));
            parameters.destinations.append(c);
            // Category i gets 10 times i, which makes the amounts distinct and the order by size
            // certain.
            book(checking, dayAt(2021, 3, i), QByteArray::number(-10 * i).constData(), c);
        }
        auto data = loadedReport();
        const auto &expenses = data->expenses();
        // Ten slices in both rounds: ten categories, or nine and "Other".
        ASSERT_EQ(expenses.size(), 10u);
        if (count == 10) {
            EXPECT_EQ(expenses.front().title, QStringLiteral("C10-10"));
            EXPECT_EQ(expenses.back().title, QStringLiteral("C10-01"));
            EXPECT_TRUE(data->otherExpenseSummaryInfos().empty());
        } else {
            // 9 largest (110 down to 30), then "Other" of 20 + 10 last.
            EXPECT_EQ(expenses[8].title, QStringLiteral("C11-03"));
            EXPECT_EQ(slices({expenses.back()}), (std::vector<Slice>{{"Other", "30", 1}}));
            EXPECT_EQ(data->otherExpenseSummaryInfos().size(), 2u);
        }
        // The folded categories still count in the total: 10 x (1 + ... + 10) = 550, and 660 with
        // the eleventh.
        EXPECT_EQ(data->expensesSummary(), D(count == 10 ? "550" : "660"));
        EXPECT_TRUE(data->incomes().empty());
    }
}

// A reported child is added to its reported parent, 100 + 40.25 = 140.25 for Food. Gifts nets to
// -15 + 65 = 50 and moves to the incomes.
TEST_F(ExpenseReportTest, SlicesRollUpReportedChildrenNetRefundsAndKeepUncategorizedApart)
{
    QVTCategory *food = category(QStringLiteral("Food"));
    QVTCategory *dining = category(QStringLiteral("Food:Dining"));
    QVTCategory *auto_ = category(QStringLiteral("Auto"));
    QVTCategory *fuel = category(QStringLiteral("Auto:Fuel"));
    QVTCategory *gifts = category(QStringLiteral("Gifts"));
    QVTPrimaryAccount *savings = account(QStringLiteral("Savings"));
    QVTPrimaryAccount *card = account(QStringLiteral("Card"));
    book(checking, dayAt(2021, 2, 1), "-100", food);
    book(checking, dayAt(2021, 2, 2), "-40.25", dining);
    book(checking, dayAt(2021, 2, 3), "-30", fuel);       // Auto itself is not reported
    book(checking, dayAt(2021, 2, 4), "-20", auto_);
    book(checking, dayAt(2021, 2, 5), "-15", gifts);
    book(checking, dayAt(2021, 2, 6), "65", gifts);       // refunds exceed the spending
    book(checking, dayAt(2021, 2, 7), "-12", nullptr);    // uncategorized both ways, never netted
    book(checking, dayAt(2021, 2, 8), "5", nullptr);
    transfer(checking, dayAt(2021, 2, 9), "300", savings); // a source account among the destinations
    transfer(checking, dayAt(2021, 2, 10), "70", card);    // to an account outside the report
    book(checking, dayAt(2022, 1, 1), "-999", food);      // after the end
    // With savings as a source too, the transfer of 300 stays inside the report and gives no
    // slice, although savings is also a destination. The card is no source, so its 70 counts as an
    // expense.
    parameters.sources = {checking, savings};
    parameters.destinations = {food, dining, fuel, gifts, savings, card};

    auto data = loadedReport();
    // Fuel stands alone under its full name because its parent is not a destination, and the 20
    // booked on Auto itself appears nowhere.
    EXPECT_EQ(slices(data->expenses()), (std::vector<Slice>{{"Food", "140.25", 0},
                                                            {"Card", "70", 0},
                                                            {"Auto:Fuel", "30", 0},
                                                            {"Uncategorized", "12", 2}}));
    EXPECT_EQ(slices(data->incomes()), (std::vector<Slice>{{"Gifts", "50", 0}, {"Uncategorized", "5", 2}}));

    // Switching it off takes the uncategorized slice from both sides: four expenses become three
    // and two incomes become one.
    parameters.uncategorized = false;
    auto without = loadedReport();
    EXPECT_EQ(without->expenses().size(), 3u);
    EXPECT_EQ(without->incomes().size(), 1u);
}

// The range from 15 January to 1 April gives three monthly periods, the first cut short by the
// start.
TEST_F(ExpenseReportTest, BarsPerPeriodWithPartialLabelsAndNoBarChartForOnePeriod)
{
    QVTCategory *food = category(QStringLiteral("Food"));
    QVTCategory *salary = category(QStringLiteral("Salary"));
    parameters.destinations = {food, salary};
    parameters.start = midnight(2021, 1, 15);
    parameters.end = midnight(2021, 4, 1);
    book(checking, dayAt(2021, 1, 10), "-1000", food); // before the start
    book(checking, dayAt(2021, 1, 20), "-25", food);
    // The last hour of January and the first of February lie on either side of a period limit, so
    // a shift of one hour would move an amount to the wrong bar.
    book(checking, dayAt(2021, 1, 31, 23), "2000", salary);
    book(checking, dayAt(2021, 2, 1, 0), "-10", food);
    book(checking, dayAt(2021, 3, 31), "-5.5", food);
    book(checking, dayAt(2021, 3, 31), "1.5", food); // a refund nets within the period

    auto data = loadedReport();
    ASSERT_EQ(data->bestIntervalType(), QVTFCalendarIntervalMonth);
    ASSERT_EQ(data->bestIntervalCount(), 3u);
    // Amounts over time keep their sign, so expenses are negative here while the slices show them
    // as positive. March is -5.5 + 1.5 = -4.
    EXPECT_EQ(data->expensesThroughTime(), (std::vector<mirvo::Decimal>{D("-25"), D("-10"), D("-4")}));
    // A period without income still has its zero; both lists need one entry per period to share
    // the groups of the chart.
    EXPECT_EQ(data->incomesThroughTime(), (std::vector<mirvo::Decimal>{D("2000"), D("0"), D("0")}));

    QVTReportCoordinator coordinator;
    auto bars = std::dynamic_pointer_cast<QVTReportBarChart>(
        data->reportCoordinatorNewReportObjectForId(coordinator, QStringLiteral("bar_chart")));
    ASSERT_TRUE(bars);
    EXPECT_EQ(data->reportBarChartGroupCount(*bars), 3u);
    EXPECT_EQ(data->reportBarChartLabelForGroup(*bars, 0), QStringLiteral("January\n(partial)"));
    EXPECT_EQ(data->reportBarChartLabelForGroup(*bars, 2), QStringLiteral("March"));
    // The first index picks the series, 0 for expenses and 1 for incomes; the second picks the
    // period.
    EXPECT_DOUBLE_EQ(data->reportBarChartValueForItem(*bars, 0, 0), -25.0);
    EXPECT_DOUBLE_EQ(data->reportBarChartValueForItem(*bars, 1, 0), 2000.0);
    const QVTReportAxis axis = data->reportBarChartAxisWithRequestedStepCount(*bars, 9);
    // Only the enclosing of the smallest and largest value is checked, as the exact ends depend on
    // how the axis rounds its steps.
    EXPECT_LE(axis.axisMin(), -25.0);
    EXPECT_GE(axis.axisMax(), 2000.0);
    EXPECT_EQ(data->reportBarChartSelectionTypeForItem(*bars, 0, 1), 2);
    EXPECT_EQ(data->reportBarChartSelectionTypeForItem(*bars, QVTReportNotFound, 1), 0);

    // A range of one period: pies, table and texts, no bars.
    parameters.start = midnight(2021, 2, 1);
    parameters.end = midnight(2021, 2, 2);
    auto month = loadedReport();
    ASSERT_EQ(month->bestIntervalCount(), 1u);
    // The bar chart is refused with a null pointer when there is just one period, while the other
    // objects are still made.
    EXPECT_FALSE(month->reportCoordinatorNewReportObjectForId(coordinator, QStringLiteral("bar_chart")));
    for (const char *id : {"expense_pie_chart", "income_pie_chart", "expense_table_0", "report_title",
                           "report_description"})
        EXPECT_TRUE(month->reportCoordinatorNewReportObjectForId(coordinator, QString::fromLatin1(id))) << id;
    EXPECT_FALSE(month->reportCoordinatorNewReportObjectForId(coordinator, QStringLiteral("expense_table_1")));
}

// The end, 1 January 2022, is exclusive, so the text must name 31 December 2021. The checks look
// for fragments because the date format follows the locale; "/22" covers a year of two digits.
TEST_F(ExpenseReportTest, TextsNameTheLastDayAndTheTitleOrUntitled)
{
    QVTReportCoordinator coordinator;
    auto data = loadedReport();
    auto description = std::dynamic_pointer_cast<QVTReportText>(
        data->reportCoordinatorNewReportObjectForId(coordinator, QStringLiteral("report_description")));
    ASSERT_TRUE(description);
    const QString text = description->textStorage().string();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Summary Between "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("31"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("2022"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("/22"))) << text.toStdString();

    // The title is asked for when the text object is made, so the change shows without another
    // load.
    parameters.title = QString();
    auto title = std::dynamic_pointer_cast<QVTReportText>(
        data->reportCoordinatorNewReportObjectForId(coordinator, QStringLiteral("report_title")));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->textStorage().string(), QStringLiteral("Untitled - Income & Expense Report"));
}

// The table is loaded along with the report and lists incomes, expenses and the net total: 1500 -
// 80.10 - 9.90 = 1410.
TEST_F(ExpenseReportTest, EmbeddedTableListsCategoryTotalsAndTheNetTotal)
{
    QVTCategory *food = category(QStringLiteral("Food"));
    QVTCategory *salary = category(QStringLiteral("Salary"));
    parameters.destinations = {food, salary};
    book(checking, dayAt(2021, 5, 1), "-80.10", food);
    book(checking, dayAt(2021, 5, 2), "1500", salary);
    book(checking, dayAt(2021, 5, 3), "-9.90", nullptr);

    auto data = loadedReport();
    QVTReportCoordinator coordinator;
    auto table = std::dynamic_pointer_cast<QVTReportTable>(
        data->reportCoordinatorNewReportObjectForId(coordinator, QStringLiteral("expense_table_0")));
    ASSERT_TRUE(table);
    QVTExpenseTableReportData *totals = data->profitLossData();
    ASSERT_TRUE(totals);
    const auto &rows = totals->categoryInfos();
    QStringList titles;
    for (const auto &row : rows)
        titles.append(row.title);
    // Both sections have an "Uncategorized" row, even though no uncategorized income was booked
    // here.
    EXPECT_EQ(titles, (QStringList{"Income", "Salary", "Uncategorized", "Income Total", "Expenses", "Food",
                                   "Uncategorized", "Expenses Total", "TOTAL"}));
    EXPECT_EQ(rows[1].convertedValuesSum(), D("1500"));
    // The table keeps the sign of expenses, so its totals can simply be added up.
    EXPECT_EQ(rows[5].convertedValuesSum(), D("-80.10"));
    EXPECT_EQ(rows[6].convertedValuesSum(), D("-9.90"));
    EXPECT_EQ(rows[8].convertedValuesSum(), D("1410"));
    // The embedded form: one whole-range total per row under the host's title.
    EXPECT_EQ(totals->titleForReportTable(*table), QStringLiteral("Income & Expenses by Category"));
    // The category's title and one total, with no column per period.
    EXPECT_EQ(totals->numberOfColumnsInReportTable(*table), 2u);
    EXPECT_EQ(totals->reportTableHeaderValueForColumn(*table, 1), QStringLiteral("Total"));
    EXPECT_EQ(totals->numberOfRowsInReportTable(*table), 9u);
    EXPECT_EQ(totals->reportTableValueForColumn(*table, 0, 8), QStringLiteral("TOTAL"));
    EXPECT_FALSE(totals->reportTableValueForColumn(*table, 1, 8).isEmpty());
    // Row 9 is one past the last, and the answer is a null string.
    EXPECT_TRUE(totals->reportTableValueForColumn(*table, 0, 9).isNull());
}

TEST_F(ExpenseReportTest, CategoryColoursOnlyWhenAskedAndNeverForOtherOrUncategorized)
{
    QTemporaryDir home;
    mirvo::UserDefaults &defaults = mirvo::UserDefaults::standardUserDefaults();
    // Sends the settings to a temporary file, so that the test does not write to the user's own.
    defaults.setPersistentDomainPath(home.filePath(QStringLiteral("defaults.plist")));
    QVTCategory *food = category(QStringLiteral("Food"));
    food->setColor(QColor(10, 200, 30));
    parameters.destinations = {food};
    book(checking, dayAt(2021, 3, 1), "-50", food);
    book(checking, dayAt(2021, 3, 2), "-5", nullptr);
    auto data = loadedReport();
    QVTReportCoordinator coordinator;
    auto pie = std::dynamic_pointer_cast<QVTReportPieChart>(
        data->reportCoordinatorNewReportObjectForId(coordinator, QStringLiteral("expense_pie_chart")));
    ASSERT_TRUE(pie);
    // This pie was made by the report directly and not through the coordinator, so it is given its
    // style by hand. The expected colours below come from the same style.
    pie->setReportStyle(coordinator.reportStyle());
    const auto &style = *coordinator.reportStyle();

    defaults.setBool(false, QStringLiteral("drawCategoryBackgroundColors"));
    EXPECT_EQ(data->reportPieChartColorForSliceIndex(*pie, 0), style.liabilityColor(0));
    // The setting is read at each question: the colour changes here without a new load.
    defaults.setBool(true, QStringLiteral("drawCategoryBackgroundColors"));
    EXPECT_EQ(data->reportPieChartColorForSliceIndex(*pie, 0), QColor(10, 200, 30));
    // Slice 1 is the uncategorized one. It has no category to take a colour from and keeps the
    // style's.
    EXPECT_EQ(data->reportPieChartColorForSliceIndex(*pie, 1), style.liabilityColor(1));
    // The defaults object is shared by the whole process, so the key is removed for the tests that
    // run later.
    defaults.removeObjectForKey(QStringLiteral("drawCategoryBackgroundColors"));
    // The 14 characters are "Uncategorized" and the space after it; the rest of the legend is not
    // compared.
    EXPECT_EQ(data->reportPieChartLegendForSliceIndex(*pie, 1).left(14), QStringLiteral("Uncategorized "));
}

// Both loaders join one run, and the first, though it asks twice, is told once. The notice has to
// wait for the embedded table, whose totals must be ready by then.
TEST_F(ExpenseReportTest, TwoLoadersAreToldOnceAfterTheTableToo)
{
    QVTCategory *food = category(QStringLiteral("Food"));
    QVTCategory *rent = category(QStringLiteral("Rent"));
    parameters.destinations = {food, rent};
    book(checking, dayAt(2021, 5, 1), "-8", food);
    book(checking, dayAt(2021, 5, 1), "-800", rent);

    auto data = makeReport();
    CountingLoader first;
    CountingLoader second;
    EXPECT_FALSE(data->reportCoordinatorLoaderLoadDataForReport(first, QString()));
    EXPECT_FALSE(data->reportCoordinatorLoaderLoadDataForReport(second, QString()));
    EXPECT_FALSE(data->reportCoordinatorLoaderLoadDataForReport(first, QString()));
    waitFor(first);
    waitFor(second);
    // One more turn after both have heard, so that a repeated notice would be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(first.notices, 1);
    EXPECT_EQ(second.notices, 1);
    ASSERT_TRUE(data->profitLossData());
    // The table nets to -8 - 800 = -808, while the summary below gives the same expenses as 808.
    EXPECT_EQ(data->profitLossData()->categoryInfos().back().convertedValuesSum(), D("-808"));
    EXPECT_TRUE(data->reportCoordinatorLoaderLoadDataForReport(first, QString()));
    EXPECT_EQ(data->expensesSummary(), D("808"));
}

// Four categories make the run long enough to be interrupted after its first turn.
TEST_F(ExpenseReportTest, InvalidationMidRunDropsPartialSumsAndTheLoaderHearsAfterTheNextRun)
{
    QList<QVTCategory *> made;
    for (const char *name : {"A", "B", "C", "D"}) {
        made.append(category(QString::fromLatin1(name)));
        parameters.destinations.append(made.back());
        book(checking, dayAt(2021, 6, 1), "-10", made.back());
    }
    auto data = makeReport();
    CountingLoader loader;
    EXPECT_FALSE(data->reportCoordinatorLoaderLoadDataForReport(loader, QString()));
    QCoreApplication::processEvents(); // one or two passes, not the whole run
    data->reportCoordinatorLoaderInvalidateDataForReport(loader, QString());
    // Invalidating does not start a new run by itself: however long the loop turns, no notice
    // comes and no slice appears until somebody asks again.
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(loader.notices, 0);
    EXPECT_TRUE(data->expenses().empty());

    EXPECT_FALSE(data->reportCoordinatorLoaderLoadDataForReport(loader, QString()));
    waitFor(loader);
    // The loader has asked in both runs but hears once.
    EXPECT_EQ(loader.notices, 1);
    // Four times 10. A partial sum kept from the first run would make this larger.
    EXPECT_EQ(data->expensesSummary(), D("40"));
    EXPECT_EQ(data->profitLossData()->categoryInfos().back().convertedValuesSum(), D("-40"));
}

// Slices are addressed by their position in the chart: Rent 500 at 0, Food 10 + 20 + 30 = 60 at 1,
// Uncategorized 7 at 2.
TEST_F(ExpenseReportTest, CategorySliceOpensItsChildrenAndTheCategoryItself)
{
    QVTCategory *food = category(QStringLiteral("Food"));
    QVTCategory *dining = category(QStringLiteral("Food:Dining"));
    QVTCategory *grocery = category(QStringLiteral("Food:Grocery"));
    QVTCategory *rent = category(QStringLiteral("Rent"));
    parameters.destinations = {food, dining, grocery, rent};
    book(checking, dayAt(2021, 3, 1), "-10", food);
    book(checking, dayAt(2021, 3, 2), "-20", dining);
    book(checking, dayAt(2021, 3, 3), "-30", grocery);
    book(checking, dayAt(2021, 3, 4), "-500", rent);
    book(checking, dayAt(2021, 3, 5), "-7", nullptr);
    auto data = loadedReport();
    ASSERT_EQ(slices(data->expenses()),
              (std::vector<Slice>{{"Rent", "500", 0}, {"Food", "60", 0}, {"Uncategorized", "7", 2}}));

    auto detail = data->detailForSlice(QStringLiteral("expense_pie_chart"), 1);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->layoutName, QStringLiteral("expense_report_layout"));
    auto sub = std::dynamic_pointer_cast<QVTExpenseReportSubreportData>(detail->data);
    ASSERT_TRUE(sub);
    // The detail is a report of its own and has to be loaded like the first one.
    load(*sub);
    // Inside the detail Food stands beside its children with just its own 10, so the slices add up
    // to the 60 that was clicked.
    EXPECT_EQ(slices(sub->expenses()), (std::vector<Slice>{{"Food:Grocery", "30", 0},
                                                           {"Food:Dining", "20", 0},
                                                           {"Food", "10", 0}}));
    EXPECT_EQ(sub->reportTitle(), QStringLiteral("Spending"));
    // A slice without reported children lists its transactions.
    EXPECT_FALSE(data->canDrillDownIntoSummaryInfo(data->expenses()[0]));
    auto rentList = data->detailForSlice(QStringLiteral("expense_pie_chart"), 0);
    ASSERT_TRUE(rentList);
    EXPECT_EQ(rentList->layoutName, QStringLiteral("transactions_layout"));
    auto *rentLines = dynamic_cast<QVTExpenseReportLineItemSubreportData *>(rentList->data.get());
    ASSERT_TRUE(rentLines);
    EXPECT_EQ(rentLines->tableTitle(), QStringLiteral("Rent"));
    EXPECT_EQ(rentLines->displayStyle(), QVTLineItemTableData::CategoryStyle);
    ASSERT_EQ(rentLines->lineItems().size(), 1);
    // The listed line is the category's side of the transaction, hence 500 where checking was
    // booked with -500.
    EXPECT_EQ(rentLines->lineItems()[0]->accountAmount(), D("500"));

    auto uncategorized = data->detailForSlice(QStringLiteral("expense_pie_chart"), 2);
    ASSERT_TRUE(uncategorized);
    auto *uncategorizedLines = dynamic_cast<QVTExpenseReportLineItemSubreportData *>(uncategorized->data.get());
    ASSERT_TRUE(uncategorizedLines);
    EXPECT_EQ(uncategorizedLines->tableTitle(), QStringLiteral("Uncategorized Transactions"));
    ASSERT_EQ(uncategorizedLines->lineItems().size(), 1);
    // An uncategorized line has no account on its side, and that is how it is recognised here.
    EXPECT_EQ(uncategorizedLines->lineItems()[0]->account(), nullptr);

    // Children only on the other side: the category's list holds its own
    // line items and those of its reported children.
    book(checking, dayAt(2021, 3, 6), "45", dining);
    book(checking, dayAt(2021, 3, 7), "45", grocery);
    book(checking, dayAt(2021, 3, 8), "-90", food);
    // Dining is now at -20 + 45 = 25 and Grocery at -30 + 45 = 15, both incomes. Food's own lines
    // make -100, so its slice is still 100 - 25 - 15 = 60, but no child is left among the expenses
    // to open.
    auto netted = loadedReport();
    ASSERT_EQ(netted->expenses()[1].title, QStringLiteral("Food"));
    EXPECT_EQ(netted->expenses()[1].convertedAmount, D("60"));
    auto foodList = netted->detailForSlice(QStringLiteral("expense_pie_chart"), 1);
    ASSERT_TRUE(foodList);
    EXPECT_EQ(foodList->layoutName, QStringLiteral("transactions_layout"));
    // Two line items from each of the three categories, refunds included.
    EXPECT_EQ(dynamic_cast<QVTLineItemTableData &>(*foodList->data).lineItems().size(), 6);
    EXPECT_FALSE(data->detailForSlice(QStringLiteral("some_other_chart"), 0));
    // The older report has three slices, so index 3 is one past the end and gives no detail.
    EXPECT_FALSE(data->detailForSlice(QStringLiteral("expense_pie_chart"), 3));
}

// The eleven categories run from 100 to 1100, and the uncategorized line of 1 makes a twelfth
// slice. Nine stay and three are folded.
TEST_F(ExpenseReportTest, OtherDetailIncludesUncategorizedAgainBarDetailNever)
{
    parameters.start = midnight(2021, 1, 10);
    for (int i = 1; i <= 11; ++i) {
        QVTCategory *c = category(QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0')));
        parameters.destinations.append(c);
        book(checking, dayAt(2021, 2, i), QByteArray::number(-100 * i).constData(), c);
    }
    book(checking, dayAt(2021, 1, 12), "-1", nullptr); // the smallest slice: folded into "Other"
    // Were this line counted, K01 would reach 4100 and lead the chart instead of being folded.
    book(checking, dayAt(2021, 1, 5), "-4000", parameters.destinations.front()); // before the start
    auto data = loadedReport();
    ASSERT_EQ(data->expenses().back().type, int(QVTExpenseReportSummaryInfo::Other));
    // K02, K01 and the uncategorized line: 200 + 100 + 1 = 301.
    EXPECT_EQ(data->expenses().back().convertedAmount, D("301"));

    // Index 9 is the tenth and last slice, "Other".
    auto other = std::dynamic_pointer_cast<QVTExpenseReportSubreportData>(
        data->detailForSlice(QStringLiteral("expense_pie_chart"), 9)->data);
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->inculdeUncategoriezed());
    load(*other);
    // The folded parts become slices of their own again, and the uncategorized line gets back its
    // type 2.
    EXPECT_EQ(slices(other->expenses()),
              (std::vector<Slice>{{"K02", "200", 0}, {"K01", "100", 0}, {"Uncategorized", "1", 2}}));

    auto bar = std::dynamic_pointer_cast<QVTExpenseReportSubreportData>(data->detailForBar(0)->data);
    ASSERT_TRUE(bar);
    // The report answers by asker: the same question gets false for this bar's detail, though the
    // parameters include uncategorized lines.
    EXPECT_FALSE(data->includeUncategorizedLineItemsExpenseReport(bar->askingObject()));
    // The first bar starts with the report and not with the month, so its detail covers 10 January
    // up to 1 February.
    EXPECT_EQ(bar->reportStartDate(), midnight(2021, 1, 10));
    EXPECT_EQ(bar->reportEndDate(), midnight(2021, 2, 1));
    load(*bar);
    EXPECT_TRUE(bar->expenses().empty()); // January holds only the uncategorized line
    EXPECT_FALSE(data->detailForBar(99));
}

// A detail identifies itself when it asks the report. An address that belongs to none gets an
// empty answer, and the failure is recorded instead of guessing which detail was meant.
TEST_F(ExpenseReportTest, AQuestionFromAnObjectThatIsNoDetailIsReportedAndAnsweredWithNothing)
{
    QVTCategory *food = category(QStringLiteral("Food"));
    parameters.destinations = {food};
    auto data = loadedReport();
    AssertionRecorder assertions;
    int stranger = 0;
    EXPECT_TRUE(data->destinationAccountsForExpenseReport(&stranger).isEmpty());
    EXPECT_EQ(data->rootCategoryForExpenseReport(&stranger), nullptr);
    EXPECT_FALSE(data->includeUncategorizedLineItemsExpenseReport(&stranger));
    QVTLineItemTableData plainList;
    EXPECT_TRUE(data->lineItemsForLineItemTable(plainList).isEmpty());
    // One assertion for each of the four questions above.
    EXPECT_EQ(assertions.failures.size(), 4);
    EXPECT_TRUE(assertions.failures.value(0).contains(QStringLiteral("We should always have our custom subclass")));
}

TEST_F(ExpenseReportTest, ClicksPushTheirDetailOntoTheCoordinator)
{
    // The types must be registered before they are looked up. Types 0 and 1 both use the expense
    // layout.
    qvtRegisterExpenseReportTypes();
    for (int type : {0, 1}) {
        const auto entry = QVTReportDataTypes::entryForType(type);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->layoutName, QStringLiteral("expense_report_layout"));
        EXPECT_TRUE(qvtShippedReportLayout(entry->layoutName));
    }
    QVTCategory *food = category(QStringLiteral("Food"));
    QVTCategory *dining = category(QStringLiteral("Food:Dining"));
    // Dining is reported along with its parent, so a click on the Food slice opens a further
    // report and not a list of transactions.
    parameters.destinations = {food, dining};
    parameters.start = midnight(2021, 1, 1);
    book(checking, dayAt(2021, 3, 1), "-10", food);
    book(checking, dayAt(2021, 4, 1), "-20", dining);

    QVTReportCoordinator coordinator;
    auto data = loadedReport();
    coordinator.setRootReportLayout(qvtShippedReportLayout(QStringLiteral("expense_report_layout")), data);
    auto pie = std::dynamic_pointer_cast<QVTReportPieChart>(
        data->reportCoordinatorNewReportObjectForId(coordinator, QStringLiteral("expense_pie_chart")));
    ASSERT_TRUE(pie);
    // Made by the report directly, the chart does not yet have the coordinator on which the click
    // is to push its detail.
    pie->setReportCoordinator(&coordinator);
    data->reportPieChartDidClickOnActiveSliceIndex(*pie, 0, nullptr);
    ASSERT_EQ(coordinator.reportData().size(), 2u);
    EXPECT_TRUE(dynamic_cast<QVTExpenseReportSubreportData *>(coordinator.dataSource()));

    auto bars = std::dynamic_pointer_cast<QVTReportBarChart>(
        data->reportCoordinatorNewReportObjectForId(coordinator, QStringLiteral("bar_chart")));
    ASSERT_TRUE(bars);
    bars->setReportCoordinator(&coordinator);
    // Here the group comes first and the item second, the other way round than when asking for a
    // value. Group 3 is April, counted from January as 0.
    data->reportBarChartDidClickOnActiveGroup(*bars, 3, 0, nullptr);
    // The detail is pushed on top of the pie's, so the coordinator now holds the root and two
    // details.
    ASSERT_EQ(coordinator.reportData().size(), 3u);
    auto *april = dynamic_cast<QVTExpenseReportSubreportData *>(coordinator.dataSource());
    ASSERT_TRUE(april);
    EXPECT_EQ(april->reportStartDate(), midnight(2021, 4, 1));
    EXPECT_EQ(april->reportEndDate(), midnight(2021, 5, 1));
}

} // namespace
