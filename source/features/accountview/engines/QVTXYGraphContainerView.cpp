/*
 * Turns a data source's answers into cached lists of plotted points and paints them as filled
 * lines on one shared scale. reloadData() questions the source, converts x and y with
 * plottedValue(), drops points that cannot be plotted and schedules a repaint. paintEvent() then
 * works from the cache, so a change in the source stays invisible until reloadData() runs again.
 * Before a set is drawn, drawnLine() thins it to a few points per pixel column.
 */
#include "QVTXYGraphContainerView.h"

#include "QVTXYGraphContainerViewDataSource.h"

#include "decimal/Decimal.h"

#include <QDateTime>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

// An invalid variant and a typed but null one both count as no answer.
bool isNil(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// The text comes from the source's own answer and not from the plotted double, so a Decimal is not
// rounded on its way to the label.
QString extremeText(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<mirvo::Decimal>())
        return value.value<mirvo::Decimal>().toString();
    return value.toString();
}

// The line through the points as drawn. Thousands of points over a few
// hundred pixels are thinned to the first, lowest, highest and last point of
// each pixel column, which keeps the line's shape and paints in a frame.
template <typename Place>
QPolygonF drawnLine(const QList<QVTXYGraphContainerView::DataPoint> &points, const Place &place)
{
    QPolygonF line;
    // False until the first point has been placed, so an empty list gives an empty polygon.
    bool open = false;
    int column = 0;
    QPointF first, low, high, last;
    bool lowBeforeHigh = true;
    // Low and high are written in the order they occurred, so the line does not double back.
    // Points in one column at y 50, 80, 20 and 60 give first 50, low 80, high 20, last 60. A
    // column with a single point writes it four times, which looks the same.
    const auto flush = [&] {
        line << first;
        if (lowBeforeHigh)
            line << low << high;
        else
            line << high << low;
        line << last;
    };
    for (const QVTXYGraphContainerView::DataPoint &point : points) {
        const QPointF at = place(point.plotted);
        const int atColumn = int(std::floor(at.x()));
        // Compares with the current column alone: an x that jumps back starts a new group instead
        // of joining an earlier one.
        if (open && atColumn == column) {
            // Screen y grows downwards: the lowest value has the largest y.
            if (at.y() > low.y()) {
                low = at;
                lowBeforeHigh = false;
            }
            if (at.y() < high.y()) {
                high = at;
                lowBeforeHigh = true;
            }
            last = at;
            continue;
        }
        // The finished column has to be written before its state is overwritten below.
        if (open)
            flush();
        open = true;
        column = atColumn;
        first = low = high = last = at;
        lowBeforeHigh = true;
    }
    // A column is written when the next one begins, so the final one is still pending here.
    if (open)
        flush();
    return line;
}

} // namespace

QVTXYGraphContainerView::QVTXYGraphContainerView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("graphView"));
    setMinimumHeight(80);
}

QVTXYGraphContainerView::~QVTXYGraphContainerView() = default;

// Stores the pointer and nothing more: the old data stays on show until reloadData() is called.
// The source must stay alive for as long as it is set here.
void QVTXYGraphContainerView::setDelegate(QVTXYGraphContainerViewDataSource *dataSource)
{
    m_dataSource = dataSource;
}

std::optional<double> QVTXYGraphContainerView::plottedValue(const QVariant &value)
{
    if (isNil(value))
        return std::nullopt;
    if (value.metaType() == QMetaType::fromType<mirvo::Decimal>()) {
        const mirvo::Decimal decimal = value.value<mirvo::Decimal>();
        return decimal.isNaN() ? std::nullopt : std::optional<double>(decimal.toDouble());
    }
    // QVariant does not convert a QDateTime to a double, so dates must be caught before the
    // general conversion below, which would reject them.
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime date = value.toDateTime();
        return date.isValid() ? std::optional<double>(double(date.toMSecsSinceEpoch())) : std::nullopt;
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

void QVTXYGraphContainerView::reloadData()
{
    m_dataSets.clear();
    if (m_dataSource) {
        QVTXYGraphContainerViewDataSource &source = *m_dataSource;
        const qsizetype setCount = source.numberOfDataSetsForXYGraphContainerView(*this);
        for (qsizetype setIndex = 0; setIndex < setCount; ++setIndex) {
            const QVariant object = source.dataSetObjectAtIndex(*this, setIndex);
            DataSet set;
            const QVariant line = source.objectValueForKeyOfDataSetObject(*this, QStringLiteral("lineColor"), object);
            const QVariant fill = source.objectValueForKeyOfDataSetObject(*this, QStringLiteral("fillColor"), object);
            const QVariant label = source.objectValueForKeyOfDataSetObject(*this, QStringLiteral("label"), object);
            // canConvert() judges the type alone. A string passes it and still gives an invalid
            // colour when its text names none, so isValid() is asked too before the answer is
            // preferred to the default.
            set.lineColor = line.canConvert<QColor>() && line.value<QColor>().isValid() ? line.value<QColor>()
                                                                                         : defaultLineColor();
            set.fillColor = fill.canConvert<QColor>() && fill.value<QColor>().isValid() ? fill.value<QColor>()
                                                                                         : defaultFillColor();
            set.label = isNil(label) ? QString() : label.toString();
            const qsizetype pointCount = source.numberOfDataPointsForDataSetObject(*this, object);
            set.points.reserve(std::max<qsizetype>(0, pointCount));
            for (qsizetype pointIndex = 0; pointIndex < pointCount; ++pointIndex) {
                const QVariant point = source.dataPointObjectAtIndex(*this, pointIndex, object);
                DataPoint dataPoint;
                dataPoint.xValue = source.objectValueForKeyOfDataPointObject(*this, QStringLiteral("xValue"), point);
                dataPoint.yValue = source.objectValueForKeyOfDataPointObject(*this, QStringLiteral("yValue"), point);
                const std::optional<double> x = plottedValue(dataPoint.xValue);
                const std::optional<double> y = plottedValue(dataPoint.yValue);
                // One missing coordinate drops the whole point, so the cached list can be shorter
                // than pointCount. A set left without points is still kept, and painting skips it.
                if (!x || !y)
                    continue;
                dataPoint.plotted = QPointF(*x, *y);
                set.points.append(dataPoint);
            }
            m_dataSets.append(set);
        }
    }
    update();
}

void QVTXYGraphContainerView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(246, 247, 249));
    // The wide left margin holds the two value labels. A widget of 640 by 140 gives a plot from x
    // 64 to 628 and y 10 to 130.
    const QRectF plot = QRectF(rect()).adjusted(64, 10, -12, -10);

    // One scale for every data set, so that they can be compared.
    const DataPoint *lowest = nullptr;
    // Points into m_dataSets, which painting does not change, so that the label can later use the
    // original answer and not just its plotted double.
    const DataPoint *highest = nullptr;
    double minX = 0, maxX = 0;
    bool any = false;
    for (const DataSet &set : m_dataSets) {
        for (const DataPoint &point : set.points) {
            if (!any) {
                minX = maxX = point.plotted.x();
                lowest = highest = &point;
                any = true;
                continue;
            }
            minX = std::min(minX, point.plotted.x());
            maxX = std::max(maxX, point.plotted.x());
            if (point.plotted.y() < lowest->plotted.y())
                lowest = &point;
            if (point.plotted.y() > highest->plotted.y())
                highest = &point;
        }
    }
    painter.setPen(QColor(200, 203, 210));
    painter.drawRect(plot);
    // Without a point, lowest and highest are still null, so this return must come before they are
    // read. The empty frame has been drawn by then.
    if (!any || plot.width() <= 0 || plot.height() <= 0)
        return;
    const double minY = lowest->plotted.y();
    const double maxY = highest->plotted.y();
    const double spanX = maxX > minX ? maxX - minX : 1;
    const double spanY = maxY > minY ? maxY - minY : 1;
    // With values from 0 to 40 and a plot from y 10 to 130, the value 10 gives fy 0.25 and lands
    // at 130 - 0.25 * 120 = 100.
    const auto place = [&](const QPointF &value) {
        // A single x or y value sits in the middle.
        const double fx = maxX > minX ? (value.x() - minX) / spanX : 0.5;
        const double fy = maxY > minY ? (value.y() - minY) / spanY : 0.5;
        return QPointF(plot.left() + fx * plot.width(), plot.bottom() - fy * plot.height());
    };

    for (const DataSet &set : m_dataSets) {
        if (set.points.isEmpty())
            continue;
        const QPolygonF line = drawnLine(set.points, place);
        // The fill is the line closed along the plot's bottom edge. It is painted without a pen,
        // so its sides get no outline, and before the line, so the line stays on top.
        QPolygonF area = line;
        area << QPointF(line.constLast().x(), plot.bottom()) << QPointF(line.constFirst().x(), plot.bottom());
        painter.setPen(Qt::NoPen);
        painter.setBrush(set.fillColor);
        painter.drawPolygon(area);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(set.lineColor, 1.6));
        painter.drawPolyline(line);
        if (!set.label.isEmpty()) {
            painter.setPen(set.lineColor.darker(130));
            painter.drawText(plot.adjusted(6, 4, -6, -4), Qt::AlignTop | Qt::AlignRight, set.label);
        }
    }
    painter.setPen(QColor(90, 94, 102));
    const QRectF labels(0, plot.top(), plot.left() - 6, plot.height());
    painter.drawText(labels, Qt::AlignTop | Qt::AlignRight, extremeText(highest->yValue));
    painter.drawText(labels, Qt::AlignBottom | Qt::AlignRight, extremeText(lowest->yValue));
}
