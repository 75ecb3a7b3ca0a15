#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QStyledItemDelegate>

// A title with its look, as the cell draws it under the image.
struct QVTMAttributedTitle
{
    QString text;
    QFont font;
    QColor color = Qt::black;
};

// An image cell with a title centred along the bottom of its frame. The
// image is the item's decoration (else the cell's image), drawn centred
// and scaled down to fit; the title is the item's display text (else the
// cell's title) in the title's font and colour, white on a selected row.
class QVTTitledImageCell : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit QVTTitledImageCell(QObject *parent = nullptr);

    void setAttributedImageTitle(const QVTMAttributedTitle &title) { m_title = title; }
    const QVTMAttributedTitle &attributedImageTitle() const { return m_title; }
    void setImage(const QPixmap &image) { m_image = image; }
    QPixmap image() const { return m_image; }

    // Where a title of `titleSize` goes in `frame`: centred, on the bottom edge.
    static QRectF titleRect(const QRectF &frame, const QSizeF &titleSize);
    // Where an image of `imageSize` goes: centred, scaled down proportionally
    // when larger than the frame.
    static QRectF imageRect(const QRectF &frame, const QSizeF &imageSize);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QPixmap imageForIndex(const QModelIndex &index, const QStyleOptionViewItem &option) const;
    QString titleForIndex(const QModelIndex &index) const;

    QVTMAttributedTitle m_title;
    QPixmap m_image;
};
