#pragma once

#include <QPointF>
#include <QRectF>

#include <functional>

class QVTTransactionTableHeaderCell;

// A press, drags and a release on the register header, turned into at most
// one click of a field. A press on a visible field that takes clicks
// highlights it; dragging off it clears the highlight and back over it
// restores it; releasing over it reports the click. The release ends the
// tracking and clears the highlight.
class QVTTransactionTableHeaderClickTracker
{
public:
    // Whether a field takes clicks: what the register's delegate answers.
    using WillClick = std::function<bool(int field)>;

    // Fields take clicks as the register answers (isClickableField).
    QVTTransactionTableHeaderClickTracker();
    explicit QVTTransactionTableHeaderClickTracker(WillClick willClick);

    // Whether the register header takes the press: every press on one of
    // its cells, also where no field starts tracking (the plain header
    // never sees those); false only without a register header cell.
    bool mousePressed(QVTTransactionTableHeaderCell *cell, const QPointF &point, const QRectF &cellFrame);
    void mouseDragged(QVTTransactionTableHeaderCell &cell, const QPointF &point, const QRectF &cellFrame);
    // The clicked field, 0 for none.
    int mouseReleased(QVTTransactionTableHeaderCell &cell, const QPointF &point, const QRectF &cellFrame);

    bool isTracking() const { return m_field != 0; }
    int trackedField() const { return m_field; }

private:
    WillClick m_willClick;
    int m_field = 0;
};
