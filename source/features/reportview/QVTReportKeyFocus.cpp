/*
 * Brings the part of a report that has the keys into sight and outlines it. Revealing climbs from
 * the view to the nearest enclosing scroll area, maps the rectangle into that area's content and
 * asks it to scroll there. The delayed form queues the same work on the event loop and drops it if
 * the view is gone or hidden by then.
 */
#include "QVTReportKeyFocus.h"

#include "views/QVTMCenteringView.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>

namespace {

// Room kept round what is revealed, so a row does not sit on the edge.
constexpr int kRevealMargin = 24;

template<typename T>
T *ancestorOf(QWidget *view)
{
    for (QWidget *each = view ? view->parentWidget() : nullptr; each; each = each->parentWidget())
        if (auto *found = qobject_cast<T *>(each))
            return found;
    return nullptr;
}

} // namespace

void QVTReportKeyFocus::reveal(QWidget *view, const QRect &rect)
{
    auto *scroller = ancestorOf<QScrollArea>(view);
    if (!scroller || !scroller->widget() || !scroller->widget()->isAncestorOf(view))
        return;
    QRectF shown(view->mapTo(scroller->widget(), rect.topLeft()), rect.size());
    // A zoomed report is drawn at the zoom, not where its views stand.
    auto *centering = qobject_cast<QVTMCenteringView *>(scroller->widget());
    if (centering && centering->viewToCenter() && centering->viewToCenter()->isAncestorOf(view))
        shown = centering->mapRectFromContent(QRectF(view->mapTo(centering->viewToCenter(), rect.topLeft()), rect.size()));
    const QPointF centre = shown.center();
    // ensureVisible takes a centre point and the room wanted on each side of it, so half the size
    // plus the margin asks for the whole rectangle: a row of 200 by 20 wants 124 and 34 around its
    // centre.
    scroller->ensureVisible(int(centre.x()), int(centre.y()), int(shown.width() / 2) + kRevealMargin,
                            int(shown.height() / 2) + kRevealMargin);
}

void QVTReportKeyFocus::revealLater(QWidget *view, const QRect &rect)
{
    QTimer::singleShot(0, view, [guard = QPointer<QWidget>(view), rect] {
        if (guard && guard->isVisible())
            reveal(guard, rect);
    });
}

void QVTReportKeyFocus::drawMark(QPainter &painter, const QPainterPath &shape, const QPalette &palette)
{
    painter.save();
    QPen pen(palette.color(QPalette::Active, QPalette::Highlight), 2.5);
    pen.setCosmetic(true);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPath(shape);
    painter.restore();
}
