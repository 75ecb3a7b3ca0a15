#pragma once

#include <QStyledItemDelegate>

// A text cell for views that paint their own selection bar: on a selected
// row it draws its text white in the item's font, 2 points in from the
// left (or the right when right-aligned); otherwise in the text colour.
class GradientTextCell : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit GradientTextCell(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
