/*
 * Keeps the values of one task behind a recursive lock, so that workers can write them while an
 * indicator reads from another thread. Each change to the numbers is stored and then clamped under
 * one hold of that lock, and a snapshot reads everything in a single hold, so a reader cannot see
 * a half-made update. The pointer back to the indicator must be null again before the item is
 * destroyed.
 */
#include "QVTFProgressItem.h"

#include "structures/QVTFProgressIndicator.h"

#include "base/QVTFAssertionHandler.h"

using Lock = std::lock_guard<std::recursive_mutex>;

QVTFProgressItem::Pointer QVTFProgressItem::create()
{
    return std::make_shared<QVTFProgressItem>(Token());
}

QVTFProgressItem::QVTFProgressItem(Token) {}

QVTFProgressItem::~QVTFProgressItem()
{
    QVTFAssert(m_currentIndicator == nullptr, QStringLiteral("We should never be dealloc'd while we are being displayed"));
}

// The caller must hold m_lock. In a range of 0 to 100, 120 becomes 100 and -5 becomes 0.
void QVTFProgressItem::clampLocked()
{
    if (m_currentValue < m_minValue)
        m_currentValue = m_minValue;
    if (m_currentValue > m_maxValue)
        m_currentValue = m_maxValue;
}

void QVTFProgressItem::updateValue(double value, double minimum, double maximum)
{
    const Lock lock(m_lock);
    m_minValue = minimum;
    m_maxValue = maximum;
    m_currentValue = value;
    clampLocked();
}

// Keeps the range set earlier. On a new item that range is 0 to 0, so a value of 5 ends as 0.
void QVTFProgressItem::updateValue(double value)
{
    const Lock lock(m_lock);
    m_currentValue = value;
    clampLocked();
}

// What the clamp cuts off is lost: 95 plus 10 in 0 to 100 gives 100, and a following -10 gives 90.
void QVTFProgressItem::updateValueByIncrement(double increment)
{
    const Lock lock(m_lock);
    m_currentValue += increment;
    clampLocked();
}

double QVTFProgressItem::minValue() const
{
    const Lock lock(m_lock);
    return m_minValue;
}

double QVTFProgressItem::maxValue() const
{
    const Lock lock(m_lock);
    return m_maxValue;
}

double QVTFProgressItem::currentValue() const
{
    const Lock lock(m_lock);
    return m_currentValue;
}

bool QVTFProgressItem::isIndeterminate() const
{
    const Lock lock(m_lock);
    return m_indeterminate;
}

void QVTFProgressItem::setIndeterminate(bool indeterminate)
{
    const Lock lock(m_lock);
    m_indeterminate = indeterminate;
}

QString QVTFProgressItem::message() const
{
    const Lock lock(m_lock);
    return m_message;
}

void QVTFProgressItem::setMessage(const QString &message)
{
    const Lock lock(m_lock);
    m_message = message;
}

QVTFProgressItem::Snapshot QVTFProgressItem::snapshot() const
{
    const Lock lock(m_lock);
    return Snapshot{m_minValue, m_maxValue, m_currentValue, m_indeterminate, m_message};
}

QVTFProgressIndicator *QVTFProgressItem::currentIndicator() const
{
    const Lock lock(m_lock);
    return m_currentIndicator;
}

void QVTFProgressItem::setCurrentIndicator(QVTFProgressIndicator *indicator)
{
    const Lock lock(m_lock);
    m_currentIndicator = indicator;
}

void QVTFProgressItem::removeFromIndicator()
{
    const Pointer keep = shared_from_this(); // the indicator may hold the last other reference
    // Taken after keep, so it is released first: the mutex is unlocked before the last reference
    // can delete the item that contains it.
    const Lock lock(m_lock);
    if (m_currentIndicator)
        m_currentIndicator->removeProgressItem(keep);
    QVTFAssert(m_currentIndicator == nullptr, QStringLiteral("Dispay should always be nil after a remove"));
}
