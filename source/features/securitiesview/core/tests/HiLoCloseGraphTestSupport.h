/*
 * Supplies the three partners a graph model needs in a test: a data source that answers from lists
 * and logs each question, a delegate that records reported indexes, and a host that simulates a
 * scrolling area. Tests set the public fields directly and read the logs and counters back. The
 * logs and counters only grow, so a test clears them itself between steps. The graph pointer
 * passed to the callbacks is ignored.
 */
#pragma once

#include "QVTHiLoCloseGraphDataSource.h"
#include "QVTHiLoCloseGraphDelegate.h"
#include "QVTHiLoCloseGraphHost.h"

#include <QList>
#include <QStringList>

#include <algorithm>

// Fixed numbers, with a log of what the graph asked.
class RecordingGraphDataSource : public QVTHiLoCloseGraphDataSource
{
public:
    QList<QVTHiLoCloseDataPoint> points;
    QList<QVTHiLoCloseGraphSectionInfo> sections;
    double maximum = 100;
    double minimum = 0;
    QStringList asked;

    // Sections of the given lengths titled "S0", "S1", ...
    void setSectionLengths(const QList<quint64> &lengths)
    {
        sections.clear();
        // The first number of each range stays 0, so a section's place follows only from the
        // lengths before it: lengths 3, 2 and 5 start at points 0, 3 and 5.
        for (qsizetype i = 0; i < lengths.size(); ++i)
            sections.append({{0, lengths.at(i)}, QStringLiteral("S%1").arg(i)});
    }

    quint64 hiLoCloseGraphNumberOfDataPoints(QVTHiLoCloseGraph *) override
    {
        asked.append(QStringLiteral("count"));
        return quint64(points.size());
    }
    QVTHiLoCloseDataPoint hiLoCloseGraphDataPointForIndex(QVTHiLoCloseGraph *, quint64 index) override
    {
        asked.append(QStringLiteral("point %1").arg(index));
        // The index must be below the reported count, since at() does not accept one out of range.
        return points.at(qsizetype(index));
    }
    double hiLoCloseGraphMaxValue(QVTHiLoCloseGraph *) override
    {
        asked.append(QStringLiteral("max"));
        return maximum;
    }
    double hiLoCloseGraphMinValue(QVTHiLoCloseGraph *) override
    {
        asked.append(QStringLiteral("min"));
        return minimum;
    }
    quint64 hiLoGraphNumberOfBackgroundSections(QVTHiLoCloseGraph *) override
    {
        asked.append(QStringLiteral("sections"));
        return quint64(sections.size());
    }
    QVTHiLoCloseGraphSectionInfo hiLoCloseGraphBackgroundSectionInfoForIndex(QVTHiLoCloseGraph *,
                                                                              quint64 index) override
    {
        asked.append(QStringLiteral("section %1").arg(index));
        return sections.at(qsizetype(index));
    }
};

class RecordingGraphDelegate : public QVTHiLoCloseGraphDelegate
{
public:
    QList<qint64> indexes;
    void hiLoCloseGraphDidChangeSelectedIndex(QVTHiLoCloseGraph *, qint64 selectedIndex) override
    {
        indexes.append(selectedIndex);
    }
};

// A scroll area of its own: the frame, a visible window onto it that
// scrolls within the frame, and counts of what the rules asked for.
class SimulatedGraphHost : public QVTHiLoCloseGraphHost
{
public:
    SimulatedGraphHost(double frameWidth, double height, QRectF visible)
        : frameRect(0, 0, frameWidth, height)
        , visible(visible)
    {
    }

    QRectF frameRect;
    QRectF visible;
    int beeps = 0;
    int redisplays = 0;
    int rulerRedisplays = 0;
    int firstResponderRequests = 0;
    QList<QPointF> scrolls;
    QList<QPointF> autoscrolls;

    QRectF frame() const override { return frameRect; }
    void setFrameWidth(double width) override
    {
        frameRect.setWidth(width);
        // A narrower frame can leave the window beyond its right edge, so it is pulled back at
        // once.
        clampVisible();
    }
    QRectF visibleRect() const override { return visible; }
    void scrollToPoint(QPointF origin) override
    {
        // The log keeps the origin as requested, before clamping, so it can differ from where the
        // window ends up. Only x is applied.
        scrolls.append(origin);
        visible.moveLeft(origin.x());
        clampVisible();
    }
    void autoscroll(QPointF pointer) override
    {
        autoscrolls.append(pointer);
        // Moves just far enough to bring the pointer inside. The right edge is excluded, hence the
        // 1: with a window from 0 to 200, a pointer at 250 moves the left edge to 51 and the right
        // edge to 251.
        if (pointer.x() < visible.left())
            visible.moveLeft(pointer.x());
        else if (pointer.x() >= visible.right())
            visible.moveLeft(pointer.x() - visible.width() + 1);
        clampVisible();
    }
    void setNeedsDisplay() override { ++redisplays; }
    void setRulerNeedsDisplay() override { ++rulerRedisplays; }
    void makeFirstResponder() override { ++firstResponderRequests; }
    void beep() override { ++beeps; }

    // Like a clip view: the visible window never leaves the frame.
    void clampVisible()
    {
        // std::clamp needs a lower bound no greater than the upper one. A 100 wide frame under a
        // 400 wide window would give -300, so the limit becomes 0 and the window stays at the
        // left.
        const double limit = std::max(0.0, frameRect.width() - visible.width());
        visible.moveLeft(std::clamp(visible.left(), 0.0, limit));
    }
};
