/*
 * Strokes a rounded focus outline that stays wholly inside the given rectangle.
 */
#include "views/QVTMKeyFocusRing.h"

#include <QPainter>
#include <QPalette>

namespace QVTMKeyFocusRing {

void paint(QPainter &painter, const QRectF &rect, const QPalette &palette, bool onSelection)
{
    // A pen straddles its path, so half its width is taken off each side; rectangles no larger
    // than the pen are skipped.
    const double inset = kWidth / 2;
    if (rect.width() <= kWidth || rect.height() <= kWidth)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette.color(QPalette::Active, onSelection ? QPalette::HighlightedText : QPalette::Highlight), kWidth));
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), 3, 3);
    painter.restore();
}

} // namespace QVTMKeyFocusRing
