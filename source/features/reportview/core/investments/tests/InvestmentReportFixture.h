#pragma once

// A document with a brokerage account of real trades across lots, prices
// and rates, the parameters of a report over it, and loading through the
// event loop.
#include "TransportTestSupport.h"

#include "QVTReportCoordinatorDataLoading.h"
#include "QVTReportCoordinatorDataSource.h"

#include "primary/QVTTransaction.h"
#include "reports/QVTReportDataSources.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace investments {

// Noon and midnight of a day in the user's zone, as the reports' own
// calendar reads them.
inline QDateTime noon(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(12, 0));
}
inline QDateTime midnight(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0));
}

class CountingLoader : public QVTReportCoordinatorDataLoading
{
public:
    void doneLoadingReportDataForDataSource(QVTReportCoordinatorDataSource &) override { ++notices; }
    int notices = 0;
};

// Turns the event loop until the loader has heard `notices` times; a few
// more turns after that show a second notice that should not come.
inline void waitFor(const CountingLoader &loader, int notices = 1)
{
    QElapsedTimer timer;
    timer.start();
    while (loader.notices < notices && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
}

inline void load(QVTReportCoordinatorDataSource &data)
{
    CountingLoader loader;
    if (!data.reportCoordinatorLoaderLoadDataForReport(loader, QString()))
        waitFor(loader);
    ASSERT_EQ(loader.notices <= 1, true);
    ASSERT_TRUE(data.reportCoordinatorLoaderLoadDataForReport(loader, QString()));
}

class Parameters : public QVTInvestmentReportDataSource,
                   public QVTSecurityReportTableDataSource,
                   public QVTUSTaxReportDataSource
{
public:
    QList<QVTPrimaryAccount *> accounts;
    QVTCurrency *currency = nullptr;
    QDateTime start;
    QDateTime end;
    mirvo::Calendar calendar = mirvo::Calendar::current();

    QList<QVTPrimaryAccount *> sourceAccountsForInvestmentReport(QVTReportAsker) override { return accounts; }
    mirvo::Calendar calendarForInvestmentReport(QVTReportAsker) override { return calendar; }
    QVTCurrency *currencyForInvestmentReport(QVTReportAsker) override { return currency; }
    QDateTime endDateForInvestmentReport(QVTReportAsker) override { return end; }
    QDateTime startDateForInvestmentReport(QVTReportAsker) override { return start; }

    QList<QVTPrimaryAccount *> sourceAccountsForSecurityTable(QVTReportAsker) override { return accounts; }
    QDateTime startDateForSecurityTable(QVTReportAsker) override { return start; }
    QDateTime endDateForSecurityTable(QVTReportAsker) override { return end; }
    QVTCurrency *currencyForSecurityTable(QVTReportAsker) override { return currency; }
    mirvo::Calendar calendarForSecurityTable(QVTReportAsker) override { return calendar; }

    QList<QVTPrimaryAccount *> sourceAccountsForUSTaxReport(QVTReportAsker) override { return accounts; }
    QList<QVTAccount *> destinationAccountsForUSTaxReport(QVTReportAsker) override { return {}; }
    mirvo::Calendar calendarForUSTaxReport(QVTReportAsker) override { return calendar; }
    QVTCurrency *currencyForUSTaxReport(QVTReportAsker) override { return currency; }
    QDateTime startDateForUSTaxReport(QVTReportAsker) override { return start; }
    QDateTime endDateForUSTaxReport(QVTReportAsker) override { return end; }
    bool includeUncategorizedLineItemsForUSTaxReport(QVTReportAsker) override { return true; }
};

// The book every test starts from, over the first half of 2026:
//   ACM: 10 bought 2025-01-10 for 100, 10 bought 2025-09-01 for 200, 15 sold
//   2026-01-11 for 450 (10 of the first lot, a year and a day: long, +200;
//   5 of the second: short, +50); a 12.50 cash dividend and 1.25 interest;
//   closing 25 on 2025-12-31, 38 on 2026-06-29 and 40 on 2026-06-30.
class InvestmentReportTest : public TransportTest
{
protected:
    void SetUp() override
    {
        TransportTest::SetUp();
        brokerage = account("Brokerage", "USD", 4);
        acme = package->insertNewSecurity(QStringLiteral("Acme"), QStringLiteral("ACM"), usd(), nullptr);
        ASSERT_TRUE(brokerage && acme);
        trade(brokerage, noon(2025, 1, 10), "Buy", "10", "10");
        trade(brokerage, noon(2025, 9, 1), "Buy", "10", "20");
        trade(brokerage, noon(2026, 1, 11), "Sell", "-15", "30");
        trade(brokerage, noon(2026, 2, 1), "Dividend", nullptr, nullptr, nullptr, "12.50", 1);
        trade(brokerage, noon(2026, 3, 1), "Interest Income", nullptr, nullptr, nullptr, "1.25", 1);
        addPrice(*package, acme, noon(2025, 12, 31), "25");
        addPrice(*package, acme, noon(2026, 6, 29), "38");
        addPrice(*package, acme, noon(2026, 6, 30), "40");
        parameters.accounts = {brokerage};
        parameters.currency = usd();
        parameters.start = midnight(2026, 1, 1);
        parameters.end = midnight(2026, 7, 1);
    }

    // A line item of `type` moving `shares` at `price` a share, with an
    // optional income and distribution (1 cash, 3 reinvest).
    QVTLineItem *trade(QVTPrimaryAccount *in, const QDateTime &date, const char *type, const char *shares,
                       const char *price = nullptr, QVTSecurity *security = nullptr, const char *income = nullptr,
                       qint32 distribution = 1)
    {
        QVTLineItem *line = in->insertNewTransaction(date);
        QVTTransaction *t = line->transaction();
        t->beginEditing();
        t->setTransactionType(package->transactionTypeForIdentifier(QString::fromLatin1(type)));
        line->setSecurity(security ? security : acme);
        line->setSecurityShares(shares ? std::optional<mirvo::Decimal>(D(shares)) : std::nullopt);
        if (price)
            line->setSecurityPricePerShare(D(price));
        if (income)
            line->setSecurityIncome(D(income));
        line->setSecurityDistribution(distribution);
        t->endEditing();
        return line;
    }

    QVTPrimaryAccount *brokerage = nullptr;
    QVTSecurity *acme = nullptr;
    Parameters parameters;
};

} // namespace investments
