#include "QVTRegisterSearchWarmUp.h"

#include "QVTLineItemPrefetch.h"
#include "QVTRegisterSearch.h"

#include <algorithm>

QVTRegisterSearchWarmUp::QVTRegisterSearchWarmUp(QVTRegisterSearch &search, qsizetype sliceSize)
    : m_search(search), m_sliceSize(std::max<qsizetype>(sliceSize, 1))
{
    m_timer.setInterval(0);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { read(m_sliceSize, true); });
}

void QVTRegisterSearchWarmUp::start(const QList<QVTLineItem *> &lineItems)
{
    if (m_started)
        return;
    m_started = true;
    m_lineItems = lineItems;
    m_next = 0;
    if (!m_lineItems.isEmpty())
        m_timer.start();
}

void QVTRegisterSearchWarmUp::stop()
{
    m_timer.stop();
    m_started = false;
    m_lineItems.clear();
    m_next = 0;
}

void QVTRegisterSearchWarmUp::finish()
{
    // The search's own prefetch judges a register by three line items,
    // which a half-read one could pass: what is left goes in one piece.
    // The search writes what amount texts it needs itself.
    if (m_timer.isActive())
        read(m_lineItems.size() - m_next, false);
}

void QVTRegisterSearchWarmUp::read(qsizetype count, bool writeAmounts)
{
    count = std::min(count, m_lineItems.size() - m_next);
    const QList<QVTLineItem *> slice = m_lineItems.mid(m_next, count);
    QVTLineItemPrefetch::readTransactionsWithLineItems(slice);
    if (writeAmounts)
        m_search.writeAmountTexts(m_lineItems, m_next + count);
    m_next += count;
    if (m_next >= m_lineItems.size()) {
        // Read: only a change of the book makes it worth starting again.
        m_timer.stop();
        m_lineItems.clear();
    }
}
