// Operations of this area are registered here with MIRVO_PROBE_OP.
//
// {"op":"report.pages","paper":[612,792],"margins":[l,t,r,b],
//  "layout":"<report_layout>...</report_layout>",
//  "objects":{"id":{"kind":"text","text":"..."}
//            |{"kind":"table","title":"...","columns":[{"width","header","headerExtent"}],
//              "rowCount":n,"extents":[[row,col,k]],"rowLine":t,"breakAt":[rows]}},
//  "pdf":"/path/r.pdf"}
//   -> {"pages","pieces":[{"page","region","frame":[x,y,w,h],"firstRow","rowCount",
//                          "title","titleHeight","columnWidths"}],
//       "log":[...],"copy":{"id":"tab-separated text"},"printedPages"}
//
// The layout's regions are paged at scale 1 onto pages stacked paper height
// + 5 apart (page 0 first; frames in that column, y downwards). A table's
// cells read "r{row}c{col}"; a key left out of a table is a call its data
// source does not answer. "breakAt" answers the largest of its rows below
// the first row offered plus the count, else 0. Pieces are those of report
// objects, groups opened up; table fields are null for a text. "pdf" also
// writes the pages to that file, and "printedPages" counts the pages in it.
#include "ProbeRegistry.h"

#include "QVTMultiPageGeometry.h"
#include "QVTReportCoordinator.h"
#include "QVTReportLayout.h"
#include "QVTReportPagePainter.h"
#include "QVTReportPaginator.h"
#include "QVTReportStyle.h"
#include "QVTReportTable.h"
#include "QVTReportTableLayoutInfo.h"
#include "QVTReportText.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QPageSize>
#include <QRegularExpression>

#include <cmath>
#include <map>

namespace MIRVO_PROBE_FILE_ID {

// Accepts JSON numbers only. Text is not converted, and a missing key arrives as undefined and
// gives an empty answer, so callers need no separate test for it.
std::optional<double> number(const QJsonValue &value)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

// For rows, columns and extents: -1 and 2.5 are refused. The upper limit lies below 2^53, so each
// accepted number is held exactly by the double and the cast loses nothing.
std::optional<quint64> count(const QJsonValue &value)
{
    const std::optional<double> n = number(value);
    if (!n || *n < 0 || std::floor(*n) != *n || *n > 9.0e15)
        return std::nullopt;
    return quint64(*n);
}

// A table data source answered entirely from the request. Its optional members double as switches:
// whether one holds a value is what the matching respondsTo method returns, so a request can try
// the layout with and without each optional call.
class ProbeTable : public QVTReportTableDataSource
{
public:
    struct Column
    {
        double width = 1;
        QString header;
        std::optional<quint64> headerExtent;
    };

    QString title;
    std::vector<Column> columns;
    quint64 rows = 0;
    // Keyed by row, then column. An empty map is still a given one: the table then responds to the
    // call and answers 1 for each cell.
    std::optional<std::map<std::pair<quint64, quint64>, quint64>> extents;
    std::optional<double> rowLine;
    std::optional<std::vector<quint64>> breakAt;

    QString titleForReportTable(QVTReportTable &) override { return title; }
    quint64 numberOfRowsInReportTable(QVTReportTable &) override { return rows; }
    quint64 numberOfColumnsInReportTable(QVTReportTable &) override { return columns.size(); }
    double reportTableWidthOfColumn(QVTReportTable &, quint64 column, double) override
    {
        // Columns past the end get width 0 here, and an empty text and extent 1 in the header
        // methods below, rather than reading outside the vector.
        return column < columns.size() ? columns[column].width : 0;
    }
    QString reportTableValueForColumn(QVTReportTable &, quint64 column, quint64 row) override
    {
        return QStringLiteral("r%1c%2").arg(row).arg(column);
    }
    QString reportTableHeaderValueForColumn(QVTReportTable &, quint64 column) override
    {
        return column < columns.size() ? columns[column].header : QString();
    }
    QColor reportTableCellBackgroundColorForColumn(QVTReportTable &, quint64, quint64) override { return QColor(); }
    QVTTextAlignment reportTableCellAlignmentForColumn(QVTReportTable &, quint64, quint64) override
    {
        return QVTTextAlignment::Natural;
    }
    bool respondsToColumnExtentOfColumn() const override { return extents.has_value(); }
    quint64 reportTableColumnExtentOfColumn(QVTReportTable &, quint64 column, quint64 row) override
    {
        // Dereferences the optional, so it may be called only while respondsToColumnExtentOfColumn
        // is true. Cells the request does not list span one column.
        const auto found = extents->find({row, column});
        return found == extents->end() ? 1 : found->second;
    }
    bool respondsToColumnExtentOfHeaderColumn() const override
    {
        // One column with a header extent turns the call on for the whole table, and the columns
        // without one then answer 1.
        return std::any_of(columns.begin(), columns.end(), [](const Column &c) { return c.headerExtent.has_value(); });
    }
    quint64 reportTableColumnExtentOfHeaderColumn(QVTReportTable &, quint64 column) override
    {
        return column < columns.size() ? columns[column].headerExtent.value_or(1) : 1;
    }
    bool respondsToLineThicknessForRow() const override { return rowLine.has_value(); }
    // Valid only when "rowLine" was given. The one thickness holds for every row.
    double reportTableLineThicknessForRow(QVTReportTable &, quint64) override { return *rowLine; }
    bool respondsToRegionBreakRowForRowIndex() const override { return breakAt.has_value(); }
    quint64 reportTableRegionBreakRowForRowIndex(QVTReportTable &, quint64 first, quint64 offered) override
    {
        // With breakAt [3, 20, 8], first 5 and offered 10, the limit is row 15: 3 and 8 lie below
        // it, 20 does not, and the answer is 8. Taking the maximum means the rows may be listed in
        // any order. An empty list, or one with no row below the limit, answers 0.
        quint64 answer = 0;
        for (quint64 row : *breakAt) {
            if (row < first + offered)
                answer = std::max(answer, row);
        }
        return answer;
    }
};

// Supplies the coordinator with the texts and tables of the request by object ID. It owns the
// table sources, and the report tables made from them get plain pointers, so it must live as long
// as those objects are used.
class ProbeReport : public QVTReportCoordinatorDataSource
{
public:
    std::map<QString, QString> texts;
    std::map<QString, std::unique_ptr<ProbeTable>> tables;

    // All data is in memory before the coordinator starts, so there is nothing to invalidate, and
    // loading reports success at once.
    void reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &, const QString &) override {}
    bool reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &, const QString &) override
    {
        return true;
    }
    std::shared_ptr<QVTReportObject> reportCoordinatorNewReportObjectForId(QVTReportCoordinator &coordinator,
                                                                           const QString &id) override
    {
        // Each call builds a new object. An ID cannot be in both maps, since both are filled from
        // the keys of one JSON object. An ID the request does not define gives null.
        if (const auto text = texts.find(id); text != texts.end()) {
            auto object = std::make_shared<QVTReportText>(id);
            // The text takes its style from the coordinator asking for it, so it is laid out with
            // the same style as the rest of that report.
            object->textStorage().setAttributedString(
                coordinator.reportStyle()->reportParagrpahAttribedStringFromString(text->second));
            return object;
        }
        if (const auto table = tables.find(id); table != tables.end()) {
            auto object = std::make_shared<QVTReportTable>(id);
            object->setDataSource(table->second.get());
            return object;
        }
        return nullptr;
    }
};

// Returns what is wrong with the entry, or nothing when it was read, so a value here means
// failure. The table may be half filled by then, and the caller drops it.
std::optional<QString> readTable(const QJsonObject &entry, ProbeTable &table)
{
    table.title = entry.value(QLatin1String("title")).toString();
    const QJsonValue columns = entry.value(QLatin1String("columns"));
    if (!columns.isArray())
        return QStringLiteral("A table has \"columns\"");
    for (const QJsonValue &value : columns.toArray()) {
        const QJsonObject column = value.toObject();
        ProbeTable::Column read;
        const std::optional<double> width = number(column.value(QLatin1String("width")));
        if (!width)
            return QStringLiteral("A column has a \"width\" number");
        read.width = *width;
        read.header = column.value(QLatin1String("header")).toString();
        // The presence of the key is tested, not its value, so a null or misspelt count is refused
        // instead of being taken as "no extent".
        if (column.contains(QLatin1String("headerExtent"))) {
            read.headerExtent = count(column.value(QLatin1String("headerExtent")));
            if (!read.headerExtent)
                return QStringLiteral("\"headerExtent\" is a count");
        }
        table.columns.push_back(read);
    }
    const std::optional<quint64> rows = count(entry.value(QLatin1String("rowCount")));
    if (!rows)
        return QStringLiteral("A table has a \"rowCount\"");
    table.rows = *rows;
    if (entry.contains(QLatin1String("extents"))) {
        // Set before the loop so that an empty "extents" list still makes the table answer the
        // call. "breakAt" is handled in the same way below.
        table.extents.emplace();
        for (const QJsonValue &value : entry.value(QLatin1String("extents")).toArray()) {
            const QJsonArray triple = value.toArray();
            // Reading past the end of a QJsonArray gives undefined, which count refuses, so a
            // short entry is caught by its missing parts and the size test is there for entries
            // that are too long. If a cell is listed twice, the last extent holds.
            const auto row = count(triple.at(0)), column = count(triple.at(1)), extent = count(triple.at(2));
            if (triple.size() != 3 || !row || !column || !extent)
                return QStringLiteral("An extent is [row, column, count]");
            (*table.extents)[{*row, *column}] = *extent;
        }
    }
    if (entry.contains(QLatin1String("rowLine"))) {
        table.rowLine = number(entry.value(QLatin1String("rowLine")));
        if (!table.rowLine)
            return QStringLiteral("\"rowLine\" is a number");
    }
    if (entry.contains(QLatin1String("breakAt"))) {
        table.breakAt.emplace();
        for (const QJsonValue &value : entry.value(QLatin1String("breakAt")).toArray()) {
            const std::optional<quint64> row = count(value);
            if (!row)
                return QStringLiteral("\"breakAt\" holds rows");
            table.breakAt->push_back(*row);
        }
    }
    return std::nullopt;
}

// Only a missing key gives the fallback. Anything else has to be exactly two positive numbers, and
// an empty answer means it was not.
std::optional<QSizeF> pair(const QJsonObject &request, const char *key, QSizeF fallback)
{
    const QJsonValue value = request.value(QLatin1String(key));
    if (value.isUndefined())
        return fallback;
    const QJsonArray array = value.toArray();
    const auto w = number(array.at(0)), h = number(array.at(1));
    if (array.size() != 2 || !w || !h || *w <= 0 || *h <= 0)
        return std::nullopt;
    return QSizeF(*w, *h);
}

QJsonArray rectJson(const QRectF &rect)
{
    return QJsonArray{rect.x(), rect.y(), rect.width(), rect.height()};
}

int pagesInPDF(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // The lookahead keeps "/Type /Pages", the node of the page tree, from being counted as a page.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    // Latin-1 maps each byte to one character, so the binary parts of the file cannot upset the
    // search. Only page entries that stand as plain text in the file are found. A file that cannot
    // be opened counts as 0 pages.
    return int(QString::fromLatin1(file.readAll()).count(page));
}

// Checks the whole request first, then builds the layout, pages it once and reports that one
// result in several forms: the pieces, the log and, if asked for, the PDF.
ProbeResult reportPagesOp(const QJsonObject &request)
{
    mirvo::Error error;
    const std::optional<QString> xml = probeRequiredString(request, "layout", &error);
    if (!xml)
        return ProbeResult::fail(error);
    const std::optional<QSizeF> paper = pair(request, "paper", QSizeF(612, 792));
    if (!paper)
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"paper\" is [width, height] in points")));
    QMarginsF margins(72, 72, 72, 72);
    if (request.contains(QLatin1String("margins"))) {
        const QJsonArray array = request.value(QLatin1String("margins")).toArray();
        const auto l = number(array.at(0)), t = number(array.at(1)), r = number(array.at(2)), b = number(array.at(3));
        // The margins must leave some room on the page: on paper 612 wide, 306 and 306 are refused
        // because their sum is not below the width.
        if (array.size() != 4 || !l || !t || !r || !b || *l < 0 || *t < 0 || *r < 0 || *b < 0
            || *l + *r >= paper->width() || *t + *b >= paper->height())
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"margins\" are [left, top, right, bottom] within the paper")));
        margins = QMarginsF(*l, *t, *r, *b);
    }
    const std::optional<QString> pdf = probeOptionalString(request, "pdf", &error);
    if (error)
        return ProbeResult::fail(error);

    // Shared with the coordinator as its data source and also kept here, since the tables are read
    // again for "copy" after the paging.
    auto report = std::make_shared<ProbeReport>();
    const QJsonObject objects = request.value(QLatin1String("objects")).toObject();
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        const QJsonObject entry = it.value().toObject();
        const QString kind = entry.value(QLatin1String("kind")).toString();
        if (kind == QLatin1String("text")) {
            report->texts[it.key()] = entry.value(QLatin1String("text")).toString();
        } else if (kind == QLatin1String("table")) {
            auto table = std::make_unique<ProbeTable>();
            // The object's ID is put before the message so that the faulty entry can be found
            // among several.
            if (const std::optional<QString> why = readTable(entry, *table))
                return ProbeResult::fail(probeMalformed(QStringLiteral("%1: %2").arg(it.key(), *why)));
            report->tables[it.key()] = std::move(table);
        } else {
            return ProbeResult::fail(probeMalformed(QStringLiteral("%1: \"kind\" is \"text\" or \"table\"").arg(it.key())));
        }
    }

    std::unique_ptr<QVTReportLayout> layout = QVTReportLayout::reportLayoutWithData(xml->toUtf8(), &error);
    if (!layout)
        return ProbeResult::fail(error);
    QVTReportCoordinator coordinator;
    coordinator.setRootReportLayout(std::move(layout), report);
    // An exact match keeps the size as given. The default fuzzy match would turn a paper close to
    // a standard size into that standard size, and the frames would no longer fit the request.
    const QPageSize pageSize(*paper, QPageSize::Point, QString(), QPageSize::ExactMatch);
    const QVTMultiPageGeometry geometry(QPageLayout(pageSize, QPageLayout::Portrait, margins, QPageLayout::Point));
    // This result feeds both the JSON below and the PDF, so the two describe the same paging.
    const QVTReportPaginator::Result pages = QVTReportPaginator::layoutReport(coordinator, geometry);

    QJsonArray pieces;
    // A placed piece may be a group, so each one is walked from the top left corner of its frame,
    // which lets the visitor report the frames of nested pieces in the same page column.
    for (const QVTReportPlacedPiece &placed : pages.pieces) {
        QVTReportPaginator::visitPiece(
            *placed.region, placed.piece, placed.frame.topLeft(),
            [&](const QVTReportObjectRegion &region, const std::shared_ptr<QVTReportLayoutInfo> &piece,
                const QRectF &frame, int) {
                // Pieces without a report object of their own are left out of the answer; what
                // they contain is visited separately.
                if (!piece->reportObject())
                    return;
                // All keys are written up front with nulls, so an entry has the same shape for a
                // text and a table, and only the table branch below fills them in.
                QJsonObject entry{{QStringLiteral("page"), qint64(placed.page)},
                                  {QStringLiteral("region"), region.reportObjectId()},
                                  {QStringLiteral("frame"), rectJson(frame)},
                                  {QStringLiteral("firstRow"), QJsonValue::Null},
                                  {QStringLiteral("rowCount"), QJsonValue::Null},
                                  {QStringLiteral("title"), QJsonValue::Null},
                                  {QStringLiteral("titleHeight"), QJsonValue::Null},
                                  {QStringLiteral("columnWidths"), QJsonValue::Null}};
                // The type of the layout info decides whether this is a table, not the "kind" of
                // the request. A table split over pages gives one entry per piece, each with its
                // own first row and row count.
                if (const auto *table = dynamic_cast<const QVTReportTableLayoutInfo *>(piece.get())) {
                    QJsonArray widths;
                    for (double width : table->columnWidths())
                        widths.append(width);
                    entry[QStringLiteral("firstRow")] = qint64(table->staringRow());
                    entry[QStringLiteral("rowCount")] = qint64(table->numRows());
                    entry[QStringLiteral("title")] = table->title().titleString();
                    entry[QStringLiteral("titleHeight")] = table->title().titleSize().height();
                    entry[QStringLiteral("columnWidths")] = widths;
                }
                pieces.append(entry);
            });
    }

    QJsonObject copy;
    // The copy text comes from a fresh table on the same data source, not from the placed pieces,
    // so it does not depend on the page breaks. A table that no region of the layout names is
    // included too.
    for (const auto &[id, source] : report->tables) {
        QVTReportTable table(id);
        table.setReportStyle(coordinator.reportStyle());
        table.setDataSource(source.get());
        copy[id] = table.tabularText();
    }

    QJsonValue printedPages = QJsonValue::Null;
    // Stays null when no file was asked for, which differs from a count of 0. A negative result
    // from the writer means it failed and has set the error.
    if (pdf) {
        if (qvtWriteReportPDF(*pdf, geometry, pages, &coordinator, &error) < 0)
            return ProbeResult::fail(error);
        // Counted from the finished file rather than taken from the paging, so it can be compared
        // with "pages" as a check of what was really written.
        printedPages = pagesInPDF(*pdf);
    }
    return ProbeResult::ok(QJsonObject{{QStringLiteral("pages"), qint64(pages.pageCount)},
                                       {QStringLiteral("pieces"), pieces},
                                       {QStringLiteral("log"), QJsonArray::fromStringList(pages.log)},
                                       {QStringLiteral("copy"), copy},
                                       {QStringLiteral("printedPages"), printedPages}});
}

} // namespace

MIRVO_PROBE_OP("report.pages", reportPagesOp);
