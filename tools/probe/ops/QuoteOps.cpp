// Quotes and exchange rates from the quote service, stored in a document.
//   {"op":"quotes.store","path":"…","symbol":"…","historical":false,"text":"…","reportFundsAs1":false}
//       → {"prices":[…]} the security's prices afterwards, as doc.prices
//   {"op":"quotes.update","path":"…","quoteURL":"…","historyURL":"…"}
//       → {"toProcess","processed","notifications","message","refused","alert"} after the batch of every
//         active security, run as the document's Download Security Prices command runs it
//   {"op":"rates.update","path":"…","quoteURL":"…"}
//       → {"stored":[["USD","EUR","0.5"]],"errors":[{"from","to","message"}],"notifications","progressMax","refused"}
//         as the document's Update Exchange Rates command asks them
// The addresses stand for those set in Preferences; a null or missing one is
// unset. "refused" is the command's one sentence when it asks nothing (no
// address), else null; "alert" is the batch's one failure alert, else null.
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

#include "QVTQuoteDownloads.h"

#include "notifications/NotificationCenter.h"
#include "runloop/OperationQueue.h"
#include "store/ManagedObjectContext.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHash>
#include <QJsonArray>

#include <algorithm>

namespace MIRVO_PROBE_FILE_ID {

using mirvo::Error;

// The date is written in UTC, and the prices go through probeDecimalJson so that they keep their
// decimal form.
QJsonObject quotePriceJson(const QVTSecurityPrice *price)
{
    return {{QStringLiteral("date"), price->date().toUTC().toString(Qt::ISODateWithMs)},
            {QStringLiteral("open"), probeDecimalJson(price->openingPrice())},
            {QStringLiteral("high"), probeDecimalJson(price->highPrice())},
            {QStringLiteral("low"), probeDecimalJson(price->lowPrice())},
            {QStringLiteral("close"), probeDecimalJson(price->closingPrice())}};
}

// Missing, zero and negative values all give 10000 ms. A malformed value also returns the default,
// with *error set, so callers must test the error before using the result.
std::chrono::milliseconds quoteTimeout(const QJsonObject &request, Error *error)
{
    const std::optional<int> ms = probeOptionalInt(request, "timeout", error);
    return std::chrono::milliseconds(ms && *ms > 0 ? *ms : 10000);
}

// Turns the event loop until `done`, or until well after every transfer
// must have ended.
bool spinUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout)
{
    // The limit leaves room beyond a single transfer's timeout: the default 10000 ms gives 3 *
    // 10000 + 5000 = 35000 ms.
    QDeadlineTimer deadline(timeout * 3 + std::chrono::seconds(5));
    // The condition is tested before the deadline, so work already finished returns true at once
    // without turning the loop.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents leaves deferred deletions alone when called in a hand-written loop like
        // this one, so objects released with deleteLater are cleared explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Tells unset from wrong: a missing or null address gives a null string, while an empty optional
// means *error is set. Callers dereference the result only after testing the error.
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

// Runs in two stages: the operation stores its prices through one opened document, which is
// closed, and a second opening reads them back. The answer thus shows what reached the store and
// not what the first context held in memory.
ProbeResult quotesStore(const QJsonObject &request)
{
    Error error;
    const auto symbol = probeRequiredString(request, "symbol", &error);
    const auto text = probeOptionalString(request, "text", &error);
    if (!symbol || error)
        return ProbeResult::fail(error);
    {
        // The block ends the life of the first document, the operation and the queue before the
        // file is opened again below.
        ProbeDocument document;
        if (!document.open(request, &error))
            return ProbeResult::fail(error);
        // An unknown symbol is refused before anything is queued, so it cannot be mistaken for a
        // quote text that yielded no prices.
        if (!document->securityWithSymbol(*symbol))
            return ProbeResult::fail(probeMalformed(QStringLiteral("no security \"%1\"").arg(*symbol)));
        // The operation as the updater runs it: on a worker, through a
        // background package whose save goes to the document's store.
        auto operation = std::make_shared<QVTSecurityQuoteOperation>();
        operation->setSecuritySymbol(*symbol);
        operation->setIsHistoricalQuote(request.value(QLatin1String("historical")).toBool());
        operation->setPricesString(text.value_or(QString()));
        operation->setReportFundsAs1(request.value(QLatin1String("reportFundsAs1")).toBool());
        // Passes shared ownership of the package, so it stays alive for as long as the operation
        // on the worker holds it.
        operation->setAccountsPackage(document.package()->shared_from_this());
        mirvo::OperationQueue queue;
        queue.setMaxConcurrentOperationCount(1);
        queue.addOperation(operation);
        // Blocks this thread until the worker is done. Events posted to this thread meanwhile are
        // delivered by the processEvents call that follows, while the document is still open.
        operation->waitUntilFinished();
        QCoreApplication::processEvents();
        document.close();
    }
    // What the store holds now, read afresh.
    ProbeDocument reread;
    if (!reread.open(request, &error))
        return ProbeResult::fail(error);
    // Looked up anew because the objects of the first document belong to a context that has been
    // closed. If the security is not found, the price list is simply empty.
    QVTSecurity *security = reread->securityWithSymbol(*symbol);
    QJsonArray prices;
    if (security)
        for (const QVTSecurityPrice *price : security->orderedSecurityPrices())
            prices.append(quotePriceJson(price));
    return reread.answerAfterSaving(QJsonObject{{QStringLiteral("prices"), prices}});
}

// Drives the download command with the event loop turned by hand, counting notifications and
// catching the alert on the way, then answers with the updater's final counts.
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
    // Declared outside the block because the callbacks write to them by reference, and because the
    // answer has to outlive the command and its updater.
    int notifications = 0;
    QJsonValue alert;
    QJsonObject answer;
    {
        QVTSecurityPriceDownload command(document.package());
        QVTSecurityQuoteUpdater &updater = command.updater();
        updater.setServiceAddresses(QVTQuoteServiceAddresses{*quoteURL, *historyURL});
        updater.setTimeout(timeout);
        // Replaces the presenter with one that records the text. A later failure would overwrite
        // an earlier one; with no failure the value stays JSON null.
        command.setFailurePresenter([&alert](const Error &failure) { alert = failure.localizedDescription(); });
        // Restricted to this updater as the sender, so that notifications of another one are not
        // counted. The token is kept in a named variable so that it lasts through the wait below.
        const mirvo::ObserverToken token = mirvo::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(QVTSecurityQuoteUpdaterDidDownloadQuotesNotification), &updater,
            [&notifications](const mirvo::Notification &) { ++notifications; });
        const QVTFProgressItem::Pointer item = updater.progressItem();
        QString refusal;
        // False means that nothing was started and the reason is in refusal. The wait is then
        // skipped, and the counts below are still read from the idle updater.
        const bool started = command.download(document->orderedActiveSecurities(), &refusal);
        if (started) {
            spinUntil([&] { return !updater.isUpdating(); }, timeout);
            // The stored prices reach this context through the merge, and
            // the batch's alert comes after its notification.
            QCoreApplication::processEvents();
        }
        // Built inside the block, while the updater and its progress item can still be read.
        // "refused" is filled only when the command did not start, so a null there means that it
        // ran.
        answer = {{QStringLiteral("toProcess"), qint64(updater.numberOfSecuritiesToProcess())},
                  {QStringLiteral("processed"), qint64(updater.numberOfProcessedSecurities())},
                  {QStringLiteral("notifications"), notifications},
                  {QStringLiteral("message"), item->message().isNull() ? QJsonValue() : QJsonValue(item->message())},
                  {QStringLiteral("refused"), started ? QJsonValue() : QJsonValue(refusal)},
                  {QStringLiteral("alert"), alert}};
    }
    return document.answerAfterSaving(answer);
}

// Collects rates and failures in the order in which they arrive, then rearranges both to follow
// the order of the command's pairs, so that the answer does not depend on network timing.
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
    QJsonArray failures;
    QHash<QString, QJsonArray> storedByPair;
    int notifications = 0;
    double progressMax = 0;
    QString refusal;
    bool started = false;
    // Kept beyond the command's life because the ordering after the block still needs it.
    QList<std::pair<QString, QString>> pairs;
    {
        QVTExchangeRateDownload command(document.package());
        QVTCurrencyExchangeRateUpdater &updater = command.updater();
        // The second address is left null, as rates are fetched from the quote address alone.
        updater.setServiceAddresses(QVTQuoteServiceAddresses{*quoteURL, QString()});
        updater.setTimeout(timeout);
        command.setFailurePresenter([&failures](const QString &fromCode, const QString &toCode, const Error &failure) {
            failures.append(QJsonObject{{QStringLiteral("from"), fromCode},
                                        {QStringLiteral("to"), toCode},
                                        {QStringLiteral("message"), failure.localizedDescription()}});
        });
        // Taken before the download starts, as the order in which the answer is to be listed.
        pairs = command.pairs();
        mirvo::ManagedObjectContext *context = document.context();
        const mirvo::ObserverToken token = mirvo::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(QVTCurrencyExchangeRateUpdaterDidDownloadExchangeRateNotification), &updater,
            [&](const mirvo::Notification &notification) {
                // Counted before the rate is looked up, so the number may exceed the entries in
                // "stored".
                ++notifications;
                const auto id = notification.userInfo
                                    .value(QString::fromLatin1(QVTCurrencyExchangeRateUpdaterCurrencyExchangeRateKey))
                                    .value<mirvo::ObjectID>();
                // The notification carries an object ID, which is resolved in the document's own
                // context. An ID that is not registered there, or that names another kind of
                // object, adds nothing to the stored rates.
                if (auto *rate = dynamic_cast<QVTCurrencyExchangeRate *>(context->objectRegisteredForID(id)))
                    storedByPair.insert(rate->fromCode().toUpper() + QLatin1Char('/') + rate->toCode().toUpper(),
                                        QJsonArray{rate->fromCode(), rate->toCode(), probeDecimalJson(rate->exchangeRate())});
            });
        started = command.download(&refusal);
        // The progress item is asked for only when there is something to download; otherwise
        // "progressMax" stays 0.
        if (started && !pairs.isEmpty())
            progressMax = updater.progressItem()->maxValue();
        // Needs no test of started: with no download in flight the condition holds at once and the
        // wait ends.
        spinUntil([&] { return updater.downloadsInFlight() == 0; }, timeout);
    }
    // Answers arrive in any order; the lists follow the order asked.
    auto pairIndex = [&pairs](const QString &from, const QString &to) {
        // Gives the pair's position in the order asked, ignoring case. An unknown pair gets the
        // list's size, one past the last position, and so sorts after all the known ones.
        for (qsizetype i = 0; i < pairs.size(); ++i)
            if (pairs[i].first.compare(from, Qt::CaseInsensitive) == 0 && pairs[i].second.compare(to, Qt::CaseInsensitive) == 0)
                return i;
        return pairs.size();
    };
    QJsonArray stored;
    for (const auto &pair : std::as_const(pairs)) {
        // The key must be built exactly as in the observer above, upper case with a slash, or no
        // rate would be found. Pairs without a stored rate are left out.
        const auto found = storedByPair.constFind(pair.first.toUpper() + QLatin1Char('/') + pair.second.toUpper());
        if (found != storedByPair.constEnd())
            stored.append(*found);
    }
    QList<QJsonValue> errorList(failures.begin(), failures.end());
    // With the pairs USD/EUR and USD/GBP, a GBP failure that arrives first has index 1 and moves
    // behind the EUR one with index 0. The stable sort keeps several failures of one pair in order
    // of arrival.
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
                                                  {QStringLiteral("progressMax"), progressMax},
                                                  {QStringLiteral("refused"), started ? QJsonValue() : QJsonValue(refusal)}});
}

} // namespace

MIRVO_PROBE_OP("quotes.store", quotesStore);
MIRVO_PROBE_OP("quotes.update", quotesUpdate);
MIRVO_PROBE_OP("rates.update", ratesUpdate);
