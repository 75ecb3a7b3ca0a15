#pragma once

#include <QPointF>
#include <QRectF>

// What the graph's rules need of the view that shows them, in the graph's
// own coordinates: x grows to the right and y upwards from the bottom edge.
// The widget answers for a scroll area; the conformance harness for a
// simulated one.
class QVTHiLoCloseGraphHost
{
public:
    virtual ~QVTHiLoCloseGraphHost() = default;

    virtual QRectF frame() const = 0;
    // Keeps the origin and height.
    virtual void setFrameWidth(double width) = 0;
    // The part of the graph that its scroll area shows.
    virtual QRectF visibleRect() const = 0;
    // Makes the point the visible rectangle's origin, as far as the frame
    // allows.
    virtual void scrollToPoint(QPointF origin) = 0;
    // Scrolls a little towards a pointer that left the visible rectangle
    // while dragging.
    virtual void autoscroll(QPointF pointer) = 0;

    virtual void setNeedsDisplay() = 0;
    virtual void setRulerNeedsDisplay() = 0;
    virtual void makeFirstResponder() = 0;
    virtual void beep() = 0;
};
