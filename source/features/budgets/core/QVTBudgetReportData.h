/*
 * Serves as the data source of the budget report, of its two tables and of the line item lists
 * opened from their rows, so one object answers all three kinds of question. The coordinator first
 * asks for objects by id; the tables among them then ask back here for rows and cells, and a click
 * leads on to the line items. The data source must be set before the report is built, as the
 * paragraphs are fixed when their objects are made.
 */
#pragma once

#include "QVTAttributedString.h"
#include "QVTLineItemTableDataSource.h"
#include "QVTReportCoordinatorDataSource.h"
#include "QVTReportTableDataSource.h"

#include "decimal/Decimal.h"

#include <QColor>

#include <memory>
#include <optional>

class QVTBudgetController;
class QVTBudgetItemController;
class QVTBudgetReportDataSource;
class QVTReportStyle;

// The budget report of the period a budget controller shows: a title, the
// period's dates, three paragraphs and the tables of the expense and income
// envelopes, each row drilling into the transactions behind it. It keeps no
// figures: every answer is read from the controller when asked.
class QVTBudgetReportData : public QVTReportCoordinatorDataSource,
                            public QVTReportTableDataSource,
                            public QVTLineItemTableDataSource,
                            public std::enable_shared_from_this<QVTBudgetReportData>
{
public:
    static constexpr const char *kLayoutName = "budget_report_layout";

    QVTBudgetReportDataSource *dataSource() const { return m_dataSource; }
    // Not owned.
    void setDataSource(QVTBudgetReportDataSource *dataSource) { m_dataSource = dataSource; }
    QVTBudgetController *budgetController();

    // The three paragraphs come localized, with their amounts filled in, and are empty without a
    // controller.
    QString budgetReportDescriptionText();
    QString budgetReportExpensesText();
    QString budgetReportIncomeText();
    QVTAttributedString budgetReportDescriptionTextWithStyle(const QVTReportStyle &style);
    QVTAttributedString budgetReportExpensesTextWithStyle(const QVTReportStyle &style);
    QVTAttributedString budgetReportIncomeTextWithStyle(const QVTReportStyle &style);

    // Ready at once; nothing to drop.
    bool reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &loader, const QString &reportId) override;
    void reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &loader, const QString &reportId) override;
    // Null for an id it does not know, so a new id in the layout needs a branch here.
    std::shared_ptr<QVTReportObject> reportCoordinatorNewReportObjectForId(QVTReportCoordinator &coordinator,
                                                                           const QString &objectId) override;

    QString titleForReportTable(QVTReportTable &table) override;
    quint64 numberOfRowsInReportTable(QVTReportTable &table) override;
    quint64 numberOfColumnsInReportTable(QVTReportTable &table) override;
    // The table's width is not used; the result is a share and not a length.
    double reportTableWidthOfColumn(QVTReportTable &table, quint64 column, double tableWidth) override;
    QString reportTableValueForColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    QString reportTableHeaderValueForColumn(QVTReportTable &table, quint64 column) override;
    QColor reportTableCellBackgroundColorForColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    QVTTextAlignment reportTableCellAlignmentForColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    // Announces that the callback below is implemented. This answer and the callback belong
    // together, as do the two for clicks.
    bool respondsToActiveCellRangeForProposedRange() const override { return true; }
    QVTReportTableCellRange reportTableActiveCellRangeForProposedRange(QVTReportTable &table,
                                                                       const QVTReportTableCellRange &proposed) override;
    bool respondsToDidClickOnActiveColumn() const override { return true; }
    void reportTableDidClickOnActiveColumn(QVTReportTable &table, quint64 column, quint64 row, QObject *view) override;

    // Accepts only the subreport data this class makes itself; other table data raises an
    // assertion and gets an empty list.
    QList<QVTLineItem *> lineItemsForLineItemTable(QVTLineItemTableData &table) override;

    // The light yellow of odd rows.
    static QColor stripeColor();

private:
    static bool isExpenseTable(const QVTReportTable &table);
    // The pointers hold only until the controller's next refresh, so they are fetched for each
    // answer and must not be stored.
    QList<QVTBudgetItemController *> envelopes(const QVTReportTable &table);
    QVTBudgetItemController *envelope(const QVTReportTable &table, quint64 row);
    QString money(const std::optional<mirvo::Decimal> &amount);

    // While null, the paragraphs are empty and the tables have no rows.
    QVTBudgetReportDataSource *m_dataSource = nullptr;
};
