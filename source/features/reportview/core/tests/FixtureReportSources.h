/*
 * Stands in for real report data, so that tests can drive table and page code with answers they
 * choose. A test fills the public fields of a FixtureTable, puts tables and texts into a
 * FixtureReport under region ids, and hands that report with layout XML to coordinatorWithLayout.
 * The coordinator can then ask the report for an object by id, and a table object is given the
 * fixture behind it as its data source. Optional questions count as supported only once their
 * field is set, so one class serves both the fallback and the custom path. What the table asked
 * and clicked is recorded for the test to check.
 */
#pragma once

// Data sources for tests of tables and pages: a table whose answers each
// test sets, and a report whose objects are texts and such tables by id.

#include "QVTReportCoordinator.h"
#include "QVTReportCoordinatorDataSource.h"
#include "QVTReportLayout.h"
#include "QVTReportStyle.h"
#include "QVTReportTable.h"
#include "QVTReportText.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

// Each respondsTo method mirrors one field: a flag, or whether an optional holds a value. A new
// optional answer needs both halves, or the table is told that the question is unsupported while a
// value waits unused.
class FixtureTable : public QVTReportTableDataSource
{
public:
    QString title = QStringLiteral("Payees");
    quint64 rows = 0;
    // The length of this list is also the column count, so adding a width adds a column.
    std::vector<double> widths{100, 100, 100};
    // Called with the column first, though the text names the row first: column 1 of row 2 gives
    // "r2c1".
    std::function<QString(quint64, quint64)> value = [](quint64 column, quint64 row) {
        return QStringLiteral("r%1c%2").arg(row).arg(column);
    };
    // Keyed row first, the reverse of the callbacks' argument order, as is backgrounds. A cell
    // without an entry has extent 1, so {{4, 0}, 3} lets column 0 of row 4 span three columns and
    // leaves the others alone.
    std::map<std::pair<quint64, quint64>, quint64> extents; // (row, column) -> extent
    bool answersExtents = false;
    std::map<quint64, quint64> headerExtents;
    bool answersHeaderExtents = false;
    std::optional<double> rowLine;
    std::optional<double> columnLine;
    // Receives the first row and the row count that the table passes, and returns the break row.
    std::optional<std::function<quint64(quint64, quint64)>> breakAdvice;
    std::map<std::pair<quint64, quint64>, QColor> backgrounds;
    bool takesClicks = false;
    std::optional<std::function<QVTReportTableCellRange(const QVTReportTableCellRange &)>> activeRange;
    std::optional<QString> ownText;

    // Every column the table asked about, to catch questions past the end.
    mutable std::set<quint64> columnsAsked;
    // Stored as (column, row), unlike the row-first keys of the maps above.
    std::vector<std::pair<quint64, quint64>> clicks;

    QString titleForReportTable(QVTReportTable &) override { return title; }
    quint64 numberOfRowsInReportTable(QVTReportTable &) override { return rows; }
    quint64 numberOfColumnsInReportTable(QVTReportTable &) override { return widths.size(); }
    double reportTableWidthOfColumn(QVTReportTable &, quint64 column, double) override
    {
        columnsAsked.insert(column);
        // at() throws for a column past the end, so a stray question fails the test instead of
        // reading beyond the list. The column is recorded first and so still shows up in
        // columnsAsked.
        return widths.at(column);
    }
    QString reportTableValueForColumn(QVTReportTable &, quint64 column, quint64 row) override
    {
        columnsAsked.insert(column);
        return value(column, row);
    }
    QString reportTableHeaderValueForColumn(QVTReportTable &, quint64 column) override
    {
        columnsAsked.insert(column);
        return QStringLiteral("H%1").arg(column);
    }
    QColor reportTableCellBackgroundColorForColumn(QVTReportTable &, quint64 column, quint64 row) override
    {
        const auto found = backgrounds.find({row, column});
        return found == backgrounds.end() ? QColor() : found->second;
    }
    QVTTextAlignment reportTableCellAlignmentForColumn(QVTReportTable &, quint64 column, quint64) override
    {
        return column == 0 ? QVTTextAlignment::Left : QVTTextAlignment::Right;
    }
    bool respondsToColumnExtentOfColumn() const override { return answersExtents; }
    quint64 reportTableColumnExtentOfColumn(QVTReportTable &, quint64 column, quint64 row) override
    {
        const auto found = extents.find({row, column});
        return found == extents.end() ? 1 : found->second;
    }
    bool respondsToColumnExtentOfHeaderColumn() const override { return answersHeaderExtents; }
    quint64 reportTableColumnExtentOfHeaderColumn(QVTReportTable &, quint64 column) override
    {
        const auto found = headerExtents.find(column);
        return found == headerExtents.end() ? 1 : found->second;
    }
    bool respondsToLineThicknessForRow() const override { return rowLine.has_value(); }
    // The 0.5 only matters if the table asks although the matching respondsTo method said no.
    double reportTableLineThicknessForRow(QVTReportTable &, quint64) override { return rowLine.value_or(0.5); }
    bool respondsToLineThicknessForColumn() const override { return columnLine.has_value(); }
    double reportTableLineThicknessForColumn(QVTReportTable &, quint64) override { return columnLine.value_or(0.5); }
    bool respondsToRegionBreakRowForRowIndex() const override { return breakAdvice.has_value(); }
    quint64 reportTableRegionBreakRowForRowIndex(QVTReportTable &, quint64 first, quint64 count) override
    {
        // Dereferences the optional unchecked, which relies on the caller asking
        // respondsToRegionBreakRowForRowIndex first. The active range below has the same
        // precondition.
        return (*breakAdvice)(first, count);
    }
    bool respondsToDidClickOnActiveColumn() const override { return takesClicks; }
    void reportTableDidClickOnActiveColumn(QVTReportTable &, quint64 column, quint64 row, QObject *) override
    {
        columnsAsked.insert(column);
        clicks.emplace_back(column, row);
    }
    bool respondsToActiveCellRangeForProposedRange() const override { return activeRange.has_value(); }
    QVTReportTableCellRange reportTableActiveCellRangeForProposedRange(QVTReportTable &,
                                                                       const QVTReportTableCellRange &proposed) override
    {
        return (*activeRange)(proposed);
    }
    bool respondsToAddDataToPasteboard() const override { return ownText.has_value(); }
    std::optional<QString> reportTableAddDataToPasteboard(QVTReportTable &) override { return ownText; }
};

// A report of texts and tables by region id; always loaded.
class FixtureReport : public QVTReportCoordinatorDataSource
{
public:
    std::map<QString, QString> texts;
    std::map<QString, std::shared_ptr<FixtureTable>> tables;
    // Set to false before the report is loaded to play a slow source; finishLoading() then
    // completes the load.
    bool ready = true;

    void reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &, const QString &) override {}
    bool reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &loader, const QString &) override
    {
        // Keeps only a weak reference, so a coordinator destroyed while waiting is not called
        // later. A further load call replaces the reference, and just the last loader gets the
        // notice.
        if (!ready)
            waiting = loader.weakReference();
        return ready;
    }
    void finishLoading()
    {
        // Has to come before the notice: a loader that reacts by asking for the data again must
        // now be told true, or it would go back to waiting.
        ready = true;
        if (const auto loader = waiting.lock())
            (*loader)->doneLoadingReportDataForDataSource(*this);
        waiting.reset();
    }
    std::shared_ptr<QVTReportObject> reportCoordinatorNewReportObjectForId(QVTReportCoordinator &coordinator,
                                                                           const QString &id) override
    {
        // Texts are searched first, so an id present in both maps yields the text. An id in
        // neither yields null.
        if (const auto text = texts.find(id); text != texts.end()) {
            auto object = std::make_shared<QVTReportText>(id);
            const QVTReportStyle &style = *coordinator.reportStyle();
            object->textStorage().beginEditing();
            object->textStorage().appendAttributedString(style.reportParagrpahAttribedStringFromString(text->second));
            object->textStorage().endEditing();
            return object;
        }
        if (const auto table = tables.find(id); table != tables.end()) {
            auto object = std::make_shared<QVTReportTable>(id);
            // Passes a raw pointer. The shared pointer in tables is what this report holds to keep
            // the fixture alive, so don't remove an entry while its table object is in use.
            object->setDataSource(table->second.get());
            return object;
        }
        return nullptr;
    }

private:
    QVTReportCoordinatorDataLoading::WeakReference waiting;
};

// A coordinator showing a layout given as XML text.
inline std::unique_ptr<QVTReportCoordinator> coordinatorWithLayout(const QByteArray &xml,
                                                                   std::shared_ptr<FixtureReport> report)
{
    auto coordinator = std::make_unique<QVTReportCoordinator>();
    // The report is moved in, so a test that wants to change it or call finishLoading() later has
    // to keep its own shared pointer.
    coordinator->setRootReportLayout(QVTReportLayout::reportLayoutWithData(xml), std::move(report));
    return coordinator;
}
