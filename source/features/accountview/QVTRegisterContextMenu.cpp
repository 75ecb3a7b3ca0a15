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

bool QVTRegisterContextMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ContextMenu || !m_table || watched != m_table->viewport())
        return QObject::eventFilter(watched, event);
    auto *contextEvent = static_cast<QContextMenuEvent *>(event);
    prepareForRow(m_table->rowAt(contextEvent->pos().y()));
    QPointer<QVTRegisterContextMenu> alive(this);
    m_menu->exec(contextEvent->globalPos());
    // A command may have ended the register while the menu was open.
    if (alive)
        clearClickedRow();
    event->accept();
    return true;
}
