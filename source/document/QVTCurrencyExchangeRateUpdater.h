#pragma once

#include "QVTProgressDisplay.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class QVTAccountsPackage;

// A document's downloader of exchange rates. The rate service comes with
// the currencies subsystem; until then a request is noted and answered
// with nothing, and the progress item leaves the display on the next pass.
class QVTCurrencyExchangeRateUpdater
{
public:
    QVTCurrencyExchangeRateUpdater();
    ~QVTCurrencyExchangeRateUpdater();

    void setAccountsPackage(QVTAccountsPackage *package) { m_package = package; }
    QVTProgressItem::Pointer progressItem() const { return m_progressItem; }
    void downloadExchangeBetweenCurrencyCode(const QString &from, const QString &to);
    const QList<QPair<QString, QString>> &requests() const { return m_requests; }

private:
    QVTAccountsPackage *m_package = nullptr;
    QVTProgressItem::Pointer m_progressItem;
    QList<QPair<QString, QString>> m_requests;
    int m_pending = 0;
    std::shared_ptr<bool> m_alive;
};
