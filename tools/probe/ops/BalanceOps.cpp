// Documents: the special balances the background calculations keep, read
// once their pass has reached its checkpoint.
#include "DocumentOpSupport.h"
#include "ProbeRegistry.h"

#include "calculations/QVTCalculationFeaturePackage.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTMissingExchangeRates.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSmartAccount.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>

namespace MIRVO_PROBE_FILE_ID {

// Answers with the balances of a document's active source and smart accounts in one currency. The
// work is asynchronous: the request sets the calculation currency, reads a value to start the
// pass, then runs the event loop until a notification reports the checkpoint or the time limit
// ends. The figures are read after that, account by account, together with the exchange rates
// found missing. The limit below, in milliseconds, holds when the request names none.
constexpr int kDefaultTimeoutMs = 20000;

QJsonArray missingRatesJson(const QVTMissingExchangeRates &missing)
{
    QJsonArray pairs;
    // A pair becomes a two-element array; with no rates missing the list is empty, not null.
    for (const QVTMissingExchangeRates::Pair &pair : missing.pairs())
        pairs.append(QJsonArray{pair.first, pair.second});
    return pairs;
}

// Source figures in the asked currency, the smart-account value in it as
// the calculation currency.
QJsonObject accountJson(const QVTPrimaryAccount &account, QVTCurrency *currency)
{
    // One collector serves all five reads, so the list covers the account as a whole and does not
    // tell which figure lacked a rate.
    QVTMissingExchangeRates missing;
    const mirvo::Decimal total = account.cashBalanceForCurrency(currency, &missing);
    const mirvo::Decimal cleared = account.clearedValueForCurrency(currency, &missing);
    const mirvo::Decimal reconciled = account.reconciledValueForCurrency(currency, &missing);
    const mirvo::Decimal securities = account.securitiesValueForCurrency(currency, &missing);
    // Takes no currency argument: it relies on the calculation currency docBalances has set before
    // the pass.
    const mirvo::Decimal smart = account.smartAccountValue(&missing);
    return QJsonObject{{QStringLiteral("name"), account.name()},
                       {QStringLiteral("total"), total.toString()},
                       {QStringLiteral("cleared"), cleared.toString()},
                       {QStringLiteral("reconciled"), reconciled.toString()},
                       {QStringLiteral("securities"), securities.toString()},
                       {QStringLiteral("smart"), smart.toString()},
                       {QStringLiteral("missingRates"), missingRatesJson(missing)}};
}

ProbeResult docBalances(const QJsonObject &request)
{
    mirvo::Error error;
    const auto code = probeOptionalString(request, "currency", &error);
    const auto timeoutMs = probeOptionalInt(request, "timeoutMs", &error);
    if (!error.isNull())
        return ProbeResult::fail(error);

    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTCalculationFeaturePackage *calculations = qvtCalculationPackage(document.package());
    QVTCurrency *currency = code ? document->currencyForCurrencyCode(*code) : document->displayCurrency();
    if (!calculations || !currency)
        return ProbeResult::fail(probeMalformed(code ? QStringLiteral("No currency %1 in the document").arg(*code)
                                                     : QStringLiteral("The document has no display currency")));

    bool checkpoint = false;
    // Observes before the pass is started, so that an early checkpoint is not missed. The handler
    // writes to a local by reference; the token is declared after that local and is therefore
    // destroyed first.
    const mirvo::ObserverToken token = mirvo::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kQVTAccountCalculationsDidCheckpointNotification), document.package(),
        [&checkpoint](const mirvo::Notification &) { checkpoint = true; });
    calculations->setCalculationCurrency(currency);
    calculations->accountClearedValues(); // the first read starts the pass
    // A pass without operations (no accounts) has nothing to wait for.
    const bool waiting = calculations->outstandingCalculationOpertations() > 0;
    QElapsedTimer timer;
    timer.start();
    // With a timeoutMs of 500 the loop ends at the first check that finds 500 ms or more elapsed.
    // With 0 it is not entered, and the request fails unless the checkpoint has already come or
    // nothing was outstanding.
    const int limit = timeoutMs.value_or(kDefaultTimeoutMs);
    while (waiting && !checkpoint && timer.elapsed() < limit)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    // Looks at the flag, not the clock, so a checkpoint that arrives in the last round still
    // counts.
    if (waiting && !checkpoint)
        return ProbeResult::fail(mirvo::Error(QStringLiteral("ProbeTimeout"), 1,
                                              QStringLiteral("The balance calculations did not finish within %1 ms")
                                                  .arg(limit)));

    // Source and smart accounts go into one object, keyed by unique ID, so names need not be
    // unique.
    QJsonObject accounts;
    for (const QVTPrimaryAccount *account : document->orderedActiveSourceAccounts())
        accounts.insert(account->uniqueID(), accountJson(*account, currency));
    for (const QVTSmartAccount *account : document->orderedActiveSmartAccounts())
        accounts.insert(account->uniqueID(), accountJson(*account, currency));
    return document.answerAfterSaving(accounts);
}

MIRVO_PROBE_OP("doc.balances", docBalances);

} // namespace
