#pragma once

#include "QVTReportBarChartDataSource.h"

#include "calendar/Calendar.h"
#include "decimal/Decimal.h"

#include <QDateTime>

#include <vector>

class QVTCurrency;
class QVTNetWorthCalculationOperation;

// What the net-worth mini chart shows: four series (cash assets, cash
// liabilities, security assets, security liabilities), one value per month,
// oldest first, labelled by the short stand-alone name of the month each
// group ends; the axis spans the liabilities and the assets and always zero.
class QVTNetWorthChartDataSource : public QVTReportBarChartDataSource
{
public:
    std::vector<mirvo::Decimal> cashAssets;
    std::vector<mirvo::Decimal> cashLiabilities;
    std::vector<mirvo::Decimal> securityAssets;
    std::vector<mirvo::Decimal> securityLiabilities;
    quint64 intervalLength = 6;
    // The first period date of the figures; invalid before the first result.
    QDateTime startDate;
    mirvo::Calendar calendar;
    // Not owned; null: amounts as plain numbers.
    QVTCurrency *baseCurrency = nullptr;
    bool hasPackage = false;

    // The figures of a complete run, from its first period date on.
    void showRun(const QVTNetWorthCalculationOperation &run);

    // Element `group` of an item's series; 0 beyond it.
    mirvo::Decimal value(quint64 item, quint64 group) const;
    QVTReportAxis axis() const;
    QString labelForGroup(quint64 group) const;
    QString labelForYAxisValue(double value) const;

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
};
