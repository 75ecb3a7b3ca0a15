#pragma once

#include <QList>
#include <QTimer>

class QVTLineItem;
class QVTRegisterSearch;

// Reads what the search of a register looks at (the transactions, their
// other line items, the securities) and writes the texts of their amounts
// into the register's search, a slice at a time on the event loop while the person types, so that the
// search after the pause finds them ready and typing never waits for the
// whole of it. The line items must stay
// alive while it runs: stop() it on any change of their context.
class QVTRegisterSearchWarmUp
{
public:
    // A slice takes a few milliseconds, well inside the time between two keys.
    static constexpr qsizetype kSliceSize = 500;

    explicit QVTRegisterSearchWarmUp(QVTRegisterSearch &search, qsizetype sliceSize = kSliceSize);

    // Starts reading the line items unless a warm-up started since the last stop().
    void start(const QList<QVTLineItem *> &lineItems);
    // Reads at once what is left, for a search that cannot wait.
    void finish();
    void stop();
    bool hasStarted() const { return m_started; }
    bool isReading() const { return m_timer.isActive(); }

private:
    void read(qsizetype count, bool writeAmounts);

    QVTRegisterSearch &m_search;
    QList<QVTLineItem *> m_lineItems;
    qsizetype m_sliceSize;
    qsizetype m_next = 0;
    bool m_started = false;
    QTimer m_timer;
};
