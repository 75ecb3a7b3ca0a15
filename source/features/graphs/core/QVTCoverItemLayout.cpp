/*
 * Places the cards of the cover flow in perspective and answers where they are. A layout pass
 * takes its inputs from values stored on the body layer, settles the cell size, picks the cards to
 * touch around the selection and gives them a frame, a tilt and a depth. It writes the cell size
 * back to the body, where the scroll position and rectangle queries read it. The shared instance
 * keeps only the two tilts and the positions of the last pass, which the next pass replaces,
 * whichever body it is for.
 */
#include "QVTCoverItemLayout.h"

#include <QPoint>
#include <QSizeF>

#include <cmath>
#include <numbers>

namespace {

const QString kMargin = QStringLiteral("margin");
const QString kSpacing = QStringLiteral("spacing");
const QString kCellSize = QStringLiteral("desktopImageCellSize");
const QString kCount = QStringLiteral("desktopImageCount");
const QString kSelected = QStringLiteral("selectedDesktopImage");
const QString kLayersToMove = QStringLiteral("numberOfLayersToMove");
const QString kAllNeedLayout = QStringLiteral("allSublayersNeedLayout");
const QString kIndex = QStringLiteral("desktopImageIndex");
const QString kIsLeft = QStringLiteral("isLeftTransform");
// The window the last window-only pass showed: [x, y).
const QString kShownWindow = QStringLiteral("shownWindow");

QSizeF sizeValue(const QVTLayer &layer, const QString &key, const QSizeF &absent)
{
    return layer.hasValue(key) ? layer.value(key).toSizeF() : absent;
}

// Converted to the degrees rotate() expects: 0.79 gives about 45.3. The axis points along negative
// y, so the sign is reversed against a turn about y.
QMatrix4x4 rotationAboutNegativeY(float radians)
{
    QMatrix4x4 matrix;
    matrix.rotate(float(double(radians) * 180.0 / std::numbers::pi), 0, -1, 0);
    return matrix;
}

QVTLayer *reflectionOf(const QVTLayer &image)
{
    return image.sublayerNamed(QStringLiteral("reflection"));
}

} // namespace

QVTCoverItemLayout::QVTCoverItemLayout()
    : m_leftTransform(rotationAboutNegativeY(-0.79f))
    , m_rightTransform(rotationAboutNegativeY(0.79f))
{
}

QVTCoverItemLayout &QVTCoverItemLayout::layoutManager()
{
    static QVTCoverItemLayout shared;
    return shared;
}

// Centres the flat row: five cards of 100 without spacing or margin in a width of 1000 start at
// 250. A row wider than the body starts at a negative x, 60 such cards at -2500.
double QVTCoverItemLayout::rowStart(const QVTLayer &body)
{
    const double margin = sizeValue(body, kMargin, QSizeF(0, 0)).width();
    const double spacing = sizeValue(body, kSpacing, QSizeF(0, 0)).width();
    const QSizeF cell = sizeValue(body, kCellSize, QSizeF(100, 100));
    const double count = double(body.value(kCount).toLongLong());
    return std::floor(margin + (body.bounds().width() - count * cell.width() - (count - 1) * spacing) / 2);
}

void QVTCoverItemLayout::layoutSublayersOfLayer(QVTLayer &body)
{
    m_lastLaidOut.clear();
    const qint64 count = body.value(kCount).toLongLong();
    if (count <= 0)
        return;
    const double spacing = sizeValue(body, kSpacing, QSizeF(0, 0)).width();
    QSizeF cell = sizeValue(body, kCellSize, QSizeF(100, 100));
    const qint64 selected = body.value(kSelected).toLongLong();
    const qint64 layersToMove = body.value(kLayersToMove).toLongLong();
    const double width = body.bounds().width();
    const double height = body.bounds().height();

    // Cards are square, half as high as the body, never below 64.
    const bool needAll = body.value(kAllNeedLayout).toBool();
    bool sizeChanged = false;
    const double side = std::floor(body.frame().height() / 2);
    if (cell.height() != side || needAll) {
        const double fitted = std::max(side, 64.0);
        cell = QSizeF(fitted, fitted);
        body.setValue(kCellSize, cell);
        // Used up by this pass, while needAll keeps the old value for the choices below.
        body.setValue(kAllNeedLayout, false);
        sizeChanged = true;
    }
    const double cw = cell.width();
    const double ch = cell.height();
    // Must follow the storing of the cell size, since rowStart reads it from the body.
    const double left = rowStart(body);

    const qsizetype sublayers = body.sublayerCount();
    // With a width of 1000 and cards of 250, half is 8 + 20 = 28. Selecting 100 gives positions 72
    // to 127; selecting 10 starts at 0 with the length still 56. The end is then cut to the number
    // of sublayers.
    const qsizetype half = qsizetype(width / cw * 2) + 20;
    const qsizetype start = std::max<qsizetype>(0, qsizetype(selected) - half);
    qsizetype length = 2 * half;
    if (sublayers < start + length)
        length = std::max<qsizetype>(0, sublayers - start);

    // A short, quick step moves only the cards near the selection.
    const bool windowOnly =
        !needAll && layersToMove < 6 && QVTLayerTransaction::animationDuration() < 0.8;
    // The containers this pass touches: all of them, or for a window-only pass
    // the window and those the last window-only pass showed (every other one
    // is hidden already); that keeps a short step over a long row short.
    qsizetype from = 0;
    qsizetype to = sublayers;
    const QVariant shown = body.value(kShownWindow);
    // After [72, 128), a step to [73, 129) visits 72 to 128: 72 is hidden and 128 shown. Without a
    // stored window the pass visits the whole row to hide what lies outside.
    if (windowOnly && shown.isValid()) {
        const QPoint last = shown.toPoint();
        from = std::min<qsizetype>(start, last.x());
        to = std::min<qsizetype>(sublayers, std::max<qsizetype>(start + length, last.y()));
    }
    // A full pass unhides cards far outside the window, so a stored window would no longer tell
    // which are visible and has to go.
    if (windowOnly)
        body.setValue(kShownWindow, QPoint(int(start), int(start + length)));
    else
        body.removeValue(kShownWindow);
    for (qsizetype position = from; position < to; ++position) {
        QVTLayer *container = body.sublayerAt(position);
        const bool inWindow = position >= start && position < start + length;
        if (windowOnly && !inWindow) {
            container->setHidden(true);
            continue;
        }
        QVTLayer *image = container->firstSublayer();
        if (!image || !image->hasValue(kIndex))
            continue;
        const qint64 index = image->value(kIndex).toLongLong();
        QRectF frame(left + double(index) * (cw + spacing), height / 2 - ch / 2, cw, ch);
        if (index < selected) {
            // Pulls the card from its flat place toward the selection. With cards of 100 and no
            // spacing, the neighbour moves 75 * 0.15 = 11.25 and ends 88.75 to the left; the next
            // moves 86.25 and ends 113.75 away, and further ones follow at steps of 25.
            frame.translate(sideSpacingFactor * cw * (double(selected - index) - rowScaleFactor), 0);
            if (!(image->hasValue(kIsLeft) && image->value(kIsLeft).toBool())) {
                image->setTransform(m_leftTransform);
                image->setValue(kIsLeft, true);
            }
            image->setZPosition(zSidePosition);
            container->setZPosition(zSidePosition - double(selected - index) * 0.01);
        } else if (index > selected) {
            frame.translate(-sideSpacingFactor * cw * (double(index - selected) - rowScaleFactor), 0);
            if (!(image->hasValue(kIsLeft) && !image->value(kIsLeft).toBool())) {
                image->setTransform(m_rightTransform);
                image->setValue(kIsLeft, false);
            }
            image->setZPosition(zSidePosition);
            container->setZPosition(zSidePosition - double(index - selected) * 0.01);
        } else {
            image->setTransform(QMatrix4x4());
            // The side cases skip the transform while this mark matches their side. Removing it
            // makes them set the tilt again once the card leaves the centre.
            image->removeValue(kIsLeft);
            image->setZPosition(zCenterPosition);
            container->setZPosition(zSidePosition);
        }
        container->setFrame(frame);
        container->setHidden(false);
        if (sizeChanged || layersToMove <= 6 || image->frame().height() != ch) {
            image->setFrame(QRectF(0, 0, cw, ch));
            if (QVTLayer *reflection = reflectionOf(*image))
                reflection->setFrame(QRectF(0, -ch, cw, ch));
        }
        m_lastLaidOut.push_back(position);
    }
    if (sizeChanged)
        body.scrollToPoint(QPointF(positionOfSelectedDesktopImageInLayer(body), body.scrollPosition().y()));
}

// The packing does not shift the selected card, so its flat place is enough. With a width of 1000
// and five cards of 100, card 2 is centred at 50 + 200 + 250 - 500 = 0 and card 3 at 100.
float QVTCoverItemLayout::positionOfSelectedDesktopImageInLayer(const QVTLayer &body) const
{
    float cw = float(sizeValue(body, kCellSize, QSizeF(100, 100)).width());
    if (cw == 0)
        cw = 100;
    const float count = float(body.value(kCount).toLongLong());
    const float spacing = float(sizeValue(body, kSpacing, QSizeF(0, 0)).width());
    const float width = float(body.bounds().width());
    const float margin = float(sizeValue(body, kMargin, QSizeF(0, 0)).width());
    const qint64 selected = body.value(kSelected).toLongLong();
    const float start = std::floor((width - cw * count - (count - 1) * spacing) * 0.5f + margin);
    return cw * 0.5f + ((cw + spacing) * float(selected) + start - width * 0.5f);
}

std::vector<qsizetype> QVTCoverItemLayout::desktopImageIndicesOfLayer(const QVTLayer &body, const QRectF &rect) const
{
    const qint64 count = body.value(kCount).toLongLong();
    if (count <= 0)
        return {};
    const double cw = sizeValue(body, kCellSize, QSizeF(100, 100)).width();
    const double spacing = sizeValue(body, kSpacing, QSizeF(0, 0)).width();
    const double selected = double(body.value(kSelected).toLongLong());
    const double left = rowStart(body);
    const double step = (1 - sideSpacingFactor) * cw + spacing;
    // Inverts the placement of a card after the selection, whose x is left + shift + index * step.
    // With cards of 100, no spacing, left 250 and selection 2, step is 25 and shift 213.75; a
    // rectangle from 500 to 530 gives floor(1.45) = 1 and ceil(2.65) = 3, so cards 1, 2 and 3.
    const double shift = (selected + rowScaleFactor) * (sideSpacingFactor * cw);
    if (step <= 0)
        return {};
    const qint64 first = std::max<qint64>(0, qint64(std::floor((rect.x() - left - shift) / step)));
    const qint64 last = std::min<qint64>(count - 1, qint64(std::ceil((rect.x() + rect.width() - left - shift) / step)));
    std::vector<qsizetype> indices;
    for (qint64 index = first; index <= last; ++index)
        indices.push_back(qsizetype(index));
    return indices;
}

bool QVTCoverItemLayout::layerAtIndex(qint64 index, qint64 selectedIndex)
{
    return index + 20 > selectedIndex || index - 20 > selectedIndex;
}
