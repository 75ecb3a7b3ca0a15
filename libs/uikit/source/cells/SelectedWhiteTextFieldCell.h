#pragma once

#include <QStyledItemDelegate>

// A text cell that is white on a selected row of the focused view and gray
// everywhere else, whatever colour the item asks for.
class SelectedWhiteTextFieldCell : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit SelectedWhiteTextFieldCell(QObject *parent = nullptr);

    static QColor grayTextColor() { return QColor(128, 128, 128); }
    // The text colour for the item as `option` shows it.
    static QColor textColor(const QStyleOptionViewItem &option);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
