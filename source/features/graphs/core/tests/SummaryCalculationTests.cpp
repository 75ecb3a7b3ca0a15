// The summary's totals and the net-worth chart's months, computed by their
// operations on real documents in temporary folders, through the event loop.
#include "TransportTestSupport.h"

#include "QVTNetWorthCalculationOperation.h"
#include "QVTNetWorthChartDataSource.h"
#include "QVTSummaryCalculationOperation.h"

#include "base/QVTFNumberFormatter.h"
#include "notifications/NotificationCenter.h"
#include "primary/QVTGroupAccount.h"
#include "primary/QVTPrimaryAccount.h"
#include "runloop/OperationQueue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QFile>

using namespace mirvo;

namespace {

// Midday keeps a booking well away from the edges of its day and month.
QDateTime noon(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(12, 0), QTimeZone::utc());
}

// Queues the operation and runs the event loop until it announced its end.
bool runToNotification(OperationQueue &queue, const std::shared_ptr<Operation> &operation, const char *name)
{
    // A counter, not a flag, so that an operation announcing its end twice is also noticed.
    int notified = 0;
    // Registered before the operation is queued; a quick run could otherwise announce its end
    // before anyone listens. Only this operation's announcements are counted.
    const ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(name), operation.get(), [&notified](const Notification &) { ++notified; });
    queue.addOperation(operation);
    QDeadlineTimer deadline(60000);
    while (notified == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    // Reached after a timeout too: the worker must be done before the caller reads results or the
    // document goes away.
    operation->waitUntilFinished();
    // One more pass delivers a second announcement that may still be pending, which would raise
    // the count to 2 and make the result false.
    QCoreApplication::processEvents();
    return notified == 1;
}

class SummaryCalculationTest : public TransportTest
{
protected:
    // Returns an operation that has finished and announced it, but not necessarily succeeded;
    // callers check isComplete() before relying on the totals.
    std::shared_ptr<QVTSummaryCalculationOperation> summary(const QString &currencyID)
    {
        auto operation = std::make_shared<QVTSummaryCalculationOperation>(package, currencyID, noon(2025, 6, 15));
        EXPECT_TRUE(runToNotification(QVTSummaryCalculationOperation::summaryQueue(), operation,
                                      QVTSummaryCalcuationOperationDidFinishNotification));
        return operation;
    }
};

} // namespace

TEST_F(SummaryCalculationTest, CountsEachVisibleAccountInTotalsOnceAtItsValueInTheBaseCurrency)
{
    QVTPrimaryAccount *checking = account("Checking");
    QVTPrimaryAccount *card = account("Card", "USD", 2);
    QVTPrimaryAccount *euros = account("Euros", "EUR");
    QVTPrimaryAccount *hidden = account("Hidden");
    QVTPrimaryAccount *outside = account("Outside");
    book(checking, noon(2025, 1, 2), "500");
    book(card, noon(2025, 2, 2), "-200");
    book(euros, noon(2025, 3, 2), "100");
    // The two accounts that must not count hold amounts far larger than the others, so a leak into
    // the totals cannot go unnoticed.
    book(hidden, noon(2025, 3, 2), "7000");
    book(outside, noon(2025, 3, 2), "9000");
    hidden->setHidden(true);
    outside->setIncludeInAccountTotals(false);
    addRate(*package, "EUR", "USD", "1.5");
    Error error;
    QVTGroupAccount *group = package->insertNewGroupAccount(QStringLiteral("Everyday"), &error);
    ASSERT_TRUE(group) << error.localizedDescription().toStdString();
    // The group now has a balance through its child. Were it counted as well, the 500 would appear
    // twice and the assets would come to 1150.
    checking->setParentAccount(group);
    ASSERT_TRUE(save(*package));

    const auto operation = summary(usd()->uniqueID());
    ASSERT_TRUE(operation->isComplete()) << operation->failure().toStdString();
    EXPECT_EQ(operation->totalAssets(), D("650")) << "500 and 100 euros at 1.5; the group adds nothing of its own";
    EXPECT_EQ(operation->totalLiabilities(), D("-200"));
}

TEST_F(SummaryCalculationTest, ACancelledOrFailedRunIsAnnouncedButIsNoResult)
{
    book(account("Checking"), noon(2025, 1, 2), "500");
    ASSERT_TRUE(save(*package));

    // Cancelled before it starts: it finishes without a result (and without running).
    auto cancelled = std::make_shared<QVTSummaryCalculationOperation>(package, usd()->uniqueID(), noon(2025, 6, 15));
    // Cancelled and started by hand, without a queue, so that the outcome does not depend on a
    // worker's timing.
    cancelled->cancel();
    cancelled->start();
    EXPECT_TRUE(cancelled->isFinished());
    EXPECT_FALSE(cancelled->isComplete());
    // Zero is also what an empty document adds up to, so the totals alone cannot tell a cancelled
    // run from a real one; isComplete() can.
    EXPECT_EQ(cancelled->totalAssets(), D("0"));

    // A currency the document does not hold would value everything at zero.
    const auto unknown = summary(QStringLiteral("no-such-currency"));
    EXPECT_FALSE(unknown->isComplete());
    // summary() has already checked that the failed run was announced; here it must also give a
    // reason.
    EXPECT_FALSE(unknown->failure().isEmpty());
    EXPECT_EQ(unknown->totalAssets(), D("0"));

    auto netWorth = std::make_shared<QVTNetWorthCalculationOperation>(package, noon(2025, 2, 1), usd()->uniqueID(), 6);
    netWorth->cancel();
    netWorth->start();
    EXPECT_FALSE(netWorth->isComplete());
    EXPECT_TRUE(netWorth->series().cashAssets.empty()) << "a cancelled run publishes no months";
}

TEST_F(SummaryCalculationTest, AnUnreadableStoreFailsInsteadOfAddingUpToZero)
{
    book(account("Checking"), noon(2025, 1, 2), "500");
    ASSERT_TRUE(save(*package));
    // Fetched while the document is still intact, so the runs below need not look the currency up
    // in a broken store.
    const QString dollars = usd()->uniqueID();
    // Garbage over every file of the document, as a broken disk would leave it.
    QDirIterator files(path(QStringLiteral("Main.mirvodoc")), QDir::Files, QDirIterator::Subdirectories);
    int broken = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        // ReadWrite keeps the existing content and starts at the beginning, so size() still gives
        // the old length, which WriteOnly would have cut to zero.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const qint64 size = file.size();
        // Covers the whole old content and writes at least 4096 bytes, so short and empty files
        // become garbage too.
        file.write(QByteArray(std::max<qint64>(size, 4096), 'x'));
        ++broken;
    }
    // Without this a wrong path would break nothing, and the checks below would not test what they
    // claim.
    ASSERT_GT(broken, 0);
    const auto operation = summary(dollars);
    EXPECT_FALSE(operation->isComplete());
    auto netWorth = std::make_shared<QVTNetWorthCalculationOperation>(package, noon(2025, 2, 1), dollars, 6);
    // A failed run still has to announce its end, or whoever waits for the months would wait
    // forever.
    ASSERT_TRUE(runToNotification(QVTNetWorthCalculationOperation::netWorthQueue(), netWorth,
                                  QVTNetWorthCalcuationOperationDidFinishNotification));
    EXPECT_FALSE(netWorth->isComplete());
}

TEST_F(SummaryCalculationTest, TheChartsMonthsEndBeforeEachPeriodDateAndItsAxisSpansZero)
{
    QVTPrimaryAccount *checking = account("Checking");
    QVTPrimaryAccount *card = account("Card", "USD", 2);
    book(checking, noon(2025, 1, 10), "2000");
    book(card, noon(2025, 3, 10), "-500");
    book(checking, noon(2025, 6, 30), "300"); // later in the current month: counts in June
    ASSERT_TRUE(save(*package));
    const Calendar calendar(QTimeZone::utc());
    // Six months that end with June need the period dates 1 February to 1 July. Each month's value
    // is the balance before its date, so the first date, 1 February, stands for January.
    const QDateTime start = QVTNetWorthCalculationOperation::startDateForToday(noon(2025, 6, 15), 6, calendar);
    EXPECT_EQ(start, QDateTime(QDate(2025, 2, 1), QTime(0, 0), QTimeZone::utc()));
    auto operation = std::make_shared<QVTNetWorthCalculationOperation>(package, start, usd()->uniqueID(), 6);
    // Set before the operation is queued, so that the run splits the months in UTC like the start
    // date.
    operation->setCalendar(calendar);
    ASSERT_TRUE(runToNotification(QVTNetWorthCalculationOperation::netWorthQueue(), operation,
                                  QVTNetWorthCalcuationOperationDidFinishNotification));
    ASSERT_TRUE(operation->isComplete()) << operation->failure().toStdString();
    const auto series = operation->series();
    // The 2000 of January carries through every month. The 300 of 30 June lies before 1 July and
    // so counts in the last one, although it is later than the 15 June taken as today.
    const std::vector<Decimal> cash = {D("2000"), D("2000"), D("2000"), D("2000"), D("2000"), D("2300")};
    // The -500 of 10 March first shows in the third month and stays from then on.
    const std::vector<Decimal> debt = {D("0"), D("0"), D("-500"), D("-500"), D("-500"), D("-500")};
    EXPECT_EQ(series.cashAssets, cash);
    EXPECT_EQ(series.cashLiabilities, debt);

    QVTNetWorthChartDataSource chart;
    chart.cashAssets = series.cashAssets;
    chart.cashLiabilities = series.cashLiabilities;
    chart.startDate = start;
    chart.calendar = calendar;
    chart.hasPackage = true;
    chart.baseCurrency = usd();
    // Labels name the month that ends at the period date, so the group starting from 1 February
    // reads "Jan".
    EXPECT_EQ(chart.labelForGroup(0), QStringLiteral("Jan"));
    EXPECT_EQ(chart.labelForGroup(5), QStringLiteral("Jun"));
    const QVTReportAxis axis = chart.axis();
    EXPECT_LE(axis.axisMin(), -500);
    // The axis must reach the lowest value, -500, but may not overshoot it beyond -1000, which
    // would squeeze the bars.
    EXPECT_GE(axis.axisMin(), -1000);
    EXPECT_GE(axis.axisMax(), 2300);
    // A series cut short reads as zero past its end, never beyond it.
    chart.cashAssets.resize(2);
    EXPECT_EQ(chart.value(0, 5), D("0"));
    // A copy of the currency's formatter without fraction digits, so the expected labels follow
    // the currency's own style instead of fixed text.
    QVTFNumberFormatter whole(usd()->currencyFormatter());
    whole.setMinimumFractionDigits(0);
    whole.setMaximumFractionDigits(0);
    // From a thousand on, labels show whole thousands with a "K": 2500 reads as 2 and -25300 as
    // -25. Below that, as with -750, the currency's ordinary format is used.
    EXPECT_EQ(chart.labelForYAxisValue(2500), whole.stringFromNumber(D("2")) + QStringLiteral("K"));
    EXPECT_EQ(chart.labelForYAxisValue(-25300), whole.stringFromNumber(D("-25")) + QStringLiteral("K"));
    EXPECT_EQ(chart.labelForYAxisValue(-750), usd()->currencyFormatter().stringFromNumber(D("-750")));
    chart.cashLiabilities.clear();
    EXPECT_EQ(chart.axis().axisMin(), 0) << "no liabilities: the axis starts at zero";
}
