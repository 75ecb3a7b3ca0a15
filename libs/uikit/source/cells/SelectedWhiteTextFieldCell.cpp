/*
 * Draws the style's panel with the text held back, then draws that text in white or gray as
 * textColor() decides from selection and focus. Both lines share the item's font, and no shadow is
 * set.
 */
#include "cells/SelectedWhiteTextFieldCell.h"

#include "cells/SelectionTextDrawing.h"

#include <QPainter>

SelectedWhiteTextFieldCell::SelectedWhiteTextFieldCell(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QColor SelectedWhiteTextFieldCell::textColor(const QStyleOptionViewItem &option)
{
    const bool focused = option.widget && option.widget->hasFocus();
    return (option.state & QStyle::State_Selected) && focused ? QColor(Qt::white) : grayTextColor();
}

void SelectedWhiteTextFieldCell::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // After this call opt.text is empty, so the returned copy is the one to draw.
    const QString text = qvtmDrawItemPanelTakingText(painter, opt);
    if (text.isEmpty())
        return;

    QVTMSelectionTextStyle look;
    look.firstLineFont = opt.font;
    look.secondLineFont = opt.font;
    look.color = textColor(opt);
    qvtmDrawStyledText(*painter, opt.rect.adjusted(2, 0, -2, 0), text, look, opt.displayAlignment);
}
