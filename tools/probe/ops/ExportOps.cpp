// Export as the assistant's save step writes it, without windows, and the
// rules of its steps.
//   {"op":"export.qif","path":"…","accounts":["Checking"],"start":"2025-01-01","end":"2026-01-01",
//    "out":"…/a.qif","locale":"en_US","timeZone":"UTC","password":null}
//     → {"bytes":n}, or the save's error; "refused":["Euros"] names the accounts whose row the
//       account step showed disabled (another currency than the ticked ones), left out as there
//   {"op":"export.txf","path":"…","year":2024,"accounts":[…],"categories":null,"out":"…",
//    "today":"2025-02-01","locale":"en_US","timeZone":"UTC","allowMissingRates":false}
//     → {"bytes":n,"missingRates":[["EUR","USD"]]}; missing pairs without the flag: the
//       error QVTExportErrorDomain 1 and no file
//   {"op":"export.steps","path":"…","type":"qif|txf","now":"…","ticks":["Savings"],"unticks":[],
//    "year":null,"locale":"en_US","timeZone":"UTC"}
//     → {"description","taxYears":[2023],"start","end","accounts":[{"name","ticked","enabled"}],
//        "categories":[{"fullName","ticked"}]}
//   {"op":"export.html","title":null,"defaults":{"showName":false,…},
//    "securities":[{"symbol","name","isIndex","type"}],"sort":["symbol"],"filter":"type != 6","template":null}
//     → {"html":"…","fullSavePath":"…"}
// "accounts" and "categories" null or absent: what the steps preselect; given, the steps'
// rows unticked and the named ones ticked in that order, as a person clicks them (a name
// the step does not list is a malformed request). "start" and "end" absent: the date
// step's proposal; "end" is the exclusive end the step keeps (the day after "Through").
// Dates alone are days as doc.addTransaction takes them; "now" and "today"
// without a time are that day's start in "timeZone" (UTC when absent).
#include "DocumentOpSupport.h"
#include "ProbeLocale.h"
#include "ProbeRegistry.h"

#include "CVLHTMLExportHelper.h"
#include "QVTExportInfo.h"
#include "QVTExportStepRules.h"
#include "QVTExportWriting.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTPrimaryAccount.h"

#include <QJsonArray>
#include <QTimeZone>

namespace MIRVO_PROBE_FILE_ID {

using mirvo::Error;

bool readZone(const QJsonObject &request, QTimeZone *zone, Error *error)
{
    const auto id = probeOptionalString(request, "timeZone", error);
    if (*error)
        return false;
    *zone = id ? QTimeZone(id->toUtf8()) : QTimeZone::utc();
    // Dereferencing id in the message relies on UTC being valid: an invalid zone can come from a
    // given id, not from the default.
    if (!zone->isValid()) {
        *error = probeMalformed(QStringLiteral("Unknown time zone \"%1\"").arg(*id));
        return false;
    }
    return true;
}

bool readLocale(const QJsonObject &request, std::optional<QString> *locale, Error *error)
{
    *locale = probeOptionalString(request, "locale", error);
    if (*error)
        return false;
    // An absent locale is accepted and leaves the optional empty, which is what ProbeLocaleScope
    // receives later.
    if (*locale && !isProbeLocaleIdentifier(**locale)) {
        *error = probeMalformed(QStringLiteral("\"locale\" is not a locale identifier"));
        return false;
    }
    return true;
}

// A day alone is its start in the zone; a date and time is taken as
// written (wall-clock time in the zone when it has no offset).
bool readInstant(const QJsonObject &request, const char *key, const QTimeZone &zone, QDateTime *instant, Error *error)
{
    const auto text = probeOptionalString(request, key, error);
    if (*error)
        return false;
    // Without the key the current moment is used, so a request that needs a repeatable answer has
    // to name its own instant.
    if (!text) {
        *instant = QDateTime::currentDateTimeUtc();
        return true;
    }
    // startOfDay gives the first moment that exists on that day, even where a clock change skips
    // midnight. For example, "2025-02-01" in Europe/Berlin is 2025-01-31 23:00 UTC.
    if (const QDate day = probeDateAlone(*text); day.isValid()) {
        *instant = day.startOfDay(zone);
        return true;
    }
    QDateTime read = QDateTime::fromString(*text, Qt::ISODateWithMs);
    // Text without an offset is parsed as local time of the machine. The same date and clock time
    // are set again in the requested zone, so the result does not depend on where the probe runs:
    // "2025-02-01T09:00:00" with America/New_York is 14:00 UTC. Text with "Z" or an offset keeps
    // its own instant.
    if (read.isValid() && read.timeSpec() == Qt::LocalTime)
        read = QDateTime(read.date(), read.time(), zone);
    if (!read.isValid()) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be an ISO 8601 date").arg(QLatin1String(key)));
        return false;
    }
    *instant = read;
    return true;
}

// Unlike readInstant, an absent key does not mean now: it leaves an invalid date and still
// succeeds, and the caller tests isValid to see whether a date was given. The package is needed to
// interpret the text, so the document must be open before this is called.
bool readDocumentDate(const QJsonObject &request, const char *key, QVTAccountsPackage *package, QDateTime *date,
                      Error *error)
{
    const auto text = probeOptionalString(request, key, error);
    if (*error)
        return false;
    if (!text) {
        *date = QDateTime();
        return true;
    }
    *date = probeReadDocumentDate(*text, package);
    if (!date->isValid()) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be an ISO 8601 date").arg(QLatin1String(key)));
        return false;
    }
    return true;
}

// A list of names (null or absent: none given).
bool readNames(const QJsonObject &request, const char *key, std::optional<QStringList> *names, Error *error)
{
    const QJsonValue value = request.value(QLatin1String(key));
    // Absent and empty are different answers. Null leaves the optional empty, which keeps the
    // preselection, while [] gives an empty list, which makes chooseAccounts and chooseCategories
    // untick every listed row and tick none.
    names->reset();
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isArray()) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be a list of names").arg(QLatin1String(key)));
        return false;
    }
    // Collected apart and assigned at the end, so a bad entry halfway through does not leave a
    // partial list in names.
    QStringList list;
    for (const QJsonValue &name : value.toArray()) {
        if (!name.isString()) {
            *error = probeMalformed(QStringLiteral("\"%1\" must be a list of names").arg(QLatin1String(key)));
            return false;
        }
        list.append(name.toString());
    }
    *names = list;
    return true;
}

// The callers pass "account" when the document has no such name and "listed account" when it has
// one that the step does not show, so the message tells the two cases apart. Both values go into
// one arg call, so a name that itself contains "%1" is not substituted again.
Error unknownName(const char *what, const QString &name)
{
    return probeMalformed(QStringLiteral("no %1 \"%2\"").arg(QLatin1String(what), name));
}

// The account step as a person uses it: the step preselects as it loads;
// given names, every row is unticked and each named row ticked in turn, as
// clicks on its box. A row the step shows disabled (a QIF file holds one
// currency) takes no tick: its name is answered in "refused".
bool chooseAccounts(QVTExportInfo &info, const std::optional<QStringList> &names, QStringList *refused, Error *error)
{
    // Runs even when names are given. Without names this preselection is the final choice; with
    // names it is cleared further down.
    QVTExportStepRules::preselectAccounts(info);
    if (!names)
        return true;
    const QList<QVTPrimaryAccount *> listed = QVTExportStepRules::listedAccounts(info);
    // Every name is resolved before a tick is changed, so an unknown or unlisted name fails with
    // the preselection still intact.
    QList<QVTPrimaryAccount *> chosen;
    for (const QString &name : *names) {
        QVTPrimaryAccount *account = info.accountsPackage()->primaryAccountForName(name);
        if (!account) {
            *error = unknownName("account", name);
            return false;
        }
        if (!listed.contains(account)) {
            *error = unknownName("listed account", name);
            return false;
        }
        chosen.append(account);
    }
    // The ticked rows decide which other rows are enabled. If the preselected ticks stayed, they
    // could cause a named account of another currency to be refused.
    for (QVTPrimaryAccount *account : listed)
        QVTExportStepRules::setAccountTicked(info, account, false);
    // The order of the names matters for QIF. With a dollar account "Checking" and a euro account
    // "Euros", ["Checking","Euros"] ticks Checking and refuses Euros, while the reverse order
    // refuses Checking. A refusal is collected and is not an error, so the export goes on with the
    // rest.
    for (QVTPrimaryAccount *account : chosen) {
        if (!QVTExportStepRules::setAccountTicked(info, account, true))
            refused->append(account->name());
    }
    return true;
}

// The category step likewise: its rows are the categories it lists.
bool chooseCategories(QVTExportInfo &info, const std::optional<QStringList> &names, Error *error)
{
    // Follows the same order as chooseAccounts: preselect, resolve every name, untick the listed
    // rows, then tick the named ones. There is no refused list here, as the result of ticking a
    // category is not looked at.
    QVTExportStepRules::preselectCategories(info);
    if (!names)
        return true;
    const QList<QVTCategory *> listed = QVTExportStepRules::listedCategories(info);
    QList<QVTCategory *> chosen;
    for (const QString &name : *names) {
        QVTCategory *category = info.accountsPackage()->categoryForFullName(name);
        if (!category) {
            *error = unknownName("category", name);
            return false;
        }
        if (!listed.contains(category)) {
            *error = unknownName("listed category", name);
            return false;
        }
        chosen.append(category);
    }
    for (QVTCategory *category : listed)
        QVTExportStepRules::setCategoryTicked(info, category, false);
    for (QVTCategory *category : chosen)
        QVTExportStepRules::setCategoryTicked(info, category, true);
    return true;
}

// "refused" is present only when at least one account was turned away, so a caller must treat a
// missing key as an empty list. TXF answers get "missingRates" added to this object afterwards.
QJsonObject writtenJson(qint64 bytes, const QStringList &refused)
{
    QJsonObject answer{{QStringLiteral("bytes"), bytes}};
    if (!refused.isEmpty())
        answer.insert(QStringLiteral("refused"), QJsonArray::fromStringList(refused));
    return answer;
}

// Each pair becomes a two-element array in the order the pair holds it. With nothing missing the
// answer is an empty array, not null.
QJsonArray missingRatesJson(const QVTMissingExchangeRates &missing)
{
    QJsonArray pairs;
    for (const QVTMissingExchangeRates::Pair &pair : missing.pairs())
        pairs.append(QJsonArray{pair.first, pair.second});
    return pairs;
}

// The parts every write shares: the document, the zone, the locale, the out path.
struct ExportRequest
{
    // Used to build the calendar for the write and, for TXF, to place "today".
    QTimeZone zone;
    // Empty when the request names no locale.
    std::optional<QString> localeId;
    QString out;
    // Empty when the request names no accounts, which leaves the step's preselection in place.
    std::optional<QStringList> accounts;
};

// Reads what needs no document, so a malformed request is refused before one is opened. The chain
// stops at the first reader that fails, and that reader has already set the error the caller
// reports. "out" is stored last, once the other parts have been read.
bool readExportRequest(const QJsonObject &request, ExportRequest *read, Error *error)
{
    const auto out = probeRequiredString(request, "out", error);
    if (*error || !readZone(request, &read->zone, error) || !readLocale(request, &read->localeId, error)
        || !readNames(request, "accounts", &read->accounts, error))
        return false;
    read->out = *out;
    return true;
}

// Repeats the assistant's steps in order: type, date range, accounts, save. The type is set first
// because the step rules depend on it, and the accounts are settled last before writing. The
// moment of writing is the current time; this operation reads no "today" key.
ProbeResult exportQIF(const QJsonObject &request)
{
    Error error;
    ExportRequest read;
    if (!readExportRequest(request, &read, &error))
        return ProbeResult::fail(error);
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    // A named object, so it lasts until the function returns and still applies when the write asks
    // for the current locale. An unnamed temporary would end on this very line.
    const ProbeLocaleScope locale(read.localeId);
    QVTExportInfo info(document.package());
    info.setExportType(QVTExportInfo::QIF);
    QDateTime start, end;
    QStringList refused;
    if (!readDocumentDate(request, "start", document.package(), &start, &error)
        || !readDocumentDate(request, "end", document.package(), &end, &error))
        return ProbeResult::fail(error);
    // The date step proposes its range as it loads; a date given is the one the person sets.
    QVTExportStepRules::prepareDateRange(info, QDateTime::currentDateTimeUtc());
    // Each end is replaced on its own: with only "start" given, the proposed end stays. This has
    // to follow prepareDateRange, which would otherwise put its proposal over the given dates.
    if (start.isValid())
        info.setStartDate(start);
    if (end.isValid())
        info.setEndDate(end);
    if (!chooseAccounts(info, read.accounts, &refused, &error))
        return ProbeResult::fail(error);
    qint64 bytes = 0;
    // The missing-rates argument is null because the QIF answer reports no rates.
    if (!QVTExportWriting::writeToPath(info, read.out, false, mirvo::Calendar(read.zone), QDateTime::currentDateTimeUtc(),
                                       mirvo::Locale::current(), &bytes, nullptr, &error))
        return ProbeResult::fail(error);
    document.close();
    return ProbeResult::ok(writtenJson(bytes, refused));
}

// Checks the whole request, including the year, the flag and "today", before opening the document.
// Then it goes through the steps as exportQIF does, with a tax year in place of the date range and
// a category step after the accounts.
ProbeResult exportTXF(const QJsonObject &request)
{
    Error error;
    ExportRequest read;
    std::optional<QStringList> categories;
    const std::optional<int> year = probeOptionalInt(request, "year", &error);
    if (error || !readExportRequest(request, &read, &error) || !readNames(request, "categories", &categories, &error))
        return ProbeResult::fail(error);
    // A value that is not a usable number is caught by the error check above; this catches a year
    // that was left out, which the optional read accepts.
    if (!year)
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"year\" is required")));
    // The type is checked here because toBool(false) below turns any non-boolean into false
    // without complaint. A request with "true" as a string or with 1 is refused instead of being
    // run with the flag off. Null and absent count as false.
    const QJsonValue allowValue = request.value(QLatin1String("allowMissingRates"));
    if (!allowValue.isUndefined() && !allowValue.isNull() && !allowValue.isBool())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"allowMissingRates\" must be true or false")));
    QDateTime today;
    // Must follow readExportRequest, since a day without a time is placed in the zone read there.
    if (!readInstant(request, "today", read.zone, &today, &error))
        return ProbeResult::fail(error);

    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    const ProbeLocaleScope locale(read.localeId);
    // The same calendar sets the tax year and is passed to the write, so both use one zone for day
    // and year boundaries.
    const mirvo::Calendar calendar(read.zone);
    QVTExportInfo info(document.package());
    info.setExportType(QVTExportInfo::TXF);
    // The year is used as given; comparing it with the document's tax years is done in
    // exportSteps.
    QVTExportStepRules::chooseTaxYear(info, *year, calendar);
    QStringList refused;
    if (!chooseAccounts(info, read.accounts, &refused, &error) || !chooseCategories(info, categories, &error))
        return ProbeResult::fail(error);
    qint64 bytes = 0;
    // Filled during the write. Since missing pairs without the flag end in an error, a successful
    // answer with a non-empty "missingRates" means the request allowed them.
    QVTMissingExchangeRates missing;
    if (!QVTExportWriting::writeToPath(info, read.out, allowValue.toBool(false), calendar, today,
                                       mirvo::Locale::current(), &bytes, &missing, &error))
        return ProbeResult::fail(error);
    document.close();
    QJsonObject answer = writtenJson(bytes, refused);
    answer.insert(QStringLiteral("missingRates"), missingRatesJson(missing));
    return ProbeResult::ok(answer);
}

// Gives the instant as clock time in the zone with its offset, in whole seconds: 05:00 UTC on
// 2025-01-01 in America/New_York is "2025-01-01T00:00:00-05:00". An invalid date, meaning none is
// set, becomes null.
QJsonValue instantJson(const QDateTime &date, const QTimeZone &zone)
{
    return date.isValid() ? QJsonValue(date.toTimeZone(zone).toString(Qt::ISODate)) : QJsonValue();
}

// Shows what the assistant would display, without writing a file. It brings an export info to the
// state the steps would reach, applies the requested clicks, and then reads the rows back from it.
ProbeResult exportSteps(const QJsonObject &request)
{
    Error error;
    const auto type = probeRequiredString(request, "type", &error);
    const std::optional<int> year = probeOptionalInt(request, "year", &error);
    QTimeZone zone;
    std::optional<QString> localeId;
    std::optional<QStringList> ticks, unticks;
    if (error || !readZone(request, &zone, &error) || !readLocale(request, &localeId, &error)
        || !readNames(request, "ticks", &ticks, &error) || !readNames(request, "unticks", &unticks, &error))
        return ProbeResult::fail(error);
    if (*type != QLatin1String("qif") && *type != QLatin1String("txf"))
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"type\" must be \"qif\" or \"txf\"")));
    QDateTime now;
    if (!readInstant(request, "now", zone, &now, &error))
        return ProbeResult::fail(error);

    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    const ProbeLocaleScope locale(localeId);
    const mirvo::Calendar calendar(zone);
    const bool tax = *type == QLatin1String("txf");
    QVTExportInfo info(document.package());
    info.setExportType(tax ? QVTExportInfo::TXF : QVTExportInfo::QIF);

    // Stays empty for QIF, where "year" is read but has no effect.
    QJsonArray years;
    if (tax) {
        const QList<int> taxYears =
            QVTExportStepRules::taxYears(QVTExportStepRules::firstDate(document.package(), now), now, calendar);
        for (int y : taxYears)
            years.append(y);
        // A year the step would not offer is a malformed request. Without a year, the first one in
        // the list is chosen.
        if (year && !taxYears.contains(*year))
            return ProbeResult::fail(probeMalformed(QStringLiteral("%1 is not among the tax years").arg(*year)));
        QVTExportStepRules::chooseTaxYear(info, year.value_or(taxYears.first()), calendar);
    } else {
        QVTExportStepRules::prepareDateRange(info, now);
    }

    QVTExportStepRules::preselectAccounts(info);
    const QList<QVTPrimaryAccount *> listed = QVTExportStepRules::listedAccounts(info);
    // Searches just the rows the step lists, so an account that exists in the document but is not
    // shown is reported like an unknown one. If two rows share a name, the first is taken.
    auto named = [&listed](const QString &name) -> QVTPrimaryAccount * {
        for (QVTPrimaryAccount *account : listed) {
            if (account->name() == name)
                return account;
        }
        return nullptr;
    };
    // The clicks are applied on top of the preselection, which is not cleared first as it is in
    // chooseAccounts. Ticks come before unticks, so a name in both lists is ticked and then
    // unticked.
    for (const auto &[names, ticked] : {std::pair{ticks, true}, std::pair{unticks, false}}) {
        for (const QString &name : names.value_or(QStringList())) {
            QVTPrimaryAccount *account = named(name);
            if (!account)
                return ProbeResult::fail(unknownName("listed account", name));
            QVTExportStepRules::setAccountTicked(info, account, ticked); // a disabled row stays as it is
        }
    }
    // Read back after the last click, because a tick on one account can change whether another row
    // is enabled.
    QJsonArray accounts;
    for (QVTPrimaryAccount *account : listed)
        accounts.append(QJsonObject{{QStringLiteral("name"), account->name()},
                                    {QStringLiteral("ticked"), info.exportAccounts().contains(account)},
                                    {QStringLiteral("enabled"), QVTExportStepRules::isAccountEnabled(info, account)}});
    QJsonArray categories;
    // A QIF export has no category step, so its answer holds an empty list. For TXF the ticks
    // shown are the preselection, as the request has no key that changes them.
    if (tax) {
        QVTExportStepRules::preselectCategories(info);
        for (QVTCategory *category : QVTExportStepRules::listedCategories(info))
            categories.append(QJsonObject{{QStringLiteral("fullName"), category->fullName()},
                                          {QStringLiteral("ticked"), info.exportCategories().contains(category)}});
    }
    QJsonObject answer{{QStringLiteral("description"), QVTExportStepRules::fileTypeDescription(info.exportType())},
                       {QStringLiteral("taxYears"), years},
                       {QStringLiteral("start"), instantJson(info.startDate(), zone)},
                       {QStringLiteral("end"), instantJson(info.endDate(), zone)},
                       {QStringLiteral("accounts"), accounts},
                       {QStringLiteral("categories"), categories}};
    document.close(); // the steps change nothing: nothing is saved
    return ProbeResult::ok(answer);
}

// Supplies the page helper with a title and securities taken straight from the request, so no
// document is needed.
class ProbePageDelegate : public CVLHTMLExportHelperDelegate
{
public:
    // Empty when the request gives no title, and passed to the helper that way.
    std::optional<QString> title;
    QList<CVLHTMLExportSecurity> rows;
    std::optional<QString> name() const override { return title; }
    QList<CVLHTMLExportSecurity> securities() const override { return rows; }
};

// Appends the descriptors in request order, the first being the main key and later ones settling
// ties. ["type",{"key":"symbol","ascending":false}] gives type ascending, then symbol descending.
// An absent list leaves sorts empty.
bool readSorts(const QJsonObject &request, QList<mirvo::SortDescriptor> *sorts, Error *error)
{
    const QJsonValue value = request.value(QLatin1String("sort"));
    if (value.isUndefined() || value.isNull())
        return true;
    // Sets the error and returns false, so each bad shape below can be refused with a single
    // return.
    const auto malformed = [error] {
        *error = probeMalformed(QStringLiteral("\"sort\" must list keys or {\"key\",\"ascending\"} objects"));
        return false;
    };
    if (!value.isArray())
        return malformed();
    for (const QJsonValue &sort : value.toArray()) {
        if (sort.isString()) {
            sorts->append(mirvo::SortDescriptor{sort.toString(), true});
        } else if (sort.isObject() && sort.toObject().value(QLatin1String("key")).isString()) {
            const QJsonObject object = sort.toObject();
            // An "ascending" that is missing or not a boolean counts as true.
            sorts->append(mirvo::SortDescriptor{object.value(QLatin1String("key")).toString(),
                                                object.value(QLatin1String("ascending")).toBool(true)});
        } else {
            return malformed();
        }
    }
    return true;
}

bool readDefaults(const QJsonObject &request, CVLHTMLExportOptions *options, Error *error)
{
    const QJsonValue value = request.value(QLatin1String("defaults"));
    // Without "defaults" the options keep the values they were constructed with. That differs from
    // an empty object, which goes on to set the flags below to false.
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isObject()) {
        *error = probeMalformed(QStringLiteral("\"defaults\" must be an object"));
        return false;
    }
    const QJsonObject defaults = value.toObject();
    // Replaced only by a string; otherwise the constructed title stays.
    if (defaults.value(QLatin1String("pageTitle")).isString())
        options->pageTitle = defaults.value(QLatin1String("pageTitle")).toString();
    // A count and not a flag: read as a double and cut to a whole number, so 1.7 becomes 1. Absent
    // or non-numeric gives 0.
    options->includeIndices = qint64(defaults.value(QLatin1String("includeIndices")).toDouble(0));
    // Pairs each key with the member it sets, so a new boolean option needs one more row here and
    // no further code.
    const std::pair<const char *, bool CVLHTMLExportOptions::*> flags[] = {
        {"showName", &CVLHTMLExportOptions::showName},
        {"showNotes", &CVLHTMLExportOptions::showNotes},
        {"includeNumberOfShares", &CVLHTMLExportOptions::includeNumberOfShares},
        {"includeCost", &CVLHTMLExportOptions::includeCost},
        {"includeAtRisk", &CVLHTMLExportOptions::includeAtRisk},
        {"includeValue", &CVLHTMLExportOptions::includeValue},
        {"includeGainLoss", &CVLHTMLExportOptions::includeGainLoss},
        {"includeGainLossPercentage", &CVLHTMLExportOptions::includeGainLossPercentage},
        {"includeChange", &CVLHTMLExportOptions::includeChange},
        {"includePercentChange", &CVLHTMLExportOptions::includePercentChange}};
    for (const auto &[key, flag] : flags) {
        const QJsonValue on = defaults.value(QLatin1String(key));
        // Accepts a boolean or a number, where any number but 0 turns the flag on. A missing key
        // or a string reads as 0 and turns it off, so every flag in the table is assigned whatever
        // the object contains.
        options->*flag = on.isBool() ? on.toBool() : on.toDouble(0) != 0;
    }
    return true;
}

// Builds the page from the request alone and opens no document.
ProbeResult exportHTML(const QJsonObject &request)
{
    Error error;
    ProbePageDelegate delegate;
    delegate.title = probeOptionalString(request, "title", &error);
    const auto filter = probeOptionalString(request, "filter", &error);
    const auto templateText = probeOptionalString(request, "template", &error);
    CVLHTMLExportOptions options;
    QList<mirvo::SortDescriptor> sorts;
    if (error || !readDefaults(request, &options, &error) || !readSorts(request, &sorts, &error))
        return ProbeResult::fail(error);
    const QJsonValue securities = request.value(QLatin1String("securities"));
    if (!securities.isUndefined() && !securities.isNull() && !securities.isArray())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"securities\" must be a list of objects")));
    // An absent or null list converts to an empty array, so the page is then made without
    // securities.
    for (const QJsonValue &security : securities.toArray()) {
        if (!security.isObject())
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"securities\" must be a list of objects")));
        delegate.rows.append(CVLHTMLExportSecurity(security.toObject().toVariantMap()));
    }

    // The helper works through a pointer to the delegate. The delegate is declared earlier in this
    // function and so is destroyed after the helper; keep that order.
    CVLHTMLExportHelper helper(&delegate);
    helper.setOptions(options);
    helper.setSortDescriptors(sorts);
    helper.setTemplateText(templateText);
    if (filter) {
        // The error is known to be clear here, because an earlier failure has already returned. A
        // parse error is wrapped as a malformed request that names the filter, so the caller sees
        // which key was at fault.
        const mirvo::Predicate predicate = mirvo::Predicate::parse(*filter, {}, &error);
        if (error)
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"filter\" is no predicate: %1")
                                                        .arg(error.localizedDescription())));
        helper.setFilterPredicate(predicate);
    }
    const QString html = helper.HTMLString();
    // Tests for null and not for empty: null signals that the template could not be read, while an
    // empty page is still a valid answer.
    if (html.isNull())
        return ProbeResult::fail(probeMalformed(QStringLiteral("the page template cannot be read")));
    return ProbeResult::ok(QJsonObject{{QStringLiteral("html"), html}, {QStringLiteral("fullSavePath"), helper.fullSavePath()}});
}

} // namespace

// The strings are the "op" values that requests carry, so changing one breaks the callers that
// send it, while the function names can change freely.
MIRVO_PROBE_OP("export.qif", exportQIF);
MIRVO_PROBE_OP("export.txf", exportTXF);
MIRVO_PROBE_OP("export.steps", exportSteps);
MIRVO_PROBE_OP("export.html", exportHTML);
