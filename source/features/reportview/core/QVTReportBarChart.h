#pragma once

#include "QVTReportObject.h"
#include "QVTReportBarChartDataSource.h"
#include "QVTReportLegendPrimitive.h"

#include <optional>

class QVTReportStyle;

// The report object of stacked bars of several series, one bar a
// group, over a value axis. It asks its data source, which it does not
// own, for everything it shows, and is never split over pages.
class QVTReportBarChart : public QVTReportObject
{
public:
    // The chart's only height, whatever a region offers.
    static constexpr qreal kPieceHeight = 200;
    static constexpr quint64 kRequestedStepCount = 6;

    explicit QVTReportBarChart(QString objectId);
    ~QVTReportBarChart() override;

    QVTReportBarChartDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(QVTReportBarChartDataSource *dataSource) { m_dataSource = dataSource; }

    bool hasLegend() const { return m_hasLegend; }
    void setHasLegend(bool hasLegend) { m_hasLegend = hasLegend; }

    // Asked of the data source on first use and kept until the layout is
    // invalidated. Without a data source: an axis of zeros.
    const QVTReportAxis &axis();

    QString title();
    quint64 itemCount();
    quint64 groupCount();
    double valueForItem(quint64 item, quint64 group);
    QColor colorForItem(quint64 item);
    QString lableForGroup(quint64 group);
    // The data source's label, or the value written with "%g".
    QString labelForYAxisStep(quint64 step, double value);
    // None when the legend is switched off.
    std::optional<QVTReportLegendPrimitive> legend();

    bool respondsToActiveBars() const;
    void didClickOnActiveGroup(quint64 group, quint64 item, QObject *view);
    // 0 nothing, 1 the segment, 2 the whole bar, 3 the item in every group.
    int selectionTypeForItem(quint64 item, quint64 group);

    // The style of the report, or a plain one for a chart outside a report.
    const QVTReportStyle &style() const;

    // A piece W x 200 when the height offered and the slop together reach
    // 200; the chart is then laid out until the piece is given back.
    std::shared_ptr<QVTReportLayoutInfo> layoutInfoForSize(QSizeF size, qreal slopHeight) override;
    void drawLayoutInfo(QPainter &painter, const QVTReportLayoutInfo &info) const override;
    void invalidateLayout() override;

private:
    QVTReportBarChartDataSource *m_dataSource = nullptr;
    bool m_hasLegend = true;
    std::optional<QVTReportAxis> m_axis;
};
