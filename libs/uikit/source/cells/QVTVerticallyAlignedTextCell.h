#pragma once

#include <QStyledItemDelegate>

// A text cell for tall rows: the text sits in the middle of the row (a
// little below it), in gray, and white with a shadow on a selected row.
// With clipping (the view's text elide mode Qt::ElideNone) each line of a
// multi-line text is cut to what fits the cell's width, and lines of fewer
// than two characters are left empty.
class QVTVerticallyAlignedTextCell : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit QVTVerticallyAlignedTextCell(QObject *parent = nullptr);

    // The text as the cell shows it in a frame `width` wide when clipping.
    static QString clippedText(const QString &text, const QFont &font, qreal width);
    // The frame the text is drawn in: lowered to the middle of a frame taller
    // than the text, plus 4.
    static QRectF textFrame(const QRectF &frame, qreal textHeight);

    static QColor textColor() { return QColor(128, 128, 128); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
