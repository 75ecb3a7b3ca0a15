// The schedule editor of a template, without its window.
//   {"op":"schedule.edit","path","template":"id or title","now":"2025-04-15T09:30:00",
//    "steps":[{"set":{"box":0,"addToiCal":true,"calendar":"Bills","account":"Checking",
//             "nextDate":"2025-05-01","interval":2,"multiplier":1,"unlimited":true,"posts":0,
//             "reminder":false}},{"add":true},{"delete":0}],"end":"save|cancel"}
//   → {"boxesAtOpen":[{"account","nextDate","addToiCal"}],"schedules":[as doc.templates lists them]}
// "now" is the clock new boxes are dated by (else the current time). A set
// step changes the keys it names (the calendar before the option). "end" is
// "save" unless given: Save writes the boxes and saves the document, Cancel
// writes nothing. A refused step answers its error and saves nothing.
#include "DocumentOpSupport.h"
#include "ProbeRegistry.h"
#include "TemplateOpSupport.h"

#include "QVTScheduleMatchTemplateEditSession.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"
#include "store/ManagedObjectContext.h"
#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"

#include <QJsonArray>

#include <algorithm>
#include <climits>

namespace MIRVO_PROBE_FILE_ID {

using mirvo::Error;

QVTTransactionTemplate *editedTemplate(ProbeDocument &document, const QJsonObject &request, Error *error)
{
    const auto name = probeRequiredString(request, "template", error);
    if (!name)
        return nullptr;
    QVTTransactionTemplate *found = QVTTransactionTemplate::transactionTemplateForIdentifier(*name, document.context());
    if (!found)
        found = QVTTransactionTemplate::transactionTemplateWithTitle(*name, document.context());
    if (!found)
        *error = probeMalformed(QStringLiteral("no template \"%1\"").arg(*name));
    return found;
}

QVTPrimaryAccount *scratchPadAccount(QVTAccountsPackage *scratchPad, const QString &name)
{
    const mirvo::FetchRequest request(
        QStringLiteral("PrimaryAccount"),
        mirvo::Predicate::parse(QStringLiteral("fullName == %@ OR uniqueID == %@"), {name, name}));
    const QList<mirvo::ManagedObject *> found = scratchPad->managedObjectContext()->executeFetchRequest(request, nullptr);
    return found.size() == 1 ? dynamic_cast<QVTPrimaryAccount *>(found.first()) : nullptr;
}

bool stepInteger(const QJsonObject &object, const char *key, qint64 *value, Error *error)
{
    const QJsonValue json = object.value(QLatin1String(key));
    const double number = json.toDouble();
    if (!json.isDouble() || number != double(qint64(number))) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be a whole number").arg(QLatin1String(key)));
        return false;
    }
    *value = qint64(number);
    return true;
}

bool stepBool(const QJsonObject &object, const char *key, bool *value, Error *error)
{
    const QJsonValue json = object.value(QLatin1String(key));
    if (!json.isBool()) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be true or false").arg(QLatin1String(key)));
        return false;
    }
    *value = json.toBool();
    return true;
}

bool has(const QJsonObject &object, const char *key)
{
    return object.contains(QLatin1String(key));
}

// One "set" step: the keys it names, in an order where each can succeed.
bool applySet(QVTScheduleMatchTemplateEditSession &editor, ProbeDocument &document, const QJsonObject &set, Error *error)
{
    qint64 box = 0;
    if (!stepInteger(set, "box", &box, error))
        return false;
    const int index = box < 0 || box > INT_MAX ? -1 : int(box);
    if (has(set, "account")) {
        const QJsonValue name = set.value(QLatin1String("account"));
        QVTPrimaryAccount *account = name.isString() ? scratchPadAccount(editor.scratchPadAccountsPackage(), name.toString())
                                                     : nullptr;
        if (!editor.setAccount(index, account, error))
            return false;
    }
    if (has(set, "nextDate")) {
        const QJsonValue text = set.value(QLatin1String("nextDate"));
        const QDateTime date = text.isString() ? probeReadDocumentDate(text.toString(), document.package()) : QDateTime();
        if (!date.isValid()) {
            *error = probeMalformed(QStringLiteral("\"nextDate\" must be a date"));
            return false;
        }
        if (!editor.setNextDate(index, date, error))
            return false;
    }
    qint64 number = 0;
    bool flag = false;
    if (has(set, "interval") && !(stepInteger(set, "interval", &number, error) && editor.setRepeatInterval(index, int(std::clamp<qint64>(number, -1, 99)), error)))
        return false;
    if (has(set, "multiplier") && !(stepInteger(set, "multiplier", &number, error) && editor.setRepeatMultiplier(index, number, error)))
        return false;
    if (has(set, "unlimited") && !(stepBool(set, "unlimited", &flag, error) && editor.setUnlimitedRepeat(index, flag, error)))
        return false;
    if (has(set, "posts") && !(stepInteger(set, "posts", &number, error) && editor.setNumberOfPosts(index, number, error)))
        return false;
    if (has(set, "reminder") && !(stepBool(set, "reminder", &flag, error) && editor.setHasReminderNotification(index, flag, error)))
        return false;
    if (has(set, "calendar")) {
        const QJsonValue calendar = set.value(QLatin1String("calendar"));
        if (!calendar.isString()) {
            *error = probeMalformed(QStringLiteral("\"calendar\" must be a calendar's title"));
            return false;
        }
        if (!editor.setSelectedCalendar(index, calendar.toString(), error))
            return false;
    }
    if (has(set, "addToiCal") && !(stepBool(set, "addToiCal", &flag, error) && editor.setAddToiCal(index, flag, error)))
        return false;
    return true;
}

bool applyStep(QVTScheduleMatchTemplateEditSession &editor, ProbeDocument &document, const QJsonValue &value, Error *error)
{
    const QJsonObject step = value.toObject();
    if (step.size() != 1) {
        *error = probeMalformed(QStringLiteral("a step is one of {\"set\":{…}}, {\"add\":true}, {\"delete\":box}"));
        return false;
    }
    if (has(step, "set")) {
        if (!step.value(QLatin1String("set")).isObject()) {
            *error = probeMalformed(QStringLiteral("\"set\" must be an object"));
            return false;
        }
        return applySet(editor, document, step.value(QLatin1String("set")).toObject(), error);
    }
    if (has(step, "add")) {
        if (step.value(QLatin1String("add")) != QJsonValue(true)) {
            *error = probeMalformed(QStringLiteral("\"add\" must be true"));
            return false;
        }
        if (!editor.addSchedule()) {
            *error = probeMalformed(QStringLiteral("the document has no transaction templates"));
            return false;
        }
        return true;
    }
    if (has(step, "delete")) {
        qint64 box = 0;
        if (!stepInteger(step, "delete", &box, error))
            return false;
        return editor.deleteSchedule(box < 0 || box > INT_MAX ? -1 : int(box), error);
    }
    *error = probeMalformed(QStringLiteral("a step is one of {\"set\":{…}}, {\"add\":true}, {\"delete\":box}"));
    return false;
}

QJsonArray describeBoxes(const QVTScheduleMatchTemplateEditSession &editor)
{
    QJsonArray boxes;
    for (const QVTScheduleWrapper &box : editor.scratchPadScheduleWrappers()) {
        const QVTPrimaryAccount *account = box.schedule->account();
        boxes.append(QJsonObject{{QStringLiteral("account"), account ? QJsonValue(account->fullName()) : QJsonValue()},
                                 {QStringLiteral("nextDate"), probeLocalDateText(box.schedule->nextDate())},
                                 {QStringLiteral("addToiCal"), box.addToiCal}});
    }
    return boxes;
}

ProbeResult scheduleEdit(const QJsonObject &request)
{
    Error error;
    const auto end = probeOptionalString(request, "end", &error);
    const auto nowText = probeOptionalString(request, "now", &error);
    if (error)
        return ProbeResult::fail(error);
    const bool cancel = end && *end == QLatin1String("cancel");
    if (end && !cancel && *end != QLatin1String("save"))
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"end\" must be \"save\" or \"cancel\"")));
    const QJsonValue steps = request.value(QLatin1String("steps"));
    if (!steps.isUndefined() && !steps.isNull() && !steps.isArray())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"steps\" must be an array")));

    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTTransactionTemplate *edited = editedTemplate(document, request, &error);
    if (!edited)
        return ProbeResult::fail(error);
    QDateTime now = QDateTime::currentDateTime();
    if (nowText) {
        now = probeReadDocumentDate(*nowText, document.package());
        if (!now.isValid())
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"now\" must be a date")));
    }

    std::shared_ptr<QVTAccountsPackage> scratchPad = document->makeScratchPadAccountsPackage();
    if (!scratchPad)
        return ProbeResult::fail(probeMalformed(QStringLiteral("the document has no scratch pad")));
    QVTScheduleMatchTemplateEditSession editor(document.package(), scratchPad.get(), [now] { return now; });
    editor.setScheduleMatchTemplates(edited->orderedScheduleMatchTemplates());
    editor.setTransactionTemplate(edited);
    editor.open();
    const QJsonArray boxesAtOpen = describeBoxes(editor);

    for (const QJsonValue &step : steps.toArray())
        if (!applyStep(editor, document, step, &error))
            return ProbeResult::fail(error);

    if (cancel)
        editor.cancel();
    else
        editor.applyChanges();
    QJsonArray schedules;
    for (const QVTScheduleMatchTemplate *schedule : edited->orderedScheduleMatchTemplates())
        schedules.append(probeDescribeSchedule(*schedule));
    const QJsonObject answer{{QStringLiteral("boxesAtOpen"), boxesAtOpen}, {QStringLiteral("schedules"), schedules}};
    if (cancel)
        return ProbeResult::ok(answer);
    return document.answerAfterSaving(answer);
}

MIRVO_PROBE_OP("schedule.edit", scheduleEdit);

} // namespace
