#pragma once

#include <QString>
#include <QVariant>

#include <chrono>
#include <functional>

namespace mirvo {

// Work deferred on the calling thread's event loop and cancellable by who
// asked for it: the target's identity (an address, never dereferenced), a
// selector name and an argument. Callers use it to coalesce bursts of
// changes into one later pass: cancel the previous request, then ask again.
//
// The calling thread must run a Qt event loop. The target is not kept alive:
// a target that goes away cancels its requests first.
void performAfterDelay(const void *target, const QString &selector, const QVariant &argument,
                       std::chrono::milliseconds delay, std::function<void()> action);

// Cancels the requests of the calling thread for the target: all of them, or
// those with this selector and an equal argument.
void cancelPreviousPerformRequests(const void *target);
void cancelPreviousPerformRequests(const void *target, const QString &selector, const QVariant &argument);

// How many requests of the calling thread are waiting for the target.
int pendingPerformRequestCount(const void *target);

} // namespace mirvo
