// The investment reports and the overview page of an investment account.
//   {"op":"report.investments"|"report.holdings", …a report request (ReportDataOpSupport.h)…,
//    "width":600,"ask":{"<region>":{"active":[[c,r,cs,rs]],"breaks":[[f,n]]}},
//    "clicks":[{"region","column","row"}|{"region","slice"}|{"region","group","item"}],"reload":null|"during"}
//     → {"regions":{"<id>":<region>|null},"rows":…,"missingRates":[["GBP","USD"]],
//        "load":{"first","during","notices":[n,n]},"pushed":[{"class","layout","rows","regions",…}]}
//     investments: "rows":[{"title","rowType","amount"}],"lists":{"realizedShort":[{"title","amount"}],…},
//                  "byClass":[{"title","securityType","amount"}],"byRisk":[{"title","securityRiskType","amount"}]
//     holdings: "rows":[…the row's fields by name…],"previousDate"
//   A region is {"kind":"text","text"}, {"kind":"table","title","headers","cells","widths",asks},
//   {"kind":"pie","title","slices":[{"value","legend"}],"noData"} or
//   {"kind":"bar","title","groups":[label],"items":[legend],"values":[[per group]]}.
//   Clicks go in order to the level shown last; each one that opens a level
//   loads it and adds it to "pushed". "during": a second loader asks after
//   the first pass; load.during is its answer.
//   {"op":"report.tax", …the same…} (without "report": the categories marked taxable) → "rows":{"expense":…as report.timeline's rows,"summary":[…as investments' rows]}
//   {"op":"report.accountOverview","path","password","account","now":"2025-06-15T12:00:00Z",
//    "edit":null|{"addTransaction":{…doc.addTransaction's fields…}}}
//     → {"regions","rows":[{"type","date","summary","shares","cashIn","cashOut"}],"cashAssets","cashLiabilities",
//        "securityAssets","securityLiabilities"}; after "edit" (saved) the same object is asked again.
// Decimals are text, percentages numbers, dates ISO 8601.
#include "DocumentOpSupport.h"
#include "ReportDataOpSupport.h"

#include "QVTCapitalGainsReportTableData.h"
#include "QVTInvestmentReportData.h"
#include "QVTProtfolioReport.h"
#include "QVTROISummaryReportTableData.h"
#include "QVTSecurityDetailReportData.h"
#include "QVTSecurityIncomeReportTableData.h"
#include "QVTSecurityReportTableData.h"
#include "QVTUSTaxReportData.h"

#include "QVTExpenseTableReportData.h"

#include "QVTLineItemTableData.h"
#include "QVTReportBarChart.h"
#include "QVTReportCoordinator.h"
#include "QVTReportDataTypes.h"
#include "QVTReportLayout.h"
#include "QVTReportPieChart.h"
#include "QVTReportTable.h"
#include "QVTReportText.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>

using mirvo::Decimal;
using mirvo::Error;

namespace MIRVO_PROBE_FILE_ID {

// Each of these two types is used twice, by the report operation and by its click registration
// near the end, so that both open the same kind of request.
constexpr qint32 kInvestmentReportType = 5;
constexpr qint32 kHoldingsReportType = 12;

// Amounts travel as text so that no digit is lost in a JSON double. A missing amount is null,
// which keeps it apart from a real zero.
QJsonValue decimalJson(const std::optional<Decimal> &value)
{
    return value ? QJsonValue(value->toString()) : QJsonValue();
}

// Tells a null string from an empty one: the first becomes null, the second stays "". Table cells
// and row fields rely on this difference.
QJsonValue textJson(const QString &text)
{
    return text.isNull() ? QJsonValue() : QJsonValue(text);
}

// An invalid date is how a row says it has none, and it becomes null. Valid dates carry their
// milliseconds.
QJsonValue dateJson(const QDateTime &date)
{
    return date.isValid() ? QJsonValue(date.toString(Qt::ISODateWithMs)) : QJsonValue();
}

// Each missing rate becomes a two-element array in the order the pair stores its currencies.
QJsonArray missingRatesJson(const QVTMissingExchangeRates &missing)
{
    QJsonArray pairs;
    for (const auto &pair : missing.pairs())
        pairs.append(QJsonArray{pair.first, pair.second});
    return pairs;
}

// --- regions ----------------------------------------------------------------------

QJsonValue rangeJson(const QVTReportTableCellRange &range)
{
    // A range without width or height covers no cell, so it is reported as null rather than as
    // four numbers.
    if (range.cellSpan.width == 0 || range.cellSpan.height == 0)
        return QJsonValue();
    // The order is column, row, column span, row span, the same as in the "active" entries of the
    // request, so an answer can be compared directly with its question.
    return QJsonArray{qint64(range.cellLocation.column), qint64(range.cellLocation.row), qint64(range.cellSpan.width),
                      qint64(range.cellSpan.height)};
}

// Puts to the table's data source the questions a drawn table would need answered, and records the
// replies. Headers, widths and cells are read in full; active ranges and break rows are added only
// when the request has those keys.
QJsonObject describeTable(QVTReportTable &table, double width, const QJsonObject &ask)
{
    QVTReportTableDataSource *source = table.dataSource();
    // Without a data source there is nothing to ask, so the answer holds the kind alone, with no
    // title or cells.
    if (!source)
        return QJsonObject{{QStringLiteral("kind"), QStringLiteral("table")}};
    const quint64 columns = source->numberOfColumnsInReportTable(table);
    const quint64 rows = source->numberOfRowsInReportTable(table);
    QJsonArray headers, widths, cells;
    for (quint64 column = 0; column < columns; ++column) {
        // Widths are asked with the requested table width, so they depend on the "width" of the
        // request, while the headers do not.
        headers.append(source->reportTableHeaderValueForColumn(table, column));
        widths.append(source->reportTableWidthOfColumn(table, column, width));
    }
    for (quint64 row = 0; row < rows; ++row) {
        QJsonArray line;
        for (quint64 column = 0; column < columns; ++column)
            line.append(textJson(source->reportTableValueForColumn(table, column, row)));
        cells.append(line);
    }
    QJsonObject described{{QStringLiteral("kind"), QStringLiteral("table")},
                          {QStringLiteral("title"), source->titleForReportTable(table)},
                          {QStringLiteral("headers"), headers},
                          {QStringLiteral("widths"), widths},
                          {QStringLiteral("cells"), cells}};
    // The key alone decides: an empty list in the request still yields an empty "active" list, and
    // a missing key yields no entry at all.
    if (ask.contains(QLatin1String("active"))) {
        QJsonArray answers;
        for (const QJsonValue &cell : ask.value(QLatin1String("active")).toArray()) {
            const QJsonArray r = cell.toArray();
            // Spans left out count as 1, since reading past the end of a JSON array gives an
            // undefined value and toInteger(1) then falls back. So [2,3] proposes the single cell
            // at column 2, row 3.
            const auto proposed = QVTReportTableCellRangeMake(quint64(r.at(0).toInteger()), quint64(r.at(1).toInteger()),
                                                              quint64(r.at(2).toInteger(1)), quint64(r.at(3).toInteger(1)));
            // The method is optional for a source. Null therefore means either that the source
            // does not implement it or that it answered with an empty range.
            answers.append(source->respondsToActiveCellRangeForProposedRange()
                               ? rangeJson(source->reportTableActiveCellRangeForProposedRange(table, proposed))
                               : QJsonValue());
        }
        described.insert(QStringLiteral("active"), answers);
    }
    if (ask.contains(QLatin1String("breaks"))) {
        QJsonArray answers;
        for (const QJsonValue &pair : ask.value(QLatin1String("breaks")).toArray()) {
            const QJsonArray b = pair.toArray();
            // Each pair is a first row and a row count, handed on in that order. A source that
            // does not choose its own breaks gets null for every pair, so answers keep the
            // positions of the questions.
            const quint64 first = quint64(b.at(0).toInteger());
            const quint64 count = quint64(b.at(1).toInteger());
            answers.append(source->respondsToRegionBreakRowForRowIndex()
                               ? QJsonValue(qint64(source->reportTableRegionBreakRowForRowIndex(table, first, count)))
                               : QJsonValue());
        }
        described.insert(QStringLiteral("breaks"), answers);
    }
    return described;
}

// Describes a pie through its data source, in the same way as describeTable. The text for an empty
// chart is reported even when there are slices.
QJsonObject describePie(QVTReportPieChart &pie)
{
    QVTReportPieChartDataSource *source = pie.dataSource();
    QJsonObject described{{QStringLiteral("kind"), QStringLiteral("pie")}};
    if (!source)
        return described;
    QJsonArray slices;
    for (quint64 slice = 0; slice < source->reportPieChartSliceCount(pie); ++slice)
        slices.append(QJsonObject{{QStringLiteral("value"), source->reportPieChartValueForSliceIndex(pie, slice)},
                                  {QStringLiteral("legend"), source->reportPieChartLegendForSliceIndex(pie, slice)}});
    described.insert(QStringLiteral("title"), source->reportPieChartTitle(pie));
    described.insert(QStringLiteral("slices"), slices);
    described.insert(QStringLiteral("noData"), source->reportPieChartNoDataString(pie));
    return described;
}

// Describes a bar chart through its data source. The values are nested by item first and group
// second: with two items and three groups, "values" holds two arrays of three numbers, and
// values[1][2] is the second item in the third group.
QJsonObject describeBar(QVTReportBarChart &chart)
{
    QVTReportBarChartDataSource *source = chart.dataSource();
    QJsonObject described{{QStringLiteral("kind"), QStringLiteral("bar")}};
    if (!source)
        return described;
    const quint64 groups = source->reportBarChartGroupCount(chart);
    const quint64 items = source->reportBarChartItemCount(chart);
    QJsonArray labels, legends, values;
    for (quint64 group = 0; group < groups; ++group)
        labels.append(source->reportBarChartLabelForGroup(chart, group));
    for (quint64 item = 0; item < items; ++item) {
        legends.append(source->reportBarChartLegendTitleForItem(chart, item));
        QJsonArray perGroup;
        for (quint64 group = 0; group < groups; ++group)
            perGroup.append(source->reportBarChartValueForItem(chart, item, group));
        values.append(perGroup);
    }
    described.insert(QStringLiteral("title"), source->reportBarChartTitle(chart));
    described.insert(QStringLiteral("groups"), labels);
    described.insert(QStringLiteral("items"), legends);
    described.insert(QStringLiteral("values"), values);
    return described;
}

// Picks the description by the object's class. Only tables make use of the width and of "ask";
// text, pies and bars have nothing that depends on them.
QJsonValue describeObject(QVTReportObject *object, double width, const QJsonObject &ask)
{
    if (auto *text = dynamic_cast<QVTReportText *>(object))
        return QJsonObject{{QStringLiteral("kind"), QStringLiteral("text")},
                           {QStringLiteral("text"), text->textStorage().string()}};
    if (auto *table = dynamic_cast<QVTReportTable *>(object))
        return describeTable(*table, width, ask);
    if (auto *pie = dynamic_cast<QVTReportPieChart *>(object))
        return describePie(*pie);
    if (auto *bar = dynamic_cast<QVTReportBarChart *>(object))
        return describeBar(*bar);
    // An object of some other class still shows up as true, so that it is not mistaken for a
    // region without an object, which is null.
    return object ? QJsonValue(true) : QJsonValue();
}

// Walks the region tree depth first and appends only regions that are not groups, in layout order.
// The pointers are borrowed from the layout, so the list must not be used once that layout is
// gone.
void collectRegions(const QVTReportObjectRegion::Regions &regions, std::vector<const QVTReportObjectRegion *> &leaves)
{
    for (const auto &region : regions) {
        if (region->isGroupRegion())
            collectRegions(region->subregions(), leaves);
        else
            leaves.push_back(region.get());
    }
}

// Every leaf region of the level shown, by id.
QJsonObject describeRegions(QVTReportCoordinator &coordinator, double width, const QJsonObject &ask)
{
    QJsonObject regions;
    // A coordinator that shows no layout gives an empty object rather than an error.
    if (!coordinator.reportLayout())
        return regions;
    std::vector<const QVTReportObjectRegion *> leaves;
    collectRegions(coordinator.reportLayout()->regions(), leaves);
    for (const QVTReportObjectRegion *region : leaves) {
        // The local copy keeps the object alive while it is being described.
        const auto object = coordinator.reportObjectForRegion(*region);
        // Keys are the regions' object ids, so if two leaves shared an id the later one would
        // replace the earlier. The part of "ask" for a region is looked up by the same id, and is
        // empty when the request does not name it.
        regions.insert(region->reportObjectId(),
                       describeObject(object.get(), width, ask.value(region->reportObjectId()).toObject()));
    }
    return regions;
}

// Finds the object of the first leaf with this id. The returned pointer is only borrowed:
// ownership goes to *keep, which the caller must hold for as long as it uses the object. Null
// means no layout, no such region, or a region without an object.
QVTReportObject *regionObject(QVTReportCoordinator &coordinator, const QString &id,
                              std::shared_ptr<QVTReportObject> *keep)
{
    if (!coordinator.reportLayout())
        return nullptr;
    std::vector<const QVTReportObjectRegion *> leaves;
    collectRegions(coordinator.reportLayout()->regions(), leaves);
    for (const QVTReportObjectRegion *region : leaves)
        if (region->reportObjectId() == id) {
            *keep = coordinator.reportObjectForRegion(*region);
            return keep->get();
        }
    return nullptr;
}

// --- rows -------------------------------------------------------------------------

QJsonArray investmentRows(const QVTInvestmentReportData &data)
{
    QJsonArray rows;
    // Summary rows that are not there yet and an empty list both come out as []. The loop runs
    // over the list that value_or returns by value, which lives until the loop ends.
    for (const auto &info : data.investmentSummaryInfos().value_or(QVTInvestmentReportData::SummaryInfos()))
        rows.append(QJsonObject{{QStringLiteral("title"), info.title},
                                {QStringLiteral("rowType"), info.rowType},
                                {QStringLiteral("amount"), decimalJson(info.amount)}});
    return rows;
}

// Turns the per-kind lists into one object keyed by name. Every list is present in the answer, as
// [] when it has no entries.
QJsonObject investmentLists(const QVTInvestmentReportData &data)
{
    // The names are matched to the List values by position alone, so the order here must follow
    // the enumeration, and a new list needs its name inserted at the same place.
    static const char *const names[QVTInvestmentReportData::ListCount] = {
        "realizedShort", "realizedLong", "unrealizedShort", "unrealizedLong", "dividendIncome",
        "interestIncome", "capDistributionIncome", "capGainsShortIncome", "capGainsLongIncome"};
    QJsonObject lists;
    for (int list = 0; list < QVTInvestmentReportData::ListCount; ++list) {
        QJsonArray entries;
        for (const auto &info : data.summaryInfos(QVTInvestmentReportData::List(list)))
            entries.append(QJsonObject{{QStringLiteral("title"), info.title}, {QStringLiteral("amount"), decimalJson(info.amount)}});
        lists.insert(QString::fromLatin1(names[list]), entries);
    }
    return lists;
}

// Both breakdowns use the same slice type. The flag picks the key and the field together, so a row
// by class never carries a risk type and the other way round.
QJsonArray sliceRows(const QList<QVTReportSecuritySummaryInfo> &slices, bool byType)
{
    QJsonArray rows;
    for (const auto &slice : slices)
        rows.append(QJsonObject{{QStringLiteral("title"), slice.title},
                                {byType ? QStringLiteral("securityType") : QStringLiteral("securityRiskType"),
                                 byType ? slice.securityType : slice.securityRiskType},
                                {QStringLiteral("amount"), slice.amount.toString()}});
    return rows;
}

// Lists the holdings with the fields as stored, except for the last two, which the row works out
// when asked. The percentage goes out as a number, while the price change stays text like the
// other amounts.
QJsonArray holdingRows(const QVTSecurityReportTableData &data)
{
    QJsonArray rows;
    for (const auto &info : data.securities().value_or(QList<QVTReportSecurityInfo>()))
        rows.append(QJsonObject{{QStringLiteral("securityName"), info.securityName},
                                {QStringLiteral("securityID"), textJson(info.securityID)},
                                {QStringLiteral("accountID"), textJson(info.accountID)},
                                {QStringLiteral("shares"), decimalJson(info.shares)},
                                {QStringLiteral("value"), decimalJson(info.value)},
                                {QStringLiteral("previousValue"), decimalJson(info.previousValue)},
                                {QStringLiteral("shortGain"), decimalJson(info.shortGain)},
                                {QStringLiteral("longGain"), decimalJson(info.longGain)},
                                {QStringLiteral("price"), decimalJson(info.price)},
                                {QStringLiteral("previousPrice"), decimalJson(info.previousPrice)},
                                {QStringLiteral("costBasis"), decimalJson(info.costBasis)},
                                {QStringLiteral("fractionalGain"), info.fractionalGain},
                                {QStringLiteral("rowType"), info.rowType},
                                {QStringLiteral("priceChange"), info.priceChange().toString()},
                                {QStringLiteral("percentPriceChange"), info.percentPriceChange().toDouble()}});
    return rows;
}

// Lists the capital gains rows. The line item is given by its unique id so that a test can find it
// in the document, and is null on rows that have no line item.
QJsonArray capitalGainsRows(const QVTCapitalGainsReportTableData &data)
{
    QJsonArray rows;
    for (const auto &info : data.capGainsSummaryInfos().value_or(QList<QVTReportCapGainsInfo>()))
        rows.append(QJsonObject{{QStringLiteral("title"), textJson(info.title)},
                                {QStringLiteral("activity"), textJson(info.activity)},
                                {QStringLiteral("quantity"), decimalJson(info.quantity)},
                                {QStringLiteral("openDate"), dateJson(info.openDate)},
                                {QStringLiteral("cost"), decimalJson(info.cost)},
                                {QStringLiteral("sellDate"), dateJson(info.sellDate)},
                                {QStringLiteral("proceeds"), decimalJson(info.proceeds)},
                                {QStringLiteral("shortGain"), decimalJson(info.shortGain)},
                                {QStringLiteral("longGain"), decimalJson(info.longGain)},
                                {QStringLiteral("lineItem"), info.lineItem ? QJsonValue(info.lineItem->uniqueID()) : QJsonValue()},
                                {QStringLiteral("rowType"), info.rowType}});
    return rows;
}

// Serves two callers through levelRows: a return level itself, and the return table held inside a
// security detail level.
QJsonArray returnRows(const QVTROISummaryReportTableData &data)
{
    QJsonArray rows;
    for (const auto &info : data.roiSummaryInfos().value_or(QList<QVTReportROISummaryInfo>()))
        rows.append(QJsonObject{{QStringLiteral("title"), textJson(info.title)},
                                {QStringLiteral("amountInvested"), decimalJson(info.amountInvested)},
                                {QStringLiteral("amountReturned"), decimalJson(info.amountReturned)},
                                {QStringLiteral("totalGain"), decimalJson(info.totalGain)},
                                {QStringLiteral("startMarketValue"), decimalJson(info.startMarketValue)},
                                {QStringLiteral("endMarketValue"), decimalJson(info.endMarketValue)},
                                {QStringLiteral("realizedGain"), decimalJson(info.realizedGain)},
                                {QStringLiteral("shares"), decimalJson(info.shares)},
                                {QStringLiteral("percentReturn"), info.percentReturn},
                                {QStringLiteral("date"), dateJson(info.date)},
                                {QStringLiteral("rowType"), info.rowType},
                                {QStringLiteral("securityID"), textJson(info.securityID)},
                                {QStringLiteral("accountID"), textJson(info.accountID)}});
    return rows;
}

// Lists income rows, where title, date, amount and the two ids may each be null. The row type is
// what tells the kinds of row apart.
QJsonArray incomeRows(const QVTSecurityIncomeReportTableData &data)
{
    QJsonArray rows;
    for (const auto &info : data.securityIncomeInfos().value_or(QList<QVTReportSecurityIncomeInfo>()))
        rows.append(QJsonObject{{QStringLiteral("title"), textJson(info.title)},
                                {QStringLiteral("date"), dateJson(info.date)},
                                {QStringLiteral("amount"), decimalJson(info.amount)},
                                {QStringLiteral("rowType"), info.rowType},
                                {QStringLiteral("securityID"), textJson(info.securityID)},
                                {QStringLiteral("accountID"), textJson(info.accountID)}});
    return rows;
}

// Missing details become an empty object, not null, so "detail" is an object in either case.
QJsonObject detailJson(const std::optional<QVTSecurityDetailInfo> &info)
{
    if (!info)
        return {};
    return QJsonObject{{QStringLiteral("riskName"), info->riskName},
                       {QStringLiteral("typeName"), info->typeName},
                       {QStringLiteral("costPerShare"), decimalJson(info->costPerShare)},
                       {QStringLiteral("heldShares"), decimalJson(info->heldShares)},
                       {QStringLiteral("gain"), decimalJson(info->gain)},
                       {QStringLiteral("price"), decimalJson(info->price)},
                       {QStringLiteral("totalValue"), decimalJson(info->totalValue)},
                       {QStringLiteral("fractionalGain"), info->fractionalGain}};
}

// The class of a level and its rows.
std::pair<QString, QJsonValue> levelRows(QVTReportCoordinatorDataSource *data)
{
    // The class name in the answer is that of the first cast that succeeds. A dynamic_cast also
    // accepts derived classes, so a class derived from one of these must be tested before its base
    // or it would be reported under the base's name.
    if (auto *gains = dynamic_cast<QVTCapitalGainsReportTableData *>(data))
        return {QStringLiteral("QVTCapitalGainsReportTableData"), capitalGainsRows(*gains)};
    if (auto *roi = dynamic_cast<QVTROISummaryReportTableData *>(data))
        return {QStringLiteral("QVTROISummaryReportTableData"), returnRows(*roi)};
    if (auto *income = dynamic_cast<QVTSecurityIncomeReportTableData *>(data))
        return {QStringLiteral("QVTSecurityIncomeReportTableData"), incomeRows(*income)};
    if (auto *holdings = dynamic_cast<QVTSecurityReportTableData *>(data))
        return {QStringLiteral("QVTSecurityReportTableData"), holdingRows(*holdings)};
    // This level has two parts, so its "rows" is an object with "detail" and "roi" instead of an
    // array. The return table may be absent, which gives an empty "roi".
    if (auto *detail = dynamic_cast<QVTSecurityDetailReportData *>(data)) {
        const QJsonArray roi = detail->roiSummaryReportTableData() ? returnRows(*detail->roiSummaryReportTableData()) : QJsonArray();
        return {QStringLiteral("QVTSecurityDetailReportData"),
                QJsonObject{{QStringLiteral("detail"), detailJson(detail->securityDetailInfo())}, {QStringLiteral("roi"), roi}}};
    }
    if (auto *investments = dynamic_cast<QVTInvestmentReportData *>(data))
        return {QStringLiteral("QVTInvestmentReportData"), investmentRows(*investments)};
    // The two line item levels have null rows here. pushedLevel adds line items separately for
    // data that is a QVTLineItemTableData.
    if (dynamic_cast<QVTROIReportLineItemSubreportData *>(data))
        return {QStringLiteral("QVTROIReportLineItemSubreportData"), QJsonValue()};
    if (dynamic_cast<QVTSecurityIncomeReportLineItemSubreportData *>(data))
        return {QStringLiteral("QVTSecurityIncomeReportLineItemSubreportData"), QJsonValue()};
    // A class not listed above is no error: the level is still reported, as "unknown" with null
    // rows.
    return {QStringLiteral("unknown"), QJsonValue()};
}

// --- loading and clicks -----------------------------------------------------------

class Loader : public QVTReportCoordinatorDataLoading
{
public:
    // Stands in for the coordinator as the one waiting for data. It only counts the calls, so a
    // test can see whether a loader was told once, twice or not at all.
    void doneLoadingReportDataForDataSource(QVTReportCoordinatorDataSource &) override { ++notices; }
    int notices = 0;
};

// Runs the event loop until the condition holds or 60 seconds have passed. The work being waited
// for needs the event loop to deliver its results, so a plain sleep would not do.
bool waitUntil(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested first, so data that is already there costs no waiting. Each turn
    // handles events for at most about 10 milliseconds before testing again.
    while (!done() && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Five further turns run even after success, so that notices still in the queue are delivered
    // and counted. Without them a surplus notice could be missed.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    // The condition is asked afresh instead of reporting a timeout, so something that completes
    // during the extra turns still counts as done.
    return done();
}

// Loads a level; with `during`, a second loader asks after the first pass.
std::optional<QJsonObject> loadLevel(QVTReportCoordinatorDataSource &data, bool during, Error *error)
{
    Loader first, second;
    // The answer says whether the data was ready at once. True needs no notice; after false the
    // loader has to wait for one.
    const bool firstAnswer = data.reportCoordinatorLoaderLoadDataForReport(first, QString());
    // Stays null unless a second loader asks, so "during" in the answer is null rather than false
    // in a plain load.
    QJsonValue duringAnswer;
    if (during) {
        // One pass of the event loop lets the first load get under way before the second loader
        // asks.
        QCoreApplication::processEvents();
        duringAnswer = data.reportCoordinatorLoaderLoadDataForReport(second, QString());
    }
    // Each loader is satisfied either by an immediate true or by at least one notice. The second
    // one counts only when it asked, otherwise the wait would never end before the time limit.
    const bool loaded = waitUntil([&] {
        return (firstAnswer || first.notices > 0) && (!during || duringAnswer.toBool() || second.notices > 0);
    });
    if (!loaded) {
        *error = probeMalformed(QStringLiteral("The report data did not finish loading"));
        return std::nullopt;
    }
    // Both counts are taken after the extra turns of waitUntil. Without a second loader its count
    // is 0, so a load that is not ready at once and sends one notice reads [1,0].
    return QJsonObject{{QStringLiteral("first"), firstAnswer},
                       {QStringLiteral("during"), duringAnswer},
                       {QStringLiteral("notices"), QJsonArray{first.notices, second.notices}}};
}

// Describes whatever level the coordinator shows at the moment of the call, so the caller must
// have loaded that level first. The class and rows come from levelRows, the regions from the same
// path as for the root.
QJsonObject pushedLevel(QVTReportCoordinator &coordinator, double width, const QJsonObject &ask)
{
    QVTReportCoordinatorDataSource *data = coordinator.dataSource();
    const auto [className, rows] = levelRows(data);
    QJsonObject level{{QStringLiteral("class"), className},
                      {QStringLiteral("layout"), coordinator.reportLayout() && coordinator.reportLayout()->reportLayoutId()
                                                     ? QJsonValue(*coordinator.reportLayout()->reportLayoutId())
                                                     : QJsonValue()},
                      {QStringLiteral("rows"), rows},
                      {QStringLiteral("regions"), describeRegions(coordinator, width, ask)}};
    // This test is separate from the class name above: any level whose data is a line item table
    // gets a title, a display style and its line items on top of the common fields.
    if (auto *list = dynamic_cast<QVTLineItemTableData *>(data)) {
        QJsonArray lineItems;
        for (QVTLineItem *lineItem : list->lineItems()) {
            // A line item may lack an account or a transaction; the name or the date is then null
            // and the entry itself stays in the list.
            const QVTAccount *account = lineItem->account();
            lineItems.append(QJsonObject{{QStringLiteral("uniqueID"), lineItem->uniqueID()},
                                         {QStringLiteral("date"), dateJson(lineItem->transaction() ? lineItem->transaction()->date() : QDateTime())},
                                         {QStringLiteral("account"), account ? QJsonValue(account->name()) : QJsonValue()},
                                         {QStringLiteral("amount"), lineItem->accountAmount().toString()}});
        }
        level.insert(QStringLiteral("title"), list->tableTitle());
        level.insert(QStringLiteral("displayStyle"), list->displayStyle());
        level.insert(QStringLiteral("lineItems"), lineItems);
    }
    return level;
}

// Sends one click to the level shown. True means that the region takes clicks, not that this one
// did anything; runReport finds that out by counting levels. False comes only with an error set.
bool sendClick(QVTReportCoordinator &coordinator, const QJsonObject &click, Error *error)
{
    const QString id = click.value(QLatin1String("region")).toString();
    // Holds the object for the whole function. Without it the raw pointer below could outlive the
    // object, above all while the click changes what is shown.
    std::shared_ptr<QVTReportObject> keep;
    QVTReportObject *object = regionObject(coordinator, id, &keep);
    if (!object) {
        *error = probeMalformed(QStringLiteral("The report shown has no region \"%1\"").arg(id));
        return false;
    }
    // A table without a data source does not enter this branch and ends at the error below, as a
    // region that takes no clicks. Pies and bars are treated alike.
    if (auto *table = dynamic_cast<QVTReportTable *>(object); table && table->dataSource()) {
        QVTReportTableDataSource *source = table->dataSource();
        const quint64 column = quint64(click.value(QLatin1String("column")).toInteger());
        const quint64 row = quint64(click.value(QLatin1String("row")).toInteger());
        // A click below the last row is accepted and ignored, as is one on a table that does not
        // react to clicks. A negative row turns into a huge unsigned number and is ignored in the
        // same way.
        if (row >= source->numberOfRowsInReportTable(*table) || !source->respondsToDidClickOnActiveColumn())
            return true;
        // The proposal starts as the clicked cell alone, and the source may change it. For a click
        // at column 2, row 4, it may answer columns 0 to 4 of row 4: the cell lies inside, so the
        // click is delivered, still with column 2 and row 4. A range that leaves the cell out
        // swallows the click.
        QVTReportTableCellRange active = QVTReportTableCellRangeMake(column, row, 1, 1);
        if (source->respondsToActiveCellRangeForProposedRange())
            active = source->reportTableActiveCellRangeForProposedRange(*table, active);
        if (QVTReportTableCellRangeContainsColumnRow(column, row, active))
            source->reportTableDidClickOnActiveColumn(*table, column, row, nullptr);
        return true;
    }
    if (auto *pie = dynamic_cast<QVTReportPieChart *>(object); pie && pie->dataSource()) {
        const quint64 slice = quint64(click.value(QLatin1String("slice")).toInteger());
        // The slice is checked against the count before the source sees it. As with rows, a
        // negative index becomes a huge number and is dropped without an error.
        if (slice < pie->dataSource()->reportPieChartSliceCount(*pie) && pie->dataSource()->respondsToDidClickOnActiveSliceIndex())
            pie->dataSource()->reportPieChartDidClickOnActiveSliceIndex(*pie, slice, nullptr);
        return true;
    }
    if (auto *bar = dynamic_cast<QVTReportBarChart *>(object); bar && bar->dataSource()) {
        // A chart whose source does not react to group clicks ignores the click, and the request
        // carries on.
        if (bar->dataSource()->respondsToDidClickOnActiveGroup())
            bar->dataSource()->reportBarChartDidClickOnActiveGroup(*bar, quint64(click.value(QLatin1String("group")).toInteger()),
                                                                   quint64(click.value(QLatin1String("item")).toInteger()), nullptr);
        return true;
    }
    *error = probeMalformed(QStringLiteral("The region \"%1\" takes no clicks").arg(id));
    return false;
}

using RootDescriber = std::function<void(QVTReportCoordinatorDataSource &data, QJsonObject &answer)>;

// The common course of the three reports: open the request, build the data, attach it to the
// shipped layout, load it, describe the root level, then play the clicks. The caller supplies two
// steps, make for creating the data source and describe for adding the fields that only this
// report has.
ProbeResult runReport(const QJsonObject &json, qint32 reportType, const QString &layoutName,
                      const std::function<std::shared_ptr<QVTReportCoordinatorDataSource>(ProbeReportRequest &)> &make,
                      const RootDescriber &describe)
{
    Error error;
    ProbeReportRequest request;
    if (!request.open(json, &error, reportType))
        return ProbeResult::fail(error);
    const double width = json.value(QLatin1String("width")).toDouble(600);
    const QJsonObject ask = json.value(QLatin1String("ask")).toObject();
    const QJsonValue reload = json.value(QLatin1String("reload"));
    // A value that is no string reads as an empty text here, so "reload":true is refused along
    // with unknown words.
    if (!reload.isUndefined() && !reload.isNull() && reload.toString() != QLatin1String("during"))
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"reload\" is null or \"during\"")));
    auto root = make(request);
    auto layout = qvtShippedReportLayout(layoutName, &error);
    if (!layout)
        return ProbeResult::fail(error);
    QVTReportCoordinator coordinator;
    // The coordinator must hold the root before anything is described, since regions and clicks
    // are both looked up through it. The root pointer is kept here as well for loading and for
    // describe.
    coordinator.setRootReportLayout(std::move(layout), root);
    // Loading comes before every description: the rows and regions below are read from the data as
    // it stands at that moment.
    const auto load = loadLevel(*root, reload.toString() == QLatin1String("during"), &error);
    if (!load)
        return ProbeResult::fail(error);

    // The root's regions are taken before the first click, because describeRegions reports the
    // level shown and a click may put another one on top.
    QJsonObject answer{{QStringLiteral("regions"), describeRegions(coordinator, width, ask)},
                       {QStringLiteral("load"), *load}};
    describe(*root, answer);
    QJsonArray pushed;
    for (const QJsonValue &click : json.value(QLatin1String("clicks")).toArray()) {
        // Comparing the number of levels before and after is how a click that opened something is
        // recognised. With one level before and two after, the new one is loaded and added to
        // "pushed"; with one still, the loop goes on to the next click.
        const std::size_t levels = coordinator.reportData().size();
        // The first test short-circuits, so for an entry that is no object sendClick is not called
        // and the error is still null. The message is chosen by that.
        if (!click.isObject() || !sendClick(coordinator, click.toObject(), &error))
            return ProbeResult::fail(error.isNull() ? probeMalformed(QStringLiteral("A click must be an object")) : error);
        if (coordinator.reportData().size() == levels)
            continue;
        // The coordinator's data source is now the level just opened, not the root. It has to be
        // loaded before pushedLevel reads its rows. "reload" applies to the root alone, hence the
        // false.
        if (!loadLevel(*coordinator.dataSource(), false, &error))
            return ProbeResult::fail(error);
        pushed.append(pushedLevel(coordinator, width, ask));
    }
    answer.insert(QStringLiteral("pushed"), pushed);
    return ProbeResult::ok(answer);
}

ProbeResult reportInvestments(const QJsonObject &json)
{
    // The layout name and the type constant are repeated in the click registration for
    // "investments" and have to stay the same in both places.
    return runReport(
        json, kInvestmentReportType, QStringLiteral("investment_report_layout"),
        [](ProbeReportRequest &request) {
            return std::shared_ptr<QVTReportCoordinatorDataSource>(
                probeShownReportData<QVTInvestmentReportData, QVTInvestmentReportDataSource>(request));
        },
        [](QVTReportCoordinatorDataSource &root, QJsonObject &answer) {
            // The cast holds because the data passed in is the very object the lambda above
            // created. Whoever changes the class in one lambda must change it in the other.
            auto &data = static_cast<QVTInvestmentReportData &>(root);
            answer.insert(QStringLiteral("rows"), investmentRows(data));
            answer.insert(QStringLiteral("lists"), investmentLists(data));
            // The flag has to match the list: true names the security type, false the risk type.
            answer.insert(QStringLiteral("byClass"), sliceRows(data.securitiesByClass(), true));
            answer.insert(QStringLiteral("byRisk"), sliceRows(data.securitiesByRisk(), false));
            answer.insert(QStringLiteral("missingRates"), missingRatesJson(data.missingRates()));
        });
}

ProbeResult reportHoldings(const QJsonObject &json)
{
    return runReport(
        json, kHoldingsReportType, QStringLiteral("securities_layout"),
        [](ProbeReportRequest &request) {
            return std::shared_ptr<QVTReportCoordinatorDataSource>(
                probeShownReportData<QVTSecurityReportTableData, QVTSecurityReportTableDataSource>(request));
        },
        [](QVTReportCoordinatorDataSource &root, QJsonObject &answer) {
            // Like the other reports, this relies on the make lambda having built exactly this
            // class.
            auto &data = static_cast<QVTSecurityReportTableData &>(root);
            answer.insert(QStringLiteral("rows"), holdingRows(data));
            // Null can mean that there is no earlier date at all or that the date is invalid,
            // since dateJson adds a null of its own.
            answer.insert(QStringLiteral("previousDate"), data.previousDate() ? dateJson(*data.previousDate()) : QJsonValue());
            answer.insert(QStringLiteral("missingRates"), missingRatesJson(data.missingRates()));
        });
}

// The single-total table's rows, in report.timeline's form.
QJsonObject expenseRows(QVTExpenseTableReportData &data)
{
    QJsonArray tables;
    // Each table is a [first, length] pair taken from its data range: [0,12] stands for twelve
    // entries from the first one on. No managers at all gives an empty list.
    if (const auto *managers = data.tableDataManagers())
        for (const auto &manager : *managers)
            tables.append(QJsonArray{qint64(manager.dataRange.location), qint64(manager.dataRange.length)});
    QJsonArray rows;
    for (const auto &row : data.categoryInfos()) {
        QJsonArray amounts;
        // The amounts keep the order of the row's cash flows. The total beside them comes from the
        // row's own converted sum and is not added up here.
        for (const auto &flow : row.cashFlowInfos)
            amounts.append(flow.amount.toString());
        // The account id goes to null when it is empty, not only when it is a null string, which
        // is stricter than textJson.
        rows.append(QJsonObject{{QStringLiteral("title"), row.title},
                                {QStringLiteral("rowType"), row.rowType},
                                {QStringLiteral("accountID"), row.accountID.isEmpty() ? QJsonValue() : QJsonValue(row.accountID)},
                                {QStringLiteral("amounts"), amounts},
                                {QStringLiteral("total"), row.convertedValuesSum().toString()}});
    }
    return QJsonObject{{QStringLiteral("headerLabels"), QJsonArray::fromStringList(data.headerLabels())},
                       {QStringLiteral("intervalType"), qint32(data.intervalType())},
                       {QStringLiteral("intervalCount"), qint64(data.intervalCount())},
                       {QStringLiteral("tables"), tables},
                       {QStringLiteral("rows"), rows}};
}

// Combines two reports held by one data source: the expense table and the investment summary.
// Their rows are described by the same functions as elsewhere, so they have the same form.
ProbeResult reportTax(const QJsonObject &json)
{
    return runReport(
        json, QVTReport::kUSTaxReportType, QStringLiteral("ustax_layout"),
        [](ProbeReportRequest &request) {
            return std::shared_ptr<QVTReportCoordinatorDataSource>(
                probeShownReportData<QVTUSTaxReportData, QVTUSTaxReportDataSource>(request));
        },
        [](QVTReportCoordinatorDataSource &root, QJsonObject &answer) {
            auto &data = static_cast<QVTUSTaxReportData &>(root);
            answer.insert(QStringLiteral("rows"),
                          QJsonObject{{QStringLiteral("expense"), expenseRows(data.profitLossData())},
                                      {QStringLiteral("summary"), investmentRows(data.investmentReportData())}});
            // This is a local copy, so uniting it with the expense side's missing rates leaves the
            // investment data's own set unchanged. The answer then lists what either half lacks.
            QVTMissingExchangeRates missing = data.investmentReportData().missingRates();
            missing.unite(data.profitLossData().missingExchangeRates());
            answer.insert(QStringLiteral("missingRates"), missingRatesJson(missing));
        });
}

// --- the account overview ---------------------------------------------------------

QJsonArray decimalsJson(const std::vector<Decimal> &values)
{
    QJsonArray array;
    for (const Decimal &value : values)
        array.append(value.toString());
    return array;
}

// Takes one full picture of the overview, so that it can be called before and after an edit and
// give two objects with the same keys. The width is fixed at 600 and nothing is asked about active
// cells or breaks.
QJsonObject describeOverview(QVTProtfolioReport &overview, QVTReportCoordinator &coordinator)
{
    QJsonArray rows;
    for (const QVTROIDataRow &row : overview.returnOnInvestmentData())
        rows.append(QJsonObject{{QStringLiteral("type"), row.type},
                                {QStringLiteral("date"), textJson(row.date)},
                                {QStringLiteral("summary"), textJson(row.summary)},
                                {QStringLiteral("shares"), textJson(row.shares)},
                                {QStringLiteral("cashIn"), textJson(row.cashIn)},
                                {QStringLiteral("cashOut"), textJson(row.cashOut)}});
    return QJsonObject{{QStringLiteral("regions"), describeRegions(coordinator, 600, {})},
                       {QStringLiteral("rows"), rows},
                       {QStringLiteral("cashAssets"), decimalsJson(overview.cashAssets())},
                       {QStringLiteral("cashLiabilities"), decimalsJson(overview.cashLiabilities())},
                       {QStringLiteral("securityAssets"), decimalsJson(overview.securityAssets())},
                       {QStringLiteral("securityLiabilities"), decimalsJson(overview.securityLiabilities())}};
}

// Describes the overview page of one account, and with "edit" a second time after a transaction
// has been added and saved. All checks on the request itself come before the document is opened.
ProbeResult reportAccountOverview(const QJsonObject &json)
{
    Error error;
    const auto accountName = probeRequiredString(json, "account", &error);
    const auto nowText = probeRequiredString(json, "now", &error);
    if (error)
        return ProbeResult::fail(error);
    // Reading through nowText is allowed only because the error test above has ruled out a missing
    // value.
    const QDateTime now = QDateTime::fromString(*nowText, Qt::ISODate);
    if (!now.isValid())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"now\" must be an ISO 8601 date and time")));
    const QJsonValue edit = json.value(QLatin1String("edit"));
    // A value that is no object reads as an empty one, which has no "addTransaction", so this
    // single test rejects wrong types as well as objects without the field.
    if (!edit.isUndefined() && !edit.isNull() && !edit.toObject().value(QLatin1String("addTransaction")).isObject())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"edit\" is null or {\"addTransaction\":{…}}")));

    ProbeDocument document;
    if (!document.open(json, &error))
        return ProbeResult::fail(error);
    // The name is tried first and the id second, so a text that fits one account's name and
    // another's id finds the account by name.
    QVTPrimaryAccount *account = document->primaryAccountForName(*accountName);
    if (!account)
        account = document->primaryAccountForId(*accountName);
    if (!account)
        return ProbeResult::fail(probeMalformed(QStringLiteral("No account \"%1\"").arg(*accountName)));

    // The report gets a clock that always returns the requested time, copied into the lambda. Its
    // figures then depend on the request and not on the day the probe runs.
    auto overview = std::make_shared<QVTProtfolioReport>(account, [now] { return now; });
    auto layout = qvtShippedReportLayout(QStringLiteral("account_overview_report_layout"), &error);
    if (!layout)
        return ProbeResult::fail(error);
    QVTReportCoordinator coordinator;
    coordinator.setRootReportLayout(std::move(layout), overview);
    QJsonObject answer = describeOverview(*overview, coordinator);
    // The same overview and coordinator are used on both sides of the edit on purpose: the second
    // description shows whether the figures kept from the first were dropped. A new overview would
    // start without any.
    if (edit.isObject()) {
        QJsonObject transaction = edit.toObject().value(QLatin1String("addTransaction")).toObject();
        if (!probeInsertTransaction(document, transaction, &error))
            return ProbeResult::fail(error);
        // The document is saved before the reports are invalidated, so the second description is
        // made from the saved state.
        if (!document->save(&error))
            return ProbeResult::fail(error);
        // As the report view does after a save.
        coordinator.invalidateReportsData();
        const QJsonObject after = describeOverview(*overview, coordinator);
        // The copy must be taken before the loop below overwrites the fields. Afterwards "before"
        // holds the old picture, and the top level the new one under the same keys.
        answer.insert(QStringLiteral("before"), QJsonObject(answer));
        for (auto it = after.begin(); it != after.end(); ++it)
            answer.insert(it.key(), it.value());
    }
    return ProbeResult::ok(answer);
}

// The text is the "op" value of a request and selects the function beside it. Every operation has
// to be registered here to be reachable.
MIRVO_PROBE_OP("report.investments", reportInvestments);
MIRVO_PROBE_OP("report.holdings", reportHoldings);
MIRVO_PROBE_OP("report.tax", reportTax);
MIRVO_PROBE_OP("report.accountOverview", reportAccountOverview);

// Lets report.click open this report by name. The data is built just as in reportInvestments; the
// lambda merely takes two more arguments, which it does not use.
const ProbeReportClickRegistration investmentClicks(
    "investments", ProbeReportClickKind{kInvestmentReportType, QStringLiteral("investment_report_layout"),
                                        [](ProbeReportRequest &request, const QJsonObject &, Error *) {
                                            return std::shared_ptr<QVTReportCoordinatorDataSource>(
                                                probeShownReportData<QVTInvestmentReportData, QVTInvestmentReportDataSource>(request));
                                        }});
// The holdings counterpart, with the same type, layout and data classes as reportHoldings, so a
// click there meets the same report.
const ProbeReportClickRegistration holdingsClicks(
    "holdings", ProbeReportClickKind{kHoldingsReportType, QStringLiteral("securities_layout"),
                                     [](ProbeReportRequest &request, const QJsonObject &, Error *) {
                                         return std::shared_ptr<QVTReportCoordinatorDataSource>(
                                             probeShownReportData<QVTSecurityReportTableData, QVTSecurityReportTableDataSource>(request));
                                     }});

// report.click describes a level it opened by its rows, as "pushed" does.
QJsonValue describeLevel(QVTReportCoordinatorDataSource &data, ProbeReportRequest &)
{
    // levelRows works out the class by itself, so one function can describe every kind of level.
    // Regions and line items, which pushedLevel adds, are left out here.
    const auto [className, rows] = levelRows(&data);
    return QJsonObject{{QStringLiteral("class"), className}, {QStringLiteral("rows"), rows}};
}
// These registrations are keyed by layout name, unlike the two above, which go by report name. All
// five share describeLevel. The explicit ProbeReportLevelDescriber selects the describing form of
// the registration, as opposed to the ProbeReportClickKind used above.
const ProbeReportClickRegistration capitalGainsLevel("capital_gains_layout", ProbeReportLevelDescriber(describeLevel));
const ProbeReportClickRegistration holdingsLevel("securities_layout", ProbeReportLevelDescriber(describeLevel));
const ProbeReportClickRegistration incomeLevel("security_income_detail_layout", ProbeReportLevelDescriber(describeLevel));
const ProbeReportClickRegistration returnLevel("roi_detail_layout", ProbeReportLevelDescriber(describeLevel));
const ProbeReportClickRegistration detailLevel("security_detail_layout", ProbeReportLevelDescriber(describeLevel));

} // namespace
