#pragma once

#include <QStyledItemDelegate>

// One statement of the list: its box (filled while selected, in the
// selection colour when the list has the focus of the key window, else in
// the quieter one), a statement picture, its title and period.
class QVTStatementItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kItemWidth = 132;
    static constexpr int kItemHeight = 58;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The box's fill while selected.
    static QColor selectionColor(const QStyleOptionViewItem &option);
};
