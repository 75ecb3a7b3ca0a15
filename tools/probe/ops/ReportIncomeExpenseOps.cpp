// The income and expense report's data, and its drill-downs for report.click.
//   {"op":"report.incomeExpense","path","password","start","end","currency",
//    "accounts","categories":["Food",…],"uncategorized":true,"root":"Food","title":"…"}
//     → {"intervalType","intervalCount","dates":[period ends],"expenses":[slice…],
//        "incomes","otherExpenses":[titles],"otherIncomes",
//        "periods":[{"label","expenses","income"}],
//        "pies":{"expense":{"title","legends"},"income":…},"regions","load"}
// A slice is {"title","convertedAmount","account","expense","type"}, the
// account by full name. "root" (a category's full name) answers with the
// report its slice opens, as a click on that slice shows it.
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

namespace MIRVO_PROBE_FILE_ID {

// Answers report.incomeExpense and gives report.click the same report, both described by
// describeIncomeExpense. A request is opened first, then its data object is taken and loaded
// through the event loop, and only then described, since the description itself loads nothing.
// With "root", a coordinator is given the report as its root level, the category's slice is
// clicked, and the report pushed by that click is loaded and described instead. The registrations
// after the op run during static initialization and tie the click kind and the layout's describer
// to the same functions.
QJsonObject sliceJson(const QVTExpenseReportSummaryInfo &summary)
{
    // The amount goes out as text because a JSON number read as a double could lose digits. A
    // summary without an account keeps its "account" key, with null.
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

// Asks the data object for the region's object by id, as a coordinator would, then reads title and
// legends back through the chart methods. A region that is absent or is no pie gives an empty
// object, so "expense" and "income" are both present in "pies". Each legend's position in the
// array is the slice index it was asked for with.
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
    // Stands in as the argument the region lookups take. It has no root layout, so it is not the
    // coordinator that shows the report.
    QVTReportCoordinator coordinator;
    QJsonArray dates;
    QJsonArray periods;
    // Only an argument for the label method, which wants the chart it is labelling.
    QVTReportBarChart labels(QStringLiteral("bar_chart"));
    // The expense series sets the number of periods, and the same index reads the income series
    // and the period bounds, so these have to cover at least as many periods. Twelve expense
    // totals give twelve entries in both "dates" and "periods".
    for (quint64 index = 0; index < data.expensesThroughTime().size(); ++index) {
        dates.append(probeReportDayJson(data.periodBounds(index).second, request.calendar()));
        periods.append(QJsonObject{{QStringLiteral("label"), data.reportBarChartLabelForGroup(labels, index)},
                                   {QStringLiteral("expenses"), data.expensesThroughTime()[index].toString()},
                                   {QStringLiteral("income"), data.incomesThroughTime()[index].toString()}});
    }
    QJsonObject regions;
    for (const char *id : {"report_title", "report_description", "expense_pie_chart", "income_pie_chart", "bar_chart",
                           "expense_table_0", "none"}) {
        // A text region answers with its string, another existing object with true, and an id
        // without an object with null, so each id asked for has a key in the answer.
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

// Used both by the op and by the click kind, so that a request without a stored report makes the
// same type of report either way.
constexpr qint32 kIncomeExpenseReportType = 1;

std::shared_ptr<QVTExpenseReportData> makeIncomeExpense(ProbeReportRequest &request)
{
    return probeShownReportData<QVTExpenseReportData, QVTExpenseReportDataSource>(request);
}

ProbeResult reportIncomeExpense(const QJsonObject &json)
{
    Error error;
    ProbeReportRequest request;
    if (!request.open(json, &error, kIncomeExpenseReportType))
        return ProbeResult::fail(error);
    // A missing "root" is valid and also leaves the optional empty, so the error has to be tested,
    // not the optional.
    const std::optional<QString> rootName = probeOptionalString(json, "root", &error);
    if (!error.isNull())
        return ProbeResult::fail(error);
    const auto data = makeIncomeExpense(request);
    // The report shown on the page: a slice's own report is loaded by the
    // click that opens it, as on screen.
    QVTReportCoordinator coordinator;
    if (rootName) {
        auto layout = qvtShippedReportLayout(QStringLiteral("expense_report_layout"), &error);
        if (!layout)
            return ProbeResult::fail(error);
        // The coordinator gets the same object that is loaded below, so the later click meets a
        // level whose data is already there.
        coordinator.setRootReportLayout(std::move(layout), data);
    }
    auto load = probeLoadReportData(*data, &error);
    if (!load)
        return ProbeResult::fail(error);
    // A plain pointer that owns nothing: first the object held by `data`, later the one the
    // coordinator shows. Both locals must outlive the description.
    QVTExpenseReportData *shown = data.get();
    if (rootName) {
        // The name is resolved in the package of the session's report copy, which is the report
        // being shown, not through the document's package.
        QVTAccount *root = request.report()->accountsPackage()->categoryForFullName(*rootName);
        if (!root)
            return ProbeResult::fail(probeMalformed(QStringLiteral("No category \"%1\"").arg(*rootName)));
        // A category can exist and still have no slice in this report, which is why this failure
        // has its own message.
        const std::optional<QJsonObject> slice = probeExpenseSliceOf(*data, root);
        if (!slice)
            return ProbeResult::fail(probeMalformed(QStringLiteral("The report has no slice of \"%1\"").arg(*rootName)));
        // Counted before the click to tell whether it pushed a level. If the count is 1 before and
        // 2 after, the new level is taken. If it stays 1, the result is null; without this test
        // the cast would find the root report again and describe it as the slice's.
        const std::size_t levels = coordinator.reportData().size();
        if (!probeSendReportClick(coordinator, *slice, &error))
            return ProbeResult::fail(error);
        shown = coordinator.reportData().size() > levels ? dynamic_cast<QVTExpenseReportData *>(coordinator.dataSource())
                                                         : nullptr;
        // Null covers both cases: no level was pushed, or the pushed level's data is of another
        // class.
        if (!shown)
            return ProbeResult::fail(
                probeMalformed(QStringLiteral("The slice of \"%1\" opens its transactions, not a report").arg(*rootName)));
        // Replaces the root's load, so the "load" in the answer belongs to the report that is
        // described.
        load = probeLoadReportData(*shown, &error);
        if (!load)
            return ProbeResult::fail(error);
    }
    QJsonObject result = describeIncomeExpense(*shown, request);
    result.insert(QStringLiteral("load"), *load);
    return ProbeResult::ok(result);
}

// The report and each of its details that shows the report's own layout.
const ProbeReportClickRegistration incomeExpenseKind(
    "incomeExpense",
    ProbeReportClickKind{kIncomeExpenseReportType, QStringLiteral("expense_report_layout"),
                         [](ProbeReportRequest &request, const QJsonObject &, Error *) {
                             // The JSON and the error go unused because the request has already
                             // been opened and holds the report's parameters.
                             return std::shared_ptr<QVTReportCoordinatorDataSource>(makeIncomeExpense(request));
                         }});
const ProbeReportClickRegistration incomeExpenseLevel(
    "expense_report_layout",
    ProbeReportLevelDescriber([](QVTReportCoordinatorDataSource &data, ProbeReportRequest &request) -> QJsonValue {
        // The describer is found by layout name, which says nothing about the class of the data,
        // so another class answers null.
        auto *expense = dynamic_cast<QVTExpenseReportData *>(&data);
        if (!expense)
            return QJsonValue();
        return describeIncomeExpense(*expense, request);
    }));

} // namespace

MIRVO_PROBE_OP("report.incomeExpense", reportIncomeExpense);
