#pragma once

#include "QVTLayer.h"

#include <QMatrix4x4>
#include <QRectF>

#include <vector>

// The cover flow's row of cards in perspective, as the layout manager of its
// body layer: the selected card flat and forward in the middle, the cards
// before it turned one way and packed to its left, those after it turned the
// other way to its right, each further one a little further back.
//
// Inputs are values on the body layer ("margin", "spacing",
// "desktopImageCellSize", "desktopImageCount", "selectedDesktopImage",
// "numberOfLayersToMove", "allSublayersNeedLayout") and on each card's image
// layer ("desktopImageIndex", "isLeftTransform"; its reflection is its
// sublayer named "reflection"). One instance serves every cover flow.
class QVTCoverItemLayout : public QVTLayoutManager
{
public:
    static QVTCoverItemLayout &layoutManager();

    void layoutSublayersOfLayer(QVTLayer &body) override;
    // The sublayer positions the last pass laid out, in order.
    const std::vector<qsizetype> &lastLaidOut() const { return m_lastLaidOut; }

    // The horizontal scroll position that centres the selected card.
    float positionOfSelectedDesktopImageInLayer(const QVTLayer &body) const;
    // The first and last card that may intersect the rectangle (the body's
    // coordinates); empty when there are none.
    std::vector<qsizetype> desktopImageIndicesOfLayer(const QVTLayer &body, const QRectF &rect) const;
    static bool layerAtIndex(qint64 index, qint64 selectedIndex);
    // Where the flat row starts.
    static double rowStart(const QVTLayer &body);

    const QMatrix4x4 &leftTransform() const { return m_leftTransform; }
    const QMatrix4x4 &rightTransform() const { return m_rightTransform; }

    static constexpr double zCenterPosition = 100;
    static constexpr double zSidePosition = 0;
    static constexpr double sideSpacingFactor = 0.75;
    static constexpr double rowScaleFactor = 0.85;

private:
    QVTCoverItemLayout();

    QMatrix4x4 m_leftTransform;
    QMatrix4x4 m_rightTransform;
    std::vector<qsizetype> m_lastLaidOut;
};
