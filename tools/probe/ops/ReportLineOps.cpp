// The line chart laid out at scale 1, its geometry, and its indicator.
//   {"op":"report.line","size":[W,H],"offer":[W,H,S],
//    "lines":[{"title","points":[[low,high,value]|null],"details":[label,value,...]}],
//    "axis":[min,max,steps],"labelPoints":[p],"initialPoint":p,"xs":[x],"pointsAt":[p],"drag":[x]}
//     → {"piece":[w,h]|null,"legendHeight","labelHeight","body":[x,y,w,h],"xStep",
//        "pointForX":[p|null],"xForPoint":[x],"groups":[[line,point,low,high,value]],
//        "indicator":{"x","point","titleFrame"}|null,
//        "boxes":[{"line","point","location":[x,y],"size":[w,h],"frame":[x,y,w,h]}],
//        "lastDetailPoints":[p]}
// The view is "size" (the piece's when absent); "offer" asks for a piece (null when the chart does not
// fit). Point p's label is its number. Without "initialPoint" the source
// does not answer it, so there is no indicator. "drag" moves the indicator
// to each x in turn; "lastDetailPoints" are the points the chart reported.
// Groups are the drawn ones: every group start with a value of its own.
// Boxes are placed as drawn; none without an indicator on the plot.
#include "ProbeRegistry.h"

#include "QVTReportLineChart.h"
#include "QVTReportLineChartGeometry.h"
#include "QVTReportLineChartIndicator.h"

#include <QJsonArray>

#include <cmath>
#include <optional>
#include <vector>

using mirvo::Error;

namespace MIRVO_PROBE_FILE_ID {

// Builds a line chart from a JSON request and reports how it is laid out. The request's arrays are
// checked first, then its lines, axis and labels fill a data source that answers the chart's
// questions from those stored values. The geometry is computed from the chart and a view size, and
// the indicator is then moved over that geometry. Order matters: the source must be filled before
// the chart is measured, and the drags must be done before the indicator's place and detail boxes
// are read. The source also collects the points the chart reports back.
class ProbeLineSource final : public QVTReportLineChartDataSource
{
public:
    struct Line
    {
        QString title;
        // Indexed by point number. A null in the request is stored as an empty optional and not
        // dropped, so the points after a gap keep their own numbers.
        std::vector<std::optional<QVTReportLineChartValue>> points;
        QStringList details;
    };

    std::vector<Line> lines;
    // The length of the longest line, raised as lines are read. It is the point count given for
    // the chart as a whole, whatever the length of a single line.
    quint64 points = 0;
    // Both ends stay 0 when the request gives no axis; the values are passed on as they are, not
    // worked out from the points.
    double axisMin = 0;
    double axisMax = 0;
    quint64 axisSteps = QVTReportLineChart::kRequestedStepCount;
    QList<quint64> labelPoints;
    std::optional<quint64> initialPoint;
    QJsonArray reported;

    QString reportLineChartTitle(QVTReportLineChart &) override { return QStringLiteral("Line chart"); }
    quint64 reportLineChartLineCount(QVTReportLineChart &) override { return lines.size(); }
    quint64 reportLineChartPointCount(QVTReportLineChart &) override { return points; }
    std::optional<QVTReportLineChartValue> reportLineChartValueForLine(QVTReportLineChart &, quint64 line,
                                                                       quint64 point) override
    {
        // A line number out of range throws from at(), but a point past the line's end is a normal
        // case. In a chart of 5 points, a line with 3 answers nothing for points 3 and 4.
        const auto &values = lines.at(line).points;
        return point < values.size() ? values[point] : std::nullopt;
    }
    // The requested step count is ignored: the axis comes wholly from the request, or from the
    // defaults above.
    QVTReportAxis reportLineChartAxisWithRequestedStepCount(QVTReportLineChart &, quint64) override
    {
        return QVTReportAxis(axisMin, axisMax, axisSteps);
    }
    QString reportLineChartLegendTitleForLine(QVTReportLineChart &, quint64 line) override
    {
        return lines.at(line).title;
    }
    QColor reportLineChartColorForLine(QVTReportLineChart &, quint64 line) override
    {
        static const QColor colors[] = {QColor(31, 119, 180), QColor(214, 39, 40), QColor(44, 160, 44),
                                        QColor(148, 103, 189), QColor(255, 127, 14)};
        return colors[line % 5];
    }
    // The two numbers after the line are ignored, so a line shows the same details wherever the
    // indicator stands.
    QStringList reportLineChartDetailsForLine(QVTReportLineChart &, quint64 line, quint64, quint64) override
    {
        return lines.at(line).details;
    }
    QList<quint64> horizontalAxisLabelPointsForReportLineChart(QVTReportLineChart &) override { return labelPoints; }
    QString reportLineChartHorizontalAxisLabelForPoint(QVTReportLineChart &, quint64 point) override
    {
        return QString::number(point);
    }
    bool respondsToSetLastDetailPoint() const override { return true; }
    void reportLineChartSetLastDetailPoint(QVTReportLineChart &, quint64 point) override
    {
        // The not-found marker is recorded as null, so a report of no point keeps its place in the
        // sequence. The cast is needed because QJsonValue has no constructor for unsigned 64-bit
        // numbers.
        reported.append(point == QVTReportNotFound ? QJsonValue() : QJsonValue(qint64(point)));
    }
    bool respondsToInitialDetailPoint() const override { return initialPoint.has_value(); }
    // Valid only while initialPoint holds a value, so callers must ask
    // respondsToInitialDetailPoint first.
    quint64 initialDetailPointForReportLineChart(QVTReportLineChart &) override { return *initialPoint; }
};

QJsonArray rect(const QRectF &r)
{
    return {r.x(), r.y(), r.width(), r.height()};
}

QJsonValue point(quint64 p)
{
    return p == QVTReportNotFound ? QJsonValue() : QJsonValue(qint64(p));
}

// Returns nothing only on malformed input, with the error filled in. An absent optional key gives
// an empty vector instead, which callers read as "not asked for". The function checks the element
// type and the least count; what the numbers mean is left to the caller.
std::optional<std::vector<double>> numbers(const QJsonObject &request, const char *key, qsizetype minimum,
                                           bool required, Error *error)
{
    const QJsonValue value = request.value(QLatin1String(key));
    // Only a missing key counts as absent. An explicit null is a value that is not an array, so it
    // is refused below.
    if (value.isUndefined() && !required)
        return std::vector<double>();
    if (!value.isArray()) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be an array of numbers").arg(QLatin1String(key)));
        return std::nullopt;
    }
    std::vector<double> out;
    for (const QJsonValue &n : value.toArray()) {
        if (!n.isDouble()) {
            *error = probeMalformed(QStringLiteral("\"%1\" must hold numbers only").arg(QLatin1String(key)));
            return std::nullopt;
        }
        out.push_back(n.toDouble());
    }
    if (qsizetype(out.size()) < minimum) {
        *error = probeMalformed(QStringLiteral("\"%1\" needs %2 numbers").arg(QLatin1String(key)).arg(minimum));
        return std::nullopt;
    }
    return out;
}

// True for whole numbers from 0 up to 9.0e15, which lies below 2^53, so a double holds each one
// exactly and the cast to quint64 is well defined. 2.5 fails because its floor is 2, -1 fails the
// lower bound, and NaN fails each comparison.
bool isIndex(double n)
{
    return n >= 0 && n < 9.0e15 && n == std::floor(n);
}

std::optional<ProbeLineSource::Line> readLine(const QJsonValue &value, Error *error)
{
    // toObject() gives an empty object for any other kind of value, so it can run before the type
    // check.
    const QJsonObject object = value.toObject();
    if (!value.isObject() || !object.value(QLatin1String("points")).isArray()) {
        *error = probeMalformed(QStringLiteral("a line needs \"points\""));
        return std::nullopt;
    }
    ProbeLineSource::Line line;
    line.title = object.value(QLatin1String("title")).toString();
    for (const QJsonValue &p : object.value(QLatin1String("points")).toArray()) {
        // Null has to be caught before the array test, which would otherwise refuse it as a
        // malformed point.
        if (p.isNull()) {
            line.points.push_back(std::nullopt);
            continue;
        }
        const QJsonArray triple = p.toArray();
        // The size is tested before the elements, so the three indexes are read only when they
        // exist.
        if (!p.isArray() || triple.size() != 3 || !triple[0].isDouble() || !triple[1].isDouble() ||
            !triple[2].isDouble()) {
            *error = probeMalformed(QStringLiteral("a point is [low, high, value] or null"));
            return std::nullopt;
        }
        line.points.push_back(QVTReportLineChartValue{triple[0].toDouble(), triple[1].toDouble(), triple[2].toDouble()});
    }
    // Details are optional: a missing key gives an empty list. An entry that is not a string is
    // kept as an empty one, so the label and value pairs stay aligned.
    for (const QJsonValue &d : object.value(QLatin1String("details")).toArray())
        line.details.append(d.toString());
    return line;
}

ProbeResult lineChart(const QJsonObject &request)
{
    Error error;
    // The seven reads share one error and all of them run before the check. When several arrays
    // are malformed, the last bad one in this order is the one answered.
    const auto size = numbers(request, "size", 0, false, &error);
    const auto offer = numbers(request, "offer", 0, false, &error);
    const auto axis = numbers(request, "axis", 0, false, &error);
    const auto labelPoints = numbers(request, "labelPoints", 0, false, &error);
    const auto xs = numbers(request, "xs", 0, false, &error);
    const auto pointsAt = numbers(request, "pointsAt", 0, false, &error);
    const auto drag = numbers(request, "drag", 0, false, &error);
    if (!size || !offer || !axis || !labelPoints || !xs || !pointsAt || !drag)
        return ProbeResult::fail(error);
    // Empty stands for absent here, so only an offer with one or two numbers is refused; numbers
    // after the third are ignored.
    if (!offer->empty() && offer->size() < 3)
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"offer\" is [W, H, S]")));
    // The size test comes first because the tests after it read the third element.
    if (!axis->empty() && (axis->size() < 3 || !isIndex((*axis)[2]) || (*axis)[2] < 2))
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"axis\" is [min, max, steps], steps 2 or more")));

    ProbeLineSource source;
    for (const QJsonValue &value : request.value(QLatin1String("lines")).toArray()) {
        auto line = readLine(value, &error);
        if (!line)
            return ProbeResult::fail(error);
        // Must come before the move below, which empties the line's points. With lines of 3 and 5
        // points the count ends at 5.
        source.points = std::max<quint64>(source.points, line->points.size());
        source.lines.push_back(std::move(*line));
    }
    if (!axis->empty()) {
        source.axisMin = (*axis)[0];
        source.axisMax = (*axis)[1];
        source.axisSteps = quint64((*axis)[2]);
    }
    for (const double p : *labelPoints) {
        if (!isIndex(p))
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"labelPoints\" are point indices")));
        source.labelPoints.append(quint64(p));
    }
    const QJsonValue initial = request.value(QLatin1String("initialPoint"));
    // Any value that is not a number is treated as absent, which leaves the chart without an
    // initial point.
    if (initial.isDouble()) {
        if (!isIndex(initial.toDouble()))
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"initialPoint\" is a point index")));
        source.initialPoint = quint64(initial.toDouble());
    }

    QVTReportLineChart chart(QStringLiteral("line_graph"));
    // The chart is given a plain pointer. The source is declared before the chart, so it is
    // destroyed after it.
    chart.setDataSource(&source);
    QJsonObject result;
    if (!offer->empty()) {
        const auto piece = chart.layoutInfoForSize(QSizeF((*offer)[0], (*offer)[1]), (*offer)[2]);
        result.insert(QStringLiteral("piece"),
                      piece ? QJsonValue(QJsonArray{piece->size().width(), piece->size().height()}) : QJsonValue());
    }
    // Without a size of its own the view is the piece's size.
    QSizeF bounds;
    // A given size wins over the piece. If the offer did not fit, "piece" is null and not an
    // array, so a request without its own size ends in the error below.
    if (size->size() >= 2)
        bounds = QSizeF((*size)[0], (*size)[1]);
    else if (result.value(QStringLiteral("piece")).isArray())
        bounds = QSizeF(result.value(QStringLiteral("piece"))[0].toDouble(),
                        result.value(QStringLiteral("piece"))[1].toDouble());
    else
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"size\" is [W, H]")));
    const QVTReportLineChartGeometry geometry(chart, bounds);
    result.insert(QStringLiteral("legendHeight"), geometry.legendHeight());
    result.insert(QStringLiteral("labelHeight"), geometry.labelHeight());
    result.insert(QStringLiteral("body"), rect(geometry.chartBodyFrame()));
    result.insert(QStringLiteral("xStep"), qint64(geometry.xStepSize()));

    QJsonArray pointForX;
    for (const double x : *xs)
        pointForX.append(point(geometry.pointForXLocation(x)));
    result.insert(QStringLiteral("pointForX"), pointForX);
    QJsonArray xForPoint;
    // A number that is no index, such as -1, is turned into the not-found marker, so a request can
    // ask where "no point" lies.
    for (const double p : *pointsAt)
        xForPoint.append(geometry.xLocationForPoint(isIndex(p) ? quint64(p) : QVTReportNotFound));
    result.insert(QStringLiteral("xForPoint"), xForPoint);

    QJsonArray groups;
    const quint64 step = geometry.xStepSize();
    const quint64 points = geometry.pointCount();
    // A step of 0 would keep the inner loop on its first point forever, so the guard skips the
    // groups altogether.
    for (quint64 line = 0; step > 0 && line < source.lines.size(); ++line) {
        for (quint64 first = 0; first < points; first += step) {
            // The last group is cut at the end of the points. With 10 points and a step of 4,
            // groups start at 0, 4 and 8 and hold 4, 4 and 2 points.
            const auto value = QVTReportLineChartGeometry::lineChartValue(chart, line, first,
                                                                          std::min(step, points - first), false);
            if (value)
                groups.append(QJsonArray{qint64(line), qint64(first), value->low, value->high, value->value});
        }
    }
    result.insert(QStringLiteral("groups"), groups);

    QVTReportLineChartIndicator indicator;
    // Each x moves the same indicator, so the place read below follows from the whole sequence of
    // drags.
    for (const double x : *drag)
        indicator.setIndicatorXLocation(chart, geometry, x);
    const double x = indicator.indicatorXLocation(chart, geometry);
    // A negative location means there is no indicator to show. Otherwise the point is worked out
    // again from x, through the same geometry as "pointForX".
    if (x >= 0) {
        result.insert(QStringLiteral("indicator"),
                      QJsonObject{{QStringLiteral("x"), x},
                                  {QStringLiteral("point"), point(geometry.pointForXLocation(x))},
                                  {QStringLiteral("titleFrame"),
                                   rect(QVTReportLineChartIndicator::indicatorTitleFrameForXLocation(geometry, x))}});
    } else {
        result.insert(QStringLiteral("indicator"), QJsonValue());
    }
    QJsonArray boxes;
    // The boxes are read only after the layout call succeeds; if it does not, the array stays
    // empty.
    if (indicator.layoutDetailsForIndicator(chart, geometry)) {
        for (const QVTReportLineChartViewDetailInfo &box : indicator.detailDisplayInfos()) {
            boxes.append(QJsonObject{{QStringLiteral("line"), qint64(box.line)},
                                     {QStringLiteral("point"), point(box.point)},
                                     {QStringLiteral("location"), QJsonArray{box.location.x(), box.location.y()}},
                                     {QStringLiteral("size"), QJsonArray{box.frame.width(), box.frame.height()}},
                                     {QStringLiteral("frame"), rect(box.frame)}});
        }
    }
    result.insert(QStringLiteral("boxes"), boxes);
    // Copied last, so it holds everything reported during the drags and the box layout.
    result.insert(QStringLiteral("lastDetailPoints"), source.reported);
    return ProbeResult::ok(result);
}

} // namespace

MIRVO_PROBE_OP("report.line", lineChart);
