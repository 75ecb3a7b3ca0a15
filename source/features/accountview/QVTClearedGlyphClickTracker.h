#pragma once

#include <QPointF>
#include <QRectF>
#include <Qt>

// A press, drags and a release on a register row's cleared-state glyph,
// turned into at most one click. Only a left press inside the glyph's
// active rectangle starts tracking; the table then leaves the press alone
// (no selection). While tracking, the glyph is highlighted whenever the
// pointer is over it; a release over it is the click. The release ends the
// tracking either way.
class QVTClearedGlyphClickTracker
{
public:
    // Whether tracking starts; when it does not, the press is the table's.
    bool mousePressed(const QPointF &point, Qt::MouseButton button, const QRectF &activeRect);
    void mouseDragged(const QPointF &point);
    // Whether the release completes the click.
    bool mouseReleased(const QPointF &point);
    // Forgets a press without a click, e.g. when the rows change under it.
    void cancel();

    bool isTracking() const { return m_tracking; }
    // The glyph is drawn pressed.
    bool isHighlighted() const { return m_tracking && m_highlighted; }
    QRectF activeRect() const { return m_activeRect; }

    // The point lies in the rectangle: left and top edges in, right and
    // bottom edges out.
    static bool contains(const QRectF &rect, const QPointF &point);

private:
    QRectF m_activeRect;
    bool m_tracking = false;
    bool m_highlighted = false;
};
