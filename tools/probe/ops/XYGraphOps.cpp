// The XY graph without a window: loaded from data sets given here, drawn once
// into an image, then clicked.
//
//   {"op":"graph.xy","bounds":[640,200],"drawsHeader":false,"bars":false,"fill":true,"xTicks":6,
//    "yTicks":5,"stacked":false,"nodes":true,"locale":"en_US","timeZone":"UTC",
//    "dataSets":[[{"x":"2025-01-01T00:00:00Z","y":"12.5"}]],"positionClicks":[[x,y]]}
//     → {"mainLayer","reflectionLayer","shadedLayer","axesRect":[x,y,w,h],"conversionFactor","xAxisY",
//        "lastLabelWidth","labelEvery","barWidth","sectionWidth","xLabels","yLabels","xTickXs",
//        "yTickYs","dataSets":[{"points":[[x,y]],"barRects":[[x,y,w,h]]}],"selectedCards":[k|null]}
// y up. A data set is a list of points or {"label","points"}; "x" is an ISO
// date and time or a number, "y" a decimal text or number, either null to
// leave it out. Absent settings are the graph's defaults. "points" are the
// line's points (node centres), "barRects" the bars; "axesRect" is in the
// main layer, the rest in the view. A position click selects the card whose
// strip holds it (the position graph's rule).
#include "ProbeLocale.h"
#include "ProbeRegistry.h"

#include "QVTXYGraph.h"
#include "QVTXYGraphContainerViewDataSource.h"

#include "decimal/Decimal.h"

#include <QImage>
#include <QJsonArray>
#include <QPainter>

namespace MIRVO_PROBE_FILE_ID {

// The two lists run in parallel: entry i of each belongs to point i, so they must grow together.
// An invalid variant stands for a coordinate that was left out, which keeps the later indexes in
// step.
struct ProbeDataSet
{
    QString label;
    QList<QVariant> xs;
    QList<QVariant> ys;
};

// The objects handed to the graph are only indexes: a data set is its position in dataSets, and a
// point is the pair of data set and position. Each later callback resolves them against the lists,
// so dataSets must not be reordered or shortened while the graph may still ask.
class ProbeGraphSource final : public QVTXYGraphContainerViewDataSource
{
public:
    QList<ProbeDataSet> dataSets;

    qsizetype numberOfDataSetsForXYGraphContainerView(QVTXYGraph &) override { return dataSets.size(); }
    QVariant dataSetObjectAtIndex(QVTXYGraph &, qsizetype index) override { return index; }
    qsizetype numberOfDataPointsForDataSetObject(QVTXYGraph &, const QVariant &dataSet) override
    {
        // The length of ys stands for both lists, because readPoints appends one entry to each for
        // every point it accepts.
        return dataSets[dataSet.toLongLong()].ys.size();
    }
    QVariant dataPointObjectAtIndex(QVTXYGraph &, qsizetype index, const QVariant &dataSet) override
    {
        return QVariantList{dataSet, index};
    }
    QVariant objectValueForKeyOfDataSetObject(QVTXYGraph &, const QString &key, const QVariant &dataSet) override
    {
        const QString &label = dataSets[dataSet.toLongLong()].label;
        // A data set given as a bare list has a null label and gets an invalid variant, the same
        // answer as for an unknown key.
        return key == QLatin1String("label") && !label.isNull() ? QVariant(label) : QVariant();
    }
    QVariant objectValueForKeyOfDataPointObject(QVTXYGraph &, const QString &key, const QVariant &point) override
    {
        // Undoes the pair made in dataPointObjectAtIndex: the first element picks the data set,
        // the second the point in it.
        const QVariantList at = point.toList();
        const ProbeDataSet &dataSet = dataSets[at[0].toLongLong()];
        const qsizetype index = at[1].toLongLong();
        if (key == QLatin1String("yValue"))
            return dataSet.ys[index];
        if (key == QLatin1String("xValue"))
            return dataSet.xs[index];
        return QVariant();
    }
};

QJsonArray rectJson(const QRectF &rect)
{
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

QJsonArray numbersJson(const QList<double> &values)
{
    QJsonArray array;
    for (double value : values)
        array.append(value);
    return array;
}

// Appends to both lists for each point, in the order given. On a bad value it stops at once with
// the error set, and the data set may then hold the points before it and even an x without its y,
// so the caller must drop it.
bool readPoints(const QJsonArray &points, ProbeDataSet *dataSet, mirvo::Error *error)
{
    for (const QJsonValue &value : points) {
        const QJsonObject point = value.toObject();
        const QJsonValue x = point.value(QLatin1String("x"));
        const QJsonValue y = point.value(QLatin1String("y"));
        if (x.isString()) {
            const QDateTime date = QDateTime::fromString(x.toString(), Qt::ISODateWithMs);
            if (!date.isValid()) {
                *error = probeMalformed(QStringLiteral("\"x\" is not a date: %1").arg(x.toString()));
                return false;
            }
            dataSet->xs.append(date);
        } else {
            // Whatever is neither text nor number, such as null or a missing key, becomes an
            // invalid variant and not 0, so a left-out value stays distinct from a real zero.
            dataSet->xs.append(x.isDouble() ? QVariant(x.toDouble()) : QVariant());
        }
        if (y.isString()) {
            // Text goes through Decimal, so "12.5" or "0.1" keeps its decimal digits, while a JSON
            // number arrives as a double. The ys list can therefore hold both types. Unreadable
            // text shows up as NaN.
            const mirvo::Decimal amount = mirvo::Decimal::fromString(y.toString());
            if (amount.isNaN()) {
                *error = probeMalformed(QStringLiteral("\"y\" is not a number: %1").arg(y.toString()));
                return false;
            }
            dataSet->ys.append(QVariant::fromValue(amount));
        } else {
            dataSet->ys.append(y.isDouble() ? QVariant(y.toDouble()) : QVariant());
        }
    }
    return true;
}

// Refuses malformed input first, then fills the source, applies the settings, loads, paints, and
// only then reads the geometry back.
ProbeResult xyGraph(const QJsonObject &request)
{
    mirvo::Error error;
    const std::optional<QString> localeId = probeOptionalString(request, "locale", &error);
    const std::optional<QString> zoneId = probeOptionalString(request, "timeZone", &error);
    const std::optional<int> xTicks = probeOptionalInt(request, "xTicks", &error);
    const std::optional<int> yTicks = probeOptionalInt(request, "yTicks", &error);
    // The four optional reads share one error, so a single test after them covers them all.
    if (!error.isNull())
        return ProbeResult::fail(error);
    if (localeId && !isProbeLocaleIdentifier(*localeId))
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"locale\" is not a locale identifier")));
    // Both limits are inclusive: 2 and 1000 pass, 1 and 1001 are refused. An absent count skips
    // the test and leaves the graph's own number in place.
    if ((xTicks && (*xTicks < 2 || *xTicks > 1000)) || (yTicks && (*yTicks < 2 || *yTicks > 1000)))
        return ProbeResult::fail(probeMalformed(QStringLiteral("tick counts must be 2 to 1000")));
    const QJsonArray bounds = request.value(QLatin1String("bounds")).toArray();
    // Each side falls back by itself: with no "bounds" the size is 640 by 200, and [300] gives 300
    // by 200.
    const QSizeF size(bounds.at(0).toDouble(640), bounds.at(1).toDouble(200));
    // The upper limit also bounds the image made below, which at four bytes a pixel can reach 400
    // MB for 10000 by 10000.
    if (size.width() <= 0 || size.height() <= 0 || size.width() > 10000 || size.height() > 10000)
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"bounds\" must be a size up to 10000")));

    // Declared before the graph, which holds a pointer to it as its delegate, so it is destroyed
    // after the graph.
    ProbeGraphSource source;
    for (const QJsonValue &value : request.value(QLatin1String("dataSets")).toArray()) {
        ProbeDataSet dataSet;
        const QJsonArray points = value.isObject() ? value.toObject().value(QLatin1String("points")).toArray()
                                                   : value.toArray();
        if (value.isObject() && value.toObject().value(QLatin1String("label")).isString())
            dataSet.label = value.toObject().value(QLatin1String("label")).toString();
        if (!readPoints(points, &dataSet, &error))
            return ProbeResult::fail(error);
        source.dataSets.append(dataSet);
    }

    // The scope lasts to the end of the function, so loading, painting and reading the labels all
    // happen under the requested locale.
    ProbeLocaleScope locale(localeId);
    QVTXYGraph graph;
    graph.setSize(size);
    graph.drawsHeader = request.value(QLatin1String("drawsHeader")).toBool(true);
    graph.setIsBarGraph(request.value(QLatin1String("bars")).toBool(false));
    graph.setUseFillColors(request.value(QLatin1String("fill")).toBool(false));
    graph.setDrawBarsStacked(request.value(QLatin1String("stacked")).toBool(false));
    graph.dataSetsDrawNodes = request.value(QLatin1String("nodes")).toBool(true);
    QVTXYGraphMainLayerHelper &main = graph.mainLayerHelper();
    if (xTicks)
        main.numberOfXTickmarks = *xTicks;
    if (yTicks)
        main.numberOfYTickmarks = *yTicks;
    if (zoneId) {
        // The name is looked up as a time zone ID such as "UTC"; an unknown one gives an invalid
        // zone, refused here before it reaches the graph.
        const QTimeZone zone(zoneId->toUtf8());
        if (!zone.isValid())
            return ProbeResult::fail(probeMalformed(QStringLiteral("Unknown time zone \"%1\"").arg(*zoneId)));
        main.timeZone = zone;
    }
    // The settings come before the delegate and the reload, so the data is loaded with them
    // already in place.
    graph.setDelegate(&source);
    graph.reloadData();
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // The picture itself is thrown away. Painting is done for the layout it leaves in the graph,
    // which is read from here on.
    graph.paint(painter);
    painter.end();

    const QVTXYGraphMainLayerHelper::AxesLayout &axes = main.lastAxesLayout();
    QJsonArray dataSets;
    for (const auto &dataSet : main.dataSets) {
        QJsonArray points;
        for (const QPointF &point : dataSet->pointsToDraw(main))
            points.append(QJsonArray{point.x(), point.y()});
        QJsonArray bars;
        // A line graph still reports "barRects" for each data set, as an empty list.
        if (main.isBarGraph())
            for (const QRectF &bar : dataSet->barRects(main))
                bars.append(rectJson(bar));
        dataSets.append(QJsonObject{{QStringLiteral("points"), points}, {QStringLiteral("barRects"), bars}});
    }
    QJsonArray selected;
    // One entry per click, in the order given: a click that hits no card adds null, so the
    // positions still match the request. A missing coordinate counts as 0.
    for (const QJsonValue &click : request.value(QLatin1String("positionClicks")).toArray()) {
        const QJsonArray at = click.toArray();
        const std::optional<qsizetype> index = graph.pointIndexAtClick(QPointF(at.at(0).toDouble(), at.at(1).toDouble()));
        selected.append(index ? QJsonValue(qint64(*index)) : QJsonValue());
    }
    return ProbeResult::ok(QJsonObject{
        {QStringLiteral("mainLayer"), rectJson(graph.mainLayerFrame())},
        {QStringLiteral("reflectionLayer"), rectJson(graph.reflectionLayerFrame())},
        {QStringLiteral("shadedLayer"), rectJson(graph.shadedLayerFrame())},
        {QStringLiteral("axesRect"), rectJson(main.axesRect())},
        {QStringLiteral("conversionFactor"), main.conversionFactor},
        {QStringLiteral("xAxisY"), main.xAxisLocationOnYAxis},
        {QStringLiteral("lastLabelWidth"), axes.lastLabelWidth},
        {QStringLiteral("labelEvery"), qint64(axes.labelEvery)},
        {QStringLiteral("barWidth"), main.barWidth()},
        {QStringLiteral("sectionWidth"), main.sectionWidth()},
        {QStringLiteral("xLabels"), QJsonArray::fromStringList(main.xAxisLabels)},
        {QStringLiteral("yLabels"), QJsonArray::fromStringList(main.yAxisLabels)},
        {QStringLiteral("xTickXs"), numbersJson(axes.xTickXs)},
        {QStringLiteral("yTickYs"), numbersJson(axes.yTickYs)},
        {QStringLiteral("dataSets"), dataSets},
        {QStringLiteral("selectedCards"), selected},
    });
}

} // namespace

MIRVO_PROBE_OP("graph.xy", xyGraph);
