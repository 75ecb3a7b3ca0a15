// Operations of this area are registered here with MIRVO_PROBE_OP.
//
// {"op":"report.axis","min":0,"max":1234,"steps":6}
//   -> {"axisMin","axisMax","stepSize","stepCount","values":[...],
//       "origins":[step indexes whose value is 0],"labels":["%g" of each]}
//
// {"op":"report.bar","size":[W,H],"offer":[W,H,S],"values":[[items of group 0],...],
//  "axis":[min,max,steps],"legend":true,"clicks":true,"points":[[x,y]],
//  "title","legends":[...],"labels":[...],"selectionType":n}
//   -> {"piece":[w,h]|null,"yAxisLabelWidth","titleHeight","legendHeight","body":[x,y,w,h],
//       "slot","segments":[{"group","item","rect"}],"netY":[...],
//       "grid":[{"y","label","origin"}],"hits":[{"group","item","type","clicked"}]}
//
// {"op":"report.pie","values":[...],"offer":[W,H,S],"expanse":0,"layoutHorizontal":false,
//  "points":[[x,y]],"clicks":true,"title","legends":[...]}
//   -> {"piece":{"size","diameter","horizontal"}|null,"titleHeight","legendHeight",
//       "chartFrame":[x,y,w,h],"slices":[[start,end]],"hits":[index|null]}
//
// Charts are laid out at scale 1 with the report style's real fonts; rects
// are [x, y, w, h] with y growing downwards; a missing index is null. The
// bar chart's geometry is taken at "size" (else the piece's size), its
// segments listed for the items that have one; without "axis" the chart's
// axis spans zero and the stacked values. A pie's hits are the slice under
// the point, else the legend entry under it. A number given as the text
// "NaN" or "inf" (or null) stands for that value.
#include "ProbeRegistry.h"

#include "QVTReportBarChart.h"
#include "QVTReportBarChartGeometry.h"
#include "QVTReportBarChartHover.h"
#include "QVTReportNotFound.h"
#include "QVTReportPieChart.h"
#include "QVTReportPieChartGeometry.h"
#include "QVTReportPieChartHover.h"
#include "QVTReportPieChartLayoutInfo.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace MIRVO_PROBE_FILE_ID {

// Turns a chart request into numbers, hands them to the real axis and chart classes, and reports
// the geometry they work out as JSON. The small parsers near the top return an empty optional for
// malformed input, which the operations turn into a failed result before a chart is built or
// measured. The bar and pie operations copy the request into a data source that the chart reads
// through callbacks, so the source has to be filled before layout and has to outlive the chart.
// Hit results come from asking the finished geometry about each requested point.
std::optional<double> numberOf(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    // An explicit null is read as NaN, while a missing key is undefined and falls through to the
    // empty result, so callers can still tell "absent" from "not a number".
    if (value.isNull())
        return std::numeric_limits<double>::quiet_NaN();
    if (value.isString()) {
        // Trimming and lowering first lets " -Infinity " match "-infinity" below.
        const QString text = value.toString().trimmed().toLower();
        if (text == QLatin1String("nan"))
            return std::numeric_limits<double>::quiet_NaN();
        if (text == QLatin1String("inf") || text == QLatin1String("infinity") || text == QLatin1String("+inf"))
            return std::numeric_limits<double>::infinity();
        if (text == QLatin1String("-inf") || text == QLatin1String("-infinity"))
            return -std::numeric_limits<double>::infinity();
    }
    // Other text is refused even when it looks numeric: "12" gives no number, and neither do
    // booleans, arrays or objects.
    return std::nullopt;
}

// A negative count accepts an array of any length, including an empty one. A single unreadable
// element refuses the whole array, so positions in the result match positions in the request.
std::optional<std::vector<double>> numbersOf(const QJsonValue &value, qsizetype count = -1)
{
    if (!value.isArray())
        return std::nullopt;
    std::vector<double> numbers;
    for (const QJsonValue &element : value.toArray()) {
        const std::optional<double> number = numberOf(element);
        if (!number)
            return std::nullopt;
        numbers.push_back(*number);
    }
    if (count >= 0 && qsizetype(numbers.size()) != count)
        return std::nullopt;
    return numbers;
}

// True for an empty list, so callers that index into the numbers also check the length. It is
// needed because numbersOf lets NaN and infinities through.
bool finiteNumbers(const std::vector<double> &numbers)
{
    return std::all_of(numbers.begin(), numbers.end(), [](double n) { return std::isfinite(n); });
}

// The not-found marker has to be caught before the conversion, or it would appear in the answer as
// a huge but ordinary-looking index.
QJsonValue indexJson(quint64 index)
{
    return index == QVTReportNotFound ? QJsonValue(QJsonValue::Null) : QJsonValue(double(index));
}

QJsonArray rectJson(const QRectF &rect)
{
    return QJsonArray{rect.x(), rect.y(), rect.width(), rect.height()};
}

// A request without points gives an empty list and so an empty "hits", which differs from the
// empty optional returned for malformed points. NaN and infinite coordinates count as malformed
// here.
std::optional<std::vector<QPointF>> pointsOf(const QJsonObject &request)
{
    std::vector<QPointF> points;
    const QJsonValue value = request.value(QLatin1String("points"));
    if (value.isUndefined())
        return points;
    if (!value.isArray())
        return std::nullopt;
    for (const QJsonValue &element : value.toArray()) {
        const auto xy = numbersOf(element, 2);
        if (!xy || !finiteNumbers(*xy))
            return std::nullopt;
        points.emplace_back((*xy)[0], (*xy)[1]);
    }
    return points;
}

// An absent key is an empty list and leaves the error untouched; only a value that is not an array
// sets it. The error is passed in so that several optional fields can be read before it is tested
// once.
std::optional<QStringList> stringsOf(const QJsonObject &request, const char *key, mirvo::Error *error)
{
    const QJsonValue value = request.value(QLatin1String(key));
    if (value.isUndefined())
        return QStringList();
    if (!value.isArray()) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be an array of texts").arg(QLatin1String(key)));
        return std::nullopt;
    }
    // An element that is not text becomes an empty string instead of failing, which keeps later
    // entries in place: ["A", 5, "C"] gives "A", "" and "C".
    QStringList strings;
    for (const QJsonValue &element : value.toArray())
        strings.append(element.toString());
    return strings;
}

// The offered size and slop: [W, H, S] of finite numbers, S optional.
std::optional<std::vector<double>> offerOf(const QJsonValue &value)
{
    auto offer = numbersOf(value);
    if (!offer || offer->size() < 2 || offer->size() > 3 || !finiteNumbers(*offer))
        return std::nullopt;
    // Fills in a missing slop with zero, so callers can read three entries without checking: [300,
    // 200] becomes [300, 200, 0].
    offer->resize(3, 0);
    return offer;
}

ProbeResult reportAxisOp(const QJsonObject &request)
{
    const std::optional<double> min = numberOf(request.value(QLatin1String("min")));
    const std::optional<double> max = numberOf(request.value(QLatin1String("max")));
    const QJsonValue stepsValue = request.value(QLatin1String("steps"));
    if (!min || !max)
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"min\" and \"max\" must be numbers")));
    // A missing step count means 6. A value of another type becomes -1, which the range check
    // below refuses.
    const double steps = stepsValue.isUndefined() ? 6 : stepsValue.toDouble(-1);
    // The negated comparison also refuses NaN, and the floor comparison refuses fractions such as
    // 2.5. The upper bound limits what is asked of the axis.
    if (!(steps >= 0) || steps != std::floor(steps) || steps > 1e6)
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"steps\" must be a whole number")));

    // Min and max are passed on without a finiteness check, so the axis can be asked about NaN and
    // infinite bounds as well.
    const QVTReportAxis axis(*min, *max, std::size_t(steps));
    QJsonArray values;
    QJsonArray origins;
    QJsonArray labels;
    // The bound is inclusive because steps are the gaps between values: a step count of 4 gives
    // five values, at indexes 0 to 4.
    for (std::size_t step = 0; step <= axis.stepCount(); ++step) {
        const double value = axis.valueForStepIndex(step);
        values.append(value);
        if (axis.isOriginStepIndex(step))
            origins.append(double(step));
        labels.append(QString::asprintf("%g", value));
    }
    return ProbeResult::ok(QJsonObject{{"axisMin", axis.axisMin()},
                                       {"axisMax", axis.axisMax()},
                                       {"stepSize", axis.stepSize()},
                                       {"stepCount", double(axis.stepCount())},
                                       {"values", values},
                                       {"origins", origins},
                                       {"labels", labels}});
}

// Answers the bar chart's questions from plain fields that reportBarOp fills in. The chart is
// given a pointer to this object, so it must live as long as the chart does.
class ProbeBarSource : public QVTReportBarChartDataSource
{
public:
    std::vector<std::vector<double>> groups;
    // Length of the longest group. Groups may differ in length, and the chart is told this one
    // count for all of them.
    quint64 items = 0;
    double axisMin = 0;
    double axisMax = 0;
    // Empty means the chart's own requested step count is used for the axis.
    std::optional<quint64> axisSteps;
    QString title = QStringLiteral("Chart");
    QStringList legends;
    QStringList labels;
    bool clicks = false;
    // Doubles as the switch for the optional callback: while it is empty, the source says it does
    // not answer selection types.
    std::optional<int> selectionType;
    // Counts click callbacks, so that a caller can compare it before and after a mouse release to
    // see whether that release was taken as a click.
    int clicked = 0;

    QString reportBarChartTitle(QVTReportBarChart &) override { return title; }
    quint64 reportBarChartItemCount(QVTReportBarChart &) override { return items; }
    quint64 reportBarChartGroupCount(QVTReportBarChart &) override { return groups.size(); }
    double reportBarChartValueForItem(QVTReportBarChart &, quint64 item, quint64 group) override
    {
        // The group index is not checked and must be below the group count. The item index may run
        // past a short group and then reads as zero: with [[1, 2], [3]] there are two items, and
        // item 1 of group 1 is 0.
        const auto &values = groups[std::size_t(group)];
        return item < values.size() ? values[std::size_t(item)] : 0;
    }
    QVTReportAxis reportBarChartAxisWithRequestedStepCount(QVTReportBarChart &, quint64 stepCount) override
    {
        return QVTReportAxis(axisMin, axisMax, axisSteps.value_or(stepCount));
    }
    QString reportBarChartLegendTitleForItem(QVTReportBarChart &, quint64 item) override
    {
        // Items beyond the supplied legends get a name counted from one, so with a single legend
        // given, item 1 is called "Item 2".
        return item < quint64(legends.size()) ? legends[qsizetype(item)] : QStringLiteral("Item %1").arg(item + 1);
    }
    QString reportBarChartLabelForGroup(QVTReportBarChart &, quint64 group) override
    {
        return group < quint64(labels.size()) ? labels[qsizetype(group)] : QStringLiteral("Group %1").arg(group + 1);
    }
    QColor reportBarChartColorForItem(QVTReportBarChart &, quint64 item) override
    {
        // Steps the hue by 47 degrees around the circle: item 7 gets 329, and item 8 gets 376 -
        // 360 = 16. As 47 and 360 share no factor, a hue repeats only after 360 items.
        return QColor::fromHsv(int(item * 47 % 360), 160, 210);
    }
    bool respondsToDidClickOnActiveGroup() const override { return clicks; }
    void reportBarChartDidClickOnActiveGroup(QVTReportBarChart &, quint64, quint64, QObject *) override { ++clicked; }
    bool respondsToSelectionTypeForItem() const override { return selectionType.has_value(); }
    // Reads the optional without a check, so it may be called only when
    // respondsToSelectionTypeForItem is true.
    int reportBarChartSelectionTypeForItem(QVTReportBarChart &, quint64, quint64) override { return *selectionType; }
};

// Reads and checks the request first, then builds the chart, settles its size, and measures
// everything from one geometry object, so that segments, grid and hits all describe the same
// layout.
ProbeResult reportBarOp(const QJsonObject &request)
{
    ProbeBarSource source;
    const QJsonValue valuesValue = request.value(QLatin1String("values"));
    if (!valuesValue.isArray())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"values\" must be an array of groups")));
    for (const QJsonValue &group : valuesValue.toArray()) {
        auto values = numbersOf(group);
        if (!values)
            return ProbeResult::fail(probeMalformed(QStringLiteral("each group of \"values\" must be numbers")));
        // The size has to be read before the next line moves the numbers away.
        source.items = std::max<quint64>(source.items, values->size());
        source.groups.push_back(std::move(*values));
    }

    const QJsonValue axisValue = request.value(QLatin1String("axis"));
    if (axisValue.isUndefined()) {
        // Zero and the highest and lowest stacks.
        for (const auto &group : source.groups) {
            double up = 0;
            double down = 0;
            // Positive and negative values stack separately: [3, -2, 4] reaches up to 7 and down
            // to -2. NaN and infinities count as zero, since one of them would spoil the whole
            // sum. Both limits start at zero, so a chart with only positive values keeps an axis
            // minimum of 0.
            for (double value : group)
                (value > 0 ? up : down) += std::isfinite(value) ? value : 0;
            source.axisMax = std::max(source.axisMax, up);
            source.axisMin = std::min(source.axisMin, down);
        }
    } else {
        const auto axis = numbersOf(axisValue);
        if (!axis || axis->size() < 2 || axis->size() > 3)
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"axis\" must be [min, max, steps]")));
        source.axisMin = (*axis)[0];
        source.axisMax = (*axis)[1];
        if (axis->size() == 3) {
            // NaN fails the comparison and is refused here, before the conversion to an unsigned
            // integer, which is undefined for NaN, negative or too large values.
            if (!((*axis)[2] >= 0) || (*axis)[2] > 1e6)
                return ProbeResult::fail(probeMalformed(QStringLiteral("axis steps must be a whole number")));
            source.axisSteps = quint64((*axis)[2]);
        }
    }

    mirvo::Error error;
    // The three kinds of optional field share one error, tested once below. When no title is
    // given, the source's default "Chart" stays.
    source.title = probeOptionalString(request, "title", &error).value_or(source.title);
    const auto legends = stringsOf(request, "legends", &error);
    const auto labels = stringsOf(request, "labels", &error);
    const std::optional<int> selectionType = probeOptionalInt(request, "selectionType", &error);
    if (error || !legends || !labels)
        return ProbeResult::fail(error);
    source.legends = *legends;
    source.labels = *labels;
    source.selectionType = selectionType;
    source.clicks = request.value(QLatin1String("clicks")).toBool(false);
    const auto points = pointsOf(request);
    if (!points)
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"points\" must be [[x, y], ...]")));

    QVTReportBarChart chart(QStringLiteral("bar_chart"));
    // The source is declared before the chart and is therefore destroyed after it, which keeps
    // this pointer valid for the chart's whole life.
    chart.setDataSource(&source);
    chart.setHasLegend(request.value(QLatin1String("legend")).toBool(true));

    // Stays null both when nothing was offered and when the chart does not fit the offer.
    QJsonValue piece = QJsonValue::Null;
    std::optional<QSizeF> pieceSize;
    const QJsonValue offerValue = request.value(QLatin1String("offer"));
    if (!offerValue.isUndefined()) {
        const auto offer = offerOf(offerValue);
        if (!offer)
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"offer\" must be [W, H, S]")));
        if (const auto info = chart.layoutInfoForSize({(*offer)[0], (*offer)[1]}, (*offer)[2])) {
            pieceSize = info->size();
            piece = QJsonArray{info->size().width(), info->size().height()};
        }
    }
    // An explicit size wins over the size of the laid-out piece, so a request can give both to see
    // the piece for one and the geometry for the other. With neither there is nothing to measure,
    // and the request fails.
    QSizeF size;
    const QJsonValue sizeValue = request.value(QLatin1String("size"));
    if (!sizeValue.isUndefined()) {
        const auto wh = numbersOf(sizeValue, 2);
        if (!wh || !finiteNumbers(*wh) || (*wh)[0] < 0 || (*wh)[1] < 0)
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"size\" must be [W, H]")));
        size = QSizeF((*wh)[0], (*wh)[1]);
    } else if (pieceSize) {
        size = *pieceSize;
    } else {
        return ProbeResult::fail(probeMalformed(QStringLiteral("a chart needs \"size\" or a fitting \"offer\"")));
    }

    const QVTReportBarChartGeometry geometry(chart, size);
    QJsonArray segments;
    QJsonArray netY;
    for (quint64 group = 0; group < geometry.groupCount(); ++group) {
        const auto frames = geometry.segmentFrames(group);
        for (std::size_t item = 0; item < frames.size(); ++item) {
            // Frames without an area are left out, but the item index is still that of the
            // request, so the listed items may have gaps.
            if (!frames[item].isEmpty())
                segments.append(QJsonObject{{"group", double(group)}, {"item", double(item)},
                                            {"rect", rectJson(frames[item])}});
        }
        // Each group adds exactly one entry, null when there is no plot, so the position in "netY"
        // is the group index.
        netY.append(geometry.hasPlot() ? QJsonValue(geometry.netValueY(group)) : QJsonValue(QJsonValue::Null));
    }
    QJsonArray grid;
    const auto lines = geometry.gridLines();
    // The label is looked up with the grid line's index, which relies on the geometry giving a
    // label text for each line.
    for (std::size_t step = 0; step < lines.size(); ++step) {
        grid.append(QJsonObject{{"y", lines[step].y},
                                {"label", geometry.stepLabelTexts()[step]},
                                {"origin", lines[step].origin}});
    }
    QJsonArray hits;
    for (const QPointF &point : *points) {
        const quint64 group = geometry.groupIndexForPoint(point);
        // Items are looked up within a group, so a point outside the groups is not found without
        // asking for its item.
        const quint64 item = group == QVTReportNotFound ? QVTReportNotFound : geometry.itemIndexForPoint(point, group);
        // A new hover for each point keeps one point's selection from affecting the next. The move
        // comes before the release, as with a real mouse, so that the hover has seen the point
        // before the click arrives.
        QVTReportBarChartHover hover;
        hover.mouseMoved(chart, geometry, point);
        // The counter runs on over all points, so only a rise across this one release marks the
        // point as clicked.
        const int before = source.clicked;
        hover.mouseUp(chart, geometry, point, nullptr);
        hits.append(QJsonObject{{"group", indexJson(group)},
                                {"item", indexJson(item)},
                                {"type", hover.selection().type},
                                {"clicked", source.clicked > before}});
    }
    // The slot width can be non-finite, which JSON numbers cannot express, so it is reported as 0
    // in that case.
    return ProbeResult::ok(QJsonObject{{"piece", piece},
                                       {"yAxisLabelWidth", geometry.yAxisLabelWidth()},
                                       {"titleHeight", geometry.titleHeight()},
                                       {"legendHeight", geometry.legendHeight()},
                                       {"body", rectJson(geometry.chartBodyFrame())},
                                       {"slot", std::isfinite(geometry.slotWidth()) ? QJsonValue(geometry.slotWidth())
                                                                                    : QJsonValue(0)},
                                       {"segments", segments},
                                       {"netY", netY},
                                       {"grid", grid},
                                       {"hits", hits}});
}

// The pie chart's counterpart of ProbeBarSource, with the same rule that it must outlive the
// chart. The slice count is the number of values, so an index below that count is valid for the
// unchecked lookup of a value.
class ProbePieSource : public QVTReportPieChartDataSource
{
public:
    std::vector<double> values;
    QString title = QStringLiteral("Chart");
    QStringList legends;
    bool clicks = false;

    QString reportPieChartTitle(QVTReportPieChart &) override { return title; }
    quint64 reportPieChartSliceCount(QVTReportPieChart &) override { return values.size(); }
    double reportPieChartValueForSliceIndex(QVTReportPieChart &, quint64 slice) override
    {
        return values[std::size_t(slice)];
    }
    QColor reportPieChartColorForSliceIndex(QVTReportPieChart &, quint64 slice) override
    {
        return QColor::fromHsv(int(slice * 47 % 360), 160, 210);
    }
    QString reportPieChartLegendForSliceIndex(QVTReportPieChart &, quint64 slice) override
    {
        return slice < quint64(legends.size()) ? legends[qsizetype(slice)] : QStringLiteral("Slice %1").arg(slice + 1);
    }
    QString reportPieChartNoDataString(QVTReportPieChart &) override { return QStringLiteral("No data"); }
    bool respondsToDidClickOnActiveSliceIndex() const override { return clicks; }
};

// Unlike the bar chart, a pie has no separate "size", so an offer is required and also serves as
// the size to measure when the layout does not fit.
ProbeResult reportPieOp(const QJsonObject &request)
{
    ProbePieSource source;
    const auto values = numbersOf(request.value(QLatin1String("values")));
    if (!values)
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"values\" must be an array of numbers")));
    source.values = *values;
    mirvo::Error error;
    source.title = probeOptionalString(request, "title", &error).value_or(source.title);
    const auto legends = stringsOf(request, "legends", &error);
    if (error || !legends)
        return ProbeResult::fail(error);
    source.legends = *legends;
    source.clicks = request.value(QLatin1String("clicks")).toBool(false);
    const auto offer = offerOf(request.value(QLatin1String("offer")));
    if (!offer)
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"offer\" must be [W, H, S]")));
    const QJsonValue expanse = request.value(QLatin1String("expanse"));
    // Absent and null are both accepted and become 0 when the expanse is set below; text such as
    // "NaN" is refused, as this does not go through numberOf.
    if (!expanse.isUndefined() && !expanse.isNull() && !expanse.isDouble())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"expanse\" must be a number")));
    const auto points = pointsOf(request);
    if (!points)
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"points\" must be [[x, y], ...]")));

    QVTReportPieChart chart(QStringLiteral("pie_chart"));
    chart.setDataSource(&source);
    chart.setExpanse(expanse.toDouble(0));
    chart.setLayoutHorizontal(request.value(QLatin1String("layoutHorizontal")).toBool(false));

    QJsonValue piece = QJsonValue::Null;
    std::shared_ptr<const QVTReportPieChartGeometry> geometry;
    // The cast gives null both for a missing layout and for one of another class, and either leads
    // to the fallback below.
    const auto info = std::dynamic_pointer_cast<QVTReportPieChartLayoutInfo>(
        chart.layoutInfoForSize({(*offer)[0], (*offer)[1]}, (*offer)[2]));
    if (info) {
        // Takes the geometry the layout already holds, so the slices and hits describe the same
        // arrangement as the reported piece.
        geometry = info->geometry();
        piece = QJsonObject{{"size", QJsonArray{info->size().width(), info->size().height()}},
                            {"diameter", info->chartDiameter()},
                            {"horizontal", info->layoutHorizontal()}};
    } else {
        // What would not fit, measured as the vertical layout at the width.
        const qreal diameter = chart.chartDiameterForWidth((*offer)[0]);
        // Gives the caller heights, slices and hits even without a fitting layout. The diameter
        // follows from the offered width alone, and "piece" stays null to show that the offer did
        // not fit.
        geometry = std::make_shared<const QVTReportPieChartGeometry>(chart, QSizeF((*offer)[0], (*offer)[1]),
                                                                     diameter, false);
    }
    QJsonArray slices;
    for (const auto &slice : geometry->slices())
        slices.append(QJsonArray{slice.startAngle, slice.endAngle});
    QJsonArray hits;
    // Adds one entry per point in request order, null where nothing is hit, so hits can be matched
    // to points by position.
    for (const QPointF &point : *points)
        hits.append(indexJson(geometry->indexForPoint(point)));
    return ProbeResult::ok(QJsonObject{{"piece", piece},
                                       {"titleHeight", geometry->titleHeight()},
                                       {"legendHeight", geometry->legendHeight()},
                                       {"chartFrame", rectJson(geometry->chartFrame())},
                                       {"slices", slices},
                                       {"hits", hits}});
}

} // namespace

MIRVO_PROBE_OP("report.axis", reportAxisOp);
MIRVO_PROBE_OP("report.bar", reportBarOp);
MIRVO_PROBE_OP("report.pie", reportPieOp);
