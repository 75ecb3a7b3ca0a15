// Transaction templates of a document.
//   {"op":"doc.addTemplate","path":"…","title":"Rent","note":"…","type":"Check","amount":"-900",
//    "lines":[{"account":"Housing:Rent","amount":"900","memo":"…","variableAmount":false}],
//    "schedules":[{"account":"Checking","nextDate":"2025-03-01","interval":2,"multiplier":1,
//                  "unlimited":true,"posts":0,"reminder":false,"calendar":"Bills","eventID":"…"}]}
// answers {"uniqueID":"…","schedules":["…"]}. Every key is optional. Without
// "lines" the template keeps its one empty line; an empty array leaves it
// none. Accounts are named by full name or unique id, the type by its
// identifier. "rules" are import rules in predicate format text
// (["transaction.title BEGINSWITH[c] \"AMZN\""]). "calendar" names the
// calendar (made when missing) in which the schedule keeps an all-day event
// for its next date; "eventID" is stored as given. Everything is checked
// before the first change; a refused request saves nothing.
//   {"op":"doc.templates","path":"…","payee":"AC","whole":false,"predicate":"…"}
// lists the templates by title (those of the payee look-up, or those with
// an import rule of that predicate text; neither: all) as
// {"templates":[{"uniqueID","title","note","amount","type","nextDate",
// "defaultAccount","mainLine","lines","schedules":[{"uniqueID",…as added,
// "eventNextDate"}]}]}. Dates are local "yyyy-MM-ddTHH:mm:ss".
#include "DocumentOpSupport.h"
#include "ProbeRegistry.h"
#include "TemplateOpSupport.h"

#include "transactiontemplates/QVTImportMatchTemplate.h"
#include "transactiontemplates/QVTLineItemTemplate.h"
#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountTraits.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransactionType.h"

#include "store/ManagedObjectContext.h"

#include <QJsonArray>
#include <QTimeZone>

#include <limits>
#include <vector>

namespace MIRVO_PROBE_FILE_ID {

using mirvo::Decimal;
using mirvo::Error;
using OptionalDecimal = std::optional<Decimal>;

// Wraps a well-formed request that the document cannot satisfy, such as an unknown account or
// type. It uses the same ProbeMalformedRequest code as a badly shaped request, so a caller can
// tell the two apart only by the text.
Error probeRefused(const QString &why)
{
    return Error(QString::fromLatin1(kProbeErrorDomain), ProbeMalformedRequest, why);
}

// The name is bound twice, once for each side of the OR, so one string may be either a full name
// or a unique id. Returns nullptr unless the match is unique.
QVTAccount *accountNamed(mirvo::ManagedObjectContext *context, const QString &name)
{
    const mirvo::FetchRequest request(QStringLiteral("Account"),
                                      mirvo::Predicate::parse(QStringLiteral("fullName == %@ OR uniqueID == %@"), {name, name}));
    // Fetch errors are not collected: a failed look-up and an unknown name both reach the caller
    // as nullptr.
    const QList<mirvo::ManagedObject *> found = context->executeFetchRequest(request, nullptr);
    // Two accounts with the same full name give two hits and so count as not found; taking the
    // first would pick one arbitrarily. Such accounts can still be named by unique id.
    return found.size() == 1 ? dynamic_cast<QVTAccount *>(found.first()) : nullptr;
}

// An absent or null key succeeds and leaves *value untouched, so callers can tell "not given" from
// zero.
bool readDecimal(const QJsonObject &object, const char *key, OptionalDecimal *value, Error *error)
{
    const QJsonValue json = object.value(QLatin1String(key));
    if (json.isUndefined() || json.isNull())
        return true;
    // A JSON number is turned into NaN on purpose and refused below: "-900" is read, -900 is not.
    // Text keeps the decimal exact, where a JSON number would pass through a double.
    const Decimal d = json.isString() ? Decimal::fromString(json.toString()) : Decimal::notANumber();
    if (d.isNaN()) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be a decimal number in a string").arg(QLatin1String(key)));
        return false;
    }
    *value = d;
    return true;
}

// Absent or null leaves *value empty, which later means the setter is not called and the template
// object keeps its own default. Only real JSON booleans pass; 0, 1 and "true" are refused.
bool readBool(const QJsonObject &object, const char *key, std::optional<bool> *value, Error *error)
{
    const QJsonValue json = object.value(QLatin1String(key));
    if (json.isUndefined() || json.isNull())
        return true;
    if (!json.isBool()) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be true or false").arg(QLatin1String(key)));
        return false;
    }
    *value = json.toBool();
    return true;
}

// Reads a whole number of zero or more. Unlike readDecimal and readBool it assigns *value even
// when the key is absent, so whatever was there before is replaced.
bool readCount(const QJsonObject &object, const char *key, std::optional<int> *value, Error *error)
{
    *value = probeOptionalInt(object, key, error);
    if (*error)
        return false;
    // Multiplier and posts are later cast to quint64, where -1 would become 18446744073709551615,
    // so negatives have to stop here.
    if (*value && **value < 0) {
        *error = probeMalformed(QStringLiteral("\"%1\" must not be negative").arg(QLatin1String(key)));
        return false;
    }
    return true;
}

// An array of objects under the key, or none.
bool readObjects(const QJsonObject &request, const char *key, std::optional<std::vector<QJsonObject>> *objects, Error *error)
{
    const QJsonValue json = request.value(QLatin1String(key));
    if (json.isUndefined() || json.isNull())
        return true;
    if (!json.isArray()) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be an array").arg(QLatin1String(key)));
        return false;
    }
    // Collected in a local vector and moved out only at the end, so a bad element leaves *objects
    // unset. An empty array still yields an engaged optional holding no elements, which
    // docAddTemplate treats differently from a missing key.
    std::vector<QJsonObject> read;
    for (const QJsonValue &value : json.toArray()) {
        if (!value.isObject()) {
            *error = probeMalformed(QStringLiteral("each of \"%1\" must be an object").arg(QLatin1String(key)));
            return false;
        }
        read.push_back(value.toObject());
    }
    *objects = std::move(read);
    return true;
}


// One entry of "lines", checked and resolved but not yet applied. A null account means the request
// named none; the empty optionals mean the key was not given.
struct TemplateLine {
    QVTAccount *account = nullptr;
    OptionalDecimal amount;
    std::optional<QString> memo;
    std::optional<bool> variableAmount;
};

// One entry of "schedules" after checking. The account is non-null once readSchedule has
// succeeded, and an invalid nextDate stands for "not given", so that field needs no optional.
struct Schedule {
    QVTPrimaryAccount *account = nullptr;
    QDateTime nextDate;
    std::optional<int> interval, multiplier, posts;
    std::optional<bool> unlimited, reminder;
    std::optional<QString> eventID;
    std::optional<QString> calendar;
};

// Fills *line from one request object, resolving the account in the open document's context. It
// changes nothing in the document, so it can run for every line before the template is made.
bool readLine(const QJsonObject &object, mirvo::ManagedObjectContext *context, TemplateLine *line, Error *error)
{
    const auto name = probeOptionalString(object, "account", error);
    line->memo = probeOptionalString(object, "memo", error);
    // The string reads above and the typed reads here report into the same error. Testing it first
    // stops the chain before a later read can run on top of an earlier failure.
    if (*error || !readDecimal(object, "amount", &line->amount, error)
        || !readBool(object, "variableAmount", &line->variableAmount, error))
        return false;
    if (name) {
        line->account = accountNamed(context, *name);
        // An account that exists but cannot be used by line items is refused with the same message
        // as an unknown one. A line without "account" skips this block and keeps nullptr.
        if (!line->account || !line->account->canBeUsedByLineItems()) {
            *error = probeRefused(QStringLiteral("no account or category \"%1\" for a line").arg(*name));
            return false;
        }
    }
    return true;
}

// Fills *schedule from one request object. The account is required here, unlike for a line,
// because insertNewScheduleMatchTemplate() is later called with it.
bool readSchedule(const QJsonObject &object, QVTAccountsPackage *package, Schedule *schedule, Error *error)
{
    const auto name = probeRequiredString(object, "account", error);
    const auto nextDate = probeOptionalString(object, "nextDate", error);
    schedule->eventID = probeOptionalString(object, "eventID", error);
    schedule->calendar = probeOptionalString(object, "calendar", error);
    // After this check *name is dereferenced without a test of its own, so it relies on
    // probeRequiredString having set the error whenever it returns nothing.
    if (*error || !readCount(object, "interval", &schedule->interval, error)
        || !readCount(object, "multiplier", &schedule->multiplier, error) || !readCount(object, "posts", &schedule->posts, error)
        || !readBool(object, "unlimited", &schedule->unlimited, error)
        || !readBool(object, "reminder", &schedule->reminder, error))
        return false;
    // The calendar is made now, so a name that cannot be one refuses the
    // request before the document changes.
    if (schedule->calendar && !QVTScheduleMatchTemplate::calendarStore().makeCalendar(*schedule->calendar, error))
        return false;
    // The cast turns both an unknown name and an account of another class into nullptr. The role
    // test then narrows primary accounts further, and all three cases share one refusal.
    auto *account = dynamic_cast<QVTPrimaryAccount *>(accountNamed(package->managedObjectContext(), *name));
    if (!account || qvtAccountRoleOf(account) != 1) {
        *error = probeRefused(QStringLiteral("no source account \"%1\" for a schedule").arg(*name));
        return false;
    }
    schedule->account = account;
    if (nextDate) {
        // The date text is read with the package at hand, which is why this waits until the
        // document is open. An unreadable date is refused here, since an invalid nextDate would
        // later pass for one that was not given.
        schedule->nextDate = probeReadDocumentDate(*nextDate, package);
        if (!schedule->nextDate.isValid()) {
            *error = probeMalformed(QStringLiteral("\"nextDate\" must be an ISO 8601 date"));
            return false;
        }
    }
    return true;
}

// Works in stages: check what the request alone can tell, open the document, resolve type,
// accounts and schedules against it, then build the template and save. Keep new checks ahead of
// insertNewTemplateForMatch(), so that a bad request is turned away before the document is
// touched.
ProbeResult docAddTemplate(const QJsonObject &request)
{
    Error error;
    const auto title = probeOptionalString(request, "title", &error);
    const auto note = probeOptionalString(request, "note", &error);
    const auto typeName = probeOptionalString(request, "type", &error);
    OptionalDecimal amount;
    std::optional<std::vector<QJsonObject>> lineObjects, scheduleObjects;
    if (error || !readDecimal(request, "amount", &amount, &error) || !readObjects(request, "lines", &lineObjects, &error)
        || !readObjects(request, "schedules", &scheduleObjects, &error))
        return ProbeResult::fail(error);
    // Import rules: predicates in format text, each read before anything changes.
    QList<mirvo::Predicate> rules;
    const QJsonValue ruleTexts = request.value(QLatin1String("rules"));
    if (!ruleTexts.isUndefined() && !ruleTexts.isNull()) {
        if (!ruleTexts.isArray())
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"rules\" must be an array of predicate texts")));
        for (const QJsonValue &text : ruleTexts.toArray()) {
            Error ruleError;
            // A non-string element becomes a null predicate, so one isNull() test covers both a
            // wrong JSON type and text that does not parse.
            const mirvo::Predicate rule = text.isString() ? mirvo::Predicate::parse(text.toString(), {}, &ruleError)
                                                          : mirvo::Predicate();
            if (rule.isNull())
                return ProbeResult::fail(probeMalformed(
                    QStringLiteral("a rule must be a predicate text: %1").arg(ruleError.localizedDescription())));
            rules.append(rule);
        }
    }

    ProbeDocument document;
    // Opened only after the checks that need no document, so a malformed request fails without
    // opening anything.
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    auto *templates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*document.package());
    if (!templates)
        return ProbeResult::fail(probeRefused(QStringLiteral("the document has no transaction templates")));
    QVTTransactionType *type = nullptr;
    if (typeName) {
        // An unknown identifier is refused, while a missing "type" leaves the pointer null and the
        // new template's type as it is.
        type = document->transactionTypeForIdentifier(*typeName);
        if (!type)
            return ProbeResult::fail(probeRefused(QStringLiteral("no transaction type \"%1\"").arg(*typeName)));
    }
    std::vector<TemplateLine> lines;
    // Missing and empty "lines" both give zero rounds here. The difference lives on in
    // lineObjects, which is tested again once the template exists.
    for (const QJsonObject &object : lineObjects.value_or(std::vector<QJsonObject>{})) {
        TemplateLine line;
        if (!readLine(object, document.context(), &line, &error))
            return ProbeResult::fail(error);
        lines.push_back(line);
    }
    std::vector<Schedule> schedules;
    for (const QJsonObject &object : scheduleObjects.value_or(std::vector<QJsonObject>{})) {
        Schedule schedule;
        if (!readSchedule(object, document.package(), &schedule, &error))
            return ProbeResult::fail(error);
        schedules.push_back(schedule);
    }

    // The first change to the document. It is made for no match, so the template starts without
    // values taken from one.
    QVTTransactionTemplate *transactionTemplate = templates->insertNewTemplateForMatch(nullptr);
    if (!transactionTemplate)
        return ProbeResult::fail(probeRefused(QStringLiteral("the template could not be made")));
    if (title)
        transactionTemplate->setTitle(*title);
    if (note)
        transactionTemplate->setNote(*note);
    if (type)
        transactionTemplate->setTransactionType(type);
    // Called even when no amount was given, passing the empty optional on; title, note and type
    // are set only when present.
    transactionTemplate->setAmount(amount);
    if (lineObjects) {
        // The list is a local copy, so deleting lines inside the loop does not disturb the
        // iteration. It also fixes how many lines can be reused below.
        QList<QVTLineItemTemplate *> existing = transactionTemplate->orderedLineItems();
        if (lines.empty())
            for (QVTLineItemTemplate *line : existing)
                transactionTemplate->deleteLineItemTemplate(line);
        // Existing lines are filled before new ones are inserted. With one line present and two
        // requested, i = 0 reuses existing[0] and i = 1 inserts a second, so the template's
        // initial empty line does not stay behind as an extra.
        for (size_t i = 0; i < lines.size(); ++i) {
            QVTLineItemTemplate *line =
                i < size_t(existing.size()) ? existing[qsizetype(i)] : transactionTemplate->insertNewLineItem();
            // Account and amount are written even when not given, which leaves the line with no
            // account or no amount. A line without an account is what describeTemplate looks for
            // before it asks for the main line.
            line->setAccount(lines[i].account);
            line->setTransactionAmount(lines[i].amount);
            if (lines[i].memo)
                line->setMemo(*lines[i].memo);
            if (lines[i].variableAmount)
                line->setVariableAmount(*lines[i].variableAmount);
        }
    }
    QJsonArray scheduleIDs;
    // Works on the checked copies, not the JSON. Each optional setting is applied only when given,
    // so omitted keys keep what the new schedule starts with.
    for (const Schedule &s : schedules) {
        QVTScheduleMatchTemplate *schedule = templates->insertNewScheduleMatchTemplate(s.account);
        schedule->setTransactionTemplate(transactionTemplate);
        if (s.nextDate.isValid())
            schedule->setNextDate(s.nextDate);
        if (s.interval)
            schedule->setRepeatInterval(QVTFCalendarIntervalType(*s.interval));
        if (s.multiplier)
            schedule->setRepeatMultiplier(quint64(*s.multiplier));
        if (s.posts)
            schedule->setNumberOfPosts(quint64(*s.posts));
        if (s.unlimited)
            schedule->setUnlimitedRepeat(*s.unlimited);
        if (s.reminder)
            schedule->setHasReminderNotification(*s.reminder);
        if (s.eventID)
            schedule->setExternalCalendarEventID(*s.eventID);
        // Asked after the event ID has been stored, so a schedule that already finds an event by
        // that ID keeps it and no second one is made.
        if (s.calendar && !schedule->calEvent()) {
            mirvo::CalendarStore store = QVTScheduleMatchTemplate::calendarStore();
            mirvo::CalendarEvent event = store.event();
            event.setCalendarTitle(*s.calendar);
            // The order matters: the title and the schedule's data go into the event before it is
            // saved, and the next date was set earlier so that it is known by now. The event is
            // linked to the schedule only once the store has accepted it. A failed save returns
            // before the document is saved.
            schedule->updateEvent(event);
            if (!store.saveEvent(event, &error))
                return ProbeResult::fail(error);
            schedule->setCalEvent(event);
        }
        // Appended in request order, so the caller can match each id to its entry in "schedules".
        scheduleIDs.append(schedule->uniqueID());
    }
    // Each rule is its own object pointing at the template. docTemplates follows that same link
    // back when it filters by predicate.
    for (const mirvo::Predicate &predicate : rules)
        if (QVTImportMatchTemplate *rule = templates->insertNewImportMatchTemplate(predicate))
            rule->setTransactionTemplate(transactionTemplate);
    // The only place this operation saves the document; the early returns above leave without
    // getting here.
    return document.answerAfterSaving(
        QJsonObject{{QStringLiteral("uniqueID"), transactionTemplate->uniqueID()}, {QStringLiteral("schedules"), scheduleIDs}});
}

// Amounts go out as strings, the form readDecimal accepts, so an answered amount can be sent back
// unchanged. No amount becomes JSON null.
QJsonValue text(const OptionalDecimal &value)
{
    return value ? QJsonValue(value->toString()) : QJsonValue();
}

// Tells a null string from an empty one: a note that was never set shows as null, one set to empty
// text as "".
QJsonValue text(const QString &value)
{
    return value.isNull() ? QJsonValue() : QJsonValue(value);
}

// The keys match those readLine takes, so a described line has the shape of a requested one. A
// line without an account shows null for it.
QJsonObject describeLine(const QVTLineItemTemplate &line)
{
    const QVTAccount *account = line.account();
    return QJsonObject{{QStringLiteral("account"), account ? QJsonValue(account->fullName()) : QJsonValue()},
                       {QStringLiteral("amount"), text(line.transactionAmount())},
                       {QStringLiteral("memo"), text(line.memo())},
                       {QStringLiteral("variableAmount"), line.variableAmount()}};
}

// Builds the answer by reading only. Lines and schedules follow the order the template itself
// gives them, and missing values become JSON null so that every key is present.
QJsonObject describeTemplate(const QVTTransactionTemplate &transactionTemplate)
{
    QJsonArray lines;
    for (const QVTLineItemTemplate *line : transactionTemplate.orderedLineItems())
        lines.append(describeLine(*line));
    QJsonArray schedules;
    for (const QVTScheduleMatchTemplate *schedule : transactionTemplate.orderedScheduleMatchTemplates())
        schedules.append(probeDescribeSchedule(*schedule));
    const QVTPrimaryAccount *defaultAccount = transactionTemplate.defaultAccount();
    // Asked quietly: a template whose lines all have accounts has none.
    const QVTLineItemTemplate *mainLine = nullptr;
    // mainLineItem() is called only once a line without an account has turned up. With lines for
    // Housing:Rent and for no account, the second triggers the call; if both had accounts,
    // "mainLine" would stay null.
    for (const QVTLineItemTemplate *line : transactionTemplate.orderedLineItems())
        if (!line->account()) {
            mainLine = transactionTemplate.mainLineItem();
            break;
        }
    return QJsonObject{{QStringLiteral("uniqueID"), transactionTemplate.uniqueID()},
                       {QStringLiteral("title"), text(transactionTemplate.title())},
                       {QStringLiteral("note"), text(transactionTemplate.note())},
                       {QStringLiteral("type"), text(transactionTemplate.transactionTypeID())},
                       {QStringLiteral("amount"), text(transactionTemplate.amount())},
                       {QStringLiteral("nextDate"), probeLocalDateText(transactionTemplate.nextDate())},
                       {QStringLiteral("defaultAccount"), defaultAccount ? QJsonValue(defaultAccount->fullName()) : QJsonValue()},
                       {QStringLiteral("mainLine"), mainLine ? QJsonValue(describeLine(*mainLine)) : QJsonValue()},
                       {QStringLiteral("lines"), lines},
                       {QStringLiteral("schedules"), schedules}};
}

// Picks templates by payee or takes them all, then narrows by predicate. When both keys are given,
// a template must satisfy both to be listed.
ProbeResult docTemplates(const QJsonObject &request)
{
    Error error;
    const auto payee = probeOptionalString(request, "payee", &error);
    const auto predicateText = probeOptionalString(request, "predicate", &error);
    std::optional<bool> whole;
    if (error || !readBool(request, "whole", &whole, &error))
        return ProbeResult::fail(error);
    mirvo::Predicate predicate;
    if (predicateText) {
        // Parsed before the document is opened, so a bad predicate text is refused without opening
        // it.
        predicate = mirvo::Predicate::parse(*predicateText, {}, &error);
        if (predicate.isNull())
            return ProbeResult::fail(
                probeMalformed(QStringLiteral("\"predicate\" must be a predicate text: %1").arg(error.localizedDescription())));
    }
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    auto *templates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*document.package());
    QJsonArray all;
    // A document without the template package answers an empty list here, whereas doc.addTemplate
    // refuses it.
    if (templates) {
        // "whole" matters only together with "payee" and counts as false when absent.
        QList<QVTTransactionTemplate *> chosen = payee ? templates->transactionTemplatesForPayee(*payee, whole.value_or(false))
                                                       : templates->orderedTransactionTemplates();
        if (predicateText) {
            QList<const QVTTransactionTemplate *> ruled;
            // Goes from the matching import rules to their templates. A template with several
            // matching rules may appear twice in ruled, which is harmless because the list is only
            // asked whether it contains a template.
            for (const QVTImportMatchTemplate *rule : templates->importMatchTemplatesForPredicate(predicate))
                ruled.append(rule->transactionTemplate());
            // Removing from chosen, not listing ruled, keeps the order chosen above and lists no
            // template twice on account of its rules.
            chosen.removeIf([&ruled](const QVTTransactionTemplate *each) { return !ruled.contains(each); });
        }
        for (const QVTTransactionTemplate *transactionTemplate : chosen)
            all.append(describeTemplate(*transactionTemplate));
    }
    return ProbeResult::ok(QJsonObject{{QStringLiteral("templates"), all}});
}

MIRVO_PROBE_OP("doc.addTemplate", docAddTemplate);
MIRVO_PROBE_OP("doc.templates", docTemplates);

} // namespace

// Defined outside the file's namespace because the shared header declares it. The text carries no
// zone or offset: midnight UTC on 2025-03-01 reads "2025-03-01T01:00:00" on a machine one hour
// ahead, so answers depend on the machine's time zone.
QJsonValue probeLocalDateText(const QDateTime &date)
{
    return date.isValid() ? QJsonValue(date.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))) : QJsonValue();
}

QJsonObject probeDescribeSchedule(const QVTScheduleMatchTemplate &schedule)
{
    const QVTPrimaryAccount *account = schedule.account();
    // Held as an optional because a schedule need not have an event; "calendar" is then null,
    // while "eventID" still shows the stored ID.
    const std::optional<mirvo::CalendarEvent> event = schedule.calEvent();
    // The interval goes out as the enum's number, the same form doc.addTemplate takes. The two
    // counts are cast to qint64 because QJsonValue has no constructor for unsigned 64-bit values.
    return QJsonObject{{QStringLiteral("uniqueID"), schedule.uniqueID()},
                       {QStringLiteral("account"), account ? QJsonValue(account->fullName()) : QJsonValue()},
                       {QStringLiteral("nextDate"), probeLocalDateText(schedule.nextDate())},
                       {QStringLiteral("interval"), int(schedule.repeatInterval())},
                       {QStringLiteral("multiplier"), qint64(schedule.repeatMultiplier())},
                       {QStringLiteral("unlimited"), schedule.unlimitedRepeat()},
                       {QStringLiteral("posts"), qint64(schedule.numberOfPosts())},
                       {QStringLiteral("reminder"), schedule.hasReminderNotification()},
                       {QStringLiteral("calendar"), event ? QJsonValue(event->calendarTitle()) : QJsonValue()},
                       {QStringLiteral("eventID"), MIRVO_PROBE_FILE_ID::text(schedule.externalCalendarEventID())},
                       {QStringLiteral("eventNextDate"), probeLocalDateText(schedule.externalCalendarNextDate())}};
}

// Gives other operations the same description that doc.templates uses, so the two cannot drift
// apart.
QJsonObject probeDescribeTemplate(const QVTTransactionTemplate &transactionTemplate)
{
    return MIRVO_PROBE_FILE_ID::describeTemplate(transactionTemplate);
}
