/*
 * Checks the pair of a progress item, which any thread may update, and a display that copies the
 * newest item on its own timer. The first test covers the clamping of values; the second follows
 * one display from two items through heavy updates down to none, where the timer must stop. The
 * steps of the second build on each other, so their order matters.
 */
#include "DocumentTestSupport.h"

#include "QVTProgressDisplay.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>

#include <atomic>
#include <thread>

TEST(ProgressItemTest, TheValueIsClampedToTheRangeAndTheMaximumWins)
{
    const struct
    {
        double value, min, max, expected;
    } cases[] = {
        {150, 0, 100, 100}, {-5, 0, 100, 0}, {50, 0, 100, 50}, {7, 10, 5, 5}, {0, 10, 5, 5},
    };
    for (const auto &c : cases) {
        auto item = QVTProgressItem::create();
        item->updateValue(c.value, c.min, c.max);
        EXPECT_EQ(item->currentValue(), c.expected) << c.value << " in " << c.min << ".." << c.max;
    }
    auto item = QVTProgressItem::create();
    item->updateValue(90, 0, 100);
    // Increments are clamped too: 90 + 30 stops at 100, and 100 - 500 stops at 0.
    item->updateValueByIncrement(30);
    EXPECT_EQ(item->currentValue(), 100);
    item->updateValueByIncrement(-500);
    EXPECT_EQ(item->currentValue(), 0);
}

TEST(ProgressDisplayTest, ShowsTheNewestItemRefreshesAtMostEveryTenMillisecondsAndIdlesWithoutTimer)
{
    QVTProgressDisplay display;
    display.resize(400, 24);
    display.show();
    auto older = QVTProgressItem::create();
    older->setMessage(QStringLiteral("Downloading prices"));
    older->updateValue(1, 0, 4);
    auto newer = QVTProgressItem::create();
    newer->setMessage(QStringLiteral("Syncing"));
    display.displayProgressItem(older);
    display.displayProgressItem(newer);
    ASSERT_TRUE(waitFor([&] { return display.visibleProgress(); }));
    EXPECT_EQ(display.message(), QStringLiteral("Syncing"));
    EXPECT_TRUE(display.progressIndicator()->isVisible());

    // A worker hammers the item; the display copies it on its own beat.
    newer->updateValue(0, 0, 1000);
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        while (!stop)
            newer->updateValueByIncrement(0.01);
    });
    const int refreshesBefore = display.refreshCount();
    QElapsedTimer elapsed;
    elapsed.start();
    bool inRange = true;
    while (elapsed.elapsed() < 200) {
        QTest::qWait(5);
        // Accumulated, so a single sample out of range fails the test even if later ones are fine.
        inRange = inRange && display.currentValue() >= display.minValue() && display.currentValue() <= display.maxValue();
    }
    stop = true;
    // Joined before any ASSERT can leave the test, because destroying a thread that is still
    // joinable ends the program.
    worker.join();
    const qint64 ms = elapsed.elapsed();
    const int refreshes = display.refreshCount() - refreshesBefore;
    EXPECT_TRUE(inRange);
    EXPECT_GT(refreshes, 0);
    // At 200 ms this allows 200 / 10 + 2 = 22 refreshes, however often the worker changed the
    // item; the 2 leaves room at the edges of the measurement.
    EXPECT_LE(refreshes, ms / 10 + 2) << refreshes << " refreshes in " << ms << " ms";

    // Removing the newest shows the older one again on the next tick.
    newer->removeFromIndicator();
    ASSERT_TRUE(waitFor([&] { return display.message() == QStringLiteral("Downloading prices"); }));
    EXPECT_EQ(display.currentValue(), 1);

    // After the last item goes, one pass hides the area and then nothing runs.
    older->removeFromIndicator();
    ASSERT_TRUE(waitFor([&] { return !display.visibleProgress(); }));
    EXPECT_FALSE(display.progressIndicator()->isVisible());
    const int idle = display.refreshCount();
    // A timer still ticking every 10 ms would raise the count about ten times during this wait.
    QTest::qWait(100);
    EXPECT_EQ(display.refreshCount(), idle);
}
