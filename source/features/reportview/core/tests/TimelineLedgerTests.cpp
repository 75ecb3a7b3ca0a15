// The expense timeline and the category detail against another program
// adding up the same household book: the generated QIF file imported into a
// new document, its ledger journal read by `ledger`, per category and month
// over thirteen months and per category over a year.
#include "LedgerTestSupport.h"

#include "QVTCategoryDetailReportData.h"
#include "QVTExpenseTableReportData.h"

#include "newdocument/QVTQIFImportOperation.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "reports/QVTReportDataSources.h"
#include "runloop/OperationQueue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>

namespace TimelineLedgerTests {

class Parameters : public QVTExpenseTableReportDataDataSource, public QVTCategoryDetailReportDataDataSource
{
public:
    QList<QVTPrimaryAccount *> sources;
    QList<QVTAccount *> destinations;
    QVTCurrency *currency = nullptr;
    QDateTime start;
    QDateTime end;
    quint64 maxTables = ~quint64(0);

    QList<QVTPrimaryAccount *> sourceAccountsForExpenseTableReport(QVTReportAsker) override { return sources; }
    QList<QVTAccount *> destinationAccountsForExpenseTableReport(QVTReportAsker) override { return destinations; }
    QVTCurrency *currencyForExpenseTableReport(QVTReportAsker) override { return currency; }
    QDateTime startDateForExpenseTableReport(QVTReportAsker) override { return start; }
    QDateTime endDateForExpenseTableReport(QVTReportAsker) override { return end; }
    bool includeUncategorizedLineItemsForExpenseTableReport(QVTReportAsker) override { return false; }
    quint64 maxNumberOfDataColumnsForExpenseTableReport(QVTReportAsker) override { return maxTables; }

    QList<QVTPrimaryAccount *> sourceAccountsForCategoryDetailReport(QVTReportAsker) override { return sources; }
    QList<QVTAccount *> destinationAccountsForCategoryDetailReport(QVTReportAsker) override { return destinations; }
    QVTCurrency *currencyForCategoryDetailReport(QVTReportAsker) override { return currency; }
    QDateTime startDateForCategoryDetailReport(QVTReportAsker) override { return start; }
    QDateTime endDateForCategoryDetailReport(QVTReportAsker) override { return end; }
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
    QDeadlineTimer deadline(120000);
    while (!loader.done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(loader.done);
}

// Category full name → amount as ledger has it: expenses positive, income
// negative. Ledger's "Expenses:Auto:Fuel" is the category "Auto:Fuel".
using Totals = QMap<QString, mirvo::Decimal>;

void addLedgerLine(Totals &totals, const QString &account, const QString &amount)
{
    const QString category = account.section(QLatin1Char(':'), 1);
    totals[category] = totals.value(category).add(D(amount.toLatin1().constData()));
}

QDateTime utcDay(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0), QTimeZone::utc());
}

class TimelineLedgerTest : public LedgerTest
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

    Totals ledgerBalances(const QString &begin, const QString &end) const
    {
        Totals totals;
        for (const QString &line : ledgerLines({QStringLiteral("bal"), QStringLiteral("^Expenses"), QStringLiteral("^Income"),
                                                QStringLiteral("-b"), begin, QStringLiteral("-e"), end,
                                                QStringLiteral("--flat"), QStringLiteral("--no-total"),
                                                QStringLiteral("--format"),
                                                QStringLiteral("%(account)|%(quantity(scrub(display_total)))\n")}))
            addLedgerLine(totals, line.section(QLatin1Char('|'), 0, 0), line.section(QLatin1Char('|'), 1));
        return totals;
    }

    std::shared_ptr<QVTAccountsPackage> book;
    Parameters parameters;

private:
    QTemporaryDir m_files;
};

TEST_F(TimelineLedgerTest, ThirteenMonthsOfEveryCategoryMatchLedgersMonthlyRegister)
{
    parameters.start = utcDay(2012, 1, 1);
    parameters.end = utcDay(2013, 2, 1);
    auto data = std::make_shared<QVTExpenseTableReportData>();
    data->setDataSource(&parameters);
    load(*data);
    ASSERT_EQ(data->intervalCount(), 13u);

    QMap<QString, Totals> ledger; // by "yyyy-MM"
    for (const QString &line :
         ledgerLines({QStringLiteral("reg"), QStringLiteral("--monthly"), QStringLiteral("^Expenses"),
                      QStringLiteral("^Income"), QStringLiteral("-b"), QStringLiteral("2012/01/01"), QStringLiteral("-e"),
                      QStringLiteral("2013/02/01"), QStringLiteral("--format"),
                      QStringLiteral("%(format_date(date, \"%Y-%m\"))|%(account)|%(quantity(scrub(display_amount)))\n")}))
        addLedgerLine(ledger[line.section(QLatin1Char('|'), 0, 0)], line.section(QLatin1Char('|'), 1, 1),
                      line.section(QLatin1Char('|'), 2));
    ASSERT_EQ(ledger.size(), 13);

    QMap<QString, Totals> timeline;
    mirvo::Decimal net;
    for (const auto &row : data->categoryInfos()) {
        if (row.rowType == QVTExpenseTableCategoryInfo::GrandTotalRow) {
            net = row.convertedValuesSum();
            continue;
        }
        if (row.rowType != QVTExpenseTableCategoryInfo::TopLevelRow)
            continue;
        for (quint64 month = 0; month < 13; ++month) {
            const mirvo::Decimal amount = row.cashFlowInfos[qsizetype(month)].amount;
            if (!amount.isZero())
                timeline[utcDay(2012, 1, 1).addMonths(int(month)).toString(QStringLiteral("yyyy-MM"))][row.title] =
                    amount.negated();
        }
    }
    EXPECT_EQ(timeline, ledger);
    mirvo::Decimal ledgerNet;
    for (const Totals &month : ledger)
        for (const mirvo::Decimal &amount : month)
            ledgerNet += amount;
    EXPECT_EQ(net, ledgerNet.negated());
}

TEST_F(TimelineLedgerTest, AYearOfCategoryTotalsMatchesLedgersBalanceInBothReports)
{
    parameters.start = utcDay(2018, 1, 1);
    parameters.end = utcDay(2019, 1, 1);
    const Totals ledger = ledgerBalances(QStringLiteral("2018/01/01"), QStringLiteral("2019/01/01"));
    ASSERT_GE(ledger.size(), 15);

    parameters.maxTables = 1; // the single-total form
    auto timeline = std::make_shared<QVTExpenseTableReportData>();
    timeline->setDataSource(&parameters);
    load(*timeline);
    Totals fromTimeline;
    for (const auto &row : timeline->categoryInfos())
        if (row.rowType == QVTExpenseTableCategoryInfo::TopLevelRow)
            fromTimeline[row.title] = row.convertedValuesSum().negated();
    EXPECT_EQ(fromTimeline, ledger);

    QVTCategoryDetailReportData detail;
    detail.setDataSource(&parameters);
    load(detail);
    Totals fromDetail;
    qsizetype transactions = 0;
    for (const auto &row : detail.categoryInfos()) {
        if (row.rowType == QVTCategoryDetailInfo::CategoryTotalRow)
            fromDetail[row.title.mid(int(QStringLiteral("Total ").size()))] = row.amount.negated();
        transactions += row.rowType == QVTCategoryDetailInfo::TransactionRow;
    }
    EXPECT_EQ(fromDetail, ledger);
    EXPECT_GT(transactions, 100);
}

} // namespace TimelineLedgerTests
