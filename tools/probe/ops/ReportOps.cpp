// Report definitions: their periods, type names, and the reports of a document.
// Dates are read and written as the calendar op does, in "timeZone" (UTC
// unless given) with "firstWeekday" (1, Sunday, unless given); a day alone
// ("2012-05-16") is noon of that day there.
//   {"op":"report.period","today":"2012-05-16","option":3,"attributes":{...}}
//     → {"start","end","calculatedDurationDate","calculatedDate","semanticDateOption","attributes"}:
//       the rule of a new report, then "option", then "attributes" (the date
//       attributes by name).
//   {"op":"report.types","types":[0,16]} → {"names":[...]}
//   {"op":"doc.addReport","path","password","name","type","currency":"USD","option":12,
//    "sourceAccounts":[names],"destinations":[fullNames],"set":{...},
//    "accountPredicate"|"categoryPredicate":"format","today"}
//     → the report as doc.report describes it; saved.
//   {"op":"doc.report","path","password","report":"uniqueID","today",
//    "useHiddenAccountsInCalculations":false,"set":{"option":4}}
//     → {"uniqueID","name","type","currency","attributes","semanticDateOption","start","end",
//        "sourceAccounts","destinationAccounts","liabilityAccounts","maxColumns","before"}:
//       "before" is the same description before "set"; saved when "set" is given. The
//       hidden-accounts setting, when given, holds for this request only.
//   {"op":"doc.reports","path","password"} → {"reports":[{"uniqueID","name"}]} by name
//   {"op":"doc.deleteReport","path","password","report":"uniqueID"} → {"deleted"}
// "attributes" holds every stored attribute under its stored name, the
// predicates as format text, dates as above, missing values null. Accounts
// are given by name, categories by full name. "set" takes "option" first,
// then any stored attribute by name ("accountsPredicateData" and
// "categoriesPredicateData" as format text), "currency" as a code.
// "maxColumns" is the decimal text of the unsigned 64-bit answer, which a
// JSON number cannot hold exactly.
#include "DocumentOpSupport.h"
#include "ReportDescribeSupport.h"
#include "ProbeRegistry.h"

#include "reports/QVTReport.h"
#include "reports/QVTReportDateRule.h"
#include "reports/QVTReportsFeaturePackage.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"

#include "calendar/Calendar.h"
#include "predicate/Predicate.h"
#include "store/ManagedObjectContext.h"

#include <QJsonArray>
#include <QTimeZone>

#include <cmath>
#include <cstdlib>
#include <optional>

using mirvo::Calendar;
using mirvo::Error;

namespace MIRVO_PROBE_FILE_ID {

// --- dates -----------------------------------------------------------------------

std::optional<Calendar> readCalendar(const QJsonObject &request, Error *error)
{
    // The error must be null on entry, because it is tested after each read to tell a key of the
    // wrong type from a missing one; value_or alone would hide the difference and quietly use the
    // default.
    const QString zoneId = probeOptionalString(request, "timeZone", error).value_or(QStringLiteral("UTC"));
    if (!error->isNull())
        return std::nullopt;
    // Zones are given by IANA name, such as "Europe/Paris". An empty name is refused on its own,
    // before the validity of the zone is looked at.
    const QTimeZone zone(zoneId.toUtf8());
    if (zoneId.isEmpty() || !zone.isValid()) {
        *error = probeMalformed(QStringLiteral("Unknown time zone \"%1\"").arg(zoneId));
        return std::nullopt;
    }
    const int firstWeekday = probeOptionalInt(request, "firstWeekday", error).value_or(1);
    if (!error->isNull())
        return std::nullopt;
    // Weekdays run from 1 to 7, so 0 and 8 are refused here and the Calendar below is built only
    // from a number in that range.
    if (firstWeekday < 1 || firstWeekday > 7) {
        *error = probeMalformed(QStringLiteral("\"firstWeekday\" must be 1 to 7"));
        return std::nullopt;
    }
    return Calendar(zone, firstWeekday);
}

// A day alone is noon there; a date and time without an offset is wall-clock
// time in the calendar's zone.
QDateTime parseDate(const QString &text, const Calendar &calendar)
{
    // The day-only form is tried first, since the ISO parser further down also takes a bare date
    // but would make it midnight. With the zone America/New_York, "2012-05-16" becomes 12:00 there
    // and is returned as 16:00 UTC.
    const QDate day = probeDateAlone(text);
    if (day.isValid())
        return QDateTime(day, QTime(12, 0), calendar.timeZone()).toUTC();
    QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    // An invalid QDateTime is the failure answer. No error is set here, so the callers test
    // isValid() and word the message with their own key.
    if (!date.isValid())
        return {};
    // Qt marks text without an offset as local time of the machine. The same clock digits are put
    // into the calendar's zone instead, so the answer does not depend on where the probe runs.
    // Text with "Z" or an offset has another time spec and keeps its instant.
    if (date.timeSpec() == Qt::LocalTime)
        date = QDateTime(date.date(), date.time(), calendar.timeZone());
    return date.toUTC();
}

// Writes an instant as wall-clock time in the calendar's zone with its offset, to whole seconds.
// An invalid date becomes JSON null, the form dateOf reads back as "no date".
QJsonValue dateJson(const QDateTime &date, const Calendar &calendar)
{
    if (!date.isValid())
        return QJsonValue();
    const QDateTime local = date.toTimeZone(calendar.timeZone());
    const QDate day = local.date();
    const QTime time = local.time();
    const int offset = local.offsetFromUtc();
    // Signs are written apart from the digits, because both the padding and the division would go
    // wrong on negative numbers. An offset of -12600 seconds gives '-', then 12600 / 3600 = 3 and
    // 12600 % 3600 / 60 = 30, so "-03:30". Year -5 gives "-0005".
    return QString::asprintf("%s%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", day.year() < 0 ? "-" : "", std::abs(day.year()),
                             day.month(), day.day(), time.hour(), time.minute(), time.second(), offset < 0 ? '-' : '+',
                             std::abs(offset) / 3600, std::abs(offset) % 3600 / 60);
}

// The instant the request counts as now, in UTC. An empty answer always comes with the error set,
// so callers need only test the answer. The error must be null on entry.
std::optional<QDateTime> readToday(const QJsonObject &request, const Calendar &calendar, Error *error)
{
    const std::optional<QString> text = probeOptionalString(request, "today", error);
    if (!error->isNull())
        return std::nullopt;
    // Without "today" the real clock is read, so the answers of such a request change from day to
    // day.
    if (!text)
        return QDateTime::currentDateTimeUtc();
    const QDateTime today = parseDate(*text, calendar);
    if (!today.isValid())
        *error = probeMalformed(QStringLiteral("\"today\" is not a date"));
    return today.isValid() ? std::optional<QDateTime>(today) : std::nullopt;
}

// A whole number within 32 bits.
std::optional<qint32> int32Of(const QJsonValue &value, const QString &key, Error *error)
{
    // JSON numbers are doubles, so the range and the whole-number test come before the cast, which
    // would be undefined for a value out of range. 3.5 fails because its floor is 3, and
    // 2147483648 fails as one past the largest value.
    const double number = value.toDouble(std::nan(""));
    if (!value.isDouble() || std::floor(number) != number || number < -2147483648.0 || number > 2147483647.0) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be a 32-bit integer").arg(key));
        return std::nullopt;
    }
    return qint32(number);
}

// Takes true and false only. 0, 1 and "true" are refused rather than converted.
std::optional<bool> boolOf(const QJsonValue &value, const QString &key, Error *error)
{
    if (!value.isBool()) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be a boolean").arg(key));
        return std::nullopt;
    }
    return value.toBool();
}

// Has three outcomes: a valid date, an invalid QDateTime inside the optional for JSON null (which
// clears the date), and an empty optional with the error set. Test the optional for failure, not
// the date inside it.
std::optional<QDateTime> dateOf(const QJsonValue &value, const QString &key, const Calendar &calendar, Error *error)
{
    if (value.isNull())
        return QDateTime();
    const QDateTime date = value.isString() ? parseDate(value.toString(), calendar) : QDateTime();
    if (!date.isValid()) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be a date or null").arg(key));
        return std::nullopt;
    }
    return date;
}

// --- the date rule ---------------------------------------------------------------

bool applyRuleAttribute(QVTReportDateRule &rule, const QString &key, const QJsonValue &value, const Calendar &calendar,
                        Error *error)
{
    // The date and the boolean are picked out first because the remaining attributes are all
    // integers and share one conversion below. Each branch writes its field only after the value
    // has been read, so a bad value leaves the rule as it was.
    if (key == QLatin1String("date")) {
        const auto date = dateOf(value, key, calendar, error);
        if (date)
            rule.date = *date;
        return date.has_value();
    }
    if (key == QLatin1String("durationOccursBeforeDate")) {
        const auto before = boolOf(value, key, error);
        if (before)
            rule.durationOccursBeforeDate = *before;
        return before.has_value();
    }
    // The value is converted before the key is known to exist. An unknown key with a text value is
    // therefore reported as not being a 32-bit integer, and only one with an integer value reaches
    // the "Unknown date attribute" message.
    const auto number = int32Of(value, key, error);
    if (!number)
        return false;
    if (key == QLatin1String("dateIntervalType"))
        rule.dateIntervalType = *number;
    else if (key == QLatin1String("dateIntervalCount"))
        rule.dateIntervalCount = *number;
    else if (key == QLatin1String("dateRoundDirection"))
        rule.dateRoundDirection = *number;
    else if (key == QLatin1String("durationIntervalType"))
        rule.durationIntervalType = *number;
    else if (key == QLatin1String("durationIntervalCount"))
        rule.durationIntervalCount = *number;
    else {
        *error = probeMalformed(QStringLiteral("Unknown date attribute \"%1\"").arg(key));
        return false;
    }
    return true;
}

// The keys are the same names that applyRuleAttribute accepts. A new field of the rule needs
// adding in both places, or it can be set but not seen, or seen but not set.
QJsonObject ruleJson(const QVTReportDateRule &rule, const Calendar &calendar)
{
    return QJsonObject{{QStringLiteral("date"), dateJson(rule.date, calendar)},
                       {QStringLiteral("dateIntervalType"), rule.dateIntervalType},
                       {QStringLiteral("dateIntervalCount"), rule.dateIntervalCount},
                       {QStringLiteral("dateRoundDirection"), rule.dateRoundDirection},
                       {QStringLiteral("durationIntervalType"), rule.durationIntervalType},
                       {QStringLiteral("durationIntervalCount"), rule.durationIntervalCount},
                       {QStringLiteral("durationOccursBeforeDate"), rule.durationOccursBeforeDate}};
}

// An empty answer means either that the key is missing or null, with the error untouched, or that
// its value is bad, with the error set. Callers must look at the error before they take it as "not
// given".
std::optional<qint32> optionalInt32(const QJsonObject &request, const char *key, Error *error)
{
    const QJsonValue value = request.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return int32Of(value, QString::fromLatin1(key), error);
}

ProbeResult reportPeriod(const QJsonObject &request)
{
    Error error;
    const std::optional<Calendar> calendar = readCalendar(request, &error);
    // The two reads are chained so that a bad calendar keeps its own error. Both set the error
    // whenever they answer nothing, which is why testing "today" alone covers them both.
    const std::optional<QDateTime> today = calendar ? readToday(request, *calendar, &error) : std::nullopt;
    if (!today)
        return ProbeResult::fail(error);
    QVTReportDateRule rule; // a new report's
    const std::optional<qint32> option = optionalInt32(request, "option", &error);
    if (!error.isNull())
        return ProbeResult::fail(error);
    // Applied to the fresh rule before the attributes are read, so an attribute given along with
    // the option has the last word on its field.
    if (option)
        rule.applySemanticDateOption(*option);
    // A missing key passes this test and turns into an empty object below, so the loop does not
    // run. A null is refused here, unlike a null "option".
    const QJsonValue attributes = request.value(QLatin1String("attributes"));
    if (!attributes.isUndefined() && !attributes.isObject())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"attributes\" must be an object")));
    const QJsonObject given = attributes.toObject();
    // QJsonObject walks its keys in sorted order, not in that of the request. This does no harm
    // here, as each key sets a different field. The first bad attribute ends the op, and the
    // half-changed rule is local and simply dropped.
    for (auto it = given.begin(); it != given.end(); ++it)
        if (!applyRuleAttribute(rule, it.key(), it.value(), *calendar, &error))
            return ProbeResult::fail(error);
    const QVTReportDateRule::Period period = rule.period(*calendar, *today);
    // The option is asked of the finished rule rather than echoed from the request, so it shows
    // how the rule reads itself after the attributes were applied.
    return ProbeResult::ok(QJsonObject{
        {QStringLiteral("start"), dateJson(period.start, *calendar)},
        {QStringLiteral("end"), dateJson(period.end, *calendar)},
        {QStringLiteral("calculatedDurationDate"), dateJson(rule.calculatedDurationDate(*calendar, *today), *calendar)},
        {QStringLiteral("calculatedDate"), dateJson(rule.calculatedDate(*calendar, *today), *calendar)},
        {QStringLiteral("semanticDateOption"), rule.semanticDateOption()},
        {QStringLiteral("attributes"), ruleJson(rule, *calendar)}});
}

// Needs no document, since the display name is a static lookup by type number.
ProbeResult reportTypes(const QJsonObject &request)
{
    const QJsonValue types = request.value(QLatin1String("types"));
    if (!types.isArray())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"types\" must be an array of integers")));
    QJsonArray names;
    Error error;
    // The names come out in the order of the numbers, duplicates included, so names[i] belongs to
    // types[i]. One bad entry fails the whole request instead of leaving a gap that would shift
    // the rest.
    for (const QJsonValue &type : types.toArray()) {
        const std::optional<qint32> number = int32Of(type, QStringLiteral("types"), &error);
        if (!number)
            return ProbeResult::fail(error);
        names.append(QVTReport::displayNameForReportType(*number));
    }
    return ProbeResult::ok(QJsonObject{{QStringLiteral("names"), names}});
}

// --- reports of a document ----------------------------------------------------------

QVTReportsFeaturePackage *reportsOf(const ProbeDocument &document)
{
    // The document must have been opened, since its package is dereferenced here without a test.
    return QVTAccountsPackageReports::reportsFeaturePackage(*document.package());
}

// Finds the report by an exact match of its unique ID. A null answer always comes with the error
// set, either for a missing "report" key or for an ID that no report has.
QVTReport *findReport(const ProbeDocument &document, const QJsonObject &request, Error *error)
{
    const std::optional<QString> id = probeRequiredString(request, "report", error);
    if (!id)
        return nullptr;
    for (QVTReport *report : reportsOf(document)->orderedReports())
        if (report->uniqueID() == *id)
            return report;
    *error = probeMalformed(QStringLiteral("No report \"%1\"").arg(*id));
    return nullptr;
}

// This can change the package: a code it does not find is inserted as a new currency, trimmed and
// in upper case, so " chf " is stored as "CHF". The same text serves for all three arguments. When
// the insertion fails, the error is the package's own.
QVTCurrency *currencyForCode(QVTAccountsPackage *package, const QString &code, Error *error)
{
    if (QVTCurrency *existing = package->currencyForCurrencyCode(code))
        return existing;
    const QString upper = code.trimmed().toUpper();
    return package->insertNewCurrency(upper, upper, upper, error);
}

QVTPrimaryAccount *sourceAccountNamed(QVTAccountsPackage *package, const QString &name)
{
    // The comparison is exact, including case. When two accounts share a name, the first in the
    // package's order is taken. No error is set when none matches, so the caller words it.
    for (QVTPrimaryAccount *account : package->orderedAllSourceAccounts())
        if (account->name() == name)
            return account;
    return nullptr;
}

QVTAccount *destinationNamed(QVTAccountsPackage *package, const QString &fullName)
{
    // Destination accounts are compared by full name first, and only then are source accounts
    // tried by their plain name. When both kinds match the text, the destination account wins.
    for (QVTAccount *account : package->orderedAllDestinationAccounts())
        if (account->fullName() == fullName)
            return account;
    return sourceAccountNamed(package, fullName);
}

// A missing or null key gives an empty optional without an error, while [] gives an empty list.
// docAddReport relies on that difference to decide whether to store accounts at all.
std::optional<QStringList> stringList(const QJsonObject &request, const char *key, Error *error)
{
    const QJsonValue value = request.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    QStringList strings;
    // The loop stops at the first entry that is not a string, and the size test below notices it:
    // ["A", 3, "B"] yields one string against three entries and is refused. A value that is no
    // array yields zero against zero, hence the separate isArray test.
    for (const QJsonValue &entry : value.toArray()) {
        if (!entry.isString())
            break;
        strings.append(entry.toString());
    }
    if (!value.isArray() || strings.size() != value.toArray().size()) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be an array of strings").arg(QLatin1String(key)));
        return std::nullopt;
    }
    return strings;
}

// JSON null gives an optional holding a null predicate, which clears the stored one. An empty
// optional means failure, with the error set here or left to the parser.
std::optional<mirvo::Predicate> predicateOf(const QJsonValue &value, const QString &key, Error *error)
{
    if (value.isNull())
        return mirvo::Predicate();
    if (!value.isString()) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be predicate format text or null").arg(key));
        return std::nullopt;
    }
    const mirvo::Predicate predicate = mirvo::Predicate::parse(value.toString(), {}, error);
    if (predicate.isNull())
        return std::nullopt;
    return predicate;
}

// Sets one attribute of the report from its JSON value. The three helpers below read the value,
// call the setter only if it was well formed, and return whether it was, so a refused value leaves
// the report unchanged with the error set. A new attribute needs a branch here and an entry in
// describe.
bool setAttribute(QVTReport *report, QVTAccountsPackage *package, const QString &key, const QJsonValue &value,
                  const Calendar &calendar, Error *error)
{
    auto asInt = [&](auto setter) {
        const auto number = int32Of(value, key, error);
        if (number)
            setter(*number);
        return number.has_value();
    };
    auto asBool = [&](auto setter) {
        const auto flag = boolOf(value, key, error);
        if (flag)
            setter(*flag);
        return flag.has_value();
    };
    auto asPredicate = [&](auto setter) {
        const auto predicate = predicateOf(value, key, error);
        if (predicate)
            setter(*predicate);
        return predicate.has_value();
    };
    if (key == QLatin1String("option"))
        return asInt([&](qint32 v) { report->setSemanticDateOption(v); });
    if (key == QLatin1String("name") || key == QLatin1String("calendarID")) {
        if (!value.isString()) {
            *error = probeMalformed(QStringLiteral("\"%1\" must be a string").arg(key));
            return false;
        }
        // The conditional only chooses which of the two setters runs. Null is refused above, so
        // neither text can be cleared to null through this path.
        key == QLatin1String("name") ? report->setName(value.toString()) : report->setCalendarID(value.toString());
        return true;
    }
    if (key == QLatin1String("currency") || key == QLatin1String("currencyID")) {
        if (!value.isString()) {
            *error = probeMalformed(QStringLiteral("\"%1\" must be a string").arg(key));
            return false;
        }
        // A code may add a currency to the package through currencyForCode, while an ID is only
        // looked up and has to exist already.
        QVTCurrency *currency = key == QLatin1String("currency") ? currencyForCode(package, value.toString(), error)
                                                                 : package->currencyForId(value.toString());
        if (!currency) {
            // The lookup by ID sets no error, so the message is supplied here. An error already
            // set by a failed insertion is more exact and is kept.
            if (error->isNull())
                *error = probeMalformed(QStringLiteral("No currency \"%1\"").arg(value.toString()));
            return false;
        }
        report->setCurrency(currency);
        return true;
    }
    if (key == QLatin1String("type"))
        return asInt([&](qint32 v) { report->setReportType(v); });
    if (key == QLatin1String("categoryFilterOption"))
        return asInt([&](qint32 v) { report->setCategoryFilterOption(v); });
    if (key == QLatin1String("dateIntervalType"))
        return asInt([&](qint32 v) { report->setDateIntervalType(v); });
    if (key == QLatin1String("dateIntervalCount"))
        return asInt([&](qint32 v) { report->setDateIntervalCount(v); });
    if (key == QLatin1String("dateRoundDirection"))
        return asInt([&](qint32 v) { report->setDateRoundDirection(v); });
    if (key == QLatin1String("durationIntervalType"))
        return asInt([&](qint32 v) { report->setDurationIntervalType(v); });
    if (key == QLatin1String("durationIntervalCount"))
        return asInt([&](qint32 v) { report->setDurationIntervalCount(v); });
    if (key == QLatin1String("includeScheduledTransactions"))
        return asBool([&](bool v) { report->setIncludeScheduledTransactions(v); });
    if (key == QLatin1String("includeUncategorizedLineItems"))
        return asBool([&](bool v) { report->setIncludeUncategorizedLineItems(v); });
    if (key == QLatin1String("useAccountSmartCriteria"))
        return asBool([&](bool v) { report->setUseAccountSmartCriteria(v); });
    if (key == QLatin1String("durationOccursBeforeDate"))
        return asBool([&](bool v) { report->setDurationOccursBeforeDate(v); });
    // Both predicates answer to two keys: the stored attribute name used inside "set", and the
    // shorter one that docAddReport passes on from the top level of its request.
    if (key == QLatin1String("accountsPredicateData") || key == QLatin1String("accountPredicate"))
        return asPredicate([&](const mirvo::Predicate &p) { report->setAccountPredicate(p); });
    if (key == QLatin1String("categoriesPredicateData") || key == QLatin1String("categoryPredicate"))
        return asPredicate([&](const mirvo::Predicate &p) { report->setCategoryPredicate(p); });
    if (key == QLatin1String("date")) {
        const auto date = dateOf(value, key, calendar, error);
        if (date)
            report->setDate(*date);
        return date.has_value();
    }
    *error = probeMalformed(QStringLiteral("Unknown report attribute \"%1\"").arg(key));
    // "uniqueID" also ends here, as it is described but cannot be set. The "attributes" object of
    // an answer can therefore not be sent back whole as "set".
    return false;
}

bool applySet(QVTReport *report, QVTAccountsPackage *package, const QJsonObject &set, const Calendar &calendar,
              Error *error)
{
    // The option needs a step of its own because the loop below runs in key order, where "option"
    // comes after "date" and "dateIntervalType". Left to the loop, it would be applied on top of
    // the date attributes given with it.
    if (set.contains(QLatin1String("option"))
        && !setAttribute(report, package, QStringLiteral("option"), set.value(QLatin1String("option")), calendar, error))
        return false;
    // Where two keys reach the same setter, the later one in key order wins: "currencyID" is
    // applied after "currency". A failure leaves the earlier attributes set on the report in
    // memory, so callers must return without saving.
    for (auto it = set.begin(); it != set.end(); ++it)
        if (it.key() != QLatin1String("option") && !setAttribute(report, package, it.key(), it.value(), calendar, error))
            return false;
    return true;
}

// The counterpart of predicateOf: a null predicate is written as JSON null, which reads back as a
// null predicate.
QJsonValue predicateJson(const mirvo::Predicate &predicate)
{
    return predicate.isNull() ? QJsonValue() : QJsonValue(predicate.predicateFormat());
}

// A template because the report hands out lists of two different pointer types, and a QList of
// derived pointers does not convert to one of base pointers. The order of the list is kept.
template <typename A>
QJsonArray namesOf(const QList<A *> &accounts, bool fullNames)
{
    QJsonArray names;
    for (const A *account : accounts)
        names.append(fullNames ? account->fullName() : account->name());
    return names;
}

// Call prepare on the report first. The start and end are asked of the report itself, which works
// with the calendar and clock it was given, while the calendar passed here only decides how dates
// are written.
QJsonObject describe(QVTReport *report, const Calendar &calendar)
{
    // Only a null string becomes JSON null. An empty one stays "", so the two can be told apart in
    // the answer.
    const auto text = [](const QString &value) { return value.isNull() ? QJsonValue() : QJsonValue(value); };
    const QJsonObject attributes{
        {QStringLiteral("name"), text(report->name())},
        {QStringLiteral("type"), report->reportType()},
        {QStringLiteral("uniqueID"), text(report->uniqueID())},
        {QStringLiteral("currencyID"), text(report->stringValue(QStringLiteral("currencyID")))},
        {QStringLiteral("calendarID"), text(report->calendarID())},
        {QStringLiteral("includeScheduledTransactions"), report->includeScheduledTransactions()},
        {QStringLiteral("includeUncategorizedLineItems"), report->includeUncategorizedLineItems()},
        {QStringLiteral("useAccountSmartCriteria"), report->useAccountSmartCriteria()},
        {QStringLiteral("accountsPredicateData"), predicateJson(report->accountPredicate())},
        {QStringLiteral("categoryFilterOption"), report->categoryFilterOption()},
        {QStringLiteral("categoriesPredicateData"), predicateJson(report->categoryPredicate())},
        {QStringLiteral("date"), dateJson(report->date(), calendar)},
        {QStringLiteral("dateIntervalType"), report->dateIntervalType()},
        {QStringLiteral("dateIntervalCount"), report->dateIntervalCount()},
        {QStringLiteral("dateRoundDirection"), report->dateRoundDirection()},
        {QStringLiteral("durationIntervalType"), report->durationIntervalType()},
        {QStringLiteral("durationIntervalCount"), report->durationIntervalCount()},
        {QStringLiteral("durationOccursBeforeDate"), report->durationOccursBeforeDate()}};
    // This is the currency the report resolves for itself, and it may be null. The raw stored ID
    // stands beside it under "currencyID" in the attributes, so a mismatch between the two can be
    // seen.
    QVTCurrency *currency = report->currencyForNetWorthReport(nullptr);
    return QJsonObject{
        {QStringLiteral("uniqueID"), text(report->uniqueID())},
        {QStringLiteral("name"), text(report->name())},
        {QStringLiteral("type"), report->reportType()},
        {QStringLiteral("currency"), currency ? QJsonValue(currency->code()) : QJsonValue()},
        {QStringLiteral("attributes"), attributes},
        {QStringLiteral("semanticDateOption"), report->semanticDateOption()},
        {QStringLiteral("start"), dateJson(report->startDate(), calendar)},
        {QStringLiteral("end"), dateJson(report->endDate(), calendar)},
        {QStringLiteral("sourceAccounts"), namesOf(report->sourceAccounts(), false)},
        {QStringLiteral("destinationAccounts"), namesOf(report->destinationAccounts(), true)},
        {QStringLiteral("liabilityAccounts"), namesOf(report->sourceAccountsForLiabilityReport(nullptr), false)},
        {QStringLiteral("maxColumns"),
         QString::number(report->maxNumberOfDataColumnsForExpenseTableReport(nullptr))}};
}

// The calendar and today of the request, given to the report.
bool prepare(QVTReport *report, const QJsonObject &request, Calendar *calendar, Error *error)
{
    // Must run before the report is described or changed. Nothing is written to the report or to
    // the caller's calendar until both reads have succeeded, so a bad request leaves them as they
    // were.
    const std::optional<Calendar> made = readCalendar(request, error);
    const std::optional<QDateTime> today = made ? readToday(request, *made, error) : std::nullopt;
    if (!today)
        return false;
    *calendar = *made;
    report->setCalendarSetup(*made);
    const QDateTime now = *today;
    // The clock is frozen at one instant, so everything computed in the request sees the same
    // time, even when "today" was left out. The lambda holds its own copy because the report keeps
    // the clock after this function has returned.
    report->setClock([now] { return now; });
    return true;
}

// A missing or null "set" gives an empty object, so an empty optional can only mean an error.
// docReport uses the emptiness of the object to decide whether to save.
std::optional<QJsonObject> setObject(const QJsonObject &request, Error *error)
{
    const QJsonValue set = request.value(QLatin1String("set"));
    if (set.isUndefined() || set.isNull())
        return QJsonObject();
    if (!set.isObject()) {
        *error = probeMalformed(QStringLiteral("\"set\" must be an object"));
        return std::nullopt;
    }
    return set.toObject();
}

ProbeResult docAddReport(const QJsonObject &request)
{
    Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTAccountsPackage *package = document.package();
    // Each read runs only if the one before succeeded, which keeps the first error. The type is
    // optional, so its absence proves nothing and the error has to be tested as well.
    const std::optional<QString> name = probeRequiredString(request, "name", &error);
    const std::optional<QString> code = name ? probeRequiredString(request, "currency", &error) : std::nullopt;
    const std::optional<qint32> type = code ? optionalInt32(request, "type", &error) : std::nullopt;
    if (!code || !error.isNull())
        return ProbeResult::fail(error);
    // These four are read without stopping in between. A failed read sets the error and the later
    // ones do not clear it, so the single test below catches them all.
    const std::optional<qint32> option = optionalInt32(request, "option", &error);
    const std::optional<QStringList> sources = stringList(request, "sourceAccounts", &error);
    const std::optional<QStringList> destinations = stringList(request, "destinations", &error);
    const std::optional<QJsonObject> set = setObject(request, &error);
    if (!error.isNull() || !set)
        return ProbeResult::fail(error);

    // The first step that may change the package. It comes after the shape of the arguments above
    // has been checked.
    QVTCurrency *currency = currencyForCode(package, *code, &error);
    if (!currency)
        return ProbeResult::fail(error);
    // Names are turned into accounts before the report is created, so an unknown name ends the op
    // while there is no new report yet. The same holds for the destinations below.
    QList<QVTPrimaryAccount *> accounts;
    for (const QString &source : sources.value_or(QStringList())) {
        QVTPrimaryAccount *account = sourceAccountNamed(package, source);
        if (!account)
            return ProbeResult::fail(probeMalformed(QStringLiteral("No source account \"%1\"").arg(source)));
        accounts.append(account);
    }
    QList<QVTAccount *> categories;
    for (const QString &destination : destinations.value_or(QStringList())) {
        QVTAccount *account = destinationNamed(package, destination);
        if (!account)
            return ProbeResult::fail(probeMalformed(QStringLiteral("No category or account \"%1\"").arg(destination)));
        categories.append(account);
    }

    // Type 1 is used when the request names none.
    QVTReport *report = reportsOf(document)->insertNewReportName(*name, type.value_or(1), currency);
    Calendar calendar;
    if (!report || !prepare(report, request, &calendar, &error))
        return ProbeResult::fail(error);
    if (option)
        report->setSemanticDateOption(*option);
    // Tests whether the list was given, not whether it holds anything: [] stores an empty
    // selection, while a missing key leaves what the new report came with. The destinations follow
    // the same rule.
    if (sources)
        report->setStoredSourceAccounts(accounts);
    if (destinations)
        report->setStoredDestinationAccounts(categories);
    // Only a missing key is skipped. An explicit null goes through setAttribute and stores a null
    // predicate.
    for (const char *key : {"accountPredicate", "categoryPredicate"}) {
        const QJsonValue value = request.value(QLatin1String(key));
        if (!value.isUndefined()
            && !setAttribute(report, package, QString::fromLatin1(key), value, calendar, &error))
            return ProbeResult::fail(error);
    }
    // Comes last, so "set" overrides the option and predicates given at the top level. The answer
    // below is described from the report as it then stands.
    if (!applySet(report, package, *set, calendar, &error))
        return ProbeResult::fail(error);
    return document.answerAfterSaving(describe(report, calendar));
}

ProbeResult docReport(const QJsonObject &request)
{
    Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTAccountsPackage *package = document.package();
    QVTReport *report = findReport(document, request, &error);
    // When the report was not found, "set" stays empty and the error from findReport is kept, so
    // the test of "set" below covers both failures.
    const std::optional<QJsonObject> set = report ? setObject(request, &error) : std::nullopt;
    Calendar calendar;
    if (!set || !prepare(report, request, &calendar, &error))
        return ProbeResult::fail(error);
    const QJsonValue hidden = request.value(QLatin1String("useHiddenAccountsInCalculations"));
    if (!hidden.isUndefined() && !hidden.isBool())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"useHiddenAccountsInCalculations\" must be a boolean")));
    // Remembered so that the setting can be put back before the document is saved.
    const bool storedHidden = package->useHiddenAccountsInCalculations();
    if (hidden.isBool() && hidden.toBool() != storedHidden) {
        package->setUseHiddenAccountsInCalculations(hidden.toBool());
        // Whatever the report has cached may have been worked out under the other setting, so it
        // is dropped before the first description. Without a change of setting there is nothing to
        // drop.
        report->invalidateCachedData();
    }

    // Taken after the hidden-accounts setting is in force, so both descriptions are made under the
    // same setting, calendar and clock, and differ only by what "set" changed.
    const QJsonObject before = describe(report, calendar);
    if (!applySet(report, package, *set, calendar, &error))
        return ProbeResult::fail(error);
    QJsonObject answer = describe(report, calendar);
    answer.insert(QStringLiteral("before"), before);
    // Has to happen before the save at the end, or the choice of this one request would be written
    // into the document. Both descriptions are finished by then.
    if (package->useHiddenAccountsInCalculations() != storedHidden)
        package->setUseHiddenAccountsInCalculations(storedHidden);
    // With nothing to set, the document is closed without saving. An empty "set" object counts as
    // none.
    if (set->isEmpty()) {
        document.close();
        return ProbeResult::ok(answer);
    }
    return document.answerAfterSaving(answer);
}

ProbeResult docReports(const QJsonObject &request)
{
    Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QJsonArray reports;
    // Only stored values are read, so no calendar or clock is needed and prepare is not called.
    // The order is the one orderedReports gives, and the document is closed unsaved.
    for (const QVTReport *report : reportsOf(document)->orderedReports())
        reports.append(QJsonObject{{QStringLiteral("uniqueID"), report->uniqueID()}, {QStringLiteral("name"), report->name()}});
    document.close();
    return ProbeResult::ok(QJsonObject{{QStringLiteral("reports"), reports}});
}

ProbeResult docDeleteReport(const QJsonObject &request)
{
    Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTReport *report = findReport(document, request, &error);
    if (!report)
        return ProbeResult::fail(error);
    // The report pointer must not be used after this call. A refusal returns the package's error
    // and skips the save, so an answer that gets through always says true.
    const bool deleted = reportsOf(document)->deleteReport(report, &error);
    if (!deleted)
        return ProbeResult::fail(error);
    return document.answerAfterSaving(QJsonObject{{QStringLiteral("deleted"), deleted}});
}

} // namespace

// The names are what a request gives as "op". Each handler receives the whole request and, for the
// "doc." names, opens its own document, so nothing is shared between two requests.
MIRVO_PROBE_OP("report.period", reportPeriod);
MIRVO_PROBE_OP("report.types", reportTypes);
MIRVO_PROBE_OP("doc.addReport", docAddReport);
MIRVO_PROBE_OP("doc.report", docReport);
MIRVO_PROBE_OP("doc.reports", docReports);
MIRVO_PROBE_OP("doc.deleteReport", docDeleteReport);

// -- report view, editor and assistant ops: a report described as doc.report
// describes it, with the request's "today", "timeZone" and "firstWeekday".
QJsonObject probeDescribeReport(QVTReport *report, const QJsonObject &request, Error *error)
{
    // Defined outside the file's namespace so that other files can link to it. An empty object
    // means there is no description: either the report was null, with the error untouched, or
    // prepare failed and set it. The report keeps the calendar and clock it was given here.
    Calendar calendar;
    if (!report || !MIRVO_PROBE_FILE_ID::prepare(report, request, &calendar, error))
        return {};
    return MIRVO_PROBE_FILE_ID::describe(report, calendar);
}
