/*
 * Declares the data behind a table of realized capital gains, with two roles in one object. As a
 * coordinator data source it loads its rows, drops them on invalidation and makes the report
 * objects asked for by id. As a table data source it answers for titles, cells, indents, line
 * widths and clicks. Accounts, calendar, currency and period are not stored here; the getters
 * stand in front of a separate data source that the owner sets.
 */
#pragma once

#include "QVTInvestmentReportDataSources.h"
#include "QVTInvestmentReportInfos.h"
#include "QVTReportCoordinatorDataSource.h"
#include "QVTReportPassRun.h"
#include "QVTReportTableDataSource.h"

#include "primary/QVTMissingExchangeRates.h"

#include <QList>

#include <optional>

// Pointers are the sole use of these two types below, so forward declarations are enough and their
// headers stay out of this one.
class QVTPortfolioSecurityItem;
class QVTPrimaryAccount;

// Every sale out of a lot within the period, by account (last source
// account first) and security, with the lot's open date, the cost the sale
// carries, its gross proceeds and its gain as short or long term, totals per
// security, per account and overall. A click shows the sale in its register.
class QVTCapitalGainsReportTableData : public QVTReportCoordinatorDataSource, public QVTReportTableDataSource
{
public:
    QVTCapitalGainsReportTableData();
    ~QVTCapitalGainsReportTableData() override;

    QVTCapitalGainsReportTableDataSource *dataSource() const { return m_dataSource; }
    // The pointer is not owned, so the object behind it must live as long as this one may still
    // ask it for something. QVTInvestmentReportData passes itself here when a click on its
    // realized gains block opens this table.
    void setDataSource(QVTCapitalGainsReportTableDataSource *dataSource) { m_dataSource = dataSource; }
    // The rows, with their line items, go with the data.
    bool reportCoordinatorDataOutlivesItsDocumentCopy() const override { return true; }

    QList<QVTPrimaryAccount *> sourceAccounts() const;
    mirvo::Calendar calendar() const;
    QVTCurrency *currency() const;
    QDateTime reportStartDate() const;
    QDateTime reportEndDate() const;

    // Returns the member itself and not a copy, so what a caller sees through the reference
    // changes when m_rows does. Test the optional before reading the list.
    const std::optional<QList<QVTReportCapGainsInfo>> &capGainsSummaryInfos() const { return m_rows; }
    const QVTMissingExchangeRates &missingRates() const { return m_missingRates; }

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
    // A respondsTo method that answers true vouches for the optional method declared right after
    // it. Keep the two together when adding or removing one.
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

    // The light red of a sale that has no line item to show.
    static QColor saleWithoutLineItemColor();

private:
    void processAccountSnapShot(QVTPrimaryAccount *account);
    QList<QVTReportCapGainsInfo> realizedCapGainsInfoForPortfolioSecurityItem(QVTPortfolioSecurityItem *item,
                                                                             QVTPrimaryAccount *account);
    void appendGrandTotal();
    const QVTReportCapGainsInfo *rowAt(quint64 row) const;

    QVTCapitalGainsReportTableDataSource *m_dataSource = nullptr;
    // Without a value there are no results at all, which is a different state from a list that has
    // a value but holds no rows.
    std::optional<QList<QVTReportCapGainsInfo>> m_rows;
    QVTMissingExchangeRates m_missingRates;
    // Members are destroyed in reverse order of declaration, so the run goes first, while the rows
    // and the missing rates above it still exist. Keep it last if its steps touch them.
    QVTReportPassRun m_run;
};
