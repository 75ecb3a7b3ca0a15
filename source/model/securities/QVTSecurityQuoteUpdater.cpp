/*
 * Counts a batch in single downloads, two for each id, and takes each one from request to answer
 * and, when text came, on through a store operation. The whole amount is added to m_toProcess
 * before a download starts, and each path to an end runs through countFinished, which closes the
 * batch when the two counters meet. m_downloads and m_operations list what is still in flight, so
 * that the destructor can silence it.
 */
#include "securities/QVTSecurityQuoteUpdater.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"
#include "securities/QVTSecurityPrice.h"

#include "notifications/NotificationCenter.h"
#include "predicate/KeyValueCoding.h"
#include "runloop/OperationQueue.h"
#include "store/ManagedObjectContext.h"

#include <QCoreApplication>

#include <algorithm>

using namespace mirvo;

namespace {
constexpr qint32 kIndexSecurityType = 7;
}

QVTSecurityQuoteUpdater::QVTSecurityQuoteUpdater(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
}

QVTSecurityQuoteUpdater::~QVTSecurityQuoteUpdater()
{
    if (m_progressItem)
        m_progressItem->removeFromIndicator();
    // cancel() makes no delegate call, so no answer comes back into a half-destroyed object; the
    // downloads themselves are children and are deleted by QObject.
    for (QVTStockQuote *download : std::as_const(m_downloads))
        download->cancel();
    m_downloads.clear();
    // Queued work ends without telling this object, which is going.
    for (const auto &operation : m_operations)
        operation->setDelegate(nullptr);
    if (m_queue)
        m_queue->cancelAllOperations();
    m_queue.reset();
}

// Shares ownership: the package must already be held by a shared_ptr, and it lives at least until
// another package or null replaces it here.
void QVTSecurityQuoteUpdater::setAccountsPackage(QVTAccountsPackage *package)
{
    m_package = package ? package->shared_from_this() : nullptr;
}

QVTFProgressItem::Pointer QVTSecurityQuoteUpdater::progressItem()
{
    if (!m_progressItem)
        m_progressItem = QVTFProgressItem::create();
    return m_progressItem;
}

void QVTSecurityQuoteUpdater::downloadQuotesForSecuritiesWithIDs(const QStringList &ids)
{
    const bool running = isUpdating();
    if (ids.isEmpty()) {
        // Nothing to fetch: outside a batch a leftover progress item goes, during one it stays,
        // and no notification is posted.
        if (!running && m_progressItem) {
            m_progressItem->removeFromIndicator();
            m_progressItem.reset();
        }
        return;
    }
    // A batch that starts while one runs joins it: its answers still count.
    if (!running) {
        m_toProcess = 0;
        m_processed = 0;
    }
    // Counted in full before the loop, because startDownloads can finish units at once and would
    // otherwise end the batch early. With 4 of 6 done, one joining id makes it 4 of 8 and the
    // progress falls from 0.67 to 0.5.
    m_toProcess += unsigned(ids.size()) * 2;
    progressItem()->updateValue(double(m_processed) / m_toProcess, 0, 1);
    // A joining batch keeps the message: a failure shown stays shown.
    if (!running)
        progressItem()->setMessage(QCoreApplication::translate("QVTSecurityQuoteUpdater", "Fetching Quotes..."));
    const QVTQuoteServiceAddresses addresses = m_addresses.value_or(QVTQuoteServiceAddresses::fromUserDefaults());
    for (const QString &id : ids)
        startDownloads(id, addresses);
}

QDateTime QVTSecurityQuoteUpdater::historyStartDate(QVTSecurity *security, const QDateTime &now)
{
    QVTAccountsPackage *package = security->accountsPackage();
    const Calendar calendar = package ? package->packageCalendar() : Calendar::current();
    const QList<QVTSecurityPrice *> prices = security->orderedSecurityPrices();
    // The last price is taken as the newest, so the list must be in ascending order. A price of 14
    // May at 15:00 gives 15 May at 00:00.
    if (!prices.isEmpty() && prices.last()->date().isValid())
        return calendar.startOfDay(prices.last()->date()).addDays(1);
    const QDateTime yearAgo = calendar.startOfDay(now).addYears(-1);
    QDateTime first;
    if (ManagedObjectContext *context = security->managedObjectContext()) {
        const FetchRequest request(QStringLiteral("LineItem"),
                                   Predicate::parse(QStringLiteral("security == %@"),
                                                    {QVariant::fromValue(ObjectReference(security))}));
        Error error;
        for (ManagedObject *object : context->executeFetchRequest(request, &error)) {
            auto *lineItem = dynamic_cast<QVTLineItem *>(object);
            const QDateTime date = lineItem && lineItem->transaction() ? lineItem->transaction()->date() : QDateTime();
            if (date.isValid() && (!first.isValid() || date < first))
                first = date;
        }
    }
    // Looks back further than a year only for a first transaction that old. On 14 May 2012 one
    // from March 2010 is the start, while one from January 2012 gives 15 May 2011.
    if (first.isValid() && first <= now.addYears(-1))
        return first;
    return yearAgo.addDays(1);
}

void QVTSecurityQuoteUpdater::startDownloads(const QString &securityID, const QVTQuoteServiceAddresses &addresses)
{
    QVTSecurity *security = m_package ? m_package->securityForId(securityID) : nullptr;
    if (!security || !security->canDownloadStockQuote()) {
        // Both units are spent here, so if nothing else is pending the batch ends and the
        // notification goes out before this returns.
        countFinished(2);
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    auto *history = new QVTHistoricalStockQuote(this);
    history->setStartDate(historyStartDate(security, now));
    history->setEndDate(now);
    history->setSymbol(security->symbol());
    history->setIsIndex(security->securityType() == kIndexSecurityType);
    history->setServiceURL(addresses.historyURL);
    history->setTimeout(m_timeout);
    history->setNetworkAccessManager(m_network);
    history->setDelegate(static_cast<QVTHistoricalStockQuoteDelegateProtocol *>(this));
    // Listed before it begins: a request that cannot be made answers from inside beginDownload,
    // and forget() must find the download to release it.
    m_downloads.append(history);
    history->beginDownload();

    auto *current = new QVTStockQuote(security->symbol(), static_cast<QVTStockQuoteDelegateProtocol *>(this), this);
    current->setServiceURL(addresses.quoteURL);
    current->setTimeout(m_timeout);
    current->setNetworkAccessManager(m_network);
    m_downloads.append(current);
    current->beginDownload();
}

void QVTSecurityQuoteUpdater::forget(QVTStockQuote *download)
{
    // Still inside its own callback: it goes once that has returned.
    if (m_downloads.removeOne(download))
        download->deleteLater();
}

void QVTSecurityQuoteUpdater::stockQuoteDidDownloadPricesString(QVTStockQuote *quote, const QString &text,
                                                                const Error &error)
{
    const QString symbol = quote->symbol();
    forget(quote);
    // Null, not empty, means no text: an empty answer is queued too, and its unit is counted when
    // the operation finishes.
    if (!text.isNull()) {
        queueOperation(symbol, false, text);
        return;
    }
    if (error) {
        if (!error.localizedDescription().isEmpty())
            progressItem()->setMessage(error.localizedDescription());
        if (m_delegate)
            m_delegate->securityQuoteUpdaterDidFail(this, symbol, error);
    }
    // Last, since it may drop the progress item and post the notification: the delegate hears of
    // the failure first.
    countFinished();
}

void QVTSecurityQuoteUpdater::historicalStockQuotesDidDownloadPricesString(QVTHistoricalStockQuote *quote,
                                                                           const QString &text, const Error &)
{
    const QString symbol = quote->symbol();
    forget(quote);
    if (!text.isNull()) {
        queueOperation(symbol, true, text);
        return;
    }
    countFinished();
}

void QVTSecurityQuoteUpdater::queueOperation(const QString &symbol, bool historical, const QString &text)
{
    if (!m_queue) {
        m_queue = std::make_unique<OperationQueue>();
        m_queue->setMaxConcurrentOperationCount(1);
        m_queue->setName(QStringLiteral("Security quotes"));
    }
    auto operation = std::make_shared<QVTSecurityQuoteOperation>();
    operation->setSecuritySymbol(symbol);
    operation->setIsHistoricalQuote(historical);
    operation->setPricesString(text);
    operation->setAccountsPackage(m_package);
    operation->setDelegate(this);
    // Held before it is queued, so that however soon it finishes the list has it to erase.
    m_operations.push_back(operation);
    m_queue->addOperation(operation);
}

void QVTSecurityQuoteUpdater::securityQuoteOperationDidFinish(QVTSecurityQuoteOperation *operation)
{
    std::erase_if(m_operations, [operation](const auto &held) { return held.get() == operation; });
    countFinished();
}

void QVTSecurityQuoteUpdater::countFinished(unsigned count)
{
    m_processed += count;
    if (m_toProcess > 0)
        progressItem()->updateValue(double(std::min(m_processed, m_toProcess)) / m_toProcess);
    if (m_processed < m_toProcess)
        return;
    // The item goes before the notification, so an observer that starts a new batch from it gets
    // an item of its own that nothing here removes.
    if (m_progressItem) {
        m_progressItem->removeFromIndicator();
        m_progressItem.reset();
    }
    NotificationCenter::defaultCenter().postNotification(
        Notification{QString::fromLatin1(QVTSecurityQuoteUpdaterDidDownloadQuotesNotification), this, {}});
}
