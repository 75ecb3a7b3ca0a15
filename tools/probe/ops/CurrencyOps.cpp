// The currencies window's rules on a document.
//   {"op":"doc.offeredCurrencies","path":"…","locale":"en_US"}  → [{"code","name","symbol"}] by name
//   {"op":"doc.deleteCurrency","path":"…","code":"EUR"}
//       → {"deleted":bool,"message":in-use text or the refusal's text or null,
//          "trackers":[{"type","action"}] (the sync trackers the deletion added)}
//   {"op":"doc.addOfferedCurrency","path":"…","code":"EUR","locale":"en_US"}
//       → {"added":bool,"code","name","message":the refusal's text or null}: the
//         offered entry of that code added as the sheet's Add adds it; saved when added.
// "locale" is optional (the current one). A deletion is saved; a refused one changes nothing.
#include "DocumentOpSupport.h"
#include "ProbeRegistry.h"

#include "QVTCurrencyDeletion.h"
#include "QVTOfferedCurrencies.h"

#include "locale/Locale.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/SyncedEntityTracker.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"

#include <QJsonArray>
#include <QSet>

namespace MIRVO_PROBE_FILE_ID {

using mirvo::Error;

// Fetches every tracker in the document's context, with no filter. docDeleteCurrency calls it
// before and after the deletion and compares the two lists.
QList<mirvo::ManagedObject *> currencyOpsTrackers(ProbeDocument &document)
{
    Error error;
    const mirvo::FetchRequest request(QStringLiteral("SyncedEntityTracker"), mirvo::Predicate::truePredicate());
    return document.context()->executeFetchRequest(request, &error);
}

// The list is passed on in the order offeredCurrencies returns it; no sorting happens here.
ProbeResult docOfferedCurrencies(const QJsonObject &request)
{
    Error error;
    const auto locale = probeOptionalString(request, "locale", &error);
    // Request errors are settled before the document is opened, so a malformed locale never
    // touches it.
    if (error)
        return ProbeResult::fail(error);
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    const mirvo::Locale chosen = locale ? mirvo::Locale(*locale) : mirvo::Locale::current();
    QJsonArray offered;
    for (const QVTCurrencyInfo &info : QVTOfferedCurrencies::offeredCurrencies(document.package(), chosen))
        offered.append(QJsonObject{{QStringLiteral("code"), info.code},
                                   {QStringLiteral("name"), info.name},
                                   {QStringLiteral("symbol"), info.symbol}});
    return document.answerAfterSaving(offered);
}

// A code the document does not have fails the operation, whereas a currency that may not be
// deleted is a normal answer with "deleted" false and a message.
ProbeResult docDeleteCurrency(const QJsonObject &request)
{
    Error error;
    const auto code = probeRequiredString(request, "code", &error);
    if (!code)
        return ProbeResult::fail(error);
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTCurrency *currency = document->currencyForCurrencyCode(*code);
    if (!currency)
        return ProbeResult::fail(Error(QString::fromLatin1(kProbeErrorDomain), ProbeMalformedRequest,
                                       QStringLiteral("no currency \"%1\"").arg(*code)));
    // Taken before the deletion, so trackers already in the document are not reported as new. The
    // pointers serve only as identities, which relies on the context returning the same object for
    // the same tracker in both fetches.
    QSet<const mirvo::ManagedObject *> before;
    for (const mirvo::ManagedObject *tracker : currencyOpsTrackers(document))
        before.insert(tracker);

    const QVTCurrencyDeletion outcome = QVTCurrencyDeletion::deleteCurrency(document.package(), currency);
    // Starts as JSON null and stays so after a successful deletion. The in-use text is tried
    // first; the error's text is used only for other refusals.
    QJsonValue message;
    if (outcome.inUse())
        message = outcome.inUseMessage();
    else if (!outcome.deleted)
        message = outcome.error.localizedDescription();
    QJsonArray added;
    for (const mirvo::ManagedObject *object : currencyOpsTrackers(document)) {
        const auto *tracker = dynamic_cast<const SyncedEntityTracker *>(object);
        // With two trackers before and three after, only the third is listed. Objects that are not
        // a SyncedEntityTracker are skipped.
        if (tracker && !before.contains(object))
            added.append(QJsonObject{{QStringLiteral("type"), tracker->type()}, {QStringLiteral("action"), tracker->action()}});
    }
    return document.answerAfterSaving(QJsonObject{
        {QStringLiteral("deleted"), outcome.deleted}, {QStringLiteral("message"), message}, {QStringLiteral("trackers"), added}});
}

// A refusal to add is an answer, not a failed operation: the result is ok with "added" false and
// the reason in "message".
ProbeResult docAddOfferedCurrency(const QJsonObject &request)
{
    Error error;
    const auto code = probeRequiredString(request, "code", &error);
    const auto locale = probeOptionalString(request, "locale", &error);
    // Both tests are needed: a missing locale is no error, so a malformed one shows only in the
    // error itself.
    if (!code || error)
        return ProbeResult::fail(error);
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    const mirvo::Locale chosen = locale ? mirvo::Locale(*locale) : mirvo::Locale::current();
    // The code is not checked here; whatever entry comes back goes to insertOfferedCurrency, which
    // decides whether it is accepted.
    const QVTCurrencyInfo info = QVTOfferedCurrencies::currencyInfoForCode(*code, chosen);
    // Kept apart from the request's error, so that a refusal ends up in the message.
    Error refused;
    QVTCurrency *made = QVTOfferedCurrencies::insertOfferedCurrency(document.package(), info, &refused);
    // Built while the document is still open, because the code and name are read from the inserted
    // currency. When nothing was inserted, they come from the looked-up entry instead.
    const QJsonObject answer{{QStringLiteral("added"), made != nullptr},
                             {QStringLiteral("code"), made ? made->code() : info.code},
                             {QStringLiteral("name"), made ? made->name() : info.name},
                             {QStringLiteral("message"), made ? QJsonValue() : QJsonValue(refused.localizedDescription())}};
    // A refused addition closes the document here instead of going through the saving path below.
    if (!made) {
        document.close();
        return ProbeResult::ok(answer);
    }
    return document.answerAfterSaving(answer);
}

} // namespace

MIRVO_PROBE_OP("doc.addOfferedCurrency", docAddOfferedCurrency);
MIRVO_PROBE_OP("doc.offeredCurrencies", docOfferedCurrencies);
MIRVO_PROBE_OP("doc.deleteCurrency", docDeleteCurrency);
