// The income and expense report against another program adding up the same
// household book: the generated QIF file imported into a new document, its
// ledger journal read by `ledger`, per category over twenty years and per
// category and month over two.
#include "HouseholdLedgerBook.h"

#include "ExpenseReportParameters.h"
#include "QVTExpenseReportSubreportData.h"

namespace {

using Parameters = ExpenseReportParameters;

// Category full name → amount as the report shows it: expenses positive,
// income negative, as ledger has them.
using Totals = LedgerTotals;

Totals reportTotals(const QVTExpenseReportData &data)
{
    Totals totals;
    for (const auto &summary : data.expenses())
        totals.insert(summary.title, summary.convertedAmount);
    for (const auto &summary : data.incomes())
        totals.insert(summary.title, summary.convertedAmount.negated());
    return totals;
}

class ExpenseReportLedgerTest : public HouseholdLedgerTest
{
protected:
    ExpenseReportLedgerTest() : HouseholdLedgerTest(4000) {}

    void SetUp() override
    {
        HouseholdLedgerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        chooseTheWholeBook(parameters);
    }

    Parameters parameters;
};

TEST_F(ExpenseReportLedgerTest, CategoryTotalsOverTwentyYearsMatchLedger)
{
    parameters.start = QDateTime(QDate(2006, 1, 1), QTime(0, 0), QTimeZone::utc());
    parameters.end = QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc());
    QVTExpenseReportData data;
    data.setDataSource(&parameters);
    data.setNumberOfSlicesToDisplay(1000); // every category its own slice
    loadReportData(data);

    const Totals ledger = household.categoryBalances();
    ASSERT_GE(ledger.size(), 15);
    EXPECT_EQ(reportTotals(data), ledger);
}

TEST_F(ExpenseReportLedgerTest, CategoryTotalsOfEachMonthOverTwoYearsMatchLedger)
{
    parameters.start = QDateTime(QDate(2010, 1, 1), QTime(0, 0), QTimeZone::utc());
    parameters.end = QDateTime(QDate(2012, 1, 1), QTime(0, 0), QTimeZone::utc());
    auto data = std::make_shared<QVTExpenseReportData>();
    data->setDataSource(&parameters);
    data->setNumberOfSlicesToDisplay(1000);
    loadReportData(*data);
    ASSERT_EQ(data->bestIntervalCount(), 24u);

    const QMap<QString, Totals> ledger =
        household.monthlyCategoryTotals(QStringLiteral("2010/01/01"), QStringLiteral("2012/01/01"));
    ASSERT_GE(ledger.size(), 20);

    for (quint64 month = 0; month < 24; ++month) {
        const auto detail = data->detailForBar(month);
        ASSERT_TRUE(detail);
        auto *period = dynamic_cast<QVTExpenseReportSubreportData *>(detail->data.get());
        ASSERT_TRUE(period);
        period->setNumberOfSlicesToDisplay(1000);
        loadReportData(*period);
        const QString key = period->reportStartDate().toString(QStringLiteral("yyyy-MM"));
        EXPECT_EQ(reportTotals(*period), ledger.value(key)) << key.toStdString();

        // The month's bars are the sums of its two sides.
        mirvo::Decimal expenses;
        mirvo::Decimal income;
        for (const auto &[category, amount] : ledger.value(key).asKeyValueRange())
            (amount.sign() > 0 ? expenses : income) += amount;
        EXPECT_EQ(data->expensesThroughTime()[month], expenses.negated()) << key.toStdString();
        EXPECT_EQ(data->incomesThroughTime()[month], income.negated()) << key.toStdString();
    }
}

} // namespace
