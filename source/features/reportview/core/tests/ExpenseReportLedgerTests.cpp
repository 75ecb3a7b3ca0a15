// The income and expense report against another program adding up the same
// household book: the generated QIF file imported into a new document, its
// ledger journal read by `ledger`, per category over twenty years and per
// category and month over two.
#include "LedgerTestSupport.h"

#include "QVTExpenseReportData.h"
#include "QVTExpenseReportSubreportData.h"

#include "newdocument/QVTQIFImportOperation.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "runloop/OperationQueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>

namespace {

class Parameters : public QVTExpenseReportDataSource
{
public:
    QList<QVTPrimaryAccount *> sources;
    QList<QVTAccount *> destinations;
    QVTCurrency *currency = nullptr;
    QDateTime start;
    QDateTime end;

    QList<QVTPrimaryAccount *> sourceAccountsForExpenseReport(QVTReportAsker) override { return sources; }
    QList<QVTAccount *> destinationAccountsForExpenseReport(QVTReportAsker) override { return destinations; }
    bool includeUncategorizedLineItemsExpenseReport(QVTReportAsker) override { return false; }
    QVTCurrency *currencyForExpenseReport(QVTReportAsker) override { return currency; }
    mirvo::Calendar calendarForExpenseReport(QVTReportAsker) override { return mirvo::Calendar(QTimeZone::utc()); }
    QVTCategory *rootCategoryForExpenseReport(QVTReportAsker) override { return nullptr; }
    QDateTime startDateForExpenseReport(QVTReportAsker) override { return start; }
    QDateTime endDateForExpenseReport(QVTReportAsker) override { return end; }
    QString titleForExpenseReport(QVTReportAsker) override { return QStringLiteral("Household"); }
    QVTFCalendarIntervalType durationIntervalForExpenseReport(QVTReportAsker) override
    {
        return QVTFCalendarIntervalYear;
    }
    quint64 durationIntervalCountForExpenseReport(QVTReportAsker) override { return 1; }
};

class Loader : public QVTReportCoordinatorDataLoading
{
public:
    void doneLoadingReportDataForDataSource(QVTReportCoordinatorDataSource &) override { done = true; }
    bool done = false;
};

void load(QVTReportCoordinatorDataSource &data)
{
    Loader loader;
    if (data.reportCoordinatorLoaderLoadDataForReport(loader, QString()))
        return;
    QElapsedTimer timer;
    timer.start();
    while (!loader.done && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(loader.done);
}

// Category full name → amount as the report shows it: expenses positive,
// income positive too, on its own side.
using Totals = QMap<QString, mirvo::Decimal>;

Totals reportTotals(const QVTExpenseReportData &data)
{
    Totals totals;
    for (const auto &summary : data.expenses())
        totals.insert(summary.title, summary.convertedAmount);
    for (const auto &summary : data.incomes())
        totals.insert(summary.title, summary.convertedAmount.negated());
    return totals;
}

// Ledger's "Expenses:Auto:Fuel" is the category "Auto:Fuel"; income is
// negative there, as it is in `reportTotals`.
void addLedgerLine(Totals &totals, const QString &account, const QString &amount)
{
    const QString category = account.section(QLatin1Char(':'), 1);
    totals[category] = totals.value(category).add(D(amount.toLatin1().constData()));
}

class ExpenseReportLedgerTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        if (QStandardPaths::findExecutable(QStringLiteral("ledger")).isEmpty())
            GTEST_SKIP() << "ledger is not installed (scripts/install-deps.sh installs it)";
        QProcess generator;
        generator.start(QStringLiteral("python3"), {QStringLiteral(MIRVO_SOURCE_DIR "/tools/testdata/gen_household.py"),
                                                    QStringLiteral("4000"), m_files.path()});
        ASSERT_TRUE(generator.waitForFinished(60000) && generator.exitCode() == 0);
        mirvo::Error error;
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
        auto operation = std::make_shared<QVTQIFImportOperation>();
        operation->setAccountsPackage(package);
        operation->setSourceFilePath(m_files.filePath(QStringLiteral("household.qif")));
        operation->setDateFormat(QStringLiteral("MM/dd/yyyy"));
        operation->setDefaultCurrencyInfo({QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$")});
        mirvo::OperationQueue queue;
        queue.addOperation(operation);
        operation->waitUntilFinished();
        ASSERT_FALSE(operation->error());
        for (int turn = 0; turn < 10; ++turn)
            QCoreApplication::processEvents();
        book = makeDocumentPackage();
        ASSERT_TRUE(book->readFromURL(documentPath(), std::nullopt, &error))
            << error.localizedDescription().toStdString();

        parameters.sources = book->orderedActiveSourceAccounts();
        ASSERT_EQ(parameters.sources.size(), 4);
        parameters.currency = parameters.sources.front()->currency();
        // Each category on its own, as the journal's accounts are.
        for (QVTAccount *account : book->orderedActiveDestinationAccounts()) {
            const auto *category = dynamic_cast<QVTCategory *>(account);
            if (category && category->childCategories().isEmpty())
                parameters.destinations.append(account);
        }
    }

    QStringList ledgerLines(const QStringList &arguments) const
    {
        QProcess ledger;
        ledger.start(QStringLiteral("ledger"),
                     QStringList{QStringLiteral("-f"), m_files.filePath(QStringLiteral("household.ledger"))} + arguments);
        EXPECT_TRUE(ledger.waitForFinished(60000));
        return QString::fromUtf8(ledger.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    std::shared_ptr<QVTAccountsPackage> book;
    Parameters parameters;

private:
    QTemporaryDir m_files;
};

TEST_F(ExpenseReportLedgerTest, CategoryTotalsOverTwentyYearsMatchLedger)
{
    parameters.start = QDateTime(QDate(2006, 1, 1), QTime(0, 0), QTimeZone::utc());
    parameters.end = QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc());
    QVTExpenseReportData data;
    data.setDataSource(&parameters);
    data.setNumberOfSlicesToDisplay(1000); // every category its own slice
    load(data);

    Totals ledger;
    for (const QString &line : ledgerLines({QStringLiteral("bal"), QStringLiteral("^Expenses"), QStringLiteral("^Income"),
                                            QStringLiteral("--flat"), QStringLiteral("--no-total"),
                                            QStringLiteral("--format"),
                                            QStringLiteral("%(account)|%(quantity(scrub(display_total)))\n")}))
        addLedgerLine(ledger, line.section(QLatin1Char('|'), 0, 0), line.section(QLatin1Char('|'), 1));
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
    load(*data);
    ASSERT_EQ(data->bestIntervalCount(), 24u);

    QMap<QString, Totals> ledger; // by "yyyy-MM"
    for (const QString &line :
         ledgerLines({QStringLiteral("reg"), QStringLiteral("--monthly"), QStringLiteral("^Expenses"),
                      QStringLiteral("^Income"), QStringLiteral("-b"), QStringLiteral("2010/01/01"), QStringLiteral("-e"),
                      QStringLiteral("2012/01/01"), QStringLiteral("--format"),
                      QStringLiteral("%(format_date(date, \"%Y-%m\"))|%(account)|%(quantity(scrub(display_amount)))\n")}))
        addLedgerLine(ledger[line.section(QLatin1Char('|'), 0, 0)], line.section(QLatin1Char('|'), 1, 1),
                      line.section(QLatin1Char('|'), 2));
    ASSERT_GE(ledger.size(), 20);

    for (quint64 month = 0; month < 24; ++month) {
        const auto detail = data->detailForBar(month);
        ASSERT_TRUE(detail);
        auto *period = dynamic_cast<QVTExpenseReportSubreportData *>(detail->data.get());
        ASSERT_TRUE(period);
        period->setNumberOfSlicesToDisplay(1000);
        load(*period);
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
