#pragma once

#include "QVTLineItemTableDataSource.h"
#include "QVTNetWorthSummaryInfo.h"
#include "QVTReportBarChartDataSource.h"
#include "QVTReportCoordinatorDataSource.h"
#include "QVTReportPassRun.h"
#include "QVTReportPieChartDataSource.h"
#include "QVTReportTableDataSource.h"

#include "reports/QVTReportDataSources.h"
#include "reports/QVTReportUtilities.h"

#include <QDateTime>
#include <QList>

#include <memory>
#include <optional>
#include <vector>

class QVTAccountsPackage;
class QVTNetWorthReportSubreportData;
class QVTReportStyle;

// The figures of the net worth report: the cash and security assets and
// liabilities of every interval of the period, the balance sheet at its end
// grouped by currency, the assets and liabilities by account type, and the
// texts that comment on the trend. It fills every region of the report and
// of the net worth parts that other reports embed, and drills down into an
// interval, an account type or an account's transactions.
//
// It loads one account per turn of the event loop. The balance sheet, the
// pies and the currency count are computed on first use after a load and
// kept until invalidation.
class QVTNetWorthReportData : public QVTReportCoordinatorDataSource,
                              public QVTNetWorthReportDataSource,
                              public QVTLineItemTableDataSource,
                              public QVTReportTableDataSource,
                              public QVTReportBarChartDataSource,
                              public QVTReportPieChartDataSource
{
public:
    QVTNetWorthReportData();
    ~QVTNetWorthReportData() override;
    QVTNetWorthReportData(const QVTNetWorthReportData &) = delete;
    QVTNetWorthReportData &operator=(const QVTNetWorthReportData &) = delete;

    QVTNetWorthReportDataSource *dataSource() const { return m_dataSource; }
    // Not owned.
    void setDataSource(QVTNetWorthReportDataSource *dataSource) { m_dataSource = dataSource; }
    qint64 recentChangeIntervalCount() const { return m_recentChangeIntervalCount; }
    void setRecentChangeIntervalCount(qint64 count) { m_recentChangeIntervalCount = count; }
    // Titles a container gives the embedded chart and table; null: the defaults.
    QString barChartTitle() const { return m_barChartTitle; }
    void setBarChartTitle(const QString &title) { m_barChartTitle = title; }
    QString tableTitle() const { return m_tableTitle; }
    void setTableTitle(const QString &title) { m_tableTitle = title; }

    // The parameters, asked of the data source every time.
    QList<QVTPrimaryAccount *> sourceAccounts() const;
    mirvo::Calendar calendar() const;
    QVTCurrency *currency() const;
    QDateTime reportStartDate() const;
    QDateTime reportEndDate() const;
    QVTAccountsPackage *accountsPackage() const;

    // The intervals of the period.
    QVTReportIntervalDivision bestInterval() const;
    QVTFCalendarIntervalType bestIntervalType() const { return bestInterval().type; }
    quint64 bestIntervalCount() const { return bestInterval().count; }
    QDateTime dateForIntervalIndex(qint64 index, qint32 roundDirection) const;
    QString calendarUnitName(bool capitalize, qint64 unitCount) const;
    // The last second of the period, for showing it.
    QDateTime displayEndDate() const;

    // The interval series, element i the sums at the date of interval i.
    const std::vector<mirvo::Decimal> &cashAssets() const { return m_cashAssets; }
    const std::vector<mirvo::Decimal> &cashLiabilities() const { return m_cashLiabilities; }
    const std::vector<mirvo::Decimal> &securityAssets() const { return m_securityAssets; }
    const std::vector<mirvo::Decimal> &securityLiabilities() const { return m_securityLiabilities; }
    const std::vector<QDateTime> &balanceDates() const { return m_balanceDates; }
    // The four sums at the start date; absent before the first account.
    const std::optional<mirvo::Decimal> &startCashAssetsBalance() const { return m_startCashAssets; }
    const std::optional<mirvo::Decimal> &startCashLiabilitiesBalance() const { return m_startCashLiabilities; }
    const std::optional<mirvo::Decimal> &startSecurityAssetsBalance() const { return m_startSecurityAssets; }
    const std::optional<mirvo::Decimal> &startSecurityLiabilitiesBalance() const { return m_startSecurityLiabilities; }
    bool hasResults() const { return m_run.hasResults(); }

    double beginningNetWorth() const;
    double endingNetWorth() const;
    // The net worth `recentChangeIntervalCount` intervals before the last; 0
    // when the series is not that long.
    double recentIntervalNetWorth() const;
    bool isMultiCurrency();

    const QList<QVTNetWorthSummaryInfo> &netWorthSummaryInfos();
    const QList<QVTNetWorthSummaryInfo> &assetsByAccountTypeSummaryInfos();
    const QList<QVTNetWorthSummaryInfo> &liabilitiesByAccountTypeSummaryInfos();
    QList<QVTNetWorthSummaryInfo> cashAssetSummaryInfosForCurrency(QVTCurrency *currency, const QDateTime &date);
    QList<QVTNetWorthSummaryInfo> securityAssetSummaryInfosForCurrency(QVTCurrency *currency, const QDateTime &date);
    QList<QVTNetWorthSummaryInfo> cashLiabilitySummaryInfosForCurrency(QVTCurrency *currency, const QDateTime &date);
    QList<QVTNetWorthSummaryInfo> securityLiabilitySummaryInfosForCurrency(QVTCurrency *currency,
                                                                           const QDateTime &date);
    std::optional<QVTNetWorthSummaryInfo> summaryInfoForAccountType(qint32 type, const QDateTime &date,
                                                                    bool includeInvestments);

    // The texts of the report.
    QString netWorthReportDescription() const;
    QString netWorthText() const;

    // Log lines of missing exchange rates, newest last.
    const QStringList &log() const { return m_log; }
    // The currency pairs the loaded figures converted without a rate.
    const QVTMissingExchangeRates &missingRates() const { return m_missingRates; }

    // The drill-downs of a click, made and pushed onto the clicked object's
    // coordinator; also what the clicks of the charts and the table do.
    void drillDownToInterval(QVTReportCoordinator &coordinator, quint64 intervalIndex);
    void drillDownToAccountType(QVTReportCoordinator &coordinator, qint32 accountType);
    void drillDownToAccount(QVTReportCoordinator &coordinator, QVTPrimaryAccount *account);

    // --- the coordinator
    bool reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                  const QString &reportId) override;
    // Its drill-downs keep ids and ask it again at each load.
    bool reportCoordinatorDataOutlivesItsDocumentCopy() const override { return true; }
    void reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                        const QString &reportId) override;
    std::shared_ptr<QVTReportObject> reportCoordinatorNewReportObjectForId(QVTReportCoordinator &coordinator,
                                                                           const QString &objectId) override;
    bool respondsToHeaderForPageNumber() const override { return true; }
    std::optional<QVTAttributedString> reportCoordinatorHeaderForPageNumber(QVTReportCoordinator &coordinator,
                                                                             qsizetype pageNumber,
                                                                             qsizetype lastPageNumber) override;

    // --- the parameters of its own drill-downs
    QList<QVTPrimaryAccount *> sourceAccountsForNetWorthReport(QVTReportAsker report) override;
    mirvo::Calendar calendarForNetWorthReport(QVTReportAsker report) override;
    QVTCurrency *currencyForNetWorthReport(QVTReportAsker report) override;
    QDateTime endDateForNetWorthReport(QVTReportAsker report) override;
    QDateTime startDateForNetWorthReport(QVTReportAsker report) override;
    QList<QVTLineItem *> lineItemsForLineItemTable(QVTLineItemTableData &table) override;

    // --- the balance sheet
    QString titleForReportTable(QVTReportTable &table) override;
    quint64 numberOfRowsInReportTable(QVTReportTable &table) override;
    quint64 numberOfColumnsInReportTable(QVTReportTable &table) override;
    double reportTableWidthOfColumn(QVTReportTable &table, quint64 column, double tableWidth) override;
    QString reportTableValueForColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    QString reportTableHeaderValueForColumn(QVTReportTable &table, quint64 column) override;
    QColor reportTableCellBackgroundColorForColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    QVTTextAlignment reportTableCellAlignmentForColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    bool respondsToColumnExtentOfColumn() const override { return true; }
    bool respondsToIndentationForColumn() const override { return true; }
    double reportTableIndentationForColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    bool respondsToLineThicknessForRow() const override { return true; }
    double reportTableLineThicknessForRow(QVTReportTable &table, quint64 row) override;
    bool respondsToLineThicknessForColumn() const override { return true; }
    double reportTableLineThicknessForColumn(QVTReportTable &table, quint64 column) override;
    bool respondsToActiveCellRangeForProposedRange() const override { return true; }
    QVTReportTableCellRange reportTableActiveCellRangeForProposedRange(QVTReportTable &table,
                                                                       const QVTReportTableCellRange &proposed) override;
    bool respondsToDidClickOnActiveColumn() const override { return true; }
    void reportTableDidClickOnActiveColumn(QVTReportTable &table, quint64 column, quint64 row, QObject *view) override;
    bool respondsToRegionBreakRowForRowIndex() const override { return true; }
    quint64 reportTableRegionBreakRowForRowIndex(QVTReportTable &table, quint64 rowIndex, quint64 count) override;
    bool respondsToColumnExtentOfHeaderColumn() const override { return true; }
    bool respondsToAddDataToPasteboard() const override { return true; }
    std::optional<QString> reportTableAddDataToPasteboard(QVTReportTable &table) override;
    // The balance sheet as tab-separated text.
    QString balanceSheetCopyText();

    // --- the bar chart of the intervals
    QString reportBarChartTitle(QVTReportBarChart &chart) override;
    quint64 reportBarChartItemCount(QVTReportBarChart &chart) override;
    quint64 reportBarChartGroupCount(QVTReportBarChart &chart) override;
    double reportBarChartValueForItem(QVTReportBarChart &chart, quint64 item, quint64 group) override;
    QVTReportAxis reportBarChartAxisWithRequestedStepCount(QVTReportBarChart &chart, quint64 stepCount) override;
    QString reportBarChartLegendTitleForItem(QVTReportBarChart &chart, quint64 item) override;
    QString reportBarChartLabelForGroup(QVTReportBarChart &chart, quint64 group) override;
    QColor reportBarChartColorForItem(QVTReportBarChart &chart, quint64 item) override;
    bool respondsToLabelForYAxisStep() const override { return true; }
    QString reportBarChartLabelForYAxisStep(QVTReportBarChart &chart, quint64 step, double value) override;
    bool respondsToDidClickOnActiveGroup() const override { return true; }
    void reportBarChartDidClickOnActiveGroup(QVTReportBarChart &chart, quint64 group, quint64 item,
                                             QObject *view) override;
    bool respondsToSelectionTypeForItem() const override { return true; }
    int reportBarChartSelectionTypeForItem(QVTReportBarChart &chart, quint64 item, quint64 group) override;
    // The label of group g without a chart to ask.
    QString labelForGroup(quint64 group) const;

    // --- the pies by account type
    QString reportPieChartTitle(QVTReportPieChart &chart) override;
    quint64 reportPieChartSliceCount(QVTReportPieChart &chart) override;
    double reportPieChartValueForSliceIndex(QVTReportPieChart &chart, quint64 slice) override;
    QColor reportPieChartColorForSliceIndex(QVTReportPieChart &chart, quint64 slice) override;
    QString reportPieChartLegendForSliceIndex(QVTReportPieChart &chart, quint64 slice) override;
    QString reportPieChartNoDataString(QVTReportPieChart &chart) override;
    bool respondsToDidClickOnActiveSliceIndex() const override { return true; }
    void reportPieChartDidClickOnActiveSliceIndex(QVTReportPieChart &chart, quint64 slice, QObject *view) override;

    static constexpr auto kAssetsPieId = "net_worth_assets_pie_chart";
    static constexpr auto kLiabilitiesPieId = "net_worth_liabilities_pie_chart";

protected:
    // The address a sub-data object passes as the asker of its parameters.
    QVTReportAsker asker() const { return static_cast<const QVTNetWorthReportData *>(this); }

private:
    void processAccountSnapShot(QVTAccount *account);
    void dropResults();
    // The rate from the account's currency into the report currency; a
    // missing one is 1, after the log line `missingLine` (its %@ filled with
    // the two codes when it has them), its pair then kept in `missing`.
    mirvo::Decimal rateForAccount(const QVTPrimaryAccount &account, const char *missingLine,
                                  QVTMissingExchangeRates *missing);
    QString money(double value) const;
    // A figure of the texts, marked when the loaded figures rest on a missing rate.
    QString markedMoney(double value) const;
    QString formattedInReportCurrency(const mirvo::Decimal &amount) const;
    QList<QVTNetWorthSummaryInfo> groupSummaryInfos(QVTCurrency *currency, const QDateTime &date, int group);
    void refreshNetWorthSummaryInfosForDate(const QDateTime &date);
    QList<QVTNetWorthSummaryInfo> accountTypeSummaryInfos(bool assets);
    bool isLiabilitiesPie(const QVTReportPieChart &chart) const;
    const QList<QVTNetWorthSummaryInfo> &slicesOf(const QVTReportPieChart &chart);
    // The sub-data object that asks, among those this object made; null,
    // after an assertion report, for any other asker.
    QVTNetWorthReportSubreportData *subreportForAsker(QVTReportAsker report);

    QVTNetWorthReportDataSource *m_dataSource = nullptr;
    qint64 m_recentChangeIntervalCount = 3;
    QString m_barChartTitle;
    QString m_tableTitle;

    std::vector<mirvo::Decimal> m_cashAssets;
    std::vector<mirvo::Decimal> m_cashLiabilities;
    std::vector<mirvo::Decimal> m_securityAssets;
    std::vector<mirvo::Decimal> m_securityLiabilities;
    std::vector<QDateTime> m_balanceDates;
    bool m_madeSeries = false; // the results marker
    std::optional<mirvo::Decimal> m_startCashAssets;
    std::optional<mirvo::Decimal> m_startCashLiabilities;
    std::optional<mirvo::Decimal> m_startSecurityAssets;
    std::optional<mirvo::Decimal> m_startSecurityLiabilities;
    std::optional<int> m_currencyCount;
    std::optional<QList<QVTNetWorthSummaryInfo>> m_netWorthSummaryInfos;
    std::optional<QList<QVTNetWorthSummaryInfo>> m_assetsByType;
    std::optional<QList<QVTNetWorthSummaryInfo>> m_liabilitiesByType;
    QStringList m_log;
    QVTMissingExchangeRates m_missingRates;
    std::vector<std::weak_ptr<QVTNetWorthReportSubreportData>> m_subreports;
    QVTReportPassRun m_run;
};
