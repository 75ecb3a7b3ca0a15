/*
 * Draws an item as an image followed by text. paint finds the image, draws the panel, places the
 * image and passes the frame that remains to the inherited drawText. sizeHint and
 * updateEditorGeometry find the image through the same lookup and leave room for its width, so a
 * change to imageForIndex affects drawing, measuring and editing together.
 */
#include "cells/ImageAndTextCell.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QIcon>
#include <QPainter>
#include <QtMath>

namespace {
constexpr qreal kImageGap = 3;
}

ImageAndTextCell::ImageAndTextCell(QObject *parent)
    : QVTWhiteSelectionTextFieldCell(parent)
{
}

QPixmap ImageAndTextCell::imageForIndex(const QModelIndex &index, const QStyleOptionViewItem &option) const
{
    const QVariant decoration = index.data(Qt::DecorationRole);
    // An icon is rendered for the option's decoration size, while pixmaps and images come at their
    // own size.
    if (decoration.canConvert<QIcon>() && decoration.typeId() == QMetaType::QIcon)
        return decoration.value<QIcon>().pixmap(option.decorationSize);
    if (decoration.typeId() == QMetaType::QPixmap)
        return decoration.value<QPixmap>();
    if (decoration.typeId() == QMetaType::QImage)
        return QPixmap::fromImage(decoration.value<QImage>());
    return m_image;
}

QRectF ImageAndTextCell::imageFrameForCellFrame(const QRectF &cellFrame, const QSizeF &imageSize)
{
    if (imageSize.isEmpty())
        return QRectF();
    // The offset is rounded up to a whole unit: an image 16 high in a frame 21 high starts
    // ceil(2.5) = 3 below the top.
    return QRectF(cellFrame.x() + kImageGap, cellFrame.y() + std::ceil((cellFrame.height() - imageSize.height()) / 2),
                  imageSize.width(), imageSize.height());
}

QRectF ImageAndTextCell::editFrameForCellFrame(const QRectF &cellFrame, const QSizeF &imageSize)
{
    // Without an image the left edge still moves by the gap of 3. A frame 34 high keeps 34 - 17 =
    // 17, and one 21 high stays whole.
    QRectF frame = cellFrame.adjusted(imageSize.width() + kImageGap, 0, 0, 0);
    // A two-line row edits only its first line.
    if (frame.height() >= 22)
        frame.setHeight(frame.height() - cellFrame.height() / 2);
    return frame;
}

bool ImageAndTextCell::drawsSelectionText(const QStyleOptionViewItem &option) const
{
    // A source list answers true whatever the focus. An option without a widget counts as
    // unfocused.
    return isSourcelist()
        || (option.widget && option.widget->hasFocus() && option.widget->window()->isActiveWindow());
}

void ImageAndTextCell::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QPixmap image = imageForIndex(index, opt);
    // The image is painted by hand further down, so the option must no longer carry a decoration
    // when the panel and the text are drawn.
    opt.features &= ~QStyleOptionViewItem::HasDecoration;
    opt.icon = QIcon();
    const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);

    QRectF textFrame = opt.rect;
    if (!image.isNull()) {
        // The size in logical units: a pixmap 32 pixels wide with a device pixel ratio of 2 takes
        // 16.
        const QSizeF size = image.deviceIndependentSize();
        textFrame.setLeft(opt.rect.x() + size.width() + kImageGap);
        // Here the bottom edge is rounded, not the top: an image 16.5 high in a row 21 high ends
        // at ceil(18.75) = 19 and so starts at 2.5.
        const qreal top = opt.rect.y() + std::ceil((opt.rect.height() + size.height()) / 2) - size.height();
        painter->drawPixmap(QPointF(opt.rect.x() + kImageGap, top), image);
    }
    drawText(painter, opt, index, textFrame);
}

QSize ImageAndTextCell::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QPixmap image = imageForIndex(index, opt);
    qreal textWidth = 0;
    const QFontMetricsF metrics(opt.font);
    // The widest line decides, as the value may hold line feeds.
    for (const QString &line : index.data(Qt::DisplayRole).toString().split(QLatin1Char('\n')))
        textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
    const qreal imageWidth = image.isNull() ? 0 : image.deviceIndependentSize().width();
    const QSize standard = QStyledItemDelegate::sizeHint(option, index);
    // Text 40.2 wide beside an image 16 wide asks for ceil(40.2 + 3 + 16) = 60. The height is the
    // standard delegate's.
    return QSize(qCeil(textWidth + kImageGap + imageWidth), standard.height());
}

void ImageAndTextCell::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    const QPixmap image = imageForIndex(index, option);
    const QSizeF size = image.isNull() ? QSizeF(0, 0) : image.deviceIndependentSize();
    editor->setGeometry(editFrameForCellFrame(option.rect, size).toRect());
}
