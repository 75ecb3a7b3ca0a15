/*
 * Turns a data source's objects into a painted chart and maps clicks and keys back to its data
 * sets. reloadData() collects the data set objects, and layoutDataPointsOfDataSets() builds
 * drawable sets from them and hands the value range to m_main, which owns the sets and the scale.
 * paint() lets m_main draw into an image, uses that image for both the chart and its reflection,
 * and leaves behind the rectangles that mouseDown() tests, so a click is matched against the last
 * painting. Frames are computed with y up, and toView() flips them only when something is painted.
 */
#include "QVTXYGraph.h"

#include "QVTXYGraphContainerViewDataSource.h"

#include "decimal/Decimal.h"
#include "defaults/UserDefaults.h"
#include "primary/QVTAccountModelErrors.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QLoggingCategory>
#include <QPainter>

#include <algorithm>

Q_LOGGING_CATEGORY(qvtXYGraphLog, "mirvo.graphs.xy")

namespace {

// The two members have different units: header is a height in view units, bottom a share of the
// view's height. In a view 200 high with a header, the strip stays 28 while the bottom area takes
// 0.2 * 200 = 40.
struct Fractions
{
    double header;
    double bottom;
};

Fractions fractions(bool drawsHeader)
{
    return drawsHeader ? Fractions{28, 0.2} : Fractions{0, 0.1};
}

// Reads a y or x value as a float. An empty result means "no value", which callers must keep apart
// from zero.
std::optional<float> floatValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    // A Decimal is read through its own type before the generic conversion below is tried. Its NaN
    // counts as a missing value, so it never reaches the range.
    if (value.metaType() == QMetaType::fromType<mirvo::Decimal>()) {
        const auto *amount = static_cast<const mirvo::Decimal *>(value.constData());
        return amount->isNaN() ? std::nullopt : std::optional<float>(float(amount->toDouble()));
    }
    if (value.metaType().id() == QMetaType::Double)
        return float(*static_cast<const double *>(value.constData()));
    // Other types go through QVariant's conversion; whatever it rejects, such as text that is no
    // number, counts as missing.
    bool ok = false;
    const float number = value.toFloat(&ok);
    return ok ? std::optional<float>(number) : std::nullopt;
}

// x values compare as dates or as numbers.
bool xLess(const QVariant &a, const QVariant &b)
{
    const bool aDate = a.metaType().id() == QMetaType::QDateTime;
    const bool bDate = b.metaType().id() == QMetaType::QDateTime;
    if (aDate && bDate)
        return *static_cast<const QDateTime *>(a.constData()) < *static_cast<const QDateTime *>(b.constData());
    if (aDate || bDate)
        return a.toDateTime() < b.toDateTime();
    return a.toDouble() < b.toDouble();
}

// Reduces x to the two kinds xLess() compares: a QDateTime, or a double. A QDate becomes the start
// of its day, and what is neither a date nor a number becomes an invalid QVariant, which the
// layout drops.
QVariant normalisedX(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QDateTime)
        return value;
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDateTime();
    const std::optional<float> number = floatValue(value);
    return number ? QVariant(double(*number)) : QVariant();
}

} // namespace

QVTXYGraph::QVTXYGraph()
    : title(qvtLocalizedString(QStringLiteral("Expenditures & Income Through Time")))
{
}

// The frame starts above the bottom area and ends under the header strip. At 640 x 200 with a
// header that gives y = 40 and height 200 - 28 - 40 = 132; without one, y = 20 and height 180. The
// height stops at zero for a view too low to hold both.
QRectF QVTXYGraph::mainLayerFrame() const
{
    const Fractions f = fractions(drawsHeader);
    const double height = m_size.height();
    return QRectF(0, height * f.bottom, m_size.width(), std::max(0.0, height - f.header - height * f.bottom));
}

// Same size as the main layer and directly beneath it, so it reaches below the view: with the main
// layer at 40 to 172 it spans -92 to 40, and the part under zero falls outside the view.
QRectF QVTXYGraph::reflectionLayerFrame() const
{
    const QRectF main = mainLayerFrame();
    return QRectF(main.x(), main.y() - main.height(), main.width(), main.height());
}

// Begins one header height below the main layer, which leaves the first strip of the reflection
// unfaded. At height 200 with a header it runs from -40 up to 40 - 28 = 12.
QRectF QVTXYGraph::shadedLayerFrame() const
{
    const Fractions f = fractions(drawsHeader);
    const QRectF main = mainLayerFrame();
    const double top = main.y() - f.header;
    const double bottom = -m_size.height() * f.bottom;
    return QRectF(0, bottom, m_size.width(), std::max(0.0, top - bottom));
}

// Without a delegate the list stays empty and the layout still runs, which leaves a chart with no
// data sets and a y range of zero.
void QVTXYGraph::reloadData()
{
    m_dataSetObjects.clear();
    if (m_delegate) {
        m_delegate->xyGraphContainerViewWillBeginReloadData(*this);
        const qint32 count = qint32(m_delegate->numberOfDataSetsForXYGraphContainerView(*this));
        for (qint32 i = 0; i < count; ++i) {
            const QVariant dataSet = m_delegate->dataSetObjectAtIndex(*this, i);
            // A skipped object shifts the later ones down, so positions in m_dataSetObjects can
            // differ from the source's indexes.
            if (!dataSet.isValid()) {
                qCWarning(qvtXYGraphLog) << "got nil data set from delegate/datasource";
                continue;
            }
            m_dataSetObjects.append(dataSet);
        }
    }
    layoutDataPointsOfDataSets();
}

// Rebuilds the data sets from m_dataSetObjects. It uses m_delegate unchecked inside the loop; that
// holds because reloadData() fills the list only when a delegate is set and calls this straight
// afterwards.
void QVTXYGraph::layoutDataPointsOfDataSets()
{
    m_main.dataSets.clear();
    // The bounds must be set before the loop, since axesRect() derives each data set's frame from
    // them.
    m_main.bounds = QRectF(QPointF(0, 0), mainLayerFrame().size());
    // Both ends start at zero, so zero is part of the range whatever the data: values from 20 to
    // 50 give 0 to 50, values from -30 to -10 give -30 to 0. m_main relies on this to place the x
    // axis at zero.
    float minY = 0;
    float maxY = 0;
    QVariant minX;
    QVariant maxX;
    for (const QVariant &object : m_dataSetObjects) {
        auto dataSet = std::make_unique<QVTGraphDataSet>();
        // Copied into the set here, so a change of dataSetsDrawNodes shows only after the next
        // reload.
        dataSet->drawNodes = dataSetsDrawNodes;
        QList<float> ys;
        QList<QVariant> xs;
        const qsizetype points = m_delegate->numberOfDataPointsForDataSetObject(*this, object);
        for (qsizetype i = 0; i < points; ++i) {
            const QVariant point = m_delegate->dataPointObjectAtIndex(*this, i, object);
            const std::optional<float> y =
                floatValue(m_delegate->objectValueForKeyOfDataPointObject(*this, QStringLiteral("yValue"), point));
            if (y)
                ys.append(*y);
            else
                qCWarning(qvtXYGraphLog) << "got nil value from delegate for key yValue";
            // x and y are collected separately: a point lacking one of them still contributes the
            // other to its range.
            const QVariant x =
                normalisedX(m_delegate->objectValueForKeyOfDataPointObject(*this, QStringLiteral("xValue"), point));
            if (x.isValid())
                xs.append(x);
        }
        if (!ys.isEmpty()) {
            maxY = std::max(maxY, *std::max_element(ys.cbegin(), ys.cend()));
            minY = std::min(minY, *std::min_element(ys.cbegin(), ys.cend()));
        }
        // The first and last of the sorted x values are their least and greatest.
        if (!xs.isEmpty()) {
            const auto [least, greatest] = std::minmax_element(xs.cbegin(), xs.cend(), xLess);
            if (!minX.isValid() || xLess(*least, minX))
                minX = *least;
            if (!maxX.isValid() || xLess(maxX, *greatest))
                maxX = *greatest;
        }
        dataSet->values = ys;
        const QVariant line = m_delegate->objectValueForKeyOfDataSetObject(*this, QStringLiteral("lineColor"), object);
        const QVariant fill = m_delegate->objectValueForKeyOfDataSetObject(*this, QStringLiteral("fillColor"), object);
        dataSet->lineColor = line.canConvert<QColor>() && line.value<QColor>().isValid() ? line.value<QColor>() : Qt::red;
        dataSet->fillColor = fill.canConvert<QColor>() && fill.value<QColor>().isValid() ? fill.value<QColor>() : Qt::red;
        dataSet->label = m_delegate->objectValueForKeyOfDataSetObject(*this, QStringLiteral("label"), object).toString();
        dataSet->frame = m_main.axesRect();
        // A set lacking all y or all x values is kept, so it still counts for selection and bar
        // widths, but m_main.draw() passes over it.
        dataSet->isInLayer = !ys.isEmpty() && !xs.isEmpty();
        m_main.dataSets.push_back(std::move(dataSet));
    }
    // Each setter rebuilds its axis labels from both ends of the range, so the labels are right
    // only once the second setter of a pair has run.
    m_main.setMaxY(double(maxY));
    m_main.setMinY(double(minY));
    // With no usable x in any data set the previous x range stays.
    m_main.setMaxX(maxX.isValid() ? maxX : m_main.maxX());
    m_main.setMinX(minX.isValid() ? minX : m_main.minX());
}

// Converts a y-up rectangle to the painter's y-down coordinates. The height is subtracted too
// because the rectangle's origin moves from its bottom edge to its top: at view height 200, y = 40
// with height 132 becomes 200 - 40 - 132 = 28, right under the header.
QRectF QVTXYGraph::toView(const QRectF &rect) const
{
    return QRectF(rect.x(), m_size.height() - rect.y() - rect.height(), rect.width(), rect.height());
}

void QVTXYGraph::paint(QPainter &painter)
{
    const QRectF main = mainLayerFrame();
    // The size may have changed since the last reload, so bounds and frames are worked out anew
    // for each painting.
    m_main.bounds = QRectF(QPointF(0, 0), main.size());
    const QRectF axes = m_main.axesRect();
    for (const auto &dataSet : m_main.dataSets)
        dataSet->frame = QRectF(axes.x(), axes.y(), axes.width() * m_reveal, axes.height());

    painter.fillRect(QRectF(QPointF(0, 0), m_size), backgroundColor);
    QImage layer(main.size().toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before anything is drawn on it.
    layer.fill(Qt::transparent);
    {
        QPainter content(&layer);
        // Moves the origin to the bottom left and flips y, because m_main draws with y upwards.
        // The inner block ends this painter before the image is used below.
        content.translate(0, main.height());
        content.scale(1, -1);
        m_main.draw(content, main.y());
    }
    painter.drawImage(toView(main), layer);
    painter.save();
    painter.setOpacity(0.5);
    painter.drawImage(toView(reflectionLayerFrame()), layer.mirrored(false, true));
    painter.restore();

    // The shaded layer: the reflection shows only near the chart.
    const QRectF shaded = toView(shadedLayerFrame());
    const double band = shaded.height() * 0.2;
    // The fade starts from the background colour with zero alpha, so it passes through no other
    // hue on its way to opaque.
    QColor clear = backgroundColor;
    clear.setAlpha(0);
    QLinearGradient fade(shaded.topLeft(), QPointF(shaded.left(), shaded.top() + band));
    fade.setColorAt(0, clear);
    fade.setColorAt(1, backgroundColor);
    painter.fillRect(QRectF(shaded.left(), shaded.top(), shaded.width(), band), fade);
    // The solid part starts 2 units inside the faded band, so rounding can open no gap between
    // them; its height grows by the same 2 to keep the bottom edge in place.
    painter.fillRect(QRectF(shaded.left(), shaded.top() + band - 2, shaded.width(), shaded.height() - band + 2),
                     backgroundColor);

    if (drawsHeader) {
        const QRectF header = toView(headerRect(m_size));
        QLinearGradient strip(header.bottomLeft(), header.topLeft());
        strip.setColorAt(0, QColor::fromRgbF(0.3, 0.3, 0.3));
        strip.setColorAt(1, QColor::fromRgbF(0.6, 0.6, 0.6));
        painter.fillRect(header, strip);
        painter.setPen(Qt::white);
        QFont font = painter.font();
        const QFontMetricsF metrics(font);
        if (!title.isEmpty()) {
            const double tw = metrics.horizontalAdvance(title);
            double y = header.bottom() - metrics.height() / 1.5;
            // A title without a subtitle moves down by 14 / 3, into the room the subtitle would
            // have used.
            if (subtitle.isEmpty())
                y += 14.0 / 3;
            painter.drawText(QPointF(header.width() / 2 - tw / 2, y - metrics.descent()), title);
        }
        if (!subtitle.isEmpty()) {
            QFont small = font;
            small.setPixelSize(10);
            painter.setFont(small);
            const double sw = QFontMetricsF(small).horizontalAdvance(subtitle);
            painter.drawText(QPointF(header.width() / 2 - sw / 2, header.bottom() - QFontMetricsF(small).descent()),
                             subtitle);
        }
    }
}

void QVTXYGraph::mouseDown(const QPointF &point)
{
    // With nothing loaded a click only triggers a reload; it selects nothing, even if data sets
    // arrive.
    if (m_main.dataSets.empty()) {
        reloadData();
        return;
    }
    // Bars are tested in the main layer's coordinates, nodes in the view's, so only a bar chart's
    // click is shifted.
    QPointF local = point;
    if (isBarGraph())
        local -= mainLayerFrame().topLeft();
    if (!isBarGraph() && !m_main.dataSets.back()->drawNodes) {
        m_main.dataSets.front()->selectedBarIndex = -1;
        m_main.dataSets.front()->isSelected = true;
        return;
    }
    // The first set with a rectangle under the click wins. Later sets are still visited, so that
    // their old selection is cleared.
    bool hit = false;
    for (const auto &dataSet : m_main.dataSets) {
        dataSet->selectedBarIndex = -1;
        dataSet->isSelected = false;
        if (hit)
            continue;
        for (qsizetype i = 0; i < dataSet->nodeRects.size(); ++i) {
            if (dataSet->nodeRects[i].contains(local)) {
                dataSet->isSelected = true;
                dataSet->selectedBarIndex = i;
                subtitle = dataSet->label;
                hit = true;
                break;
            }
        }
    }
    if (!hit) {
        for (const auto &dataSet : m_main.dataSets) {
            dataSet->isSelected = false;
            dataSet->selectedBarIndex = -1;
        }
        subtitle.clear();
    }
}

qsizetype QVTXYGraph::selectedDataSetIndex() const
{
    for (std::size_t i = 0; i < m_main.dataSets.size(); ++i)
        if (m_main.dataSets[i]->isSelected)
            return qsizetype(i);
    return -1;
}

// Steps to the next lower index and wraps around. With three sets and none selected, k starts at
// 3, and repeated calls select 2, 1, 0, then 2 again.
void QVTXYGraph::moveRight()
{
    const qsizetype count = dataSetCount();
    if (count == 0)
        return;
    qsizetype k = selectedDataSetIndex();
    if (k < 0)
        k = count;
    else
        m_main.dataSets[std::size_t(k)]->isSelected = false;
    const qsizetype next = k - 1 < 0 ? count - 1 : k - 1;
    m_main.dataSets[std::size_t(next)]->isSelected = true;
}

// Steps to the next higher index and wraps around. With nothing selected, k = count makes next 0,
// so three sets are visited as 0, 1, 2, 0.
void QVTXYGraph::moveLeft()
{
    const qsizetype count = dataSetCount();
    if (count == 0)
        return;
    qsizetype k = selectedDataSetIndex();
    if (k < 0)
        k = count;
    else
        m_main.dataSets[std::size_t(k)]->isSelected = false;
    const qsizetype next = k + 1 >= count ? 0 : k + 1;
    m_main.dataSets[std::size_t(next)]->isSelected = true;
}

void QVTXYGraph::select()
{
    if (m_main.dataSets.empty())
        return;
    for (const auto &dataSet : m_main.dataSets)
        dataSet->isSelected = false;
    m_main.dataSets.back()->isSelected = true;
}

// Returns a position among the drawn points. A data set without points matches nothing, and the
// search goes on with the next one.
std::optional<qsizetype> QVTXYGraph::pointIndexAtClick(const QPointF &point) const
{
    const QRectF main = mainLayerFrame();
    const QRectF axes = m_main.axesRect();
    const QPointF local = point - main.topLeft();
    if (local.y() < axes.y() || point.y() > m_size.height())
        return std::nullopt;
    for (const auto &dataSet : m_main.dataSets) {
        // Works on a copy with the full axes width, so an unfinished reveal does not shift the
        // strips and the painted frame stays untouched.
        QVTGraphDataSet probe = *dataSet;
        probe.frame = QRectF(axes.x(), axes.y(), axes.width(), axes.height());
        const QList<QPointF> points = probe.pointsToDraw(m_main);
        for (qsizetype k = 0; k < points.size(); ++k) {
            // For points at x 70, 320 and 570 on axes from 70 to 570, the strips meet at 195 and
            // 445. A strip excludes its right edge, which belongs to the next one; only the last
            // includes it, so a click on the axes' edge still counts.
            const double left = k == 0 ? axes.left() : (points[k - 1].x() + points[k].x()) / 2;
            const double right = k + 1 == points.size() ? axes.right() : (points[k].x() + points[k + 1].x()) / 2;
            if (local.x() >= left && (local.x() < right || (k + 1 == points.size() && local.x() <= right)))
                return k;
        }
    }
    return std::nullopt;
}

// Reading has a side effect: a missing setting is stored with its default, so later calls find it
// in the defaults.
double QVTXYGraph::layoutDuration(mirvo::UserDefaults &defaults)
{
    const QString key = QStringLiteral("layoutDuration");
    if (!defaults.objectForKey(key).isValid()) {
        defaults.setDouble(0.5, key);
        return 0.5;
    }
    return defaults.doubleForKey(key);
}

double QVTXYGraph::flipAnimationDuration(mirvo::UserDefaults &defaults, bool shiftDown)
{
    // Returns before the defaults are touched, so a call with Shift held neither reads nor writes
    // the setting.
    if (shiftDown)
        return 3;
    const QString key = QStringLiteral("flipAnimationDuration");
    if (!defaults.objectForKey(key).isValid()) {
        defaults.setDouble(1.0, key);
        return 1.0;
    }
    return defaults.doubleForKey(key);
}
