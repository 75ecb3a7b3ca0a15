// The payee summary and the debt and liability report, and the drill-downs
// of both.
//   {"op":"report.payee", …a report request…}
//     → {"rows":[{"payee","amount","cells":[2]}],"load"}
//   {"op":"report.liability", …a report request…}
//     → {"rows":[{"account","title","paymentTitle","interestPaid","paymentAmount","numberOfPayments",
//                 "rowType","paymentModifierIndex"}],"barChartTitle","tableTitle","regions","load"}
//   report.click with "report":"payee" or "liability" (ops/ReportDataOpSupport.h);
//     the "loan_payment_detail" level is {"subtitle","rows":[[n,interest,principal,balance]]}.
// A request is that of ReportDataOpSupport.h. Decimals are text; a payee or
// account that is missing, null. "regions" names each region id of the
// report and "none": its text, true for another object, null for none.
#include "ReportDataOpSupport.h"

#include "QVTLiabilityReportData.h"
#include "QVTLoanPaymentDetailReportData.h"
#include "QVTPayeeReportTableData.h"
#include "QVTReportCoordinator.h"
#include "QVTReportTable.h"
#include "QVTReportText.h"

#include "primary/QVTPrimaryAccount.h"
#include "reports/QVTReport.h"

#include <QJsonArray>

using mirvo::Error;

namespace MIRVO_PROBE_FILE_ID {

// Each type number goes both to the request's open call and to the click registration at the end,
// so the report operation and its drill-down must keep using the same constant.
constexpr qint32 kPayeeReportType = 6;
constexpr qint32 kLiabilityReportType = 8;

QJsonValue decimalJson(const std::optional<mirvo::Decimal> &value)
{
    return value ? QJsonValue(value->toString()) : QJsonValue();
}

QJsonValue nullableText(const QString &text)
{
    // The test is isNull, not isEmpty: a null QString becomes JSON null, while an empty but
    // non-null one stays "".
    return text.isNull() ? QJsonValue() : QJsonValue(text);
}

QJsonArray tableRowCells(QVTReportTableDataSource &source, QVTReportTable &table, quint64 row)
{
    QJsonArray cells;
    // The cells are asked for through the data source interface, column by column, so they are the
    // texts a table would be given and not values formatted here.
    for (quint64 column = 0; column < source.numberOfColumnsInReportTable(table); ++column)
        cells.append(nullableText(source.reportTableValueForColumn(table, column, row)));
    return cells;
}

// Each region id and "none": the text of a text object, true for any
// other object, null when the data answers none.
QJsonObject describeRegions(QVTReportCoordinatorDataSource &data, const QStringList &ids)
{
    // One coordinator serves all the lookups. Each object made for an id lives for one turn of the
    // loop, and what remains of it is the text or flag put into the JSON.
    QVTReportCoordinator coordinator;
    QJsonObject regions;
    // "none" goes through the same lookup as the listed ids, so the answer also shows what the
    // data gives for an id outside the caller's list.
    for (const QString &id : ids + QStringList{QStringLiteral("none")}) {
        const auto object = data.reportCoordinatorNewReportObjectForId(coordinator, id);
        // A dynamic_cast of a null pointer is null too, so a missing object and one that is not a
        // text both reach the else branch, where the object itself tells true from null.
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
    if (!report.open(request, &error, kPayeeReportType))
        return ProbeResult::fail(error);
    // The data reference below points into this shared pointer's object, so the pointer has to
    // stay in scope until the answer is built.
    const std::shared_ptr<QVTPayeeReportTableData> shown = probeShownReportData<QVTPayeeReportTableData, QVTPayeeReportTableDataSource>(report);
    QVTPayeeReportTableData &data = *shown;
    // Loading comes before any row, cell or region is read. Its result is kept because it is also
    // part of the answer, and an empty result means the error has been set.
    const auto load = probeLoadReportData(data, &error);
    if (!load)
        return ProbeResult::fail(error);
    QVTReportTable table(QStringLiteral("payee_table"));
    QJsonArray rows;
    // An absent list is treated like an empty one, so the answer then has "rows" as an empty array
    // and is not a failure.
    const QList<QVTPayeeInfo> infos = data.payeeInfos().value_or(QList<QVTPayeeInfo>());
    // The position in this list is also the row number given to the table source. The cells match
    // the payee and amount beside them just as long as both number their rows alike.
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
    // Absent decimals and a missing account become null, but the title is written as it is. The
    // qint64 casts pick QJsonValue's integer constructor explicitly.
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
    if (!report.open(request, &error, kLiabilityReportType))
        return ProbeResult::fail(error);
    // Same sequence as reportPayee: obtain the shown data, load it, then read it. The shared
    // pointer keeps the data alive behind the reference.
    const std::shared_ptr<QVTLiabilityReportData> shown = probeShownReportData<QVTLiabilityReportData, QVTLiabilityReportDataSource>(report);
    QVTLiabilityReportData &data = *shown;
    const auto load = probeLoadReportData(data, &error);
    if (!load)
        return ProbeResult::fail(error);
    QJsonArray rows;
    // value_or returns a list by value, and the range-for keeps that temporary alive for the whole
    // loop, so the row references stay valid. An absent list gives no rows.
    for (const QVTLiabilityReportLoanSummaryInfo &row : data.loanPayoffInfos().value_or(QList<QVTLiabilityReportLoanSummaryInfo>()))
        rows.append(describeLoanRow(row));
    // The titles and regions are read after the load, like the rows. All region ids go to the same
    // data object, and an id it makes no object for shows up as null.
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

QJsonObject describeSchedule(QVTLoanPaymentDetailReportData &schedule)
{
    QJsonArray rows;
    // Each payment is a bare array, so position carries the meaning: number, interest, principal,
    // remaining balance. Changing the order changes the format for whoever reads the answer.
    for (const QVTLoanPaymentInfo &info : schedule.loanPaymentInfos())
        rows.append(QJsonArray{qint64(info.paymentNumber), info.interestPayment.toString(),
                               info.principlePayment.toString(), info.remainingBalance.toString()});
    return QJsonObject{{QStringLiteral("subtitle"), schedule.subtitle()}, {QStringLiteral("rows"), rows}};
}

MIRVO_PROBE_OP("report.payee", reportPayee);
MIRVO_PROBE_OP("report.liability", reportLiability);
// Constructing this namespace-scope object is what registers the report, before any request is
// handled. The string is the name that a click request gives in "report".
const ProbeReportClickRegistration payeeClicks(
    "payee", ProbeReportClickKind{kPayeeReportType, QStringLiteral("payee_layout"),
                                  [](ProbeReportRequest &request, const QJsonObject &, Error *) {
                                      // The click starts from the same kind of data object as
                                      // reportPayee. Converting to the base class's shared_ptr
                                      // shares ownership, so the object lives on after the lambda
                                      // returns.
                                      return std::shared_ptr<QVTReportCoordinatorDataSource>(
                                          probeShownReportData<QVTPayeeReportTableData, QVTPayeeReportTableDataSource>(request));
                                  }});
// Works like the payee registration, with the liability type, layout and data classes. Type and
// data class have to agree with those in reportLiability, or a click would drill into a different
// report from the one shown.
const ProbeReportClickRegistration liabilityClicks(
    "liability", ProbeReportClickKind{kLiabilityReportType, QStringLiteral("debit_liability_layout"),
                                      [](ProbeReportRequest &request, const QJsonObject &, Error *) {
                                          return std::shared_ptr<QVTReportCoordinatorDataSource>(
                                              probeShownReportData<QVTLiabilityReportData, QVTLiabilityReportDataSource>(request));
                                      }});
// This registers a describer for a drill-down level, not a report: it is handed data that already
// exists and turns it into JSON.
const ProbeReportClickRegistration scheduleLevel(
    "loan_payment_detail", ProbeReportLevelDescriber([](QVTReportCoordinatorDataSource &data, ProbeReportRequest &) {
        // The describer receives the general data source type. The pointer form of dynamic_cast
        // yields null for another class, which answers null instead of throwing.
        auto *schedule = dynamic_cast<QVTLoanPaymentDetailReportData *>(&data);
        return schedule ? QJsonValue(describeSchedule(*schedule)) : QJsonValue();
    }));

} // namespace
