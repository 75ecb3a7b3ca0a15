/*
 * Pins down how a notification center matches, delivers to and drops its observers. Each test
 * except the one for the shared default center builds its own center, registers lambdas that write
 * into captured locals, posts, and compares what was recorded. A registration made without an
 * owner lasts as long as its token, so tokens are kept in named variables; a registration made
 * with an owner is ended through removeObserver. Deliveries bound to the main thread need its
 * event loop, so those tests process events after a worker thread has posted.
 */
#include "notifications/NotificationCenter.h"

#include "QtTestSupport.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using mirvo::Notification;
using mirvo::NotificationCenter;
using mirvo::ObserverToken;

namespace {

using mirvo::testing::processEventsUntil;

// Only the addresses of these two are used, as distinct sender identities; their values are never
// read.
int senderA = 1;
int senderB = 2;

TEST(NotificationCenter, MatchesByNameAndObjectInRegistrationOrder)
{
    // A null name or null object acts as a wildcard. The five rows cover no filter, name only,
    // both, object only, and a name that the "Changed" posts must not reach.
    struct Registration
    {
        const char *label;
        QString name;
        const void *object;
    };
    const Registration registrations[] = {
        {"any", QString(), nullptr},
        {"name", QStringLiteral("Changed"), nullptr},
        {"nameA", QStringLiteral("Changed"), &senderA},
        {"objectB", QString(), &senderB},
        {"other", QStringLiteral("Other"), nullptr},
    };
    // The expected labels stand in registration order, not in order of how specific the match is.
    // Posting "Changed" from senderB reaches "any", "name" and "objectB": "nameA" drops out on the
    // object, "other" on the name.
    struct Case
    {
        QString name;
        const void *object;
        std::vector<std::string> expected;
    };
    // A post without a sender reaches only observers that asked for no particular object, so
    // {"Changed", nullptr} skips both "nameA" and "objectB".
    const Case cases[] = {
        {QStringLiteral("Changed"), &senderA, {"any", "name", "nameA"}},
        {QStringLiteral("Changed"), &senderB, {"any", "name", "objectB"}},
        {QStringLiteral("Changed"), nullptr, {"any", "name"}},
        {QStringLiteral("Other"), &senderB, {"any", "objectB", "other"}},
        {QStringLiteral("Unknown"), nullptr, {"any"}},
    };

    NotificationCenter center;
    std::vector<std::string> heard;
    // The tokens have to live through the posting loop. One dropped right after addObserver would
    // take its observer with it.
    std::vector<ObserverToken> tokens;
    for (const Registration &r : registrations) {
        // The label is copied into each handler, while heard is shared by all five, which is what
        // records the order across them.
        tokens.push_back(center.addObserver(r.name, r.object, [&heard, label = r.label](const Notification &) {
            heard.emplace_back(label);
        }));
    }
    for (const Case &c : cases) {
        heard.clear();
        center.postNotificationName(c.name, c.object);
        EXPECT_EQ(heard, c.expected) << c.name.toStdString();
    }
}

TEST(NotificationCenter, DeliversNameObjectAndUserInfo)
{
    NotificationCenter center;
    Notification received;
    // The handler copies the whole notification out so the checks can run after the post. With no
    // context given, delivery is complete when postNotificationName returns.
    ObserverToken token = center.addObserver(QStringLiteral("Saved"), nullptr,
                                             [&](const Notification &n) { received = n; });
    center.postNotificationName(QStringLiteral("Saved"), &senderA, {{QStringLiteral("count"), 3}});
    EXPECT_EQ(received.name, QStringLiteral("Saved"));
    EXPECT_EQ(received.object, &senderA);
    EXPECT_EQ(received.userInfo.value(QStringLiteral("count")).toInt(), 3);
}

TEST(NotificationCenter, TokenRemovesOnDestructionResetAndMoveAssignment)
{
    NotificationCenter center;
    // The first observer hears the posts before and after the move, giving 2. The third post finds
    // it replaced and raises only second, and the post after the block reaches nobody.
    int first = 0;
    int second = 0;
    {
        ObserverToken token = center.addObserver(QStringLiteral("N"), nullptr, [&](const Notification &) { ++first; });
        center.postNotificationName(QStringLiteral("N"));
        // Moving hands the registration over: the source token turns inactive while the observer
        // goes on receiving under its new token.
        ObserverToken moved = std::move(token);
        EXPECT_FALSE(token.isActive());
        center.postNotificationName(QStringLiteral("N"));
        // Assigning over an active token removes the registration it held, which is why first
        // stops at 2.
        moved = center.addObserver(QStringLiteral("N"), nullptr, [&](const Notification &) { ++second; });
        center.postNotificationName(QStringLiteral("N"));
    }
    center.postNotificationName(QStringLiteral("N"));
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(center.hasObservers());

    ObserverToken token = center.addObserver(QStringLiteral("N"), nullptr, [&](const Notification &) { ++first; });
    // This ends the registration although the token is still in scope, so the post below leaves
    // first at 2.
    center.removeObserver(token);
    center.postNotificationName(QStringLiteral("N"));
    EXPECT_EQ(first, 2);
}

TEST(NotificationCenter, RemovesByOwnerNarrowedByNameAndObject)
{
    NotificationCenter center;
    // Owners are told apart by address, so the equal values do not matter.
    const int owner = 0;
    const int otherOwner = 0;
    std::vector<std::string> heard;
    auto record = [&heard](const char *label) { return [&heard, label](const Notification &) { heard.emplace_back(label); }; };
    // Nothing is kept from these calls and the observers stay registered all the same: the owner
    // pointer, not a token, is the handle for removing them.
    center.addObserver(&owner, QStringLiteral("A"), nullptr, record("ownerA"));
    center.addObserver(&owner, QStringLiteral("B"), &senderA, record("ownerB"));
    center.addObserver(&owner, QStringLiteral("B"), &senderB, record("ownerB2"));
    center.addObserver(&otherOwner, QStringLiteral("A"), nullptr, record("other"));

    // Owner, name and object all have to match. "ownerB" goes, while "ownerB2", with the same
    // owner and name but senderB, stays and is the only one heard below.
    center.removeObserver(&owner, QStringLiteral("B"), &senderA);
    center.postNotificationName(QStringLiteral("B"), &senderA);
    center.postNotificationName(QStringLiteral("B"), &senderB);
    EXPECT_EQ(heard, (std::vector<std::string>{"ownerB2"}));

    heard.clear();
    // Given the owner alone, this removes all it has left, "ownerA" and "ownerB2". The post of "A"
    // then reaches just "other", which has a different owner.
    center.removeObserver(&owner);
    center.postNotificationName(QStringLiteral("A"));
    center.postNotificationName(QStringLiteral("B"), &senderB);
    EXPECT_EQ(heard, (std::vector<std::string>{"other"}));
}

TEST(NotificationCenter, ObserversMayRemoveThemselvesAndOthersDuringDelivery)
{
    NotificationCenter center;
    std::vector<std::string> heard;
    // Declared ahead of the registrations because the first handler resets and fills these tokens
    // while the center is still delivering.
    ObserverToken first;
    ObserverToken second;
    ObserverToken third;
    ObserverToken added;
    // Removal takes effect at once, even for an observer further down the same delivery, so
    // "third" is never called. An observer added during delivery waits for the next post: the
    // first round gives first, second and the next one second, added.
    first = center.addObserver(QStringLiteral("N"), nullptr, [&](const Notification &) {
        heard.emplace_back("first");
        first.reset();  // itself
        third.reset();  // one not yet called
        added = center.addObserver(QStringLiteral("N"), nullptr, [&](const Notification &) { heard.emplace_back("added"); });
    });
    second = center.addObserver(QStringLiteral("N"), nullptr, [&](const Notification &) { heard.emplace_back("second"); });
    third = center.addObserver(QStringLiteral("N"), nullptr, [&](const Notification &) { heard.emplace_back("third"); });

    center.postNotificationName(QStringLiteral("N"));
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));

    heard.clear();
    center.postNotificationName(QStringLiteral("N"));
    EXPECT_EQ(heard, (std::vector<std::string>{"second", "added"}));
}

TEST(NotificationCenter, ObserverMayPostAgainWhileBeingCalled)
{
    NotificationCenter center;
    std::vector<QString> heard;
    // With no name filter this observer hears the inner post too. The test for "Outer" ends the
    // recursion after one nested delivery.
    ObserverToken token = center.addObserver(QString(), nullptr, [&](const Notification &n) {
        heard.push_back(n.name);
        if (n.name == QStringLiteral("Outer"))
            center.postNotificationName(QStringLiteral("Inner"));
    });
    center.postNotificationName(QStringLiteral("Outer"));
    EXPECT_EQ(heard, (std::vector<QString>{QStringLiteral("Outer"), QStringLiteral("Inner")}));
}

TEST(NotificationCenter, ConcurrentPostsAndRegistrationsFromManyThreads)
{
    NotificationCenter center;
    // Atomic because a handler without a context runs on the posting thread, and here four threads
    // post at once.
    std::atomic<int> stableCount{0};
    ObserverToken stable = center.addObserver(QStringLiteral("Tick"), nullptr,
                                              [&](const Notification &) { stableCount.fetch_add(1); });
    constexpr int kThreads = 4;
    constexpr int kPosts = 2000;
    // Holds the posters in a spin until all four exist, so that their loops overlap with each
    // other and with the churn below.
    std::atomic<bool> go{false};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&] {
            while (!go.load()) {
            }
            for (int i = 0; i < kPosts; ++i)
                center.postNotificationName(QStringLiteral("Tick"));
        });
    }
    go.store(true);
    // Churn the registrations while the posts run.
    std::atomic<int> churnCount{0};
    // Each pass registers an observer and drops it at the closing brace, changing the
    // registrations while other threads deliver from them.
    for (int i = 0; i < 500; ++i) {
        ObserverToken churn = center.addObserver(QStringLiteral("Tick"), nullptr,
                                                 [&](const Notification &) { churnCount.fetch_add(1); });
    }
    for (std::thread &poster : posters)
        poster.join();
    // The churn must not cost the steady observer a single call: 4 threads with 2000 posts each
    // make exactly 8000.
    EXPECT_EQ(stableCount.load(), kThreads * kPosts);
    // How many posts the churned observers catch depends on timing, so only the difference counts:
    // with all their tokens gone, one more post must add nothing.
    const int afterJoin = churnCount.load();
    center.postNotificationName(QStringLiteral("Tick"));
    EXPECT_EQ(churnCount.load(), afterJoin);
}

TEST(NotificationCenter, ContextObserverRunsOnTheContextThread)
{
    NotificationCenter center;
    QObject context;  // lives on the main thread
    // Plain variables are enough, since the handler runs on the same thread that reads them.
    QThread *deliveredOn = nullptr;
    int calls = 0;
    ObserverToken token = center.addObserver(QStringLiteral("N"), nullptr, &context, [&](const Notification &) {
        deliveredOn = QThread::currentThread();
        ++calls;
    });

    std::thread worker([&] { center.postNotificationName(QStringLiteral("N")); });
    worker.join();
    EXPECT_EQ(calls, 0) << "a post from another thread is queued onto the context's thread";
    // The queued call can only arrive while this thread processes events.
    ASSERT_TRUE(processEventsUntil([&] { return calls == 1; }));
    EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());

    // Posting on the context's own thread is direct.
    center.postNotificationName(QStringLiteral("N"));
    EXPECT_EQ(calls, 2);
}

TEST(NotificationCenter, QueuedDeliveryIsDroppedWhenRemovedFirst)
{
    NotificationCenter center;
    QObject context;
    int calls = 0;
    ObserverToken token = center.addObserver(QStringLiteral("N"), nullptr, &context,
                                             [&](const Notification &) { ++calls; });
    std::thread worker([&] { center.postNotificationName(QStringLiteral("N")); });
    worker.join();
    // The delivery is already queued at this point. Resetting the token must still stop it, so a
    // registration has to count when the call is run, not just when it is posted.
    token.reset();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

TEST(NotificationCenter, PostOnMainThreadWaitsForDelivery)
{
    NotificationCenter center;
    std::atomic<bool> delivered{false};
    std::atomic<bool> deliveredOnMain{false};
    std::atomic<bool> sawDeliveryAfterReturn{false};
    ObserverToken token = center.addObserver(QStringLiteral("Done"), nullptr, [&](const Notification &) {
        deliveredOnMain.store(QThread::currentThread() == QCoreApplication::instance()->thread());
        delivered.store(true);
    });
    std::atomic<bool> workerDone{false};
    std::thread worker([&] {
        // The last argument makes the worker wait until the observers have run on the main thread.
        // That thread has to process events meanwhile, which is why join comes only after
        // workerDone is seen.
        center.postNotificationOnMainThread(Notification{QStringLiteral("Done"), nullptr, {}}, true);
        sawDeliveryAfterReturn.store(delivered.load());
        workerDone.store(true);
    });
    ASSERT_TRUE(processEventsUntil([&] { return workerDone.load(); }));
    worker.join();
    EXPECT_TRUE(sawDeliveryAfterReturn.load());
    EXPECT_TRUE(deliveredOnMain.load());
}

TEST(NotificationCenter, TokenOutlivingItsCenterIsHarmless)
{
    // Declared outside the block so that it outlives the center; the reset below happens when
    // there is no center left to unregister from.
    ObserverToken token;
    {
        NotificationCenter center;
        token = center.addObserver(QStringLiteral("N"), nullptr, [](const Notification &) {});
        EXPECT_TRUE(token.isActive());
    }
    token.reset();
    EXPECT_FALSE(token.isActive());
}

TEST(NotificationCenter, DefaultCenterIsOneInstance)
{
    EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
    // The default center is shared by the whole process, so the notification carries the test's
    // own name to keep other posts out of this count.
    int calls = 0;
    ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("DefaultCenterIsOneInstance"), nullptr, [&](const Notification &) { ++calls; });
    NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("DefaultCenterIsOneInstance"));
    EXPECT_EQ(calls, 1);
}

} // namespace

namespace {

TEST(NotificationCenter, HandlerOwningAnotherTokenCanBeRemoved)
{
    NotificationCenter center;
    int innerCalls = 0;
    ObserverToken inner = center.addObserver(QStringLiteral("Inner"), nullptr, [&](const Notification &) { ++innerCalls; });
    auto owned = std::make_shared<ObserverToken>(std::move(inner));
    ObserverToken outer = center.addObserver(QStringLiteral("Outer"), nullptr, [owned](const Notification &) {});
    // From here the handler's captured copy is the last reference to the inner token, so the
    // "Inner" registration lasts exactly as long as the outer handler.
    owned.reset();
    // If the center destroyed the handler while holding a non-recursive lock, the inner token's
    // call back into it would deadlock here.
    outer.reset();  // destroys the handler, whose token removes "Inner" from the same center
    center.postNotificationName(QStringLiteral("Inner"));
    EXPECT_EQ(innerCalls, 0);
    EXPECT_FALSE(center.hasObservers());
}

} // namespace
