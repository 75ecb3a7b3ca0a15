#include "support/QVTMFlippedGeometry.h"

#include <gtest/gtest.h>

TEST(FlippedGeometry, TurnsBottomUpGeometryIntoQtsAndBack)
{
    struct Case
    {
        qreal height;
        QRectF unflipped;
        QRectF flipped;
    };
    const Case cases[] = {
        {50, QRectF(46, 21, 8, 4), QRectF(46, 25, 8, 4)}, // a balloon 2 below the middle of 100 × 50
        {100, QRectF(0, 0, 100, 10), QRectF(0, 90, 100, 10)}, // along the bottom edge
        {792, QRectF(18, 36, 576, 720), QRectF(18, 36, 576, 720)}, // a page's margins, symmetric
        {20, QRectF(2.5, -4, 3, 6), QRectF(2.5, 18, 3, 6)}, // reaching below the view
    };
    for (const Case &c : cases) {
        EXPECT_EQ(qvtmFlippedRect(c.unflipped, c.height), c.flipped) << c.height;
        EXPECT_EQ(qvtmFlippedRect(c.flipped, c.height), c.unflipped) << c.height;
        // A rectangle's corner points flip with it: its bottom-left corner
        // is Qt's top-left one.
        EXPECT_EQ(qvtmFlippedPoint(c.unflipped.topLeft(), c.height), c.flipped.bottomLeft()) << c.height;
    }

    const QPolygonF outline({QPointF(0, 0), QPointF(0, 29), QPointF(40, 29), QPointF(40, 0)});
    const QPolygonF flipped = qvtmFlippedPolygon(outline, 30);
    EXPECT_EQ(flipped, QPolygonF({QPointF(0, 30), QPointF(0, 1), QPointF(40, 1), QPointF(40, 30)}));
    EXPECT_EQ(qvtmFlippedPolygon(flipped, 30), outline);

    // Offsets have no origin to flip about.
    EXPECT_EQ(qvtmFlippedOffset(QPointF(-1, -1)), QPointF(-1, 1));
    EXPECT_EQ(qvtmFlippedOffset(QPointF(3, 0)), QPointF(3, 0));
}
