/*
 * Feeds a table of security holdings with its rows, texts and layout, and answers the detail page
 * that a click on a holding opens. A coordinator asks it to load or drop its data. The computed
 * rows are kept in an optional list, and the table callbacks ask for them by column and row. The
 * detail page gets the same period, calendar and currency as the table. The data source and the
 * filters should be in place before a load, because their setters only store a value.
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

class QVTAccountsPackage;
class QVTPrimaryAccount;
class QVTPortfolioSecurityItem;
class QVTSecurity;

// The holdings table: per source account every security held at the end of
// the period with its shares, price and change since the previous quote,
// value, cost, unrealized short and long gains and percent gain, an
// account subtotal, and a grand total. Figures are the portfolio's,
// converted from each security's currency. A click on a holding opens its
// detail page.
class QVTSecurityReportTableData : public QVTReportCoordinatorDataSource,
                                   public QVTReportTableDataSource,
                                   public QVTSecurityDetailReportDataSource
{
public:
    QVTSecurityReportTableData();
    ~QVTSecurityReportTableData() override;

    QVTSecurityReportTableDataSource *dataSource() const { return m_dataSource; }
    // Stores a plain pointer and takes no ownership, so the source has to stay alive for as long
    // as this object may ask it.
    void setDataSource(QVTSecurityReportTableDataSource *dataSource) { m_dataSource = dataSource; }
    // What a load computes goes with the data; rows and drill-downs name
    // their accounts and securities by unique id.
    bool reportCoordinatorDataOutlivesItsDocumentCopy() const override { return true; }
    bool restrictToActiveSecurities() const { return m_restrictToActiveSecurities; }
    // Only the flag changes here. Rows that are already loaded keep the old choice until the data
    // is invalidated and loaded again; the same holds for the risk and type filters below.
    void setRestrictToActiveSecurities(bool restrict) { m_restrictToActiveSecurities = restrict; }
    qint32 securityRiskFilter() const { return m_securityRiskFilter; }
    void setSecurityRiskFilter(qint32 risk) { m_securityRiskFilter = risk; }
    qint32 securityTypeFilter() const { return m_securityTypeFilter; }
    void setSecurityTypeFilter(qint32 type) { m_securityTypeFilter = type; }
    QString tableTitle() const;
    void setTableTitle(const QString &title) { m_tableTitle = title; }

    // Read once and kept until invalidation.
    QList<QVTPrimaryAccount *> sourceAccounts();
    mirvo::Calendar calendar() const;
    QVTCurrency *currency() const;
    QDateTime reportStartDate() const;
    QDateTime reportEndDate() const;
    QDateTime displayEndDate() const;
    QVTAccountsPackage *accountsPackage() const;

    // An unset optional is not the same as an empty list, so test has_value() before reading rows.
    // The result is a reference to the member: copy it if it must survive an invalidation.
    const std::optional<QList<QVTReportSecurityInfo>> &securities() const { return m_securities; }
    const std::optional<QDateTime> &previousDate() const { return m_previousDate; }
    const QVTMissingExchangeRates &missingRates() const { return m_missingRates; }
    // The lines of the two subtitles.
    QString gainPhrase() const;
    QString changePhrase() const;
    QString priceText(const QVTReportSecurityInfo &info) const;
    // The latest price date before the end of the day before the display
    // end; none without one.
    std::optional<QDateTime> previousDateForRecentChangeCalculationForSecurity(const QVTSecurity *security) const;

    // --- coordinator
    bool reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                  const QString &reportId) override;
    // The counterpart of the load. Whatever is cached between loads, such as the source accounts,
    // has to be dropped here, or the next load would work with old values.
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
    // Each respondsTo function answers for the optional callback declared right after it. Change
    // the two together: with false here, the override below could stand unused.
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
    // Column and row are those of the table, so subtotal and total rows count too. A row number is
    // not an index into the holdings alone.
    void reportTableDidClickOnActiveColumn(QVTReportTable &table, quint64 column, quint64 row, QObject *view) override;

    // --- the detail page of a holding
    QVTPrimaryAccount *securityDetailReportPrimaryAccountForId(QVTReportAsker report, const QString &accountID) override;
    // The detail page is given the report's own start and end, not the display end, so its figures
    // cover the same period as the row that was clicked.
    QDateTime startDateForSecurityDetail(QVTReportAsker report) override { Q_UNUSED(report); return reportStartDate(); }
    QDateTime endDateForSecurityDetail(QVTReportAsker report) override { Q_UNUSED(report); return reportEndDate(); }
    mirvo::Calendar calendarForSecurityDetail(QVTReportAsker report) override { Q_UNUSED(report); return calendar(); }
    QVTCurrency *currencyForSecurityDetail(QVTReportAsker report) override { Q_UNUSED(report); return currency(); }

private:
    // Worked example: with a display end on 28 June this is 27 June, and the recent change is
    // measured from the latest price dated before the end of the 27th. If the last quote before
    // then was on the 25th, the 25th is used.
    QDateTime dayBeforeDisplayEndDate() const;
    void processAccountSnapShot(QVTPrimaryAccount *account);
    QList<QVTReportSecurityInfo> securityInfosForAccount(QVTPrimaryAccount *account);
    // Belongs after the last account, since rows added later would stand below the total and be
    // missing from it.
    void appendGrandTotal();
    // The row is unsigned, so compare it with the row count before any subtraction: 0 - 1 wraps to
    // 18446744073709551615 instead of going negative.
    const QVTReportSecurityInfo *rowAt(quint64 row) const;
    const QVTReportSecurityInfo *grandTotal() const;

    QVTSecurityReportTableDataSource *m_dataSource = nullptr;
    bool m_restrictToActiveSecurities = true;
    qint32 m_securityRiskFilter = 0;
    qint32 m_securityTypeFilter = 0;
    QString m_tableTitle;
    // Unset means not read yet, while an empty list is a valid answer that need not be read again.
    // The list holds plain pointers and does not keep the accounts alive.
    std::optional<QList<QVTPrimaryAccount *>> m_sourceAccounts;
    std::optional<QList<QVTReportSecurityInfo>> m_securities;
    std::optional<QDateTime> m_previousDate;
    QVTMissingExchangeRates m_missingRates;
    // Declared last, so it is destroyed first, while the lists and rates above still exist.
    QVTReportPassRun m_run;
};
