// The schedule confirmation sheet on a document, without its window.
//   {"op":"schedule.confirm","path","now","onlyShowOverdue":false,"defaults":{"ScheduledTransactionsConfirmFilter":1},
//    "steps":[{"edit":{"row":1,"amount":"-99"}},{"post":[1]},{"skip":[0]},{"rebuild":true},{"onlyShowOverdue":true}]}
//     → {"lists":[[{"date","title","amount"}]],"transactions":[{"date","title","account","amount"}],
//        "schedules":[{"nextDate","numberOfPosts"}]}
// The sheet opens with the user defaults of "defaults" (none: the filter
// default is missing, so the sheet writes 1 and lists due schedules); a
// given "onlyShowOverdue" then sets the filter as its control does, and the
// rows are built at "now". "lists" holds the rows when the sheet opens and
// after every step; rows are numbered in the list shown at that moment, and
// "post" and "skip" take them in the order given, as a selection.
// "transactions" are those the request posted, in order, each by its line
// in the row's account; "schedules" every schedule left, by next date.
// Posting and skipping save the document as they happen; a step naming a
// row that is not listed stops the request with an error.
#include "DocumentOpSupport.h"
#include "ProbeRegistry.h"
#include "TemplateOpSupport.h"

#include "QVTScheduledTransactionsConfirmation.h"

#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"

#include "defaults/UserDefaults.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <memory>

namespace MIRVO_PROBE_FILE_ID {

using mirvo::Decimal;
using mirvo::Error;
using Confirmation = QVTScheduledTransactionsConfirmation;

QJsonArray confirmRowsJson(const Confirmation &sheet)
{
    QJsonArray rows;
    for (const QVTLineItem *row : sheet.visibleLineItems()) {
        const QVTTransaction *transaction = row->transaction();
        rows.append(QJsonObject{{QStringLiteral("date"), probeLocalDateText(transaction->date())},
                                {QStringLiteral("title"), transaction->title().isNull() ? QJsonValue() : QJsonValue(transaction->title())},
                                {QStringLiteral("amount"), probeDecimalJson(row->transactionAmount())}});
    }
    return rows;
}

QJsonObject confirmPostedJson(const QVTLineItem &line)
{
    const QVTTransaction *transaction = line.transaction();
    const QVTAccount *account = line.account();
    return QJsonObject{{QStringLiteral("date"), probeLocalDateText(transaction->date())},
                       {QStringLiteral("title"), transaction->title().isNull() ? QJsonValue() : QJsonValue(transaction->title())},
                       {QStringLiteral("account"), account ? QJsonValue(account->fullName()) : QJsonValue()},
                       {QStringLiteral("amount"), probeDecimalJson(line.transactionAmount())}};
}

// The rows a step names, by their place in the list shown.
bool confirmRowsNamed(const QJsonValue &value, const Confirmation &sheet, QList<QVTLineItem *> *rows, Error *error)
{
    if (!value.isArray()) {
        *error = probeMalformed(QStringLiteral("\"post\" and \"skip\" take an array of row numbers"));
        return false;
    }
    const QList<QVTLineItem *> &listed = sheet.visibleLineItems();
    for (const QJsonValue &number : value.toArray()) {
        const double n = number.toDouble(-1);
        if (!number.isDouble() || n != double(qint64(n)) || n < 0 || n >= double(listed.size())) {
            *error = probeMalformed(QStringLiteral("no row %1 in a list of %2").arg(number.toVariant().toString()).arg(listed.size()));
            return false;
        }
        rows->append(listed.at(qsizetype(n)));
    }
    return true;
}

bool confirmStep(const QJsonObject &step, Confirmation &sheet, const QDateTime &now, QJsonArray *transactions, Error *error)
{
    if (step.size() != 1) {
        *error = probeMalformed(QStringLiteral("a step is one of \"edit\", \"post\", \"skip\", \"rebuild\" or \"onlyShowOverdue\""));
        return false;
    }
    const QString key = step.constBegin().key();
    const QJsonValue value = step.constBegin().value();
    if (key == QLatin1String("edit")) {
        const QJsonObject edit = value.toObject();
        QList<QVTLineItem *> rows;
        const Decimal amount = edit.value(QLatin1String("amount")).isString()
                                   ? Decimal::fromString(edit.value(QLatin1String("amount")).toString())
                                   : Decimal::notANumber();
        if (!confirmRowsNamed(QJsonArray{edit.value(QLatin1String("row"))}, sheet, &rows, error))
            return false;
        if (amount.isNaN()) {
            *error = probeMalformed(QStringLiteral("\"amount\" must be a decimal number in a string"));
            return false;
        }
        return sheet.setAmountOfLineItem(rows.first(), amount, error);
    }
    if (key == QLatin1String("post") || key == QLatin1String("skip")) {
        QList<QVTLineItem *> rows;
        if (!confirmRowsNamed(value, sheet, &rows, error))
            return false;
        const Confirmation::Outcome outcome = key == QLatin1String("post") ? sheet.postLineItems(rows) : sheet.skipLineItems(rows);
        for (const QVTLineItem *line : outcome.posted)
            transactions->append(confirmPostedJson(*line));
        if (outcome.saveError) {
            *error = outcome.saveError;
            return false;
        }
        return true;
    }
    if (key == QLatin1String("rebuild") && value.isBool()) {
        if (value.toBool())
            sheet.setupLineItems(now);
        return true;
    }
    if (key == QLatin1String("onlyShowOverdue") && value.isBool()) {
        sheet.setOnlyShowOverdue(value.toBool());
        sheet.setupLineItems(now);
        return true;
    }
    *error = probeMalformed(QStringLiteral("unknown step \"%1\"").arg(key));
    return false;
}

ProbeResult scheduleConfirm(const QJsonObject &request)
{
    Error error;
    const auto nowText = probeRequiredString(request, "now", &error);
    if (error)
        return ProbeResult::fail(error);
    const QJsonValue filter = request.value(QLatin1String("onlyShowOverdue"));
    const QJsonValue defaultsJson = request.value(QLatin1String("defaults"));
    const QJsonValue stepsJson = request.value(QLatin1String("steps"));
    if (!filter.isUndefined() && !filter.isNull() && !filter.isBool())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"onlyShowOverdue\" must be true or false")));
    if (!defaultsJson.isUndefined() && !defaultsJson.isNull() && !defaultsJson.isObject())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"defaults\" must be an object")));
    if (!stepsJson.isUndefined() && !stepsJson.isArray())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"steps\" must be an array")));
    for (const QJsonValue &step : stepsJson.toArray())
        if (!step.isObject())
            return ProbeResult::fail(probeMalformed(QStringLiteral("each step must be an object")));

    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    const QDateTime now = probeReadDocumentDate(*nowText, document.package());
    if (!now.isValid())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"now\" must be a date")));
    auto *templates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*document.package());
    if (!templates)
        return ProbeResult::fail(probeMalformed(QStringLiteral("the document has no transaction templates")));

    // The request's own defaults, never the user's.
    QTemporaryDir defaultsFolder;
    mirvo::UserDefaults defaults(defaultsFolder.filePath(QStringLiteral("defaults.ini")));
    const QJsonObject seeded = defaultsJson.toObject();
    for (auto it = seeded.constBegin(); it != seeded.constEnd(); ++it)
        defaults.setObject(it.value().toVariant(), it.key());

    QJsonArray lists, transactions;
    {
        // The sheet and its scratch pad go before the document closes.
        Confirmation sheet(document.package()->shared_from_this(), defaults);
        if (filter.isBool())
            sheet.setOnlyShowOverdue(filter.toBool());
        sheet.setupLineItems(now);
        lists.append(confirmRowsJson(sheet));
        for (const QJsonValue &step : stepsJson.toArray()) {
            if (!confirmStep(step.toObject(), sheet, now, &transactions, &error))
                return ProbeResult::fail(error);
            lists.append(confirmRowsJson(sheet));
        }
    }
    QJsonArray schedules;
    for (const QVTScheduleMatchTemplate *schedule : templates->orderedScheduledMatchTemplates())
        schedules.append(QJsonObject{{QStringLiteral("nextDate"), probeLocalDateText(schedule->nextDate())},
                                     {QStringLiteral("numberOfPosts"), qint64(schedule->numberOfPosts())}});
    return document.answerAfterSaving(QJsonObject{{QStringLiteral("lists"), lists},
                                                  {QStringLiteral("transactions"), transactions},
                                                  {QStringLiteral("schedules"), schedules}});
}

MIRVO_PROBE_OP("schedule.confirm", scheduleConfirm);

} // namespace
