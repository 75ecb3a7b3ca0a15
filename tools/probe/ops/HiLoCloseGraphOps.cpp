// The price graph's rules on a simulated scroll area, without a widget.
//
//   {"op":"graph.layout","points":[[open,close,high,low],…],"min":0,"max":100,
//    "sections":[3,2],"height":200,"visible":[0,400],"selectedIndex":5,
//    "events":[{"click":20},{"key":"left"},{"drag":[52,-25]}]}
//       {"frameWidth","axis":{"min","max","step","stepCount"},
//        "bars":[{"x","open","close","high","low"}],"bands":[{"x","width","shaded"}],
//        "ruler":[{"y","label"}],"selectedIndex","beeps","delegateCalls":[…]}
//
// All in the graph's y-up coordinates. The graph is given selectedIndex
// without its delegate hearing of it (a new graph's 1 when absent), reloads
// and is drawn; then each event is handled and the graph drawn again. Every
// drawing redraws the visible rectangle [x, 0, width, height]; the ruler is
// as high as the graph. The frame starts as wide as the visible rectangle
// reaches and the visible rectangle stays inside the frame, as a scroll
// area keeps it.
//
// Events: "click" x presses the mouse at x; "key" is "left", "right", "up" or
// "down"; "drag" [start x, dx] drags without a press: its first dragged
// event at the start decides whether the drag follows the selection bar, the
// next one moves dx, then the button goes up. Bars and bands are those of
// the last drawing, "shaded" whether a band was filled; "beeps" counts every
// beep and "delegateCalls" lists the indexes the delegate was told.
#include "ProbeRegistry.h"

#include "QVTHiLoCloseGraphDataSource.h"
#include "QVTHiLoCloseGraphDelegate.h"
#include "QVTHiLoCloseGraphHost.h"
#include "QVTHiLoCloseGraphModel.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace MIRVO_PROBE_FILE_ID {

class ProbeGraphData final : public QVTHiLoCloseGraphDataSource
{
public:
    QList<QVTHiLoCloseDataPoint> points;
    QList<QVTHiLoCloseGraphSectionInfo> sections;
    double maximum = 0;
    double minimum = 0;

    quint64 hiLoCloseGraphNumberOfDataPoints(QVTHiLoCloseGraph *) override { return quint64(points.size()); }
    QVTHiLoCloseDataPoint hiLoCloseGraphDataPointForIndex(QVTHiLoCloseGraph *, quint64 index) override
    {
        return points.at(qsizetype(index));
    }
    double hiLoCloseGraphMaxValue(QVTHiLoCloseGraph *) override { return maximum; }
    double hiLoCloseGraphMinValue(QVTHiLoCloseGraph *) override { return minimum; }
    quint64 hiLoGraphNumberOfBackgroundSections(QVTHiLoCloseGraph *) override { return quint64(sections.size()); }
    QVTHiLoCloseGraphSectionInfo hiLoCloseGraphBackgroundSectionInfoForIndex(QVTHiLoCloseGraph *,
                                                                              quint64 index) override
    {
        return sections.at(qsizetype(index));
    }
};

class ProbeGraphDelegate final : public QVTHiLoCloseGraphDelegate
{
public:
    QJsonArray calls;
    void hiLoCloseGraphDidChangeSelectedIndex(QVTHiLoCloseGraph *, qint64 selectedIndex) override
    {
        calls.append(selectedIndex);
    }
};

// A clip view over the frame: scrolling moves the visible rectangle's x and
// never past the frame's ends.
class ProbeGraphScrollArea final : public QVTHiLoCloseGraphHost
{
public:
    ProbeGraphScrollArea(double visibleX, double visibleWidth, double height)
        : m_frame(0, 0, visibleX + visibleWidth, height)
        , m_visible(visibleX, 0, visibleWidth, height)
    {
    }

    int beeps = 0;

    QRectF frame() const override { return m_frame; }
    void setFrameWidth(double width) override
    {
        m_frame.setWidth(width);
        keepInside();
    }
    QRectF visibleRect() const override { return m_visible; }
    void scrollToPoint(QPointF origin) override
    {
        m_visible.moveLeft(origin.x());
        keepInside();
    }
    void autoscroll(QPointF pointer) override
    {
        if (pointer.x() < m_visible.left())
            m_visible.moveLeft(pointer.x());
        else if (pointer.x() >= m_visible.left() + m_visible.width())
            m_visible.moveLeft(pointer.x() - m_visible.width() + 1);
        keepInside();
    }
    void setNeedsDisplay() override { }
    void setRulerNeedsDisplay() override { }
    void makeFirstResponder() override { }
    void beep() override { ++beeps; }

private:
    void keepInside()
    {
        const double limit = std::max(0.0, m_frame.width() - m_visible.width());
        m_visible.moveLeft(std::clamp(m_visible.left(), 0.0, limit));
    }

    QRectF m_frame;
    QRectF m_visible;
};

bool graphNumber(const QJsonValue &value, double *number)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return false;
    *number = value.toDouble();
    return true;
}

bool requiredGraphNumber(const QJsonObject &request, const char *key, double *number, mirvo::Error *error)
{
    if (graphNumber(request.value(QLatin1String(key)), number))
        return true;
    *error = probeMalformed(QStringLiteral("\"%1\" must be a number").arg(QLatin1String(key)));
    return false;
}

// A whole number of at least 0 and at most what a double holds exactly.
bool graphCount(const QJsonValue &value, quint64 *count)
{
    double number = 0;
    if (!graphNumber(value, &number) || number < 0 || number != std::floor(number) || number > 9007199254740992.0)
        return false;
    *count = quint64(number);
    return true;
}

bool readGraphRequest(const QJsonObject &request, ProbeGraphData *data, mirvo::Error *error)
{
    const QJsonValue points = request.value(QLatin1String("points"));
    if (!points.isArray()) {
        *error = probeMalformed(QStringLiteral("\"points\" must be an array of [open, close, high, low]"));
        return false;
    }
    for (const QJsonValue &point : points.toArray()) {
        const QJsonArray values = point.toArray();
        double v[4] = {};
        if (!point.isArray() || values.size() != 4 || !graphNumber(values.at(0), &v[0])
            || !graphNumber(values.at(1), &v[1]) || !graphNumber(values.at(2), &v[2])
            || !graphNumber(values.at(3), &v[3])) {
            *error = probeMalformed(QStringLiteral("a point must be four numbers: open, close, high, low"));
            return false;
        }
        data->points.append(QVTHiLoCloseDataPointMake(v[0], v[1], v[2], v[3]));
    }
    if (!requiredGraphNumber(request, "min", &data->minimum, error)
        || !requiredGraphNumber(request, "max", &data->maximum, error))
        return false;

    const QJsonValue sections = request.value(QLatin1String("sections"));
    if (!sections.isUndefined() && !sections.isArray()) {
        *error = probeMalformed(QStringLiteral("\"sections\" must be an array of lengths"));
        return false;
    }
    for (const QJsonValue &section : sections.toArray()) {
        quint64 length = 0;
        if (!graphCount(section, &length)) {
            *error = probeMalformed(QStringLiteral("a section length must be a whole number of at least 0"));
            return false;
        }
        data->sections.append({{0, length}, QString()});
    }
    return true;
}

QJsonArray graphBarsJson(const QList<QVTHiLoCloseGraphBar> &bars)
{
    QJsonArray json;
    for (const QVTHiLoCloseGraphBar &bar : bars)
        json.append(QJsonObject{{"x", bar.x}, {"open", bar.open}, {"close", bar.close}, {"high", bar.high},
                                {"low", bar.low}});
    return json;
}

QJsonArray graphBandsJson(const QList<QVTHiLoCloseGraphBand> &bands)
{
    QJsonArray json;
    for (const QVTHiLoCloseGraphBand &band : bands)
        json.append(QJsonObject{{"x", band.x}, {"width", band.width}, {"shaded", band.shaded}});
    return json;
}

ProbeResult graphLayout(const QJsonObject &request)
{
    mirvo::Error error;
    ProbeGraphData data;
    if (!readGraphRequest(request, &data, &error))
        return ProbeResult::fail(error);

    double height = 0;
    if (!requiredGraphNumber(request, "height", &height, &error))
        return ProbeResult::fail(error);
    const QJsonArray visible = request.value(QLatin1String("visible")).toArray();
    double visibleX = 0;
    double visibleWidth = 0;
    if (visible.size() != 2 || !graphNumber(visible.at(0), &visibleX) || !graphNumber(visible.at(1), &visibleWidth)
        || height <= 0 || visibleWidth <= 0 || visibleX < 0)
        return ProbeResult::fail(probeMalformed(
            QStringLiteral("\"visible\" must be [x, width] with x at least 0, and width and \"height\" above 0")));

    qint64 selected = 1;
    const QJsonValue selectedValue = request.value(QLatin1String("selectedIndex"));
    if (!selectedValue.isUndefined()) {
        double number = 0;
        if (!graphNumber(selectedValue, &number) || number != std::floor(number) || std::abs(number) > 9007199254740992.0)
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"selectedIndex\" must be a whole number")));
        selected = qint64(number);
    }

    const QJsonValue eventsValue = request.value(QLatin1String("events"));
    if (!eventsValue.isUndefined() && !eventsValue.isArray())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"events\" must be an array")));
    const QJsonArray events = eventsValue.toArray();
    // Checked before anything runs, so a bad event changes nothing.
    for (const QJsonValue &event : events) {
        const QJsonObject object = event.toObject();
        double number = 0;
        const QJsonArray drag = object.value(QLatin1String("drag")).toArray();
        const QString key = object.value(QLatin1String("key")).toString();
        const bool valid = event.isObject() && object.size() == 1
                           && (graphNumber(object.value(QLatin1String("click")), &number)
                               || (key == QLatin1String("left") || key == QLatin1String("right")
                                   || key == QLatin1String("up") || key == QLatin1String("down"))
                               || (drag.size() == 2 && graphNumber(drag.at(0), &number)
                                   && graphNumber(drag.at(1), &number)));
        if (!valid)
            return ProbeResult::fail(probeMalformed(
                QStringLiteral("an event is {\"click\":x}, {\"key\":\"left|right|up|down\"} or {\"drag\":[x, dx]}")));
    }

    ProbeGraphScrollArea area(visibleX, visibleWidth, height);
    ProbeGraphDelegate delegate;
    QVTHiLoCloseGraphModel graph(area);
    graph.setDataSource(&data);
    graph.restoreSelectedIndex(selected);
    graph.setDelegate(&delegate);
    graph.reloadData();
    // A drawing that resizes the frame is followed by one of what then
    // shows, as the scroll area's repaint would.
    const auto draw = [&graph, &area] {
        graph.updateFrameLayout();
        return graph.paint(area.visibleRect());
    };
    QVTHiLoCloseGraphPaint drawn = draw();

    const double pointerY = height / 2;
    for (const QJsonValue &event : events) {
        const QJsonObject object = event.toObject();
        if (object.contains(QLatin1String("click"))) {
            graph.mouseDown(QPointF(object.value(QLatin1String("click")).toDouble(), pointerY));
            graph.mouseUp();
        } else if (object.contains(QLatin1String("drag"))) {
            const QJsonArray drag = object.value(QLatin1String("drag")).toArray();
            const double start = drag.at(0).toDouble();
            graph.mouseDragged(QPointF(start, pointerY));
            graph.mouseDragged(QPointF(start + drag.at(1).toDouble(), pointerY));
            graph.mouseUp();
        } else {
            const QString key = object.value(QLatin1String("key")).toString();
            if (key == QLatin1String("left"))
                graph.moveLeft();
            else if (key == QLatin1String("right"))
                graph.moveRight();
            else if (key == QLatin1String("up"))
                graph.moveUp();
            else
                graph.moveDown();
        }
        drawn = draw();
    }

    QJsonArray ruler;
    for (const QVTHiLoCloseGraphRulerTick &tick :
         graph.rulerTicks(height, QLocale(QLocale::English, QLocale::UnitedStates)))
        ruler.append(QJsonObject{{"y", tick.y}, {"label", tick.label}});

    const QVTFMathematicalAxis &axis = graph.verticalAxis();
    return ProbeResult::ok(QJsonObject{
        {"frameWidth", area.frame().width()},
        {"axis", QJsonObject{{"min", axis.axisMin()},
                             {"max", axis.axisMax()},
                             {"step", axis.stepSize()},
                             {"stepCount", double(axis.stepCount())}}},
        {"bars", graphBarsJson(drawn.bars)},
        {"bands", graphBandsJson(drawn.bands)},
        {"ruler", ruler},
        {"selectedIndex", double(graph.selectedIndex())},
        {"beeps", area.beeps},
        {"delegateCalls", delegate.calls},
    });
}

} // namespace

MIRVO_PROBE_OP("graph.layout", graphLayout);
