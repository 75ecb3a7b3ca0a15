#pragma once

#include "QVTRegisterItemRoles.h"

#include <QStyledItemDelegate>

// The tick box of the register's selection column (the import review ticks
// the line items to take): the model's TickedRole as "green_check.png" or
// "unchecked.png", over the first alternating row colour in unselected rows
// (whatever the table's own row colouring) and the selection in selected
// ones, ruled like the row cell beside it.
//
// A left click on the box asks the model to flip TickedRole.
class QVTTransactionTableViewCheckboxCell : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using enum QVTRegisterItemRoles::Role;

    explicit QVTTransactionTableViewCheckboxCell(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // Paints the cell without a view.
    void paintCell(QPainter *painter, const QRectF &cellRect, bool ticked, bool selected, const QPalette &palette) const;
    // Where the box is drawn in the cell.
    static QRectF boxRect(const QRectF &cellRect);

    // The grey of the two lines.
    static constexpr double kLineWhite = 0.75;
};
