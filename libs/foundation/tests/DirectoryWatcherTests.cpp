// The folder watcher against real folders in a temporary directory, with the
// real event loop: what it reports, how often, and on which thread.

#include "filesystem/QVTFDirectoryWatcher.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace {

class Target : public QObject
{
public:
    // The count goes last: a test that waits for it reads the others next.
    void folderChanged(QVTFDirectoryWatcher *watcher)
    {
        lastWatcher = watcher;
        thread = QThread::currentThread();
        ++calls;
    }

    // Atomic because one test has these written on a worker thread while the main thread polls
    // them. Once the new count is seen, the two stores made before it are visible too.
    std::atomic<int> calls = 0;
    std::atomic<QVTFDirectoryWatcher *> lastWatcher = nullptr;
    std::atomic<QThread *> thread = nullptr;
};

// Returns void because ASSERT_TRUE needs that. A failed open ends only this function, so the
// calling test is marked as failed but carries on. The file is closed on return, so a call leaves
// a finished file behind.
void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("data");
}

// Turns this thread's event loop in slices of up to 10 ms, because a watcher started here can only
// report while the loop runs. The condition is checked once more at the end, so one that came true
// in the last slice still counts.
bool waitUntil(const std::function<bool()> &condition, int milliseconds = 5000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

// Turns the event loop for a while so that any further (unwanted) report
// has had the chance to arrive.
void settle()
{
    waitUntil([] { return false; }, 300);
}

class DirectoryWatcherTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works on a folder that
    // was never made.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString folder() const { return m_dir.path(); }
    QString file(const char *name) const { return m_dir.path() + QLatin1Char('/') + QLatin1String(name); }

private:
    // Belongs to the fixture and so outlives the watchers made inside a test body; the folder is
    // removed only after they are gone.
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(DirectoryWatcherTest, NewFileInTheFolderReportsOnceToTheTarget)
{
    Target target;
    auto watcher = QVTFDirectoryWatcher::watchFolderWithPath(folder(), &target, &Target::folderChanged);
    ASSERT_TRUE(watcher);
    EXPECT_TRUE(watcher->isWatching());
    EXPECT_EQ(watcher->target(), &target);

    touch(file("new.txt"));
    ASSERT_TRUE(waitUntil([&] { return target.calls > 0; }));
    // The first report proves that something arrived; waiting on is what lets the exact count
    // below rule out a second one.
    settle();
    EXPECT_EQ(target.calls, 1);
    EXPECT_EQ(target.lastWatcher, watcher.get());
    EXPECT_EQ(target.thread, QThread::currentThread());

    // Each later change is reported again.
    ASSERT_TRUE(QFile::rename(file("new.txt"), file("renamed.txt")));
    // Waits for this report before the next change is made, because changes that pile up before
    // the loop turns are merged into one report.
    ASSERT_TRUE(waitUntil([&] { return target.calls == 2; }));
    ASSERT_TRUE(QFile::remove(file("renamed.txt")));
    ASSERT_TRUE(waitUntil([&] { return target.calls == 3; }));
}

TEST_F(DirectoryWatcherTest, ChangesBeforeTheLoopTurnsGiveOneReport)
{
    Target target;
    auto watcher = QVTFDirectoryWatcher::watchFolderWithPath(folder(), &target, &Target::folderChanged);
    ASSERT_TRUE(watcher);
    // Nothing turns the event loop between these three changes, so they must arrive together as a
    // single report.
    touch(file("a.txt"));
    touch(file("b.txt"));
    ASSERT_TRUE(QDir(folder()).mkdir("sub"));
    ASSERT_TRUE(waitUntil([&] { return target.calls > 0; }));
    settle();
    EXPECT_EQ(target.calls, 1);
}

TEST_F(DirectoryWatcherTest, MissingArgumentsOrUnwatchablePathsGiveNoWatcher)
{
    Target target;
    const auto action = [](QObject *, QVTFDirectoryWatcher *) {};
    // An existing file that is not a folder, to tell apart "not there" and "not watchable".
    touch(file("plain.txt"));
    EXPECT_FALSE(QVTFDirectoryWatcher::watchFolderWithPath(file("missing"), &target, action));
    EXPECT_FALSE(QVTFDirectoryWatcher::watchFolderWithPath(file("plain.txt"), &target, action));
    EXPECT_FALSE(QVTFDirectoryWatcher::watchFolderWithPath(QString(), &target, action));
    EXPECT_FALSE(QVTFDirectoryWatcher::watchFolderWithPath(folder(), nullptr, action));
    EXPECT_FALSE(QVTFDirectoryWatcher::watchFolderWithPath(folder(), &target, QVTFDirectoryWatcher::Action()));
    // The template argument picks the member function form, since a bare nullptr does not say
    // which member pointer type is meant.
    EXPECT_FALSE(QVTFDirectoryWatcher::watchFolderWithPath<Target>(folder(), &target, nullptr));
}

TEST_F(DirectoryWatcherTest, StartsOnlyWhenIdleAndStopsOnInvalidate)
{
    Target target;
    QVTFDirectoryWatcher watcher;
    EXPECT_FALSE(watcher.isWatching());
    EXPECT_EQ(watcher.target(), nullptr);
    EXPECT_FALSE(watcher.action());
    watcher.invalidate(); // harmless when idle

    ASSERT_TRUE(QDir(folder()).mkdir("second"));
    ASSERT_TRUE(watcher.startMonitoringDirectory(folder()));
    // A watcher that is already running refuses a second folder and keeps the first, which the
    // path check confirms.
    EXPECT_FALSE(watcher.startMonitoringDirectory(file("second")));
    EXPECT_EQ(watcher.path(), folder());
    // Target and action may be set after watching has begun; they only have to be there when a
    // report is delivered.
    watcher.setTarget(&target);
    watcher.setAction([](QObject *receiver, QVTFDirectoryWatcher *fired) {
        static_cast<Target *>(receiver)->folderChanged(fired);
    });

    touch(file("one.txt"));
    ASSERT_TRUE(waitUntil([&] { return target.calls == 1; }));

    // A change already queued for delivery is dropped by invalidate too.
    touch(file("two.txt"));
    waitUntil([] { return false; }, 0);
    watcher.invalidate();
    watcher.invalidate();
    EXPECT_FALSE(watcher.isWatching());
    touch(file("three.txt"));
    settle();
    // Still one: neither the change made before invalidate nor the one made after it was reported.
    EXPECT_EQ(target.calls, 1);

    // Idle again, so it can watch another folder.
    ASSERT_TRUE(watcher.startMonitoringDirectory(file("second")));
    touch(file("second/four.txt"));
    // The count moves on without setting target or action again, so both survive invalidate.
    ASSERT_TRUE(waitUntil([&] { return target.calls == 2; }));
}

TEST_F(DirectoryWatcherTest, DestroyedTargetIsNotCalled)
{
    int calls = 0;
    auto target = std::make_unique<QObject>();
    auto watcher = QVTFDirectoryWatcher::watchFolderWithPath(folder(), target.get(),
                                                             [&calls](QObject *, QVTFDirectoryWatcher *) { ++calls; });
    ASSERT_TRUE(watcher);
    target.reset();
    // The watcher does not own its target; it notices the destruction and answers with null
    // instead of a dangling pointer.
    EXPECT_EQ(watcher->target(), nullptr);
    touch(file("x.txt"));
    settle();
    EXPECT_EQ(calls, 0);
}

TEST_F(DirectoryWatcherTest, ActionMayDestroyItsWatcher)
{
    Target target;
    // Declared ahead of the call so that the action can capture it by reference and reset it
    // later.
    std::unique_ptr<QVTFDirectoryWatcher> watcher;
    int calls = 0;
    watcher = QVTFDirectoryWatcher::watchFolderWithPath(folder(), &target,
                                                        [&](QObject *, QVTFDirectoryWatcher *fired) {
                                                            ++calls;
                                                            EXPECT_EQ(fired, watcher.get());
                                                            // Has to be the last statement: the watcher is
                                                            // destroyed while its own action is still running,
                                                            // and the function object may go with it.
                                                            watcher.reset();
                                                        });
    ASSERT_TRUE(watcher);
    touch(file("x.txt"));
    ASSERT_TRUE(waitUntil([&] { return !watcher; }));
    touch(file("y.txt"));
    settle();
    EXPECT_EQ(calls, 1);
}

TEST_F(DirectoryWatcherTest, ReportsOnTheThreadThatStartedWatching)
{
    QThread worker;
    worker.start();
    Target target;
    std::unique_ptr<QVTFDirectoryWatcher> watcher;
    // Lives on the worker thread, so functions invoked with it as context run there.
    QObject workerContext;
    workerContext.moveToThread(&worker);
    const QString path = folder();
    // Blocks until the function has run, so the locals captured by reference stay alive and the
    // watcher can be read right afterwards. Calling it from the worker thread itself would
    // deadlock.
    QMetaObject::invokeMethod(
        &workerContext,
        [&] { watcher = QVTFDirectoryWatcher::watchFolderWithPath(path, &target, &Target::folderChanged); },
        Qt::BlockingQueuedConnection);
    ASSERT_TRUE(watcher);

    touch(file("from-main.txt"));
    ASSERT_TRUE(waitUntil([&] { return target.calls > 0; }));
    // The target belongs to the main thread and is still called on the worker: the thread that
    // started watching decides, not the target's.
    EXPECT_EQ(target.thread, &worker);

    // Destroyed on the thread that made it.
    QThread *mainThread = QThread::currentThread();
    QMetaObject::invokeMethod(
        &workerContext,
        [&] {
            watcher.reset();
            // An object can only be moved away by the thread it lives on, so this happens here,
            // before the worker stops. The context is then destroyed on the main thread, where it
            // belongs again.
            workerContext.moveToThread(mainThread);
        },
        Qt::BlockingQueuedConnection);
    worker.quit();
    // Destroying a QThread that is still running aborts the program, so the test waits for its
    // end.
    worker.wait();
}
