// What an account holds and earned, replayed from its line items.
//   {"op":"doc.portfolio","path":"…","account":"Brokerage","date":null,"inclusive":true,"from":null,"to":null,
//    "acquiredBefore":null,"after":{"year":-1},"prices":{"SYM":"6"},"password":null}
//     → {"items":[{"security","shares","costBasis","realized","unrealized","lots":[…],"incomes":[…]}]}
// Shares and bases at "date" (none: everything), gains over ["from", "to")
// within the holding windows; "unrealized" at the given price, else the
// stored price at "date", else null. Decimals as text, dates ISO in UTC.
#include "DocumentOpSupport.h"
#include "ProbeRegistry.h"

#include "portfolio/QVTAccountPortfolio.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"

#include "store/ManagedObjectContext.h"

#include <QJsonArray>

namespace MIRVO_PROBE_FILE_ID {

using mirvo::Decimal;
using mirvo::Error;
using OptionalDate = std::optional<QDateTime>;
using OptionalComponents = std::optional<mirvo::DateComponents>;

// Maps an invalid date to JSON null. Valid dates are converted to UTC first, so the same instant
// reads the same whatever time spec it carries.
QJsonValue portfolioDateJson(const QDateTime &date)
{
    return date.isValid() ? QJsonValue(date.toUTC().toString(Qt::ISODateWithMs)) : QJsonValue();
}

// Leaves one of three outcomes: an empty optional and true when no text was given, the date read
// and true, or false with *error set. On false *date keeps its former value, so callers must stop
// there.
bool readPortfolioDate(const QJsonObject &request, const char *key, QVTAccountsPackage *package, OptionalDate *date,
                       Error *error)
{
    const auto text = probeOptionalString(request, key, error);
    if (*error)
        return false;
    if (!text) {
        date->reset();
        return true;
    }
    // The text is read with the help of the package, which is why a date can only be checked once
    // the document has been read.
    const QDateTime read = probeReadDocumentDate(*text, package);
    if (!read.isValid()) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be an ISO 8601 date").arg(QLatin1String(key)));
        return false;
    }
    *date = read;
    return true;
}

// {"year":-1,"month":…,"day":…}: calendar components; null or absent: none.
bool readComponents(const QJsonObject &request, const char *key, OptionalComponents *components, Error *error)
{
    // The result is emptied before any check, so a refused value can never leave components of an
    // earlier call behind.
    const QJsonValue value = request.value(QLatin1String(key));
    components->reset();
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isObject()) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be an object of calendar components").arg(QLatin1String(key)));
        return false;
    }
    mirvo::DateComponents read;
    const QJsonObject object = value.toObject();
    // Pairs each JSON name with a pointer to the member it fills, so that one loop serves all the
    // units. A unit is supported only if it is listed here; other names in the object are passed
    // over without an error.
    const std::pair<const char *, std::optional<qint64> mirvo::DateComponents::*> fields[] = {
        {"year", &mirvo::DateComponents::year},   {"month", &mirvo::DateComponents::month},
        {"day", &mirvo::DateComponents::day},     {"hour", &mirvo::DateComponents::hour},
        {"minute", &mirvo::DateComponents::minute}, {"second", &mirvo::DateComponents::second}};
    for (const auto &[name, field] : fields) {
        // An absent unit stays unset, which differs from zero. An explicit null is not absent:
        // {"year":null} fails the number test below and is refused.
        const QJsonValue number = object.value(QLatin1String(name));
        if (number.isUndefined())
            continue;
        if (!number.isDouble()) {
            *error = probeMalformed(QStringLiteral("\"%1.%2\" must be a number").arg(QLatin1String(key), QLatin1String(name)));
            return false;
        }
        // The cast drops any fraction towards zero: 1.9 gives 1 and -1.5 gives -1.
        read.*field = qint64(number.toDouble());
    }
    *components = read;
    return true;
}

// Checks whatever it can from the request alone, then reads the document, then the dates, which
// need its package. After that it finds the account, replays its portfolio and builds one JSON
// item per security. Every failure returns before the portfolio is built.
ProbeResult docPortfolio(const QJsonObject &request)
{
    Error error;
    // Both names are read before the shared error is tested below; that test is what allows *path
    // and *accountName to be dereferenced later.
    const auto accountName = probeRequiredString(request, "account", &error);
    const auto path = probeRequiredString(request, "path", &error);
    std::optional<QString> password;
    if (error || !probeReadPassword(request, "password", &password, &error))
        return ProbeResult::fail(error);
    const QJsonValue inclusiveValue = request.value(QLatin1String("inclusive"));
    // Anything but a JSON boolean, absence included, counts as true.
    const bool inclusive = inclusiveValue.isBool() ? inclusiveValue.toBool() : true;
    QMap<QString, Decimal> givenPrices;
    const QJsonObject prices = request.value(QLatin1String("prices")).toObject();
    for (auto it = prices.begin(); it != prices.end(); ++it) {
        // A price that is not a string becomes NaN, so the single test below refuses it together
        // with text that reads as NaN: {"ABC":6} fails where {"ABC":"6"} passes.
        const Decimal price = it.value().isString() ? Decimal::fromString(it.value().toString()) : Decimal::notANumber();
        if (price.isNaN())
            return ProbeResult::fail(probeMalformed(QStringLiteral("the price of \"%1\" must be a decimal in a string").arg(it.key())));
        givenPrices.insert(it.key(), price);
    }
    OptionalComponents acquiredBefore, after;
    if (!readComponents(request, "acquiredBefore", &acquiredBefore, &error) || !readComponents(request, "after", &after, &error))
        return ProbeResult::fail(error);

    ProbeDocument document;
    if (!document.read(*path, password, &error))
        return ProbeResult::fail(error);
    QVTAccountsPackage *package = document.package();
    OptionalDate date, from, to;
    if (!readPortfolioDate(request, "date", package, &date, &error) || !readPortfolioDate(request, "from", package, &from, &error)
        || !readPortfolioDate(request, "to", package, &to, &error))
        return ProbeResult::fail(error);
    // The same text is bound to both placeholders, so the caller may give either the full name or
    // the unique ID.
    const mirvo::FetchRequest fetch(QStringLiteral("Account"), mirvo::Predicate::parse(QStringLiteral("fullName == %@ OR uniqueID == %@"),
                                                                                        {*accountName, *accountName}));
    const QList<mirvo::ManagedObject *> found = document.context()->executeFetchRequest(fetch, &error);
    // Exactly one match is demanded. No match, several accounts sharing the name, or an object of
    // another class all end in the same "no account" answer rather than an arbitrary pick.
    auto *account = found.size() == 1 ? dynamic_cast<QVTPrimaryAccount *>(found.first()) : nullptr;
    if (!account)
        return ProbeResult::fail(Error(QString::fromLatin1(kProbeErrorDomain), ProbeMalformedRequest,
                                       QStringLiteral("no account \"%1\"").arg(*accountName)));

    const mirvo::Calendar &calendar = package->packageCalendar();
    // Pricing needs a definite instant, so without "date" the current time stands in. The share
    // counts and cost bases below still receive the empty optional and so are not cut off at now.
    const QDateTime valuationDate = date.value_or(QDateTime::currentDateTimeUtc());
    // Null when the package's security feature is of another type; the loop then relies on the
    // given prices alone.
    auto *securities = dynamic_cast<QVTSecurityFeaturePackage *>(package->securityFeaturePackage());

    QVTAccountPortfolio portfolio(account);
    // Loading comes before the items are asked for, since the loop below reads what the portfolio
    // has gathered.
    portfolio.loadData();
    QJsonArray items;
    for (const QVTPortfolioSecurityItem *item : portfolio.orderedSecurityItems()) {
        QVTSecurity *security = item->security();
        // A price from the request wins over the stored one. The key must equal the symbol
        // exactly, case included: a price for "ABC" is not used for "abc". If neither source has a
        // price this stays empty, and "unrealized" becomes null.
        std::optional<Decimal> price;
        if (givenPrices.contains(security->symbol()))
            price = givenPrices.value(security->symbol());
        else if (securities)
            price = securities->priceForSecurityWithId(security->uniqueID(), valuationDate, calendar);

        QJsonArray lots;
        // Sales and splits are listed in full, whatever "date", "from" and "to" say. The limits
        // act on the computed figures only, so a sale outside the gain period still appears, with
        // the realized gain the lot computes for that period.
        for (const QVTSecurityLot *lot : item->lots()) {
            QJsonArray sales;
            for (const QVTSecurityLotSale *sale : lot->sales())
                sales.append(QJsonObject{
                    {QStringLiteral("date"), portfolioDateJson(sale->saleDate())},
                    {QStringLiteral("soldShares"), probeDecimalJson(sale->numberOfSoldShares())},
                    {QStringLiteral("grossProceeds"), probeDecimalJson(sale->grossProceeds())},
                    {QStringLiteral("costBasis"), sale->costBasis().toString()},
                    {QStringLiteral("realized"),
                     lot->realizedCapitalGainForSale(sale, from, to, acquiredBefore, after, calendar).toString()}});
            QJsonArray splits;
            for (const QVTSecurityLotSplit *split : lot->splits())
                splits.append(QJsonObject{{QStringLiteral("date"), portfolioDateJson(split->splitDate())},
                                          {QStringLiteral("shareAdjustment"), probeDecimalJson(split->shareAdjustment())}});
            // "purchasedShares" and "shareCost" are the lot's own figures and take no date, while
            // "shares" and "costBasis" are worked out for the requested date. Comparing the two
            // pairs shows what sales and splits did to the lot.
            lots.append(QJsonObject{{QStringLiteral("purchaseDate"), portfolioDateJson(lot->purchaseDate())},
                                    {QStringLiteral("purchasedShares"), probeDecimalJson(lot->numberOfPurchasedShares())},
                                    {QStringLiteral("shareCost"), probeDecimalJson(lot->shareCost())},
                                    {QStringLiteral("shares"), lot->numberOfSharesOnDate(date, inclusive).toString()},
                                    {QStringLiteral("costBasis"), lot->costBasisOnDate(date, inclusive).toString()},
                                    {QStringLiteral("sales"), sales},
                                    {QStringLiteral("splits"), splits}});
        }
        QJsonArray incomes;
        // Incomes are not filtered by the gain period either; a caller wanting those of a period
        // must select by their "date".
        for (const QVTSecurityIncome *income : item->incomes())
            incomes.append(QJsonObject{{QStringLiteral("date"), portfolioDateJson(income->incomeDate())},
                                       {QStringLiteral("incomeType"), income->incomeType()},
                                       {QStringLiteral("distributionType"), income->distributionType()},
                                       {QStringLiteral("amount"), probeDecimalJson(income->incomeAmount())}});
        // Uses the valuation date and not the optional one, so that the shares valued and the
        // price looked up belong to the same instant. "from" and "to" play no part here; the
        // holding windows do.
        const std::optional<Decimal> unrealized =
            price ? std::optional<Decimal>(item->unrealizedCapitalGainsOnDate(valuationDate, *price, acquiredBefore, after, calendar))
                  : std::nullopt;
        // The totals come from the item's own methods and are not added up from the lots above, so
        // a caller can check one against the other.
        items.append(QJsonObject{
            {QStringLiteral("security"), security->symbol()},
            {QStringLiteral("shares"), item->numberOfSharesOnDate(date, inclusive).toString()},
            {QStringLiteral("costBasis"), item->costBasisOnDate(date, inclusive).toString()},
            {QStringLiteral("realized"), item->realizedCapitalGainsFromDate(from, to, acquiredBefore, after, calendar).toString()},
            {QStringLiteral("unrealized"), probeDecimalJson(unrealized)},
            {QStringLiteral("lots"), lots},
            {QStringLiteral("incomes"), incomes}});
    }
    return document.answerAfterSaving(QJsonObject{{QStringLiteral("items"), items}});
}

} // namespace

MIRVO_PROBE_OP("doc.portfolio", docPortfolio);
