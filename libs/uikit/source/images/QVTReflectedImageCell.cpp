/*
 * Paints a row's picture on its reflection over the background the style draws. paint() reads the
 * image from the decoration role, gets the combined picture from reflectionImage() and draws it
 * within the row. The combined pictures are kept in m_reflections across paints, so an image with
 * an unchanged cache key is not combined again.
 */
#include "images/QVTReflectedImageCell.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QTableView>

namespace QVTReflectedImageCellDetail {

constexpr std::size_t cachedImages = 64;

QImage decorationImage(const QModelIndex &index)
{
    // Another kind of decoration, such as an icon or a colour, gives a null image, and paint()
    // stops after the background.
    const QVariant value = index.data(Qt::DecorationRole);
    if (value.typeId() == QMetaType::QImage)
        return value.value<QImage>();
    if (value.typeId() == QMetaType::QPixmap)
        return value.value<QPixmap>().toImage();
    return QImage();
}

} // namespace QVTReflectedImageCellDetail

QVTReflectedImageCell::QVTReflectedImageCell(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QVTMSizedImage QVTReflectedImageCell::reflectionImage(const QImage &image) const
{
    if (image.isNull())
        return {};
    const auto found = m_reflections.find(image.cacheKey());
    if (found != m_reflections.end())
        return found->second;
    // At 64 pictures the whole map is emptied before the next is added. Callers hold copies, so
    // none loses its picture.
    if (m_reflections.size() >= QVTReflectedImageCellDetail::cachedImages)
        m_reflections.clear();
    QVTMLazyReflection reflection;
    // prepare() overwrites its argument, so it gets a copy; `image` keeps the key the result is
    // stored under.
    QImage displayed = image;
    reflection.prepare(displayed);
    return m_reflections.emplace(image.cacheKey(), reflection.reflectionImage()).first->second;
}

QRect QVTReflectedImageCell::frameForRow(const QRect &frame, int rowHeight)
{
    QRect reduced = frame;
    // The top edge stays: a frame 40 high in a row of 30 loses its lower 10. A negative row height
    // changes nothing.
    if (rowHeight >= 0 && rowHeight < frame.height())
        reduced.setHeight(rowHeight);
    return reduced;
}

void QVTReflectedImageCell::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    // The row's background and selection, without the picture.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // initStyleOption() fills in the row's icon and text, so they can be cleared only after it.
    background.features &= ~QStyleOptionViewItem::HasDecoration;
    background.icon = QIcon();
    background.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);

    QRect frame = option.rect;
    if (const auto *table = qobject_cast<const QTableView *>(option.widget))
        frame = frameForRow(frame, table->rowHeight(index.row()));
    const QVTMSizedImage picture = reflectionImage(QVTReflectedImageCellDetail::decorationImage(index));
    if (picture.image.isNull())
        return;
    // The painter is shared with the other cells, so the clip and the hint must not outlast this
    // one.
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipRect(frame);
    painter->drawImage(qvtmReflectedImageTargetRect(picture, QRectF(frame)), picture.image);
    painter->restore();
}
