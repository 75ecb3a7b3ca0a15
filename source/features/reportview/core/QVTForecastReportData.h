#pragma once

#include "QVTForecastedAccountInfo.h"
#include "QVTLineItemTableDataSource.h"
#include "QVTReportCoordinatorDataSource.h"
#include "QVTReportLineChartDataSource.h"
#include "QVTReportNotFound.h"
#include "QVTReportPassRun.h"
#include "QVTReportTableDataSource.h"

#include "primary/QVTMissingExchangeRates.h"

#include <QDateTime>
#include <QList>

#include <memory>
#include <optional>

class QVTAccountsPackage;
class QVTCurrency;
class QVTForecastReportDataDataSource;
class QVTPrimaryAccount;

namespace mirvo {
class Calendar;
}

// The daily balance forecast: each source account's balance day by day over
// the range (the report view posts the due schedules into its scratch pad
// first, so they count as line items), as one chart line per account with
// a detail indicator, and a summary of each account's start, low, high and
// end balance. A click on a chart point lists that day's stretch of the
// account's transactions, a click on a summary row the whole range.
//
// It loads one account per turn of the event loop, the first of the list
// first.
class QVTForecastReportData : public QVTReportCoordinatorDataSource,
                              public QVTReportLineChartDataSource,
                              public QVTReportTableDataSource,
                              public QVTLineItemTableDataSource,
                              public std::enable_shared_from_this<QVTForecastReportData>
{
public:
    QVTForecastReportData();
    ~QVTForecastReportData() override;

    QVTForecastReportDataDataSource *dataSource() const { return m_dataSource; }
    // Not owned.
    void setDataSource(QVTForecastReportDataDataSource *dataSource) { m_dataSource = dataSource; }
    // The forecast lines go with the data and name their accounts by
    // unique id, as the drill-downs do.
    bool reportCoordinatorDataOutlivesItsDocumentCopy() const override { return true; }

    // In the order of the source accounts; empty before a load.
    const QList<QVTForecastedAccountInfo> &forecastedAccountInfos() const { return m_accountInfos; }
    const QList<QVTForecastedAccountSummaryInfo> &forecastedAccountSummaryInfos() const { return m_summaryInfos; }
    // The end of every day of the range.
    const QList<QDateTime> &allDates() const { return m_allDates; }
    // The point the user last looked at; not found until known. Kept over
    // reloads so that the indicator stays where it was put.
    quint64 detailPoint() const { return m_detailPoint; }
    const QVTMissingExchangeRates &missingExchangeRates() const { return m_missingRates; }

    // The days of one account, and its summary appended.
    QList<std::optional<QVTBalanceInfo>> balanceInfosForAccount(QVTPrimaryAccount *account);

    // Report engine.
    bool reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                  const QString &reportId) override;
    void reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                        const QString &reportId) override;
    std::shared_ptr<QVTReportObject> reportCoordinatorNewReportObjectForId(QVTReportCoordinator &coordinator,
                                                                           const QString &objectId) override;

    // Line chart.
    QString reportLineChartTitle(QVTReportLineChart &chart) override;
    quint64 reportLineChartLineCount(QVTReportLineChart &chart) override;
    quint64 reportLineChartPointCount(QVTReportLineChart &chart) override;
    std::optional<QVTReportLineChartValue> reportLineChartValueForLine(QVTReportLineChart &chart, quint64 line,
                                                                       quint64 point) override;
    QVTReportAxis reportLineChartAxisWithRequestedStepCount(QVTReportLineChart &chart, quint64 stepCount) override;
    QString reportLineChartLegendTitleForLine(QVTReportLineChart &chart, quint64 line) override;
    QColor reportLineChartColorForLine(QVTReportLineChart &chart, quint64 line) override;
    QStringList reportLineChartDetailsForLine(QVTReportLineChart &chart, quint64 line, quint64 point,
                                              quint64 count) override;
    QList<quint64> horizontalAxisLabelPointsForReportLineChart(QVTReportLineChart &chart) override;
    QString reportLineChartHorizontalAxisLabelForPoint(QVTReportLineChart &chart, quint64 point) override;
    bool respondsToLabelForYAxisStep() const override { return true; }
    QString reportLineChartLabelForYAxisStep(QVTReportLineChart &chart, quint64 step, double value) override;
    bool respondsToDidClickOnDetailsForLine() const override { return true; }
    void reportLineChartDidClickOnDetailsForLine(QVTReportLineChart &chart, quint64 line, quint64 point,
                                                 QObject *view) override;
    bool respondsToSetLastDetailPoint() const override { return true; }
    void reportLineChartSetLastDetailPoint(QVTReportLineChart &chart, quint64 point) override;
    bool respondsToInitialDetailPoint() const override { return true; }
    quint64 initialDetailPointForReportLineChart(QVTReportLineChart &chart) override;
    bool respondsToIndicatorEffectiveRangeForRange() const override { return true; }
    QVTReportPointRange reportLineChartIndicatorEffectiveRangeForRange(QVTReportLineChart &chart,
                                                                       QVTReportPointRange range) override;

    // Summary table.
    QString titleForReportTable(QVTReportTable &table) override;
    quint64 numberOfRowsInReportTable(QVTReportTable &table) override;
    quint64 numberOfColumnsInReportTable(QVTReportTable &table) override;
    double reportTableWidthOfColumn(QVTReportTable &table, quint64 column, double tableWidth) override;
    QString reportTableValueForColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    QString reportTableHeaderValueForColumn(QVTReportTable &table, quint64 column) override;
    QColor reportTableCellBackgroundColorForColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    QVTTextAlignment reportTableCellAlignmentForColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    bool respondsToActiveCellRangeForProposedRange() const override { return true; }
    QVTReportTableCellRange reportTableActiveCellRangeForProposedRange(QVTReportTable &table,
                                                                       const QVTReportTableCellRange &proposed) override;
    bool respondsToDidClickOnActiveColumn() const override { return true; }
    void reportTableDidClickOnActiveColumn(QVTReportTable &table, quint64 column, quint64 row, QObject *view) override;

    QList<QVTLineItem *> lineItemsForLineItemTable(QVTLineItemTableData &table) override;

private:
    QList<QVTPrimaryAccount *> sourceAccounts() const;
    QVTCurrency *currency() const;
    QDateTime startDate() const;
    QDateTime endDate() const;
    QVTAccountsPackage *accountsPackage() const;
    mirvo::Calendar calendar() const;
    mirvo::Decimal rateForAccount(QVTPrimaryAccount *account);

    void processAccountSnapShot(QVTPrimaryAccount *account);
    void finishLoad();
    // The nearest day at or before `point` with a balance; none past the end.
    std::optional<quint64> activeDayAtOrBefore(const QVTForecastedAccountInfo &info, quint64 point) const;
    QString formatted(const mirvo::Decimal &amount) const;
    void pushTransactions(QVTReportCoordinator *coordinator, const QString &accountID, const QDateTime &from,
                          const QDateTime &to, qint32 displayStyle);

    QVTForecastReportDataDataSource *m_dataSource = nullptr;
    QList<QVTForecastedAccountInfo> m_accountInfos;
    QList<QVTForecastedAccountSummaryInfo> m_summaryInfos;
    QList<QDateTime> m_allDates;
    bool m_loaded = false;
    quint64 m_detailPoint = QVTReportNotFound;
    QVTMissingExchangeRates m_missingRates;
    QVTReportPassRun m_run;
};
