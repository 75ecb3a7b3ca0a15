// Progress items updated from many threads, and indicators that refresh on
// the real event loop.

#include "structures/QVTFProgressIndicator.h"
#include "structures/QVTFProgressItem.h"

#include "base/QVTFAssertionHandler.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Runs the test thread's event loop in slices of at most 5 ms until the condition holds or the
// time is up. The condition is asked again at the end, so one that turns true during the last
// slice still counts; it must therefore bear being called repeatedly. With a condition that stays
// false this is a timed pause in which timers still fire.
bool waitUntil(const std::function<bool()> &condition, int milliseconds = 5000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return condition();
}

// Remembers what the indicator showed at each refresh.
class Observer : public QVTFProgressIndicatorDelegate
{
public:
    // Copies the indicator's state during the callback, so the test can later compare what was
    // shown at that refresh with what the items hold now.
    void progressIndicatorDidChange(QVTFProgressIndicator *indicator) override
    {
        ++changes;
        visible = indicator->isVisible();
        current = indicator->currentValue();
        message = indicator->message();
        thread = QThread::currentThread();
    }
    // Only the counter is atomic. The plain fields rely on the callback running on the thread that
    // reads them, which the event loop test checks through the recorded thread.
    std::atomic<int> changes = 0;
    bool visible = false;
    // Lies outside the ranges the tests use, so waiting for a value such as 60 cannot succeed
    // before a refresh has happened.
    double current = -1;
    QString message;
    QThread *thread = nullptr;
};

class RecordingHandler : public QVTFAssertionHandler
{
public:
    void handleFailure(const QString &assertion, const QString &) override { assertions.append(assertion); }
    QStringList assertions;
};

} // namespace

TEST(ProgressItem, UpdatesKeepTheValueInRange)
{
    struct Case
    {
        double value, minimum, maximum, expected;
    };
    // The last row fixes the order of the two limits: raising 5 to the minimum 10 and then cutting
    // it to the maximum gives 1, while the opposite order would give 10.
    const Case cases[] = {
        {150, 0, 100, 100}, {-5, 0, 100, 0}, {42, 0, 100, 42}, {0, 0, 100, 0},
        {5, 10, 1, 1}, // minimum above maximum: the value ends at the maximum
    };
    for (const Case &c : cases) {
        const auto item = QVTFProgressItem::create();
        item->updateValue(c.value, c.minimum, c.maximum);
        EXPECT_EQ(item->currentValue(), c.expected) << c.value;
        // The limits are reported as they were given, even when minimum and maximum are the wrong
        // way round.
        EXPECT_EQ(item->minValue(), c.minimum);
        EXPECT_EQ(item->maxValue(), c.maximum);
    }

    const auto item = QVTFProgressItem::create();
    item->updateValue(10, 0, 20);
    // The one-argument update keeps the earlier range of 0 to 20, so 25 ends at 20.
    item->updateValue(25);
    EXPECT_EQ(item->currentValue(), 20);
    item->updateValueByIncrement(-30);
    EXPECT_EQ(item->currentValue(), 0);
    // The increment before this one took 20 to -10, which was stored as 0. Counting goes on from
    // that 0, giving 7.5; had the undershoot been kept, the result would still be 0.
    item->updateValueByIncrement(7.5);
    EXPECT_EQ(item->currentValue(), 7.5);

    item->setIndeterminate(true);
    item->setMessage(QStringLiteral("Importing"));
    // One snapshot has to carry the flag, the message and the value together, and turning on the
    // indeterminate state must leave the 7.5 untouched.
    const QVTFProgressItem::Snapshot snapshot = item->snapshot();
    EXPECT_TRUE(snapshot.indeterminate);
    EXPECT_EQ(snapshot.message, QStringLiteral("Importing"));
    EXPECT_EQ(snapshot.currentValue, 7.5);
}

TEST(ProgressItem, ConcurrentIncrementsAreNotLost)
{
    const auto item = QVTFProgressItem::create();
    constexpr int kThreads = 4;
    constexpr int kIncrements = 5000;
    // The range has to reach 4 * 5000 = 20000, because increments are cut off at the maximum.
    item->updateValue(0, 0, kThreads * kIncrements);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&item] {
            for (int i = 0; i < kIncrements; ++i) {
                item->updateValueByIncrement(1);
                // Message writes run between the increments, so the threads contend over two
                // fields of the item and not just the value.
                item->setMessage(QString::number(i));
            }
        });
    }
    for (auto &worker : workers)
        worker.join();
    // Whole numbers of this size are exact in a double, so a single lost increment would show as
    // 19999 and fail.
    EXPECT_EQ(item->currentValue(), double(kThreads * kIncrements));
}

TEST(ProgressIndicator, ShowsTheNewestItemOnTheEventLoop)
{
    // Declared before the indicator so that it is destroyed after it; the indicator is given its
    // bare address as delegate.
    Observer observer;
    QVTFProgressIndicator indicator;
    indicator.setDelegate(&observer);
    EXPECT_FALSE(indicator.isVisible());

    const auto older = QVTFProgressItem::create();
    older->updateValue(10, 0, 100);
    older->setMessage(QStringLiteral("older"));
    const auto newer = QVTFProgressItem::create();
    newer->updateValue(60, 0, 100);
    newer->setMessage(QStringLiteral("newer"));

    indicator.displayProgressItem(older);
    indicator.displayProgressItem(newer);
    EXPECT_EQ(observer.changes, 0); // nothing until the timer fires
    EXPECT_EQ(indicator.progressItems(), (QList<QVTFProgressItem::Pointer>{older, newer}));
    EXPECT_EQ(newer->currentIndicator(), &indicator);
    EXPECT_TRUE(indicator.isDisplayingProgressItem(older));

    // Both items were added before the event loop ran, so the first refresh already shows 60 and
    // not the older item's 10.
    ASSERT_TRUE(waitUntil([&] { return observer.changes > 0; }));
    EXPECT_TRUE(observer.visible);
    EXPECT_EQ(observer.current, 60);
    EXPECT_EQ(observer.message, QStringLiteral("newer"));
    EXPECT_EQ(observer.thread, QThread::currentThread());
    EXPECT_EQ(indicator.maxValue(), 100);

    // A worker's updates show at a later refresh.
    std::thread([&newer] {
        newer->updateValue(80);
        newer->setMessage(QStringLiteral("almost"));
    }).join();
    // The worker was joined after setting both value and message, so once 80 is shown the new
    // message is there to be read as well.
    ASSERT_TRUE(waitUntil([&] { return observer.current == 80; }));
    EXPECT_EQ(indicator.message(), QStringLiteral("almost"));

    // Taking the newest off shows the older one again.
    newer->removeFromIndicator();
    // The item's link is cleared at once, whereas the displayed value changes only at a refresh,
    // hence the wait that follows.
    EXPECT_EQ(newer->currentIndicator(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return observer.current == 10; }));
    EXPECT_EQ(observer.message, QStringLiteral("older"));

    // With the last item gone the indicator hides and stops refreshing.
    indicator.removeProgressItem(older);
    ASSERT_TRUE(waitUntil([&] { return !observer.visible; }));
    const int changesWhenHidden = observer.changes;
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(observer.changes, changesWhenHidden);
}

TEST(ProgressIndicator, ShowingOnASecondIndicatorTakesTheItemOffTheFirst)
{
    QVTFProgressIndicator first;
    QVTFProgressIndicator second;
    const auto item = QVTFProgressItem::create();
    first.displayProgressItem(item);
    first.displayProgressItem(item); // already there: nothing happens
    EXPECT_EQ(first.progressItems().size(), 1);

    // Showing the item here must update three things together: the first indicator's list, the
    // second's list and the item's own link.
    second.displayProgressItem(item);
    EXPECT_FALSE(first.isDisplayingProgressItem(item));
    EXPECT_TRUE(second.isDisplayingProgressItem(item));
    EXPECT_EQ(item->currentIndicator(), &second);

    // Removing an item the indicator does not show changes nothing.
    first.removeProgressItem(item);
    // Removal has to check that the item belongs to this indicator; clearing the link regardless
    // would leave the second one listing an item that points nowhere.
    EXPECT_EQ(item->currentIndicator(), &second);
    EXPECT_TRUE(second.isDisplayingProgressItem(item));
    first.removeProgressItem(nullptr);
    second.removeProgressItem(item);
    EXPECT_FALSE(second.isDisplayingProgressItem(item));
}

TEST(ProgressIndicator, DestroyedIndicatorLetsGoOfItsItems)
{
    RecordingHandler handler;
    QVTFAssertionHandler::setCurrentThreadHandler(&handler);
    const auto item = QVTFProgressItem::create();
    std::weak_ptr<QVTFProgressItem> onlyShown;
    {
        QVTFProgressIndicator indicator;
        indicator.displayProgressItem(item);
        auto shownOnly = QVTFProgressItem::create();
        onlyShown = shownOnly;
        indicator.displayProgressItem(shownOnly);
        shownOnly.reset(); // the indicator holds the last reference
        EXPECT_FALSE(onlyShown.expired());
        // Its pending refresh is dropped with it.
    }
    // The item outlives the indicator, so the destructor has to clear its link or it would point
    // at a dead object.
    EXPECT_EQ(item->currentIndicator(), nullptr);
    EXPECT_TRUE(onlyShown.expired());
    waitUntil([] { return false; }, 50); // the dropped timer fires harmlessly
    EXPECT_TRUE(handler.assertions.isEmpty()) << handler.assertions.join('\n').toStdString();

    // Releasing the last reference through the indicator works too.
    QVTFProgressIndicator indicator;
    auto last = QVTFProgressItem::create();
    indicator.displayProgressItem(last);
    const std::weak_ptr<QVTFProgressItem> watch = last;
    // The move hands over the test's only strong reference. The watch can expire only if that one
    // and the indicator's own are both gone when the call returns.
    indicator.removeProgressItem(std::move(last));
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(handler.assertions.isEmpty());
    // The handler lives on this function's stack, so it is unset before it goes out of scope.
    QVTFAssertionHandler::setCurrentThreadHandler(nullptr);
}

TEST(ProgressIndicator, ItemsMovedBetweenIndicatorsFromManyThreads)
{
    // Exercises the lock order: showing, removing and updating at once.
    QVTFProgressIndicator left;
    QVTFProgressIndicator right;
    std::vector<QVTFProgressItem::Pointer> items;
    for (int i = 0; i < 8; ++i)
        items.push_back(QVTFProgressItem::create());
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&, t] {
            for (int round = 0; round < 500; ++round) {
                // Threads meet on the same items: item 3 is used by thread 0 in round 3 and by
                // thread 3 in round 0. The vector no longer changes once the workers start, so the
                // reference stays valid.
                const auto &item = items[std::size_t((t + round) % 8)];
                ((round + t) % 2 ? left : right).displayProgressItem(item);
                item->updateValueByIncrement(1);
                if (round % 3 == 0)
                    item->removeFromIndicator();
            }
        });
    }
    for (auto &worker : workers)
        worker.join();
    for (const auto &item : items) {
        // Where an item ends up depends on how the threads interleaved, so no fixed place is
        // expected, only that the item and both lists agree. For an item shown nowhere the link is
        // null and both comparisons expect false.
        QVTFProgressIndicator *shownOn = item->currentIndicator();
        EXPECT_EQ(left.isDisplayingProgressItem(item), shownOn == &left);
        EXPECT_EQ(right.isDisplayingProgressItem(item), shownOn == &right);
        item->removeFromIndicator();
    }
    EXPECT_TRUE(left.progressItems().isEmpty());
    EXPECT_TRUE(right.progressItems().isEmpty());
}
