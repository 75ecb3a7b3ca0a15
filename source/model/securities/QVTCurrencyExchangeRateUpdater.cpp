/*
 * Downloads exchange rates and writes them into the document's store. Each request becomes a
 * download kept in m_downloads, which answers through the private callback; that takes it off the
 * list, advances the progress and either reports the failure or stores the rate. Downloads that
 * overlap share one progress item, dropped when the list runs empty. Addresses and timeout are
 * read when a download starts, the package only when its answer arrives.
 */
#include "securities/QVTCurrencyExchangeRateUpdater.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTUndoStepName.h"
#include "securities/QVTCurrencyExchangeRate.h"

#include "notifications/NotificationCenter.h"
#include "store/ManagedObjectContext.h"

using namespace mirvo;

QVTCurrencyExchangeRateUpdater::QVTCurrencyExchangeRateUpdater(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
}

QVTCurrencyExchangeRateUpdater::~QVTCurrencyExchangeRateUpdater()
{
    // The downloads are children, deleted by the QObject base only after the members here are
    // gone. Cancelling now clears their delegate while this object is still whole.
    for (QVTExchangeRate *download : std::as_const(m_downloads))
        download->cancel();
    m_downloads.clear();
    if (m_progressItem)
        m_progressItem->removeFromIndicator();
}

QVTFProgressItem::Pointer QVTCurrencyExchangeRateUpdater::progressItem()
{
    if (!m_progressItem)
        m_progressItem = QVTFProgressItem::create();
    return m_progressItem;
}

void QVTCurrencyExchangeRateUpdater::downloadExchangeBetweenCurrencyCode(const QString &fromCode, const QString &toCode)
{
    auto *download = new QVTExchangeRate(fromCode, toCode, this);
    download->setDelegate(this);
    download->setServiceURL(m_addresses.value_or(QVTQuoteServiceAddresses::fromUserDefaults()).quoteURL);
    download->setTimeout(m_timeout);
    download->setNetworkAccessManager(m_network);
    // Listed before it begins, because a request that cannot be made answers from inside
    // beginDownload. Listed afterwards, it would never be removed, and the progress item would
    // never leave its display.
    m_downloads.append(download);
    download->beginDownload();
}

void QVTCurrencyExchangeRateUpdater::exchangeRateDidRetreiveExchangeRate(QVTExchangeRate *download,
                                                                         const std::optional<Decimal> &rate,
                                                                         const Error &error)
{
    if (m_downloads.removeOne(download)) {
        progressItem()->updateValueByIncrement(1);
        // Still inside its own callback: it goes once that has returned.
        download->deleteLater();
    }
    if (error || !rate) {
        if (m_delegate)
            m_delegate->currencyExchangeRateUpdaterDidFail(this, download->fromCode(), download->toCode(), error);
    } else {
        storeRate(download->fromCode(), download->toCode(), *rate);
    }
    // Checked after the delegate call, which may have asked for another download and so kept the
    // batch going. With three downloads in flight the list shrinks to 2, 1 and 0, and only the
    // third answer gets here.
    if (m_downloads.isEmpty() && m_progressItem) {
        m_progressItem->removeFromIndicator();
        m_progressItem.reset();
    }
}

void QVTCurrencyExchangeRateUpdater::storeRate(const QString &fromCode, const QString &toCode, const Decimal &rate)
{
    // Without a package, a currency feature of this type or a context, the rate is dropped with
    // neither a notification nor a delegate call.
    auto *rates = m_package ? dynamic_cast<QVTCurrencyFeaturePackage *>(m_package->currencyFeaturePackage()) : nullptr;
    if (!rates || !m_package->managedObjectContext())
        return;
    QVTCurrencyExchangeRate *stored = rates->currencyExchangeRateFrom(fromCode, toCode);
    if (stored)
        stored->setExchangeRate(rate);
    else
        stored = QVTCurrencyExchangeRate::insertNewCurrencyExchangeRateFrom(fromCode, toCode, rate,
                                                                           m_package->managedObjectContext());
    if (!stored)
        return;
    // Updated and inserted records both get here, so each stored rate is named as an undo step and
    // then announced.
    qvtNameUndoStep(m_package->managedObjectContext(), "Update Exchange Rates");
    NotificationCenter::defaultCenter().postNotification(
        Notification{QString::fromLatin1(QVTCurrencyExchangeRateUpdaterDidDownloadExchangeRateNotification), this,
                     {{QString::fromLatin1(QVTCurrencyExchangeRateUpdaterCurrencyExchangeRateKey),
                       QVariant::fromValue(stored->objectID())}}});
}
