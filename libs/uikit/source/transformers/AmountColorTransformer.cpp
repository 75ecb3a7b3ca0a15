/*
 * Turns an amount into one of two user colours, with exact zero kept black. transformedValue()
 * reaches both colours through colors(), which fills m_cached from the defaults on first use. The
 * observer set up in the constructor empties the cache when the defaults change. Both sides take
 * m_mutex, so the cache is not read while it is being cleared.
 */
#include "transformers/AmountColorTransformer.h"

#include "transformers/QVTTransformerValues.h"

#include "colors/ColorArchiving.h"
#include "defaults/UserDefaults.h"
#include "notifications/NotificationCenter.h"

using namespace QVTTransformerValues;

namespace AmountColorTransformerDetail {

// A colour default in keyed-archive form; `fallback` when absent or unreadable.
QColor storedColor(const mirvo::UserDefaults &defaults, const char *key, const QColor &fallback)
{
    const QVariant stored = defaults.objectForKey(QString::fromLatin1(key));
    // The type is tested first, since toByteArray() would also convert a text value.
    if (stored.typeId() != QMetaType::QByteArray)
        return fallback;
    const QColor color = mirvo::colorFromArchivedData(stored.toByteArray());
    return color.isValid() ? color : fallback;
}

} // namespace AmountColorTransformerDetail

AmountColorTransformer::AmountColorTransformer() : AmountColorTransformer(mirvo::UserDefaults::standardUserDefaults())
{
}

AmountColorTransformer::AmountColorTransformer(mirvo::UserDefaults &defaults) : m_defaults(defaults)
{
    m_defaultsChanged = mirvo::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(mirvo::kUserDefaultsDidChangeNotification), &m_defaults, [this](const mirvo::Notification &) {
            // Emptying the cache is enough: the next colors() call reads both keys again.
            const std::lock_guard lock(m_mutex);
            m_cached.reset();
        });
}

AmountColorTransformer::~AmountColorTransformer() = default;

AmountColorTransformer::Colors AmountColorTransformer::colors() const
{
    // The lock also covers reading the defaults, so a change announced meanwhile on another thread
    // clears the cache after it is filled, not before. The returned copy is made under the lock
    // too.
    const std::lock_guard lock(m_mutex);
    if (!m_cached) {
        m_cached = Colors{
            AmountColorTransformerDetail::storedColor(m_defaults, kPositiveTransactionColorKey, greenColor()),
            AmountColorTransformerDetail::storedColor(m_defaults, kNegativeTransactionColorKey, blackColor()),
        };
    }
    return *m_cached;
}

QColor AmountColorTransformer::positiveColor() const
{
    return colors().positive;
}

QColor AmountColorTransformer::negativeColor() const
{
    return colors().negative;
}

QVariant AmountColorTransformer::transformedValue(const QVariant &value) const
{
    // A null value is not zero here; it reads as 0.0 below and gets the negative colour.
    if (isDecimalZero(value))
        return blackColor();
    // Single precision on purpose: amounts a hair above 0.0001 still count as
    // negative-coloured, as they always have.
    const float amount = float(doubleValue(value));
    // So 5 takes the positive colour, while -5 and 0.00005 take the negative one.
    return amount > 0.0001f ? positiveColor() : negativeColor();
}
