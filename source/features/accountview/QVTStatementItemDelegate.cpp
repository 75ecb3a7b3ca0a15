/*
 * Draws one statement as a rounded box with a small paper picture on the left and two texts on the
 * right. The texts come from the model by role, the title from DisplayRole and the period from
 * StatementPeriodRole, so the delegate never touches a statement itself. Each item has the same
 * fixed size, and the picture and text areas are derived from the box.
 */
#include "QVTStatementItemDelegate.h"

#include "QVTStatementListModel.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// A sheet of paper with ruled lines: the statement's picture.
void drawStatementPicture(QPainter &painter, const QRectF &frame)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(120, 120, 120));
    painter.setBrush(Qt::white);
    painter.drawRect(frame);
    painter.setPen(QColor(170, 170, 200));
    // For a frame from 10 to 48 the lines fall at 16, 21, 26, 31, 36 and 41; the next, at 46,
    // would come too near the lower edge.
    for (double y = frame.top() + 6; y < frame.bottom() - 3; y += 5)
        painter.drawLine(QPointF(frame.left() + 4, y), QPointF(frame.right() - 4, y));
    painter.restore();
}

} // namespace

QColor QVTStatementItemDelegate::selectionColor(const QStyleOptionViewItem &option)
{
    // Without a widget in the option the focus is unknown, and the quieter colour is used.
    const bool keyFocus = option.widget && option.widget->hasFocus() && option.widget->isActiveWindow();
    return keyFocus ? option.palette.color(QPalette::Active, QPalette::Highlight)
                    : option.palette.color(QPalette::Inactive, QPalette::Highlight).lighter(135);
}

void QVTStatementItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    painter->save();
    const QRectF box = QRectF(option.rect).adjusted(1, 1, -1, -1);
    const bool selected = option.state & QStyle::State_Selected;
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(box, 4, 4);
    painter->fillPath(outline, selected ? selectionColor(option) : QColor(255, 255, 255, 90));
    painter->setPen(QColor(150, 150, 150));
    painter->drawPath(outline);

    // An item of 132 by 58 at the origin has its box from (1, 1) to (131, 57). The picture then
    // spans 9 to 37 across and 10 to 48 down, and the text 45 to 127 across, which leaves 4 free
    // at the right.
    const QRectF picture(box.left() + 8, box.top() + 9, 28, box.height() - 18);
    drawStatementPicture(*painter, picture);

    const QRectF text(picture.right() + 8, box.top() + 6, box.right() - picture.right() - 12, box.height() - 12);
    QFont title = option.font;
    title.setBold(true);
    painter->setFont(title);
    painter->setPen(selected ? option.palette.color(QPalette::HighlightedText) : QColor(30, 30, 30));
    painter->drawText(text, Qt::AlignLeft | Qt::AlignTop, index.data(Qt::DisplayRole).toString());
    QFont small = option.font;
    small.setPointSizeF(small.pointSizeF() * 0.85);
    painter->setFont(small);
    // Title and period share one rectangle, the title held to its top and the period to its
    // bottom.
    painter->drawText(text, Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap,
                      index.data(QVTStatementListModel::StatementPeriodRole).toString());
    painter->restore();
}

QSize QVTStatementItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(kItemWidth, kItemHeight);
}
