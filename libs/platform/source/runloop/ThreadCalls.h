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

bool isMainThread();

} // namespace mirvo
