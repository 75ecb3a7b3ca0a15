#pragma once

#include "QVTInvestmentReportDataSources.h"
#include "QVTInvestmentReportInfos.h"
#include "QVTLineItemTableData.h"
#include "QVTLineItemTableDataSource.h"
#include "QVTReportCoordinatorDataSource.h"
#include "QVTReportPassRun.h"
#include "QVTReportTableDataSource.h"

#include "primary/QVTMissingExchangeRates.h"

#include <QList>
#include <QStringList>

#include <optional>

class QVTAccountsPackage;
class QVTPortfolioSecurityItem;
class QVTPrimaryAccount;

// The transactions of one security in one account over the period, opened
// from an activity row of the detailed return table.
class QVTROIReportLineItemSubreportData : public QVTLineItemTableData
{
public:
    // Its line items are asked of the table by these ids.
    bool reportCoordinatorDataOutlivesItsDocumentCopy() const override { return true; }
    QString securityID;
    QString accountID;
};

// The return on investment of the securities of the source accounts over
// the period: (out + end value) − (start value + in), over (start value +
// in), without annualising. The summary form has a row per account and a
// grand total; the detail form a group per security with its activity,
// account totals and a grand total. Accounts are listed in order.
class QVTROISummaryReportTableData : public QVTReportCoordinatorDataSource,
                                     public QVTReportTableDataSource,
                                     public QVTLineItemTableDataSource
{
public:
    QVTROISummaryReportTableData();
    ~QVTROISummaryReportTableData() override;

    QVTROISummaryReportTableDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(QVTROISummaryReportTableDataSource *dataSource) { m_dataSource = dataSource; }
    // What a load computes goes with the data; rows and drill-downs name
    // their accounts and securities by unique id.
    bool reportCoordinatorDataOutlivesItsDocumentCopy() const override { return true; }
    bool showFullDetails() const { return m_showFullDetails; }
    void setShowFullDetails(bool show) { m_showFullDetails = show; }
    const QStringList &limitToSecuritiesWithIDs() const { return m_limitToSecuritiesWithIDs; }
    void setLimitToSecuritiesWithIDs(const QStringList &ids) { m_limitToSecuritiesWithIDs = ids; }

    QList<QVTPrimaryAccount *> sourceAccounts() const;
    mirvo::Calendar calendar() const;
    QVTCurrency *currency() const;
    QDateTime reportStartDate() const;
    QDateTime reportEndDate() const;
    QDateTime displayEndDate() const;
    QVTAccountsPackage *accountsPackage() const;

    const std::optional<QList<QVTReportROISummaryInfo>> &roiSummaryInfos() const { return m_rows; }
    const QVTMissingExchangeRates &missingRates() const { return m_missingRates; }
    bool hasResults() const { return m_run.hasResults(); }

    // The drill-downs of a click on a row: the detail form for the summary,
    // the transactions of an activity row's security; none elsewhere.
    std::shared_ptr<QVTROISummaryReportTableData> newDetailTable() const;
    std::shared_ptr<QVTROIReportLineItemSubreportData> newLineItemSubReportForRow(quint64 row);

    // --- coordinator
    bool reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                  const QString &reportId) override;
    void reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                        const QString &reportId) override;
    std::shared_ptr<QVTReportObject> reportCoordinatorNewReportObjectForId(QVTReportCoordinator &coordinator,
                                                                           const QString &objectId) override;

    // --- table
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
    bool respondsToRegionBreakRowForRowIndex() const override { return true; }
    quint64 reportTableRegionBreakRowForRowIndex(QVTReportTable &table, quint64 rowIndex, quint64 count) override;

    QList<QVTLineItem *> lineItemsForLineItemTable(QVTLineItemTableData &table) override;

private:
    void processAccountSnapShot(QVTPrimaryAccount *account);
    QList<QVTReportROISummaryInfo> roiSummaryInfosForAccount(QVTPrimaryAccount *account);
    QList<QVTReportROISummaryInfo> roiSummaryInfosForSecurityItem(QVTPortfolioSecurityItem *item,
                                                                  QVTPrimaryAccount *account);
    bool includeSecurityWithID(const QString &securityID) const;
    void appendGrandTotal();
    const QVTReportROISummaryInfo *rowAt(quint64 row) const;

    QVTROISummaryReportTableDataSource *m_dataSource = nullptr;
    bool m_showFullDetails = false;
    QStringList m_limitToSecuritiesWithIDs;
    std::optional<QList<QVTReportROISummaryInfo>> m_rows;
    QVTMissingExchangeRates m_missingRates;
    QVTReportPassRun m_run;
};
