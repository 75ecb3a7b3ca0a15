#pragma once

#include "QVTExpenseTableCategoryInfo.h"
#include "QVTExpenseTableDataReportTableManager.h"
#include "QVTLineItemTableDataSource.h"
#include "QVTReportCoordinatorDataLoading.h"
#include "QVTReportCoordinatorDataSource.h"
#include "QVTReportLineItemQuery.h"
#include "QVTReportPassRun.h"
#include "QVTReportTableDataSource.h"

#include "base/QVTFCalendarInterval.h"
#include "reports/QVTReportUtilities.h"
#include "decimal/Decimal.h"
#include "primary/QVTMissingExchangeRates.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QVTAccount;
class QVTAccountsPackage;
class QVTCurrency;
class QVTExpenseTableReportDataDataSource;
class QVTLineItem;
class QVTPrimaryAccount;

namespace mirvo {
class Calendar;
}

// The user default that places a category under income or expenses by its
// debit flag rather than by the sign of its total.
inline constexpr auto QVTCategoryDetailReportCategoryLocationBasedOnType =
    "CategoryDetailReportCategoryLocationBasedOnType";

// The expense timeline: for each income and expense category, the money
// that moved through it in each calendar interval of the range, in the
// report currency, with section totals and the net total, cut into tables
// of six interval columns. With a data source that allows one table only
// it shows each row's whole-range total instead (the form the income and
// expense and the tax reports embed). A click on a row lists its
// transactions in that interval or the whole range.
//
// It loads one top-level account per turn of the event loop, the first of
// the list first.
class QVTExpenseTableReportData : public QVTReportCoordinatorDataSource,
                                  public QVTReportTableDataSource,
                                  public QVTLineItemTableDataSource,
                                  public std::enable_shared_from_this<QVTExpenseTableReportData>
{
public:
    using RowList = QList<QVTExpenseTableCategoryInfo>;

    QVTExpenseTableReportData();
    ~QVTExpenseTableReportData() override;

    QVTExpenseTableReportDataDataSource *dataSource() const { return m_dataSource; }
    // Not owned.
    void setDataSource(QVTExpenseTableReportDataDataSource *dataSource) { m_dataSource = dataSource; }
    // The rows, the selection and the amounts read go with the data; rows
    // and drill-downs name their accounts by unique id.
    bool reportCoordinatorDataOutlivesItsDocumentCopy() const override { return true; }
    // When set, the title of every table.
    QString tableTitle() const { return m_tableTitle; }
    void setTableTitle(const QString &title) { m_tableTitle = title; }
    // The line items of the range as a container reads them already, with
    // the same range and source accounts; the next load uses them.
    void setLineItemQuery(std::shared_ptr<QVTReportLineItemQuery> query) { m_lineItemQuery = std::move(query); }

    // The data columns of one table.
    static constexpr quint64 maxNumberOfDataColumns() { return 6; }

    // The range's division; asked of the parameters each time.
    QVTFCalendarIntervalType intervalType() const;
    quint64 intervalCount() const;
    // How many tables the timeline has: one per six intervals, no more than
    // the data source allows.
    quint64 numberOfTables() const;
    // One label per interval.
    QStringList headerLabels() const;
    // Start (inclusive) and end (exclusive) of interval `index`, cut to the range.
    std::pair<QDateTime, QDateTime> intervalBounds(quint64 index) const;
    // Whether the data source allows one table only, which then shows each
    // row's whole-range total.
    bool isSingleTotalForm() const;

    // All rows in display order; empty before the first load and after
    // invalidation.
    const RowList &categoryInfos() const;
    // Null before a load and after invalidation.
    const std::vector<QVTExpenseTableDataReportTableManager> *tableDataManagers() const
    {
        return m_tableDataManagers ? &*m_tableDataManagers : nullptr;
    }
    // The currency pairs of the last load that had no exchange rate and were
    // converted at 1.
    const QVTMissingExchangeRates &missingExchangeRates() const { return m_missingRates; }

    // The rows of one account (null: the uncategorized line items).
    QList<QVTExpenseTableCategoryCashFlowInfo> cashFlowInfosForAccount(QVTAccount *account, qint32 sumType);
    RowList categoryInfosForAccount(QVTAccount *account);
    QList<QVTExpenseTableCategoryCashFlowInfo> cashFlowsByVerticalSummingCategoryInfos(const RowList &rows,
                                                                                     qint32 rowType) const;
    QVTExpenseTableCategoryInfo uncategorizeExpenseTableCategoryInfo(qint32 sumType);
    // The accounts that head their own rows: the destinations less those
    // whose parent is selected, less the source accounts.
    QList<QVTAccount *> filteredDestinationAccounts() const;

    // Report engine.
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
    std::optional<QFont> reportTableValueFontForColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    bool respondsToColumnExtentOfColumn() const override { return true; }
    quint64 reportTableColumnExtentOfColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    bool respondsToIndentationForColumn() const override { return true; }
    double reportTableIndentationForColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    bool respondsToLineThicknessForColumn() const override { return true; }
    double reportTableLineThicknessForColumn(QVTReportTable &table, quint64 column) override;
    bool respondsToActiveCellRangeForProposedRange() const override { return true; }
    QVTReportTableCellRange reportTableActiveCellRangeForProposedRange(QVTReportTable &table,
                                                                       const QVTReportTableCellRange &proposed) override;
    bool respondsToDidClickOnActiveColumn() const override { return true; }
    void reportTableDidClickOnActiveColumn(QVTReportTable &table, quint64 column, quint64 row, QObject *view) override;
    bool respondsToRegionBreakRowForRowIndex() const override { return true; }
    quint64 reportTableRegionBreakRowForRowIndex(QVTReportTable &table, quint64 rowIndex, quint64 count) override;

    QList<QVTLineItem *> lineItemsForLineItemTable(QVTLineItemTableData &table) override;

private:
    // Parameters.
    QVTCurrency *currency() const;
    QList<QVTPrimaryAccount *> sourceAccounts() const;
    QList<QVTAccount *> destinationAccounts() const;
    bool includeUncategorizedLineItems() const;
    QDateTime startDate() const;
    QDateTime endDate() const;
    QVTAccountsPackage *accountsPackage() const;
    mirvo::Calendar calendar() const;
    QVTReportIntervalDivision division() const;

    void processAccountSnapShot(QVTAccount *account);
    void finishLoad();
    const QVTExpenseTableDataReportTableManager *managerForTable(const QVTReportTable &table) const;
    bool isLastTable(const QVTExpenseTableDataReportTableManager &manager) const;
    bool isTotalColumn(const QVTExpenseTableDataReportTableManager &manager, quint64 column) const;
    bool isRowDrillable(const QVTExpenseTableCategoryInfo &row, bool alsoPrimaryAccounts) const;
    QString formatted(const mirvo::Decimal &amount) const;
    QVTReportLineItemQuery &lineItemQuery();
    const std::vector<std::pair<qint64, qint64>> &ensureIntervals();

    QVTExpenseTableReportDataDataSource *m_dataSource = nullptr;
    QString m_tableTitle;
    std::shared_ptr<QVTReportLineItemQuery> m_lineItemQuery; // during a load
    // The intervals' bounds as the amounts hold dates, during a load.
    std::optional<std::vector<std::pair<qint64, qint64>>> m_intervals;
    struct Selection
    {
        QSet<const QVTAccount *> destinations;
        QSet<const QVTAccount *> topLevel;
    };
    std::optional<Selection> m_selection; // during a load
    std::optional<RowList> m_incomeInfos;
    std::optional<RowList> m_expenseInfos;
    std::shared_ptr<const RowList> m_categoryInfos;
    std::optional<std::vector<QVTExpenseTableDataReportTableManager>> m_tableDataManagers;
    QVTMissingExchangeRates m_missingRates;
    QVTReportPassRun m_run;
};
