// The CSV column set-up and the date-format chooser, as their sheets decide.
//   {"op":"import.csvColumns","rows":[["a","b"]],"choose":[[0,5]],"finish":"ok|cancel"} answers
// {"columns":2,"codes":[5,0],"enabled":[[9 booleans by code], …],"refused":[]}: the columns of the
// longest row, each choice [column, code] made in order as from the column's pop-up, the codes
// handed back (null after cancel), per column the menu items enabled at the end, and the indices
// of the choices the menus refused.
//   {"op":"import.chooseDateFormat","custom":false,"item":"dd/mm/yy","text":null,"finish":"ok|cancel"}
// answers {"format":"d/M/yy"}: the chooser's pattern for the selected pop-up item or the custom
// field's text as typed; null after cancel, or while the custom field is empty (OK is disabled).
#include "ProbeRegistry.h"

#include "sheets/QVTCSVColumnSetup.h"
#include "sheets/QVTDateFormatChoice.h"

#include <QJsonArray>
#include <QJsonObject>

namespace MIRVO_PROBE_FILE_ID {

// Three outcomes in one optional: true for "ok" or an absent "finish", false for "cancel", and no
// value when the request is malformed. Callers must test the optional itself before reading it,
// because a cancelled sheet is a valid answer and holds false.
std::optional<bool> finishIsOK(const QJsonObject &request, mirvo::Error *error)
{
    const auto finish = probeOptionalString(request, "finish", error);
    // An empty result covers both a missing field and a failed read, so only the error tells them
    // apart. An error left by an earlier read also ends here as no value.
    if (!finish)
        return *error ? std::nullopt : std::optional<bool>(true);
    if (*finish != QLatin1String("ok") && *finish != QLatin1String("cancel")) {
        *error = probeMalformed(QStringLiteral("\"finish\" must be \"ok\" or \"cancel\""));
        return std::nullopt;
    }
    return *finish == QLatin1String("ok");
}

// Rows and "finish" are checked before the set-up is built. Choices are then checked and made one
// after another: a malformed pair fails the whole request, while a choice the menu turns down is
// only noted.
ProbeResult importCsvColumns(const QJsonObject &request)
{
    const QJsonValue rowsJson = request.value(QStringLiteral("rows"));
    if (!rowsJson.isArray())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"rows\" must be an array of arrays of texts")));
    QList<QStringList> rows;
    for (const QJsonValue &rowJson : rowsJson.toArray()) {
        if (!rowJson.isArray())
            return ProbeResult::fail(probeMalformed(QStringLiteral("every row must be an array of texts")));
        QStringList row;
        for (const QJsonValue &field : rowJson.toArray()) {
            if (!field.isString())
                return ProbeResult::fail(probeMalformed(QStringLiteral("every field must be a text")));
            row.append(field.toString());
        }
        rows.append(row);
    }
    mirvo::Error error;
    const std::optional<bool> ok = finishIsOK(request, &error);
    if (!ok)
        return ProbeResult::fail(error);

    QVTCSVColumnSetup setup = QVTCSVColumnSetup::forRows(rows);
    const QJsonValue chooseJson = request.value(QStringLiteral("choose"));
    // Absent and null both mean no choices. Other types must be turned away here, since toArray()
    // would silently read them as an empty list.
    if (!chooseJson.isUndefined() && !chooseJson.isNull() && !chooseJson.isArray())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"choose\" must be an array of [column, code] pairs")));
    QJsonArray refused;
    const QJsonArray choices = chooseJson.toArray();
    for (qsizetype index = 0; index < choices.size(); ++index) {
        // An entry that is no array becomes an empty one, so the size test below rejects it too.
        const QJsonArray pair = choices.at(index).toArray();
        if (pair.size() != 2 || !pair.at(0).isDouble() || !pair.at(1).isDouble())
            return ProbeResult::fail(probeMalformed(QStringLiteral("choice %1 must be [column, code]").arg(index)));
        const int column = pair.at(0).toInt(-1);
        const int code = pair.at(1).toInt(-1);
        if (column < 0 || column >= setup.columnCount())
            return ProbeResult::fail(probeMalformed(
                QStringLiteral("choice %1: the sheet has no column %2").arg(index).arg(pair.at(0).toDouble())));
        if (!QVTCSVColumnSetup::isValidCode(code))
            return ProbeResult::fail(probeMalformed(
                QStringLiteral("choice %1: %2 is no column code (0 to 8)").arg(index).arg(pair.at(1).toDouble())));
        // The loop goes on after a refusal, so later choices meet the state left by the accepted
        // ones. With three choices of which the second is turned down, "refused" is [1].
        if (!setup.choose(column, code))
            refused.append(int(index));
    }

    QJsonArray enabled;
    for (int column = 0; column < setup.columnCount(); ++column) {
        QJsonArray items;
        for (int code = 0; code < QVTCSVColumnSetup::kCodeCount; ++code)
            items.append(setup.isCodeEnabled(code));
        enabled.append(items);
    }
    QJsonArray codes;
    for (int code : setup.codes())
        codes.append(code);
    // Cancel only turns "codes" into null. The column count, the menus and the refusals are still
    // reported as they stood when the sheet closed.
    return ProbeResult::ok(QJsonObject{
        {QStringLiteral("columns"), setup.columnCount()},
        {QStringLiteral("codes"), *ok ? QJsonValue(codes) : QJsonValue()},
        {QStringLiteral("enabled"), enabled},
        {QStringLiteral("refused"), refused},
    });
}

ProbeResult importChooseDateFormat(const QJsonObject &request)
{
    const QJsonValue customJson = request.value(QStringLiteral("custom"));
    if (!customJson.isUndefined() && !customJson.isNull() && !customJson.isBool())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"custom\" must be true or false")));
    mirvo::Error error;
    // The three reads share one error that is tested once below. The test needs both parts, as
    // finishIsOK can return a value although "item" or "text" failed before it.
    const auto item = probeOptionalString(request, "item", &error);
    const auto text = probeOptionalString(request, "text", &error);
    const std::optional<bool> ok = finishIsOK(request, &error);
    if (error || !ok)
        return ProbeResult::fail(error);
    const std::optional<QString> format =
        QVTDateFormatChoice::chosenDateFormat(customJson.toBool(), text.value_or(QString()), item.value_or(QString()));
    // Null has two causes here: the sheet was cancelled, or the chooser had no pattern to give.
    return ProbeResult::ok(QJsonObject{
        {QStringLiteral("format"), *ok && format ? QJsonValue(*format) : QJsonValue()},
    });
}

} // namespace

MIRVO_PROBE_OP("import.csvColumns", importCsvColumns);
MIRVO_PROBE_OP("import.chooseDateFormat", importChooseDateFormat);
