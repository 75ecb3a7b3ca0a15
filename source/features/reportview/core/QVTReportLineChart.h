#pragma once

#include "QVTAttributedString.h"
#include "QVTReportAxis.h"
#include "QVTReportHorizontalAxisLabelPrimitive.h"
#include "QVTReportLegendPrimitive.h"
#include "QVTReportLineChartDataSource.h"
#include "QVTReportObject.h"

#include <memory>
#include <optional>

class QVTReportStyle;

// The report object of one or more lines over a common run of points, each
// point a low, a high and a closing value, with an indicator the user drags
// along the points. It asks its data source, which it does not own, for
// everything it shows, and fits on a page whole or not at all.
class QVTReportLineChart : public QVTReportObject
{
public:
    // What the chart asks of its axis.
    static constexpr quint64 kRequestedStepCount = 6;
    // The plot's room; the title takes its height out of it.
    static constexpr double kPlotHeight = 300;

    explicit QVTReportLineChart(QString objectId);
    ~QVTReportLineChart() override;

    QVTReportLineChartDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(QVTReportLineChartDataSource *dataSource) { m_dataSource = dataSource; }

    bool hasLegend() const { return m_hasLegend; }
    void setHasLegend(bool hasLegend);

    // The data source's answers; a chart without a source has no data.
    QString title();
    quint64 lineCount();
    quint64 pointCount();
    std::optional<QVTReportLineChartValue> lineChartValue(quint64 line, quint64 point);
    QVTReportAxis axisWithRequestedStepCount(quint64 stepCount);
    QString titleForLine(quint64 line);
    QColor colorForLine(quint64 line);
    QStringList detailsForLine(quint64 line, quint64 point, quint64 count);
    QList<quint64> horizontalAxisLabelPoints();
    QString horizontalAxisLabelForPoint(quint64 point);

    // The optional answers, with the chart's own where the source has none.
    QString labelForYAxisStep(quint64 step, double value);
    bool respondsToActiveDetails() const;
    void didClickOnDetailsForLine(quint64 line, quint64 point, QObject *view);
    void setLastDetailPoint(quint64 point);
    quint64 initialDetailPoint();
    QVTReportPointRange indicatorEffectiveRangeForRange(QVTReportPointRange range);
    // The text of the indicator's title box: the label of the range's first point.
    QString indicatorValueForPointRange(QVTReportPointRange range);

    // Asked of the data source once, kept until the layout is invalidated.
    const QVTReportAxis &axis();
    // Built on first use and kept for the chart's life.
    QVTReportHorizontalAxisLabelPrimitive &horizontalAxisLabel();
    // Built once while the chart has a legend; none without.
    QVTReportLegendPrimitive *legend();

    // The coordinator's style, or a default one before it gives one.
    const QVTReportStyle &style() const;
    QVTAttributedString attributedStringForYAxisLabel(const QString &text) const;
    // The strip left of the plot that the widest value label needs, with 5 to spare.
    double yAxisLabelWidth();

    std::shared_ptr<QVTReportLayoutInfo> layoutInfoForSize(QSizeF size, qreal slopHeight) override;
    // Draws the whole chart at the size of the piece, the indicator at the
    // source's initial point, as printing and PDF show it.
    void drawLayoutInfo(QPainter &painter, const QVTReportLayoutInfo &info) const override;
    void invalidateLayout() override;
    // The chart is one piece: once it is on a page nothing is left to lay out.
    void placeLayoutInfo(QVTReportLayoutInfo &) override { setHasUnlaydoutData(false); }

private:
    QVTReportLineChartDataSource *m_dataSource = nullptr;
    bool m_hasLegend = true;
    std::optional<QVTReportAxis> m_axis;
    std::optional<QVTReportHorizontalAxisLabelPrimitive> m_horizontalAxisLabel;
    std::optional<QVTReportLegendPrimitive> m_legend;
    mutable std::shared_ptr<QVTReportStyle> m_defaultStyle;
};
