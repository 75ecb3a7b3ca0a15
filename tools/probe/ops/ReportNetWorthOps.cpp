// The net worth report's figures, balance sheet, pies and report objects.
//   {"op":"report.netWorth", <a report request (ops/ReportDataOpSupport.h)>, "recent":3}
//     → {"intervalType","intervalCount","dates":[ISO],"cashAssets":[…],"cashLiabilities",
//        "securityAssets","securityLiabilities","startBalances":[4],"beginning","ending",
//        "recentValue","multiCurrency","sheet":[…],"assetsByType":[…],"liabilitiesByType",
//        "pies":{"assets","liabilities"},"bar":{"title","labels","values"},
//        "table":{"title","columns","header","rows","copy"},"regions","pageHeaders","log","load"}
// "startBalances" are cash assets, cash liabilities, security assets and
// security liabilities. Rows and slices carry the summary fields by name,
// the account by name. "regions" gives each region id (and "none") its
// text, true for a chart or table, or null for no object.
// report.click with "report":"netWorth" starts from the net worth report;
// its "balance_sheet_layout" level is described as here.
#include "ReportDataOpSupport.h"

#include "QVTNetWorthReportData.h"
#include "QVTReportBarChart.h"
#include "QVTReportCoordinator.h"
#include "QVTReportPieChart.h"
#include "QVTReportStyle.h"
#include "QVTReportTable.h"
#include "QVTReportText.h"

#include "primary/QVTPrimaryAccount.h"

#include <QJsonArray>

using mirvo::Decimal;
using mirvo::Error;

namespace MIRVO_PROBE_FILE_ID {
// Loads the net worth report's data and describes it as JSON. The operation opens the request,
// obtains a data object, loads it, and only then reads it, first for balances and summaries and
// then through the methods that charts, tables and the coordinator call on their data source. Bare
// chart and table objects are made just to be passed to those methods. Two registrations at the
// end reuse the same steps for report.click, one to create the data and one to describe a level,
// so a change to either helper shows in both operations.
constexpr qint32 kNetWorthReportType = 3;
}

namespace MIRVO_PROBE_FILE_ID {

// Amounts are written as text, so their digits do not pass through the double that a JSON number
// becomes in Qt.
QJsonArray decimals(const std::vector<Decimal> &series)
{
    QJsonArray values;
    for (const Decimal &value : series)
        values.append(value.toString());
    return values;
}

// Only a null string becomes JSON null; an empty string stays "", so a title that is set but blank
// can be told from one that is not set.
QJsonValue optionalText(const QString &text)
{
    return text.isNull() ? QJsonValue() : QJsonValue(text);
}

// Rows keep the order of the list. A row need not have an account, so the pointer is tested before
// its name is read and the field is null without one.
QJsonArray summaryRows(const QList<QVTNetWorthSummaryInfo> &infos)
{
    QJsonArray rows;
    for (const QVTNetWorthSummaryInfo &info : infos)
        rows.append(QJsonObject{
            {QStringLiteral("title"), optionalText(info.title)},
            {QStringLiteral("formattedAmount"), optionalText(info.formattedAmount)},
            {QStringLiteral("formattedConvertedAmount"), optionalText(info.formattedConvertedAmount)},
            {QStringLiteral("amount"), probeDecimalJson(info.amount)},
            {QStringLiteral("convertedAmount"), probeDecimalJson(info.convertedAmount)},
            {QStringLiteral("account"), info.account ? QJsonValue(info.account->name()) : QJsonValue()},
            {QStringLiteral("accountType"), info.accountType},
            {QStringLiteral("rowType"), info.rowType},
        });
    return rows;
}

// The same data object answers for both pies, and the pie passed in is all that differs between
// the two calls. Values and legends are filled in one loop, so entry n of each belongs to slice n.
QJsonObject describePie(QVTNetWorthReportData &data, QVTReportPieChart &pie)
{
    QJsonArray values;
    QJsonArray legends;
    const quint64 count = data.reportPieChartSliceCount(pie);
    for (quint64 slice = 0; slice < count; ++slice) {
        values.append(data.reportPieChartValueForSliceIndex(pie, slice));
        legends.append(data.reportPieChartLegendForSliceIndex(pie, slice));
    }
    return QJsonObject{{QStringLiteral("title"), data.reportPieChartTitle(pie)},
                       {QStringLiteral("values"), values},
                       {QStringLiteral("legends"), legends},
                       {QStringLiteral("noData"), data.reportPieChartNoDataString(pie)}};
}

// Gives one of three answers: null for no object, the string for a text object, and true for any
// other kind. An empty text still answers "", so it is not mistaken for a missing object.
QJsonValue regionJson(const std::shared_ptr<QVTReportObject> &object)
{
    if (!object)
        return QJsonValue();
    if (const auto *text = dynamic_cast<const QVTReportText *>(object.get()))
        return text->textStorage().string();
    return true;
}

// Reads the data as it stands and does not load it, so the caller decides when it is ready. The
// calendar is used only to write the balance dates.
QJsonObject describeNetWorth(QVTNetWorthReportData &data, const mirvo::Calendar &calendar)
{
    QJsonArray dates;
    for (const QDateTime &date : data.balanceDates())
        dates.append(probeReportDateJson(date, calendar));
    const auto start = [](const std::optional<Decimal> &value) { return probeDecimalJson(value); };

    QVTReportBarChart bar(QStringLiteral("net_worth_bar_chart"));
    QJsonArray labels;
    QJsonArray groups;
    // Values are nested by group and then by item, although the method takes the item first. Two
    // items over three groups give three arrays of two, each matching the label at the same index.
    for (quint64 group = 0; group < data.reportBarChartGroupCount(bar); ++group) {
        labels.append(data.reportBarChartLabelForGroup(bar, group));
        QJsonArray items;
        for (quint64 item = 0; item < data.reportBarChartItemCount(bar); ++item)
            items.append(data.reportBarChartValueForItem(bar, item, group));
        groups.append(items);
    }

    QVTReportTable table(QStringLiteral("net_worth_table"));
    // Read once and used for the header and all rows, so each row has as many cells as the header.
    const quint64 columns = data.numberOfColumnsInReportTable(table);
    QJsonArray header;
    for (quint64 column = 0; column < columns; ++column)
        header.append(data.reportTableHeaderValueForColumn(table, column));
    QJsonArray rows;
    for (quint64 row = 0; row < data.numberOfRowsInReportTable(table); ++row) {
        QJsonArray cells;
        // The method takes the column before the row, while the JSON is built row by row; swapping
        // the two would turn the table on its side.
        for (quint64 column = 0; column < columns; ++column)
            cells.append(data.reportTableValueForColumn(table, column, row));
        rows.append(cells);
    }

    QVTReportCoordinator coordinator;
    QJsonObject regions;
    // The order of this list does not reach the answer, because QJsonObject keeps its keys sorted.
    // The id is also the key, so a new region needs only a new entry here.
    for (const char *id : {"report_description", "report_title", "report_subtitle", "net_worth_bar_chart",
                           "net_worth_description", "net_worth_assets_pie_chart", "net_worth_liabilities_pie_chart",
                           "net_worth_table", "none"})
        regions.insert(QLatin1String(id),
                       regionJson(data.reportCoordinatorNewReportObjectForId(coordinator, QLatin1String(id))));
    QJsonObject headers;
    for (qsizetype page : {1, 2}) {
        // The result may be empty, so it is tested before its text is read, and a page without a
        // header answers null under its number.
        const auto text = data.reportCoordinatorHeaderForPageNumber(coordinator, page, 2);
        headers.insert(QString::number(page), text ? QJsonValue(text->text) : QJsonValue());
    }

    // The ids come from the data class's own constants, so these pies carry the names that class
    // defines for them.
    QVTReportPieChart assets(QLatin1String(QVTNetWorthReportData::kAssetsPieId));
    QVTReportPieChart liabilities(QLatin1String(QVTNetWorthReportData::kLiabilitiesPieId));
    return QJsonObject{
        {QStringLiteral("intervalType"), qint64(data.bestIntervalType())},
        {QStringLiteral("intervalCount"), qint64(data.bestIntervalCount())},
        {QStringLiteral("dates"), dates},
        {QStringLiteral("cashAssets"), decimals(data.cashAssets())},
        {QStringLiteral("cashLiabilities"), decimals(data.cashLiabilities())},
        {QStringLiteral("securityAssets"), decimals(data.securityAssets())},
        {QStringLiteral("securityLiabilities"), decimals(data.securityLiabilities())},
        {QStringLiteral("startBalances"),
         QJsonArray{start(data.startCashAssetsBalance()), start(data.startCashLiabilitiesBalance()),
                    start(data.startSecurityAssetsBalance()), start(data.startSecurityLiabilitiesBalance())}},
        {QStringLiteral("beginning"), data.beginningNetWorth()},
        {QStringLiteral("ending"), data.endingNetWorth()},
        {QStringLiteral("recentValue"), data.recentIntervalNetWorth()},
        {QStringLiteral("multiCurrency"), data.isMultiCurrency()},
        {QStringLiteral("sheet"), summaryRows(data.netWorthSummaryInfos())},
        {QStringLiteral("assetsByType"), summaryRows(data.assetsByAccountTypeSummaryInfos())},
        {QStringLiteral("liabilitiesByType"), summaryRows(data.liabilitiesByAccountTypeSummaryInfos())},
        {QStringLiteral("pies"), QJsonObject{{QStringLiteral("assets"), describePie(data, assets)},
                                             {QStringLiteral("liabilities"), describePie(data, liabilities)}}},
        {QStringLiteral("bar"), QJsonObject{{QStringLiteral("title"), data.reportBarChartTitle(bar)},
                                            {QStringLiteral("labels"), labels},
                                            {QStringLiteral("values"), groups}}},
        {QStringLiteral("table"), QJsonObject{{QStringLiteral("title"), data.titleForReportTable(table)},
                                              {QStringLiteral("columns"), qint64(columns)},
                                              {QStringLiteral("header"), header},
                                              {QStringLiteral("rows"), rows},
                                              {QStringLiteral("copy"), data.balanceSheetCopyText()}}},
        {QStringLiteral("regions"), regions},
        {QStringLiteral("pageHeaders"), headers},
        {QStringLiteral("log"), QJsonArray::fromStringList(data.log())},
    };
}

// Returns null only when "recent" cannot be read, with the error set. A new object is returned
// unloaded, and it refers to the parameters held by the request, so the request must live as long
// as the data is used.
std::shared_ptr<QVTNetWorthReportData> makeNetWorth(ProbeReportRequest &request, const QJsonObject &json, Error *error)
{
    // An absent and a malformed "recent" can both leave this empty, so the error tells them apart.
    // That works only if the error is still null on entry.
    const std::optional<int> recent = probeOptionalInt(json, "recent", error);
    if (!error->isNull())
        return nullptr;
    // The session's own data object, loading already, unless the request
    // sets what it is made with.
    if (auto shown = request.shownData<QVTNetWorthReportData>(); shown && !recent)
        return shown;
    auto data = std::make_shared<QVTNetWorthReportData>();
    data->setDataSource(&request.parameters<QVTNetWorthReportDataSource>());
    // Set before the object is handed back, so the count is in place when the caller starts
    // loading. Without "recent" the object keeps its own default.
    if (recent)
        data->setRecentChangeIntervalCount(*recent);
    return data;
}

ProbeResult reportNetWorth(const QJsonObject &json)
{
    Error error;
    // Declared before the data, so it is destroyed after it and the parameters the data points to
    // stay valid throughout.
    ProbeReportRequest request;
    if (!request.open(json, &error, kNetWorthReportType))
        return ProbeResult::fail(error);
    const auto data = makeNetWorth(request, json, &error);
    if (!data)
        return ProbeResult::fail(error);
    // Must finish before the description below, which reads the balances that loading fills in.
    // Its result is kept and added to the answer afterwards under "load".
    const std::optional<QJsonObject> load = probeLoadReportData(*data, &error);
    if (!load)
        return ProbeResult::fail(error);
    QJsonObject answer = describeNetWorth(*data, request.calendar());
    answer.insert(QStringLiteral("load"), *load);
    return ProbeResult::ok(answer);
}

MIRVO_PROBE_OP("report.netWorth", reportNetWorth);

// The constructor of this static object does the registering during static initialization, so
// nothing has to call it by name. The report type is the same constant the operation opens its
// request with.
static const ProbeReportClickRegistration netWorthClicks(
    "netWorth", ProbeReportClickKind{kNetWorthReportType, QStringLiteral("networth_report_layout"),
                                     [](ProbeReportRequest &request, const QJsonObject &json, Error *error) {
                                         // Converts to the base type that all click reports share.
                                         // A null from makeNetWorth stays null, with its error
                                         // already filled in.
                                         return std::shared_ptr<QVTReportCoordinatorDataSource>(
                                             makeNetWorth(request, json, error));
                                     }});

// Describes the level from the data object already in use, without loading it again.
static const ProbeReportClickRegistration balanceSheetLevel(
    "balance_sheet_layout", ProbeReportLevelDescriber([](QVTReportCoordinatorDataSource &data,
                                                         ProbeReportRequest &request) {
        // The level hands over only the base type, so the cast checks what it really is; data of
        // another report answers null.
        auto *netWorth = dynamic_cast<QVTNetWorthReportData *>(&data);
        return netWorth ? QJsonValue(describeNetWorth(*netWorth, request.calendar())) : QJsonValue();
    }));

} // namespace MIRVO_PROBE_FILE_ID
