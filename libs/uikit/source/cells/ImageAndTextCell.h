#pragma once

#include "cells/QVTWhiteSelectionTextFieldCell.h"

#include <QPixmap>

// A text cell with an image on its left: the common cell of lists that show
// an icon before a name. The image is the item's decoration, or the cell's
// own image when the item has none. Selected text turns white while the
// view is focused in the active window, and always (bold and shadowed) in
// a source list.
class ImageAndTextCell : public QVTWhiteSelectionTextFieldCell
{
    Q_OBJECT

public:
    explicit ImageAndTextCell(QObject *parent = nullptr);

    void setImage(const QPixmap &image) { m_image = image; }
    QPixmap image() const { return m_image; }

    // The image for an item: its decoration, else the cell's image.
    QPixmap imageForIndex(const QModelIndex &index, const QStyleOptionViewItem &option) const;
    // Where the image goes in a cell frame; empty without an image.
    static QRectF imageFrameForCellFrame(const QRectF &cellFrame, const QSizeF &imageSize);
    // The text part of a cell frame while editing: right of the image strip
    // and, in a tall row, only its upper part.
    static QRectF editFrameForCellFrame(const QRectF &cellFrame, const QSizeF &imageSize);

    bool drawsSelectionText(const QStyleOptionViewItem &option) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

protected:
    qreal plainTextLift() const override { return 1; }
    bool measuresStyledText() const override { return true; }

private:
    QPixmap m_image;
};
