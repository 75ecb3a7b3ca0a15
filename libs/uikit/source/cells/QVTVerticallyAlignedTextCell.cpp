/*
 * Draws text near the vertical middle of a row. paint takes the text from the shared panel helper,
 * measures it, gets the lowered frame from textFrame and, when the view doesn't elide, the
 * shortened lines from clippedText. The height comes from the text before clipping, so cutting
 * lines doesn't move the text up or down. On a selected row the text is drawn twice, first as a
 * shadow and then in white.
 */
#include "cells/QVTVerticallyAlignedTextCell.h"

#include "cells/SelectionTextDrawing.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal kLineInset = 4;
constexpr qreal kTextInset = 2;

qreal textHeight(const QString &text, const QFont &font)
{
    // There is one line more than there are line feeds, so an empty text still counts as one line
    // high.
    return QFontMetricsF(font).height() * qreal(text.count(QLatin1Char('\n')) + 1);
}

} // namespace

QVTVerticallyAlignedTextCell::QVTVerticallyAlignedTextCell(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QString QVTVerticallyAlignedTextCell::clippedText(const QString &text, const QFont &font, qreal width)
{
    const QFontMetricsF metrics(font);
    const QStringList lines = text.split(QLatin1Char('\n'));
    QString clipped;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        const bool last = i == lines.size() - 1;
        // Too short to be worth showing: only the line break stays, even
        // after the last line.
        if (line.size() < 2) {
            clipped += QLatin1Char('\n');
            continue;
        }
        QString shown = line;
        if (metrics.horizontalAdvance(line) + kLineInset >= width) {
            // Cut by the width of the first two characters, as an estimate of
            // how many characters fit.
            const qreal pairWidth = metrics.horizontalAdvance(line.left(2));
            // A width of 104 and a pair 20 wide keep floor(100 / 20) = 5 characters. A width below
            // 4 gives a negative result, which is raised to 0, and a pair without width gives 0
            // instead of a division by zero.
            const qsizetype fitting = pairWidth > 0 ? qsizetype(std::max(0.0, std::floor((width - kLineInset) / pairWidth))) : 0;
            if (line.size() > fitting)
                shown = line.left(fitting);
        }
        clipped += shown;
        if (!last)
            clipped += QLatin1Char('\n');
    }
    return clipped;
}

QRectF QVTVerticallyAlignedTextCell::textFrame(const QRectF &frame, qreal textHeight)
{
    QRectF adjusted = frame;
    // In a frame 40 high, text 16 high lowers the top by 12 + 4 = 16. The bottom stays, so the
    // frame shrinks to 24. A frame no taller than the text comes back unchanged.
    if (frame.height() > textHeight) {
        const qreal lower = qreal(float((frame.height() - textHeight) / 2)) + kLineInset;
        adjusted.setTop(frame.top() + lower);
    }
    return adjusted;
}

void QVTVerticallyAlignedTextCell::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString original = qvtmDrawItemPanelTakingText(painter, opt);
    if (original.isEmpty())
        return;

    const QRectF frame = textFrame(opt.rect, textHeight(original, opt.font));
    // clippedText gets the full frame width; the 4 it sets aside equals the 2 taken off at each
    // side below.
    const QString text = opt.textElideMode == Qt::ElideNone ? clippedText(original, opt.font, frame.width()) : original;
    const QRectF rect = frame.adjusted(kTextInset, 0, -kTextInset, 0);
    // The item's vertical alignment is dropped, because textFrame has already placed the top.
    const int flags = int(opt.displayAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
    const bool selected = opt.state & QStyle::State_Selected;

    painter->save();
    painter->setClipRect(opt.rect, Qt::IntersectClip);
    painter->setFont(opt.font);
    // The item's own text colour is not used: gray, or white on the selection.
    if (selected) {
        // The shadow goes first, or it would cover the white text.
        painter->setPen(QVTMSelectionTextStyle::shadowColor());
        painter->drawText(rect.translated(QVTMSelectionTextStyle::shadowOffset()), flags, text);
    }
    painter->setPen(selected ? QColor(Qt::white) : textColor());
    painter->drawText(rect, flags, text);
    painter->restore();
}
