// The modal progress window: its bar keeps doubles, starts each run at 0,
// and steps on notices from any thread without leaving its own.
#include "controls/QVTProgressIndicator.h"
#include "windows/QVTProgressController.h"
#include "windows/QVTProgressWindow.h"

#include "notifications/NotificationCenter.h"

#include "UiKitTestSupport.h"

#include <QLabel>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Counts the controller's own notices.
struct NoticeCounter
{
    // Both observers name this controller as the object they watch, so another controller's
    // notices are meant to stay out of the counts. The lambdas capture `this`, so the counter must
    // stay at one address while notices can arrive; a copy's callbacks would still add to the
    // first object.
    explicit NoticeCounter(const QVTProgressController &controller)
    {
        auto &center = mirvo::NotificationCenter::defaultCenter();
        setMax = center.addObserver(QString::fromLatin1(kQVTProgressControllerDidSetMax), &controller,
                                    [this](const mirvo::Notification &) { ++maxNotices; });
        increment = center.addObserver(QString::fromLatin1(kQVTProgressControllerDidIncrement), &controller,
                                       [this](const mirvo::Notification &) { ++incrementNotices; });
    }
    int maxNotices = 0;
    int incrementNotices = 0;
    mirvo::ObserverToken setMax;
    mirvo::ObserverToken increment;
};

TEST(ProgressIndicatorTest, keepsFractionalValuesAndShowsOverflowAsFull)
{
    QVTProgressIndicator bar;
    bar.setMaxValue(3.0);
    bar.setDoubleValue(1.5);
    EXPECT_DOUBLE_EQ(bar.doubleValue(), 1.5);
    // The bar's own position is a whole number out of kSteps, so the exact double has to be read
    // from doubleValue(). Here 1.5 of 3.0 is one half, hence kSteps / 2.
    EXPECT_EQ(bar.value(), QVTProgressIndicator::kSteps / 2);
    bar.setDoubleValue(7.25); // past the end: kept as given, drawn full
    EXPECT_DOUBLE_EQ(bar.doubleValue(), 7.25);
    EXPECT_EQ(bar.value(), bar.maximum());
    bar.setDoubleValue(-1.0);
    EXPECT_EQ(bar.value(), 0);
}

TEST(ProgressControllerTest, startsReadyAndSetMaxValueBeginsAgainAtZero)
{
    QVTProgressController controller;
    EXPECT_DOUBLE_EQ(controller.value(), 0.0);
    EXPECT_DOUBLE_EQ(controller.progressIndicator()->minValue(), 0.0);
    // Counting starts after construction, so nothing posted while the controller was built can
    // enter the totals.
    NoticeCounter notices(controller);

    controller.setValue(0);
    controller.setMaxValue(10);
    controller.incrementBy(4);
    controller.incrementBy(0.5);
    EXPECT_DOUBLE_EQ(controller.value(), 4.5);
    controller.setMaxValue(20);
    EXPECT_DOUBLE_EQ(controller.value(), 0.0);
    EXPECT_DOUBLE_EQ(controller.maxValue(), 20.0);
    // The totals match one notice per call: two calls to setMaxValue, and three that touch the
    // value, namely setValue(0) and the two increments.
    EXPECT_EQ(notices.maxNotices, 2);
    EXPECT_EQ(notices.incrementNotices, 3);
}

TEST(ProgressControllerTest, incrementBeyondTheMaximumIsKept)
{
    QVTProgressController controller;
    controller.setMaxValue(2);
    // From 0 a step of 5 goes past the maximum of 2. The value is not clamped to 2; only the drawn
    // position stops at the bar's end.
    controller.incrementBy(5);
    EXPECT_DOUBLE_EQ(controller.value(), 5.0);
    EXPECT_EQ(controller.progressIndicator()->value(), controller.progressIndicator()->maximum());
}

TEST(ProgressControllerTest, animationRoundTripLeavesADeterminateBarWithItsValue)
{
    QVTProgressController controller;
    controller.setMaxValue(8);
    controller.setValue(6);
    // Taken before the animation starts, because the busy look gives up the normal range and
    // leaves no position to compare with.
    const int shown = controller.progressIndicator()->value();

    controller.startAnimation();
    EXPECT_TRUE(controller.progressIndicator()->isIndeterminate());
    EXPECT_EQ(controller.progressIndicator()->maximum(), 0); // the bar's busy look
    // Stopping has to bring back the range as well as the mode: the maximum was 0 while busy, yet
    // 6 of 8 must be drawn where it was before.
    controller.stopAnimation();

    EXPECT_FALSE(controller.progressIndicator()->isIndeterminate());
    EXPECT_FALSE(controller.progressIndicator()->isAnimating());
    EXPECT_DOUBLE_EQ(controller.value(), 6.0);
    EXPECT_DOUBLE_EQ(controller.maxValue(), 8.0);
    EXPECT_EQ(controller.progressIndicator()->value(), shown);
}

TEST(ProgressControllerTest, showsAboveOtherWindowsAndHidesClearingTheMessage)
{
    QVTProgressController controller;
    controller.hide(); // never shown: stays hidden, message cleared
    EXPECT_FALSE(controller.window()->isVisible());

    controller.showWindowAsModal();
    controller.setMessage(QStringLiteral("Preparing Transactions"));
    controller.setMaxValue(4);
    controller.incrementBy(3);
    // Exposure is awaited with an ASSERT, so that no screenshot is taken of a window that never
    // came up.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.window()));
    EXPECT_TRUE(controller.window()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(controller.window()->messageField()->text(), QStringLiteral("Preparing Transactions"));
    saveScreenshot(controller.window(), QStringLiteral("kit-progress-window"));

    controller.hide();
    EXPECT_FALSE(controller.window()->isVisible());
    EXPECT_TRUE(controller.message().isEmpty());
    controller.showWindowAsModal(); // shown again, same window and value
    EXPECT_TRUE(controller.window()->isVisible());
    // hide() clears the text but leaves the progress alone, so the 3 added before hiding is still
    // there.
    EXPECT_DOUBLE_EQ(controller.value(), 3.0);
}

TEST(ProgressControllerTest, stepsOnceForEachWorkNoticeOnlyWhileRegistered)
{
    QVTProgressController controller;
    controller.setMaxValue(10);
    // This is the name the controller listens for, posted by whoever does the work. It differs
    // from kQVTProgressControllerDidIncrement, which the counter above observes on the controller
    // itself.
    const QString name = QString::fromLatin1(kQVTProgressDidIncrement);
    auto &center = mirvo::NotificationCenter::defaultCenter();

    center.postNotificationName(name);
    EXPECT_DOUBLE_EQ(controller.value(), 0.0);
    controller.registerForNotifications();
    // The two posts differ in their sender, one with an object and one without. Both must count,
    // which takes the value from 0 to 2.
    center.postNotificationName(name, &center); // from any object
    center.postNotificationName(name);
    EXPECT_DOUBLE_EQ(controller.value(), 2.0);
    controller.unregisterForNotifications();
    center.postNotificationName(name);
    EXPECT_DOUBLE_EQ(controller.value(), 2.0);
}

TEST(ProgressControllerTest, aNoticeFromAWorkerThreadStepsOnTheMainThread)
{
    QVTProgressController controller;
    controller.setMaxValue(10);
    QThread *stepThread = nullptr;
    const mirvo::ObserverToken watch = mirvo::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kQVTProgressControllerDidIncrement), &controller,
        [&stepThread](const mirvo::Notification &) { stepThread = QThread::currentThread(); });
    // Registration comes before the worker starts; a notice posted earlier would pass unheard, as
    // the test above shows.
    controller.registerForNotifications();

    std::thread worker([] {
        mirvo::NotificationCenter::defaultCenter().postNotificationName(QString::fromLatin1(kQVTProgressDidIncrement));
    });
    worker.join();
    // join() only proves that the notice was posted. The step itself is carried out on this
    // thread, and qWaitFor runs the event loop so that it can arrive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.value() == 1.0; }));
    EXPECT_EQ(stepThread, QThread::currentThread());
}

} // namespace
