// The tax report on the household book imported from its QIF file: the
// taxable categories' totals against `ledger balance` on the same book's
// journal, the embedded capital gains summary, and its loading.
#include "HouseholdLedgerBook.h"

#include "QVTExpenseTableReportData.h"
#include "QVTInvestmentReportData.h"
#include "QVTUSTaxReportData.h"

#include "QVTReportCoordinator.h"
#include "QVTReportTable.h"
#include "QVTReportText.h"
#include "QVTReportTextFormat.h"

#include "reports/QVTReport.h"
#include "reports/QVTReportsFeaturePackage.h"

#include <functional>

namespace USTaxReportTests {

// Answers the tax report's questions from plain fields, so a test sets up a report by assigning
// them. The accounts and the currency are borrowed pointers. The object itself must outlive each
// report data that was given its address.
class Parameters : public QVTUSTaxReportDataSource
{
public:
    QList<QVTPrimaryAccount *> sources;
    QList<QVTAccount *> destinations;
    QVTCurrency *currency = nullptr;
    QDateTime start;
    QDateTime end;

    QList<QVTPrimaryAccount *> sourceAccountsForUSTaxReport(QVTReportAsker) override { return sources; }
    QList<QVTAccount *> destinationAccountsForUSTaxReport(QVTReportAsker) override { return destinations; }
    // Fixed to UTC, like utcDay below, so the bounds of the tax year don't move with the time zone
    // of the machine.
    mirvo::Calendar calendarForUSTaxReport(QVTReportAsker) override { return mirvo::Calendar(QTimeZone::utc()); }
    QVTCurrency *currencyForUSTaxReport(QVTReportAsker) override { return currency; }
    QDateTime startDateForUSTaxReport(QVTReportAsker) override { return start; }
    QDateTime endDateForUSTaxReport(QVTReportAsker) override { return end; }
    bool includeUncategorizedLineItemsForUSTaxReport(QVTReportAsker) override { return false; }
};

// Counts the notices and records whether the data had results at the moment of a notice, which a
// check after the wait could not tell. hadData stays true once set, and stays false for a loader
// made without data.
class Loader : public QVTReportCoordinatorDataLoading
{
public:
    explicit Loader(const QVTUSTaxReportData *data = nullptr) : m_data(data) {}
    void doneLoadingReportDataForDataSource(QVTReportCoordinatorDataSource &) override
    {
        ++notices;
        // What the coordinator does on the notice: it reads the data.
        hadData = hadData || (m_data && m_data->hasResults());
    }
    int notices = 0;
    bool hadData = false;

private:
    // Borrowed: the tests declare the data before its loaders, so it is destroyed after them.
    const QVTUSTaxReportData *m_data;
};

// Runs the event loop until `done` holds or two minutes have passed. It returns either way without
// failing, so the caller has to check the outcome. The ten further turns give a surplus notice the
// chance to arrive, which is what makes a later check for exactly one notice meaningful.
void turnUntil(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(120000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
}

using Totals = LedgerTotals;

QDateTime utcDay(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0), QTimeZone::utc());
}

class USTaxReportTest : public HouseholdLedgerTest
{
protected:
    USTaxReportTest() : HouseholdLedgerTest(3000) {}

    void SetUp() override
    {
        HouseholdLedgerTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be asked for here before the book is used. The same goes for the helper below.
        if (IsSkipped() || HasFatalFailure())
            return;
        chooseTheWholeBook(parameters);
        if (HasFatalFailure())
            return;
        // The end is the first instant after the year: 2018-01-01 up to, but not including,
        // 2019-01-01. Ledger reads its -b and -e dates the same way, so both sides cover the same
        // days.
        parameters.start = utcDay(2018, 1, 1);
        parameters.end = utcDay(2019, 1, 1);
    }

    Parameters parameters;
};

TEST_F(USTaxReportTest, TaxableCategoryTotalsMatchLedgersBalance)
{
    QVTUSTaxReportData tax;
    tax.setDataSource(&parameters);
    Loader loader(&tax);
    // False means that the data is not ready and that a notice will follow through the event loop.
    ASSERT_FALSE(tax.reportCoordinatorLoaderLoadDataForReport(loader, QString()));
    turnUntil([&] { return loader.notices > 0; });
    ASSERT_EQ(loader.notices, 1);
    EXPECT_TRUE(tax.profitLossData().isSingleTotalForm());
    Totals fromTax;
    // Ledger shows income as negative and spending as positive, the reverse of the report, hence
    // the negation: a category at 1000 here is -1000 there.
    for (const auto &row : tax.profitLossData().categoryInfos())
        if (row.rowType == QVTExpenseTableCategoryInfo::TopLevelRow)
            fromTax[row.title] = row.convertedValuesSum().negated();
    const Totals ledger = household.categoryBalances(
        {QStringLiteral("-b"), QStringLiteral("2018/01/01"), QStringLiteral("-e"), QStringLiteral("2019/01/01")});
    // Two empty maps would compare equal, so the journal must first yield a fair number of
    // categories.
    ASSERT_GE(ledger.size(), 15);
    EXPECT_EQ(fromTax, ledger);

    // The regions: the titled category table, the summary of capital gains,
    // the subtitle to the inclusive end, nothing for other ids.
    QVTReportCoordinator coordinator;
    auto categories = std::dynamic_pointer_cast<QVTReportTable>(
        tax.reportCoordinatorNewReportObjectForId(coordinator, QStringLiteral("expense_table_0")));
    ASSERT_NE(categories, nullptr);
    EXPECT_EQ(categories->dataSource()->titleForReportTable(*categories), QStringLiteral("Taxable Categories"));
    auto gains = std::dynamic_pointer_cast<QVTReportTable>(
        tax.reportCoordinatorNewReportObjectForId(coordinator, QStringLiteral("capital_gains_summary_table")));
    ASSERT_NE(gains, nullptr);
    EXPECT_EQ(gains->dataSource()->numberOfRowsInReportTable(*gains), 9u);
    auto subtitle = std::dynamic_pointer_cast<QVTReportText>(
        tax.reportCoordinatorNewReportObjectForId(coordinator, QStringLiteral("report_subtitle")));
    ASSERT_NE(subtitle, nullptr);
    // The report ends at midnight on 2019-01-01, but the reader sees the last day included,
    // 2018-12-31. The 43200 seconds move the expected time to noon UTC, which is still that day in
    // zones less than twelve hours from UTC.
    EXPECT_TRUE(subtitle->textStorage().string().endsWith(QVTReportTextFormat::shortDate(utcDay(2018, 12, 31).addSecs(43200))))
        << subtitle->textStorage().string().toStdString();
    EXPECT_EQ(tax.reportCoordinatorNewReportObjectForId(coordinator, QStringLiteral("expense_table_1")), nullptr);
}

TEST_F(USTaxReportTest, ALoadDuringTheFirstIsToldOnceWithTheData)
{
    QVTUSTaxReportData tax;
    tax.setDataSource(&parameters);
    Loader first(&tax);
    Loader second(&tax);
    ASSERT_FALSE(tax.reportCoordinatorLoaderLoadDataForReport(first, QString()));
    QCoreApplication::processEvents();
    // Still loading: the second coordinator waits too rather than showing
    // an unfinished report.
    EXPECT_FALSE(tax.reportCoordinatorLoaderLoadDataForReport(second, QString()));
    // Waits for both loaders, then turns a little longer, so a repeated notice to either would
    // show in the counts.
    turnUntil([&] { return first.notices > 0 && second.notices > 0; });
    EXPECT_EQ(first.notices, 1);
    EXPECT_EQ(second.notices, 1);
    EXPECT_TRUE(first.hadData);
    EXPECT_TRUE(second.hadData);
    EXPECT_TRUE(tax.reportCoordinatorLoaderLoadDataForReport(second, QString()));

    // After invalidation both embedded loads run again and only a new
    // loader is told.
    tax.reportCoordinatorLoaderInvalidateDataForReport(first, QString());
    Loader third(&tax);
    EXPECT_FALSE(tax.reportCoordinatorLoaderLoadDataForReport(third, QString()));
    turnUntil([&] { return third.notices > 0; });
    EXPECT_EQ(third.notices, 1);
    // The first loader was served before the invalidation, so the new load must not tell it again.
    EXPECT_EQ(first.notices, 1);
    EXPECT_TRUE(tax.investmentReportData().investmentSummaryInfos().has_value());
}

TEST_F(USTaxReportTest, ANewTaxReportOfTheHouseholdBookListsOnlyTheCategoriesMarkedTaxable)
{
    // The book's file marks nothing tax related: the import made no
    // category taxable.
    for (QVTAccount *account : book->orderedActiveDestinationAccounts()) {
        if (auto *category = dynamic_cast<QVTCategory *>(account)) {
            EXPECT_FALSE(category->taxable()) << category->fullName().toStdString();
        }
    }
    auto *reports = QVTAccountsPackageReports::reportsFeaturePackage(*book);
    ASSERT_NE(reports, nullptr);
    QVTReport *report = reports->insertNewReportName(QStringLiteral("Taxes"), QVTReport::kUSTaxReportType, nullptr);
    ASSERT_NE(report, nullptr);
    report->setCalendar(mirvo::Calendar(QTimeZone::utc()));
    // A fixed clock makes "this year" mean 2018 on whatever day the test runs.
    report->setClock([] { return utcDay(2018, 6, 15); });
    report->setSemanticDateOption(12); // this year: 2018
    report->setIncludeUncategorizedLineItems(false);
    ASSERT_EQ(report->startDate(), utcDay(2018, 1, 1));
    ASSERT_EQ(report->endDate(), utcDay(2019, 1, 1));

    // Builds new report data on each call, so the second call can't show rows left from the first.
    // Rows without an account ID are skipped. Row type is not used as the filter, because
    // Auto:Fuel is a subcategory and has to be counted too.
    const auto categoryRows = [&] {
        QVTUSTaxReportData tax;
        tax.setDataSource(report);
        Loader loader(&tax);
        if (!tax.reportCoordinatorLoaderLoadDataForReport(loader, QString()))
            turnUntil([&] { return loader.notices > 0; });
        Totals rows;
        for (const auto &row : tax.profitLossData().categoryInfos())
            if (!row.accountID.isEmpty())
                rows[row.title] = row.convertedValuesSum().negated();
        return rows;
    };
    EXPECT_EQ(categoryRows(), Totals());

    // Marked by hand, Salary and Auto:Fuel are the rows, with ledger's totals.
    QVTCategory *salary = book->categoryForFullName(QStringLiteral("Salary"));
    QVTCategory *fuel = book->categoryForFullName(QStringLiteral("Auto:Fuel"));
    ASSERT_TRUE(salary && fuel);
    salary->setTaxable(true);
    fuel->setTaxable(true);
    // The flags changed after the report had already been read once, so its cached data is dropped
    // before the next read.
    report->invalidateCachedData();
    const Totals ledger = household.categoryBalances(
        {QStringLiteral("-b"), QStringLiteral("2018/01/01"), QStringLiteral("-e"), QStringLiteral("2019/01/01")});
    // value() gives a default total for a missing key, so without this check an absent category
    // would pass as an expected figure.
    ASSERT_TRUE(ledger.contains(QStringLiteral("Salary")) && ledger.contains(QStringLiteral("Auto:Fuel")));
    // Comparing whole maps also shows that no unmarked category slipped in.
    EXPECT_EQ(categoryRows(), (Totals{{QStringLiteral("Salary"), ledger.value(QStringLiteral("Salary"))},
                                      {QStringLiteral("Auto:Fuel"), ledger.value(QStringLiteral("Auto:Fuel"))}}));
}

} // namespace USTaxReportTests
