#pragma once

#include <cstddef>
#include <memory>

// Release on the main thread. Objects that must be destroyed on the main
// thread (accounts packages) are held by shared pointers; a thread that is
// done with one hands its reference to a process-wide queue, and the queue
// is emptied on the main thread's event loop, so the last release - and the
// destruction, when no one else holds the object - happens there.
//
// The queue is fed from any thread at any time; it is always drained on a
// later pass of the main event loop, also when the hand-over happens on the
// main thread. Without an application object there is no main event loop:
// the queue is then drained at once. Objects still queued when the
// application object goes away are released during its destruction.

// Adds a reference to the queue, scheduling a drain when none is scheduled.
// The same object handed over twice is held twice and released twice.
void qvtfAddObjectToRelease(std::shared_ptr<const void> object);

// The drain: releases every queued reference, in the order they were
// handed over. References handed over while it runs (by a destructor, say)
// go to a new queue with a drain of its own.
void qvtfReleaseObjects();

// The number of references waiting for the next drain.
std::size_t qvtfObjectsToReleaseCount();

// Hands `object` to the queue and gives up the caller's reference: pass it
// with std::move, or the caller's own copy keeps the object alive.
template <typename T>
void qvtfReleaseOnMainThread(std::shared_ptr<T> object)
{
    if (object)
        qvtfAddObjectToRelease(std::shared_ptr<const void>(std::move(object)));
}
