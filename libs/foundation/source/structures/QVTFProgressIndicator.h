#pragma once

#include "structures/QVTFProgressItem.h"

#include <QList>

#include <memory>
#include <mutex>

class QVTFProgressIndicator;

class QVTFProgressIndicatorDelegate
{
public:
    virtual ~QVTFProgressIndicatorDelegate() = default;
    // After every refresh of the indicator's values.
    virtual void progressIndicatorDidChange(QVTFProgressIndicator *indicator) = 0;
};

// Shows the newest of the progress items it holds. Items are updated from
// any thread; the indicator copies the newest item's values on a short
// timer (every 10 ms while something is shown) on the event loop of the
// thread that showed the item (the main thread's when that thread has no
// event loop), and tells its delegate there.
//
// Lock order: an item's lock may be held while the indicator's is taken,
// never the other way round.
//
// The indicator must be destroyed on the thread whose event loop runs its
// refresh timer.
class QVTFProgressIndicator
{
public:
    static constexpr int kRefreshIntervalMilliseconds = 10;

    QVTFProgressIndicator();
    ~QVTFProgressIndicator(); // takes every item off
    QVTFProgressIndicator(const QVTFProgressIndicator &) = delete;
    QVTFProgressIndicator &operator=(const QVTFProgressIndicator &) = delete;

    // Shows the item (taking it off any other indicator first); nothing
    // happens when it is already shown here.
    void displayProgressItem(const QVTFProgressItem::Pointer &item);
    // Nothing happens when the item is not shown here.
    void removeProgressItem(QVTFProgressItem::Pointer item);
    bool isDisplayingProgressItem(const QVTFProgressItem::Pointer &item) const;
    // In the order they were shown; the newest is displayed.
    QList<QVTFProgressItem::Pointer> progressItems() const;

    // The values displayed, as of the last refresh.
    double minValue() const;
    double maxValue() const;
    double currentValue() const;
    bool isIndeterminate() const;
    QString message() const;
    // Whether there was an item to show at the last refresh.
    bool isVisible() const;

    // Not owned.
    QVTFProgressIndicatorDelegate *delegate() const;
    void setDelegate(QVTFProgressIndicatorDelegate *delegate);

private:
    void updateDisplayTimer();
    void updateDisplayValues();

    mutable std::recursive_mutex m_lock; // the list and the timer
    QList<QVTFProgressItem::Pointer> m_progressItems;
    bool m_displayTimerPending = false;

    mutable std::mutex m_valuesLock; // the displayed values and the delegate
    QVTFProgressItem::Snapshot m_values;
    bool m_visible = false;
    QVTFProgressIndicatorDelegate *m_delegate = nullptr;

    // Lets a pending refresh find out that the indicator is gone.
    std::shared_ptr<QVTFProgressIndicator *> m_self;
};
