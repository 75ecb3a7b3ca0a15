#pragma once

#include "securities/QVTQuoteService.h"
#include "securities/QVTSecurityQuoteOperation.h"
#include "securities/QVTStockQuote.h"

#include "structures/QVTFProgressItem.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QVTAccountsPackage;
class QVTSecurity;
class QVTSecurityQuoteUpdater;

namespace mirvo {
class OperationQueue;
}

inline constexpr auto QVTSecurityQuoteUpdaterDidDownloadQuotesNotification = "QVTSecurityQuoteUpdateDidDownloadQuotes";

class QVTSecurityQuoteUpdaterDelegate
{
public:
    virtual ~QVTSecurityQuoteUpdaterDelegate() = default;
    // A current quote that could not be fetched (its history's failures
    // are quiet: the current quote of the same security tells).
    virtual void securityQuoteUpdaterDidFail(QVTSecurityQuoteUpdater *updater, const QString &symbol,
                                             const mirvo::Error &error) = 0;
};

// Brings a document's prices up to date: for each security of a batch a
// history download from the day after its last stored price and a
// current-quote download; every answer with text becomes one store
// operation on the updater's own queue (one at a time). A batch ends when
// every download is counted, the notification then announces it. A batch
// started while one runs joins it: the count to process grows.
class QVTSecurityQuoteUpdater : public QObject,
                                private QVTStockQuoteDelegateProtocol,
                                private QVTHistoricalStockQuoteDelegateProtocol,
                                private QVTSecurityQuoteOperationDelegate
{
public:
    explicit QVTSecurityQuoteUpdater(QObject *parent = nullptr);
    ~QVTSecurityQuoteUpdater() override;

    QVTAccountsPackage *accountsPackage() const { return m_package.get(); }
    void setAccountsPackage(QVTAccountsPackage *package);
    void setDelegate(QVTSecurityQuoteUpdaterDelegate *delegate) { m_delegate = delegate; }
    // Unset: the user defaults' addresses, read at each batch.
    void setServiceAddresses(const std::optional<QVTQuoteServiceAddresses> &addresses) { m_addresses = addresses; }
    // The addresses a download uses: those set, else the user's settings.
    QVTQuoteServiceAddresses serviceAddresses() const
    {
        return m_addresses.value_or(QVTQuoteServiceAddresses::fromUserDefaults());
    }
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

    void downloadQuotesForSecuritiesWithIDs(const QStringList &ids);

    QVTFProgressItem::Pointer progressItem();
    unsigned numberOfSecuritiesToProcess() const { return m_toProcess; }
    unsigned numberOfProcessedSecurities() const { return m_processed; }
    void setNumberOfProcessedSecurities(unsigned processed) { m_processed = processed; }
    bool isUpdating() const { return m_processed < m_toProcess; }

    // The first day a history download asks for: the day after the last
    // stored price, else the first transaction's day when that is at least
    // a year old, else the day after today's date a year ago.
    static QDateTime historyStartDate(QVTSecurity *security, const QDateTime &now);

private:
    void startDownloads(const QString &securityID, const QVTQuoteServiceAddresses &addresses);
    void stockQuoteDidDownloadPricesString(QVTStockQuote *quote, const QString &text,
                                           const mirvo::Error &error) override;
    void historicalStockQuotesDidDownloadPricesString(QVTHistoricalStockQuote *quote, const QString &text,
                                                      const mirvo::Error &error) override;
    void securityQuoteOperationDidFinish(QVTSecurityQuoteOperation *operation) override;
    void queueOperation(const QString &symbol, bool historical, const QString &text);
    void forget(QVTStockQuote *download);
    void countFinished(unsigned count = 1);

    std::shared_ptr<QVTAccountsPackage> m_package;
    QVTSecurityQuoteUpdaterDelegate *m_delegate = nullptr;
    std::optional<QVTQuoteServiceAddresses> m_addresses;
    std::chrono::milliseconds m_timeout = QVTQuoteService::kQuoteTimeout;
    std::unique_ptr<mirvo::OperationQueue> m_queue;
    std::vector<std::shared_ptr<QVTSecurityQuoteOperation>> m_operations;
    QList<QVTStockQuote *> m_downloads; // children of this object
    QVTFProgressItem::Pointer m_progressItem;
    // One for all the downloads: its connections to a host are shared and bounded.
    QNetworkAccessManager *m_network = nullptr;
    unsigned m_toProcess = 0;
    unsigned m_processed = 0;
};
