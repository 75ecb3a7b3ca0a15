/*
 * Draws the tick cell of a table column and turns clicks on it into model changes, as a delegate
 * that keeps no state of its own. Painting and click handling take the box's rectangle from the
 * same static function, so the picture and the clickable area coincide. Painting reads TickedRole
 * from the model, and a click writes the opposite value back through setData().
 */
#include "QVTTransactionTableViewCheckboxCell.h"

#include "QVTRegisterImages.h"
#include "QVTTransactionEditorLayoutHelper.h"
#include "QVTTransactionTableViewCell.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <cmath>

namespace {

// The size is in logical points, so a high-resolution picture takes no more room. The ticked
// picture is drawn into this rectangle too, whatever its own size.
QSizeF boxSize()
{
    return QVTRegisterImages::imageNamed(QStringLiteral("unchecked.png")).deviceIndependentSize();
}

} // namespace

QVTTransactionTableViewCheckboxCell::QVTTransactionTableViewCheckboxCell(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QRectF QVTTransactionTableViewCheckboxCell::boxRect(const QRectF &cellRect)
{
    const QSizeF size = boxSize();
    // Rounding the offset keeps the picture on whole points when the cell starts on one: a box 15
    // wide in a cell 40 wide starts at round(12.5) = 13.
    return QRectF(cellRect.x() + std::round((cellRect.width() - size.width()) / 2),
                  cellRect.y() + std::round((cellRect.height() - size.height()) / 2), size.width(), size.height());
}

QSize QVTTransactionTableViewCheckboxCell::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(int(boxSize().width()) + 8, int(QVTTransactionEditorLayoutHelper::defaultEditorHeight()));
}

void QVTTransactionTableViewCheckboxCell::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                                const QModelIndex &index) const
{
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    QVTTransactionTableViewCell::paintSelectionBackground(painter, option);
    paintCell(painter, option.rect, index.data(TickedRole).toBool(), selected, option.palette);
}

void QVTTransactionTableViewCheckboxCell::paintCell(QPainter *painter, const QRectF &cellRect, bool ticked,
                                                    bool selected, const QPalette &palette) const
{
    painter->save();
    // A selected row keeps the background paint() has just drawn; filling here would cover it.
    if (!selected)
        painter->fillRect(cellRect, palette.color(QPalette::Base));
    const QImage box = QVTRegisterImages::imageNamed(ticked ? QStringLiteral("green_check.png")
                                                            : QStringLiteral("unchecked.png"));
    painter->drawImage(boxRect(cellRect), box);

    // The row's bottom line and the column's right-hand line.
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(QColor::fromRgbF(kLineWhite, kLineWhite, kLineWhite), 1.0));
    // A line one point thick, centred half a point inside, stays within the cell: at height 20 it
    // covers 19 to 20.
    const double bottom = cellRect.bottom() - 0.5;
    const double right = cellRect.right() - 0.5;
    painter->drawLine(QPointF(cellRect.left(), bottom), QPointF(cellRect.right(), bottom));
    painter->drawLine(QPointF(right, cellRect.top()), QPointF(right, cellRect.bottom()));
    painter->restore();
}

bool QVTTransactionTableViewCheckboxCell::editorEvent(QEvent *event, QAbstractItemModel *model,
                                                      const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!model || !index.isValid() || !(index.flags() & Qt::ItemIsEnabled))
        return false;
    // A press returns false here and is left to the view.
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || !boxRect(option.rect).contains(mouse->position()))
        return false;
    return model->setData(index, !index.data(TickedRole).toBool(), TickedRole);
}
