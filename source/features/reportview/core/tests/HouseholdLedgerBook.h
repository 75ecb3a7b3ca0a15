#pragma once

// The household book for tests that compare a report with `ledger` adding up
// the same postings: tools/testdata/gen_household.py writes it as a QIF file
// and as a ledger journal, the QIF file is imported into a document, the
// journal is read by `ledger`.
#include "LedgerTestSupport.h"

#include "QVTReportCoordinatorDataLoading.h"
#include "QVTReportCoordinatorDataSource.h"

#include "newdocument/QVTQIFImportOperation.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "runloop/OperationQueue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

// Category full name → amount as ledger has it: expenses positive, income
// negative.
using LedgerTotals = QMap<QString, mirvo::Decimal>;

class HouseholdLedgerBook
{
public:
    static bool ledgerIsInstalled() { return !QStandardPaths::findExecutable(QStringLiteral("ledger")).isEmpty(); }

    // Writes household.qif and household.ledger with about `transactions`
    // transactions; false when the generator fails.
    bool generate(int transactions)
    {
        QProcess generator;
        generator.start(QStringLiteral("python3"), {QStringLiteral(MIRVO_SOURCE_DIR "/tools/testdata/gen_household.py"),
                                                    QString::number(transactions), m_files.path()});
        return generator.waitForFinished(120000) && generator.exitStatus() == QProcess::NormalExit &&
               generator.exitCode() == 0;
    }

    // Imports the QIF file into the document in US dollars, as its dates are
    // written, and lets the event loop hand out what the import posted.
    mirvo::Error importInto(const std::shared_ptr<QVTAccountsPackage> &package) const
    {
        auto operation = std::make_shared<QVTQIFImportOperation>();
        operation->setAccountsPackage(package);
        operation->setSourceFilePath(m_files.filePath(QStringLiteral("household.qif")));
        operation->setDateFormat(QStringLiteral("MM/dd/yyyy"));
        operation->setDefaultCurrencyInfo({QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$")});
        {
            mirvo::OperationQueue queue;
            queue.addOperation(operation);
            operation->waitUntilFinished();
        }
        for (int turn = 0; turn < 10; ++turn)
            QCoreApplication::processEvents();
        return operation->error();
    }

    QString journalPath() const { return m_files.filePath(QStringLiteral("household.ledger")); }

    // What `ledger -f <journal> <arguments>` prints; nothing when it fails.
    std::optional<QString> ledgerOutput(const QStringList &arguments) const
    {
        QProcess ledger;
        ledger.start(QStringLiteral("ledger"), QStringList{QStringLiteral("-f"), journalPath()} + arguments);
        if (!ledger.waitForFinished(60000) || ledger.exitStatus() != QProcess::NormalExit || ledger.exitCode() != 0)
            return std::nullopt;
        return QString::fromUtf8(ledger.readAllStandardOutput());
    }

    QStringList ledgerLines(const QStringList &arguments) const
    {
        const std::optional<QString> output = ledgerOutput(arguments);
        EXPECT_TRUE(output.has_value()) << arguments.join(QLatin1Char(' ')).toStdString();
        return output ? output->split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
    }

    // Ledger's "Expenses:Auto:Fuel" is the category "Auto:Fuel".
    static void addPosting(LedgerTotals &totals, const QString &account, const QString &amount)
    {
        const QString category = account.section(QLatin1Char(':'), 1);
        totals[category] = totals.value(category).add(D(amount.toLatin1().constData()));
    }

    // Every category's balance, over the whole journal or over `period`
    // ("-b", first day, "-e", day after).
    LedgerTotals categoryBalances(const QStringList &period = {}) const
    {
        LedgerTotals totals;
        const QStringList arguments = QStringList{QStringLiteral("bal"), QStringLiteral("^Expenses"), QStringLiteral("^Income")} +
                                      period +
                                      QStringList{QStringLiteral("--flat"), QStringLiteral("--no-total"), QStringLiteral("--format"),
                                                  QStringLiteral("%(account)|%(quantity(scrub(display_total)))\n")};
        for (const QString &line : ledgerLines(arguments))
            addPosting(totals, line.section(QLatin1Char('|'), 0, 0), line.section(QLatin1Char('|'), 1));
        return totals;
    }

    // Every category's total of each month from `begin` to before `end`
    // (ledger's dates, "yyyy/MM/dd"), by "yyyy-MM".
    QMap<QString, LedgerTotals> monthlyCategoryTotals(const QString &begin, const QString &end) const
    {
        return periodCategoryTotals(QStringLiteral("--monthly"), QStringLiteral("%Y-%m"), begin, end);
    }

    // The same by year ("yyyy").
    QMap<QString, LedgerTotals> yearlyCategoryTotals(const QString &begin, const QString &end) const
    {
        return periodCategoryTotals(QStringLiteral("--yearly"), QStringLiteral("%Y"), begin, end);
    }

private:
    QMap<QString, LedgerTotals> periodCategoryTotals(const QString &period, const QString &dateFormat, const QString &begin,
                                                     const QString &end) const
    {
        QMap<QString, LedgerTotals> periods;
        for (const QString &line :
             ledgerLines({QStringLiteral("reg"), period, QStringLiteral("^Expenses"), QStringLiteral("^Income"),
                          QStringLiteral("-b"), begin, QStringLiteral("-e"), end, QStringLiteral("--format"),
                          QStringLiteral("%(format_date(date, \"%1\"))|%(account)|%(quantity(scrub(display_amount)))\n")
                              .arg(dateFormat)}))
            addPosting(periods[line.section(QLatin1Char('|'), 0, 0)], line.section(QLatin1Char('|'), 1, 1),
                       line.section(QLatin1Char('|'), 2));
        return periods;
    }

    QTemporaryDir m_files;
};

// A document holding the household book, saved and opened again from its
// file before the test reads it as `book`.
class HouseholdLedgerTest : public LedgerTest
{
protected:
    explicit HouseholdLedgerTest(int transactions) : m_transactions(transactions) {}

    // Subclasses extending this return when `IsSkipped() || HasFatalFailure()`.
    void SetUp() override
    {
        LedgerTest::SetUp();
        if (HasFatalFailure())
            return;
        if (!HouseholdLedgerBook::ledgerIsInstalled())
            GTEST_SKIP() << "ledger is not installed (scripts/install-deps.sh installs it)";
        ASSERT_TRUE(household.generate(m_transactions));
        mirvo::Error error;
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
        error = household.importInto(package);
        ASSERT_FALSE(error) << error.localizedDescription().toStdString();
        book = makeDocumentPackage();
        ASSERT_TRUE(book->readFromURL(documentPath(), std::nullopt, &error)) << error.localizedDescription().toStdString();
    }

    // A report over the whole book: its four accounts in their currency,
    // and each category without subcategories on its own, as the journal's
    // accounts are.
    template <typename Parameters>
    void chooseTheWholeBook(Parameters &parameters) const
    {
        parameters.sources = book->orderedActiveSourceAccounts();
        ASSERT_EQ(parameters.sources.size(), 4);
        parameters.currency = parameters.sources.front()->currency();
        parameters.destinations.clear();
        for (QVTAccount *account : book->orderedActiveDestinationAccounts()) {
            const auto *category = dynamic_cast<QVTCategory *>(account);
            if (category && category->childCategories().isEmpty())
                parameters.destinations.append(account);
        }
    }

    QStringList ledgerLines(const QStringList &arguments) const { return household.ledgerLines(arguments); }

    HouseholdLedgerBook household;
    std::shared_ptr<QVTAccountsPackage> book;

private:
    int m_transactions;
};

class ReportDataLoader : public QVTReportCoordinatorDataLoading
{
public:
    void doneLoadingReportDataForDataSource(QVTReportCoordinatorDataSource &) override { done = true; }
    bool done = false;
};

// Loads the report data through the event loop, as a coordinator would.
inline void loadReportData(QVTReportCoordinatorDataSource &data)
{
    ReportDataLoader loader;
    if (data.reportCoordinatorLoaderLoadDataForReport(loader, QString()))
        return;
    QDeadlineTimer deadline(120000);
    while (!loader.done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(loader.done);
}
