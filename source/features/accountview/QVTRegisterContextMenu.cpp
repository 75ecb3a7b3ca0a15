/*
 * Builds a popup menu once and fits it to a row each time it opens. The event filter turns a
 * context-menu event into a row and a screen position. The row is then stored in the table, the
 * items are validated, the menu runs, and the row is reset to -1 once it closes. The row has to be
 * stored before validation. Table and menu are held by pointers that turn null on deletion, hence
 * the checks before use.
 */
#include "QVTRegisterContextMenu.h"

#include "QVTResponderMenus.h"
#include "QVTTransactionTableView.h"

#include "primary/QVTAccountModelErrors.h"

#include <QContextMenuEvent>
#include <QMenu>

QVTRegisterContextMenu::QVTRegisterContextMenu(QVTTransactionTableView *table) : QObject(table), m_table(table)
{
    auto *menu = new QMenu(table);
    menu->setObjectName(QStringLiteral("registerContextMenu"));
    const auto add = [menu, table](const char *title, const char *selector) {
        return QVTResponderMenus::addCommand(menu, qvtLocalizedString(QString::fromLatin1(title)),
                                             QString::fromLatin1(selector), table);
    };
    // The reassign items get their submenus when they are validated.
    for (QAction *carrier : {add("Change Category", "defaultChangeCategoryAction:"),
                             add("Change Transaction Type", "defaultChangeTransactionTypeAction:"),
                             add("Change Security", "defaultChangeSecurityAction:")})
        carrier->setMenu(new QMenu(menu));
    menu->addSeparator();
    add("Mark as Cleared", "markAsCleared:");
    add("Mark as Uncleared", "markAsUncleared:");
    menu->addSeparator();
    add("Cut", "cut:");
    add("Copy", "copy:");
    add("Paste", "paste:");
    menu->addSeparator();
    add("Delete Transaction", "deleteTransaction:");
    add("Go to Transfer", "goToCategoryOfSelectedTransaction:");
    add("New Scheduled Transactions from Selection", "makeScheduledTransactionsFromSelection:");
    m_menu = menu;
    table->viewport()->installEventFilter(this);
    // The context-menu key reaches the table itself, not its viewport.
    table->installEventFilter(this);
}

void QVTRegisterContextMenu::prepareForRow(int row)
{
    if (!m_table || !m_menu)
        return;
    m_table->setClickedRow(row);
    QVTResponderMenus::validateMenu(m_menu, m_table);
}

void QVTRegisterContextMenu::clearClickedRow()
{
    if (m_table)
        m_table->setClickedRow(-1);
}

int QVTRegisterContextMenu::selectedRow() const
{
    const QItemSelectionModel *selection = m_table->selectionModel();
    if (!selection)
        return -1;
    // The current row wins while it is selected; otherwise the last entry of the selection's list
    // is taken, and -1 when nothing is selected.
    const QModelIndex current = selection->currentIndex();
    if (current.isValid() && selection->isRowSelected(current.row(), current.parent()))
        return current.row();
    const QModelIndexList rows = selection->selectedRows();
    return rows.isEmpty() ? -1 : rows.last().row();
}

void QVTRegisterContextMenu::openFor(int row, const QPoint &globalPosition)
{
    prepareForRow(row);
    QPointer<QVTRegisterContextMenu> alive(this);
    // Blocks in its own event loop. A chosen command fires before this returns, so the clicked row
    // is still set while the command runs.
    m_menu->exec(globalPosition);
    // A command may have ended the register while the menu was open.
    if (alive)
        clearClickedRow();
}

bool QVTRegisterContextMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ContextMenu || !m_table || !m_menu
        || (watched != m_table->viewport() && watched != m_table))
        return QObject::eventFilter(watched, event);
    auto *contextEvent = static_cast<QContextMenuEvent *>(event);
    if (contextEvent->reason() == QContextMenuEvent::Mouse) {
        // The event may have reached the table or its viewport, so the global position is mapped
        // to the viewport y that rowAt expects. Below the last row that gives -1, and the menu
        // still opens.
        openFor(m_table->rowAt(m_table->viewport()->mapFromGlobal(contextEvent->globalPos()).y()),
                contextEvent->globalPos());
    } else {
        // From the keyboard: on the selected row, below its top edge, not
        // where the pointer happens to be.
        const int row = selectedRow();
        QPoint at(m_table->viewport()->width() / 4, 0);
        if (row >= 0) {
            // Scrolling comes first because it changes the row's viewport position. A row at y 120
            // opens the menu at 144 if it is 60 high, at 138 if it is 18 high.
            m_table->scrollTo(m_table->model()->index(row, 0));
            at.setY(m_table->rowViewportPosition(row) + std::min(m_table->rowHeight(row), 24));
        }
        openFor(row, m_table->viewport()->mapToGlobal(at));
    }
    // No member is used from here on, since this object may have gone while the menu was open.
    event->accept();
    return true;
}
