/*
 * Sends a left click either to a column's menu or to the ordinary header. The cells supply the
 * titles and the menus the choices, both looked up by logical column, while the drawn text reaches
 * the header through the model.
 */
#include "csvsetup/QVTPopUpTableHeaderView.h"

#include <QMenu>
#include <QMouseEvent>

QVTPopUpTableHeaderView::QVTPopUpTableHeaderView(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(false);
    setSectionsMovable(false);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void QVTPopUpTableHeaderView::setHeaderCells(QList<QVTTableHeaderPopUpButtonCell> cells, QList<QMenu *> menus)
{
    m_cells = std::move(cells);
    m_menus = std::move(menus);
    // The header draws what the model answers, so it has to be told that the answers have changed.
    headerDataChanged(Qt::Horizontal, 0, int(m_cells.size()) - 1);
}

void QVTPopUpTableHeaderView::setHeaderCellTitle(int logicalIndex, const QString &title)
{
    if (logicalIndex < 0 || logicalIndex >= m_cells.size())
        return;
    m_cells[logicalIndex].setTitle(title);
    headerDataChanged(Qt::Horizontal, logicalIndex, logicalIndex);
}

QRect QVTPopUpTableHeaderView::headerRectOfColumn(int logicalIndex) const
{
    // An unknown or hidden column has an empty rectangle, which contains no point.
    if (logicalIndex < 0 || logicalIndex >= count() || isSectionHidden(logicalIndex))
        return {};
    return QRect(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex), height());
}

int QVTPopUpTableHeaderView::popUpColumnAt(const QPoint &point) const
{
    const int column = logicalIndexAt(point);
    if (column < 0 || column >= m_menus.size() || !m_menus.at(column))
        return -1;
    // Near an edge the click resizes or drags; it never opens the menu.
    const QRect inset = headerRectOfColumn(column).adjusted(kEdgeMargin, 0, -kEdgeMargin, 0);
    // With a section from 100 to 209, clicks from 103 to 206 open the menu; 102 and 207 are left
    // to the header.
    return inset.contains(point) ? column : -1;
}

void QVTPopUpTableHeaderView::mousePressEvent(QMouseEvent *event)
{
    // Other buttons, and clicks that hit no menu, keep the base class's behaviour.
    const int column = event->button() == Qt::LeftButton ? popUpColumnAt(event->position().toPoint()) : -1;
    if (column < 0) {
        QHeaderView::mousePressEvent(event);
        return;
    }
    event->accept();
    QMenu *menu = m_menus.at(column);
    const QRect rect = headerRectOfColumn(column);
    menu->setMinimumWidth(rect.width());
    // Sent before the menu appears. The popup call returns at once, so this handler ends while the
    // menu is still open.
    emit popUpOpened(column);
    menu->popup(viewport()->mapToGlobal(rect.topLeft()));
}

QSize QVTPopUpTableHeaderView::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    if (logicalIndex >= 0 && logicalIndex < m_cells.size())
        size.setWidth(std::max(size.width(), fontMetrics().horizontalAdvance(m_cells.at(logicalIndex).title()) + 30));
    size.setHeight(std::max(size.height(), fontMetrics().height() + 8));
    return size;
}
