#include "runloop/ThreadCalls.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace mirvo {

namespace {

// Where waiting threads sleep. One for all threads: few ever wait at once,
// and each wake-up only makes them ask their own condition again.
struct WaitingRoom
{
    static WaitingRoom &instance()
    {
        static WaitingRoom *room = new WaitingRoom;
        return *room;
    }

    std::mutex mutex;
    std::condition_variable changed;
    quint64 generation = 0;
};

// A call another thread is blocked on. It runs exactly once, either from the
// target's event loop or from a wait loop of the target thread, or is
// dropped when its context goes away first.
struct BlockingCall
{
    enum class State { Pending, Running, Done, Dropped };

    std::function<void()> function;
    QThread *thread = nullptr;
    std::mutex mutex;
    State state = State::Pending;

    bool claim(State next)
    {
        {
            std::lock_guard lock(mutex);
            if (state != State::Pending)
                return false;
            state = next;
        }
        if (next == State::Dropped)
            notifyBlockingWaiters();
        return true;
    }

    void finish()
    {
        {
            std::lock_guard lock(mutex);
            state = State::Done;
        }
        notifyBlockingWaiters();
    }

    bool isOver()
    {
        std::lock_guard lock(mutex);
        return state == State::Done || state == State::Dropped;
    }
};

class BlockingCallRegistry
{
public:
    static BlockingCallRegistry &instance()
    {
        static BlockingCallRegistry *registry = new BlockingCallRegistry;
        return *registry;
    }

    void add(const std::shared_ptr<BlockingCall> &call)
    {
        {
            std::lock_guard lock(m_mutex);
            m_calls.push_back(call);
        }
        notifyBlockingWaiters();
    }

    void remove(const BlockingCall *call)
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_calls, [call](const std::shared_ptr<BlockingCall> &c) { return c.get() == call; });
    }

    bool hasCallsFor(QThread *thread)
    {
        std::lock_guard lock(m_mutex);
        return std::any_of(m_calls.begin(), m_calls.end(),
                           [thread](const std::shared_ptr<BlockingCall> &call) { return call->thread == thread; });
    }

    std::vector<std::shared_ptr<BlockingCall>> takeFor(QThread *thread)
    {
        std::vector<std::shared_ptr<BlockingCall>> taken;
        std::lock_guard lock(m_mutex);
        for (const auto &call : m_calls) {
            if (call->thread == thread)
                taken.push_back(call);
        }
        return taken;
    }

private:
    std::mutex m_mutex;
    std::vector<std::shared_ptr<BlockingCall>> m_calls;
};

void runCall(const std::shared_ptr<BlockingCall> &call)
{
    if (!call->claim(BlockingCall::State::Running))
        return;
    BlockingCallRegistry::instance().remove(call.get());
    call->function();
    call->finish();
}

// Lives in the queued functor: when Qt throws the functor away unrun (its
// context was destroyed), the waiting thread is released.
struct DropGuard
{
    explicit DropGuard(std::shared_ptr<BlockingCall> c) : call(std::move(c)) {}
    DropGuard(const DropGuard &) = delete;
    DropGuard &operator=(const DropGuard &) = delete;
    ~DropGuard()
    {
        if (call->claim(BlockingCall::State::Dropped))
            BlockingCallRegistry::instance().remove(call.get());
    }

    const std::shared_ptr<BlockingCall> call;
};

} // namespace

bool performInContext(QObject *context, std::function<void()> function, bool waitUntilDone)
{
    if (!function)
        return false;
    if (!context || context->thread() == QThread::currentThread()) {
        function();
        return true;
    }
    if (!waitUntilDone)
        return QMetaObject::invokeMethod(context, std::move(function), Qt::QueuedConnection);

    auto call = std::make_shared<BlockingCall>();
    call->function = std::move(function);
    call->thread = context->thread();
    BlockingCallRegistry::instance().add(call);
    auto guard = std::make_shared<DropGuard>(call);
    if (!QMetaObject::invokeMethod(context, [guard] { runCall(guard->call); }, Qt::QueuedConnection)) {
        call->claim(BlockingCall::State::Dropped);
        BlockingCallRegistry::instance().remove(call.get());
        return false;
    }
    guard.reset();

    // While waiting, serve calls aimed at this thread so two threads calling
    // into each other cannot deadlock.
    waitServingBlockingCalls([&call] { return call->isOver(); });
    std::lock_guard lock(call->mutex);
    return call->state == BlockingCall::State::Done;
}

bool performOnMainThread(std::function<void()> function, bool waitUntilDone)
{
    return performInContext(QCoreApplication::instance(), std::move(function), waitUntilDone);
}

void runPendingBlockingCalls()
{
    for (const auto &call : BlockingCallRegistry::instance().takeFor(QThread::currentThread()))
        runCall(call);
}

void waitServingBlockingCalls(const std::function<bool()> &done)
{
    WaitingRoom &room = WaitingRoom::instance();
    QThread *const thread = QThread::currentThread();
    for (;;) {
        runPendingBlockingCalls();
        std::unique_lock lock(room.mutex);
        const quint64 seen = room.generation;
        if (done())
            return;
        // A call added after the pass above but before `seen` was read
        // bumped nothing this wait would see: look for one.
        if (BlockingCallRegistry::instance().hasCallsFor(thread))
            continue;
        room.changed.wait(lock, [&] { return room.generation != seen; });
    }
}

void notifyBlockingWaiters()
{
    WaitingRoom &room = WaitingRoom::instance();
    {
        std::lock_guard lock(room.mutex);
        ++room.generation;
    }
    room.changed.notify_all();
}

bool isMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || app->thread() == QThread::currentThread();
}

} // namespace mirvo
