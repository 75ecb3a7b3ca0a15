// The special balances computed in the background: real documents on disk,
// operations on the shared queue, results delivered through the event loop.
#include "TransportTestSupport.h"

#include "calculations/QVTAccountSpecialBalanceCalcOpertation.h"
#include "calculations/QVTCalculationFeaturePackage.h"

#include "primary/QVTGroupAccount.h"
#include "primary/QVTSmartAccount.h"
#include "primary/QVTStatement.h"

#include "runloop/OperationQueue.h"
#include "runloop/ThreadCalls.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

using namespace mirvo;

namespace {

// Counts the checkpoints of one package and how each one looked.
class CheckpointRecorder
{
public:
    explicit CheckpointRecorder(QVTAccountsPackage *package)
        : m_package(package)
    {
        m_checkpoint = NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(kQVTAccountCalculationsDidCheckpointNotification), package,
            [this](const Notification &n) {
                ++checkpoints;
                onMainThread = onMainThread && isMainThread() && QThread::currentThread() == qApp->thread();
                EXPECT_EQ(n.object, m_package);
                EXPECT_TRUE(n.userInfo.isEmpty());
                const QVTCalculationFeaturePackage *calculations = qvtCalculationPackage(m_package);
                outstandingAtCheckpoint.append(calculations ? calculations->outstandingCalculationOpertations() : -1);
                reportsAtCheckpoint.append(reports);
            });
        m_report = NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(QVTAccountSpecialBalanceCalcOpertationDidComplete), nullptr,
            [this](const Notification &n) {
                const auto *operation = static_cast<const QVTAccountSpecialBalanceCalcOpertation *>(n.object);
                if (operation->accountsPackage() == m_package)
                    ++reports;
            });
    }

    // Runs the event loop until `count` checkpoints were seen or the time is up.
    bool waitFor(int count, int timeoutMs = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        while (checkpoints < count && timer.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        return checkpoints >= count;
    }

    int checkpoints = 0;
    int reports = 0;
    bool onMainThread = true;
    QList<qint64> outstandingAtCheckpoint;
    QList<int> reportsAtCheckpoint;

private:
    QVTAccountsPackage *m_package;
    ObserverToken m_checkpoint;
    ObserverToken m_report;
};

// Runs the event loop for a while, for what must not happen.
void spinEventLoop(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
}

class BackgroundBalancesTest : public TransportTest
{
protected:
    void TearDown() override
    {
        // Nothing of one test may still run in the next.
        QVTCalculationFeaturePackage::operationQueue().setSuspended(false);
        while (QVTCalculationFeaturePackage::operationQueue().operationCount() > 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        spinEventLoop(20);
    }

    QVTCalculationFeaturePackage *calculations() const { return qvtCalculationPackage(package.get()); }

    // A checking account with a cleared 10, a reconciled 5 and an open 100.
    QVTPrimaryAccount *partsExample(const char *name = "Checking", const char *code = "USD")
    {
        QVTPrimaryAccount *checking = account(name, code);
        book(checking, dayAt(2026, 3, 1), "10")->setCleared(true);
        QVTLineItem *reconciled = book(checking, dayAt(2026, 3, 2), "5");
        QVTStatement *statement = package->insertNewStatementForAccount(checking, dayAt(2026, 3, 1), dayAt(2026, 3, 31));
        reconciled->setStatement(statement);
        book(checking, dayAt(2026, 3, 3), "100");
        return checking;
    }
};

} // namespace

TEST_F(BackgroundBalancesTest, ClearedAndReconciledValuesOfTheExample)
{
    QVTPrimaryAccount *checking = partsExample();
    QVTPrimaryAccount *other = account("Savings");
    ASSERT_TRUE(save(*package));
    CheckpointRecorder recorder(package.get());

    // Not computed yet: zero, not nil, and the read switches the calculations on.
    EXPECT_EQ(checking->clearedValue(), D("0"));
    EXPECT_TRUE(calculations()->wantsCalculations());
    ASSERT_TRUE(recorder.waitFor(1));

    EXPECT_EQ(checking->clearedValue(), D("15"));
    EXPECT_EQ(checking->reconciledValue(), D("5"));
    EXPECT_EQ(checking->securitiesValue(), D("0"));
    EXPECT_EQ(checking->smartAccountValue(), D("0"));
    EXPECT_EQ(other->clearedValue(), D("0"));
    // The cached entries are real values, not the absent entry's zero.
    EXPECT_EQ(calculations()->accountClearedValues().value(checking->uniqueID()), D("15"));
    EXPECT_TRUE(calculations()->accountSecuritiesValues().contains(other->uniqueID()));
    EXPECT_EQ(calculations()->accountClearedValues().size(), 2);
}

TEST_F(BackgroundBalancesTest, NothingRunsBeforeAValueIsFirstRead)
{
    QVTPrimaryAccount *checking = partsExample();
    ASSERT_TRUE(save(*package));
    CheckpointRecorder recorder(package.get());
    book(checking, dayAt(2026, 4, 1), "1");
    ASSERT_TRUE(save(*package));
    spinEventLoop(200);

    EXPECT_FALSE(calculations()->wantsCalculations());
    EXPECT_EQ(calculations()->passCount(), 0);
    EXPECT_EQ(recorder.checkpoints, 0);
    EXPECT_EQ(recorder.reports, 0);
    // The conversions of the total balance read no cache.
    EXPECT_EQ(checking->cashBalanceForCurrency(usd()), D("116"));
    EXPECT_FALSE(calculations()->wantsCalculations());

    EXPECT_EQ(checking->reconciledValueForCurrency(usd()), D("0"));
    ASSERT_TRUE(recorder.waitFor(1));
    EXPECT_EQ(calculations()->passCount(), 1);
    EXPECT_EQ(checking->reconciledValue(), D("5"));
}

TEST_F(BackgroundBalancesTest, TwoSavesDuringAPassLeadToExactlyOneMorePass)
{
    QVTPrimaryAccount *checking = partsExample();
    account("Savings");
    ASSERT_TRUE(save(*package));
    CheckpointRecorder recorder(package.get());
    checking->clearedValue();
    ASSERT_EQ(calculations()->passCount(), 1);
    ASSERT_GT(calculations()->outstandingCalculationOpertations(), 0);

    // Two saves while the pass is out: the reports only arrive through the
    // event loop, which has not run yet.
    book(checking, dayAt(2026, 4, 1), "7")->setCleared(true);
    ASSERT_TRUE(save(*package));
    book(checking, dayAt(2026, 4, 2), "3")->setCleared(true);
    ASSERT_TRUE(save(*package));
    EXPECT_TRUE(calculations()->calcsNeedEnqueuing());
    EXPECT_EQ(calculations()->passCount(), 1);

    ASSERT_TRUE(recorder.waitFor(2));
    spinEventLoop(300);
    EXPECT_EQ(recorder.checkpoints, 2);
    EXPECT_EQ(calculations()->passCount(), 2);
    EXPECT_FALSE(calculations()->calcsNeedEnqueuing());
    // Each checkpoint came after the last report of its pass, two accounts each.
    EXPECT_EQ(recorder.reportsAtCheckpoint, QList<int>({2, 4}));
    EXPECT_EQ(recorder.outstandingAtCheckpoint, QList<qint64>({0, 0}));
    EXPECT_TRUE(recorder.onMainThread);
    EXPECT_EQ(checking->clearedValue(), D("25"));

    // A save after the passes starts one more.
    book(checking, dayAt(2026, 4, 3), "1")->setCleared(true);
    ASSERT_TRUE(save(*package));
    ASSERT_TRUE(recorder.waitFor(3));
    EXPECT_EQ(checking->clearedValue(), D("26"));
}

TEST_F(BackgroundBalancesTest, ADocumentWithoutAccountsPostsNoCheckpoint)
{
    ASSERT_TRUE(save(*package));
    CheckpointRecorder recorder(package.get());
    EXPECT_TRUE(calculations()->accountClearedValues().isEmpty());
    spinEventLoop(300);
    EXPECT_EQ(calculations()->passCount(), 1);
    EXPECT_EQ(calculations()->outstandingCalculationOpertations(), 0);
    EXPECT_FALSE(calculations()->calcsNeedEnqueuing());
    EXPECT_EQ(recorder.checkpoints, 0);

    // Saving again starts a pass that has nothing to report either.
    package->setSettingsObject(QStringLiteral("x"), QStringLiteral("touched"));
    ASSERT_TRUE(save(*package));
    spinEventLoop(200);
    EXPECT_EQ(calculations()->passCount(), 2);
    EXPECT_EQ(recorder.checkpoints, 0);
}

TEST_F(BackgroundBalancesTest, AtMostFourOperationsRunAtOnceAcrossDocuments)
{
    for (int i = 0; i < 6; ++i)
        account(QStringLiteral("Account %1").arg(i).toUtf8().constData());
    ASSERT_TRUE(save(*package));
    auto second = makeDocument(QStringLiteral("Second.mirvodoc"));
    for (int i = 0; i < 4; ++i)
        account(*second, QStringLiteral("Other %1").arg(i).toUtf8().constData());
    ASSERT_TRUE(save(*second));
    CheckpointRecorder first(package.get());
    CheckpointRecorder other(second.get());

    OperationQueue &queue = QVTCalculationFeaturePackage::operationQueue();
    EXPECT_EQ(queue.maxConcurrentOperationCount(), 4);
    calculations()->accountClearedValues();
    qvtCalculationPackage(second.get())->accountClearedValues();
    EXPECT_EQ(queue.operationCount(), 10);

    // Without the event loop no report is delivered, so finished
    // calculations wait in their operations: the running ones pile up to
    // the queue's limit and no further.
    int most = 0;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 1500) {
        most = std::max(most, queue.executingOperationCount());
        QThread::msleep(1);
    }
    EXPECT_EQ(most, 4);
    EXPECT_EQ(queue.operationCount(), 10);
    EXPECT_EQ(first.reports + other.reports, 0);

    ASSERT_TRUE(first.waitFor(1));
    ASSERT_TRUE(other.waitFor(1));
    EXPECT_EQ(first.reports, 6);
    EXPECT_EQ(other.reports, 4);
    EXPECT_EQ(first.reportsAtCheckpoint, QList<int>({6}));
    EXPECT_EQ(other.reportsAtCheckpoint, QList<int>({4}));
}

TEST_F(BackgroundBalancesTest, ADeletedAccountLosesItsEntries)
{
    QVTPrimaryAccount *checking = partsExample();
    QVTPrimaryAccount *doomed = partsExample("Doomed");
    const QString doomedID = doomed->uniqueID();
    ASSERT_TRUE(save(*package));
    CheckpointRecorder recorder(package.get());
    checking->clearedValue();
    ASSERT_TRUE(recorder.waitFor(1));
    ASSERT_EQ(calculations()->accountClearedValues().value(doomedID), D("15"));

    // A pass whose operation for the account runs only after the account
    // was deleted and the deletion saved.
    OperationQueue &queue = QVTCalculationFeaturePackage::operationQueue();
    queue.setSuspended(true);
    book(checking, dayAt(2026, 4, 1), "2")->setCleared(true);
    ASSERT_TRUE(save(*package));
    ASSERT_EQ(calculations()->passCount(), 2);
    ASSERT_TRUE(package->deletePrimaryAccount(doomed));
    ASSERT_TRUE(save(*package));
    queue.setSuspended(false);

    ASSERT_TRUE(recorder.waitFor(3));
    for (const auto *cache : {&calculations()->accountSecuritiesValues(), &calculations()->accountClearedValues(),
                              &calculations()->accountReconciledValues(), &calculations()->accountSmartAccountValues()})
        EXPECT_FALSE(cache->contains(doomedID));
    EXPECT_EQ(checking->clearedValue(), D("17"));
}

TEST_F(BackgroundBalancesTest, AGroupSumsItsMembersInACurrency)
{
    QVTPrimaryAccount *dollars = partsExample("Dollars");
    QVTPrimaryAccount *euros = partsExample("Euros", "EUR");
    QVTCurrency *gbp = package->insertNewCurrency(QStringLiteral("GBP"), QStringLiteral("Pound"), QStringLiteral("£"), nullptr);
    ASSERT_NE(gbp, nullptr);
    QVTPrimaryAccount *pounds = package->insertNewPrimaryAccount(QStringLiteral("Pounds"), 0, gbp, nullptr);
    book(pounds, dayAt(2026, 3, 1), "4")->setCleared(true);
    addRate(*package, "EUR", "USD", "1.2");
    QVTGroupAccount *group = package->insertNewGroupAccount(QStringLiteral("Everything"), nullptr);
    QVTGroupAccount *inner = package->insertNewGroupAccount(QStringLiteral("Abroad"), nullptr);
    ASSERT_TRUE(dollars->moveToGroupAccount(group, 0));
    ASSERT_TRUE(inner->moveToGroupAccount(group, 1));
    ASSERT_TRUE(euros->moveToGroupAccount(inner, 0));
    ASSERT_TRUE(pounds->moveToGroupAccount(inner, 1));
    ASSERT_TRUE(save(*package));
    CheckpointRecorder recorder(package.get());
    group->clearedValue();
    ASSERT_TRUE(recorder.waitFor(1));
    // A group gets no operation of its own.
    EXPECT_FALSE(calculations()->accountClearedValues().contains(group->uniqueID()));

    // 15 + 15 × 1.2 + 4 at the missing rate of 1, which is named.
    QVTMissingExchangeRates missing;
    EXPECT_EQ(group->clearedValueForCurrency(usd(), &missing), D("37"));
    EXPECT_EQ(missing.pairs(), QList<QVTMissingExchangeRates::Pair>({{QStringLiteral("GBP"), QStringLiteral("USD")}}));
    missing.clear();
    EXPECT_EQ(group->reconciledValueForCurrency(usd(), &missing), D("11"));
    EXPECT_EQ(group->securitiesValueForCurrency(usd(), &missing), D("0"));
    // Total balances: 115 + 115 × 1.2 + 4.
    EXPECT_EQ(group->cashBalanceForCurrency(usd(), &missing), D("257"));
    // The reverse rate serves the other direction: 15 / 1.2 = 12.50.
    missing.clear();
    EXPECT_EQ(dollars->clearedValueForCurrency(eur(), &missing), D("12.5"));
    EXPECT_TRUE(missing.isEmpty());
    EXPECT_EQ(euros->clearedValueForCurrency(eur(), &missing), D("15"));
}

TEST_F(BackgroundBalancesTest, ASmartAccountIsValuedInTheCalculationCurrency)
{
    QVTPrimaryAccount *dollars = account("Dollars");
    book(dollars, dayAt(2026, 3, 1), "10");
    book(dollars, dayAt(2026, 3, 2), "-4", category("Food")); // the category's +4 is not gathered
    QVTPrimaryAccount *euros = account("Euros", "EUR");
    book(euros, dayAt(2026, 3, 2), "20");
    QVTPrimaryAccount *hidden = account("Hidden");
    book(hidden, dayAt(2026, 3, 2), "1000");
    hidden->setHidden(true);
    addRate(*package, "USD", "EUR", "0.5");
    QVTSmartAccount *smart = package->insertNewSmartAccount(QStringLiteral("All"), Predicate::truePredicate(), nullptr);
    ASSERT_NE(smart, nullptr);
    ASSERT_TRUE(save(*package));
    CheckpointRecorder recorder(package.get());
    calculations()->setCalculationCurrency(eur());
    EXPECT_EQ(calculations()->passCount(), 0); // still nothing asked for
    smart->smartAccountValue();
    ASSERT_TRUE(recorder.waitFor(1));

    // 6 dollars at 0.5 and 20 euros.
    QVTMissingExchangeRates missing;
    EXPECT_EQ(smart->smartAccountValue(&missing), D("23"));
    EXPECT_TRUE(missing.isEmpty());
    EXPECT_EQ(smart->securitiesValue(), D("0"));
    EXPECT_EQ(smart->clearedValue(), D("0"));
    EXPECT_EQ(smart->reconciledValue(), D("0"));
    EXPECT_TRUE(calculations()->accountClearedValues().contains(smart->uniqueID()));

    // Another currency starts a pass; without a rate each dollar counts as
    // one euro... as the figure, and the pair is named.
    QVTCurrency *gbp = package->insertNewCurrency(QStringLiteral("GBP"), QStringLiteral("Pound"), QStringLiteral("£"), nullptr);
    addRate(*package, "EUR", "GBP", "2");
    ASSERT_TRUE(save(*package));
    ASSERT_TRUE(recorder.waitFor(2));
    calculations()->setCalculationCurrency(gbp);
    ASSERT_TRUE(recorder.waitFor(3));
    // 6 dollars at the missing rate of 1, 20 euros at 2.
    EXPECT_EQ(smart->smartAccountValue(&missing), D("46"));
    EXPECT_EQ(missing.pairs(), QList<QVTMissingExchangeRates::Pair>({{QStringLiteral("USD"), QStringLiteral("GBP")}}));

    // Hidden accounts take part when the document says so.
    package->setSmartAccountUseHiddenAccounts(true);
    ASSERT_TRUE(save(*package));
    ASSERT_TRUE(recorder.waitFor(4));
    EXPECT_EQ(smart->smartAccountValue(), D("1046"));
}

// Operations cancelled while they run (the application quitting) change no
// figure and no checkpoint is posted; the next pass counts them as done.
TEST_F(BackgroundBalancesTest, ACancelledPassPublishesNothing)
{
    QVTPrimaryAccount *checking = partsExample();
    QVTSmartAccount *smart = package->insertNewSmartAccount(QStringLiteral("All"), Predicate::truePredicate(), nullptr);
    ASSERT_NE(smart, nullptr);
    ASSERT_TRUE(save(*package));
    CheckpointRecorder recorder(package.get());
    checking->clearedValue();
    ASSERT_TRUE(recorder.waitFor(1));
    ASSERT_EQ(checking->clearedValue(), D("15"));
    ASSERT_EQ(smart->smartAccountValue(), D("115"));
    const int reportsBefore = recorder.reports;

    // The save's pass waits in the queue; each operation is cancelled as
    // it starts, so every one runs with its cancellation already set. The
    // first pass has reported, but on a busy machine its operations may not
    // have left the queue yet: only the save's own may be in it.
    OperationQueue &queue = QVTCalculationFeaturePackage::operationQueue();
    queue.waitUntilAllOperationsAreFinished();
    queue.setSuspended(true);
    book(checking, dayAt(2026, 4, 1), "7")->setCleared(true);
    ASSERT_TRUE(save(*package));
    const auto pass = queue.operations();
    ASSERT_EQ(pass.size(), 2u);
    std::vector<ObserverToken> cancelling;
    for (const auto &operation : pass)
        cancelling.push_back(operation->addObserver(OperationEvent::Executing, nullptr,
                                                    [](const std::shared_ptr<Operation> &started) { started->cancel(); }));
    queue.setSuspended(false);
    QElapsedTimer timer;
    timer.start();
    while (recorder.reports < reportsBefore + 2 && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    ASSERT_EQ(recorder.reports, reportsBefore + 2);
    spinEventLoop(100);

    EXPECT_EQ(checking->clearedValue(), D("15"));
    EXPECT_EQ(smart->smartAccountValue(), D("115"));
    EXPECT_EQ(recorder.checkpoints, 1);
    EXPECT_EQ(calculations()->outstandingCalculationOpertations(), 0);

    // Nothing of the cancelled pass is left behind: the next save's pass runs and reports.
    cancelling.clear();
    book(checking, dayAt(2026, 4, 2), "3");
    ASSERT_TRUE(save(*package));
    ASSERT_TRUE(recorder.waitFor(2));
    EXPECT_EQ(checking->clearedValue(), D("22"));
    EXPECT_EQ(smart->smartAccountValue(), D("125"));
}

TEST_F(BackgroundBalancesTest, WithoutACurrencyThePassWaitsForOne)
{
    // A document whose only currency is not the locale's: no default
    // currency, so nothing can be computed until one is set.
    auto document = makeDocumentPackage();
    Error error;
    ASSERT_TRUE(document->writeToURL(path(QStringLiteral("Odd.mirvodoc")), &error));
    ASSERT_TRUE(document->setupDefaultTransactionTypes(&error));
    QVTCurrency *odd = document->insertNewCurrency(QStringLiteral("XTS"), QStringLiteral("Testing"), QStringLiteral("¤"), &error);
    ASSERT_NE(odd, nullptr);
    QVTPrimaryAccount *a = document->insertNewPrimaryAccount(QStringLiteral("Till"), 9, odd, &error);
    book(a, dayAt(2026, 3, 1), "8")->setCleared(true);
    ASSERT_TRUE(save(*document));
    QVTCalculationFeaturePackage *calc = qvtCalculationPackage(document.get());
    ASSERT_EQ(calc->calculationCurrency(), nullptr);
    CheckpointRecorder recorder(document.get());

    a->clearedValue();
    spinEventLoop(100);
    EXPECT_EQ(calc->passCount(), 0);
    EXPECT_TRUE(calc->calcsNeedEnqueuing());
    calc->setCalculationCurrency(odd);
    ASSERT_TRUE(recorder.waitFor(1));
    EXPECT_EQ(a->clearedValue(), D("8"));
}

TEST_F(BackgroundBalancesTest, TheDisplayCurrencyIsTheCalculationCurrency)
{
    package->setDisplayCurrency(eur());
    EXPECT_EQ(calculations()->calculationCurrency(), eur());
    package->setSettingsObject(QStringLiteral("USD"), QString::fromLatin1(QVTBaseCurrencyCodeKey));
    EXPECT_EQ(package->displayCurrency(), usd());
    EXPECT_EQ(calculations()->calculationCurrency(), usd());
    // A deleted currency is not kept.
    QVTCurrency *gbp = package->insertNewCurrency(QStringLiteral("GBP"), QStringLiteral("Pound"), QStringLiteral("£"), nullptr);
    calculations()->setCalculationCurrency(gbp);
    ASSERT_TRUE(package->deleteCurrency(gbp));
    EXPECT_NE(calculations()->calculationCurrency(), gbp);
}

TEST_F(BackgroundBalancesTest, ChildPackagesHaveCalculationsOfTheirOwn)
{
    auto pad = package->makeScratchPadAccountsPackage();
    QVTCalculationFeaturePackage *own = qvtCalculationPackage(pad.get());
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, calculations());
    EXPECT_EQ(own->accountsPackage(), pad.get());
    EXPECT_FALSE(own->wantsCalculations());
}

TEST_F(BackgroundBalancesTest, AnInvestmentAccountsSecuritiesAreValuedAtTheirLatestPrices)
{
    QVTPrimaryAccount *brokerage = account("Brokerage", "USD", 4);
    QVTSecurity *stock = package->insertNewSecurity(QStringLiteral("Acme"), QStringLiteral("ACM"), usd(), nullptr);
    QVTSecurity *fund = package->insertNewSecurity(QStringLiteral("Euro Fund"), QStringLiteral("EFD"), eur(), nullptr);
    ASSERT_TRUE(stock && fund);
    buy(brokerage, stock, dayAt(2026, 1, 10), "3", "50");
    buy(brokerage, fund, dayAt(2026, 1, 10), "2", "10");
    addPrice(*package, stock, dayAt(2026, 1, 1), "30");
    addPrice(*package, stock, dayAt(2026, 2, 1), "40");
    addPrice(*package, fund, dayAt(2026, 2, 1), "11");
    ASSERT_TRUE(save(*package));
    CheckpointRecorder recorder(package.get());
    brokerage->securitiesValue();
    ASSERT_TRUE(recorder.waitFor(1));

    // 3 × 40 dollars, and 2 × 11 euros at the missing rate of 1, which is named.
    QVTMissingExchangeRates missing;
    EXPECT_EQ(brokerage->securitiesValue(&missing), D("142"));
    EXPECT_TRUE(missing.contains(QStringLiteral("EUR"), QStringLiteral("USD")));
    addRate(*package, "USD", "EUR", "0.5");
    EXPECT_EQ(brokerage->securitiesValueForCurrency(eur()), D("71"));
}
