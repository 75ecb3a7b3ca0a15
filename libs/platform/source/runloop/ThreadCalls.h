#pragma once

#include <functional>

class QObject;

namespace mirvo {

// Runs `function` on the thread of `context` through its event loop, or at
// once when called on that thread. With waitUntilDone the caller blocks
// until it has run. Answers false when it never will: the context was
// destroyed before its turn. A null context runs the function directly.
bool performInContext(QObject *context, std::function<void()> function, bool waitUntilDone);

// The same on the main thread (the application object's). Without an
// application object there is no event loop to go to, so it runs directly.
bool performOnMainThread(std::function<void()> function, bool waitUntilDone);

// Runs the blocking calls other threads are waiting for on this thread.
// Code that blocks a thread for a long time (waiting for operations, say)
// calls it in its wait loop, so a worker that waits on this thread does not
// deadlock against it.
void runPendingBlockingCalls();

// Blocks the calling thread until `done` answers true, running meanwhile the
// blocking calls other threads aim at it. The thread sleeps in between: it
// wakes when such a call arrives and whenever notifyBlockingWaiters() is
// called, so whatever makes `done` true calls that afterwards. `done` is
// asked under an internal lock: it must be quick and must not wait itself.
void waitServingBlockingCalls(const std::function<bool()> &done);

// Wakes every thread in waitServingBlockingCalls to ask its condition again.
void notifyBlockingWaiters();

bool isMainThread();

} // namespace mirvo
