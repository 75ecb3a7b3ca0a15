// The expense timeline, the category detail listing and the balance forecast,
// each as the report view makes it: on a scratch pad of the document (with
// the due schedules posted when asked), loaded through the event loop, its
// layout's regions made by a coordinator, then asked and clicked.
//   {"op":"report.timeline"|"report.categoryDetail"|"report.forecast", "path","password",
//    "accounts":[names] (absent: the active ones),"categories":[full names] (absent: all),
//    "start","end" (yyyy-MM-dd),"currency","includeUncategorized":false,"includeScheduled":false,
//    "defaults":{"CategoryDetailReportCategoryLocationBasedOnType":false},"width":600,
//    "ask":{"<region>":{"active":[[c,r,cs,rs]],"breaks":[[f,n]],"details":[[line,point]],
//                       "indicator":[[L,n]]}},
//    "clicks":[{"region","column","row"}|{"region","line","point"}],"reload":null|"during"}
//   or "report": the unique id of a stored report, whose own parameters hold.
//     → {"regions":{"<id>":{"kind":"text","text"}|{"kind":"table","title","headers","cells",
//                   "widths",<asks>}|{"kind":"line","title","lines":[{"legend","values"}],
//                   "labelPoints","labels","axis","initialDetailPoint",<asks>}|null},
//        "rows":…,"missingRates":[[from,to]],"load":{"first","during","notices"},
//        "pushed":[{"class","layout","title","displayStyle","lineItems","regions"}],
//        "alert":null|{"message","informative"},"displayed":null|"<line item id>"}
// Decimals are text, dates yyyy-MM-dd. "rows" is the data class's own: the
// timeline {"headerLabels","intervalType","intervalCount","tables":[[loc,len]],
// "rows":[{"title","rowType","accountID","amounts","total"}]}; the category
// detail [{"rowType","title","accountID","amount","nativeCurrencyAmount",
// "categoryName","payee","accountName","date","number","memo","lineItem"}];
// the forecast {"allDates","lines":[{"title","accountID","debitAccount",
// "days":[{"date","closing","high","low","count"}|null]}],"summary":[{"title",
// "accountID","start","low","high","end"}]}. Each ask answers in order, an
// empty range as null. Clicks go in order to the layout shown at that moment;
// a click on a cell that is not active does nothing. With "reload":"during"
// a second loader asks after the first pass; "notices" counts what the first
// and the second loader heard (0 without one).
#include "ProbeRegistry.h"
#include "ReportDataOpSupport.h"

#include "QVTCategoryDetailReportData.h"
#include "QVTExpenseTableReportData.h"
#include "QVTExpenseTableReportLineItemSubreportData.h"
#include "QVTForecastReportData.h"
#include "QVTForecastReportLineItemTableData.h"
#include "QVTLineItemTableData.h"
#include "QVTReportCoordinator.h"
#include "QVTReportCoordinatorDataLoading.h"
#include "QVTReportDataTypes.h"
#include "QVTReportLayout.h"
#include "QVTReportLineChart.h"
#include "QVTReportObjectRegion.h"
#include "QVTReportTable.h"
#include "QVTReportText.h"
#include "QVTReportTextStorage.h"

#include "defaults/UserDefaults.h"
#include "primary/QVTAccount.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"
#include "reports/QVTReport.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonArray>

using mirvo::Error;

namespace MIRVO_PROBE_FILE_ID {

// One limit covers the whole wait of a request, in milliseconds: two minutes. waitForLoaders gives
// up after it, and runReport then fails the request instead of hanging.
constexpr int kTimelineLoadTimeoutMilliseconds = 120000;

// Stands in for the report view as the party that asks for data. It counts notices instead of
// setting a flag, so that a load which reports twice shows up as 2 in "notices"; the wait itself
// only needs the count to be above zero.
class TimelineLoader : public QVTReportCoordinatorDataLoading
{
public:
    void doneLoadingReportDataForDataSource(QVTReportCoordinatorDataSource &) override { ++notices; }
    int notices = 0;
};

// Decimals leave as text because a JSON number is held as a double here, which cannot carry a
// value such as 0.1 exactly.
QJsonValue decimalText(const mirvo::Decimal &value)
{
    return value.toString();
}

// The test is isNull, not isEmpty: a string that was never set becomes null, while a set but empty
// one stays "". A caller comparing results can tell the two apart.
QJsonValue nullableString(const QString &text)
{
    return text.isNull() ? QJsonValue() : QJsonValue(text);
}

// What the request's report is computed from: the report view session's
// scratch-pad copy of the report, with the due schedules it includes posted.
struct ScratchReport
{
    // Borrowed from the request, so this struct must not be used after the request is gone.
    QVTReport *report = nullptr;
    // Turns the dates of the rows and of pushed line items into calendar days; both must use the
    // same one or a day could differ between them.
    mirvo::Calendar calendar;
};

// The user defaults a request sets, put back as they were when it ends.
class ScopedDefaults
{
public:
    // Writes each default as it is checked, so a bad entry can fail the call after earlier ones
    // are already set. With {"A":true,"B":1}, A is written and B is refused; the destructor still
    // puts A back, as A was saved before it was written. An absent or null "defaults" changes
    // nothing.
    bool apply(const QJsonObject &json, Error *error)
    {
        const QJsonValue defaults = json.value(QLatin1String("defaults"));
        if (defaults.isUndefined() || defaults.isNull())
            return true;
        if (!defaults.isObject()) {
            *error = probeMalformed(QStringLiteral("\"defaults\" must be an object of booleans"));
            return false;
        }
        mirvo::UserDefaults &store = mirvo::UserDefaults::standardUserDefaults();
        const QJsonObject values = defaults.toObject();
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (!it.value().isBool()) {
                *error = probeMalformed(QStringLiteral("The default \"%1\" must be a boolean").arg(it.key()));
                return false;
            }
            // The old value has to be read before the write on the next line; the other way round
            // the new value would be saved and later "restored".
            m_saved.append({it.key(), store.objectForKey(it.key())});
            store.setBool(it.value().toBool(), it.key());
        }
        return true;
    }
    ~ScopedDefaults()
    {
        mirvo::UserDefaults &store = mirvo::UserDefaults::standardUserDefaults();
        // Undone last to first, so that if the same key were applied twice, the value from before
        // the first write is the one that remains.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            // An invalid variant means that the key had no value when it was saved. Such a key is
            // removed again, since storing something in its place would leave it set for later
            // requests.
            if (it->second.isValid())
                store.setObject(it->second, it->first);
            else
                store.removeObjectForKey(it->first);
        }
    }

private:
    // Keys with their earlier values, in the order in which they were written.
    QList<std::pair<QString, QVariant>> m_saved;
};

// Accepts exactly count whole numbers from zero up, or nothing at all. With a count of 2, [3,0]
// passes, while [3], [3,-1], [1.5,0] and ["2",0] all give nullopt. Callers may therefore index the
// result up to count - 1 and convert to unsigned without a further check.
std::optional<std::vector<qint64>> numbers(const QJsonValue &value, int count)
{
    const QJsonArray array = value.toArray();
    if (!value.isArray() || array.size() != count)
        return std::nullopt;
    std::vector<qint64> made;
    for (const QJsonValue &entry : array) {
        const double number = entry.toDouble(-1);
        // Anything that is not a number arrives as the -1 default and is refused along with real
        // negatives. The trip through qint64 finds fractions: 2.5 becomes 2, which no longer
        // equals 2.5.
        if (!entry.isDouble() || number < 0 || number != double(qint64(number)))
            return std::nullopt;
        made.push_back(qint64(number));
    }
    return made;
}

// Gives [column, row, width, height], the order in which an "active" ask is written. A width of
// zero or a column of QVTReportNotFound counts as empty and gives null.
QJsonValue rangeJson(const QVTReportTableCellRange &range)
{
    if (range.cellSpan.width == 0 || range.cellLocation.column == QVTReportNotFound)
        return QJsonValue();
    return QJsonArray{qint64(range.cellLocation.column), qint64(range.cellLocation.row), qint64(range.cellSpan.width),
                      qint64(range.cellSpan.height)};
}

// The answers to one region's asks, keyed as asked.
bool answerAsks(QVTReportObject &object, const QJsonObject &asks, QJsonObject &into, Error *error)
{
    // At most one kind of ask fits an object, so both casts are tried once here and the pointer
    // that fits decides which keys are allowed below.
    auto *table = dynamic_cast<QVTReportTable *>(&object);
    auto *chart = dynamic_cast<QVTReportLineChart *>(&object);
    for (auto it = asks.begin(); it != asks.end(); ++it) {
        const QString key = it.key();
        QJsonArray answers;
        const bool tableAsk = key == QLatin1String("active") || key == QLatin1String("breaks");
        const bool chartAsk = key == QLatin1String("details") || key == QLatin1String("indicator");
        // This test must come before the answers: the branches below dereference table or chart
        // and its data source without checking again. An unknown key, a table ask to a chart, and
        // an object without a data source all end here.
        if ((!tableAsk && !chartAsk) || (tableAsk && !(table && table->dataSource()))
            || (chartAsk && !(chart && chart->dataSource()))) {
            *error = probeMalformed(QStringLiteral("The region \"%1\" cannot be asked \"%2\"").arg(object.objectId(), key));
            return false;
        }
        // "active" takes a full cell range of four numbers, the other three asks take pairs.
        const int arity = key == QLatin1String("active") ? 4 : 2;
        // A value that is not an array reads as an empty one, so its key is answered with an empty
        // list, not an error.
        for (const QJsonValue &entry : it.value().toArray()) {
            const auto args = numbers(entry, arity);
            if (!args) {
                *error = probeMalformed(QStringLiteral("\"%1\" takes lists of %2 whole numbers").arg(key).arg(arity));
                return false;
            }
            const auto &a = *args;
            if (key == QLatin1String("active")) {
                QVTReportTableDataSource &source = *table->dataSource();
                const auto proposed = QVTReportTableCellRangeMake(quint64(a[0]), quint64(a[1]), quint64(a[2]), quint64(a[3]));
                // A source that does not narrow ranges accepts what was proposed, so the proposal
                // itself is the answer. sendClick falls back in the same way, which keeps asks and
                // clicks in agreement.
                answers.append(rangeJson(source.respondsToActiveCellRangeForProposedRange()
                                             ? source.reportTableActiveCellRangeForProposedRange(*table, proposed)
                                             : proposed));
            } else if (key == QLatin1String("breaks")) {
                // The pair is passed on in the order asked, and the row that the source picks is
                // answered as a plain number.
                answers.append(qint64(table->dataSource()->reportTableRegionBreakRowForRowIndex(*table, quint64(a[0]),
                                                                                                quint64(a[1]))));
            } else if (key == QLatin1String("details")) {
                // The details of a point are a list of strings, so each answer is itself an array
                // within the answers.
                answers.append(QJsonArray::fromStringList(
                    chart->dataSource()->reportLineChartDetailsForLine(*chart, quint64(a[0]), quint64(a[1]), 1)));
            } else {
                // The range the source settles on is given as [location, length] whatever its
                // length; the null form for an empty range belongs to "active" answers.
                const QVTReportPointRange range = chart->dataSource()->reportLineChartIndicatorEffectiveRangeForRange(
                    *chart, QVTReportPointRange{quint64(a[0]), quint64(a[1])});
                answers.append(QJsonArray{qint64(range.location), qint64(range.length)});
            }
        }
        // The answers join the object's own description under the ask's name. None of the four ask
        // names is a key that describeObject uses, so nothing is overwritten.
        into.insert(key, answers);
    }
    return true;
}

// Puts to the object's data source the questions needed to show it and records the replies, with
// nothing drawn. No object gives null, while a table or chart that has no data source falls
// through to "other". The width is the room that the column widths are worked out for.
QJsonValue describeObject(QVTReportObject *object, double width)
{
    if (!object)
        return QJsonValue();
    if (auto *text = dynamic_cast<QVTReportText *>(object))
        return QJsonObject{{QStringLiteral("kind"), QStringLiteral("text")},
                           {QStringLiteral("text"), text->textStorage().string()}};
    if (auto *table = dynamic_cast<QVTReportTable *>(object); table && table->dataSource()) {
        QVTReportTableDataSource &source = *table->dataSource();
        // Read once and used for headers, widths and cells alike, so every row has as many entries
        // as there are headers.
        const quint64 columns = source.numberOfColumnsInReportTable(*table);
        QJsonArray headers;
        QJsonArray widths;
        for (quint64 column = 0; column < columns; ++column) {
            headers.append(source.reportTableHeaderValueForColumn(*table, column));
            widths.append(source.reportTableWidthOfColumn(*table, column, width));
        }
        QJsonArray cells;
        for (quint64 row = 0, rows = source.numberOfRowsInReportTable(*table); row < rows; ++row) {
            QJsonArray cellsOfRow;
            // A cell without a value becomes null and an empty cell stays "", so the two remain
            // distinct in the result.
            for (quint64 column = 0; column < columns; ++column)
                cellsOfRow.append(nullableString(source.reportTableValueForColumn(*table, column, row)));
            cells.append(cellsOfRow);
        }
        return QJsonObject{{QStringLiteral("kind"), QStringLiteral("table")},
                           {QStringLiteral("title"), source.titleForReportTable(*table)},
                           {QStringLiteral("headers"), headers},
                           {QStringLiteral("cells"), cells},
                           {QStringLiteral("widths"), widths}};
    }
    if (auto *chart = dynamic_cast<QVTReportLineChart *>(object); chart && chart->dataSource()) {
        QVTReportLineChartDataSource &source = *chart->dataSource();
        // Taken once for the whole chart, so all lines get value lists of the same length.
        const quint64 points = source.reportLineChartPointCount(*chart);
        QJsonArray lines;
        for (quint64 line = 0, count = source.reportLineChartLineCount(*chart); line < count; ++line) {
            QJsonArray values;
            for (quint64 point = 0; point < points; ++point) {
                const auto value = source.reportLineChartValueForLine(*chart, line, point);
                // Each point is [low, high, value]. A point for which the line has no value is
                // written as null and not left out, so that the index in the list remains the
                // point's number.
                values.append(value ? QJsonValue(QJsonArray{value->low, value->high, value->value}) : QJsonValue());
            }
            lines.append(QJsonObject{{QStringLiteral("legend"), source.reportLineChartLegendTitleForLine(*chart, line)},
                                     {QStringLiteral("values"), values}});
        }
        QJsonArray labelPoints;
        QJsonArray labels;
        // The source picks which points carry a label. Both lists grow together, so labels[i]
        // belongs to labelPoints[i]; with points 0 and 7 labelled, labels[1] is the text for point
        // 7.
        for (quint64 point : source.horizontalAxisLabelPointsForReportLineChart(*chart)) {
            labelPoints.append(qint64(point));
            labels.append(source.reportLineChartHorizontalAxisLabelForPoint(*chart, point));
        }
        // Five steps are what is asked for, and the source may answer with an axis of its own
        // choosing. Only its two ends are reported.
        const QVTReportAxis axis = source.reportLineChartAxisWithRequestedStepCount(*chart, 5);
        // A source that offers no initial point and one that answers QVTReportNotFound are treated
        // alike: both come out as null.
        const quint64 initial =
            source.respondsToInitialDetailPoint() ? source.initialDetailPointForReportLineChart(*chart) : QVTReportNotFound;
        return QJsonObject{{QStringLiteral("kind"), QStringLiteral("line")},
                           {QStringLiteral("title"), source.reportLineChartTitle(*chart)},
                           {QStringLiteral("lines"), lines},
                           {QStringLiteral("labelPoints"), labelPoints},
                           {QStringLiteral("labels"), labels},
                           {QStringLiteral("axis"), QJsonArray{axis.axisMin(), axis.axisMax()}},
                           {QStringLiteral("initialDetailPoint"),
                            initial == QVTReportNotFound ? QJsonValue() : QJsonValue(qint64(initial))}};
    }
    // Keeps the region in the result even when its object is of no known kind, so that it differs
    // from a region that has no object, which is null.
    return QJsonObject{{QStringLiteral("kind"), QStringLiteral("other")}};
}

// The leaf regions of the layout shown, in file order.
void leafRegions(const QVTReportObjectRegion::Regions &regions, std::vector<const QVTReportObjectRegion *> &into)
{
    // Walks depth first, so the leaves keep the order in which the layout lists them. The pointers
    // collected are borrowed from the layout.
    for (const auto &region : regions) {
        // A group adds no entry of its own, only those of the regions inside it.
        if (region->isGroupRegion())
            leafRegions(region->subregions(), into);
        else
            into.push_back(region.get());
    }
}

// Reads the layout that the coordinator shows at the time of the call, so after a click has opened
// a new level it returns that level's regions. Don't keep the pointers across a click: they belong
// to the layout. Without a layout the list is empty.
std::vector<const QVTReportObjectRegion *> shownRegions(QVTReportCoordinator &coordinator)
{
    std::vector<const QVTReportObjectRegion *> regions;
    if (coordinator.reportLayout())
        leafRegions(coordinator.reportLayout()->regions(), regions);
    return regions;
}

// Describes every leaf region of the layout shown and merges in the answers to its asks. One bad
// ask gives nullopt with the error filled in, and the regions described so far are dropped.
std::optional<QJsonObject> describeRegions(QVTReportCoordinator &coordinator, double width, const QJsonObject &asks,
                                           Error *error)
{
    QJsonObject described;
    for (const QVTReportObjectRegion *region : shownRegions(coordinator)) {
        auto object = coordinator.reportObjectForRegion(*region);
        QJsonValue value = describeObject(object.get(), width);
        // The lookup goes from the regions shown to the asks, so asks for an id that the layout
        // doesn't have are passed over without an error.
        const QJsonValue regionAsks = asks.value(region->reportObjectId());
        // A region without an object stays null; it has nothing that could be asked.
        if (object && regionAsks.isObject()) {
            QJsonObject withAsks = value.toObject();
            if (!answerAsks(*object, regionAsks.toObject(), withAsks, error))
                return std::nullopt;
            value = withAsks;
        }
        // Keyed by id, so two leaves with the same id would leave only the later one in the
        // result.
        described.insert(region->reportObjectId(), value);
    }
    return described;
}

// The first leaf with the id wins. The result is null when no region has the id and also when the
// region has no object; sendClick reports both as the same error.
std::shared_ptr<QVTReportObject> shownObject(QVTReportCoordinator &coordinator, const QString &id)
{
    for (const QVTReportObjectRegion *region : shownRegions(coordinator))
        if (region->reportObjectId() == id)
            return coordinator.reportObjectForRegion(*region);
    return nullptr;
}

// Returns false only when the request itself is wrong: a region that is not shown as a table or
// chart, or positions that are not whole numbers. A click that hits nothing clickable is a success
// without effect.
bool sendClick(QVTReportCoordinator &coordinator, const QJsonObject &click, Error *error)
{
    const QString id = click.value(QLatin1String("region")).toString();
    // Held for the whole function on purpose: the click may make the coordinator show another
    // layout, and the table or chart must live until its data source's handler has returned.
    auto object = shownObject(coordinator, id);
    if (auto *table = dynamic_cast<QVTReportTable *>(object.get()); table && table->dataSource()) {
        // A missing "column" or "row" goes into the array as null, which numbers refuses, so
        // absent and malformed fields share one error.
        const auto at = numbers(QJsonArray{click.value(QLatin1String("column")), click.value(QLatin1String("row"))}, 2);
        if (!at) {
            *error = probeMalformed(QStringLiteral("A table click takes a whole \"column\" and \"row\""));
            return false;
        }
        QVTReportTableDataSource &source = *table->dataSource();
        const quint64 column = quint64((*at)[0]);
        const quint64 row = quint64((*at)[1]);
        // A row past the end is a click on empty space and does nothing. The check comes first so
        // that the source isn't asked about a row it does not have.
        if (row >= source.numberOfRowsInReportTable(*table) || !source.respondsToDidClickOnActiveColumn())
            return true;
        // Starts as the one clicked cell. If the source doesn't narrow ranges it stays so, and the
        // cell counts as active.
        QVTReportTableCellRange active = QVTReportTableCellRangeMake(column, row, 1, 1);
        if (source.respondsToActiveCellRangeForProposedRange())
            active = source.reportTableActiveCellRangeForProposedRange(*table, active);
        // The source may widen, move or empty the range, and the click goes through only if the
        // cell is still inside. For a click on column 2, row 5, a range from column 0, row 5 that
        // is four wide and one high contains it; a range on row 6 does not.
        if (QVTReportTableCellRangeContainsColumnRow(column, row, active))
            source.reportTableDidClickOnActiveColumn(*table, column, row, nullptr);
        return true;
    }
    if (auto *chart = dynamic_cast<QVTReportLineChart *>(object.get()); chart && chart->dataSource()) {
        const auto at = numbers(QJsonArray{click.value(QLatin1String("line")), click.value(QLatin1String("point"))}, 2);
        if (!at) {
            *error = probeMalformed(QStringLiteral("A chart click takes a whole \"line\" and \"point\""));
            return false;
        }
        // Charts have no active range to consult, so line and point go to the handler as given. A
        // source without a handler leaves the click without effect.
        if (chart->dataSource()->respondsToDidClickOnDetailsForLine())
            chart->dataSource()->reportLineChartDidClickOnDetailsForLine(*chart, quint64((*at)[0]), quint64((*at)[1]),
                                                                         nullptr);
        return true;
    }
    *error = probeMalformed(QStringLiteral("The layout shown has no table or chart \"%1\"").arg(id));
    return false;
}

// dynamic_cast also matches derived classes, so the two special lists are tried before
// QVTLineItemTableData; tested first, it would claim any list derived from it. A null pointer
// matches none and gives "other".
QString listClassName(QVTReportCoordinatorDataSource *data)
{
    if (dynamic_cast<QVTExpenseTableReportLineItemSubreportData *>(data))
        return QStringLiteral("QVTExpenseTableReportLineItemSubreportData");
    if (dynamic_cast<QVTForecastReportLineItemTableData *>(data))
        return QStringLiteral("QVTForecastReportLineItemTableData");
    if (dynamic_cast<QVTLineItemTableData *>(data))
        return QStringLiteral("QVTLineItemTableData");
    return QStringLiteral("other");
}

// Describes the level the coordinator shows now, so it has to run right after the click that
// opened it, before another click moves on.
std::optional<QJsonObject> describePushed(QVTReportCoordinator &coordinator, const mirvo::Calendar &calendar,
                                          double width, Error *error)
{
    QVTReportCoordinatorDataSource *data = coordinator.dataSource();
    // A level without a layout, or whose layout has no id, reports its layout as null.
    QJsonObject pushed{{QStringLiteral("class"), listClassName(data)},
                       {QStringLiteral("layout"), coordinator.reportLayout() && coordinator.reportLayout()->reportLayoutId()
                                                      ? QJsonValue(*coordinator.reportLayout()->reportLayoutId())
                                                      : QJsonValue()}};
    // Title, display style and line items are written only for lists of line items. Any other
    // level has just its class, layout and regions, so the absence of these keys is meaningful.
    if (auto *list = dynamic_cast<QVTLineItemTableData *>(data)) {
        QJsonArray lineItems;
        for (QVTLineItem *lineItem : list->lineItems()) {
            // Either link may be missing on a line item; date or account is then null and the line
            // item is still listed.
            const QVTTransaction *transaction = lineItem->transaction();
            const QVTAccount *account = lineItem->account();
            lineItems.append(QJsonObject{
                {QStringLiteral("uniqueID"), lineItem->uniqueID()},
                {QStringLiteral("date"), transaction ? probeReportDayJson(transaction->date(), calendar) : QJsonValue()},
                {QStringLiteral("account"), account ? QJsonValue(account->fullName()) : QJsonValue()},
                {QStringLiteral("amount"), decimalText(lineItem->accountAmount())}});
        }
        pushed.insert(QStringLiteral("title"), list->tableTitle());
        pushed.insert(QStringLiteral("displayStyle"), list->displayStyle());
        pushed.insert(QStringLiteral("lineItems"), lineItems);
    }
    // No asks are passed on: those of the request are meant for the report's own layout, and a
    // pushed level is only described.
    const auto regions = describeRegions(coordinator, width, {}, error);
    if (!regions)
        return std::nullopt;
    pushed.insert(QStringLiteral("regions"), *regions);
    return pushed;
}

// One two-element array for each pair, in the order the rates hold them. When no rate is missing
// the result is an empty array, not null.
QJsonArray missingRatesJson(const QVTMissingExchangeRates &rates)
{
    QJsonArray pairs;
    for (const auto &pair : rates.pairs())
        pairs.append(QJsonArray{pair.first, pair.second});
    return pairs;
}

// --- what each report tells of its rows ------------------------------------------------------

QJsonValue timelineRows(QVTExpenseTableReportData &data)
{
    // There may be no table managers at all, in which case "tables" is an empty list.
    QJsonArray tables;
    if (const auto *managers = data.tableDataManagers())
        for (const auto &manager : *managers)
            tables.append(QJsonArray{qint64(manager.dataRange.location), qint64(manager.dataRange.length)});
    QJsonArray rows;
    for (const auto &row : data.categoryInfos()) {
        QJsonArray amounts;
        // One amount for each cash flow of the row, in the row's own order.
        for (const auto &flow : row.cashFlowInfos)
            amounts.append(decimalText(flow.amount));
        // The total is the row's own convertedValuesSum, not a sum made here over the amounts
        // above. The two can therefore be compared by whoever reads the result.
        rows.append(QJsonObject{{QStringLiteral("title"), row.title},
                                {QStringLiteral("rowType"), row.rowType},
                                {QStringLiteral("accountID"), row.accountID.isEmpty() ? QJsonValue() : QJsonValue(row.accountID)},
                                {QStringLiteral("amounts"), amounts},
                                {QStringLiteral("total"), decimalText(row.convertedValuesSum())}});
    }
    // The interval type goes out as its number, so a change to the values of that type changes the
    // results too.
    return QJsonObject{{QStringLiteral("headerLabels"), QJsonArray::fromStringList(data.headerLabels())},
                       {QStringLiteral("intervalType"), qint32(data.intervalType())},
                       {QStringLiteral("intervalCount"), qint64(data.intervalCount())},
                       {QStringLiteral("tables"), tables},
                       {QStringLiteral("rows"), rows}};
}

QJsonValue categoryRows(QVTCategoryDetailReportData &data, const mirvo::Calendar &calendar)
{
    QJsonArray rows;
    for (const auto &row : data.categoryInfos()) {
        // Only transaction rows have a date and an amount in their own currency that mean
        // anything. Other rows write null for both, so that whatever the fields happen to hold
        // isn't mistaken for data.
        const bool transaction = row.rowType == QVTCategoryDetailInfo::TransactionRow;
        rows.append(QJsonObject{
            {QStringLiteral("rowType"), row.rowType},
            {QStringLiteral("title"), nullableString(row.title)},
            {QStringLiteral("accountID"), row.accountID.isEmpty() ? QJsonValue() : QJsonValue(row.accountID)},
            {QStringLiteral("amount"), decimalText(row.amount)},
            {QStringLiteral("nativeCurrencyAmount"), transaction ? decimalText(row.nativeCurrencyAmount) : QJsonValue()},
            {QStringLiteral("categoryName"), nullableString(row.categoryName)},
            {QStringLiteral("payee"), nullableString(row.payee)},
            {QStringLiteral("accountName"), nullableString(row.accountName)},
            {QStringLiteral("date"), transaction ? probeReportDayJson(row.date, calendar) : QJsonValue()},
            {QStringLiteral("number"), row.number ? QJsonValue(*row.number) : QJsonValue()},
            {QStringLiteral("memo"), nullableString(row.memo)},
            {QStringLiteral("lineItem"), row.lineItem ? QJsonValue(row.lineItem->uniqueID()) : QJsonValue()}});
    }
    return rows;
}

// Writes three separate views of the forecast as the data object holds them: its dates, the daily
// balances by account, and the summary by account. Nothing is recomputed from one to another.
QJsonValue forecastRows(QVTForecastReportData &data, const mirvo::Calendar &calendar)
{
    QJsonArray dates;
    for (const QDateTime &date : data.allDates())
        dates.append(probeReportDayJson(date, calendar));
    QJsonArray lines;
    for (const auto &info : data.forecastedAccountInfos()) {
        QJsonArray days;
        for (const auto &day : info.balanceInfos) {
            // A day without balances is kept as null. Skipping it would shift the days after it:
            // with days 0 and 2 filled, the list is [{…},null,{…}], and the last entry is still
            // number 2.
            if (!day) {
                days.append(QJsonValue());
                continue;
            }
            // An entry can have balances without a valid date; its date is then null while the
            // figures are still written.
            days.append(QJsonObject{{QStringLiteral("date"), day->date.isValid() ? probeReportDayJson(day->date, calendar)
                                                                                  : QJsonValue()},
                                    {QStringLiteral("closing"), decimalText(day->closingBalance)},
                                    {QStringLiteral("high"), decimalText(day->highBalance)},
                                    {QStringLiteral("low"), decimalText(day->lowBalance)},
                                    {QStringLiteral("count"), day->numberOfTransactions}});
        }
        lines.append(QJsonObject{{QStringLiteral("title"), info.title},
                                 {QStringLiteral("accountID"), info.accountID},
                                 {QStringLiteral("debitAccount"), info.debitAccount},
                                 {QStringLiteral("days"), days}});
    }
    QJsonArray summary;
    for (const auto &info : data.forecastedAccountSummaryInfos())
        summary.append(QJsonObject{{QStringLiteral("title"), info.title},
                                   {QStringLiteral("accountID"), info.accountID},
                                   {QStringLiteral("start"), decimalText(info.startingValue)},
                                   {QStringLiteral("low"), decimalText(info.lowValue)},
                                   {QStringLiteral("high"), decimalText(info.highValue)},
                                   {QStringLiteral("end"), decimalText(info.endingValue)}});
    return QJsonObject{{QStringLiteral("allDates"), dates},
                       {QStringLiteral("lines"), lines},
                       {QStringLiteral("summary"), summary}};
}

// All that differs between the three reports, so that runReport can serve each. The last two
// functions cast the data object to the class that make creates, so these members have to be
// changed together.
struct ReportKind
{
    // Handed to the request when it opens, as the type of the report to work on.
    qint32 reportType;
    // The name under which the shipped layout is loaded; an unknown one fails the request only
    // after the data has loaded.
    const char *layout;
    // The data object the report view's session shows the report with.
    std::function<std::shared_ptr<QVTReportCoordinatorDataSource>(ProbeReportRequest &)> make;
    // Receives the object as its base class and casts it by reference, so an object of another
    // class would throw std::bad_cast.
    std::function<QJsonValue(QVTReportCoordinatorDataSource &, const mirvo::Calendar &)> rows;
    // Kept apart from rows because each data class offers its missing rates through its own type.
    std::function<QJsonArray(QVTReportCoordinatorDataSource &)> missingRates;
};

// Turns the event loop until every loader has heard, or the limit passes.
bool waitForLoaders(const std::vector<const TimelineLoader *> &loaders)
{
    // A single deadline is shared by all loaders; a second loader doesn't get fresh time of its
    // own.
    QDeadlineTimer deadline(kTimelineLoadTimeoutMilliseconds);
    auto allHeard = [&] {
        return std::all_of(loaders.begin(), loaders.end(), [](const TimelineLoader *l) { return l->notices > 0; });
    };
    // Each turn handles events for at most 20 milliseconds, so that a steady stream of events
    // can't keep the deadline from being checked.
    while (!allHeard() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // A second notice of the same run would come on the next turns.
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
    // Asked again after the extra turns, so a notice that arrives in them still counts even if the
    // limit had just passed.
    return allHeard();
}

// Runs one request from start to end: set the defaults, open the document, make and load the data,
// show it through a coordinator, answer the asks, play the clicks, then collect the result. The
// order of the local variables matters as well, because they are destroyed in reverse and several
// refer to earlier ones.
ProbeResult runReport(const QJsonObject &json, const ReportKind &kind)
{
    Error error;
    // The defaults hold before the session's data object starts its load,
    // and are put back after the request's document is closed.
    ScopedDefaults defaults;
    if (!defaults.apply(json, &error))
        return ProbeResult::fail(error);
    ProbeReportRequest request;
    if (!request.open(json, &error, kind.reportType))
        return ProbeResult::fail(error);
    // An absent or non-numeric width falls back to 600.
    const double width = json.value(QLatin1String("width")).toDouble(600);
    const QJsonValue reload = json.value(QLatin1String("reload"));
    // toString gives an empty string for anything but text, so values such as true or 1 are
    // refused here as well.
    if (!reload.isUndefined() && !reload.isNull() && reload.toString() != QLatin1String("during"))
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"reload\" must be null or \"during\"")));
    // Asks or clicks of the wrong JSON type read as empty, which means none.
    const QJsonObject asks = json.value(QLatin1String("ask")).toObject();
    const QJsonArray clicks = json.value(QLatin1String("clicks")).toArray();

    ScratchReport scratchReport{request.report(), request.calendar()};
    ScratchReport *const scratch = &scratchReport;
    std::shared_ptr<QVTReportCoordinatorDataSource> data = kind.make(request);

    // Load as a report view does, a second loader joining after the first pass when asked.
    TimelineLoader first;
    TimelineLoader during;
    std::vector<const TimelineLoader *> loaders{&first};
    // True means that the data was ready at once and no notice needs to be awaited; false means
    // that the loader will be told later, through the event loop.
    const bool firstAnswer = data->reportCoordinatorLoaderLoadDataForReport(first, QString());
    QJsonValue duringAnswer;
    if (reload.toString() == QLatin1String("during")) {
        // Lets the first load run one pass of events before the second loader asks, so that the
        // second request meets a load already begun.
        QCoreApplication::processEvents();
        duringAnswer = data->reportCoordinatorLoaderLoadDataForReport(during, QString());
        // The second loader is waited for only if it was not answered at once; otherwise the wait
        // could run to its limit for a notice that needn't come.
        if (!duringAnswer.toBool())
            loaders.push_back(&during);
    }
    // The wait is skipped entirely when the first request was answered at once.
    if (!firstAnswer && !waitForLoaders(loaders))
        return ProbeResult::fail(probeMalformed(QStringLiteral("The report data did not finish loading")));
    // What the first and the joining loader heard; no second loader hears nothing.
    const QJsonArray notices{first.notices, during.notices};

    // Clicks on forecast line items are explained, others shown: record both.
    QJsonValue alert;
    // Both records are simply assigned by the handlers, so after several clicks each holds what
    // the last click of its kind left. They stay null if no such click happened.
    QJsonValue displayed;
    // The handlers are set on the class, not on one list, so they also serve the lists that clicks
    // open later. They hold references to the two locals above.
    QVTLineItemTableData::setClickHandlers(
        {[&alert](QObject *) {
             alert = QJsonObject{{QStringLiteral("message"), QVTLineItemTableData::forecastNoticeMessage()},
                                 {QStringLiteral("informative"), QVTLineItemTableData::forecastNoticeInformativeText()}};
         },
         [&displayed](QVTLineItem *lineItem, QObject *) { displayed = lineItem ? lineItem->uniqueID() : QString(); }});
    struct HandlersReset
    {
        // Runs on every way out, including the early failures below. It is declared after alert
        // and displayed and so is destroyed before them; otherwise the class would be left with
        // handlers that refer to dead variables.
        ~HandlersReset() { QVTLineItemTableData::setClickHandlers({}); }
    } handlersReset;

    QVTReportCoordinator coordinator;
    auto layout = qvtShippedReportLayout(QString::fromLatin1(kind.layout), &error);
    if (!layout)
        return ProbeResult::fail(error);
    // The data has finished loading by now, so the regions described next are those of a filled
    // report. It is shared, not moved, because the rows are still read from it at the end.
    coordinator.setRootReportLayout(std::move(layout), data);
    // Must come before the clicks: regions and asks describe the report's own layout, and a click
    // may replace what the coordinator shows.
    const auto regions = describeRegions(coordinator, width, asks, &error);
    if (!regions)
        return ProbeResult::fail(error);

    QJsonArray pushed;
    for (const QJsonValue &click : clicks) {
        // Kept only to be compared after the click, never dereferenced.
        QVTReportCoordinatorDataSource *before = coordinator.dataSource();
        if (!sendClick(coordinator, click.toObject(), &error))
            return ProbeResult::fail(error);
        // A changed data source is the sign that the click opened another level. A click that only
        // raised the notice, displayed a line item or hit nothing leaves it as it was and adds no
        // entry to "pushed".
        if (coordinator.dataSource() != before) {
            const auto level = describePushed(coordinator, scratch->calendar, width, &error);
            if (!level)
                return ProbeResult::fail(error);
            pushed.append(*level);
        }
    }

    // Rows and missing rates are read from the report's own data, not from
    // coordinator.dataSource(), which may by now belong to a pushed list that the casts in kind
    // would not accept.
    return ProbeResult::ok(QJsonObject{
        {QStringLiteral("regions"), *regions},
        {QStringLiteral("rows"), kind.rows(*data, scratch->calendar)},
        {QStringLiteral("missingRates"), kind.missingRates(*data)},
        {QStringLiteral("load"), QJsonObject{{QStringLiteral("first"), firstAnswer},
                                             {QStringLiteral("during"), duringAnswer},
                                             {QStringLiteral("notices"), notices}}},
        {QStringLiteral("pushed"), pushed},
        {QStringLiteral("alert"), alert},
        {QStringLiteral("displayed"), displayed}});
}

// The calendar goes unnamed in the rows function because the timeline's rows carry no dates, only
// interval labels made by the data object.
const ReportKind kTimeline{
    13,
    "expense_table_report_layout",
    [](ProbeReportRequest &request) {
        return std::shared_ptr<QVTReportCoordinatorDataSource>(probeShownReportData<QVTExpenseTableReportData, QVTExpenseTableReportDataDataSource>(request));
    },
    [](QVTReportCoordinatorDataSource &data, const mirvo::Calendar &) {
        return timelineRows(dynamic_cast<QVTExpenseTableReportData &>(data));
    },
    [](QVTReportCoordinatorDataSource &data) {
        return missingRatesJson(dynamic_cast<QVTExpenseTableReportData &>(data).missingExchangeRates());
    }};

// Its rows do carry dates, so the calendar is passed on to categoryRows.
const ReportKind kCategoryDetail{
    14,
    "category_detail",
    [](ProbeReportRequest &request) {
        return std::shared_ptr<QVTReportCoordinatorDataSource>(probeShownReportData<QVTCategoryDetailReportData, QVTCategoryDetailReportDataDataSource>(request));
    },
    [](QVTReportCoordinatorDataSource &data, const mirvo::Calendar &calendar) {
        return categoryRows(dynamic_cast<QVTCategoryDetailReportData &>(data), calendar);
    },
    [](QVTReportCoordinatorDataSource &data) {
        return missingRatesJson(dynamic_cast<QVTCategoryDetailReportData &>(data).missingExchangeRates());
    }};

// The calendar is needed here both for the list of all dates and for the date of each day's
// balance.
const ReportKind kForecast{
    15,
    "forecast_layout",
    [](ProbeReportRequest &request) {
        return std::shared_ptr<QVTReportCoordinatorDataSource>(probeShownReportData<QVTForecastReportData, QVTForecastReportDataDataSource>(request));
    },
    [](QVTReportCoordinatorDataSource &data, const mirvo::Calendar &calendar) {
        return forecastRows(dynamic_cast<QVTForecastReportData &>(data), calendar);
    },
    [](QVTReportCoordinatorDataSource &data) {
        return missingRatesJson(dynamic_cast<QVTForecastReportData &>(data).missingExchangeRates());
    }};

ProbeResult reportTimeline(const QJsonObject &json)
{
    return runReport(json, kTimeline);
}

ProbeResult reportCategoryDetail(const QJsonObject &json)
{
    return runReport(json, kCategoryDetail);
}

ProbeResult reportForecast(const QJsonObject &json)
{
    return runReport(json, kForecast);
}

} // namespace

// The text is what a request gives as "op", so it has to stay in step with the callers; the
// function name beside it can change freely.
MIRVO_PROBE_OP("report.timeline", reportTimeline);
MIRVO_PROBE_OP("report.categoryDetail", reportCategoryDetail);
MIRVO_PROBE_OP("report.forecast", reportForecast);
