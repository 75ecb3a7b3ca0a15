// The budget report of a period, shown through a report coordinator:
//   {"op":"budget.report","path","budget","now","visiblePeriodIndex","drill":[{"table":"expenses","row":0}]}
//     → {"texts":{region id: text},
//        "tables":{"expenses"|"income":{"title","headers","widths","alignment","rows","backgrounds"}},
//        "drills":[{"layout","title","lineItems":[{"uniqueID","date","account","amount"}]}]}
//   Backgrounds are named "white", "stripe", "gain" or "loss"; each drill goes back before the next.
#include "BudgetOpSupport.h"
#include "ProbeRegistry.h"
#include "TemplateOpSupport.h"

#include "QVTBudgetReportData.h"
#include "QVTBudgetReportDataSource.h"
#include "QVTBudgetTableReportLineItemSubreportData.h"

#include "QVTReportCoordinator.h"
#include "QVTReportDataTypes.h"
#include "QVTReportLayout.h"
#include "QVTReportObjectRegion.h"
#include "QVTReportStyle.h"
#include "QVTReportTable.h"
#include "QVTReportText.h"

#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetController.h"

#include "primary/QVTAccount.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"

using mirvo::Error;

namespace MIRVO_PROBE_FILE_ID {

// Hands the same controller to whichever report data asks, ignoring the argument. It keeps only a
// reference, so the controller has to outlive it; budgetReport declares the controller first for
// that reason.
class ControllerSource : public QVTBudgetReportDataSource
{
public:
    explicit ControllerSource(QVTBudgetController &controller) : m_controller(controller) {}
    QVTBudgetController *budgetControllerForBudgetReport(QVTBudgetReportData &) override { return &m_controller; }

private:
    QVTBudgetController &m_controller;
};

// Turns a cell colour into a stable word by comparing it with the style's colours and the report's
// stripe. The first match wins, so if a style used white for gains, white cells would read "gain".
QString backgroundName(const QColor &color, const QVTReportStyle &style)
{
    if (color == style.reportTableGainBackgroundColor())
        return QStringLiteral("gain");
    if (color == style.reportTableLossBackgroundColor())
        return QStringLiteral("loss");
    if (color == QVTBudgetReportData::stripeColor())
        return QStringLiteral("stripe");
    if (color == QColor(Qt::white))
        return QStringLiteral("white");
    // A colour outside the known four is still reported, with alpha first: an opaque red 16, green
    // 32, blue 48 gives "#ff102030".
    return color.name(QColor::HexArgb);
}

QString alignmentName(QVTTextAlignment alignment)
{
    switch (alignment) {
    case QVTTextAlignment::Left:
        return QStringLiteral("left");
    case QVTTextAlignment::Right:
        return QStringLiteral("right");
    case QVTTextAlignment::Center:
        return QStringLiteral("center");
    default:
        return QStringLiteral("natural");
    }
}

// Asks the report data for everything a drawn table would ask, cell by cell, so the answer shows
// what the data source supplies and not what a renderer makes of it.
QJsonObject describeTable(QVTBudgetReportData &data, QVTReportTable &table, const QVTReportStyle &style)
{
    const quint64 columns = data.numberOfColumnsInReportTable(table);
    QJsonArray headers, widths, alignment;
    for (quint64 column = 0; column < columns; ++column) {
        headers.append(data.reportTableHeaderValueForColumn(table, column));
        // Widths are worked out for a table 500 wide, so they compare between runs only while this
        // number stays the same.
        widths.append(data.reportTableWidthOfColumn(table, column, 500));
        // One alignment stands for the whole column and is asked of row 0, even when the table has
        // no rows.
        alignment.append(alignmentName(data.reportTableCellAlignmentForColumn(table, column, 0)));
    }
    // The two arrays run in parallel: backgrounds[r][c] is the colour of the cell whose text is
    // rows[r][c].
    QJsonArray rows, backgrounds;
    for (quint64 row = 0; row < data.numberOfRowsInReportTable(table); ++row) {
        QJsonArray cells, colours;
        for (quint64 column = 0; column < columns; ++column) {
            cells.append(data.reportTableValueForColumn(table, column, row));
            colours.append(backgroundName(data.reportTableCellBackgroundColorForColumn(table, column, row), style));
        }
        rows.append(cells);
        backgrounds.append(colours);
    }
    return QJsonObject{{QStringLiteral("title"), data.titleForReportTable(table)},
                       {QStringLiteral("headers"), headers},
                       {QStringLiteral("widths"), widths},
                       {QStringLiteral("alignment"), alignment},
                       {QStringLiteral("rows"), rows},
                       {QStringLiteral("backgrounds"), backgrounds}};
}

// Reads whatever report the coordinator shows at the moment, so it has to run after the click that
// opens a drill and before goBack leaves it.
QJsonObject describeDrill(QVTReportCoordinator &coordinator)
{
    // The cast gives null when the current data source is not a line item list. The drill is then
    // still described by its layout, with a null title and no line items.
    auto *list = dynamic_cast<QVTLineItemTableData *>(coordinator.dataSource());
    const QVTReportLayout *layout = coordinator.reportLayout();
    QJsonArray lines;
    if (list)
        for (QVTLineItem *line : list->lineItems()) {
            // A line without an account is kept, with null in place of the name, so the number of
            // entries equals the number of line items.
            const QVTAccount *account = line->account();
            lines.append(QJsonObject{{QStringLiteral("uniqueID"), line->uniqueID()},
                                     {QStringLiteral("date"), probeLocalDateText(line->transaction()->date())},
                                     {QStringLiteral("account"), account ? QJsonValue(account->fullName()) : QJsonValue()},
                                     {QStringLiteral("amount"), probeDecimalJson(line->transactionAmount())}});
        }
    // A missing layout and a layout without an id both end up as null in the answer.
    const std::optional<QString> id = layout ? layout->reportLayoutId() : std::nullopt;
    return QJsonObject{{QStringLiteral("layout"), id ? QJsonValue(*id) : QJsonValue()},
                       {QStringLiteral("title"), list ? QJsonValue(list->tableTitle()) : QJsonValue()},
                       {QStringLiteral("lineItems"), lines}};
}

// Opens the document, sets up a controller for the named budget, lets a coordinator build the
// report's regions, describes each text and table, then clicks the requested rows one after
// another. Any failure on the way gives up the whole answer, including drills already described.
ProbeResult budgetReport(const QJsonObject &request)
{
    Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTBudget *budget = probeBudgetNamed(document, request, &error);
    if (!budget)
        return ProbeResult::fail(error);
    QVTBudgetController controller;
    if (!probeSetUpBudgetController(request, document, budget, controller, &error))
        return ProbeResult::fail(error);
    ControllerSource source(controller);
    auto data = std::make_shared<QVTBudgetReportData>();
    // The data gets a plain pointer to a local object, so the source must stay alive as long as
    // the data may still ask it for the controller.
    data->setDataSource(&source);

    QJsonObject answer;
    {
        // The inner block ends the coordinator and the collected report objects before the data
        // and the controller's budget are released below.
        QVTReportCoordinator coordinator;
        coordinator.setRootReportLayout(qvtShippedReportLayout(QString::fromLatin1(QVTBudgetReportData::kLayoutName), &error), data);
        // The layout is loaded inside the argument list above, so its error can only be tested
        // once the coordinator already has the result.
        if (error)
            return ProbeResult::fail(error);
        QJsonObject texts, tables;
        // Keeps the report objects by region id, so that a drill can find its table again by name
        // after the regions have been walked. With a repeated id the later region wins.
        std::map<QString, std::shared_ptr<QVTReportObject>> objects;
        for (const auto &region : coordinator.reportRegions()) {
            const std::shared_ptr<QVTReportObject> object = coordinator.reportObjectForRegion(*region);
            objects[region->reportObjectId()] = object;
            // An object that is neither text nor table is stored in the map but appears in neither
            // part of the answer.
            if (const auto *text = dynamic_cast<const QVTReportText *>(object.get()))
                texts.insert(region->reportObjectId(), text->textStorage().string());
            else if (auto *table = dynamic_cast<QVTReportTable *>(object.get()))
                tables.insert(region->reportObjectId(), describeTable(*data, *table, *coordinator.reportStyle()));
        }
        QJsonArray drills;
        for (const QJsonValue &entry : request.value(QLatin1String("drill")).toArray()) {
            const QJsonObject click = entry.toObject();
            // An unknown name makes operator[] add an empty pointer; the cast of null is null, and
            // the check below rejects it.
            auto *table = dynamic_cast<QVTReportTable *>(objects[click.value(QLatin1String("table")).toString()].get());
            // A row that is missing or not a whole number becomes -1, which the check below turns
            // away.
            const qint64 row = click.value(QLatin1String("row")).toInteger(-1);
            // The order matters: the table is tested before it is dereferenced, and a negative row
            // before the unsigned cast, which would turn -1 into a huge number. With 3 rows, 0 to
            // 2 pass.
            if (!table || row < 0 || quint64(row) >= data->numberOfRowsInReportTable(*table))
                return ProbeResult::fail(probeMalformed(QStringLiteral("a drill names a table and one of its rows")));
            // The click goes through the data source itself, on column 0; its effect is then read
            // back from the coordinator.
            data->reportTableDidClickOnActiveColumn(*table, 0, quint64(row), nullptr);
            drills.append(describeDrill(coordinator));
            coordinator.goBack();
        }
        answer = QJsonObject{{QStringLiteral("texts"), texts}, {QStringLiteral("tables"), tables}, {QStringLiteral("drills"), drills}};
    }
    // Released from the outside in: first the report data, then the controller's hold on the
    // budget, and only then the document that the budget came from.
    data.reset();
    controller.setBudget(nullptr);
    document.close();
    return ProbeResult::ok(answer);
}

MIRVO_PROBE_OP("budget.report", budgetReport);

} // namespace
