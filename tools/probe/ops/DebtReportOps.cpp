// The payee summary and the debt and liability report, and the drill-downs
// of both.
//   {"op":"report.payee", …a report request…}
//     → {"rows":[{"payee","amount","cells":[2]}],"load"}
//   {"op":"report.liability", …a report request…}
//     → {"rows":[{"account","title","paymentTitle","interestPaid","paymentAmount","numberOfPayments",
//                 "rowType","paymentModifierIndex"}],"barChartTitle","tableTitle","regions","load"}
//   report.click with "report":"payee" or "liability" and clicks {"row":r}
//     → {"layout":"transactions_layout"|"loan_payment_detail","data":…} or {"layout":null}
// A request is that of ReportDataOpSupport.h. Decimals are text; a payee or
// account that is missing, null. "regions" names each region id of the
// report and "none": its text, true for another object, null for none.
#include "ReportClickOpSupport.h"
#include "ReportDataOpSupport.h"
#include "ReportTransactionsOpSupport.h"

#include "QVTLiabilityReportData.h"
#include "QVTLineItemTableData.h"
#include "QVTLoanPaymentDetailReportData.h"
#include "QVTPayeeReportTableData.h"
#include "QVTReportCoordinator.h"
#include "QVTReportDataTypes.h"
#include "QVTReportLayout.h"
#include "QVTReportObjectRegion.h"
#include "QVTReportTable.h"
#include "QVTReportText.h"

#include "primary/QVTPrimaryAccount.h"
#include "reports/QVTReport.h"

#include <QJsonArray>

using mirvo::Error;

namespace {

QJsonValue decimalJson(const std::optional<mirvo::Decimal> &value)
{
    return value ? QJsonValue(value->toString()) : QJsonValue();
}

QJsonValue nullableText(const QString &text)
{
    return text.isNull() ? QJsonValue() : QJsonValue(text);
}

QJsonArray tableRowCells(QVTReportTableDataSource &source, QVTReportTable &table, quint64 row)
{
    QJsonArray cells;
    for (quint64 column = 0; column < source.numberOfColumnsInReportTable(table); ++column)
        cells.append(nullableText(source.reportTableValueForColumn(table, column, row)));
    return cells;
}

// Each region id and "none": the text of a text object, true for any
// other object, null when the data answers none.
QJsonObject describeRegions(QVTReportCoordinatorDataSource &data, const QStringList &ids)
{
    QVTReportCoordinator coordinator;
    QJsonObject regions;
    for (const QString &id : ids + QStringList{QStringLiteral("none")}) {
        const auto object = data.reportCoordinatorNewReportObjectForId(coordinator, id);
        if (const auto *text = dynamic_cast<const QVTReportText *>(object.get()))
            regions.insert(id, text->textStorage().string());
        else
            regions.insert(id, object ? QJsonValue(true) : QJsonValue());
    }
    return regions;
}

ProbeResult reportPayee(const QJsonObject &request)
{
    Error error;
    ProbeReportRequest report;
    if (!report.open(request, &error))
        return ProbeResult::fail(error);
    QVTPayeeReportTableData data;
    data.setDataSource(&report.parameters<QVTPayeeReportTableDataSource>());
    const auto load = probeLoadReportData(data, &error);
    if (!load)
        return ProbeResult::fail(error);
    QVTReportTable table(QStringLiteral("payee_table"));
    QJsonArray rows;
    const QList<QVTPayeeInfo> infos = data.payeeInfos().value_or(QList<QVTPayeeInfo>());
    for (qsizetype row = 0; row < infos.size(); ++row)
        rows.append(QJsonObject{{QStringLiteral("payee"), infos[row].payee ? QJsonValue(*infos[row].payee) : QJsonValue()},
                                {QStringLiteral("amount"), infos[row].amount.toString()},
                                {QStringLiteral("cells"), tableRowCells(data, table, quint64(row))}});
    return ProbeResult::ok(QJsonObject{
        {QStringLiteral("rows"), rows},
        {QStringLiteral("regions"),
         describeRegions(data, {QStringLiteral("report_title"), QStringLiteral("report_subtitle"),
                                QStringLiteral("payee_table")})},
        {QStringLiteral("load"), *load}});
}

QJsonObject describeLoanRow(const QVTLiabilityReportLoanSummaryInfo &row)
{
    return QJsonObject{{QStringLiteral("account"), row.account ? QJsonValue(row.account->name()) : QJsonValue()},
                       {QStringLiteral("title"), row.title},
                       {QStringLiteral("paymentTitle"), nullableText(row.paymentTitle)},
                       {QStringLiteral("interestPaid"), decimalJson(row.interestPaid)},
                       {QStringLiteral("paymentAmount"), decimalJson(row.paymentAmount)},
                       {QStringLiteral("numberOfPayments"), qint64(row.numberOfPayments)},
                       {QStringLiteral("rowType"), row.rowType},
                       {QStringLiteral("paymentModifierIndex"), qint64(row.paymentModifierIndex)}};
}

ProbeResult reportLiability(const QJsonObject &request)
{
    Error error;
    ProbeReportRequest report;
    if (!report.open(request, &error))
        return ProbeResult::fail(error);
    QVTLiabilityReportData data;
    data.setDataSource(&report.parameters<QVTLiabilityReportDataSource>());
    const auto load = probeLoadReportData(data, &error);
    if (!load)
        return ProbeResult::fail(error);
    QJsonArray rows;
    for (const QVTLiabilityReportLoanSummaryInfo &row : data.loanPayoffInfos().value_or(QList<QVTLiabilityReportLoanSummaryInfo>()))
        rows.append(describeLoanRow(row));
    return ProbeResult::ok(QJsonObject{
        {QStringLiteral("rows"), rows},
        {QStringLiteral("barChartTitle"), data.barChartTitle()},
        {QStringLiteral("tableTitle"), data.tableTitle()},
        {QStringLiteral("regions"),
         describeRegions(data, {QStringLiteral("report_title"), QStringLiteral("report_subtitle"),
                                QStringLiteral("loans_table"), QStringLiteral("liability_table"),
                                QStringLiteral("net_worth_bar_chart"), QStringLiteral("net_worth_liabilities_pie_chart"),
                                QStringLiteral("net_worth_assets_pie_chart")})},
        {QStringLiteral("load"), *load}});
}

// The first table of the shown layout that takes clicks.
std::shared_ptr<QVTReportTable> clickableTable(QVTReportCoordinator &coordinator)
{
    std::vector<const QVTReportObjectRegion *> regions;
    for (const auto &region : coordinator.reportRegions())
        regions.push_back(region.get());
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const QVTReportObjectRegion *region = regions[i];
        if (region->isGroupRegion()) {
            for (const auto &sub : region->subregions())
                regions.push_back(sub.get());
            continue;
        }
        auto table = std::dynamic_pointer_cast<QVTReportTable>(coordinator.reportObjectForRegion(*region));
        if (table && table->dataSource() && table->dataSource()->respondsToDidClickOnActiveColumn())
            return table;
    }
    return nullptr;
}

// A click on a row: on its first cell, when that cell is active.
bool clickRow(QVTReportCoordinator &coordinator, quint64 row)
{
    const auto table = clickableTable(coordinator);
    if (!table)
        return false;
    QVTReportTableDataSource &source = *table->dataSource();
    if (row >= source.numberOfRowsInReportTable(*table))
        return false;
    if (source.respondsToActiveCellRangeForProposedRange()
        && source.reportTableActiveCellRangeForProposedRange(*table, QVTReportTableCellRangeMake(0, row, 1, 1))
               == QVTReportTableCellRangeEmpty)
        return false;
    source.reportTableDidClickOnActiveColumn(*table, 0, row, nullptr);
    return true;
}

QJsonObject describeSchedule(QVTLoanPaymentDetailReportData &schedule)
{
    QJsonArray rows;
    for (const QVTLoanPaymentInfo &info : schedule.loanPaymentInfos())
        rows.append(QJsonArray{qint64(info.paymentNumber), info.interestPayment.toString(),
                               info.principlePayment.toString(), info.remainingBalance.toString()});
    return QJsonObject{{QStringLiteral("subtitle"), schedule.subtitle()}, {QStringLiteral("rows"), rows}};
}

ProbeResult walkClicks(const QJsonObject &request, std::shared_ptr<QVTReportCoordinatorDataSource> root,
                       const QString &layoutName)
{
    Error error;
    const QJsonValue clicks = request.value(QLatin1String("clicks"));
    if (!clicks.isArray())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"clicks\" must be an array")));
    const auto load = probeLoadReportData(*root, &error);
    if (!load)
        return ProbeResult::fail(error);
    QVTReportCoordinator coordinator;
    auto layout = qvtShippedReportLayout(layoutName, &error);
    if (!layout)
        return ProbeResult::fail(error);
    coordinator.setRootReportLayout(std::move(layout), root);
    for (const QJsonValue &click : clicks.toArray()) {
        const QJsonValue row = click.toObject().value(QLatin1String("row"));
        if (!row.isDouble() || row.toDouble() < 0 || row.toDouble() != double(row.toInteger()))
            return ProbeResult::fail(probeMalformed(QStringLiteral("a click of this report is {\"row\":n}")));
        clickRow(coordinator, quint64(row.toInteger()));
        // A pushed level loads before the next click reaches it.
        if (QVTReportCoordinatorDataSource *shown = coordinator.dataSource(); shown != root.get()) {
            if (!probeLoadReportData(*shown, &error))
                return ProbeResult::fail(error);
        }
    }
    QVTReportCoordinatorDataSource *shown = coordinator.dataSource();
    if (coordinator.reportData().size() < 2 || !shown)
        return ProbeResult::ok(QJsonObject{{QStringLiteral("layout"), QJsonValue()}});
    if (auto *list = dynamic_cast<QVTLineItemTableData *>(shown))
        return ProbeResult::ok(QJsonObject{{QStringLiteral("layout"), QStringLiteral("transactions_layout")},
                                           {QStringLiteral("data"), probeDescribeLineItemTable(*list)}});
    if (auto *schedule = dynamic_cast<QVTLoanPaymentDetailReportData *>(shown))
        return ProbeResult::ok(QJsonObject{{QStringLiteral("layout"), QStringLiteral("loan_payment_detail")},
                                           {QStringLiteral("data"), describeSchedule(*schedule)}});
    return ProbeResult::ok(QJsonObject{{QStringLiteral("layout"), QJsonValue()}});
}

ProbeResult clickPayee(const QJsonObject &request)
{
    Error error;
    ProbeReportRequest report;
    if (!report.open(request, &error, nullptr))
        return ProbeResult::fail(error);
    auto data = std::make_shared<QVTPayeeReportTableData>();
    data->setDataSource(&report.parameters<QVTPayeeReportTableDataSource>());
    return walkClicks(request, data, QStringLiteral("payee_layout"));
}

ProbeResult clickLiability(const QJsonObject &request)
{
    Error error;
    ProbeReportRequest report;
    if (!report.open(request, &error, nullptr))
        return ProbeResult::fail(error);
    auto data = std::make_shared<QVTLiabilityReportData>();
    data->setDataSource(&report.parameters<QVTLiabilityReportDataSource>());
    return walkClicks(request, data, QStringLiteral("debit_liability_layout"));
}

MIRVO_PROBE_OP("report.payee", reportPayee);
MIRVO_PROBE_OP("report.liability", reportLiability);
const ProbeReportClickRegistration payeeClicks("payee", clickPayee);
const ProbeReportClickRegistration liabilityClicks("liability", clickLiability);

} // namespace
