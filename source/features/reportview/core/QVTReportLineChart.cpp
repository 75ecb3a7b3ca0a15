/*
 * Answers what a line chart shows by asking its data source, with a fallback when there is none,
 * and builds axis, point labels and legend from those answers on first use. Layout adds the legend
 * and label heights to a fixed plot height and returns one piece of that height or nothing;
 * drawing builds a geometry for the piece's size and hands it to the painter. The cached parts
 * live differently: invalidating the layout drops the axis, switching the legend off drops the
 * legend, and the labels stay. The data source must be in place before they are first asked for,
 * because fallback answers are cached too.
 */
#include "QVTReportLineChart.h"

#include "QVTReportLineChartGeometry.h"
#include "QVTReportLineChartIndicator.h"
#include "QVTReportLineChartPainter.h"
#include "QVTReportStyle+Primitives.h"
#include "QVTReportStyle.h"
#include "QVTWrappedAttributedString.h"

#include <QPainter>

QVTReportLineChart::QVTReportLineChart(QString objectId) : QVTReportObject(std::move(objectId)) {}

QVTReportLineChart::~QVTReportLineChart() = default;

// Switching the legend off discards the built one, so switching it on again reads titles and
// colours from the data source afresh.
void QVTReportLineChart::setHasLegend(bool hasLegend)
{
    m_hasLegend = hasLegend;
    if (!hasLegend)
        m_legend.reset();
}

QString QVTReportLineChart::title()
{
    return m_dataSource ? m_dataSource->reportLineChartTitle(*this) : QString();
}

quint64 QVTReportLineChart::lineCount()
{
    return m_dataSource ? m_dataSource->reportLineChartLineCount(*this) : 0;
}

quint64 QVTReportLineChart::pointCount()
{
    return m_dataSource ? m_dataSource->reportLineChartPointCount(*this) : 0;
}

std::optional<QVTReportLineChartValue> QVTReportLineChart::lineChartValue(quint64 line, quint64 point)
{
    return m_dataSource ? m_dataSource->reportLineChartValueForLine(*this, line, point) : std::nullopt;
}

QVTReportAxis QVTReportLineChart::axisWithRequestedStepCount(quint64 stepCount)
{
    return m_dataSource ? m_dataSource->reportLineChartAxisWithRequestedStepCount(*this, stepCount)
                        : QVTReportAxis(0, 0, stepCount);
}

QString QVTReportLineChart::titleForLine(quint64 line)
{
    return m_dataSource ? m_dataSource->reportLineChartLegendTitleForLine(*this, line) : QString();
}

QColor QVTReportLineChart::colorForLine(quint64 line)
{
    return m_dataSource ? m_dataSource->reportLineChartColorForLine(*this, line) : QColor(Qt::black);
}

QStringList QVTReportLineChart::detailsForLine(quint64 line, quint64 point, quint64 count)
{
    return m_dataSource ? m_dataSource->reportLineChartDetailsForLine(*this, line, point, count) : QStringList();
}

QList<quint64> QVTReportLineChart::horizontalAxisLabelPoints()
{
    return m_dataSource ? m_dataSource->horizontalAxisLabelPointsForReportLineChart(*this) : QList<quint64>();
}

QString QVTReportLineChart::horizontalAxisLabelForPoint(quint64 point)
{
    return m_dataSource ? m_dataSource->reportLineChartHorizontalAxisLabelForPoint(*this, point) : QString();
}

QString QVTReportLineChart::labelForYAxisStep(quint64 step, double value)
{
    if (m_dataSource && m_dataSource->respondsToLabelForYAxisStep())
        return m_dataSource->reportLineChartLabelForYAxisStep(*this, step, value);
    // "%g" keeps six significant digits and drops trailing zeros: 2.50 reads 2.5, and 1234567
    // reads 1.23457e+06.
    return QString::asprintf("%g", value);
}

bool QVTReportLineChart::respondsToActiveDetails() const
{
    return m_dataSource && m_dataSource->respondsToDidClickOnDetailsForLine();
}

void QVTReportLineChart::didClickOnDetailsForLine(quint64 line, quint64 point, QObject *view)
{
    // False without a data source as well, so the pointer needs no check of its own here.
    if (respondsToActiveDetails())
        m_dataSource->reportLineChartDidClickOnDetailsForLine(*this, line, point, view);
}

void QVTReportLineChart::setLastDetailPoint(quint64 point)
{
    if (m_dataSource && m_dataSource->respondsToSetLastDetailPoint())
        m_dataSource->reportLineChartSetLastDetailPoint(*this, point);
}

quint64 QVTReportLineChart::initialDetailPoint()
{
    if (m_dataSource && m_dataSource->respondsToInitialDetailPoint())
        return m_dataSource->initialDetailPointForReportLineChart(*this);
    // The geometry turns this into an x of -1, which the indicator treats as having no place.
    return QVTReportNotFound;
}

QVTReportPointRange QVTReportLineChart::indicatorEffectiveRangeForRange(QVTReportPointRange range)
{
    if (m_dataSource && m_dataSource->respondsToIndicatorEffectiveRangeForRange())
        return m_dataSource->reportLineChartIndicatorEffectiveRangeForRange(*this, range);
    return {QVTReportNotFound, 0};
}

QString QVTReportLineChart::indicatorValueForPointRange(QVTReportPointRange range)
{
    return horizontalAxisLabelForPoint(range.location);
}

// The reference points into the cache and is dead after invalidateLayout(); copy the axis to keep
// it longer, as the geometry does.
const QVTReportAxis &QVTReportLineChart::axis()
{
    if (!m_axis)
        m_axis = axisWithRequestedStepCount(kRequestedStepCount);
    return *m_axis;
}

QVTReportHorizontalAxisLabelPrimitive &QVTReportLineChart::horizontalAxisLabel()
{
    if (m_horizontalAxisLabel)
        return *m_horizontalAxisLabel;
    // Created before the points are counted, so a chart without points keeps an empty set of
    // labels instead of asking again on each call.
    m_horizontalAxisLabel.emplace();
    const QVTReportStyle &s = style();
    m_horizontalAxisLabel->setLabelFont(s.reportChartAxisFontForSize(s.reportChartAxisFontNormalSize()));
    const quint64 points = pointCount();
    // Without points a label has no place on the axis.
    if (points == 0)
        return *m_horizontalAxisLabel;
    for (const quint64 point : horizontalAxisLabelPoints()) {
        const QString text = horizontalAxisLabelForPoint(point);
        // Only a null text is skipped; an empty one that is not null still becomes a label. The
        // position is a fraction of the point count, as in the geometry's xLocationForPoint():
        // point 5 of 20 lies at 0.25 of the plot's width.
        if (!text.isNull())
            m_horizontalAxisLabel->addLabel(text, double(point) / double(points));
    }
    return *m_horizontalAxisLabel;
}

QVTReportLegendPrimitive *QVTReportLineChart::legend()
{
    if (!m_hasLegend) {
        m_legend.reset();
        return nullptr;
    }
    if (!m_legend) {
        m_legend = newLegendPrimitive(style());
        QStringList titles;
        QList<QColor> colors;
        const quint64 lines = lineCount();
        // Title and colour are appended together in line order, so both lists have one entry per
        // line and the same index means the same line.
        for (quint64 line = 0; line < lines; ++line) {
            titles.append(titleForLine(line));
            colors.append(colorForLine(line));
        }
        m_legend->setLegendStrings(titles);
        m_legend->setLegendSwatchColors(colors);
    }
    return &*m_legend;
}

const QVTReportStyle &QVTReportLineChart::style() const
{
    // Checked on each call, so a style given later replaces the default one even after that has
    // been made.
    if (reportStyle())
        return *reportStyle();
    if (!m_defaultStyle)
        m_defaultStyle = std::make_shared<QVTReportStyle>();
    return *m_defaultStyle;
}

QVTAttributedString QVTReportLineChart::attributedStringForYAxisLabel(const QString &text) const
{
    return style().reportChartAxisAttribedStringFromString(text, QVTTextAlignment::Right);
}

double QVTReportLineChart::yAxisLabelWidth()
{
    const QVTReportAxis &valueAxis = axis();
    double widest = 0;
    // The end is included because n steps have n + 1 marks: 6 steps give 7 labels to measure.
    for (std::size_t step = 0; step <= valueAxis.stepCount(); ++step) {
        const QVTWrappedAttributedString label(
            attributedStringForYAxisLabel(labelForYAxisStep(step, valueAxis.valueForStepIndex(step))), 0);
        widest = std::max(widest, label.naturalWidth() + 5);
    }
    return widest;
}

std::shared_ptr<QVTReportLayoutInfo> QVTReportLineChart::layoutInfoForSize(QSizeF size, qreal slopHeight)
{
    const double width = size.width();
    double legendHeight = 0;
    if (QVTReportLegendPrimitive *chartLegend = legend()) {
        chartLegend->layoutWithWidth(width);
        legendHeight = chartLegend->legendSize().height();
    }
    QVTReportHorizontalAxisLabelPrimitive &labels = horizontalAxisLabel();
    // The legend runs across the full width, but the point labels get only the plot's share, right
    // of the value labels.
    labels.layoutWithWidth(width - yAxisLabelWidth());
    const double needed = kPlotHeight + legendHeight + labels.axisSize().height();
    // The slop lets a piece be slightly taller than the room: with a legend of 40 and labels of 20
    // the chart needs 360, so a height of 350 passes with a slop of 10. The negated comparison
    // also refuses a height that is NaN.
    if (!(size.height() + slopHeight >= needed))
        return nullptr;
    auto info = std::make_shared<QVTReportLayoutInfo>(QSizeF(width, needed));
    info->setReportObject(this);
    return info;
}

void QVTReportLineChart::drawLayoutInfo(QPainter &painter, const QVTReportLayoutInfo &info) const
{
    // Drawing asks the data source, which is handed the chart it answers for.
    auto &chart = const_cast<QVTReportLineChart &>(*this);
    // Building the geometry also fits the chart's shared legend and labels to this width; a
    // geometry built later for another size refits them.
    const QVTReportLineChartGeometry geometry(chart, info.size());
    QVTReportLineChartIndicator indicator;
    QVTReportLineChartPainter::draw(painter, chart, geometry, &indicator);
}

void QVTReportLineChart::invalidateLayout()
{
    // The labels and the legend keep their contents and are only refitted to a width at the next
    // layout.
    m_axis.reset();
    QVTReportObject::invalidateLayout();
}
