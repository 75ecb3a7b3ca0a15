/*
 * Draws an item's text at mid-height in a row taller than its font, over a highlight when
 * selected. paint() fills a copy of the option from the index, gets the lowered frame from
 * textFrame() and has the style draw from that frame's top.
 */
#include "cells/QVTVerticallyAlignedTextFieldCell.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

QVTVerticallyAlignedTextFieldCell::QVTVerticallyAlignedTextFieldCell(QObject *parent) : QStyledItemDelegate(parent)
{
}

QRectF QVTVerticallyAlignedTextFieldCell::textFrame(const QRectF &frame, qreal naturalHeight)
{
    QRectF text = frame;
    // A 40 high frame and a 16 high text give an offset of 12, leaving 28 below the new top. A
    // text as tall as the frame keeps the whole frame.
    if (naturalHeight < frame.height()) {
        const float offset = float((frame.height() - naturalHeight) / 2.0);
        text.setTop(frame.top() + offset); // the bottom stays: the height shrinks by the offset
    }
    return text;
}

void QVTVerticallyAlignedTextFieldCell::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                              const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    if (opt.state & QStyle::State_Selected)
        painter->fillRect(opt.rect, opt.palette.brush(QPalette::Highlight));

    const qreal natural = opt.fontMetrics.height();
    const QRect frame = textFrame(QRectF(opt.rect), natural).toAlignedRect();
    const QPalette::ColorRole role = (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
    painter->save();
    painter->setFont(opt.font);
    // The frame is already lowered, so centring inside it would lower the text a second time.
    style->drawItemText(painter, frame, int(opt.displayAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop,
                        opt.palette, true, opt.text, role);
    painter->restore();
}
