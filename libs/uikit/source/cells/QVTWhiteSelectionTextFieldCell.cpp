/*
 * Draws the style's item panel first and then the text, in one of two looks. paint() resolves the
 * option and hands it to drawText(), which asks drawsSelectionText() whether a selected row gets
 * the white look; other rows take their colour from the palette. Both looks end in
 * qvtmDrawStyledText(), with a rectangle placed beforehand.
 */
#include "cells/QVTWhiteSelectionTextFieldCell.h"

#include "cells/SelectionTextDrawing.h"

#include <QApplication>
#include <QPainter>

QVTWhiteSelectionTextFieldCell::QVTWhiteSelectionTextFieldCell(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

bool QVTWhiteSelectionTextFieldCell::drawsSelectionText(const QStyleOptionViewItem &option) const
{
    return m_isSourcelist || (option.widget && option.widget->hasFocus());
}

void QVTWhiteSelectionTextFieldCell::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    // This primitive paints the background without text, so it has to come before drawText().
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);
    drawText(painter, opt, index, opt.rect);
}

void QVTWhiteSelectionTextFieldCell::drawText(QPainter *painter, const QStyleOptionViewItem &option,
                                              const QModelIndex &index, const QRectF &frame) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return;
    const QFont firstFont = option.font;
    const QVariant secondFontValue = index.data(SecondLineFontRole);
    // An unset role gives an invalid variant, which cannot convert, so the second line falls back
    // to the first font.
    const QFont secondFont = secondFontValue.canConvert<QFont>() ? secondFontValue.value<QFont>() : firstFont;
    const Qt::Alignment alignment = option.displayAlignment;
    const bool selected = option.state & QStyle::State_Selected;

    if (selected && drawsSelectionText(option)) {
        const QVTMSelectionTextStyle styled = QVTMSelectionTextStyle::forSelection(firstFont, secondFont, m_isSourcelist);
        // Bold fonts may be taller than the item's own, so the choice of fonts here can shift the
        // vertical middle.
        const qreal height = measuresStyledText()
                               ? qvtmTextHeight(text, styled.firstLineFont, styled.secondLineFont)
                               : qvtmTextHeight(text, firstFont, secondFont);
        const QRectF rect = qvtmSelectionTextRect(frame, alignment & Qt::AlignRight, m_alignVertically, height);
        qvtmDrawStyledText(*painter, rect, text, styled, alignment);
        return;
    }

    QVTMSelectionTextStyle plain;
    plain.firstLineFont = firstFont;
    plain.secondLineFont = secondFont;
    // A selected row that fails drawsSelectionText() also comes here and takes HighlightedText.
    const QPalette::ColorGroup group = (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    plain.color = option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    QRectF rect = frame.adjusted(2, 0, -2, 0);
    // The lift is subtracted, so a positive one raises the text: a 40 high frame, a 16 high text
    // and a lift of 2 move it down by 10.
    if (m_alignVertically)
        rect.translate(0, (frame.height() - qvtmTextHeight(text, firstFont, secondFont)) / 2 - plainTextLift());
    qvtmDrawStyledText(*painter, rect, text, plain, alignment);
}
