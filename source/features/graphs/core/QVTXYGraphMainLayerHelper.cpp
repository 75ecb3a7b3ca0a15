/*
 * Computes the scale, ticks and labels of a chart's axes and draws them, then its data sets. The
 * range setters rebuild the labels, while layoutAxes() derives the scale and the x axis's position
 * from bounds and range. draw() starts with drawAxes(), which calls layoutAxes(), so the data sets
 * find current geometry when they paint. minusAreaRect() and positiveAreaRect() read that same
 * stored position and are meaningful only after a layout pass. Division by an empty range or count
 * is avoided throughout by falling back to one or zero.
 */
#include "QVTXYGraphMainLayerHelper.h"

#include "base/XNSDecimalNumber.h"
#include "decimal/Decimal.h"
#include "locale/DateFormatter.h"
#include "locale/Locale.h"
#include "primary/QVTAccountModelErrors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Rounds to two places as text before making a Decimal, so the label carries no binary remainder:
// 12.5 goes in as "12.50".
QString amountLabel(double value)
{
    return localizedString(mirvo::Decimal::fromString(QString::asprintf("%.2f", value)));
}

bool isDate(const QVariant &value)
{
    return value.metaType().id() == QMetaType::QDateTime || value.metaType().id() == QMetaType::QDate;
}

// Axis lines are drawn opaque, whatever alpha their colour has.
QColor solidColor(const QColor &color)
{
    QColor solid = color;
    solid.setAlphaF(1);
    return solid;
}

} // namespace

QVTXYGraphMainLayerHelper::QVTXYGraphMainLayerHelper() = default;

// Layout measures with this font and drawing uses it, so label spacing holds only while both share
// it.
QFont QVTXYGraphMainLayerHelper::labelFont()
{
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(10);
    return font;
}

QString QVTXYGraphMainLayerHelper::noDataString()
{
    return qvtLocalizedString(QStringLiteral("No Data"));
}

// Rebuilds the labels at once, using the current maximum; the same holds for the other range
// setters. A change to the public tick counts does not do this by itself.
void QVTXYGraphMainLayerHelper::setMinY(double value)
{
    m_minY = value;
    updateYAxisLabels();
}

void QVTXYGraphMainLayerHelper::setMaxY(double value)
{
    m_maxY = value;
    updateYAxisLabels();
}

void QVTXYGraphMainLayerHelper::setMinX(const QVariant &value)
{
    m_minX = value;
    updateXAxisLabels();
}

void QVTXYGraphMainLayerHelper::setMaxX(const QVariant &value)
{
    m_maxX = value;
    updateXAxisLabels();
}

// Insets the bounds on all four sides: 640 x 132 with insets of 70 and 20 leaves 500 x 92 at (70,
// 20).
QRectF QVTXYGraphMainLayerHelper::axesRect() const
{
    QRectF rect = bounds.adjusted(axesInsetSize.width(), axesInsetSize.height(), -axesInsetSize.width(),
                                  -axesInsetSize.height());
    // y grows upwards, so this raises the axes by 6 to make room for the title along the bottom;
    // the size stays the same.
    if (!xAxisTitle.isEmpty())
        rect.translate(0, 6);
    return rect;
}

// The area between the axes' bottom and the x axis, kept 1 unit off the lines at the left, bottom
// and top. The added width puts the right edge back on the axes' edge. With no negative range the
// height becomes 0 - 2, and the result is a null rectangle, which positiveAreaRect() tests for.
QRectF QVTXYGraphMainLayerHelper::minusAreaRect() const
{
    const QRectF axes = axesRect();
    QRectF area(axes.x(), axes.y(), axes.width(), xAxisLocationOnYAxis - axes.y());
    area = area.adjusted(1, 1, -1, -1);
    area.setWidth(area.width() + 1);
    return area.height() < 0 ? QRectF() : area;
}

// Reaches from the x axis to the top of the layer's bounds, beyond the top of the axes. It is null
// when the x axis lies above the layer.
QRectF QVTXYGraphMainLayerHelper::positiveAreaRect() const
{
    if (xAxisLocationOnYAxis > bounds.height())
        return QRectF();
    const QRectF axes = axesRect();
    QRectF area(axes.x(), xAxisLocationOnYAxis, axes.width(), bounds.height() - xAxisLocationOnYAxis);
    area = area.adjusted(1, 0, -1, 0);
    area.setWidth(area.width() + 1);
    // Without a negative area the x axis lies at the bottom of the axes, so the area moves up by 1
    // to keep off that line.
    if (minusAreaRect().isNull())
        area.translate(0, 1);
    return area;
}

// The longest data set decides, so all bars share one width. On axes 500 wide, two sets of up to
// five values give 500 / (2 * 5) = 50; stacked bars share a slot and get 100. Without values it is
// zero.
double QVTXYGraphMainLayerHelper::barWidth() const
{
    qsizetype most = 0;
    for (const auto &dataSet : dataSets)
        most = std::max(most, dataSet->values.size());
    const double sets = drawBarsStacked ? 1.0 : double(dataSets.size());
    const double product = sets * double(most);
    return product == 0 ? 0 : axesRect().width() / product;
}

// The room for one value of every data set side by side: 500 wide with at most five values gives
// 100, whether bars are stacked or not.
double QVTXYGraphMainLayerHelper::sectionWidth() const
{
    qsizetype most = 0;
    for (const auto &dataSet : dataSets)
        most = std::max(most, dataSet->values.size());
    return most == 0 ? 0 : axesRect().width() / double(most);
}

// Finds the set by address, not by content, so a copy of a data set is not found and gets 0.
qsizetype QVTXYGraphMainLayerHelper::barGraphXPositionOffsetForDataSet(const QVTGraphDataSet &dataSet) const
{
    if (drawBarsStacked)
        return 0;
    for (std::size_t i = 0; i < dataSets.size(); ++i)
        if (dataSets[i].get() == &dataSet)
            return qsizetype(i);
    return 0;
}

// Labels run from the bottom up, in the order of yTickYs: 0 to 100 with five ticks gives 0, 25,
// 50, 75 and 100. A single tick has step 0 and shows the minimum.
void QVTXYGraphMainLayerHelper::updateYAxisLabels()
{
    yAxisLabels.clear();
    const int n = numberOfYTickmarks;
    const double step = n > 1 ? (m_maxY - m_minY) / double(n - 1) : 0;
    for (int i = 0; i < n; ++i)
        yAxisLabels.append(amountLabel(m_minY + double(i) * step));
}

// Spreads count labels evenly from the least to the greatest x. Without a range or a count it
// returns early and the former labels stay.
void QVTXYGraphMainLayerHelper::updateXAxisLabelsForTickmarks(qsizetype count)
{
    if (!m_minX.isValid() || !m_maxX.isValid() || count <= 0)
        return;
    xAxisLabels.clear();
    // The type of the maximum alone chooses between dates and numbers.
    if (isDate(m_maxX)) {
        const QDateTime from = m_minX.toDateTime();
        const QDateTime to = m_maxX.toDateTime();
        // The step is in seconds: four labels over 30 days are 2592000 / 3 = 864000 seconds, or
        // ten days, apart. A single label divides by 1 instead of 0.
        const double step = double(from.secsTo(to)) / double(count - 1 == 0 ? 1 : count - 1);
        mirvo::DateFormatter dates(mirvo::Locale::current());
        dates.setDateStyle(mirvo::DateFormatter::Style::Short);
        dates.setTimeStyle(mirvo::DateFormatter::Style::None);
        // The zone is read while labels are built, so a changed timeZone shows only after the next
        // rebuild.
        dates.setTimeZone(timeZone);
        for (qsizetype i = 0; i < count; ++i) {
            qint64 seconds = qint64(double(i) * step);
            if (m_isBarGraph)
                seconds = qint64(double(seconds) + step * 0.5); // the middle of section i
            xAxisLabels.append(dates.format(from.addSecs(seconds)));
        }
        return;
    }
    const float from = m_minX.toFloat();
    const float step = count > 1 ? (m_maxX.toFloat() - from) / float(count - 1) : 0.0f;
    for (qsizetype i = 0; i < count; ++i)
        xAxisLabels.append(amountLabel(double(from + float(i) * step)));
}

QVTXYGraphMainLayerHelper::AxesLayout QVTXYGraphMainLayerHelper::layoutAxes()
{
    const QRectF axes = axesRect();
    const double range = m_maxY - m_minY;
    // With a range from -50 to 180 on axes 92 high at y = 20, the factor is 92 / 230 = 0.4 and the
    // x axis lies at 20 + 50 * 0.4 = 40. The absolute value marks zero only while the minimum is
    // not above zero, which the chart's own layout ensures.
    conversionFactor = axes.height() / (range == 0 ? 1 : range);
    xAxisLocationOnYAxis = axes.y() + std::abs(m_minY) * conversionFactor;

    AxesLayout layout;
    const QFontMetricsF metrics(labelFont());
    if (m_isBarGraph) {
        const double section = sectionWidth();
        const qsizetype sections = section > 0 ? qsizetype(axes.width() / section) : 0;
        if (sections > 0) {
            // Labels must be rebuilt for the number of sections before the last one is measured. A
            // line chart keeps the labels its range setters made.
            updateXAxisLabelsForTickmarks(sections);
            const double step = axes.width() / double(sections);
            layout.lastLabelWidth = xAxisLabels.isEmpty() ? 0 : metrics.horizontalAdvance(xAxisLabels.last());
            const double widest = layout.lastLabelWidth + 10;
            // Works out how many labels fit, each as wide as the last one plus a gap of 10. On
            // axes 500 wide a label of 40 gives fit = 10, so 30 sections label every third. If not
            // even one fits, every equals sections and only the first is labelled.
            const qsizetype fit = qsizetype(double(qsizetype(axes.width())) / widest);
            qsizetype every = fit > 0 ? sections / fit : sections;
            // Integer division rounds down, so 12 sections with room for 10 give 1, which would
            // still be too tight; it becomes 2. Zero means there is room to spare, so every
            // section is labelled, and it also keeps the modulo in drawAxes() off zero.
            if (every == 1)
                every = 2;
            else if (every == 0)
                every = 1;
            layout.labelEvery = every;
            // One tick more than there are sections, to close the last one.
            for (qsizetype i = 0; i <= sections; ++i)
                layout.xTickXs.append(axes.x() + double(i) * step);
        }
    } else {
        const int n = numberOfXTickmarks;
        const double step = n > 1 ? axes.width() / double(n - 1) : 0;
        for (int i = 0; i < n; ++i)
            layout.xTickXs.append(axes.x() + double(i) * step);
        layout.lastLabelWidth = xAxisLabels.isEmpty() ? 0 : metrics.horizontalAdvance(xAxisLabels.last());
    }
    const int n = numberOfYTickmarks;
    const double step = n > 1 ? axes.height() / double(n - 1) : 0;
    for (int i = 0; i < n; ++i)
        layout.yTickYs.append(axes.y() + double(i) * step);
    m_axes = layout;
    return layout;
}

bool QVTXYGraphMainLayerHelper::hasValues() const
{
    return std::any_of(dataSets.cbegin(), dataSets.cend(),
                       [](const std::unique_ptr<QVTGraphDataSet> &dataSet) { return !dataSet->values.isEmpty(); });
}

void QVTXYGraphMainLayerHelper::drawText(QPainter &painter, const QString &text, const QPointF &origin,
                                         const QFont &font)
{
    if (text.isNull())
        return;
    const QFontMetricsF metrics(font);
    painter.save();
    painter.translate(origin);
    // The flip turns about the translated origin. Drawing at minus the descent then lifts the
    // baseline, so the lowest parts of the letters rest on the origin.
    painter.scale(1, -1); // upright text in a y-up painter
    painter.setFont(font);
    painter.drawText(QPointF(0, -metrics.descent()), text);
    painter.restore();
}

void QVTXYGraphMainLayerHelper::drawAxes(QPainter &painter)
{
    // Must come first: it sets the x axis's position and may replace the labels used below.
    const AxesLayout layout = layoutAxes();
    const QRectF axes = axesRect();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(solidColor(lineColor()), 1));
    // QRectF calls the smaller y its top, so with y upwards axes.top() is the lower edge here.
    painter.drawLine(QPointF(axes.left(), axes.bottom()), QPointF(axes.left(), axes.top()));
    painter.setPen(QPen(solidColor(xAxisColor), 1));
    painter.drawLine(QPointF(axes.left(), xAxisLocationOnYAxis), QPointF(axes.right(), xAxisLocationOnYAxis));
    painter.setPen(QPen(solidColor(lineColor()), 1));
    if (drawEnclosingFrame)
        painter.drawRect(axes);
    QPainterPath ticks;
    for (double x : layout.xTickXs) {
        ticks.moveTo(x, axes.y());
        ticks.lineTo(x, axes.y() - xAxisTickmarkLength);
    }
    for (double y : layout.yTickYs) {
        ticks.moveTo(axes.x(), y);
        ticks.lineTo(axes.x() - yAxisTickmarkLength, y);
    }
    painter.drawPath(ticks);
    painter.restore();

    painter.setPen(Qt::white);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    const double th = metrics.height();
    // Both lists bound the loop because their sizes differ: a bar chart has one more tick than
    // labels, and without an x range there may be no labels.
    for (qsizetype i = 0; i < layout.xTickXs.size() && i < xAxisLabels.size(); ++i) {
        const double tw = metrics.horizontalAdvance(xAxisLabels[i]);
        if (m_isBarGraph) {
            // Bar labels are centred on their section by adding half its width to the tick at its
            // left edge.
            if (i % layout.labelEvery == 0)
                drawText(painter, xAxisLabels[i],
                         QPointF(layout.xTickXs[i] - tw / 2 + sectionWidth() / 2, axes.y() - th - 4), font);
        } else {
            drawText(painter, xAxisLabels[i], QPointF(layout.xTickXs[i] - tw / 2, axes.y() - th - 2), font);
        }
    }
    for (qsizetype i = 0; i < layout.yTickYs.size() && i < yAxisLabels.size(); ++i) {
        const double tw = metrics.horizontalAdvance(yAxisLabels[i]);
        // Labels are right-aligned: each ends 1 unit before the outer end of its tick, whatever
        // its width.
        drawText(painter, yAxisLabels[i],
                 QPointF(axes.x() - (tw + yAxisTickmarkLength + 1), layout.yTickYs[i] - th / 2 + 1), font);
    }
    if (!hasValues()) {
        QFont noData(QStringLiteral("Helvetica"));
        noData.setPixelSize(16);
        const double width = QFontMetricsF(noData).horizontalAdvance(noDataString());
        drawText(painter, noDataString(), QPointF(bounds.center().x() - width / 2, bounds.center().y()), noData);
    }
    if (!yAxisTitle.isEmpty())
        drawText(painter, yAxisTitle, QPointF(4, (axes.y() + axes.height()) / 2), font);
    if (!xAxisTitle.isEmpty())
        drawText(painter, xAxisTitle,
                 QPointF(metrics.horizontalAdvance(xAxisTitle) / 2 + (axes.x() + axes.width()) / 2, 1), font);
}

void QVTXYGraphMainLayerHelper::draw(QPainter &painter, double mainLayerY)
{
    drawAxes(painter);
    const QRectF axes = axesRect();
    for (const auto &dataSet : dataSets) {
        if (!dataSet->isInLayer)
            continue;
        // Height and vertical position are taken from the current axes, but x and width stay as
        // the caller set them, since the width carries the chart's reveal fraction.
        dataSet->frame.setHeight(axes.height());
        dataSet->frame.moveTop(axes.top());
        dataSet->draw(painter, *this, mainLayerY);
    }
}
