// The tax report on the household book imported from its QIF file: the
// taxable categories' totals against `ledger balance` on the same book's
// journal, the embedded capital gains summary, and its loading.
#include "LedgerTestSupport.h"

#include "QVTExpenseTableReportData.h"
#include "QVTInvestmentReportData.h"
#include "QVTUSTaxReportData.h"

#include "QVTReportCoordinator.h"
#include "QVTReportTable.h"
#include "QVTReportText.h"
#include "QVTReportTextFormat.h"

#include "newdocument/QVTQIFImportOperation.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "runloop/OperationQueue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>

namespace USTaxReportTests {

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
    mirvo::Calendar calendarForUSTaxReport(QVTReportAsker) override { return mirvo::Calendar(QTimeZone::utc()); }
    QVTCurrency *currencyForUSTaxReport(QVTReportAsker) override { return currency; }
    QDateTime startDateForUSTaxReport(QVTReportAsker) override { return start; }
    QDateTime endDateForUSTaxReport(QVTReportAsker) override { return end; }
    bool includeUncategorizedLineItemsForUSTaxReport(QVTReportAsker) override { return false; }
};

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
    const QVTUSTaxReportData *m_data;
};

void turnUntil(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(120000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
}

using Totals = QMap<QString, mirvo::Decimal>;

QDateTime utcDay(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0), QTimeZone::utc());
}

class USTaxReportTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        if (QStandardPaths::findExecutable(QStringLiteral("ledger")).isEmpty())
            GTEST_SKIP() << "ledger is not installed (scripts/install-deps.sh installs it)";
        QProcess generator;
        generator.start(QStringLiteral("python3"), {QStringLiteral(MIRVO_SOURCE_DIR "/tools/testdata/gen_household.py"),
                                                    QStringLiteral("3000"), m_files.path()});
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
        ASSERT_TRUE(book->readFromURL(documentPath(), std::nullopt, &error)) << error.localizedDescription().toStdString();
        parameters.sources = book->orderedActiveSourceAccounts();
        parameters.currency = parameters.sources.front()->currency();
        for (QVTAccount *account : book->orderedActiveDestinationAccounts()) {
            const auto *category = dynamic_cast<QVTCategory *>(account);
            if (category && category->childCategories().isEmpty())
                parameters.destinations.append(account);
        }
        parameters.start = utcDay(2018, 1, 1);
        parameters.end = utcDay(2019, 1, 1);
    }

    Totals ledgerBalances() const
    {
        QProcess ledger;
        ledger.start(QStringLiteral("ledger"),
                     {QStringLiteral("-f"), m_files.filePath(QStringLiteral("household.ledger")), QStringLiteral("bal"),
                      QStringLiteral("^Expenses"), QStringLiteral("^Income"), QStringLiteral("-b"), QStringLiteral("2018/01/01"),
                      QStringLiteral("-e"), QStringLiteral("2019/01/01"), QStringLiteral("--flat"), QStringLiteral("--no-total"),
                      QStringLiteral("--format"), QStringLiteral("%(account)|%(quantity(scrub(display_total)))\n")});
        EXPECT_TRUE(ledger.waitForFinished(60000));
        Totals totals;
        for (const QString &line : QString::fromUtf8(ledger.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString category = line.section(QLatin1Char('|'), 0, 0).section(QLatin1Char(':'), 1);
            totals[category] = totals.value(category) + D(line.section(QLatin1Char('|'), 1).toLatin1().constData());
        }
        return totals;
    }

    std::shared_ptr<QVTAccountsPackage> book;
    Parameters parameters;

private:
    QTemporaryDir m_files;
};

TEST_F(USTaxReportTest, TaxableCategoryTotalsMatchLedgersBalance)
{
    QVTUSTaxReportData tax;
    tax.setDataSource(&parameters);
    Loader loader(&tax);
    ASSERT_FALSE(tax.reportCoordinatorLoaderLoadDataForReport(loader, QString()));
    turnUntil([&] { return loader.notices > 0; });
    ASSERT_EQ(loader.notices, 1);
    EXPECT_TRUE(tax.profitLossData().isSingleTotalForm());
    Totals fromTax;
    for (const auto &row : tax.profitLossData().categoryInfos())
        if (row.rowType == QVTExpenseTableCategoryInfo::TopLevelRow)
            fromTax[row.title] = row.convertedValuesSum().negated();
    const Totals ledger = ledgerBalances();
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
    EXPECT_EQ(first.notices, 1);
    EXPECT_TRUE(tax.investmentReportData().investmentSummaryInfos().has_value());
}

} // namespace USTaxReportTests
