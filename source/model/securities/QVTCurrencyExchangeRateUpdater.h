#pragma once

#include "securities/QVTExchangeRate.h"
#include "securities/QVTQuoteService.h"

#include "structures/QVTFProgressItem.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>

#include <optional>

class QVTAccountsPackage;
class QVTCurrencyExchangeRateUpdater;

inline constexpr auto QVTCurrencyExchangeRateUpdaterDidDownloadExchangeRateNotification =
    "QVTCurrencyExchangeRateUpdaterDidDownloadExchangeRateNotification";
// Under this key: the stored rate's ObjectID.
inline constexpr auto QVTCurrencyExchangeRateUpdaterCurrencyExchangeRateKey =
    "QVTCurrencyExchangeRateUpdaterCurrencyExchangeRateKey";

class QVTCurrencyExchangeRateUpdaterDelegate
{
public:
    virtual ~QVTCurrencyExchangeRateUpdaterDelegate() = default;
    // One call for each pair that failed; its stored rate stays as it was.
    virtual void currencyExchangeRateUpdaterDidFail(QVTCurrencyExchangeRateUpdater *updater, const QString &fromCode,
                                                    const QString &toCode, const mirvo::Error &error) = 0;
};

// A document's downloader of exchange rates: one download per ordered
// pair asked for, each answer stored on the main thread into the pair's
// record of the main context (updated in place, else inserted) and
// announced. The progress item grows by one per answer and leaves its
// display when the last download has answered.
class QVTCurrencyExchangeRateUpdater : public QObject, private QVTExchangeRateDownloadProtocol
{
public:
    explicit QVTCurrencyExchangeRateUpdater(QObject *parent = nullptr);
    ~QVTCurrencyExchangeRateUpdater() override;

    QVTAccountsPackage *accountsPackage() const { return m_package; }
    void setAccountsPackage(QVTAccountsPackage *package) { m_package = package; }
    void setDelegate(QVTCurrencyExchangeRateUpdaterDelegate *delegate) { m_delegate = delegate; }
    // Unset: the user defaults' addresses, read at each download.
    void setServiceAddresses(const std::optional<QVTQuoteServiceAddresses> &addresses) { m_addresses = addresses; }
    // The addresses a download uses: those set, else the user's settings.
    QVTQuoteServiceAddresses serviceAddresses() const
    {
        return m_addresses.value_or(QVTQuoteServiceAddresses::fromUserDefaults());
    }
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

    // Made when missing; a fresh one for each batch.
    QVTFProgressItem::Pointer progressItem();
    void downloadExchangeBetweenCurrencyCode(const QString &fromCode, const QString &toCode);
    int downloadsInFlight() const { return int(m_downloads.size()); }

private:
    void exchangeRateDidRetreiveExchangeRate(QVTExchangeRate *download, const std::optional<mirvo::Decimal> &rate,
                                             const mirvo::Error &error) override;
    void storeRate(const QString &fromCode, const QString &toCode, const mirvo::Decimal &rate);

    QVTAccountsPackage *m_package = nullptr;
    QVTCurrencyExchangeRateUpdaterDelegate *m_delegate = nullptr;
    std::optional<QVTQuoteServiceAddresses> m_addresses;
    std::chrono::milliseconds m_timeout = QVTQuoteService::kRateTimeout;
    QList<QVTExchangeRate *> m_downloads; // children of this object
    QVTFProgressItem::Pointer m_progressItem;
    // One for all the downloads: its connections to a host are shared and bounded.
    QNetworkAccessManager *m_network = nullptr;
};
