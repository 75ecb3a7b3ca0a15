#pragma once

#include "QVTReportObject.h"
#include "QVTReportLegendPrimitive.h"
#include "QVTReportPieChartDataSource.h"
#include "QVTReportTitlePrimitive.h"

#include <QList>

#include <optional>

class QVTReportStyle;

// The report object of the slices of a total, with a title and a
// legend. It asks its data source, which it does not
// own, for everything it shows. One piece: the pie above its title and
// legend, or beside them when the region lays out horizontally and is
// wide enough.
class QVTReportPieChart : public QVTReportObject
{
public:
    static constexpr qreal kDefaultDiameter = 180;

    explicit QVTReportPieChart(QString objectId);
    ~QVTReportPieChart() override;

    QVTReportPieChartDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(QVTReportPieChartDataSource *dataSource) { m_dataSource = dataSource; }

    // A new title and legend on every call, dressed by the style.
    QVTReportTitlePrimitive title();
    QVTReportLegendPrimitive legend();
    // Asked once and kept for the chart's life.
    const QString &noDataString();
    const QList<double> &sliceValues();
    QColor colorForSliceIndex(quint64 slice);

    // The region's expanse when above 1, else 180; never wider than given.
    qreal chartDiameterForWidth(qreal width) const;

    bool respondsToActiveSlices() const;
    void didClickOnActiveSliceIndex(quint64 slice, QObject *view);
    QSet<quint64> activeSlicesForIndexes(const QSet<quint64> &indexes);

    // The style of the report, or a plain one for a chart outside a report.
    const QVTReportStyle &style() const;

    std::shared_ptr<QVTReportLayoutInfo> layoutInfoForSize(QSizeF size, qreal slopHeight) override;
    void drawLayoutInfo(QPainter &painter, const QVTReportLayoutInfo &info) const override;

private:
    QVTReportPieChartDataSource *m_dataSource = nullptr;
    std::optional<QString> m_noDataString;
    std::optional<QList<double>> m_sliceValues;
};
