// The transaction list of an account's or category's line items.
//   {"op":"report.transactions","path","password","account":"Checking",
//    "start":"2024-01-01","end":"2024-02-01","style":0,"showAccount":false,"title":null}
//     → {"title","header":[5],"rows":[[5 cells]…],"striped":[row…],"copy"}
// "account" is a source account's name or a category's full name; "start"
// and "end" (yyyy-MM-dd, end exclusive) are optional bounds. Cells without
// a value are null; "striped" lists the rows drawn on the alternate colour.
#include "ReportDataOpSupport.h"
#include "ReportTransactionsOpSupport.h"

#include "QVTLineItemTableData.h"
#include "QVTLineItemTableDataSource.h"
#include "QVTReportTable.h"

#include "primary/QVTAccountsPackage.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QPalette>

using mirvo::Error;

namespace {

class AccountLineItems : public QVTLineItemTableDataSource
{
public:
    QList<QVTLineItem *> lineItemsForLineItemTable(QVTLineItemTableData &) override
    {
        return package->lineItemsFromAccount(account, start, end);
    }
    QVTAccountsPackage *package = nullptr;
    QVTAccount *account = nullptr;
    QDateTime start;
    QDateTime end;
};

std::optional<QDateTime> optionalDay(const QJsonObject &request, const char *key, QVTAccountsPackage *package,
                                     Error *error)
{
    const std::optional<QString> text = probeOptionalString(request, key, error);
    if (!text)
        return QDateTime();
    const QDateTime date = probeReadDocumentDate(*text, package);
    if (!date.isValid()) {
        *error = probeMalformed(QStringLiteral("\"%1\" is not a date").arg(QLatin1String(key)));
        return std::nullopt;
    }
    return date;
}

ProbeResult reportTransactions(const QJsonObject &request)
{
    Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    const std::optional<QString> name = probeRequiredString(request, "account", &error);
    if (!name)
        return ProbeResult::fail(error);
    AccountLineItems source;
    source.package = document.package();
    source.account = probeReportAccountNamed(document.package(), *name);
    if (!source.account)
        return ProbeResult::fail(probeMalformed(QStringLiteral("No account \"%1\"").arg(*name)));
    const auto start = optionalDay(request, "start", document.package(), &error);
    const auto end = start ? optionalDay(request, "end", document.package(), &error) : std::nullopt;
    if (!end)
        return ProbeResult::fail(error);
    source.start = *start;
    source.end = *end;

    QVTLineItemTableData list;
    list.setDataSource(&source);
    if (!probeConfigureLineItemTable(list, request, &error))
        return ProbeResult::fail(error);
    return ProbeResult::ok(probeDescribeLineItemTable(list));
}

} // namespace

bool probeConfigureLineItemTable(QVTLineItemTableData &list, const QJsonObject &request, Error *error)
{
    const int style = probeOptionalInt(request, "style", error).value_or(list.displayStyle());
    if (!error->isNull())
        return false;
    const QJsonValue showAccount = request.value(QLatin1String("showAccount"));
    if (!showAccount.isUndefined() && !showAccount.isBool()) {
        *error = probeMalformed(QStringLiteral("\"showAccount\" must be a boolean"));
        return false;
    }
    const QJsonValue title = request.value(QLatin1String("title"));
    if (!title.isUndefined() && !title.isNull() && !title.isString()) {
        *error = probeMalformed(QStringLiteral("\"title\" must be a string or null"));
        return false;
    }
    list.setDisplayStyle(style);
    if (showAccount.isBool())
        list.setShowAccount(showAccount.toBool());
    if (!title.isUndefined())
        list.setTableTitle(title.toString());
    return true;
}

QJsonObject probeDescribeLineItemTable(QVTLineItemTableData &list)
{
    QVTReportTable table(QStringLiteral("transaction_table"));
    table.setDataSource(&list);
    const auto cell = [](const QString &value) { return value.isNull() ? QJsonValue() : QJsonValue(value); };
    const quint64 columns = list.numberOfColumnsInReportTable(table);
    QJsonArray header;
    for (quint64 column = 0; column < columns; ++column)
        header.append(cell(list.reportTableHeaderValueForColumn(table, column)));
    const QColor stripe = QGuiApplication::palette().color(QPalette::AlternateBase);
    QJsonArray rows;
    QJsonArray striped;
    const quint64 rowCount = list.numberOfRowsInReportTable(table);
    for (quint64 row = 0; row < rowCount; ++row) {
        QJsonArray cells;
        for (quint64 column = 0; column < columns; ++column)
            cells.append(cell(list.reportTableValueForColumn(table, column, row)));
        rows.append(cells);
        if (list.reportTableCellBackgroundColorForColumn(table, 0, row) == stripe)
            striped.append(qint64(row));
    }
    return QJsonObject{{QStringLiteral("title"), list.titleForReportTable(table)},
                       {QStringLiteral("header"), header},
                       {QStringLiteral("rows"), rows},
                       {QStringLiteral("striped"), striped},
                       {QStringLiteral("copy"), list.copyText()}};
}

MIRVO_PROBE_OP("report.transactions", reportTransactions);
