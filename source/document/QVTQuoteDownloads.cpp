/*
 * Runs two download commands, security prices and exchange rates, each through an updater that it
 * owns and serves as delegate. Both check the service address before starting and let the caller
 * prepare the updater through a callback just before the first request. Price failures are
 * gathered by symbol and presented together when the updater posts its end-of-batch notification;
 * exchange rate failures go to the presenter one by one as they arrive.
 */
#include "QVTQuoteDownloads.h"

#include "QVTOnlineServiceSettings.h"

#include "notifications/NotificationCenter.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTSecurity.h"
#include "securities/QVTQuoteService.h"

using mirvo::Error;

QVTSecurityPriceDownload::QVTSecurityPriceDownload(QVTAccountsPackage *package)
    : m_updater(std::make_unique<QVTSecurityQuoteUpdater>())
{
    m_updater->setAccountsPackage(package);
    m_updater->setDelegate(this);
    // Bound to this updater as the sender, so that the end of another download's batch does not
    // flush this one's failures.
    m_batchObserver = mirvo::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVTSecurityQuoteUpdaterDidDownloadQuotesNotification), m_updater.get(),
        [this](const mirvo::Notification &) { batchDidEnd(); });
}

QVTSecurityPriceDownload::~QVTSecurityPriceDownload()
{
    // The observer's callback captures this object, so it is dropped before anything else goes.
    m_batchObserver.reset();
    m_updater->setDelegate(nullptr);
}

bool QVTSecurityPriceDownload::download(const QList<QVTSecurity *> &securities, QString *refusal,
                                        const std::function<void(QVTSecurityQuoteUpdater &)> &starting)
{
    // Without an address every security would fail alike: one sentence
    // says where the address is set instead.
    const QVTQuoteServiceAddresses addresses = m_updater->serviceAddresses();
    // Either address is enough to go on; the refusal needs both to be blank, spaces counting as
    // blank.
    if (addresses.quoteURL.trimmed().isEmpty() && addresses.historyURL.trimmed().isEmpty()) {
        if (refusal)
            *refusal = QVTOnlineServiceSettings::quoteServiceMissingSentence();
        return false;
    }
    QStringList ids;
    // Null entries and securities without an id are skipped, so the batch may be smaller than the
    // list given, or empty.
    for (QVTSecurity *security : securities)
        if (security && !security->uniqueID().isEmpty())
            ids.append(security->uniqueID());
    if (starting)
        starting(*m_updater);
    m_updater->downloadQuotesForSecuritiesWithIDs(ids);
    return true;
}

void QVTSecurityPriceDownload::securityQuoteUpdaterDidFail(QVTSecurityQuoteUpdater *, const QString &symbol,
                                                           const Error &)
{
    // A symbol that fails more than once in a batch is still named once.
    if (!m_failedSymbols.contains(symbol))
        m_failedSymbols.append(symbol);
}

void QVTSecurityPriceDownload::batchDidEnd()
{
    if (m_failedSymbols.isEmpty())
        return;
    const Error error(QString::fromLatin1(QVTQuoteServiceErrorDomain), QVTQuoteServiceTransferFailed,
                      qvtLocalizedString(QStringLiteral("Quotes could not be downloaded for %1."))
                          .arg(m_failedSymbols.join(QStringLiteral(", "))));
    // Cleared before the presenter runs, the error already holding the joined names, so a download
    // started from the presenter collects into an empty list.
    m_failedSymbols.clear();
    if (m_present)
        m_present(error);
}

QVTExchangeRateDownload::QVTExchangeRateDownload(QVTAccountsPackage *package)
    : m_package(package), m_updater(std::make_unique<QVTCurrencyExchangeRateUpdater>())
{
    m_updater->setAccountsPackage(package);
    m_updater->setDelegate(this);
}

QVTExchangeRateDownload::~QVTExchangeRateDownload()
{
    m_updater->setDelegate(nullptr);
}

QList<std::pair<QString, QString>> QVTExchangeRateDownload::pairs() const
{
    QStringList codes;
    if (m_package)
        for (mirvo::ManagedObject *object : m_package->orderedActiveCurrencies())
            if (auto *currency = dynamic_cast<QVTCurrency *>(object))
                codes.append(currency->code());
    QList<std::pair<QString, QString>> pairs;
    // Both directions are asked: codes A, B and C give AB, AC, BA, BC, CA and CB, six pairs. One
    // code, or no package, gives none.
    for (const QString &from : std::as_const(codes))
        for (const QString &to : std::as_const(codes))
            if (from != to)
                pairs.append({from, to});
    return pairs;
}

bool QVTExchangeRateDownload::download(QString *refusal,
                                       const std::function<void(QVTCurrencyExchangeRateUpdater &)> &starting)
{
    const QList<std::pair<QString, QString>> asked = pairs();
    // Nothing to ask counts as success, before the address is looked at, and the starting callback
    // does not run.
    if (asked.isEmpty())
        return true;
    if (m_updater->serviceAddresses().quoteURL.trimmed().isEmpty()) {
        if (refusal)
            *refusal = QVTOnlineServiceSettings::exchangeRateServiceMissingSentence();
        return false;
    }
    if (starting)
        starting(*m_updater);
    // One step per ordered pair: the bar fills with the last answer.
    m_updater->progressItem()->updateValue(0, 0, double(asked.size()));
    for (const auto &[from, to] : asked)
        m_updater->downloadExchangeBetweenCurrencyCode(from, to);
    return true;
}

void QVTExchangeRateDownload::currencyExchangeRateUpdaterDidFail(QVTCurrencyExchangeRateUpdater *, const QString &fromCode,
                                                                 const QString &toCode, const Error &error)
{
    if (m_present)
        m_present(fromCode, toCode, error);
}
