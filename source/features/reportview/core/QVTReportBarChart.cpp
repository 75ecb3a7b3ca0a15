/*
 * Answers a stacked bar chart's questions by passing them to its data source, with a fallback when
 * there is none, and lays the chart out as one piece of fixed height. layoutInfoForSize builds a
 * geometry from the chart and puts it into the piece; drawLayoutInfo later paints from that piece.
 * Of the data source's answers only the axis is kept here between calls, until invalidateLayout
 * drops it.
 */
#include "QVTReportBarChart.h"

#include "QVTReportBarChartLayoutInfo.h"
#include "QVTReportBarChartPainter.h"
#include "QVTReportBarChartSelection.h"
#include "QVTReportStyle+Primitives.h"

#include <QStringList>

QVTReportBarChart::QVTReportBarChart(QString objectId) : QVTReportObject(std::move(objectId)) {}

QVTReportBarChart::~QVTReportBarChart() = default;

const QVTReportAxis &QVTReportBarChart::axis()
{
    if (!m_axis) {
        m_axis = m_dataSource ? m_dataSource->reportBarChartAxisWithRequestedStepCount(*this, kRequestedStepCount)
                              : QVTReportAxis(qQNaN(), qQNaN(), kRequestedStepCount);
    }
    return *m_axis;
}

QString QVTReportBarChart::title()
{
    return m_dataSource ? m_dataSource->reportBarChartTitle(*this) : QString();
}

quint64 QVTReportBarChart::itemCount()
{
    return m_dataSource ? m_dataSource->reportBarChartItemCount(*this) : 0;
}

quint64 QVTReportBarChart::groupCount()
{
    return m_dataSource ? m_dataSource->reportBarChartGroupCount(*this) : 0;
}

double QVTReportBarChart::valueForItem(quint64 item, quint64 group)
{
    return m_dataSource ? m_dataSource->reportBarChartValueForItem(*this, item, group) : 0;
}

QColor QVTReportBarChart::colorForItem(quint64 item)
{
    return m_dataSource ? m_dataSource->reportBarChartColorForItem(*this, item) : QColor();
}

QString QVTReportBarChart::lableForGroup(quint64 group)
{
    return m_dataSource ? m_dataSource->reportBarChartLabelForGroup(*this, group) : QString();
}

QString QVTReportBarChart::labelForYAxisStep(quint64 step, double value)
{
    if (m_dataSource && m_dataSource->respondsToLabelForYAxisStep())
        return m_dataSource->reportBarChartLabelForYAxisStep(*this, step, value);
    // "%g" keeps six significant digits: 2.5 is written "2.5" and 1500000 "1.5e+06".
    return QString::asprintf("%g", value);
}

std::optional<QVTReportLegendPrimitive> QVTReportBarChart::legend()
{
    if (!m_hasLegend)
        return std::nullopt;
    QVTReportLegendPrimitive legend = newLegendPrimitive(style());
    QStringList titles;
    QList<QColor> colors;
    const quint64 items = itemCount();
    // Without a data source itemCount() is 0, so the body, which uses m_dataSource without a test,
    // does not run.
    for (quint64 item = 0; item < items; ++item) {
        titles.append(m_dataSource->reportBarChartLegendTitleForItem(*this, item));
        colors.append(m_dataSource->reportBarChartColorForItem(*this, item));
    }
    legend.setLegendStrings(titles);
    legend.setLegendSwatchColors(colors);
    return legend;
}

bool QVTReportBarChart::respondsToActiveBars() const
{
    return m_dataSource && m_dataSource->respondsToDidClickOnActiveGroup();
}

void QVTReportBarChart::didClickOnActiveGroup(quint64 group, quint64 item, QObject *view)
{
    // The test covers a missing data source as well as one that takes no clicks.
    if (respondsToActiveBars())
        m_dataSource->reportBarChartDidClickOnActiveGroup(*this, group, item, view);
}

int QVTReportBarChart::selectionTypeForItem(quint64 item, quint64 group)
{
    if (m_dataSource && m_dataSource->respondsToSelectionTypeForItem())
        return m_dataSource->reportBarChartSelectionTypeForItem(*this, item, group);
    // By default a segment needs both an item and a group; if either is QVTReportNotFound, nothing
    // is selected.
    return item != QVTReportNotFound && group != QVTReportNotFound ? QVTReportBarChartSelection::Segment
                                                                   : QVTReportBarChartSelection::None;
}

const QVTReportStyle &QVTReportBarChart::style() const
{
    // Static, so that the reference returned stays valid after the call.
    static const QVTReportStyle plain;
    return reportStyle() ? *reportStyle() : plain;
}

std::shared_ptr<QVTReportLayoutInfo> QVTReportBarChart::layoutInfoForSize(QSizeF size, qreal slopHeight)
{
    // The negated comparisons refuse a NaN size too. A height of 150 with a slop of 50 reaches 200
    // and gets a piece, with a slop of 40 it gets none; a width of 0 is accepted.
    if (!(size.height() + slopHeight >= kPieceHeight) || !(size.width() >= 0))
        return nullptr;
    const QSizeF pieceSize(size.width(), kPieceHeight);
    auto piece = std::make_shared<QVTReportBarChartLayoutInfo>(
        pieceSize, std::make_shared<const QVTReportBarChartGeometry>(*this, pieceSize));
    // Whole or not at all: nothing is left once the piece is kept, and
    // giving it back makes the chart laid out again.
    setHasUnlaydoutData(false);
    return piece;
}

void QVTReportBarChart::drawLayoutInfo(QPainter &painter, const QVTReportLayoutInfo &info) const
{
    // A piece of another kind, or one without a geometry, draws nothing.
    const auto *piece = dynamic_cast<const QVTReportBarChartLayoutInfo *>(&info);
    if (piece && piece->geometry())
        drawReportBarChart(painter, *piece->geometry(), QVTReportBarChartSelection());
}

void QVTReportBarChart::invalidateLayout()
{
    // The next axis() call then asks the data source again, so changed values can get a new scale.
    m_axis.reset();
    QVTReportObject::invalidateLayout();
}
