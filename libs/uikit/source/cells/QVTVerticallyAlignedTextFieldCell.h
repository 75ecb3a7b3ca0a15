#pragma once

#include <QStyledItemDelegate>

// A text cell that centres its text vertically in a tall row and draws
// only the text (no border, no bezel).
class QVTVerticallyAlignedTextFieldCell : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit QVTVerticallyAlignedTextFieldCell(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The text's rectangle in `frame` for a text `naturalHeight` high: moved
    // down by half the spare height, which is also taken off the height.
    static QRectF textFrame(const QRectF &frame, qreal naturalHeight);
};
