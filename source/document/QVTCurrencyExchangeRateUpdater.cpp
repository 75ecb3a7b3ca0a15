#include "QVTCurrencyExchangeRateUpdater.h"

#include <QTimer>

QVTCurrencyExchangeRateUpdater::QVTCurrencyExchangeRateUpdater()
    : m_progressItem(QVTProgressItem::create()), m_alive(std::make_shared<bool>(true))
{
}

QVTCurrencyExchangeRateUpdater::~QVTCurrencyExchangeRateUpdater()
{
    *m_alive = false;
    m_progressItem->removeFromIndicator();
}

void QVTCurrencyExchangeRateUpdater::downloadExchangeBetweenCurrencyCode(const QString &from, const QString &to)
{
    m_requests.append({from, to});
    ++m_pending;
    // Nothing to wait for: each request ends on the next pass, as a
    // finished download would, and the last one takes the item away.
    std::weak_ptr<bool> alive = m_alive;
    QTimer::singleShot(0, [this, alive] {
        if (auto a = alive.lock(); !a || !*a)
            return;
        if (--m_pending == 0)
            m_progressItem->removeFromIndicator();
    });
}
