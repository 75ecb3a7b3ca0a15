#include "runloop/ThreadCalls.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace mirvo {

namespace {

// A call another thread is blocked on. It runs exactly once, either from the
// target's event loop or from a wait loop of the target thread, or is
// dropped when its context goes away first.
struct BlockingCall
{
    enum class State { Pending, Running, Done, Dropped };

    std::function<void()> function;
    QThread *thread = nullptr;
    std::mutex mutex;
    std::condition_variable changed;
    State state = State::Pending;

    bool claim(State next)
    {
        std::lock_guard lock(mutex);
        if (state != State::Pending)
            return false;
        state = next;
        if (next == State::Dropped)
            changed.notify_all();
        return true;
    }

    void finish()
    {
        std::lock_guard lock(mutex);
        state = State::Done;
        changed.notify_all();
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
        std::lock_guard lock(m_mutex);
        m_calls.push_back(call);
    }

    void remove(const BlockingCall *call)
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_calls, [call](const std::shared_ptr<BlockingCall> &c) { return c.get() == call; });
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
    std::unique_lock lock(call->mutex);
    while (call->state == BlockingCall::State::Pending || call->state == BlockingCall::State::Running) {
        call->changed.wait_for(lock, std::chrono::milliseconds(5));
        lock.unlock();
        runPendingBlockingCalls();
        lock.lock();
    }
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

bool isMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || app->thread() == QThread::currentThread();
}

} // namespace mirvo
