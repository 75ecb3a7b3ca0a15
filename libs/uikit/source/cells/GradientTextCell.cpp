/*
 * Draws an item's text by hand over its panel. paint gets the text from the shared panel helper,
 * then chooses fonts and colour and draws into the rectangle that the shared selection functions
 * work out.
 */
#include "cells/GradientTextCell.h"

#include "cells/SelectionTextDrawing.h"

#include <QPainter>

GradientTextCell::GradientTextCell(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void GradientTextCell::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = qvtmDrawItemPanelTakingText(painter, opt);
    if (text.isEmpty())
        return;

    const bool selected = opt.state & QStyle::State_Selected;
    QVTMSelectionTextStyle look;
    look.firstLineFont = opt.font;
    look.secondLineFont = opt.font;
    // Selected text keeps the colour a new style object starts with. Otherwise the palette group
    // follows the enabled state, so a disabled item gets the disabled text colour.
    if (!selected) {
        const QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        look.color = opt.palette.color(group, QPalette::Text);
    }
    const QRectF rect = qvtmSelectionTextRect(opt.rect, opt.displayAlignment & Qt::AlignRight, false, 0);
    qvtmDrawStyledText(*painter, rect, text, look, opt.displayAlignment);
}
