/*
 * Turns the answers of a data source into a laid-out pie chart. Title, legend and colours are
 * asked for anew on each call, while slice values and the no-data text are kept after the first
 * request. Layout measures the two texts, decides whether they go beside or around the pie, and
 * wraps a geometry snapshot in the piece it returns; drawing then works from that snapshot alone.
 * The data source has to be set before the first layout.
 */
#include "QVTReportPieChart.h"

#include "QVTReportPieChartLayoutInfo.h"
#include "QVTReportPieChartPainter.h"
#include "QVTReportStyle+Primitives.h"

#include <QStringList>

#include <cmath>

QVTReportPieChart::QVTReportPieChart(QString objectId) : QVTReportObject(std::move(objectId)) {}

QVTReportPieChart::~QVTReportPieChart() = default;

QVTReportTitlePrimitive QVTReportPieChart::title()
{
    QVTReportTitlePrimitive title = newChartTitlePrimitive(style());
    title.setTitleString(m_dataSource ? m_dataSource->reportPieChartTitle(*this) : QString());
    return title;
}

// Entries follow slice order, so an entry's index is also a slice index; hit testing and
// highlighting rely on that.
QVTReportLegendPrimitive QVTReportPieChart::legend()
{
    QVTReportLegendPrimitive legend = newLegendPrimitive(style());
    legend.setLegendSwatchStyle(QVTReportLegendSwatchStyle::Circle);
    QStringList texts;
    QList<QColor> colors;
    const qsizetype slices = sliceValues().size();
    for (qsizetype slice = 0; slice < slices; ++slice) {
        texts.append(m_dataSource->reportPieChartLegendForSliceIndex(*this, quint64(slice)));
        colors.append(m_dataSource->reportPieChartColorForSliceIndex(*this, quint64(slice)));
    }
    legend.setLegendStrings(texts);
    legend.setLegendSwatchColors(colors);
    return legend;
}

const QString &QVTReportPieChart::noDataString()
{
    if (!m_noDataString)
        m_noDataString = m_dataSource ? m_dataSource->reportPieChartNoDataString(*this) : QString();
    return *m_noDataString;
}

// The list is kept even when it was built without a data source, and then stays empty, so a source
// set after the first call is not asked for its values.
const QList<double> &QVTReportPieChart::sliceValues()
{
    if (!m_sliceValues) {
        QList<double> values;
        const quint64 count = m_dataSource ? m_dataSource->reportPieChartSliceCount(*this) : 0;
        for (quint64 slice = 0; slice < count; ++slice)
            values.append(m_dataSource->reportPieChartValueForSliceIndex(*this, slice));
        m_sliceValues = std::move(values);
    }
    return *m_sliceValues;
}

QColor QVTReportPieChart::colorForSliceIndex(quint64 slice)
{
    return m_dataSource ? m_dataSource->reportPieChartColorForSliceIndex(*this, slice) : QColor();
}

qreal QVTReportPieChart::chartDiameterForWidth(qreal width) const
{
    // An expanse of 1 or less, or an infinite one, falls back to 180. An expanse of 250 in a width
    // of 100 gives 100, and a negative width gives 0.
    const qreal diameter = expanse() > 1 && std::isfinite(expanse()) ? expanse() : kDefaultDiameter;
    return std::max<qreal>(0, std::min(diameter, width));
}

bool QVTReportPieChart::respondsToActiveSlices() const
{
    return m_dataSource && m_dataSource->respondsToDidClickOnActiveSliceIndex();
}

void QVTReportPieChart::didClickOnActiveSliceIndex(quint64 slice, QObject *view)
{
    if (respondsToActiveSlices())
        m_dataSource->reportPieChartDidClickOnActiveSliceIndex(*this, slice, view);
}

QSet<quint64> QVTReportPieChart::activeSlicesForIndexes(const QSet<quint64> &indexes)
{
    if (m_dataSource && m_dataSource->respondsToActiveSlicesForIndexes())
        return m_dataSource->reportPieChartActiveSlicesForIndexes(*this, indexes);
    return indexes;
}

const QVTReportStyle &QVTReportPieChart::style() const
{
    static const QVTReportStyle plain;
    return reportStyle() ? *reportStyle() : plain;
}

std::shared_ptr<QVTReportLayoutInfo> QVTReportPieChart::layoutInfoForSize(QSizeF size, qreal slopHeight)
{
    // Once per layout of the report.
    if (!hasUnlaydoutData())
        return nullptr;
    const qreal width = size.width();
    // Written as a negation so that an undefined width is refused along with a negative one.
    if (!(width >= 0))
        return nullptr;
    const qreal diameter = chartDiameterForWidth(width);
    // The texts need at least as much width as the pie: at a diameter of 180, a width of 360 puts
    // them beside it with 180 left, while 359 stacks them at full width.
    const bool horizontal = layoutHorizontal() && width >= 2 * diameter;
    const qreal textWidth = horizontal ? width - diameter : width;

    QVTReportTitlePrimitive title = this->title();
    title.layoutWithWidth(textWidth);
    QVTReportLegendPrimitive legend = this->legend();
    legend.layoutWithWidth(textWidth);
    const qreal texts = title.titleSize().height() + legend.legendSize().height();
    // With a diameter of 180 and texts 60 high, the piece is 180 high side by side and 240
    // stacked.
    const qreal height = horizontal ? (diameter > texts ? diameter : texts) : diameter + texts;
    if (!(height <= size.height() + slopHeight))
        return nullptr;

    const QSizeF pieceSize(width, height);
    auto piece = std::make_shared<QVTReportPieChartLayoutInfo>(
        pieceSize, std::make_shared<const QVTReportPieChartGeometry>(*this, pieceSize, diameter, horizontal));
    // Cleared only once a piece exists; a refusal above leaves it set, so the chart can be offered
    // another region.
    setHasUnlaydoutData(false);
    return piece;
}

void QVTReportPieChart::drawLayoutInfo(QPainter &painter, const QVTReportLayoutInfo &info) const
{
    const auto *piece = dynamic_cast<const QVTReportPieChartLayoutInfo *>(&info);
    if (piece && piece->geometry())
        drawReportPieChart(painter, *piece->geometry(), {});
}
