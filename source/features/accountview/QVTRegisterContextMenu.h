#pragma once

#include "QVTTransactionTableView.h"

#include <QMenu>
#include <QObject>
#include <QPointer>

// The register's context menu, which is also its editor's: the account
// commands on the right-clicked row (or the selection it lies in), sent up
// the responder chain from the table. The Menu key (and Shift+F10) opens it
// on the selected row. While the menu is open the table keeps the row it
// was opened on, so that the commands know what they act on; it is let go
// as the menu closes.
class QVTRegisterContextMenu : public QObject
{
public:
    // Listens to the table's right-clicks and context-menu key; the menu
    // belongs to the table.
    explicit QVTRegisterContextMenu(QVTTransactionTableView *table);

    QMenu *menu() const { return m_menu; }
    // Enables and titles the items for the row (kept as the clicked row
    // until clearClickedRow), as the menu does before it shows.
    void prepareForRow(int row);
    void clearClickedRow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openFor(int row, const QPoint &globalPosition);
    int selectedRow() const;

    QPointer<QVTTransactionTableView> m_table;
    QPointer<QMenu> m_menu;
};
