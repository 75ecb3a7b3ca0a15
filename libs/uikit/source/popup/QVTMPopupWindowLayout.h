#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

// Where a pop-up window lies relative to the point it points at; the arrow
// always points from the window towards the point.
enum QVTMWindowPosition : int {
    QVTMPositionLeft = 0,        // left of the point, arrow centred on the right edge
    QVTMPositionBottom = 1,      // below, arrow centred on the top edge
    QVTMPositionRight = 2,       // right, arrow centred on the left edge
    QVTMPositionTop = 3,         // above, arrow centred on the bottom edge
    QVTMPositionLeftTop = 4,     // left, extends upward, arrow near the bottom corner
    QVTMPositionLeftBottom = 5,  // left, extends downward, arrow near the top corner
    QVTMPositionRightTop = 6,    // right, extends upward, arrow near the bottom corner
    QVTMPositionRightBottom = 7, // right, extends downward, arrow near the top corner
    QVTMPositionTopLeft = 8,     // above, extends to the left, arrow near the right corner
    QVTMPositionTopRight = 9,    // above, extends to the right, arrow near the left corner
    QVTMPositionBottomLeft = 10, // below, extends to the left, arrow near the right corner
    QVTMPositionBottomRight = 11,// below, extends to the right, arrow near the left corner
    QVTMPositionAutomatic = 12,  // chosen by the window
};

// Where a pop-up window goes once it has to lie on its screen: the side it
// shows, its frame, the part of the content it shows and how far its arrow
// has moved from the middle of its edge.
struct QVTMPopupWindowPlacement
{
    int position = QVTMPositionAutomatic;
    QRectF frame;
    QRectF viewFrame;
    qreal arrowShift = 0;
};

// The geometry of a pop-up window's outline, kept apart from the window so
// that placement and drawing can be checked without one. All coordinates are
// Qt's: y grows downwards, window frames are in global coordinates and view
// frames and paths in the window's own.
struct QVTMPopupWindowLayout
{
    float borderWidth = 2.0f;
    float viewMargin = 2.0f;
    float arrowBaseWidth = 20.0f;
    float arrowHeight = 16.0f;
    float cornerRadius = 8.0f;
    bool hasArrow = true;
    bool drawsRoundCornerBesideArrow = true;
    // Multiplies the outline's lengths; Qt's coordinates are already
    // device-independent, so the window uses 1.
    qreal scale = 1.0;

    static bool isLeft(int position);
    static bool isRight(int position);
    static bool isAbove(int position);
    static bool isBelow(int position);

    // How far the arrow tip sits from a window corner in the corner-aligned
    // positions.
    qreal arrowInset() const;

    // The window frame for content of `contentSize` whose arrow points at the
    // global point `point` from `position`, `distance` points away. Position
    // 12 puts the window's bottom-left corner at the point with no arrow
    // allowance (the visual placement of an unresolved window).
    QRectF windowFrame(const QSizeF &contentSize, const QPointF &point, int position, qreal distance,
                       QRectF *viewFrame = nullptr) const;

    // The frame of windowFrame(), kept whole on `screen` (an invalid one
    // keeps it as it is). A frame that fits stays as it is. Otherwise the
    // window takes the opposite side when that one has room; a window that
    // overhangs along its edge is centred on the point and moved onto the
    // screen, its arrow shifted along the edge to keep pointing at the
    // point; content larger than the screen is shown in part, with
    // `scrollBarExtent` more room across for the scroll bar.
    QVTMPopupWindowPlacement placement(const QSizeF &contentSize, const QPointF &point, int position,
                                       qreal distance, const QRectF &screen, qreal scrollBarExtent = 0) const;

    // The side the window takes when asked to choose: `screen` is the
    // visible screen area, `reference` the parent window's frame (the screen
    // area without a parent).
    int bestSide(const QSizeF &contentSize, const QPointF &point, qreal distance, int preferredPosition,
                 const QRectF &screen, const QRectF &reference) const;

    // The outline around `viewFrame`, arrow included, clockwise from the
    // top-left; a centred arrow sits `arrowShift` along its edge from the
    // middle (rightward or downward).
    QPainterPath backgroundPath(const QRectF &viewFrame, int position, qreal arrowShift = 0) const;

    // The opening animation's transform of a layer of `size` at scale k: it
    // scales about the centre and keeps the arrow's edge in place.
    static QTransform transformForScale(int position, qreal k, const QSizeF &size);
};
