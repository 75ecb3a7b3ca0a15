// The income and expense report's data, and its drill-downs for report.click.
//   {"op":"report.incomeExpense","path","password","start","end","currency",
//    "accounts","categories":["Food",…],"uncategorized":true,"root":"Food","title":"…"}
//     → {"intervalType","intervalCount","dates":[period ends],"expenses":[slice…],
//        "incomes","otherExpenses":[titles],"otherIncomes",
//        "periods":[{"label","expenses","income"}],
//        "pies":{"expense":{"title","legends"},"income":…},"regions","load"}
// A slice is {"title","convertedAmount","account","expense","type"}, the
// account by full name. "categories" (full names; absent: every active
// category and account), "uncategorized", "root" and "title" apply when the
// request gives its own parameters rather than a stored "report".
#include "ReportDataOpSupport.h"

#include "QVTCashFlowReportTypes.h"
#include "QVTExpenseReportData.h"
#include "QVTReportBarChart.h"
#include "QVTReportCoordinator.h"
#include "QVTReportDataTypes.h"
#include "QVTReportLayout.h"
#include "QVTReportPieChart.h"
#include "QVTReportText.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "reports/QVTReport.h"

#include <QJsonArray>

using mirvo::Error;

namespace {

QJsonObject sliceJson(const QVTExpenseReportSummaryInfo &summary)
{
    return QJsonObject{{QStringLiteral("title"), summary.title},
                       {QStringLiteral("convertedAmount"), summary.convertedAmount.toString()},
                       {QStringLiteral("account"), summary.account ? QJsonValue(summary.account->fullName()) : QJsonValue()},
                       {QStringLiteral("expense"), summary.expense},
                       {QStringLiteral("type"), summary.type}};
}

QJsonArray slicesJson(const QVTExpenseReportData::SummaryInfos &summaries)
{
    QJsonArray slices;
    for (const auto &summary : summaries)
        slices.append(sliceJson(summary));
    return slices;
}

QJsonArray titlesJson(const QVTExpenseReportData::SummaryInfos &summaries)
{
    QJsonArray titles;
    for (const auto &summary : summaries)
        titles.append(summary.title);
    return titles;
}

QJsonObject pieJson(QVTExpenseReportData &data, QVTReportCoordinator &coordinator, const char *id)
{
    auto object = data.reportCoordinatorNewReportObjectForId(coordinator, QString::fromLatin1(id));
    auto *pie = dynamic_cast<QVTReportPieChart *>(object.get());
    if (!pie)
        return {};
    QJsonArray legends;
    for (quint64 slice = 0; slice < data.reportPieChartSliceCount(*pie); ++slice)
        legends.append(data.reportPieChartLegendForSliceIndex(*pie, slice));
    return QJsonObject{{QStringLiteral("title"), data.reportPieChartTitle(*pie)},
                       {QStringLiteral("legends"), legends}};
}

QJsonObject describeIncomeExpense(QVTExpenseReportData &data, ProbeReportRequest &request)
{
    QVTReportCoordinator coordinator;
    QJsonArray dates;
    QJsonArray periods;
    QVTReportBarChart labels(QStringLiteral("bar_chart"));
    for (quint64 index = 0; index < data.expensesThroughTime().size(); ++index) {
        dates.append(probeReportDayJson(data.periodBounds(index).second, request.calendar()));
        periods.append(QJsonObject{{QStringLiteral("label"), data.reportBarChartLabelForGroup(labels, index)},
                                   {QStringLiteral("expenses"), data.expensesThroughTime()[index].toString()},
                                   {QStringLiteral("income"), data.incomesThroughTime()[index].toString()}});
    }
    QJsonObject regions;
    for (const char *id : {"report_title", "report_description", "expense_pie_chart", "income_pie_chart", "bar_chart",
                           "expense_table_0", "none"}) {
        const auto object = data.reportCoordinatorNewReportObjectForId(coordinator, QString::fromLatin1(id));
        if (const auto *text = dynamic_cast<const QVTReportText *>(object.get()))
            regions.insert(QLatin1String(id), text->textStorage().string());
        else
            regions.insert(QLatin1String(id), object ? QJsonValue(true) : QJsonValue());
    }
    return QJsonObject{
        {QStringLiteral("intervalType"), int(data.bestIntervalType())},
        {QStringLiteral("intervalCount"), qint64(data.bestIntervalCount())},
        {QStringLiteral("dates"), dates},
        {QStringLiteral("expenses"), slicesJson(data.expenses())},
        {QStringLiteral("incomes"), slicesJson(data.incomes())},
        {QStringLiteral("otherExpenses"), titlesJson(data.otherExpenseSummaryInfos())},
        {QStringLiteral("otherIncomes"), titlesJson(data.otherIncomeSummaryInfos())},
        {QStringLiteral("periods"), periods},
        {QStringLiteral("pies"),
         QJsonObject{{QStringLiteral("expense"), pieJson(data, coordinator, "expense_pie_chart")},
                     {QStringLiteral("income"), pieJson(data, coordinator, "income_pie_chart")}}},
        {QStringLiteral("regions"), regions}};
}

// The request's own choices beyond the shared parameters.
bool readExpenseParameters(ProbeReportRequest &request, const QJsonObject &json, Error *error)
{
    ProbeReportParameters *parameters = request.requestParameters();
    if (!parameters)
        return true;
    QVTAccountsPackage *package = request.package();
    const QJsonValue categories = json.value(QLatin1String("categories"));
    if (!categories.isUndefined()) {
        if (!categories.isArray()) {
            *error = probeMalformed(QStringLiteral("\"categories\" must be an array of full names"));
            return false;
        }
        parameters->destinationAccounts.clear();
        for (const QJsonValue &name : categories.toArray()) {
            QVTAccount *account = name.isString() ? probeReportAccountNamed(package, name.toString()) : nullptr;
            if (!account) {
                *error = probeMalformed(QStringLiteral("No category \"%1\"").arg(name.toString()));
                return false;
            }
            parameters->destinationAccounts.append(account);
        }
    }
    const QJsonValue uncategorized = json.value(QLatin1String("uncategorized"));
    if (!uncategorized.isUndefined() && !uncategorized.isBool()) {
        *error = probeMalformed(QStringLiteral("\"uncategorized\" must be a boolean"));
        return false;
    }
    if (uncategorized.isBool())
        parameters->includeUncategorized = uncategorized.toBool();
    const std::optional<QString> root = probeOptionalString(json, "root", error);
    if (!error->isNull())
        return false;
    if (root) {
        parameters->rootCategory = package->categoryForFullName(*root);
        if (!parameters->rootCategory) {
            *error = probeMalformed(QStringLiteral("No category \"%1\"").arg(*root));
            return false;
        }
    }
    const QJsonValue title = json.value(QLatin1String("title"));
    if (title.isString())
        parameters->title = title.toString();
    return true;
}

std::shared_ptr<QVTExpenseReportData> makeIncomeExpense(ProbeReportRequest &request, const QJsonObject &json,
                                                        Error *error)
{
    if (!readExpenseParameters(request, json, error))
        return nullptr;
    auto data = std::make_shared<QVTExpenseReportData>();
    data->setDataSource(&request.parameters<QVTExpenseReportDataSource>());
    return data;
}

ProbeResult reportIncomeExpense(const QJsonObject &json)
{
    Error error;
    ProbeReportRequest request;
    if (!request.open(json, &error))
        return ProbeResult::fail(error);
    const auto data = makeIncomeExpense(request, json, &error);
    if (!data)
        return ProbeResult::fail(error);
    const auto load = probeLoadReportData(*data, &error);
    if (!load)
        return ProbeResult::fail(error);
    QJsonObject result = describeIncomeExpense(*data, request);
    result.insert(QStringLiteral("load"), *load);
    return ProbeResult::ok(result);
}

// The report and each of its details that shows the report's own layout.
const ProbeReportClickRegistration incomeExpenseKind(
    "incomeExpense",
    ProbeReportClickKind{QStringLiteral("expense_report_layout"),
                         [](ProbeReportRequest &request, const QJsonObject &json, Error *error) {
                             return std::shared_ptr<QVTReportCoordinatorDataSource>(
                                 makeIncomeExpense(request, json, error));
                         }});
const ProbeReportClickRegistration incomeExpenseLevel(
    "expense_report_layout",
    ProbeReportLevelDescriber([](QVTReportCoordinatorDataSource &data, ProbeReportRequest &request) -> QJsonValue {
        auto *expense = dynamic_cast<QVTExpenseReportData *>(&data);
        if (!expense)
            return QJsonValue();
        return describeIncomeExpense(*expense, request);
    }));

} // namespace

MIRVO_PROBE_OP("report.incomeExpense", reportIncomeExpense);
