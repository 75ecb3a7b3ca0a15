// The activity counter behind a progress indicator and its derived keys.
#include "controls/QVTProgressIndicator.h"
#include "models/ActivityManager.h"

#include "predicate/KeyValueCoding.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Takes a batch of three through its whole life. Progress climbs to 2 with the indicator still
// shown; the third finish completes the batch, so progress and count both fall back to 0, the
// indicator hides and the activity text leaves the info.
TEST(ActivityManagerTest, aBatchEndsWhenItsLastItemFinishes)
{
    ActivityManager manager;
    QVTProgressIndicator indicator;
    manager.setProgressIndicator(&indicator);
    EXPECT_TRUE(manager.hidden());
    EXPECT_FALSE(manager.animate());

    manager.setNumberOfActiveItems(3);
    manager.setActivityInfo(QStringLiteral("Updating quotes"));
    manager.startAnimation();
    EXPECT_TRUE(indicator.isIndeterminate());
    EXPECT_TRUE(manager.animate());

    manager.itemDidFinish();
    manager.itemDidFinish();
    EXPECT_EQ(manager.progress(), 2);
    EXPECT_FALSE(manager.hidden());
    EXPECT_FALSE(indicator.isIndeterminate()); // each finish stops the animation
    EXPECT_TRUE(manager.info().contains(QString::fromLatin1(ActivityManager::kActivityInfoKey)));

    manager.itemDidFinish();
    EXPECT_EQ(manager.progress(), 0);
    EXPECT_EQ(manager.numberOfActiveItems(), 0);
    EXPECT_TRUE(manager.hidden());
    EXPECT_FALSE(manager.info().contains(QString::fromLatin1(ActivityManager::kActivityInfoKey)));
}

// With a count of 0 a single finish already completes the batch: progress goes to 1 and back to 0
// within the same call. The final value alone would look as if nothing had happened, so the values
// seen at each signal are recorded.
TEST(ActivityManagerTest, aFinishWhileIdleCountsOneAndResetsAtOnce)
{
    ActivityManager manager;
    QList<qint64> progressSeen;
    QObject::connect(&manager, &ActivityManager::progressChanged, [&] { progressSeen.append(manager.progress()); });
    manager.itemDidFinish(); // no indicator: nothing to animate, still counts
    EXPECT_EQ(progressSeen, (QList<qint64>{1, 0}));
    EXPECT_EQ(manager.progress(), 0);
    EXPECT_TRUE(manager.hidden());
}

// A new count announces both derived values, new progress only the hidden one: after the two calls
// the spies hold 2 and 1.
TEST(ActivityManagerTest, derivedKeysAreAnnouncedWithTheCountsTheyFollow)
{
    ActivityManager manager;
    QSignalSpy hidden(&manager, &ActivityManager::hiddenChanged);
    QSignalSpy animate(&manager, &ActivityManager::animateChanged);
    manager.setNumberOfActiveItems(2);
    EXPECT_EQ(hidden.count(), 1);
    EXPECT_EQ(animate.count(), 1);
    manager.setProgress(1);
    EXPECT_EQ(hidden.count(), 2);
    EXPECT_EQ(animate.count(), 1);
    // One of two items is done, so the derived value stays false whatever is passed in.
    manager.setHidden(true); // only re-announces the derived value
    EXPECT_EQ(hidden.count(), 3);
    EXPECT_FALSE(manager.hidden());
}

TEST(ActivityManagerTest, bindingsReadTheKeysByName)
{
    ActivityManager manager;
    manager.setNumberOfActiveItems(4);
    manager.setActivityInfo(QStringLiteral("Syncing"));
    // Key paths are read from a QVariant, so the manager is wrapped as an object reference first.
    const QVariant object = mirvo::ObjectReference::toVariant(&manager);
    EXPECT_EQ(mirvo::valueForKeyPath(object, QStringLiteral("animate")), QVariant(true));
    EXPECT_EQ(mirvo::valueForKeyPath(object, QStringLiteral("hidden")), QVariant(false));
    EXPECT_EQ(mirvo::valueForKeyPath(object, QStringLiteral("minValue")).toInt(), 0);
    EXPECT_EQ(mirvo::valueForKeyPath(object, QStringLiteral("numberOfActiveItems")).toLongLong(), 4);
    EXPECT_EQ(mirvo::valueForKeyPath(object, QStringLiteral("activityInfo")).toString(), QStringLiteral("Syncing"));
}

// The accessor returns a reference, so equal addresses from two calls prove that no second manager
// was made.
TEST(ActivityManagerTest, theSharedManagerIsOneObject)
{
    EXPECT_EQ(&ActivityManager::sharedActivityManager(), &ActivityManager::sharedActivityManager());
}

} // namespace
