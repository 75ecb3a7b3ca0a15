// Quotes and exchange rates from the quote service, stored in a document.
//   {"op":"quotes.store","path":"…","symbol":"…","historical":false,"text":"…","reportFundsAs1":false}
//       → {"prices":[…]} the security's prices afterwards, as doc.prices
//   {"op":"quotes.update","path":"…","quoteURL":"…","historyURL":"…"}
//       → {"toProcess","processed","notifications","message"} after the batch of every active security
//   {"op":"rates.update","path":"…","quoteURL":"…"}
//       → {"stored":[["USD","EUR","0.5"]],"errors":[{"from","to","message"}],"notifications","progressMax"}
// A null or missing address is an unset one: the downloads fail at once.
// "timeout" (milliseconds, default 10000) bounds each transfer.
#include "DocumentOpSupport.h"
#include "ProbeRegistry.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTSecurity.h"
#include "securities/QVTCurrencyExchangeRate.h"
#include "securities/QVTCurrencyExchangeRateUpdater.h"
#include "securities/QVTSecurityPrice.h"
#include "securities/QVTSecurityQuoteOperation.h"
#include "securities/QVTSecurityQuoteUpdater.h"

#include "notifications/NotificationCenter.h"
#include "runloop/OperationQueue.h"
#include "store/ManagedObjectContext.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHash>
#include <QJsonArray>

#include <algorithm>

namespace {

using mirvo::Error;

QJsonObject quotePriceJson(const QVTSecurityPrice *price)
{
    return {{QStringLiteral("date"), price->date().toUTC().toString(Qt::ISODateWithMs)},
            {QStringLiteral("open"), probeDecimalJson(price->openingPrice())},
            {QStringLiteral("high"), probeDecimalJson(price->highPrice())},
            {QStringLiteral("low"), probeDecimalJson(price->lowPrice())},
            {QStringLiteral("close"), probeDecimalJson(price->closingPrice())}};
}

std::chrono::milliseconds quoteTimeout(const QJsonObject &request, Error *error)
{
    const std::optional<int> ms = probeOptionalInt(request, "timeout", error);
    return std::chrono::milliseconds(ms && *ms > 0 ? *ms : 10000);
}

// Turns the event loop until `done`, or until well after every transfer
// must have ended.
bool spinUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout * 3 + std::chrono::seconds(5));
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

std::optional<QString> addressField(const QJsonObject &request, const char *key, Error *error)
{
    const QJsonValue value = request.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return QString();
    if (!value.isString()) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be a string or null").arg(QLatin1String(key)));
        return std::nullopt;
    }
    return value.toString();
}

ProbeResult quotesStore(const QJsonObject &request)
{
    Error error;
    const auto symbol = probeRequiredString(request, "symbol", &error);
    const auto text = probeOptionalString(request, "text", &error);
    if (!symbol || error)
        return ProbeResult::fail(error);
    {
        ProbeDocument document;
        if (!document.open(request, &error))
            return ProbeResult::fail(error);
        if (!document->securityWithSymbol(*symbol))
            return ProbeResult::fail(probeMalformed(QStringLiteral("no security \"%1\"").arg(*symbol)));
        // The operation as the updater runs it: on a worker, through a
        // background package whose save goes to the document's store.
        auto operation = std::make_shared<QVTSecurityQuoteOperation>();
        operation->setSecuritySymbol(*symbol);
        operation->setIsHistoricalQuote(request.value(QLatin1String("historical")).toBool());
        operation->setPricesString(text.value_or(QString()));
        operation->setReportFundsAs1(request.value(QLatin1String("reportFundsAs1")).toBool());
        operation->setAccountsPackage(document.package()->shared_from_this());
        mirvo::OperationQueue queue;
        queue.setMaxConcurrentOperationCount(1);
        queue.addOperation(operation);
        operation->waitUntilFinished();
        QCoreApplication::processEvents();
        document.close();
    }
    // What the store holds now, read afresh.
    ProbeDocument reread;
    if (!reread.open(request, &error))
        return ProbeResult::fail(error);
    QVTSecurity *security = reread->securityWithSymbol(*symbol);
    QJsonArray prices;
    if (security)
        for (const QVTSecurityPrice *price : security->orderedSecurityPrices())
            prices.append(quotePriceJson(price));
    return reread.answerAfterSaving(QJsonObject{{QStringLiteral("prices"), prices}});
}

ProbeResult quotesUpdate(const QJsonObject &request)
{
    Error error;
    const auto quoteURL = addressField(request, "quoteURL", &error);
    const auto historyURL = addressField(request, "historyURL", &error);
    const auto timeout = quoteTimeout(request, &error);
    if (error)
        return ProbeResult::fail(error);
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QStringList ids;
    for (QVTSecurity *security : document->orderedActiveSecurities())
        if (!security->uniqueID().isEmpty())
            ids.append(security->uniqueID());
    int notifications = 0;
    QJsonObject answer;
    {
        QVTSecurityQuoteUpdater updater;
        updater.setAccountsPackage(document.package());
        updater.setServiceAddresses(QVTQuoteServiceAddresses{*quoteURL, *historyURL});
        updater.setTimeout(timeout);
        const mirvo::ObserverToken token = mirvo::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(QVTSecurityQuoteUpdaterDidDownloadQuotesNotification), &updater,
            [&notifications](const mirvo::Notification &) { ++notifications; });
        const QVTFProgressItem::Pointer item = updater.progressItem();
        updater.downloadQuotesForSecuritiesWithIDs(ids);
        spinUntil([&] { return !updater.isUpdating(); }, timeout);
        // The stored prices reach this context through the merge.
        QCoreApplication::processEvents();
        answer = {{QStringLiteral("toProcess"), qint64(updater.numberOfSecuritiesToProcess())},
                  {QStringLiteral("processed"), qint64(updater.numberOfProcessedSecurities())},
                  {QStringLiteral("notifications"), notifications},
                  {QStringLiteral("message"), item->message().isNull() ? QJsonValue() : QJsonValue(item->message())}};
    }
    return document.answerAfterSaving(answer);
}

class ProbeRateFailures : public QVTCurrencyExchangeRateUpdaterDelegate
{
public:
    void currencyExchangeRateUpdaterDidFail(QVTCurrencyExchangeRateUpdater *, const QString &fromCode,
                                            const QString &toCode, const Error &error) override
    {
        errors.append(QJsonObject{{QStringLiteral("from"), fromCode},
                                  {QStringLiteral("to"), toCode},
                                  {QStringLiteral("message"), error.localizedDescription()}});
    }
    QJsonArray errors;
};

ProbeResult ratesUpdate(const QJsonObject &request)
{
    Error error;
    const auto quoteURL = addressField(request, "quoteURL", &error);
    const auto timeout = quoteTimeout(request, &error);
    if (error)
        return ProbeResult::fail(error);
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QStringList codes;
    for (mirvo::ManagedObject *object : document->orderedActiveCurrencies())
        if (auto *currency = dynamic_cast<QVTCurrency *>(object))
            codes.append(currency->code());
    ProbeRateFailures failures;
    QList<QPair<QString, QString>> pairs;
    for (const QString &from : codes)
        for (const QString &to : codes)
            if (from != to)
                pairs.append({from, to});
    QHash<QString, QJsonArray> storedByPair;
    int notifications = 0;
    double progressMax = 0;
    {
        QVTCurrencyExchangeRateUpdater updater;
        updater.setAccountsPackage(document.package());
        updater.setDelegate(&failures);
        updater.setServiceAddresses(QVTQuoteServiceAddresses{*quoteURL, QString()});
        updater.setTimeout(timeout);
        mirvo::ManagedObjectContext *context = document.context();
        const mirvo::ObserverToken token = mirvo::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(QVTCurrencyExchangeRateUpdaterDidDownloadExchangeRateNotification), &updater,
            [&](const mirvo::Notification &notification) {
                ++notifications;
                const auto id = notification.userInfo
                                    .value(QString::fromLatin1(QVTCurrencyExchangeRateUpdaterCurrencyExchangeRateKey))
                                    .value<mirvo::ObjectID>();
                if (auto *rate = dynamic_cast<QVTCurrencyExchangeRate *>(context->objectRegisteredForID(id)))
                    storedByPair.insert(rate->fromCode().toUpper() + QLatin1Char('/') + rate->toCode().toUpper(),
                                        QJsonArray{rate->fromCode(), rate->toCode(), probeDecimalJson(rate->exchangeRate())});
            });
        if (pairs.size() > 0) {
            // As the document asks: one step per ordered pair.
            const QVTFProgressItem::Pointer item = updater.progressItem();
            item->updateValue(0, 0, double(pairs.size()));
            progressMax = item->maxValue();
            for (const auto &pair : std::as_const(pairs))
                updater.downloadExchangeBetweenCurrencyCode(pair.first, pair.second);
        }
        spinUntil([&] { return updater.downloadsInFlight() == 0; }, timeout);
    }
    // Answers arrive in any order; the lists follow the order asked.
    auto pairIndex = [&pairs](const QString &from, const QString &to) {
        for (qsizetype i = 0; i < pairs.size(); ++i)
            if (pairs[i].first.compare(from, Qt::CaseInsensitive) == 0 && pairs[i].second.compare(to, Qt::CaseInsensitive) == 0)
                return i;
        return pairs.size();
    };
    QJsonArray stored;
    for (const auto &pair : std::as_const(pairs)) {
        const auto found = storedByPair.constFind(pair.first.toUpper() + QLatin1Char('/') + pair.second.toUpper());
        if (found != storedByPair.constEnd())
            stored.append(*found);
    }
    QList<QJsonValue> errorList(failures.errors.begin(), failures.errors.end());
    std::stable_sort(errorList.begin(), errorList.end(), [&](const QJsonValue &a, const QJsonValue &b) {
        return pairIndex(a[QLatin1String("from")].toString(), a[QLatin1String("to")].toString())
               < pairIndex(b[QLatin1String("from")].toString(), b[QLatin1String("to")].toString());
    });
    QJsonArray errors;
    for (const QJsonValue &error : std::as_const(errorList))
        errors.append(error);
    return document.answerAfterSaving(QJsonObject{{QStringLiteral("stored"), stored},
                                                  {QStringLiteral("errors"), errors},
                                                  {QStringLiteral("notifications"), notifications},
                                                  {QStringLiteral("progressMax"), progressMax}});
}

} // namespace

MIRVO_PROBE_OP("quotes.store", quotesStore);
MIRVO_PROBE_OP("quotes.update", quotesUpdate);
MIRVO_PROBE_OP("rates.update", ratesUpdate);
