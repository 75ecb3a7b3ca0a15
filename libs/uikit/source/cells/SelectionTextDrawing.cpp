/*
 * Splits, measures, places and draws the one- or two-line texts of the cells. Measuring and
 * drawing both go through splitLines(), so a height from qvtmTextHeight() matches the lines that
 * qvtmDrawStyledText() puts down, provided both get the same fonts. Callers compute the rectangle
 * first and pass it in with a style.
 */
#include "cells/SelectionTextDrawing.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace {

// The first line, and what follows the first line break.
std::pair<QString, QString> splitLines(const QString &text)
{
    const QStringList lines = qvtmTextLines(text);
    // value() answers an empty string past the end of the list, so a missing second line needs no
    // check here.
    return {lines.value(0), lines.value(1)};
}

QFont bold(QFont font)
{
    font.setBold(true);
    return font;
}

} // namespace

QStringList qvtmTextLines(const QString &text)
{
    if (text.isEmpty())
        return {};
    const qsizetype breakAt = text.indexOf(QLatin1Char('\n'));
    // "A\n" comes back whole, line feed included, while "A\nB\nC" splits below into "A" and
    // "B\nC".
    if (breakAt < 0 || breakAt == text.size() - 1)
        return {text};
    return {text.left(breakAt), text.mid(breakAt + 1)};
}

QVTMSelectionTextStyle QVTMSelectionTextStyle::forSelection(const QFont &firstLineFont, const QFont &secondLineFont,
                                                           bool isSourcelist)
{
    QVTMSelectionTextStyle style;
    style.firstLineFont = isSourcelist ? bold(firstLineFont) : firstLineFont;
    style.secondLineFont = isSourcelist ? bold(secondLineFont) : secondLineFont;
    // The colour is left at the struct's default, white.
    style.shadow = isSourcelist;
    return style;
}

qreal qvtmTextHeight(const QString &text, const QFont &firstLineFont, const QFont &secondLineFont)
{
    const auto [first, second] = splitLines(text);
    // The first line's height counts even for an empty text, so the result is at least one line.
    qreal height = QFontMetricsF(firstLineFont).height();
    if (!second.isEmpty())
        height += QFontMetricsF(secondLineFont).height();
    return height;
}

QRectF qvtmSelectionTextRect(const QRectF &frame, bool rightAligned, bool alignVertically, qreal textHeight)
{
    // The frame is moved, not narrowed: its width stays, and a left edge at 10 goes to 12, or to 8
    // when right-aligned.
    QRectF rect = frame.translated(2, 0);
    if (rightAligned)
        rect.translate(-4, 0);
    // A 40 high frame with a 16 high text moves down by 12 - 1 = 11; a text taller than the frame
    // moves up.
    if (alignVertically)
        rect.translate(0, (frame.height() - textHeight) / 2 - 1);
    return rect;
}

QString qvtmDrawItemPanelTakingText(QPainter *painter, QStyleOptionViewItem &option)
{
    const QString text = option.text;
    option.text.clear();
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, option.widget);
    return text;
}

void qvtmDrawStyledText(QPainter &painter, const QRectF &rect, const QString &text, const QVTMSelectionTextStyle &style,
                        Qt::Alignment horizontalAlignment)
{
    if (text.isEmpty())
        return;
    const auto [first, second] = splitLines(text);
    painter.save();
    // The extra unit on each side leaves room for the shadow, which lies 1 left and 1 down.
    // Intersecting keeps a clip the caller has already set.
    painter.setClipRect(rect.adjusted(-1, -1, 1, 1), Qt::IntersectClip);
    const Qt::Alignment align = (horizontalAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
    auto drawLine = [&](const QString &line, const QFont &font, const QRectF &lineRect) {
        painter.setFont(font);
        // The shadow goes first so that the text covers it where they overlap.
        if (style.shadow) {
            painter.setPen(QVTMSelectionTextStyle::shadowColor());
            painter.drawText(lineRect.translated(QVTMSelectionTextStyle::shadowOffset()), align, line);
        }
        painter.setPen(style.color);
        painter.drawText(lineRect, align, line);
    };
    // The second line starts below the first font's height, whatever its own font is.
    const qreal firstHeight = QFontMetricsF(style.firstLineFont).height();
    drawLine(first, style.firstLineFont, QRectF(rect.x(), rect.y(), rect.width(), firstHeight));
    if (!second.isEmpty()) {
        drawLine(second, style.secondLineFont,
                 QRectF(rect.x(), rect.y() + firstHeight, rect.width(), QFontMetricsF(style.secondLineFont).height()));
    }
    painter.restore();
}
