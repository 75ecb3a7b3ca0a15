// Bank statements of a source account: the proposal of the next one, and
// the making of one with the line items of its period.
//   {"op":"statement.propose","path":"…","account":"full name","now":"ISO","timeZone":"UTC"}
//     -> {"startDate":"ISO","endDate":"ISO","startBalance":"decimal or null","endBalance":"decimal"}
//   {"op":"statement.create","path":"…","account":"…","startDate":"ISO","endDate":"ISO",
//    "startBalance":"…","endBalance":"…","populate":1,"timeZone":"UTC"}
//     -> {"uniqueID":"…","lineItems":["uniqueID"],"difference":"…","balanced":false}
//   {"op":"statement.markCleared","path":"…","lineItems":["uniqueID"],"cleared":true}
//     -> {"lineItems":[{"uniqueID":"…","reconciledState":1}]}
// The account is named by full name or unique id and must hold its own line
// items (no smart or group account, no category). "timeZone" (UTC when
// absent) is the calendar's: a plain day ("2024-03-01") is midnight starting
// it there, and so is a date and time without an offset read. "now" is the
// current time when absent. Balances are decimals in strings, or null (a
// missing balance is stored as 0). "populate" is the
// "PopulateNewStatementOption" value, 1 when absent. Answers give dates in
// UTC. The proposal saves nothing; the other two save the document.
#include "DocumentOpSupport.h"
#include "ProbeRegistry.h"

#include "QVTNewStatementAttributes.h"

#include "primary/QVTAccount.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTStatement.h"

#include "calendar/Calendar.h"
#include "store/ManagedObjectContext.h"

#include <QJsonArray>
#include <QTimeZone>

namespace MIRVO_PROBE_FILE_ID {

using mirvo::Decimal;
using mirvo::Error;

// For requests that can be read but can't be carried out, such as a statement for an account that
// takes none.
Error probeRefused(const QString &why)
{
    return Error(QString::fromLatin1(kProbeErrorDomain), ProbeMalformedRequest, why);
}

// Empty only together with an error; an absent zone is not a failure and gives a UTC calendar.
// Callers can thus test the result alone.
std::optional<mirvo::Calendar> requestCalendar(const QJsonObject &request, Error *error)
{
    const std::optional<QString> zoneId = probeOptionalString(request, "timeZone", error);
    // Must come before the test for an absent zone: both cases give an empty optional, and without
    // this check a wrong value would quietly become UTC.
    if (!error->isNull())
        return std::nullopt;
    if (!zoneId)
        return mirvo::Calendar(QTimeZone::utc());
    const QTimeZone zone(zoneId->toUtf8());
    // Empty text is refused like an unknown zone, not taken as left out.
    if (zoneId->isEmpty() || !zone.isValid()) {
        *error = probeMalformed(QStringLiteral("Unknown time zone \"%1\"").arg(*zoneId));
        return std::nullopt;
    }
    return mirvo::Calendar(zone);
}

// Invalid (with the error set) for a present field that is no ISO date;
// invalid without an error for an absent one.
QDateTime readDate(const QJsonObject &request, const char *key, const mirvo::Calendar &calendar, Error *error)
{
    const std::optional<QString> text = probeOptionalString(request, key, error);
    // Covers both an absent field and one of the wrong type; the caller tells them apart by the
    // error.
    if (!text)
        return {};
    // A plain day is built by the calendar so that it starts at that zone's midnight: "2024-03-01"
    // in America/New_York is 05:00 UTC.
    if (const QDate day = probeDateAlone(*text); day.isValid()) {
        mirvo::DateComponents parts;
        parts.year = day.year();
        parts.month = day.month();
        parts.day = day.day();
        return calendar.dateFromComponents(parts);
    }
    QDateTime instant = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!instant.isValid()) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be an ISO 8601 date").arg(QLatin1String(key)));
        return {};
    }
    // Text without an offset is parsed as the machine's local time. The same clock reading is put
    // into the calendar's zone, not converted, so "2024-03-01T10:00:00" with a UTC calendar is
    // 10:00 UTC on any machine. Text with an offset or Z already names an instant and is left
    // alone.
    if (instant.timeSpec() == Qt::LocalTime)
        instant = QDateTime(instant.date(), instant.time(), calendar.timeZone());
    return instant;
}

// True for an absent or null field, with the balance emptied, and for a decimal in a string. On
// false the error is set and the balance keeps what it held.
bool readBalance(const QJsonObject &request, const char *key, std::optional<Decimal> *balance, Error *error)
{
    const QJsonValue value = request.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        balance->reset();
        return true;
    }
    // Spaces around the number are dropped, so " 100.00 " is read as 100.00. A bare JSON number is
    // refused.
    const Decimal number = value.isString() ? Decimal::fromString(value.toString().trimmed()) : Decimal::notANumber();
    if (number.isNaN()) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be a decimal number in a string or null").arg(QLatin1String(key)));
        return false;
    }
    *balance = number;
    return true;
}

// An invalid date gives empty text in the answer, not null.
QString isoText(const QDateTime &date)
{
    return date.isValid() ? date.toUTC().toString(Qt::ISODateWithMs) : QString();
}

// The named account, when it keeps line items of its own.
QVTPrimaryAccount *statementAccount(mirvo::ManagedObjectContext *context, const QString &name, Error *error)
{
    // The same text fills both placeholders, so one query covers the full name and the unique id.
    const mirvo::FetchRequest request(
        QStringLiteral("Account"),
        mirvo::Predicate::parse(QStringLiteral("fullName == %@ OR uniqueID == %@"), {name, name}));
    const QList<mirvo::ManagedObject *> found = context->executeFetchRequest(request, nullptr);
    // No match and several matches are refused alike. Two accounts can match when they share a
    // full name, and picking one of them could put a statement on the wrong account.
    if (found.size() != 1) {
        *error = probeMalformed(QStringLiteral("No single account is named \"%1\"").arg(name));
        return nullptr;
    }
    // Two conditions: the class must be a primary account, and its role must be 1. The cast is
    // tested first because the role can only be read from a non-null account.
    auto *account = dynamic_cast<QVTPrimaryAccount *>(found.first());
    if (!account || account->accountRole() != 1) {
        *error = probeRefused(QStringLiteral("\"%1\" takes no statements").arg(name));
        return nullptr;
    }
    return account;
}

// Checks all the request's fields before opening the document, and closes it without saving.
ProbeResult statementPropose(const QJsonObject &request)
{
    Error error;
    const std::optional<QString> name = probeRequiredString(request, "account", &error);
    if (!name)
        return ProbeResult::fail(error);
    const std::optional<mirvo::Calendar> calendar = requestCalendar(request, &error);
    if (!calendar)
        return ProbeResult::fail(error);
    QDateTime now = readDate(request, "now", *calendar, &error);
    if (!error.isNull())
        return ProbeResult::fail(error);
    // An invalid date without an error means that "now" was left out; a bad one has already been
    // refused above.
    if (!now.isValid())
        now = QDateTime::currentDateTimeUtc();

    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTPrimaryAccount *account = statementAccount(document.context(), *name, &error);
    if (!account)
        return ProbeResult::fail(error);
    // The proposal depends on the account, the calendar and this "now", so passing a fixed "now"
    // makes the answer repeatable for an unchanged document.
    const QVTNewStatementAttributes proposal(account, *calendar, now);
    // The two balances treat a missing value differently: the start balance stays null in the
    // answer, while the end balance becomes "0".
    const std::optional<Decimal> startBalance = proposal.startBalance();
    const QJsonObject answer{
        {QStringLiteral("startDate"), isoText(proposal.startDate())},
        {QStringLiteral("endDate"), isoText(proposal.endDate())},
        {QStringLiteral("startBalance"), startBalance ? QJsonValue(startBalance->toString()) : QJsonValue()},
        {QStringLiteral("endBalance"), proposal.endBalance().value_or(Decimal(0)).toString()}};
    document.close();
    return ProbeResult::ok(answer);
}

// All the fields are read before the document is opened. The new statement is then made through
// the same attributes object that statementPropose reads its proposal from.
ProbeResult statementCreate(const QJsonObject &request)
{
    Error error;
    const std::optional<QString> name = probeRequiredString(request, "account", &error);
    if (!name)
        return ProbeResult::fail(error);
    const std::optional<mirvo::Calendar> calendar = requestCalendar(request, &error);
    if (!calendar)
        return ProbeResult::fail(error);
    const QDateTime startDate = readDate(request, "startDate", *calendar, &error);
    // Read only if the start date gave no error, so that the first error is the one reported.
    const QDateTime endDate = error.isNull() ? readDate(request, "endDate", *calendar, &error) : QDateTime();
    if (!error.isNull())
        return ProbeResult::fail(error);
    // Absent dates pass the error check above, since readDate reports none for them; this is where
    // they are refused.
    if (!startDate.isValid() || !endDate.isValid())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"startDate\" and \"endDate\" are required")));
    std::optional<Decimal> startBalance, endBalance;
    if (!readBalance(request, "startBalance", &startBalance, &error) || !readBalance(request, "endBalance", &endBalance, &error))
        return ProbeResult::fail(error);
    const std::optional<int> populate = probeOptionalInt(request, "populate", &error);
    if (!error.isNull())
        return ProbeResult::fail(error);

    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTPrimaryAccount *account = statementAccount(document.context(), *name, &error);
    if (!account)
        return ProbeResult::fail(error);
    // The sheet's values as the user left them: no proposal is kept.
    QVTNewStatementAttributes attributes(account, *calendar, QDateTime::currentDateTimeUtc());
    // All four values are set, even empty balances, so that none of those the constructor worked
    // out stays behind. A null balance in the request therefore replaces a proposed one.
    attributes.setStartDate(startDate);
    attributes.setEndDate(endDate);
    attributes.setStartBalance(startBalance);
    attributes.setEndBalance(endBalance);
    QVTStatement *statement =
        attributes.createStatement(populate.value_or(int(QVTNewStatementAttributes::PopulateCleared)), &error);
    if (!statement)
        return ProbeResult::fail(error);
    QJsonArray lineItems;
    // Asked of the finished statement, so the list shows what the "populate" choice really took
    // in.
    for (const QVTLineItem *lineItem : statement->orderedReconciledLineItems())
        lineItems.append(lineItem->uniqueID());
    return document.answerAfterSaving(QJsonObject{{QStringLiteral("uniqueID"), statement->uniqueID()},
                                                  {QStringLiteral("lineItems"), lineItems},
                                                  {QStringLiteral("difference"), statement->difference().toString()},
                                                  {QStringLiteral("balanced"), statement->balanced()}});
}

// "cleared" may be left out but not null: null is neither undefined nor a boolean and is refused.
ProbeResult statementMarkCleared(const QJsonObject &request)
{
    const QJsonValue ids = request.value(QLatin1String("lineItems"));
    const QJsonValue cleared = request.value(QLatin1String("cleared"));
    if (!ids.isArray() || (!cleared.isUndefined() && !cleared.isBool()))
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"lineItems\" must be an array and \"cleared\" true or false")));
    Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    // Every id is found before the first change.
    QList<QVTLineItem *> lineItems;
    for (const QJsonValue &id : ids.toArray()) {
        // An id that isn't a string is treated as not found without a lookup. One unknown id
        // refuses the whole request while all the line items are still unchanged.
        QVTLineItem *lineItem = id.isString() ? QVTLineItem::lineItemForId(id.toString(), document.context()) : nullptr;
        if (!lineItem)
            return ProbeResult::fail(probeRefused(QStringLiteral("no line item \"%1\"").arg(id.toString())));
        lineItems.append(lineItem);
    }
    QJsonArray answer;
    for (QVTLineItem *lineItem : std::as_const(lineItems)) {
        // The default covers a "cleared" that was left out, which means true.
        lineItem->setCleared(cleared.toBool(true));
        // The state is read back after the change, so the answer shows the result the line item
        // arrived at and not the value requested. An id sent twice is answered twice.
        answer.append(QJsonObject{{QStringLiteral("uniqueID"), lineItem->uniqueID()},
                                  {QStringLiteral("reconciledState"), lineItem->reconciledState()}});
    }
    return document.answerAfterSaving(QJsonObject{{QStringLiteral("lineItems"), answer}});
}

} // namespace

MIRVO_PROBE_OP("statement.propose", statementPropose);
MIRVO_PROBE_OP("statement.create", statementCreate);
MIRVO_PROBE_OP("statement.markCleared", statementMarkCleared);
