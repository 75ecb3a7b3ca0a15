#pragma once

#include "core/Error.h"
#include "securities/QVTCurrencyExchangeRateUpdater.h"
#include "securities/QVTSecurityQuoteUpdater.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QVTAccountsPackage;
class QVTSecurity;

// The Download Security Prices command of a document, apart from its
// window: without a quote address it refuses in one sentence and asks
// nothing; otherwise it starts the updater's batch for the securities, and
// when the batch ends one error names every security whose quotes failed
// (a network that is down fails them all alike).
class QVTSecurityPriceDownload : private QVTSecurityQuoteUpdaterDelegate
{
public:
    using FailurePresenter = std::function<void(const mirvo::Error &error)>;

    explicit QVTSecurityPriceDownload(QVTAccountsPackage *package);
    ~QVTSecurityPriceDownload() override;

    QVTSecurityQuoteUpdater &updater() { return *m_updater; }
    void setFailurePresenter(FailurePresenter present) { m_present = std::move(present); }

    // False, with the sentence in `refusal`, when no quote address is set.
    // Otherwise `starting` runs (a window shows the progress there) and the
    // batch of the securities that have an id starts.
    bool download(const QList<QVTSecurity *> &securities, QString *refusal,
                  const std::function<void(QVTSecurityQuoteUpdater &updater)> &starting = {});

private:
    void securityQuoteUpdaterDidFail(QVTSecurityQuoteUpdater *updater, const QString &symbol,
                                     const mirvo::Error &error) override;
    void batchDidEnd();

    std::unique_ptr<QVTSecurityQuoteUpdater> m_updater;
    mirvo::ObserverToken m_batchObserver;
    FailurePresenter m_present;
    QStringList m_failedSymbols; // of the running batch
};

// The Update Exchange Rates command of a document, apart from its window:
// with fewer than two active currencies there is nothing to ask; without a
// quote address it refuses in one sentence; otherwise it asks for the rate
// of every ordered pair, one progress step each, and each pair that fails
// is presented on its own while the others go on.
class QVTExchangeRateDownload : private QVTCurrencyExchangeRateUpdaterDelegate
{
public:
    using FailurePresenter =
        std::function<void(const QString &fromCode, const QString &toCode, const mirvo::Error &error)>;

    explicit QVTExchangeRateDownload(QVTAccountsPackage *package);
    ~QVTExchangeRateDownload() override;

    QVTCurrencyExchangeRateUpdater &updater() { return *m_updater; }
    void setFailurePresenter(FailurePresenter present) { m_present = std::move(present); }

    // The ordered pairs of the active currencies, in the order they are asked.
    QList<std::pair<QString, QString>> pairs() const;

    // False, with the sentence in `refusal`, when no quote address is set
    // and there is something to ask; true otherwise, `starting` running
    // before the first pair is asked.
    bool download(QString *refusal, const std::function<void(QVTCurrencyExchangeRateUpdater &updater)> &starting = {});

private:
    void currencyExchangeRateUpdaterDidFail(QVTCurrencyExchangeRateUpdater *updater, const QString &fromCode,
                                            const QString &toCode, const mirvo::Error &error) override;

    QVTAccountsPackage *m_package = nullptr;
    std::unique_ptr<QVTCurrencyExchangeRateUpdater> m_updater;
    FailurePresenter m_present;
};
