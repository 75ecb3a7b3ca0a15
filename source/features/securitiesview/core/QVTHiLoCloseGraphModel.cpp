/*
 * Copies the price graph's numbers from the data source and works out selection, scrolling and
 * drawing positions from them. reloadData only marks the frame for layout; the next paint or
 * change of selection carries it out through updateFrameLayout. paint also records where the
 * selection bar stands, and setSelectedIndex, mouseDown and mouseDragged measure from that
 * recorded place instead of computing it from the index. A change of selection therefore asks for
 * a redraw, which brings the recorded place up to date.
 */
#include "QVTHiLoCloseGraphModel.h"

#include "QVTHiLoCloseGraphDataSource.h"
#include "QVTHiLoCloseGraphDelegate.h"
#include "QVTHiLoCloseGraphHost.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Half-open on the far sides, like the containment rule of the graph's
// redraw areas.
bool hiLoAreaContains(const QRectF &area, QPointF point)
{
    // A point on the edge shared by two adjoining areas belongs to just one: with areas from 0 to
    // 10 and 10 to 20, x = 10 lies in the second.
    return point.x() >= area.left() && point.x() < area.left() + area.width() && point.y() >= area.top()
           && point.y() < area.top() + area.height();
}

// Rectangles with no area meet nothing.
bool hiLoAreasIntersect(const QRectF &a, const QRectF &b)
{
    if (a.width() <= 0 || a.height() <= 0 || b.width() <= 0 || b.height() <= 0)
        return false;
    // The comparisons are strict, so areas that only touch along an edge do not intersect.
    return a.left() < b.left() + b.width() && b.left() < a.left() + a.width() && a.top() < b.top() + b.height()
           && b.top() < a.top() + a.height();
}

} // namespace

// The host is kept by reference and must outlive the model.
QVTHiLoCloseGraphModel::QVTHiLoCloseGraphModel(QVTHiLoCloseGraphHost &host, QVTHiLoCloseGraph *graph)
    : m_host(host)
    , m_graph(graph)
{
}

void QVTHiLoCloseGraphModel::reloadData()
{
    // Both lines come before any setSelectedIndex below, which lays out the frame and tells the
    // delegate: a delegate that reads the points then finds none left from the previous load.
    m_dataPoints.clear();
    m_frameNeedsLayout = true;
    if (!m_dataSource) {
        // No data source shows as no data.
        setSelectedIndex(-1);
        m_sectionInfos.clear();
        m_bandStarts = {0};
        m_longestTitle = 0;
        m_host.setNeedsDisplay();
        m_host.setRulerNeedsDisplay();
        return;
    }

    const double maximum = m_dataSource->hiLoCloseGraphMaxValue(m_graph);
    const double minimum = m_dataSource->hiLoCloseGraphMinValue(m_graph);
    m_verticalAxis = QVTFMathematicalAxis(minimum, maximum, kRequestedStepCount);

    const quint64 count = m_dataSource->hiLoCloseGraphNumberOfDataPoints(m_graph);
    // Only a reload without prices clears the selection; otherwise the index stays as it is, and
    // paint places a bar only if the index is within the new points.
    if (count == 0)
        setSelectedIndex(-1);
    // The points are gathered in a local list and moved in whole, so a call back into the model
    // meanwhile sees an empty list, not a partial one.
    QList<QVTHiLoCloseDataPoint> points;
    points.reserve(qsizetype(count));
    for (quint64 i = 0; i < count; ++i)
        points.append(m_dataSource->hiLoCloseGraphDataPointForIndex(m_graph, i));
    m_dataPoints = std::move(points);

    m_sectionInfos.clear();
    const quint64 sectionCount = m_dataSource->hiLoGraphNumberOfBackgroundSections(m_graph);
    m_sectionInfos.reserve(qsizetype(sectionCount));
    for (quint64 i = 0; i < sectionCount; ++i)
        m_sectionInfos.append(m_dataSource->hiLoCloseGraphBackgroundSectionInfoForIndex(m_graph, i));
    // Running sums of the band lengths: bands of 3, 5 and 2 prices give 0, 3, 8, 10. The one entry
    // more than there are bands lets bandX(i + 1) give the right edge of the last band.
    m_bandStarts.clear();
    m_bandStarts.reserve(m_sectionInfos.size() + 1);
    m_bandStarts.append(0);
    m_longestTitle = 0;
    for (const QVTHiLoCloseGraphSectionInfo &info : std::as_const(m_sectionInfos)) {
        m_bandStarts.append(m_bandStarts.last() + double(info.range().length));
        m_longestTitle = std::max(m_longestTitle, info.sectionTitle().size());
    }

    m_host.setNeedsDisplay();
    m_host.setRulerNeedsDisplay();
}

void QVTHiLoCloseGraphModel::setDynamicDataPointWidth(double width)
{
    if (width == m_dynamicDataPointWidth)
        return;
    m_dynamicDataPointWidth = width;
    m_host.setNeedsDisplay();
}

void QVTHiLoCloseGraphModel::updateFrameLayout()
{
    if (!m_frameNeedsLayout)
        return;
    const quint64 count = m_dataSource ? m_dataSource->hiLoCloseGraphNumberOfDataPoints(m_graph) : 0;
    const double width = DATA_POINT_WIDTH * double(count);
    setDynamicDataPointWidth(DATA_POINT_WIDTH);
    // 250 prices make the frame 2500 wide; with no prices the frame keeps the width it had.
    if (width != 0 && m_host.frame().width() != width)
        m_host.setFrameWidth(width);
    m_frameNeedsLayout = false;
    m_host.setNeedsDisplay();
}

double QVTHiLoCloseGraphModel::plotY(double value, double plotHeight) const
{
    return plotHeight * m_verticalAxis.scaledValue(value) + 0.5;
}

QVTHiLoCloseGraphPaint QVTHiLoCloseGraphModel::paint(const QRectF &area, const TitleWidth &titleWidth,
                                                     double maxTitleCharacterWidth)
{
    // Layout comes first because the band and bar positions below depend on the point width it
    // sets.
    updateFrameLayout();
    QVTHiLoCloseGraphPaint result;

    // Band x grows with the index, and so do a band's centre and right end:
    // the bands that meet the area, and those whose title could reach it
    // (centre left of the area's right edge, at most half the longest
    // title's widest run left of its left edge), are each one run of
    // indexes, found by halving.
    const qsizetype count = m_sectionInfos.size();
    const double w = m_dynamicDataPointWidth;
    // Gives the first index for which isPast holds, or count when there is none. The test must
    // stay true from its first true index onwards, or the halving finds a wrong place.
    const auto firstBand = [this, count](auto &&isPast) {
        qsizetype low = 0;
        qsizetype high = count;
        while (low < high) {
            const qsizetype middle = low + (high - low) / 2;
            if (isPast(middle))
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    };
    const double left = area.left();
    const double right = area.left() + area.width();
    const double reach = double(m_longestTitle) * maxTitleCharacterWidth / 2;
    const auto centre = [this](qsizetype i) { return (bandX(i) + bandX(i + 1)) / 2; };
    qsizetype from = 0;
    qsizetype to = count;
    // Without a positive width the band edges do not grow with the index, and an unbounded title
    // could reach any area, so every band is then laid out. When all titles are empty, 0 times
    // infinity is NaN, which isfinite turns away too.
    if (w > 0 && std::isfinite(reach)) {
        // With band edges at 2, 32, 82 and 102, an area from 40 to 90 and a reach of 30, bands 1
        // and 2 meet the area. Band 0, centred at 17, joins them because 17 + 30 passes 40, so
        // from is 0 and to is 3.
        const qsizetype meetsFrom = firstBand([&](qsizetype i) { return bandX(i + 1) > left; });
        const qsizetype meetsTo = firstBand([&](qsizetype i) { return bandX(i) >= right; });
        const qsizetype titlesFrom = firstBand([&](qsizetype i) { return centre(i) + reach >= left; });
        const qsizetype titlesTo = firstBand([&](qsizetype i) { return centre(i) >= right; });
        from = std::min(meetsFrom, titlesFrom);
        to = std::max(meetsTo, titlesTo);
    }
    result.bands.reserve(std::max<qsizetype>(0, to - from));
    for (qsizetype i = from; i < to; ++i)
        result.bands.append(band(i, area, titleWidth, maxTitleCharacterWidth));

    result.bars = dataPointsInRect(area, m_host.frame().height());

    // The selection bar is placed whether or not its price is in the area,
    // so that clicks and drags measure from where it stands. (QRectF's top
    // is the smaller y: here the area's bottom edge.)
    if (m_selectedIndex >= 0 && m_selectedIndex < m_dataPoints.size()) {
        const double x = kLeftMargin + double(m_selectedIndex) * w + 0.5;
        m_selectionBarOrigin = QPointF(x, area.top());
        result.selectionBarOrigin = m_selectionBarOrigin;
        // Up to the area's upper edge, so that a redraw of an upper strip
        // still shows the bar.
        result.selectionBarTop = area.top() + area.height();
    }
    return result;
}

double QVTHiLoCloseGraphModel::bandX(qsizetype index) const
{
    return kLeftMargin + m_bandStarts.at(index) * m_dynamicDataPointWidth;
}

QVTHiLoCloseGraphBand QVTHiLoCloseGraphModel::band(qsizetype index, const QRectF &area, const TitleWidth &titleWidth,
                                                   double maxTitleCharacterWidth) const
{
    const QVTHiLoCloseGraphSectionInfo &info = m_sectionInfos.at(index);
    QVTHiLoCloseGraphBand band;
    band.index = index;
    band.x = bandX(index);
    band.width = double(info.range().length) * m_dynamicDataPointWidth;
    band.height = m_host.visibleRect().height();
    const QRectF rect(band.x, 0, band.width, band.height);
    // Shading goes by the band's index in the whole graph, not by its place in the redraw, so
    // partial redraws agree on which bands are filled.
    band.shaded = (index % 2) == 1 && hiLoAreasIntersect(rect, area);
    band.title = info.sectionTitle();
    // A title's right end lies at or right of its band's centre and at most
    // half its widest possible run beyond; one that cannot reach the area
    // is not drawn whatever its width, so it is not measured.
    const double centre = rect.x() + rect.width() / 2;
    const bool mayReach = centre < area.left() + area.width()
                          && centre + double(band.title.size()) * maxTitleCharacterWidth / 2 >= area.left();
    // With a finite character bound, a title that cannot reach the area gets width 0, which puts
    // its right end on the centre. That point is outside the area whichever test failed, so
    // drawsTitle comes out false.
    const double width = titleWidth && mayReach ? titleWidth(band.title) : 0;
    // Centres the title: in a band from 32 to 82 a title 20 wide starts at 47 and ends at 67.
    band.titleOrigin = QPointF(centre - width / 2, rect.height() - 18);
    band.drawsTitle = hiLoAreaContains(area, QPointF(band.titleOrigin.x() + width, band.titleOrigin.y()));
    return band;
}

QList<QVTHiLoCloseGraphBand> QVTHiLoCloseGraphModel::backgroundSectionsInRect(const QRectF &area,
                                                                             const TitleWidth &titleWidth,
                                                                             double maxTitleCharacterWidth) const
{
    QList<QVTHiLoCloseGraphBand> bands;
    bands.reserve(m_sectionInfos.size());
    for (qsizetype i = 0; i < m_sectionInfos.size(); ++i)
        bands.append(band(i, area, titleWidth, maxTitleCharacterWidth));
    return bands;
}

QList<QVTHiLoCloseGraphBar> QVTHiLoCloseGraphModel::dataPointsInRect(const QRectF &area, double boundsHeight) const
{
    QList<QVTHiLoCloseGraphBar> bars;
    const double w = m_dynamicDataPointWidth;
    const qsizetype count = m_dataPoints.size();
    // Written as a negation so that a NaN width is also turned away before the divisions by w.
    if (count == 0 || !(w > 0))
        return bars;

    // Only prices whose close point can lie in the area: x = 2 + i w + 0.5
    // within [left, right), so a long history costs what the area shows.
    const double firstX = kLeftMargin + 0.5;
    // For an area from 40 to 90 at width 10 this gives 4 and 9: prices 4 to 8 stand at x = 42.5 to
    // 82.5.
    const double from = std::ceil((area.left() - firstX) / w);
    const double to = std::ceil((area.left() + area.width() - firstX) / w); // exclusive
    // One price more on each side allows for rounding in the division; the test in the loop drops
    // those outside. Clamping comes before the conversion, since a double too large for the
    // integer type has no defined result.
    const qsizetype first = qsizetype(std::clamp(from - 1, 0.0, double(count)));
    const qsizetype last = qsizetype(std::clamp(to + 1, 0.0, double(count)));

    const double plotHeight = boundsHeight - kTitleStripHeight;
    for (qsizetype i = first; i < last; ++i) {
        const QVTHiLoCloseDataPoint &point = m_dataPoints.at(i);
        const double x = kLeftMargin + double(i) * w + 0.5;
        const double closeY = plotY(point.close, plotHeight);
        // The close point alone decides whether a bar is included; its open, high and low may lie
        // outside the area.
        if (!hiLoAreaContains(area, QPointF(x, closeY)))
            continue;
        bars.append({i, x, plotY(point.open, plotHeight), closeY, plotY(point.high, plotHeight),
                     plotY(point.low, plotHeight), i == m_selectedIndex});
    }
    return bars;
}

QList<QVTHiLoCloseGraphRulerTick> QVTHiLoCloseGraphModel::rulerTicks(double rulerHeight, const QLocale &locale) const
{
    QList<QVTHiLoCloseGraphRulerTick> ticks;
    const double span = rulerHeight - 2 * kRulerInset;
    const std::size_t steps = m_verticalAxis.stepCount();
    // An axis without a positive step size gives an empty ruler.
    if (m_verticalAxis.stepSize() <= 0)
        return ticks;
    ticks.reserve(qsizetype(steps + 1));
    // Both ends get a tick, so 5 steps make 6. On a ruler 330 high the span is 300, and a step
    // scaled to 0.5 lands at y = 165.
    for (std::size_t i = 0; i <= steps; ++i) {
        const double value = m_verticalAxis.valueForStepIndex(i);
        ticks.append({span * m_verticalAxis.scaledValueForStepIndex(i) + kRulerInset, value, rulerLabel(value, locale)});
    }
    return ticks;
}

QString QVTHiLoCloseGraphModel::rulerLabel(double value, const QLocale &locale)
{
    // A step like -0.0000001 from rounding must not show as "-0.00".
    const double rounded = std::round(value * 100) / 100;
    // The rounded value serves only the zero test: -0.004 rounds to zero and shows as 0.00, while
    // -0.006 is formatted as it is and shows as -0.01.
    return locale.toString(rounded == 0 ? 0.0 : value, 'f', 2);
}

// The index is not checked against the points here; moveLeft, moveRight and the mouse handlers
// test it before they call. Setting the current index again does nothing, not even a redraw.
void QVTHiLoCloseGraphModel::setSelectedIndex(qint64 index)
{
    if (index == m_selectedIndex)
        return;
    // A pending layout must be done before the scrolling below, which depends on the point width
    // and on how far the frame extends.
    updateFrameLayout();
    const qint64 old = m_selectedIndex;
    const bool forward = index > old;
    const double distance = double(forward ? index - old : old - index);
    // Stored before the host and delegate are called, so that either of them reads the new index.
    m_selectedIndex = index;

    const double w = m_dynamicDataPointWidth;
    // Works on a copy: the bar's new place is reckoned from the last painted one, so 3 prices on
    // at width 10 means 30 to the right.
    QPointF p = m_selectionBarOrigin;
    const QRectF visible = m_host.visibleRect();
    if (forward) {
        p.rx() += distance * w;
        // With 0 to 300 visible, a bar going to 295 passes the limit of 292 and the view scrolls
        // to 5, which leaves one point width to the right of the bar.
        if (p.x() > visible.left() + visible.width() - kScrollMargin)
            m_host.scrollToPoint(QPointF(p.x() - (visible.width() - w), p.y()));
    } else {
        p.rx() -= distance * w;
        // With the visible part starting at 100, a bar going to 105 is below 108 and the view
        // scrolls to 95, one point width left of the bar.
        if (p.x() < visible.left() + kScrollMargin)
            m_host.scrollToPoint(QPointF(p.x() - w, p.y()));
    }
    m_host.setNeedsDisplay();
    if (m_delegate)
        m_delegate->hiLoCloseGraphDidChangeSelectedIndex(m_graph, m_selectedIndex);
}

void QVTHiLoCloseGraphModel::moveRight()
{
    // With nothing selected the index is -1, so this selects the first price if there is one.
    if (m_selectedIndex + 1 < m_dataPoints.size())
        setSelectedIndex(m_selectedIndex + 1);
    else
        m_host.beep();
}

void QVTHiLoCloseGraphModel::moveLeft()
{
    if (m_selectedIndex - 1 < 0)
        m_host.beep();
    else
        setSelectedIndex(m_selectedIndex - 1);
}

void QVTHiLoCloseGraphModel::mouseDown(QPointF location)
{
    m_host.makeFirstResponder();
    m_dragState = DragState::None;
    const double w = m_dynamicDataPointWidth;
    // Truncation towards zero keeps the selection for a click less than one width away. With price
    // 5 selected at x = 52.5 and width 10, a click at 75 selects price 7 and one at 45 changes
    // nothing.
    const double offset = std::trunc((location.x() - m_selectionBarOrigin.x()) / w);
    const double target = double(m_selectedIndex) + offset;
    // A zero width makes the target infinite or NaN, which ends in the beep. The range is tested
    // on the double, so a far-off click is turned away before the conversion to an integer.
    if (std::isfinite(target) && target >= 0 && target < double(m_dataPoints.size()))
        setSelectedIndex(qint64(target));
    else
        m_host.beep();
}

void QVTHiLoCloseGraphModel::mouseDragged(QPointF location)
{
    if (m_dragState == DragState::None) {
        // The first move only decides and moves nothing. A bar at 52.5 is grabbed from 47.5 up to,
        // but not including, 57.5; a drag that starts elsewhere is ignored until the button is
        // released or pressed again.
        const QRectF grab(m_selectionBarOrigin.x() - kGrabHalfWidth, m_selectionBarOrigin.y(), 2 * kGrabHalfWidth,
                          m_host.frame().height());
        m_dragState = hiLoAreaContains(grab, location) ? DragState::Following : DragState::Ignoring;
        m_lastDragLocation = location;
        m_dragOffset = 0;
        return;
    }
    if (m_dragState != DragState::Following)
        return;

    // Movement smaller than one width is carried over between calls: at width 10, three moves of 4
    // add up to 12, which shifts the selection by one price and leaves 2.
    m_dragOffset += location.x() - m_lastDragLocation.x();
    m_lastDragLocation = location;
    const double w = m_dynamicDataPointWidth;
    if (!(w > 0))
        return;
    double remaining = std::abs(m_dragOffset);
    while (remaining >= w) {
        const double k = std::trunc(remaining / w);
        const double step = k * w;
        const qint64 points = qint64(k);
        if (m_dragOffset > 0 && m_selectedIndex + points < m_dataPoints.size()) {
            setSelectedIndex(m_selectedIndex + points);
            m_dragOffset -= step;
        } else if (m_dragOffset < 0 && m_selectedIndex - points >= 0) {
            setSelectedIndex(m_selectedIndex - points);
            m_dragOffset += step;
        }
        // Taken off whether or not the selection moved, so the loop also ends at the first or last
        // price. Movement that was not used stays in m_dragOffset and must be dragged back before
        // the selection goes the other way.
        remaining -= step;
    }
    if (!hiLoAreaContains(m_host.visibleRect(), m_selectionBarOrigin))
        m_host.autoscroll(location);
}

void QVTHiLoCloseGraphModel::mouseUp()
{
    // The leftover offset needs no reset here, because the first move of the next drag sets it to
    // 0.
    m_dragState = DragState::None;
}
