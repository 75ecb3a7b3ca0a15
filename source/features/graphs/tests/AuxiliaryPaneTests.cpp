// The pane under the source list on real documents: the summary's totals and
// schedules, the switch to the net-worth chart and the spending mini graph
// kept in the document, the mini graph's drawing, and how calculations merge
// and fail. Widgets off screen, grabbed to screenshots.
#include "TransportTestSupport.h"

#include "QVTMainAuxiliaryViewController.h"
#include "QVTMainNetWorthChartAuxiliaryViewController.h"
#include "QVTMainSpendingChartAuxiliaryViewController.h"
#include "QVTMiniGraphOptions.h"
#include "QVTMiniPieChartView.h"
#include "QVTMainSummaryAuxiliaryViewController.h"
#include "QVTNetWorthCalculationOperation.h"
#include "QVTReportBarChart.h"
#include "QVTSummaryCalculationOperation.h"

#include "base/QVTFNumberFormatter.h"
#include "defaults/UserDefaults.h"
#include "notifications/NotificationCenter.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"
#include "runloop/OperationQueue.h"
#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace mirvo;

namespace {

// Noon UTC keeps the same calendar day in zones less than twelve hours away, so a date shown in
// local time does not slip to a neighbouring day.
QDateTime noon(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(12, 0), QTimeZone::utc());
}

// Runs the event loop in slices of about 20 ms until done() holds or ms has passed. The condition
// is tested before the first slice, so one that already holds returns at once, and again at the
// end, so one that comes true in the last slice still counts.
bool waitFor(const std::function<bool()> &done, int ms = 30000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// mkpath() also succeeds when the directory is already there, so each call may ask for it. A
// failed save marks the test as failed but lets it go on.
void saveScreenshot(QWidget *widget, const QString &name)
{
    QDir().mkpath(QStringLiteral(MIRVO_SCREENSHOT_DIR));
    EXPECT_TRUE(widget->grab().save(QDir(QStringLiteral(MIRVO_SCREENSHOT_DIR)).filePath(name)));
}

// The fixture's document has 1500 dollars in Checking, -200 on Card and two schedules. The figures
// expected in the tests are worked out from these, so a change in SetUp() has to be carried into
// them.
class AuxiliaryPaneTest : public TransportTest
{
protected:
    void SetUp() override
    {
        TransportTest::SetUp();
        package->setDisplayCurrency(usd());
        checking = account("Checking");
        card = account("Card", "USD", 2);
        book(checking, noon(2025, 1, 2), "1500");
        book(card, noon(2025, 2, 2), "-200");
        // The later schedule goes in first: the summary is expected to list 20 June before 1 July,
        // so an order taken from insertion would fail.
        schedule("Landlord", "-1200", noon(2031, 7, 1));
        // The empty title is what the summary is expected to show as "No payee".
        schedule("", "-30", noon(2031, 6, 20));
        // An ASSERT that fails in SetUp() keeps the test body from running, so no test works on a
        // document that was not saved.
        ASSERT_TRUE(save(*package));
    }
    void TearDown() override
    {
        // The queue is shared by the tests of the process, and a test that stopped at an ASSERT
        // may have left it suspended. Operations held in a suspended queue would not finish, so it
        // has to be released before the wait on the next line.
        QVTSummaryCalculationOperation::summaryQueue().setSuspended(false);
        QVTSummaryCalculationOperation::summaryQueue().waitUntilAllOperationsAreFinished();
        QVTNetWorthCalculationOperation::netWorthQueue().waitUntilAllOperationsAreFinished();
        // Delivers what the finished operations may have posted to this thread before the
        // fixture's objects go.
        QCoreApplication::processEvents();
    }

    // Inserts a template that holds the payee as its title and the amount, then a schedule on
    // Checking that points to it and holds the next date. Nothing is saved here; the caller saves
    // once after its last schedule.
    void schedule(const char *payee, const char *amount, const QDateTime &next)
    {
        auto *templates =
            dynamic_cast<QVTTransactionTemplateFeaturePackage *>(package->transactionTemplateFeaturePackage());
        QVTTransactionTemplate *t = templates->insertNewTemplateForMatch(nullptr);
        t->setTitle(QString::fromUtf8(payee));
        t->setAmount(D(amount));
        QVTScheduleMatchTemplate *s = templates->insertNewScheduleMatchTemplate(checking);
        s->setTransactionTemplate(t);
        s->setNextDate(next);
        schedules.append(s);
    }
    // Expected texts go through the dollar's own formatter, so the tests do not spell out its
    // symbol, its grouping or how it shows a minus.
    QString money(const char *amount) const { return usd()->currencyFormatter().stringFromNumber(D(amount)); }

    QVTPrimaryAccount *checking = nullptr;
    QVTPrimaryAccount *card = nullptr;
    // Filled in the order of the schedule() calls, Landlord first. The list does not own its
    // entries: a test deletes them through the package's object context, after which the pointers
    // must not be used.
    QList<QVTScheduleMatchTemplate *> schedules;
};

} // namespace

// Three pane controllers are opened on one package, and the order matters: each new one is
// expected to start on the view the click before it stored in the document's settings. The first
// pane stays alive to the end because its pop-up is used last.
TEST_F(AuxiliaryPaneTest, TheSummaryShowsTheTotalsAndTheNextSchedulesAndTheButtonSwitchesToTheChart)
{
    auto pane = std::make_unique<QVTMainAuxiliaryViewController>();
    pane->setAccountsPackage(package);
    QWidget *view = pane->view();
    view->resize(240, 220);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    QVTMainSummaryAuxiliaryViewController *summary = pane->summaryViewController();
    // No outstanding calculation is also the state before the first one starts, so the wait asks
    // for a started one too.
    ASSERT_TRUE(waitFor([&] { return summary->oustandingCalcluations() == 0 && summary->calculationsStarted() > 0; }));
    EXPECT_EQ(summary->totalAssetsField()->text(), money("1500"));
    EXPECT_EQ(summary->totalLiabilitiesField()->text(), money("-200"));
    // Liabilities keep their sign, so the sum is a plain addition: 1500 + (-200) = 1300.
    EXPECT_EQ(summary->sumTotalField()->text(), money("1300"));
    // Drops everything up to the first space and compares the rest, which leaves the leading word
    // of the line untested.
    EXPECT_EQ(summary->scheduledTranTextField(0)->text().section(QLatin1Char(' '), 1),
              QStringLiteral("No payee ") + money("-30"));
    EXPECT_TRUE(summary->scheduledTranTextField(1)->text().contains(QStringLiteral("Landlord")));
    EXPECT_TRUE(summary->scheduledTranTextField(2)->text().isEmpty());
    EXPECT_TRUE(summary->scheduledTranButton(1)->isVisible());
    EXPECT_FALSE(summary->scheduledTranButton(2)->isVisible()) << "two schedules: the third button hidden";
    EXPECT_TRUE(pane->currencyPopUp()->isVisible()) << "the document holds two currencies";
    EXPECT_EQ(pane->currencyPopUp()->count(), 2);
    // The button carries the name of the view now shown, not of the one a click would bring.
    EXPECT_EQ(pane->nextViewButton()->text(), QStringLiteral("Summary"));
    saveScreenshot(view, QStringLiteral("summary-pane.png"));

    pane->nextViewButton()->click();
    EXPECT_EQ(pane->nextViewButton()->text(), QStringLiteral("Net Worth"));
    EXPECT_EQ(pane->currentViewController(), pane->netWorthViewController());
    // The choice is stored at the click itself, not when the pane closes; the panes opened further
    // down depend on that.
    EXPECT_EQ(package->settingsObjectForKey(QString::fromLatin1(QVTAuxillaryViewSelectionKey)).toString(),
              QStringLiteral("QVTNetWorthAuxillaryView"));
    QVTMainNetWorthChartAuxiliaryViewController *chart = pane->netWorthViewController();
    // A count of zero could be seen before the chart has run at all, so the wait also needs a bar
    // chart to exist.
    ASSERT_TRUE(waitFor([&] { return chart->oustandingCalcluations() == 0 && chart->barChart(); }));
    EXPECT_EQ(chart->barChart()->objectId(), QStringLiteral("miniNetWorthBarChart"));
    EXPECT_EQ(chart->chartData().cashAssets.size(), 6u);
    // The swap fades the summary out over the chart, then leaves the chart alone.
    auto *fading = view->findChild<QLabel *>(QStringLiteral("auxiliarySwapFade"));
    ASSERT_NE(fading, nullptr);
    // Half way through the swap the opacity must lie strictly between its ends. An exact 0.5 is
    // not expected, as timers do not fire to the millisecond.
    QTest::qWait(QVTMainAuxiliaryViewController::kSwapDurationMs / 2);
    if (fading) {
        auto *opacity = qobject_cast<QGraphicsOpacityEffect *>(fading->graphicsEffect());
        ASSERT_NE(opacity, nullptr);
        EXPECT_GT(opacity->opacity(), 0.0);
        EXPECT_LT(opacity->opacity(), 1.0);
        saveScreenshot(view, QStringLiteral("summary-to-net-worth-swap.png"));
    }
    // The label is looked up by name on each pass, since the pointer taken above may be dangling
    // once the swap has removed it.
    ASSERT_TRUE(waitFor([&] { return !view->findChild<QLabel *>(QStringLiteral("auxiliarySwapFade")); }, 2000));
    EXPECT_TRUE(chart->view()->isVisible());
    EXPECT_FALSE(summary->view()->isVisible());
    saveScreenshot(view, QStringLiteral("net-worth-chart.png"));

    // Reopened, the document shows the stored view; the button goes on to
    // the spending mini graph, then back to the summary.
    auto reopened = std::make_unique<QVTMainAuxiliaryViewController>();
    reopened->setAccountsPackage(package);
    // The widget itself is not used and this pane is not shown; the call is made for its effect,
    // before the current view is checked.
    reopened->view();
    EXPECT_EQ(reopened->currentViewController(), reopened->netWorthViewController());
    reopened->nextViewButton()->click();
    EXPECT_EQ(reopened->nextViewButton()->text(), QStringLiteral("Spending"));
    EXPECT_EQ(reopened->currentViewController(), reopened->spendingViewController());
    EXPECT_EQ(package->settingsObjectForKey(QString::fromLatin1(QVTAuxillaryViewSelectionKey)).toString(),
              QStringLiteral("QVTSpendingAuxillaryView"));
    auto again = std::make_unique<QVTMainAuxiliaryViewController>();
    again->setAccountsPackage(package);
    again->view();
    EXPECT_EQ(again->currentViewController(), again->spendingViewController());
    // This click closes the ring: Summary, Net Worth, Spending and Summary again.
    reopened->nextViewButton()->click();
    EXPECT_EQ(reopened->nextViewButton()->text(), QStringLiteral("Summary"));
    EXPECT_EQ(package->settingsObjectForKey(QString::fromLatin1(QVTAuxillaryViewSelectionKey)).toString(),
              QStringLiteral("QVTSummaryAuxillaryView"));

    // The pop-up sets the display currency both views are computed in.
    pane->currencyPopUp()->setCurrentIndex(pane->currencyPopUp()->findText(QStringLiteral("EUR")));
    EXPECT_EQ(package->displayCurrency(), eur());
    EXPECT_EQ(summary->baseCurrency(), eur());
    EXPECT_EQ(chart->chartData().baseCurrency, eur());
}

// Drives the summary controller without its pane and counts runs: one is started and held in the
// queue, three further saves leave a single request behind it, and cancelling the held run must
// not lose that request.
TEST_F(AuxiliaryPaneTest, SavesDuringARunMergeIntoOneMoreAndACancelledRunKeepsTheFigures)
{
    QVTMainSummaryAuxiliaryViewController summary;
    summary.view();
    summary.setAccountsPackage(package);
    summary.setBaseCurrency(usd());
    ASSERT_TRUE(waitFor([&] { return summary.oustandingCalcluations() == 0; }));
    // The set-up calls above may have started more than one run, so the later counts are taken
    // relative to this one.
    const int before = summary.calculationsStarted();
    ASSERT_EQ(summary.totalAssets(), D("1500"));

    OperationQueue &queue = QVTSummaryCalculationOperation::summaryQueue();
    // With the queue suspended the next run is started but cannot finish, which keeps the
    // controller busy during the saves that follow.
    queue.setSuspended(true);
    book(checking, noon(2025, 3, 1), "100");
    ASSERT_TRUE(save(*package)); // starts one
    for (const char *amount : {"1", "2", "3"}) { // three more while it waits
        book(card, noon(2025, 3, 2), amount);
        ASSERT_TRUE(save(*package));
    }
    // A run counts as started once it is handed to the queue, even though the suspended queue has
    // not executed it.
    EXPECT_EQ(summary.calculationsStarted(), before + 1);
    EXPECT_TRUE(summary.needsToRunCalculations());

    // The waiting run is cancelled: the figures stay, the merged request still runs.
    queue.cancelAllOperations();
    queue.setSuspended(false);
    // Zero outstanding after two starts also shows that the cancelled run was counted off.
    ASSERT_TRUE(waitFor([&] { return summary.calculationsStarted() == before + 2 && summary.oustandingCalcluations() == 0; }));
    // The wait above returns as soon as the second run is done, so a third one started by mistake
    // gets a little time to show up.
    QTest::qWait(50);
    EXPECT_EQ(summary.calculationsStarted(), before + 2) << "exactly one more";
    // The one remaining run sees all four bookings: 1500 + 100 = 1600 here, and -200 + 1 + 2 + 3 =
    // -194 on the next line.
    EXPECT_EQ(summary.totalAssets(), D("1600"));
    EXPECT_EQ(summary.totalLiabilities(), D("-194"));
}

// Checks Landlord's line first, so the empty lines at the end come from the deletion and not from
// a summary that was never filled.
TEST_F(AuxiliaryPaneTest, WithoutSchedulesTheUpcomingHeadingSaysSo)
{
    auto pane = std::make_unique<QVTMainAuxiliaryViewController>();
    pane->setAccountsPackage(package);
    QWidget *view = pane->view();
    view->resize(240, 220);
    view->show();
    QVTMainSummaryAuxiliaryViewController *summary = pane->summaryViewController();
    ASSERT_TRUE(waitFor([&] { return summary->oustandingCalcluations() == 0 && summary->calculationsStarted() > 0; }));
    EXPECT_TRUE(summary->scheduledTranTextField(1)->text().contains(QStringLiteral("Landlord")));

    for (QVTScheduleMatchTemplate *s : schedules)
        package->managedObjectContext()->deleteObject(s);
    // Read before the save, so a run that starts within save() is already counted as new.
    const int started = summary->calculationsStarted();
    ASSERT_TRUE(save(*package));
    ASSERT_TRUE(waitFor([&] { return summary->calculationsStarted() > started && summary->oustandingCalcluations() == 0; }));
    EXPECT_EQ(summary->scheduledTranTextField(0)->text(), QStringLiteral("No upcoming transactions"));
    for (int line = 0; line < 3; ++line) {
        EXPECT_FALSE(summary->scheduledTranButton(line)->isVisible()) << line;
        // The first line holds the message, so only the other two must be empty.
        if (line > 0)
            EXPECT_TRUE(summary->scheduledTranTextField(line)->text().isEmpty()) << line;
    }
    saveScreenshot(view, QStringLiteral("summary-pane-no-upcoming.png"));
}

// Spending of 60, 30 and 10 makes Dining 60 percent of the pie. A later 100 for Travel makes it
// 100 of 200 and moves it ahead of Dining.
TEST_F(AuxiliaryPaneTest, TheSpendingPieDrawsItsSlicesWithTheCategoriesPicturesOrTheirColours)
{
    QTemporaryDir home;
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    // The standard defaults are one shared object; pointing them at a file in the temporary
    // directory keeps the settings of whoever runs the test from being read or overwritten.
    defaults.setPersistentDomainPath(home.filePath(QStringLiteral("defaults.ini")));
    defaults.setInteger(QVTMiniGraphOptions::ThisYear, QString::fromLatin1(QVTMiniGraphOptions::kTimeFrameKey));
    QVTCategory *dining = category("Dining");
    // Dining is the one category given a picture here; Books and Phone are left without, so both
    // ways of drawing appear in one pie.
    dining->setStringValue(QStringLiteral("imageID"), QStringLiteral("category_dining.png"));
    book(checking, noon(2025, 3, 3), "-60", dining);
    book(checking, noon(2025, 3, 4), "-30", category("Books"));
    book(checking, noon(2025, 3, 5), "-10", category("Phone"));
    ASSERT_TRUE(save(*package));

    auto pane = std::make_unique<QVTMainAuxiliaryViewController>();
    pane->setAccountsPackage(package);
    QWidget *view = pane->view();
    view->resize(260, 200);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    QVTMainSpendingChartAuxiliaryViewController *spending = pane->spendingViewController();
    ASSERT_NE(spending, nullptr);
    // A fixed day makes "This Year" mean 2025 whenever the test runs. It is set before the view is
    // displayed and recalculated.
    spending->setToday(noon(2025, 6, 15));
    pane->displayViewController(spending);
    // Displaying the view may have started a run of its own, so the count is read just before the
    // explicit recalculation.
    const int started = spending->calculationsStarted();
    spending->recalcValues();
    ASSERT_TRUE(waitFor([&] { return spending->calculationsStarted() > started && spending->oustandingCalcluations() == 0; }));
    // The swap's fading label lies over the view and would show in the screenshot, so it has to be
    // gone first.
    ASSERT_TRUE(waitFor([&] { return !view->findChild<QLabel *>(QStringLiteral("auxiliarySwapFade")); }, 2000));
    EXPECT_EQ(pane->nextViewButton()->text(), QStringLiteral("Spending"));
    EXPECT_EQ(spending->timeFrameLabel()->text(), QStringLiteral("This Year"));
    EXPECT_EQ(spending->startDate().date(), QDate(2025, 1, 1));
    QVTMiniPieChartView *pie = spending->pieChartView();
    // The fixture's -200 on Card also falls in 2025 but was booked without naming a category, and
    // it makes no slice.
    ASSERT_EQ(pie->slices().size(), 3u);
    EXPECT_EQ(pie->slices()[0].title, QStringLiteral("Dining"));

    // Drawn as the grab shows it: the biggest slice (from twelve o'clock
    // clockwise over more than half) has its colour at three o'clock, where
    // no picture sits, and Dining's picture is drawn on it and in the legend.
    const auto sliceColourAtThree = [&] {
        // Grabs afresh at each call, so the same lambda serves before and after the pictures are
        // turned off. The point lies 0.4 of the width from the centre, which is 80 percent of the
        // radius. Dining covers 60 percent of 360 degrees, from 0 to 216, and three o'clock is at
        // 90.
        const QImage grab = pie->grab().toImage();
        const QRectF round = pie->pieRect();
        return grab.pixelColor(QPoint(int(round.center().x() + round.width() * 0.4), int(round.center().y())));
    };
    EXPECT_EQ(sliceColourAtThree(), pie->colorForSlice(0));
    EXPECT_EQ(pie->drawnImageCount(), 2);
    saveScreenshot(view, QStringLiteral("spending-mini-graph-pictures.png"));

    // Pictures off: colours only, as soon as the change is announced.
    defaults.setBool(false, QString::fromLatin1(QVTMiniGraphOptions::kUsesImagesKey));
    NotificationCenter::defaultCenter().postNotificationName(
        QString::fromLatin1(QVTMiniGraphOptions::kUsesImagesDidChangeNotification));
    EXPECT_FALSE(pie->usesImages());
    // Grabbed for the painting alone: drawnImageCount() tells of the last drawing, which until
    // here still had the pictures.
    pie->grab();
    EXPECT_EQ(pie->drawnImageCount(), 0);
    EXPECT_EQ(sliceColourAtThree(), pie->colorForSlice(0));
    saveScreenshot(view, QStringLiteral("spending-mini-graph-colours.png"));

    // A save with more spending draws it again.
    book(checking, noon(2025, 4, 1), "-100", category("Travel"));
    const int beforeSave = spending->calculationsStarted();
    ASSERT_TRUE(save(*package));
    ASSERT_TRUE(waitFor([&] { return spending->calculationsStarted() > beforeSave && spending->oustandingCalcluations() == 0; }));
    ASSERT_EQ(pie->slices().size(), 4u);
    // Travel was added last and still comes first, so the slices follow the amounts: 100, 60, 30,
    // 10.
    EXPECT_EQ(pie->slices()[0].title, QStringLiteral("Travel"));
    // The defaults object outlives this test, so both keys are taken out again for the tests that
    // follow.
    for (const char *key : {QVTMiniGraphOptions::kTimeFrameKey, QVTMiniGraphOptions::kUsesImagesKey})
        defaults.removeObjectForKey(QString::fromLatin1(key));
}
