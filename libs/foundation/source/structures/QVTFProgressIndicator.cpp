/*
 * Shows the values of the most recently added progress item by copying them at intervals and
 * telling a delegate. Displaying an item starts a single-shot timer, and each refresh starts the
 * next one while there is an item to show. The recursive list lock guards the items and the timer
 * flag; a second lock guards the copied values and the delegate. An item's own lock comes before
 * the list lock, and the delegate is called with neither indicator lock held.
 */
#include "QVTFProgressIndicator.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <chrono>

using ListLock = std::lock_guard<std::recursive_mutex>;
using ValuesLock = std::lock_guard<std::mutex>;

// m_self is a shared cell holding this address. Scheduled refreshes refer to it weakly and the
// destructor nulls it, so a refresh that comes late finds no indicator and does nothing.
QVTFProgressIndicator::QVTFProgressIndicator()
    : m_self(std::make_shared<QVTFProgressIndicator *>(this))
{
}

QVTFProgressIndicator::~QVTFProgressIndicator()
{
    *m_self = nullptr;
    // The items' locks come first in the lock order, so the list is copied
    // and each item is cleared outside the indicator's lock.
    QList<QVTFProgressItem::Pointer> items;
    {
        const ListLock lock(m_lock);
        items = m_progressItems;
    }
    for (const QVTFProgressItem::Pointer &item : std::as_const(items)) {
        // The item may have moved to another indicator since the list was copied, so its pointer
        // is cleared only if it still names this one.
        const std::lock_guard itemLock(item->m_lock);
        if (item->m_currentIndicator == this)
            item->m_currentIndicator = nullptr;
    }
}

void QVTFProgressIndicator::displayProgressItem(const QVTFProgressItem::Pointer &item)
{
    if (!item)
        return;
    // Declared before the lock guard, so it is destroyed after it, and the item outlives the
    // release of its own mutex.
    const QVTFProgressItem::Pointer keep = item;
    const std::lock_guard itemLock(keep->m_lock);
    // An item already shown here keeps its place in the list; displaying it again does not make it
    // the newest.
    if (keep->m_currentIndicator == this)
        return;
    keep->removeFromIndicator();
    {
        // The end of the list is what a refresh shows: after A and then B, B is shown, and once B
        // is removed, A is. updateDisplayTimer() takes this lock again, which the recursive mutex
        // allows.
        const ListLock lock(m_lock);
        m_progressItems.append(keep);
        updateDisplayTimer();
    }
    keep->setCurrentIndicator(this);
}

void QVTFProgressIndicator::removeProgressItem(QVTFProgressItem::Pointer item)
{
    if (!item)
        return;
    // `item` keeps the item alive until its lock is released.
    const std::lock_guard itemLock(item->m_lock);
    if (item->m_currentIndicator != this)
        return;
    item->setCurrentIndicator(nullptr);
    const ListLock lock(m_lock);
    // The copied values stay as they are; a refresh that finds the list empty is what clears
    // m_visible.
    m_progressItems.removeOne(item);
}

bool QVTFProgressIndicator::isDisplayingProgressItem(const QVTFProgressItem::Pointer &item) const
{
    const ListLock lock(m_lock);
    return item && m_progressItems.contains(item);
}

QList<QVTFProgressItem::Pointer> QVTFProgressIndicator::progressItems() const
{
    const ListLock lock(m_lock);
    return m_progressItems;
}

void QVTFProgressIndicator::updateDisplayTimer()
{
    const ListLock lock(m_lock);
    if (m_displayTimerPending || m_progressItems.isEmpty())
        return;
    // Calls made while a refresh is pending return early above, so adding many items starts one
    // timer, not many.
    m_displayTimerPending = true;
    const auto refresh = [self = std::weak_ptr<QVTFProgressIndicator *>(m_self)] {
        if (const auto alive = self.lock(); alive && *alive)
            (*alive)->updateDisplayValues();
    };
    const std::chrono::milliseconds interval(kRefreshIntervalMilliseconds);
    // On the calling thread's event loop; a thread without one (a plain
    // worker) would never refresh, so its items refresh on the main thread.
    QCoreApplication *application = QCoreApplication::instance();
    // Without an application there is no main thread to hand over to, so the timer starts here as
    // well. Otherwise the queued call makes the timer on the application's thread, whose event
    // loop then fires it.
    if (QThread::currentThread()->eventDispatcher() || !application)
        QTimer::singleShot(interval, refresh);
    else
        QMetaObject::invokeMethod(
            application, [interval, refresh] { QTimer::singleShot(interval, refresh); }, Qt::QueuedConnection);
}

void QVTFProgressIndicator::updateDisplayValues()
{
    QVTFProgressItem::Pointer newest;
    {
        const ListLock lock(m_lock);
        if (!m_progressItems.isEmpty())
            newest = m_progressItems.last();
        // Cleared before the delegate is called; while it is set, updateDisplayTimer() would
        // refuse to start the next refresh.
        m_displayTimerPending = false;
    }

    // The item's lock is taken only after the indicator's was left.
    bool visible = false;
    QVTFProgressIndicatorDelegate *delegate = nullptr;
    if (newest) {
        const QVTFProgressItem::Snapshot values = newest->snapshot();
        const ValuesLock lock(m_valuesLock);
        m_values = values;
        m_visible = visible = true;
        delegate = m_delegate;
    } else {
        // Only the visibility changes; the getters go on answering the last copied values.
        const ValuesLock lock(m_valuesLock);
        m_visible = false;
        delegate = m_delegate;
    }

    // The delegate may destroy the indicator, so the cell is checked after the call before any
    // member is used again.
    const std::weak_ptr<QVTFProgressIndicator *> self = m_self;
    if (delegate)
        delegate->progressIndicatorDidChange(this);
    const auto alive = self.lock();
    if (visible && alive && *alive)
        updateDisplayTimer();
}

// Answers what the last refresh copied, not the item's present value; the same holds for the
// getters down to isVisible().
double QVTFProgressIndicator::minValue() const
{
    const ValuesLock lock(m_valuesLock);
    return m_values.minValue;
}

double QVTFProgressIndicator::maxValue() const
{
    const ValuesLock lock(m_valuesLock);
    return m_values.maxValue;
}

double QVTFProgressIndicator::currentValue() const
{
    const ValuesLock lock(m_valuesLock);
    return m_values.currentValue;
}

bool QVTFProgressIndicator::isIndeterminate() const
{
    const ValuesLock lock(m_valuesLock);
    return m_values.indeterminate;
}

QString QVTFProgressIndicator::message() const
{
    const ValuesLock lock(m_valuesLock);
    return m_values.message;
}

bool QVTFProgressIndicator::isVisible() const
{
    const ValuesLock lock(m_valuesLock);
    return m_visible;
}

QVTFProgressIndicatorDelegate *QVTFProgressIndicator::delegate() const
{
    const ValuesLock lock(m_valuesLock);
    return m_delegate;
}

void QVTFProgressIndicator::setDelegate(QVTFProgressIndicatorDelegate *delegate)
{
    // A refresh calls the pointer it copied under this lock, so a refresh already past that copy
    // still uses the former delegate.
    const ValuesLock lock(m_valuesLock);
    m_delegate = delegate;
}
