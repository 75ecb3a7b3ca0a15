/*
 * Draws an image centred in the cell and a title along the bottom edge, over the style's item
 * panel. The item supplies both, and the cell's own image and title stand in for what it lacks;
 * paint and sizeHint share these lookups. imageRect and titleRect work independently, so the image
 * is centred in the whole frame, not in the space above the title. The title is drawn last and
 * stays on top where the two meet.
 */
#include "cells/QVTTitledImageCell.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QIcon>
#include <QPainter>

#include <algorithm>

QVTTitledImageCell::QVTTitledImageCell(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QRectF QVTTitledImageCell::titleRect(const QRectF &frame, const QSizeF &titleSize)
{
    // In a frame 100 by 60 at the origin, a title 40 by 12 goes to x = 50 - 20 = 30 and y = 60 -
    // 12 = 48. A title wider than the frame starts left of it, and paint clips what sticks out.
    return QRectF(frame.x() + frame.width() / 2 - titleSize.width() / 2, frame.y() + frame.height() - titleSize.height(),
                  titleSize.width(), titleSize.height());
}

QRectF QVTTitledImageCell::imageRect(const QRectF &frame, const QSizeF &imageSize)
{
    // Keeps the divisions below from meeting a width or height of zero.
    if (imageSize.isEmpty() || frame.isEmpty())
        return QRectF();
    // The 1.0 keeps small images from being enlarged. An image 200 by 100 in a frame 100 by 80
    // gets min(1, 0.5, 0.8) = 0.5 and is drawn 100 by 50.
    const qreal scale = std::min({1.0, frame.width() / imageSize.width(), frame.height() / imageSize.height()});
    const QSizeF size = imageSize * scale;
    return QRectF(frame.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

QPixmap QVTTitledImageCell::imageForIndex(const QModelIndex &index, const QStyleOptionViewItem &option) const
{
    const QVariant decoration = index.data(Qt::DecorationRole);
    switch (decoration.typeId()) {
    case QMetaType::QIcon:
        return decoration.value<QIcon>().pixmap(option.decorationSize);
    case QMetaType::QPixmap:
        return decoration.value<QPixmap>();
    case QMetaType::QImage:
        return QPixmap::fromImage(decoration.value<QImage>());
    default:
        return m_image;
    }
}

QString QVTTitledImageCell::titleForIndex(const QModelIndex &index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    // An empty display text counts as no title of its own.
    return text.isEmpty() ? m_title.text : text;
}

void QVTTitledImageCell::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QPixmap image = imageForIndex(index, opt);
    const QString title = titleForIndex(index);
    // The image and title have been taken by now, so the option is emptied and the style draws
    // just the panel.
    opt.text.clear();
    opt.icon = QIcon();
    opt.features &= ~(QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasDisplay);
    const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);

    const QRectF frame = opt.rect;
    painter->save();
    // Narrows the clip that is already set instead of replacing it, so nothing is painted outside
    // the area being updated.
    painter->setClipRect(opt.rect, Qt::IntersectClip);
    if (!image.isNull()) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // The target is in logical units but the source in the pixmap's own pixels, so a
        // high-density pixmap is shown whole.
        painter->drawPixmap(imageRect(frame, image.deviceIndependentSize()), image, QRectF(image.rect()));
    }
    if (!title.isEmpty()) {
        const QFontMetricsF metrics(m_title.font);
        const QSizeF size(metrics.horizontalAdvance(title), metrics.height());
        painter->setFont(m_title.font);
        painter->setPen((opt.state & QStyle::State_Selected) ? QColor(Qt::white) : m_title.color);
        painter->drawText(titleRect(frame, size), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title);
    }
    painter->restore();
}

QSize QVTTitledImageCell::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // A null pixmap measures 0 by 0, so without an image the title alone sets the size.
    const QSizeF image = imageForIndex(index, opt).deviceIndependentSize();
    const QString title = titleForIndex(index);
    const QFontMetricsF metrics(m_title.font);
    const qreal titleWidth = title.isEmpty() ? 0 : metrics.horizontalAdvance(title);
    const qreal titleHeight = title.isEmpty() ? 0 : metrics.height();
    // The heights add up while the wider part sets the width: an image 48 by 48 with a title 60 by
    // 14 asks for 60 by 62.
    return QSizeF(std::max(image.width(), titleWidth), image.height() + titleHeight).toSize();
}
