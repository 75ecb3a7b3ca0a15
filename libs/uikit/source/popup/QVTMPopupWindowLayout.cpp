/*
 * Works out the geometry of an arrowed pop-up: its frame and content rectangle, the side it opens
 * on, its outline and the transform for scaling it. windowFrame is the base: placement calls it
 * again for each side or size it tries, while bestSide tests the room itself with the same margin
 * and arrowInset. The position and arrowShift that placement returns belong with its viewFrame and
 * go to backgroundPath together; mixed with another position, the arrow is drawn on an edge where
 * no room was kept for it. Nothing here changes the parameters, and y grows downwards throughout.
 */
#include "popup/QVTMPopupWindowLayout.h"

#include <QtMath>

#include <algorithm>

// The first word of a position tells where the window lies from the point, so the arrow sits on
// the opposite edge. The second tells which way the window extends along that edge:
// QVTMPositionLeftTop is left of the point and reaches upwards, and it counts as left here, not as
// above.
bool QVTMPopupWindowLayout::isLeft(int position)
{
    return position == QVTMPositionLeft || position == QVTMPositionLeftTop || position == QVTMPositionLeftBottom;
}

bool QVTMPopupWindowLayout::isRight(int position)
{
    return position == QVTMPositionRight || position == QVTMPositionRightTop || position == QVTMPositionRightBottom;
}

bool QVTMPopupWindowLayout::isAbove(int position)
{
    return position == QVTMPositionTop || position == QVTMPositionTopLeft || position == QVTMPositionTopRight;
}

// A value outside the twelve sides fails all four of these tests; windowFrame then keeps no arrow
// room, and placement neither flips nor recentres the window.
bool QVTMPopupWindowLayout::isBelow(int position)
{
    return position == QVTMPositionBottom || position == QVTMPositionBottomLeft
        || position == QVTMPositionBottomRight;
}

// Distance from the window's corner to the arrow's tip for the eight off-centre positions.
// backgroundPath starts the arrow right after the corner, rounded or sharp, so the two must agree:
// base 20 and radius 8 give 18 with a round corner beside the arrow, 10 without.
qreal QVTMPopupWindowLayout::arrowInset() const
{
    return (arrowBaseWidth / 2.0 + (drawsRoundCornerBesideArrow ? cornerRadius : 0.0)) * scale;
}

// Only the margin, the arrow and the inset are multiplied by the scale; content size, point and
// distance are used as given. The returned frame is in the point's coordinates, but viewFrame is
// relative to the window's own top left corner.
QRectF QVTMPopupWindowLayout::windowFrame(const QSizeF &contentSize, const QPointF &point, int position,
                                          qreal distance, QRectF *viewFrame) const
{
    const qreal margin = viewMargin * scale;
    const qreal arrow = arrowHeight * scale;
    QRectF view(margin, margin, contentSize.width(), contentSize.height());
    QSizeF size(contentSize.width() + 2 * margin, contentSize.height() + 2 * margin);

    // The arrow's room is kept whether or not the arrow is drawn, so that
    // switching it off does not move the content.
    if (isLeft(position) || isRight(position)) {
        size.rwidth() += arrow;
        // The arrow is on the left edge here, so the content gives way to it; for a window left of
        // the point the room is added at the far right and the content stays put.
        if (isRight(position))
            view.translate(arrow, 0);
    } else if (isAbove(position) || isBelow(position)) {
        size.rheight() += arrow;
        if (isBelow(position))
            view.translate(0, arrow);
    }

    // Taken after the arrow's room is added, so the distance runs from the point to the arrow's
    // tip and not to the body.
    const qreal w = size.width();
    const qreal h = size.height();
    const qreal i = arrowInset();
    const qreal d = distance;
    const qreal px = point.x();
    const qreal py = point.y();
    QPointF origin;
    switch (position) {
    case QVTMPositionLeft: origin = {px - w - d, py - h / 2}; break;
    case QVTMPositionBottom: origin = {px - w / 2, py + d}; break;
    case QVTMPositionRight: origin = {px + d, py - h / 2}; break;
    case QVTMPositionTop: origin = {px - w / 2, py - h - d}; break;
    // The tip lies one inset above the window's lower edge. With py 200, h 100 and inset 18 the
    // window spans 118 to 218, and its tip is at 218 - 18 = 200, level with the point.
    case QVTMPositionLeftTop: origin = {px - w - d, py + i - h}; break;
    case QVTMPositionLeftBottom: origin = {px - w - d, py - i}; break;
    case QVTMPositionRightTop: origin = {px + d, py + i - h}; break;
    case QVTMPositionRightBottom: origin = {px + d, py - i}; break;
    case QVTMPositionTopLeft: origin = {px - (w - i), py - h - d}; break;
    case QVTMPositionTopRight: origin = {px - i, py - h - d}; break;
    case QVTMPositionBottomLeft: origin = {px - (w - i), py + d}; break;
    case QVTMPositionBottomRight: origin = {px - i, py + d}; break;
    // Without a side, the window's bottom left corner lies on the point and the distance is
    // ignored.
    default: origin = {px, py - h}; break;
    }
    if (viewFrame)
        *viewFrame = view;
    return QRectF(origin, size);
}

// Chooses in two steps: first the side, by the room on the screen, then the alignment along it, by
// whether a centred window would stick out of the reference rectangle. An off-centre variant is
// taken only if its far end still fits the screen; otherwise the centred side stands, and
// placement can move it.
int QVTMPopupWindowLayout::bestSide(const QSizeF &contentSize, const QPointF &point, qreal distance,
                                    int preferredPosition, const QRectF &screen, const QRectF &reference) const
{
    const qreal margin = viewMargin * scale;
    const qreal w = contentSize.width() + 2 * margin;
    const qreal h = contentSize.height() + 2 * margin;
    // The arrow lengthens the window only on the axis towards the point, so it is counted here
    // once and left out of w and h.
    const qreal d = distance + arrowHeight * scale;
    const qreal px = point.x();
    const qreal py = point.y();
    const QRectF &s = screen;
    const QRectF &f = reference;

    int side = QVTMPositionBottom;
    // Tried in the order below, right, left, above, with below again when nothing fits. A
    // preference other than bottom, left or right gets no such test and keeps the bottom side set
    // above.
    if (preferredPosition == QVTMPositionBottom) {
        if (py + h + d <= s.bottom())
            side = QVTMPositionBottom;
        else if (px + w + d < s.right())
            side = QVTMPositionRight;
        else if (s.left() <= px - w - d)
            side = QVTMPositionLeft;
        else if (s.top() < py - h - d)
            side = QVTMPositionTop;
        else
            side = QVTMPositionBottom;
    } else if (preferredPosition == QVTMPositionLeft || preferredPosition == QVTMPositionRight) {
        // Left and right are treated alike: right wins whenever it has room, even if left was
        // preferred.
        side = s.right() >= px + w + d ? QVTMPositionRight : QVTMPositionLeft;
    }

    const qreal i = arrowInset();
    if (side == QVTMPositionLeft || side == QVTMPositionRight) {
        const bool left = side == QVTMPositionLeft;
        if (f.bottom() < py + h / 2) { // centred, the window would hang below the reference
            if (s.top() < py + i - h)
                side = left ? QVTMPositionLeftTop : QVTMPositionRightTop;
        } else if (py - h / 2 <= f.top()) {
            if (py - i + h <= s.bottom())
                side = left ? QVTMPositionLeftBottom : QVTMPositionRightBottom;
        }
    } else {
        const bool below = side == QVTMPositionBottom;
        // The window would stick out on the left, so it is made to extend rightwards from the
        // point, its left edge one inset before it. If it sticks out on both sides, this branch
        // alone decides.
        if (f.left() > px - w / 2) {
            if (s.right() > px + w - i)
                side = below ? QVTMPositionBottomRight : QVTMPositionTopRight;
        } else if (px + w / 2 >= f.right()) {
            if (px - w + i >= s.left())
                side = below ? QVTMPositionBottomLeft : QVTMPositionTopLeft;
        }
    }
    return side;
}

namespace {

// Mirrors the position across the point and keeps its alignment, so a window that reached upwards
// still does. An unknown position comes back unchanged.
int oppositePosition(int position)
{
    switch (position) {
    case QVTMPositionLeft: return QVTMPositionRight;
    case QVTMPositionRight: return QVTMPositionLeft;
    case QVTMPositionBottom: return QVTMPositionTop;
    case QVTMPositionTop: return QVTMPositionBottom;
    case QVTMPositionLeftTop: return QVTMPositionRightTop;
    case QVTMPositionRightTop: return QVTMPositionLeftTop;
    case QVTMPositionLeftBottom: return QVTMPositionRightBottom;
    case QVTMPositionRightBottom: return QVTMPositionLeftBottom;
    case QVTMPositionTopLeft: return QVTMPositionBottomLeft;
    case QVTMPositionBottomLeft: return QVTMPositionTopLeft;
    case QVTMPositionTopRight: return QVTMPositionBottomRight;
    case QVTMPositionBottomRight: return QVTMPositionTopRight;
    default: return position;
    }
}

// How far `frame` must move along one axis to lie within [low, high]; a
// frame longer than the room keeps its start at `low`.
qreal shiftInto(qreal start, qreal length, qreal low, qreal high)
{
    // With room from 0 to 100, a start of 90 and a length of 40 give 60 - 90 = -30. A length of
    // 120 would give -20 as the new start, which the maximum raises to 0.
    if (start + length > high)
        return std::max(high - length, low) - start;
    if (start < low)
        return low - start;
    return 0;
}

} // namespace

// Corrects as little as possible, in a fixed order: the asked place, then content cut to the room,
// then the opposite side, then sliding along the edge, and last a plain push onto the screen. An
// invalid screen rectangle means no limits, so the first frame is returned.
QVTMPopupWindowPlacement QVTMPopupWindowLayout::placement(const QSizeF &contentSize, const QPointF &point,
                                                          int position, qreal distance, const QRectF &screen,
                                                          qreal scrollBarExtent) const
{
    QVTMPopupWindowPlacement placed;
    placed.position = position;
    placed.frame = windowFrame(contentSize, point, position, distance, &placed.viewFrame);
    if (!screen.isValid() || screen.contains(placed.frame))
        return placed;

    const bool sideways = isLeft(position) || isRight(position);
    const bool upDown = isAbove(position) || isBelow(position);
    // Content larger than the screen shows in part; the room across it
    // grows by the scroll bar.
    const qreal margins = 2 * viewMargin * scale;
    const qreal arrow = arrowHeight * scale;
    // The room is that of the whole screen, not of the part beyond the point. On a screen 600
    // high, with margin 5, arrow 10 and distance 0, a window below its point has 600 - 10 - 10 =
    // 580 for content.
    const qreal roomWidth = screen.width() - margins - (sideways ? arrow + distance : 0);
    const qreal roomHeight = screen.height() - margins - (upDown ? arrow + distance : 0);
    QSizeF shown = contentSize;
    const bool tooTall = shown.height() > roomHeight;
    // A vertical scroll bar uses up width, so content that fitted may no longer do so: 780 wide in
    // a room of 790 becomes 795 with a bar of 15.
    const bool tooWide = shown.width() + (tooTall ? scrollBarExtent : 0) > roomWidth;
    if (tooTall)
        shown.rwidth() += scrollBarExtent;
    if (tooWide && !tooTall)
        shown.rheight() += scrollBarExtent;
    // The lower bound keeps the size from going negative when margins and arrow alone exceed the
    // screen.
    shown = QSizeF(std::max(std::min(shown.width(), roomWidth), 0.0), std::max(std::min(shown.height(), roomHeight), 0.0));
    placed.frame = windowFrame(shown, point, position, distance, &placed.viewFrame);
    if (screen.contains(placed.frame))
        return placed;

    // Across the arrow's edge: the other side when this one has no room.
    const auto acrossFits = [&](const QRectF &frame) {
        return upDown ? frame.top() >= screen.top() && frame.bottom() <= screen.bottom()
                      : frame.left() >= screen.left() && frame.right() <= screen.right();
    };
    if (!acrossFits(placed.frame)) {
        const int opposite = oppositePosition(position);
        QRectF view;
        const QRectF frame = windowFrame(shown, point, opposite, distance, &view);
        // The flip is taken only if it really fits; otherwise the asked side stays and the last
        // step pushes the window over the point.
        if (acrossFits(frame)) {
            placed.position = opposite;
            placed.frame = frame;
            placed.viewFrame = view;
        }
    }

    // Along the edge: centred on the point, moved onto the screen, the
    // arrow moved back by as much so that it still points at the point.
    const bool overhangsAlong = sideways ? placed.frame.top() < screen.top() || placed.frame.bottom() > screen.bottom()
                                         : placed.frame.left() < screen.left() || placed.frame.right() > screen.right();
    // The off-centre positions have their arrow fixed beside a corner, and backgroundPath applies
    // arrowShift to the centred ones only. So the position becomes centred first, on the side
    // reached after any flip, and the frame is computed anew before it is shifted.
    if (overhangsAlong && (sideways || upDown)) {
        if (sideways)
            placed.position = isLeft(placed.position) ? QVTMPositionLeft : QVTMPositionRight;
        else
            placed.position = isAbove(placed.position) ? QVTMPositionTop : QVTMPositionBottom;
        placed.frame = windowFrame(shown, point, placed.position, distance, &placed.viewFrame);
        const qreal shift = sideways ? shiftInto(placed.frame.top(), placed.frame.height(), screen.top(), screen.bottom())
                                     : shiftInto(placed.frame.left(), placed.frame.width(), screen.left(), screen.right());
        // The arrow stays on the straight part of its edge.
        const qreal edge = sideways ? placed.frame.height() : placed.frame.width();
        // Below a point at x 5 with the screen starting at 0, a window 200 wide starts at -95 and
        // shifts by 95. With radius 4 and base 20 the reach is 100 - 4 - 10 = 86, so the arrow
        // moves by -86 and its tip ends at 14, as near the point as the corner allows.
        const qreal reach = std::max(edge / 2 - cornerRadius * scale - arrowBaseWidth * scale / 2, 0.0);
        placed.arrowShift = std::clamp(-shift, -reach, reach);
        placed.frame.translate(sideways ? 0 : shift, sideways ? shift : 0);
    }

    // No side has room: the window covers the point rather than leave the screen.
    placed.frame.translate(shiftInto(placed.frame.left(), placed.frame.width(), screen.left(), screen.right()),
                           shiftInto(placed.frame.top(), placed.frame.height(), screen.top(), screen.bottom()));
    return placed;
}

namespace {

// The arrow from the current point: to the tip, then on to the far end of
// its base, pointing out of the edge the path is running along.
enum class Edge { Top, Right, Bottom, Left };

// The path must already stand at the near end of the base. The base then advances clockwise, the
// way backgroundPath runs, which is why Bottom and Left subtract it.
void appendArrow(QPainterPath &path, Edge edge, qreal base, qreal height)
{
    const QPointF c = path.currentPosition();
    const qreal hb = base / 2;
    switch (edge) {
    case Edge::Top:
        path.lineTo(c.x() + hb, c.y() - height);
        path.lineTo(c.x() + base, c.y());
        break;
    case Edge::Right:
        path.lineTo(c.x() + height, c.y() + hb);
        path.lineTo(c.x(), c.y() + base);
        break;
    case Edge::Bottom:
        path.lineTo(c.x() - hb, c.y() + height);
        path.lineTo(c.x() - base, c.y());
        break;
    case Edge::Left:
        path.lineTo(c.x() - height, c.y() - hb);
        path.lineTo(c.x(), c.y() - base);
        break;
    }
}

} // namespace

// Walks the outline clockwise from the top left corner, adding the arrow on the edge that faces
// the point. The body is the content rectangle grown by the margin, so the arrow reaches outside
// it into the room windowFrame kept.
QPainterPath QVTMPopupWindowLayout::backgroundPath(const QRectF &viewFrame, int position, qreal arrowShift) const
{
    const qreal s = scale;
    const qreal r = cornerRadius * s;
    const qreal b = arrowBaseWidth * s;
    const qreal hb = b / 2;
    const qreal a = arrowHeight * s;
    const QRectF rect = viewFrame.adjusted(-viewMargin * s, -viewMargin * s, viewMargin * s, viewMargin * s);

    // Edges on pixel centres, so that a one-point border is crisp.
    const qreal minX = std::ceil(s * rect.x() + 0.5);
    const qreal midX = s * (rect.x() + rect.width() / 2) + arrowShift * s;
    const qreal maxX = std::floor(s * (rect.x() + rect.width()) - 0.5);
    const qreal top = std::ceil(s * rect.y() + 0.5);
    const qreal midY = s * (rect.y() + rect.height() / 2) + arrowShift * s;
    const qreal bottom = std::floor(s * (rect.y() + rect.height()) - 0.5);

    const bool round = r > 0;
    const bool besides = drawsRoundCornerBesideArrow;
    // A corner loses its rounding only if the arrow starts or ends right at it and no round corner
    // is wanted there. For QVTMPositionBottomRight the arrow is at the left end of the top edge,
    // hence the top left corner.
    const bool roundTopLeft = round && (besides || (position != QVTMPositionRightBottom && position != QVTMPositionBottomRight));
    const bool roundTopRight = round && (besides || (position != QVTMPositionLeftBottom && position != QVTMPositionBottomLeft));
    const bool roundBottomRight = round && (besides || (position != QVTMPositionLeftTop && position != QVTMPositionTopLeft));
    const bool roundBottomLeft = round && (besides || (position != QVTMPositionRightTop && position != QVTMPositionTopRight));

    auto arrow = [&](QPainterPath &p, Edge edge) {
        if (hasArrow)
            appendArrow(p, edge, b, a);
    };

    QPainterPath path;
    path.moveTo(roundTopLeft ? minX + r : minX, top);

    // Top edge, rightward.
    const qreal topEnd = roundTopRight ? maxX - r : maxX;
    // The path already stands just after the top left corner, so the arrow needs no line before
    // it. At the other end of the edge, the line stops one base short so that the arrow ends where
    // the next corner begins.
    if (position == QVTMPositionBottomRight) {
        arrow(path, Edge::Top);
    } else if (position == QVTMPositionBottom) {
        path.lineTo(midX - hb, top);
        arrow(path, Edge::Top);
    } else if (position == QVTMPositionBottomLeft) {
        path.lineTo(topEnd - b, top);
        arrow(path, Edge::Top);
    }
    path.lineTo(topEnd, top);
    // Qt counts angles anticlockwise from three o'clock, so the sweep of -90 turns clockwise from
    // the top of the circle to its right. The later corners start at 0, 270 and 180 in the same
    // way.
    if (roundTopRight)
        path.arcTo(QRectF(maxX - 2 * r, top, 2 * r, 2 * r), 90, -90);

    // Right edge, downward.
    const qreal rightEnd = roundBottomRight ? bottom - r : bottom;
    if (position == QVTMPositionLeftBottom) {
        arrow(path, Edge::Right);
    } else if (position == QVTMPositionLeft) {
        path.lineTo(maxX, midY - hb);
        arrow(path, Edge::Right);
    } else if (position == QVTMPositionLeftTop) {
        path.lineTo(maxX, rightEnd - b);
        arrow(path, Edge::Right);
    }
    path.lineTo(maxX, rightEnd);
    if (roundBottomRight)
        path.arcTo(QRectF(maxX - 2 * r, bottom - 2 * r, 2 * r, 2 * r), 0, -90);

    // Bottom edge, leftward.
    const qreal bottomEnd = roundBottomLeft ? minX + r : minX;
    if (position == QVTMPositionTopLeft) {
        arrow(path, Edge::Bottom);
    } else if (position == QVTMPositionTop) {
        path.lineTo(midX + hb, bottom);
        arrow(path, Edge::Bottom);
    } else if (position == QVTMPositionTopRight) {
        path.lineTo(bottomEnd + b, bottom);
        arrow(path, Edge::Bottom);
    }
    path.lineTo(bottomEnd, bottom);
    if (roundBottomLeft)
        path.arcTo(QRectF(minX, bottom - 2 * r, 2 * r, 2 * r), 270, -90);

    // Left edge, upward.
    const qreal leftEnd = roundTopLeft ? top + r : top;
    if (position == QVTMPositionRightTop) {
        arrow(path, Edge::Left);
    } else if (position == QVTMPositionRight) {
        path.lineTo(minX, midY + hb);
        arrow(path, Edge::Left);
    } else if (position == QVTMPositionRightBottom) {
        path.lineTo(minX, leftEnd + b);
        arrow(path, Edge::Left);
    }
    path.lineTo(minX, leftEnd);
    if (roundTopLeft)
        path.arcTo(QRectF(minX, top, 2 * r, 2 * r), 180, -90);
    path.closeSubpath();
    return path;
}

// Maps the window's rectangle to one scaled by k while the edge with the arrow stays in place, so
// the window seems to grow out of its point.
QTransform QVTMPopupWindowLayout::transformForScale(int position, qreal k, const QSizeF &size)
{
    if (k == 1.0)
        return {};
    const qreal w = size.width();
    const qreal h = size.height();
    // Shifts that keep the arrow's edge where it was; y grows downwards.
    qreal tx = 0;
    qreal ty = 0;
    switch (position) {
    case QVTMPositionBottom:
    case QVTMPositionBottomLeft:
    case QVTMPositionBottomRight: ty = h * k / 2 - h / 2; break;
    case QVTMPositionRight: tx = w * k / 2 - w / 2; break;
    // The off-centre positions left and right of the point hold two edges, here the left and the
    // bottom one, the corner their arrow is next to. Those above and below hold only the arrow's
    // edge and scale about the centre horizontally.
    case QVTMPositionRightTop: tx = w * k / 2 - w / 2; ty = h / 2 - h * k / 2; break;
    case QVTMPositionRightBottom: tx = w * k / 2 - w / 2; ty = h * k / 2 - h / 2; break;
    case QVTMPositionLeft: tx = w / 2 - w * k / 2; break;
    case QVTMPositionLeftTop: tx = w / 2 - w * k / 2; ty = h / 2 - h * k / 2; break;
    case QVTMPositionLeftBottom: tx = w / 2 - w * k / 2; ty = h * k / 2 - h / 2; break;
    case QVTMPositionTop:
    case QVTMPositionTopLeft:
    case QVTMPositionTopRight: ty = h / 2 - h * k / 2; break;
    default: break;
    }
    // Scale about the centre, then shift in the layer's own units.
    QTransform t;
    // QTransform applies the last call first: the centre moves to the origin, is scaled, then
    // moves back with the shift. Below the point with h 100 and k 0.5, ty is -25, so y 0 maps to
    // -25 + 50 - 25 = 0 and y 100 to 50.
    t.translate(w / 2 + tx, h / 2 + ty);
    t.scale(k, k);
    t.translate(-w / 2, -h / 2);
    return t;
}
