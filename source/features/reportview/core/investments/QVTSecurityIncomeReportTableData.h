/*
 * Declares a table of security income and the list of transactions that opens from one of its
 * rows. The table is data source to three parties: the coordinator, which loads and invalidates
 * it, the report table, which reads its rows, and the transaction list, which asks it for line
 * items. A load fills the row list and the missing rates through m_run; the table methods then
 * read from these without computing sums again.
 */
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

#include <optional>

class QVTAccountsPackage;
class QVTPortfolioSecurityItem;
class QVTPrimaryAccount;

// The income transactions of one security in one account, opened from an
// income row.
class QVTSecurityIncomeReportLineItemSubreportData : public QVTLineItemTableData
{
public:
    // Its line items are asked of the table by these ids.
    bool reportCoordinatorDataOutlivesItsDocumentCopy() const override { return true; }
    // Both ids are filled in by newLineItemSubReportForRow and read back in
    // lineItemsForLineItemTable. A list with different ids shows different transactions, so set
    // them before the list is put on display.
    QString securityID;
    QString accountID;
};

// Every dividend, interest and distribution the securities of the source
// accounts received in the period, by account (last source account first)
// and security, with totals, converted from each security's currency.
class QVTSecurityIncomeReportTableData : public QVTReportCoordinatorDataSource,
                                         public QVTReportTableDataSource,
                                         public QVTLineItemTableDataSource
{
public:
    QVTSecurityIncomeReportTableData();
    ~QVTSecurityIncomeReportTableData() override;

    QVTSecurityIncomeReportTableDataDataSource *dataSource() const { return m_dataSource; }
    // The pointer is not owned, and null is allowed: the getters below then answer with no
    // accounts, empty dates, no currency and the current calendar.
    void setDataSource(QVTSecurityIncomeReportTableDataDataSource *dataSource) { m_dataSource = dataSource; }
    // What a load computes goes with the data; rows and drill-downs name
    // their accounts and securities by unique id.
    bool reportCoordinatorDataOutlivesItsDocumentCopy() const override { return true; }

    // Not cached, so a call goes to the data source each time and may answer differently from the
    // list the last load used.
    QList<QVTPrimaryAccount *> sourceAccounts() const;
    QDateTime reportStartDate() const;
    QDateTime reportEndDate() const;
    QDateTime displayEndDate() const;
    QVTCurrency *currency() const;
    mirvo::Calendar calendar() const;
    QVTAccountsPackage *accountsPackage() const;

    // An empty optional means there are no results, because nothing was loaded or there was no
    // source account. Once an account has been processed the list holds at least that account's
    // total.
    const std::optional<QList<QVTReportSecurityIncomeInfo>> &securityIncomeInfos() const { return m_rows; }
    const QVTMissingExchangeRates &missingRates() const { return m_missingRates; }
    // Null for a row that is not an income row or that lacks an id, so test the result before
    // using it. The new list is shared with the caller and points back to this table.
    std::shared_ptr<QVTSecurityIncomeReportLineItemSubreportData> newLineItemSubReportForRow(quint64 row);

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
    // The respondsTo methods from here on announce the optional table methods this class
    // overrides. Keep each pair together: an override and its answer of true have to agree.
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
    // The amounts in the answer are already in the report currency, and the income dates lie
    // within the report period.
    QList<QVTReportSecurityIncomeInfo> securityIncomeInfosForSecurityItem(QVTPortfolioSecurityItem *item,
                                                                          QVTPrimaryAccount *account);
    // Has to come after the accounts, because it sums the income rows gathered so far and places
    // its own row at the end.
    void appendGrandTotal();
    const QVTReportSecurityIncomeInfo *rowAt(quint64 row) const;

    QVTSecurityIncomeReportTableDataDataSource *m_dataSource = nullptr;
    // Filled account by account during a run and emptied by invalidation. Pointers from rowAt lead
    // into this list, so do not keep them while rows are being appended.
    std::optional<QList<QVTReportSecurityIncomeInfo>> m_rows;
    QVTMissingExchangeRates m_missingRates;
    // Declared last, so it is built after the members its steps refer to and destroyed before
    // them.
    QVTReportPassRun m_run;
};
