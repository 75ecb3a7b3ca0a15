#pragma once

#include "QVTCategoryDetailInfo.h"
#include "QVTReportCoordinatorDataSource.h"
#include "QVTReportLineItemQuery.h"
#include "QVTReportPassRun.h"
#include "QVTReportTableDataSource.h"

#include "primary/QVTMissingExchangeRates.h"

#include <QList>

#include <memory>
#include <optional>

class QVTAccount;
class QVTAccountsPackage;
class QVTCategoryDetailReportDataDataSource;
class QVTCurrency;
class QVTPrimaryAccount;

// The category detail listing: every transaction of the report's categories
// in the range under category headings with subtotals and totals, in an
// income and an expense section, then the grand total, as one table. A
// click on a transaction shows it in its register, or explains a forecast
// one that exists only in the report's scratch pad.
//
// It loads one report category per turn of the event loop, the first of
// the list first.
class QVTCategoryDetailReportData : public QVTReportCoordinatorDataSource, public QVTReportTableDataSource
{
public:
    using RowList = QList<QVTCategoryDetailInfo>;

    QVTCategoryDetailReportData();
    ~QVTCategoryDetailReportData() override;

    QVTCategoryDetailReportDataDataSource *dataSource() const { return m_dataSource; }
    // Not owned.
    void setDataSource(QVTCategoryDetailReportDataDataSource *dataSource) { m_dataSource = dataSource; }

    // In display order; empty before a load.
    const RowList &categoryInfos() const;
    const QVTMissingExchangeRates &missingExchangeRates() const { return m_missingRates; }

    // Line-item type 0: all, 1: the income side, 2: the expense side.
    RowList categoryInfosForAccount(QVTAccount *account, qint32 lineItemType);
    // The destinations less those whose parent is selected, less the sources.
    QList<QVTAccount *> filteredDestinationAccounts() const;

    bool reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                  const QString &reportId) override;
    void reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &loader,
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
    bool respondsToLineThicknessForRow() const override { return true; }
    double reportTableLineThicknessForRow(QVTReportTable &table, quint64 row) override;
    bool respondsToActiveCellRangeForProposedRange() const override { return true; }
    QVTReportTableCellRange reportTableActiveCellRangeForProposedRange(QVTReportTable &table,
                                                                       const QVTReportTableCellRange &proposed) override;
    bool respondsToDidClickOnActiveColumn() const override { return true; }
    void reportTableDidClickOnActiveColumn(QVTReportTable &table, quint64 column, quint64 row, QObject *view) override;

private:
    QVTCurrency *currency() const;
    QList<QVTPrimaryAccount *> sourceAccounts() const;
    QList<QVTAccount *> destinationAccounts() const;
    bool includeUncategorizedLineItems() const;
    QDateTime startDate() const;
    QDateTime endDate() const;
    QVTAccountsPackage *accountsPackage() const;

    void processAccountSnapShot(QVTAccount *account, qint32 lineItemType);
    void finishLoad();
    const QVTCategoryDetailInfo *rowAt(quint64 row) const;
    QVTReportLineItemQuery &lineItemQuery();

    QVTCategoryDetailReportDataDataSource *m_dataSource = nullptr;
    std::optional<RowList> m_categoryInfos;
    std::optional<RowList> m_incomeInfos;
    std::optional<RowList> m_expenseInfos;
    std::shared_ptr<QVTReportLineItemQuery> m_lineItemQuery; // during a load
    QVTMissingExchangeRates m_missingRates;
    QVTReportPassRun m_run;
};
