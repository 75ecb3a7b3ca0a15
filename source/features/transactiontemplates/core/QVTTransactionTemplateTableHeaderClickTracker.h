#pragma once

#include <QPointF>
#include <QRectF>

#include <functional>

class QVTTransactionTemplateTableHeaderViewCell;

// A press, drags and a release on the template list's header, turned into
// at most one click of a field. A press on a field that the table's delegate
// lets start highlights it; dragging off it clears the highlight and back
// over it restores it; releasing over it reports the click to the delegate.
// The release ends the tracking and clears the highlight.
class QVTTransactionTemplateTableHeaderClickTracker
{
public:
    // Whether a press on the field may start; empty: every field but 0.
    using WillClick = std::function<bool(int field)>;
    // A completed click; empty: the delegate takes no clicks, and the header
    // then tracks nothing at all.
    using DidClick = std::function<void(int field)>;

    QVTTransactionTemplateTableHeaderClickTracker(WillClick willClick, DidClick didClick);

    // What the template list answers before a click: the picture fields 1
    // and 6, the unused 11 and no field (0) start nothing.
    static bool listTakesClickOnField(int field);

    // Whether the header keeps the press to itself: every press on a
    // template header cell, also where no field starts tracking (the plain
    // header never sees those); false only without such a cell.
    bool mousePressed(QVTTransactionTemplateTableHeaderViewCell *cell, const QPointF &point, const QRectF &cellFrame);
    void mouseDragged(QVTTransactionTemplateTableHeaderViewCell &cell, const QPointF &point, const QRectF &cellFrame);
    // The clicked field, told to the delegate; 0 for none.
    int mouseReleased(QVTTransactionTemplateTableHeaderViewCell &cell, const QPointF &point, const QRectF &cellFrame);

    bool isTracking() const { return m_field != 0; }
    int trackedField() const { return m_field; }

private:
    WillClick m_willClick;
    DidClick m_didClick;
    int m_field = 0;
};
