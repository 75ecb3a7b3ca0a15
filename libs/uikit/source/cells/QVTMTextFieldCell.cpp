/*
 * Draws one or two lines of text beside an optional image. paint draws the panel and the image,
 * gets fonts and colour from textStyle, measures the text with those fonts and hands the height to
 * textFrame, which places it. textFrame and textStyle are static and work from their arguments
 * alone, so position and look can be found without a painter.
 */
#include "cells/QVTMTextFieldCell.h"

#include <QPainter>
#include <QWidget>

#include <cmath>

namespace QVTMTextFieldCellDetail {
constexpr qreal kImageGap = 3;
constexpr qreal kTextShiftBesideImage = 2;
} // namespace QVTMTextFieldCellDetail

QVTMTextFieldCell::QVTMTextFieldCell(QObject *parent)
    : ImageAndTextCell(parent)
{
    setAlignVertically(true);
}

QRectF QVTMTextFieldCell::textFrame(const QRectF &cellFrame, const QSizeF &imageSize, qreal textHeight,
                                    bool alignVertically)
{
    using namespace QVTMTextFieldCellDetail;
    QRectF frame = cellFrame;
    const bool hasImage = !imageSize.isEmpty();
    if (hasImage)
        frame.setLeft(cellFrame.x() + imageSize.width() + kImageGap);
    // The whole frame moves and keeps its height: text 14 high in a cell 20 high moves it down by
    // 3. Text taller than the cell gives a negative shift and moves it up.
    if (alignVertically)
        frame.translate(0, (frame.height() - textHeight) / 2);
    // Beside an image 16 wide the text starts 16 + 3 + 2 = 21 from the cell's left edge.
    if (hasImage)
        frame.translate(kTextShiftBesideImage, 0);
    return frame;
}

QVTMSelectionTextStyle QVTMTextFieldCell::textStyle(bool selected, bool viewFocused, bool isSourcelist,
                                                    const QFont &firstLineFont, const QFont &secondLineFont,
                                                    const QColor &plainColor)
{
    // Tested first because a source list ignores the focus. Below, white needs both selection and
    // focus, so a selected row in an unfocused view keeps the plain colour.
    if (selected && isSourcelist)
        return QVTMSelectionTextStyle::forSelection(firstLineFont, secondLineFont, true);
    QVTMSelectionTextStyle style;
    style.firstLineFont = firstLineFont;
    style.secondLineFont = secondLineFont;
    style.color = selected && viewFocused ? QColor(Qt::white) : plainColor;
    return style;
}

bool QVTMTextFieldCell::drawsSelectionText(const QStyleOptionViewItem &option) const
{
    // Unlike the parent class, this doesn't ask whether the window is active.
    return isSourcelist() || (option.widget && option.widget->hasFocus());
}

void QVTMTextFieldCell::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    using namespace QVTMTextFieldCellDetail;
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QPixmap image = imageForIndex(index, opt);
    opt.features &= ~QStyleOptionViewItem::HasDecoration;
    opt.icon = QIcon();
    qvtmDrawItemPanelTakingText(painter, opt);
    // The value itself: the style's display text turns line feeds into
    // line separators.
    const QString text = index.data(Qt::DisplayRole).toString();

    QSizeF imageSize;
    if (!image.isNull()) {
        imageSize = image.deviceIndependentSize();
        const qreal top = opt.rect.y() + std::ceil((opt.rect.height() + imageSize.height()) / 2) - imageSize.height();
        painter->drawPixmap(QPointF(opt.rect.x() + kImageGap, top), image);
    }

    const QVariant secondFontValue = index.data(SecondLineFontRole);
    // An item without a font for its second line uses its own font for both.
    const QFont secondFont = secondFontValue.canConvert<QFont>() ? secondFontValue.value<QFont>() : opt.font;
    const bool selected = opt.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    // drawsSelectionText is true for a source list as well, so that case is taken out to leave the
    // bare focus state; textStyle gets the source list as an argument of its own.
    const QVTMSelectionTextStyle style = textStyle(selected, drawsSelectionText(opt) && !isSourcelist(),
                                                   isSourcelist(), opt.font, secondFont,
                                                   opt.palette.color(group, QPalette::Text));
    // Measured with the fonts of the chosen style rather than the item's, since a source list
    // selection is drawn bold and the centring depends on the height.
    const qreal height = qvtmTextHeight(text, style.firstLineFont, style.secondLineFont);
    qvtmDrawStyledText(*painter, textFrame(opt.rect, imageSize, height, alignVertically()), text, style,
                       opt.displayAlignment);
}

bool QVTMTextFieldCell::editorEvent(QEvent *, QAbstractItemModel *, const QStyleOptionViewItem &, const QModelIndex &)
{
    // The base class isn't called, so a click doesn't toggle an item's check box either.
    return false;
}
