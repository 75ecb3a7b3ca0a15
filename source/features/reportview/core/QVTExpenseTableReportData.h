#pragma once

#include "QVTReportCoordinatorDataLoading.h"
#include "QVTReportCoordinatorDataSource.h"
#include "QVTReportLineItemQuery.h"
#include "QVTReportPassRun.h"
#include "QVTReportTableDataSource.h"

#include "decimal/Decimal.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QVTAccount;
class QVTExpenseTableReportDataDataSource;

// The table of income and expenses by category that the income and expense
// report embeds as its region "expense_table_0": one row per category or
// account with line items in the range, its net amount (income positive,
// expenses negative), an "Uncategorized" row when the report counts such
// line items, and the net total last. It loads one account per turn of the
// event loop, like every report data class.
class QVTExpenseTableReportData : public QVTReportCoordinatorDataSource, public QVTReportTableDataSource
{
public:
    QVTExpenseTableReportData();
    ~QVTExpenseTableReportData() override;

    QVTExpenseTableReportDataDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(QVTExpenseTableReportDataDataSource *dataSource) { m_dataSource = dataSource; }
    QString tableTitle() const { return m_tableTitle; }
    void setTableTitle(const QString &title) { m_tableTitle = title; }
    // The line items of the range as a container reads them already, with
    // the same range and source accounts; the next run uses them.
    void setLineItemQuery(std::shared_ptr<QVTReportLineItemQuery> query) { m_lineItemQuery = std::move(query); }

    struct Row
    {
        QString title;
        QVTAccount *account = nullptr; // null for the uncategorized row
        mirvo::Decimal amount;         // income positive, expenses negative
    };
    // In the order of the destination accounts, the uncategorized row last;
    // empty until loaded.
    const std::vector<Row> &rows() const { return m_rows; }
    // The sum of every row.
    mirvo::Decimal netTotal() const;

    void reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                        const QString &reportId) override;
    bool reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                  const QString &reportId) override;
    std::shared_ptr<QVTReportObject> reportCoordinatorNewReportObjectForId(QVTReportCoordinator &coordinator,
                                                                           const QString &objectId) override;

    QString titleForReportTable(QVTReportTable &table) override;
    quint64 numberOfRowsInReportTable(QVTReportTable &table) override;
    quint64 numberOfColumnsInReportTable(QVTReportTable &table) override;
    double reportTableWidthOfColumn(QVTReportTable &table, quint64 column, double tableWidth) override;
    QString reportTableValueForColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    QString reportTableHeaderValueForColumn(QVTReportTable &table, quint64 column) override;
    QColor reportTableCellBackgroundColorForColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    QVTTextAlignment reportTableCellAlignmentForColumn(QVTReportTable &table, quint64 column, quint64 row) override;

private:
    QList<QVTAccount *> destinationAccounts() const;
    void processAccount(QVTAccount *account);
    void finishRows();
    QString formatted(const mirvo::Decimal &amount) const;

    QVTExpenseTableReportDataDataSource *m_dataSource = nullptr;
    QString m_tableTitle;
    std::shared_ptr<QVTReportLineItemQuery> m_lineItemQuery; // during a run
    std::optional<std::vector<Row>> m_pendingRows; // filled by the passes, last account first
    std::vector<Row> m_rows;
    bool m_loaded = false;
    QVTReportPassRun m_run;
};
