// Securities, their prices and exchange rates of a document.
//   {"op":"doc.addSecurity","path":"…","name":"…","symbol":"…","currency":"USD","type":1,"riskType":2}
//   {"op":"doc.security","path":"…","security":"<symbol or id>","set":{"name","symbol","note","type","riskType"}}
//   {"op":"doc.security","path":"…","security":"…","delete":true}            → {"deleted":true}
//       → {"uniqueID","name","symbol","type","riskType","displayNameShort","displayNameLong",
//          "displaySymbolAndName","securityTypeName","riskTypeName","exchange","canDownloadStockQuote"}
//   {"op":"doc.addPrices","path":"…","security":"…","prices":[{"date","open","high","low","close"}]}
//   {"op":"doc.prices","path":"…","security":"…"}                            → {"prices":[…]} oldest first
//   {"op":"doc.price","path":"…","security":"…","date":null,"exact":false}   → a price or null
//   {"op":"doc.rates","path":"…","set":[["USD","EUR","0.5"]],"ask":[["EUR","USD"]],"base":["EUR"]}
//       → {"rates":["2"],"base":[…]}
// Decimals as text, dates ISO; a refusal is the model's error and saves nothing.
#include "DocumentOpSupport.h"
#include "ProbeRegistry.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTSecurity.h"
#include "securities/QVTCurrencyExchangeRate.h"
#include "securities/QVTSecurityPrice.h"

#include "store/ManagedObjectContext.h"

#include <QJsonArray>

namespace MIRVO_PROBE_FILE_ID {

using mirvo::Decimal;
using mirvo::Error;

// Keeps a missing text apart from an empty one: a null string becomes JSON null, while "" stays
// "".
QJsonValue securityText(const QString &text)
{
    return text.isNull() ? QJsonValue() : QJsonValue(text);
}

// Name, symbol and note go through securityText because a security may lack them and the answer
// should show that as null. The other texts are put in directly and are strings in the answer.
QJsonObject describeSecurity(const QVTSecurity *security)
{
    return {{QStringLiteral("uniqueID"), security->uniqueID()},
            {QStringLiteral("name"), securityText(security->name())},
            {QStringLiteral("symbol"), securityText(security->symbol())},
            {QStringLiteral("note"), securityText(security->note())},
            {QStringLiteral("type"), security->securityType()},
            {QStringLiteral("riskType"), security->securityRiskType()},
            {QStringLiteral("displayNameShort"), security->displayNameShort()},
            {QStringLiteral("displayNameLong"), security->displayNameLong()},
            {QStringLiteral("displaySymbolAndName"), security->displaySymbolAndName()},
            {QStringLiteral("securityTypeName"), security->securityTypeName()},
            {QStringLiteral("riskTypeName"), security->riskTypeName()},
            {QStringLiteral("exchange"), security->exchange()},
            {QStringLiteral("canDownloadStockQuote"), security->canDownloadStockQuote()}};
}

// The date is an instant in UTC, so a price entered for midnight east of Greenwich shows the
// evening of the day before.
QJsonObject describePrice(const QVTSecurityPrice *price)
{
    return {{QStringLiteral("date"), price->date().toUTC().toString(Qt::ISODateWithMs)},
            {QStringLiteral("open"), probeDecimalJson(price->openingPrice())},
            {QStringLiteral("high"), probeDecimalJson(price->highPrice())},
            {QStringLiteral("low"), probeDecimalJson(price->lowPrice())},
            {QStringLiteral("close"), probeDecimalJson(price->closingPrice())}};
}

// For requests that are well formed but ask for something this document doesn't have, such as an
// unknown security. The code is the malformed-request one in the probe's own domain.
Error securityRefused(const QString &why)
{
    return Error(QString::fromLatin1(kProbeErrorDomain), ProbeMalformedRequest, why);
}

// By symbol first, then by unique id.
QVTSecurity *findSecurity(ProbeDocument &document, const QString &name)
{
    // A symbol hides an equal unique id of another security, since the id is tried only after the
    // symbol lookup comes back empty.
    if (QVTSecurity *bySymbol = QVTSecurity::securityWithSymbol(name, document.context()))
        return bySymbol;
    return document->securityForId(name);
}

// Returns true with an empty value for an absent or null field, true with the number for a decimal
// in a string, and false with the error set for anything else. So "12.5" in quotes is read, while
// a bare 12.5 is refused: a JSON number is read as a double and could lose decimal digits.
bool optionalDecimalField(const QJsonObject &object, const char *key, std::optional<Decimal> *value, Error *error)
{
    const QJsonValue field = object.value(QLatin1String(key));
    // Cleared first, so that neither an absent field nor a failure leaves an earlier value in
    // place.
    value->reset();
    if (field.isUndefined() || field.isNull())
        return true;
    // Not-a-number stands for both failures, a value that isn't a string and a string that isn't a
    // decimal, so one test below covers them.
    const Decimal read = field.isString() ? Decimal::fromString(field.toString()) : Decimal::notANumber();
    if (read.isNaN()) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be a decimal in a string").arg(QLatin1String(key)));
        return false;
    }
    *value = read;
    return true;
}

// Opens the document and finds "security"; a failure is the answer.
std::optional<ProbeResult> openWithSecurity(const QJsonObject &request, ProbeDocument &document, QVTSecurity **security)
{
    // The document belongs to the caller because the security found is used after this returns and
    // comes from that document's context. The name is read before opening, so a request without
    // one fails without touching the file.
    Error error;
    const auto name = probeRequiredString(request, "security", &error);
    if (!name)
        return ProbeResult::fail(error);
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    *security = findSecurity(document, *name);
    if (!*security)
        return ProbeResult::fail(securityRefused(QStringLiteral("no security \"%1\"").arg(*name)));
    // Empty means success: callers return the result when there is one and otherwise go on with
    // *security, which is then not null.
    return std::nullopt;
}

// Reads every field before it opens the document, then makes the currency if needed, then the
// security. The save at the end covers both, so a refused security doesn't leave a new currency in
// the file.
ProbeResult docAddSecurity(const QJsonObject &request)
{
    Error error;
    const auto name = probeRequiredString(request, "name", &error);
    const auto symbol = probeOptionalString(request, "symbol", &error);
    const auto code = probeOptionalString(request, "currency", &error);
    const auto type = probeOptionalInt(request, "type", &error);
    const auto riskType = probeOptionalInt(request, "riskType", &error);
    // The optional fields come back empty when absent as well as when wrong, so the shared error
    // has to be looked at too, not just the name.
    if (!name || error)
        return ProbeResult::fail(error);
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    const QString currencyCode = code.value_or(QStringLiteral("USD"));
    // A currency the document lacks is created on the spot, with its code serving for all three
    // texts. With "currency" left out and no USD in the document, the arguments are "USD", "USD",
    // "USD".
    QVTCurrency *currency = document->currencyForCurrencyCode(currencyCode);
    if (!currency)
        currency = document->insertNewCurrency(currencyCode, currencyCode, currencyCode, &error);
    // Still null here only when the insertion failed too, in which case the error comes from the
    // model.
    if (!currency)
        return ProbeResult::fail(error);
    QVTSecurity *security = document->insertNewSecurity(*name, symbol.value_or(QString()), currency, &error);
    if (!security)
        return ProbeResult::fail(error);
    // Both numbers are handed over without a range check here; leaving them out gives type 1 and
    // risk type 2.
    security->setSecurityType(type.value_or(1));
    security->setSecurityRiskType(riskType.value_or(2));
    return document.answerAfterSaving(describeSecurity(security));
}

// One operation with three uses: "delete" removes the security, "set" changes it, and with neither
// it is just described. All three finish through answerAfterSaving.
ProbeResult docSecurity(const QJsonObject &request)
{
    ProbeDocument document;
    QVTSecurity *security = nullptr;
    if (std::optional<ProbeResult> failed = openWithSecurity(request, document, &security))
        return *failed;
    Error error;
    // Only a JSON true counts; 1 or "true" reads as false and the request goes on as a change or a
    // description. Deletion comes first, so a "set" in the same request is then ignored.
    if (request.value(QLatin1String("delete")).toBool()) {
        if (!document->deleteSecurity(security, &error))
            return ProbeResult::fail(error);
        // The security isn't described after its deletion; a fixed answer takes its place.
        return document.answerAfterSaving(QJsonObject{{QStringLiteral("deleted"), true}});
    }
    // An absent "set" gives an empty object, so each step below finds nothing to change.
    const QJsonObject set = request.value(QLatin1String("set")).toObject();
    // Tests for the key instead of reading an optional string, because null has a meaning of its
    // own here: it becomes an invalid QVariant, which asks for the symbol to be removed, while a
    // missing key leaves the symbol alone.
    if (set.contains(QLatin1String("symbol"))) {
        // Through the symbol's validation, as a window's field would.
        const QJsonValue value = set.value(QLatin1String("symbol"));
        // Runs before the other fields, so a refused symbol returns before the name, note or types
        // are touched.
        if (!security->validateAndSetValue(QStringLiteral("symbol"), value.isNull() ? QVariant() : QVariant(value.toString()),
                                           &error))
            return ProbeResult::fail(error);
        // Marked by hand, and only once the new symbol has passed validation.
        security->markAsModified();
    }
    // This and the three fields after it are independent: one that is left out keeps its present
    // value.
    if (const auto name = probeOptionalString(set, "name", &error))
        security->setName(*name);
    if (const auto note = probeOptionalString(set, "note", &error))
        security->setNote(*note);
    if (const auto type = probeOptionalInt(set, "type", &error))
        security->setSecurityType(*type);
    if (const auto riskType = probeOptionalInt(set, "riskType", &error))
        security->setSecurityRiskType(*riskType);
    // One check serves the four fields above. Some setters may already have run by then, but the
    // return comes before the save, so those changes don't get written.
    if (error)
        return ProbeResult::fail(error);
    return document.answerAfterSaving(describeSecurity(security));
}

// Keeps the order the security gives its prices in; the oldest-first promise of the answers rests
// on that, as nothing is sorted here.
QJsonArray orderedPrices(const QVTSecurity *security)
{
    QJsonArray prices;
    for (const QVTSecurityPrice *price : security->orderedSecurityPrices())
        prices.append(describePrice(price));
    return prices;
}

// Works in two passes: the first turns the request into rows and can fail, the second inserts and
// has no failure exit. A bad fifth price therefore means that the first four aren't inserted
// either.
ProbeResult docAddPrices(const QJsonObject &request)
{
    ProbeDocument document;
    QVTSecurity *security = nullptr;
    if (std::optional<ProbeResult> failed = openWithSecurity(request, document, &security))
        return *failed;
    Error error;
    // Everything is read before the first price goes in.
    struct Row {
        QDateTime date;
        // Empty means that the request gave no such price, which is different from a price of 0.
        std::optional<Decimal> open, high, low, close;
    };
    QList<Row> rows;
    // With "prices" absent the array is empty, nothing is inserted and the answer lists the prices
    // already there.
    for (const QJsonValue &value : request.value(QLatin1String("prices")).toArray()) {
        const QJsonObject object = value.toObject();
        Row row;
        // A missing or non-text date reads as empty text and is left to the validity test below.
        row.date = probeReadDocumentDate(object.value(QLatin1String("date")).toString(), document.package());
        if (!row.date.isValid())
            return ProbeResult::fail(probeMalformed(QStringLiteral("each price needs an ISO 8601 \"date\"")));
        // The tests stop at the first bad field, so the error names that one: with both "high" and
        // "close" wrong, it is "high".
        if (!optionalDecimalField(object, "open", &row.open, &error) || !optionalDecimalField(object, "high", &row.high, &error)
            || !optionalDecimalField(object, "low", &row.low, &error) || !optionalDecimalField(object, "close", &row.close, &error))
            return ProbeResult::fail(error);
        rows.append(row);
    }
    for (const Row &row : rows) {
        // The new price is tied to its security by unique id, not by pointer.
        QVTSecurityPrice *price =
            QVTSecurityPrice::insertNewSecurityPriceForSecurityWithID(security->uniqueID(), row.date, document.context());
        // An empty optional is passed on as it is, so a price that was left out isn't turned into
        // 0 here.
        price->setOpeningPrice(row.open);
        price->setHighPrice(row.high);
        price->setLowPrice(row.low);
        price->setClosingPrice(row.close);
    }
    // The list is read after the insertions and holds all prices of the security, not just the new
    // ones.
    return document.answerAfterSaving(QJsonObject{{QStringLiteral("prices"), orderedPrices(security)}});
}

ProbeResult docPrices(const QJsonObject &request)
{
    ProbeDocument document;
    QVTSecurity *security = nullptr;
    if (std::optional<ProbeResult> failed = openWithSecurity(request, document, &security))
        return *failed;
    return document.answerAfterSaving(QJsonObject{{QStringLiteral("prices"), orderedPrices(security)}});
}

// Finding no price is a successful answer of null; only a bad request, a document that won't open
// or an unknown security fails.
ProbeResult docPrice(const QJsonObject &request)
{
    ProbeDocument document;
    QVTSecurity *security = nullptr;
    if (std::optional<ProbeResult> failed = openWithSecurity(request, document, &security))
        return *failed;
    Error error;
    const auto dateText = probeOptionalString(request, "date", &error);
    if (error)
        return ProbeResult::fail(error);
    // Stays empty when "date" is left out, and the lookup is given that emptiness. An unreadable
    // date is refused instead of being treated as left out.
    std::optional<QDateTime> date;
    if (dateText) {
        date = probeReadDocumentDate(*dateText, document.package());
        if (!date->isValid())
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"date\" must be an ISO 8601 date")));
    }
    const bool exact = request.value(QLatin1String("exact")).toBool();
    // The cast gives null when the package is absent or of another class. The answer is then null,
    // as for a security without a matching price, whereas docRates refuses a document without its
    // package.
    auto *prices = dynamic_cast<QVTSecurityFeaturePackage *>(document->securityFeaturePackage());
    const QVTSecurityPrice *price =
        prices ? prices->securityPriceForSecurityWithId(security->uniqueID(), date, exact, document->packageCalendar())
               : nullptr;
    return document.answerAfterSaving(price ? QJsonValue(describePrice(price)) : QJsonValue());
}

// The order is set, ask, base, so the questions see the rates given in the same request: after USD
// to EUR is set to 0.5, asking for EUR to USD can answer 2.
ProbeResult docRates(const QJsonObject &request)
{
    Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    auto *rates = dynamic_cast<QVTCurrencyFeaturePackage *>(document->currencyFeaturePackage());
    if (!rates)
        return ProbeResult::fail(securityRefused(QStringLiteral("the document has no currency feature")));
    for (const QJsonValue &value : request.value(QLatin1String("set")).toArray()) {
        const QJsonArray triple = value.toArray();
        // The size is tested first because the third element may only be indexed when it exists.
        // Anything but a decimal in a string becomes not-a-number and is refused below.
        const Decimal rate = triple.size() == 3 && triple[2].isString() ? Decimal::fromString(triple[2].toString())
                                                                       : Decimal::notANumber();
        // A bad triple ends the whole request. Earlier triples have by then changed the context,
        // but the save isn't reached.
        if (triple.size() != 3 || rate.isNaN())
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"set\" holds [from, to, \"rate\"] triples")));
        const QString from = triple[0].toString(), to = triple[1].toString();
        // One record per ordered pair: the stored one is updated.
        if (QVTCurrencyExchangeRate *stored = rates->currencyExchangeRateFrom(from, to))
            stored->setExchangeRate(rate);
        else
            QVTCurrencyExchangeRate::insertNewCurrencyExchangeRateFrom(from, to, rate, document.context());
    }
    QJsonArray asked;
    for (const QJsonValue &value : request.value(QLatin1String("ask")).toArray()) {
        // A pair that is too short doesn't fail: at() gives an undefined value beyond the end,
        // which reads as an empty currency code.
        const QJsonArray pair = value.toArray();
        asked.append(probeDecimalJson(rates->exchangeRateFrom(pair.at(0).toString(), pair.at(1).toString())));
    }
    QJsonArray base;
    for (const QJsonValue &value : request.value(QLatin1String("base")).toArray()) {
        // An unknown code gets a null in its place instead of being skipped, so the answers stay
        // in step with the codes asked for.
        const QVTCurrency *currency = document->currencyForCurrencyCode(value.toString());
        base.append(currency ? probeDecimalJson(currency->baseExchangeRate()) : QJsonValue());
    }
    // Saves even when the request only asks, since setting and asking share this one exit.
    return document.answerAfterSaving(QJsonObject{{QStringLiteral("rates"), asked}, {QStringLiteral("base"), base}});
}

} // namespace

MIRVO_PROBE_OP("doc.addSecurity", docAddSecurity);
MIRVO_PROBE_OP("doc.security", docSecurity);
MIRVO_PROBE_OP("doc.addPrices", docAddPrices);
MIRVO_PROBE_OP("doc.prices", docPrices);
MIRVO_PROBE_OP("doc.price", docPrice);
MIRVO_PROBE_OP("doc.rates", docRates);
