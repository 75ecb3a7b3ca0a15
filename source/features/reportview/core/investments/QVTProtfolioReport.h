#pragma once

#include "QVTReportBarChartDataSource.h"
#include "QVTReportCoordinatorDataSource.h"
#include "QVTReportPieChartDataSource.h"
#include "QVTReportTableDataSource.h"

#include "decimal/Decimal.h"
#include "notifications/ObserverToken.h"

#include <QDateTime>
#include <QList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QVTAccountPortfolio;
class QVTPrimaryAccount;

// One display row of the overview's return table, its texts formatted.
struct QVTROIDataRow
{
    enum Type : qint32 { Heading = 0, Activity = 1, Total = 2 };
    qint32 type = Activity;
    QString date;
    QString summary;
    QString shares;
    QString cashIn;
    QString cashOut;
    QString roi;
};

// The overview page of one investment account: what it holds now (cash
// and the first five securities by name), its net asset value at the end
// of each of the last twelve months, its buys and sells since the first of
// this month a year ago, and a plain description of every lot. Amounts are
// as stored, in no report currency. "Now" comes from a clock that tests and
// the probe can set; the figures are dropped when the coordinator
// invalidates them and when the document is saved, so an edit shows.
class QVTProtfolioReport : public QVTReportCoordinatorDataSource,
                           public QVTReportTableDataSource,
                           public QVTReportPieChartDataSource,
                           public QVTReportBarChartDataSource
{
public:
    using Clock = std::function<QDateTime()>;

    explicit QVTProtfolioReport(QVTPrimaryAccount *account, Clock clock = {});
    ~QVTProtfolioReport() override;
    QVTProtfolioReport(const QVTProtfolioReport &) = delete;
    QVTProtfolioReport &operator=(const QVTProtfolioReport &) = delete;

    QVTPrimaryAccount *account() const { return m_account; }
    QDateTime now() const;

    // Loaded on first use.
    QVTAccountPortfolio &profolio();
    const QList<QVTROIDataRow> &returnOnInvestmentData();
    const std::vector<mirvo::Decimal> &cashAssets();
    const std::vector<mirvo::Decimal> &cashLiabilities();
    const std::vector<mirvo::Decimal> &securityAssets();
    const std::vector<mirvo::Decimal> &securityLiabilities();
    QString reportText();
    // Drops the portfolio and every cache.
    void dropCaches();

    // --- coordinator
    bool reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                  const QString &reportId) override;
    void reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                        const QString &reportId) override;
    std::shared_ptr<QVTReportObject> reportCoordinatorNewReportObjectForId(QVTReportCoordinator &coordinator,
                                                                           const QString &objectId) override;

    // --- pie
    QString reportPieChartTitle(QVTReportPieChart &chart) override;
    quint64 reportPieChartSliceCount(QVTReportPieChart &chart) override;
    double reportPieChartValueForSliceIndex(QVTReportPieChart &chart, quint64 slice) override;
    QColor reportPieChartColorForSliceIndex(QVTReportPieChart &chart, quint64 slice) override;
    QString reportPieChartLegendForSliceIndex(QVTReportPieChart &chart, quint64 slice) override;
    QString reportPieChartNoDataString(QVTReportPieChart &chart) override;

    // --- bar chart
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
    // The label of a group without a chart to ask.
    QString labelForGroup(quint64 group) const;

    // --- return table
    QString titleForReportTable(QVTReportTable &table) override;
    quint64 numberOfRowsInReportTable(QVTReportTable &table) override;
    quint64 numberOfColumnsInReportTable(QVTReportTable &table) override;
    double reportTableWidthOfColumn(QVTReportTable &table, quint64 column, double tableWidth) override;
    QString reportTableValueForColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    QString reportTableHeaderValueForColumn(QVTReportTable &table, quint64 column) override;
    QColor reportTableCellBackgroundColorForColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    QVTTextAlignment reportTableCellAlignmentForColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    bool respondsToColumnExtentOfColumn() const override { return true; }
    quint64 reportTableColumnExtentOfColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    bool respondsToLineThicknessForRow() const override { return true; }
    double reportTableLineThicknessForRow(QVTReportTable &table, quint64 row) override;

    // The pie's slices now: cash, then up to five securities.
    struct Slice
    {
        QString legend;
        mirvo::Decimal value;
    };
    QList<Slice> slices();

private:
    void buildMonthSeries();
    std::vector<QDateTime> monthDates() const;
    mirvo::Decimal priceOn(const class QVTSecurity *security, const QDateTime &date) const;
    QString money(const mirvo::Decimal &amount) const;

    QVTPrimaryAccount *m_account;
    Clock m_clock;
    std::unique_ptr<QVTAccountPortfolio> m_portfolio;
    std::optional<QList<QVTROIDataRow>> m_roiData;
    std::optional<std::vector<mirvo::Decimal>> m_cashAssets;
    std::vector<mirvo::Decimal> m_cashLiabilities;
    std::vector<mirvo::Decimal> m_securityAssets;
    std::vector<mirvo::Decimal> m_securityLiabilities;
    mirvo::ObserverToken m_saveObserver;
};
