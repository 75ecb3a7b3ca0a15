/*
 * Turns mouse presses and the choosing keys into calls of one callback, passing the selected row
 * and the event behind it. Both paths end in report(), which does nothing while no callback is
 * set.
 */
#include "tables/PopUpListTableView.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>

PopUpListTableView::PopUpListTableView(QWidget *parent)
    : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

int PopUpListTableView::selectedRow() const
{
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

bool PopUpListTableView::event(QEvent *event)
{
    // Tab chooses here instead of moving the focus.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab) {
        // Called directly because QWidget::event() would treat Tab as a focus change; Shift+Tab
        // arrives as Key_Backtab and still takes the base path.
        keyPressEvent(static_cast<QKeyEvent *>(event));
        return true;
    }
    return QTableView::event(event);
}

void PopUpListTableView::mousePressEvent(QMouseEvent *event)
{
    QTableView::mousePressEvent(event);
    // Reported after the base class has handled the press, so selectedRow() already reflects it.
    report(*event);
}

void PopUpListTableView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        report(*event);
        event->accept();
        return;
    default:
        QTableView::keyPressEvent(event);
    }
}

void PopUpListTableView::report(const QInputEvent &event)
{
    if (m_userSelectedRow)
        m_userSelectedRow(selectedRow(), event);
}
