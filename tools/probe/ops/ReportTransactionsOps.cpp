// The transaction list of an account's or category's line items, as a
// report's drill-down shows it: a source account's from its row of a Net
// Worth report's balance sheet, a category's from its slice of an Income &
// Expense report.
//   {"op":"report.transactions","path","password","account":"Checking",
//    …the rest of a report request (ReportDataOpSupport.h): "start","end",…,
//    "style":0,"showAccount":false,"title":null}
//     → {"title","header":[5],"rows":[[5 cells]…],"striped":[row…],"copy"}
// "account" is a source account's name or a category's full name; the
// report covers "start" to "end" (yyyy-MM-dd, end exclusive), or a stored
// "report" of either type holds. "style", "showAccount" and "title", when
// given, change how the list shows its line items. Cells without a value are
// null; "striped" lists the rows drawn on the alternate colour.
#include "ReportDataOpSupport.h"
#include "ReportTransactionsOpSupport.h"

#include "QVTExpenseReportData.h"
#include "QVTLineItemTableData.h"
#include "QVTLineItemTableDataSource.h"
#include "QVTNetWorthReportData.h"
#include "QVTReportCoordinator.h"
#include "QVTReportDataTypes.h"
#include "QVTReportLayout.h"
#include "QVTReportTable.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QPalette>

using mirvo::Error;

namespace MIRVO_PROBE_FILE_ID {

// Handed to the report request as the type it should open, and compared with reportType()
// afterwards. Type 0 is let through there too and follows the same path as 1, so the op tells only
// Net Worth and everything else it accepts apart.
constexpr qint32 kTransactionsExpenseReportType = 1;
constexpr qint32 kTransactionsNetWorthReportType = 3;

// The click on the account's row of the balance sheet.
std::optional<QJsonObject> balanceSheetRowOf(QVTNetWorthReportData &data, const QString &accountId)
{
    // The click carries the index in the whole summary list, with rows of other kinds counted. If
    // the list holds a heading, Checking and Savings, the click on Savings is {"row":2}, not 1.
    const QList<QVTNetWorthSummaryInfo> &rows = data.netWorthSummaryInfos();
    for (qsizetype row = 0; row < rows.size(); ++row)
        if (rows[row].rowType == QVTNetWorthSummaryInfo::AccountRow && rows[row].account
            && rows[row].account->uniqueID() == accountId)
            return QJsonObject{{QStringLiteral("row"), qint64(row)}};
    // No click means the sheet has no row for the account. The caller turns that into its "shows
    // no row" error.
    return std::nullopt;
}

ProbeResult reportTransactions(const QJsonObject &json)
{
    Error error;
    const std::optional<QString> name = probeRequiredString(json, "account", &error);
    if (!name)
        return ProbeResult::fail(error);
    // Which report lists the line items depends on what the name names.
    bool isSourceAccount = false;
    {
        // Only the bool leaves this block. The document goes out of scope before the report
        // request opens the same path, so the account pointer must not be carried further; the
        // account is looked up again in the report's own package below.
        ProbeDocument document;
        if (!document.open(json, &error))
            return ProbeResult::fail(error);
        QVTAccount *account = probeReportAccountNamed(document.package(), *name);
        if (!account)
            return ProbeResult::fail(probeMalformed(QStringLiteral("No account \"%1\"").arg(*name)));
        isSourceAccount = dynamic_cast<QVTPrimaryAccount *>(account) != nullptr;
    }
    ProbeReportRequest request;
    if (!request.open(json, &error, isSourceAccount ? kTransactionsNetWorthReportType : kTransactionsExpenseReportType))
        return ProbeResult::fail(error);
    QVTReport *report = request.report();
    // The type passed to open() is only what the op would like. A stored report brings its own
    // type, so from here on every choice goes by what the report itself says.
    const qint32 type = report->reportType();
    const bool netWorth = type == kTransactionsNetWorthReportType;
    if (!netWorth && type != 0 && type != kTransactionsExpenseReportType)
        return ProbeResult::fail(probeMalformed(QStringLiteral("Only Net Worth and Income & Expense reports list an account's transactions")));
    QVTAccount *account = probeReportAccountNamed(report->accountsPackage(), *name);
    if (!account)
        return ProbeResult::fail(probeMalformed(QStringLiteral("No account \"%1\"").arg(*name)));

    const std::optional<QVTReportDataTypes::Entry> entry = QVTReportDataTypes::entryForType(type);
    if (!entry)
        return ProbeResult::fail(probeMalformed(QStringLiteral("The report's type shows no pages")));
    // Held here as a shared pointer because the coordinator is given it too, while this method
    // still loads it and searches it for the click. It is declared before the coordinator and so
    // outlives it.
    std::shared_ptr<QVTReportCoordinatorDataSource> root = entry->makeData(*report);
    auto layout = qvtShippedReportLayout(entry->layoutName, &error);
    if (!layout)
        return ProbeResult::fail(error);
    QVTReportCoordinator coordinator;
    coordinator.setRootReportLayout(std::move(layout), root);
    // The load comes before the search for a click, since the rows and slices are read from this
    // data.
    if (!probeLoadReportData(*root, &error))
        return ProbeResult::fail(error);

    std::optional<QJsonObject> click;
    // The class of the data decides which search runs. Data of neither class leaves the click
    // empty and ends in the same error as an account that the report doesn't show.
    if (auto *worth = dynamic_cast<QVTNetWorthReportData *>(root.get()))
        click = balanceSheetRowOf(*worth, account->uniqueID());
    else if (auto *expense = dynamic_cast<QVTExpenseReportData *>(root.get()))
        click = probeExpenseSliceOf(*expense, account);
    if (!click)
        return ProbeResult::fail(probeMalformed(
            QStringLiteral("The report shows no %1 of \"%2\" to open").arg(netWorth ? QStringLiteral("row") : QStringLiteral("slice"), *name)));
    // Counted before the click, so that a new level can be told from the one already shown. With 1
    // level before and 2 after, the coordinator's data source is the one the click opened; with 1
    // after, nothing opened and the list stays null.
    const std::size_t levels = coordinator.reportData().size();
    if (!probeSendReportClick(coordinator, *click, &error))
        return ProbeResult::fail(error);
    auto *list = coordinator.reportData().size() > levels ? dynamic_cast<QVTLineItemTableData *>(coordinator.dataSource())
                                                         : nullptr;
    if (!list)
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"%1\" opens no transaction list").arg(*name)));
    // The list's data is loaded before the request's settings are applied, and a failed load skips
    // them. The list is a plain pointer got from the coordinator, so it has to be described before
    // this method returns.
    if (!probeLoadReportData(*list, &error) || !probeConfigureLineItemTable(*list, json, &error))
        return ProbeResult::fail(error);
    return ProbeResult::ok(probeDescribeLineItemTable(*list));
}

} // namespace

// All three settings are checked before the first one is applied, so a refused request leaves the
// list as it was. The error must be null on entry, since a set error is taken as a bad "style".
bool probeConfigureLineItemTable(QVTLineItemTableData &list, const QJsonObject &request, Error *error)
{
    const int style = probeOptionalInt(request, "style", error).value_or(list.displayStyle());
    if (!error->isNull())
        return false;
    // Unlike "title", this one doesn't accept null: only true, false or a missing key pass.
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
    // A missing key keeps the list's title, while null is passed on as a null string.
    if (!title.isUndefined())
        list.setTableTitle(title.toString());
    return true;
}

QJsonObject probeDescribeLineItemTable(QVTLineItemTableData &list)
{
    // The list answers for a given table, so one is made just for this call and the list is asked
    // through the same data source methods a report table would use.
    QVTReportTable table(QStringLiteral("transaction_table"));
    table.setDataSource(&list);
    // Only a null string becomes JSON null; an empty one that isn't null stays "".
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
        // The first column's colour answers for the whole row. Indices count from 0, so if the
        // second and fourth rows have the stripe colour, the result is [1,3].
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

// The last level of every drill-down, as report.click describes it.
static const ProbeReportClickRegistration transactionListLevel(
    "transactions_layout", ProbeReportLevelDescriber([](QVTReportCoordinatorDataSource &data, ProbeReportRequest &) {
        // Data of another class under this layout is described as null instead of failing the
        // click.
        auto *list = dynamic_cast<QVTLineItemTableData *>(&data);
        return list ? QJsonValue(probeDescribeLineItemTable(*list)) : QJsonValue();
    }));
