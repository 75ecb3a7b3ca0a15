#pragma once

#include "QVTTransactionTableView.h"

#include <QMenu>
#include <QObject>
#include <QPointer>

// The register's context menu, which is also its editor's: the account
// commands on the right-clicked row (or the selection it lies in), sent up
// the responder chain from the table. While the menu is open the table
// keeps the clicked row, so that the commands know what they act on.
class QVTRegisterContextMenu : public QObject
{
public:
    // Listens to the table's right-clicks; the menu belongs to the table.
    explicit QVTRegisterContextMenu(QVTTransactionTableView *table);

    QMenu *menu() const { return m_menu; }
    // Enables and titles the items for the row (kept as the clicked row
    // until clearClickedRow), as the menu does before it shows.
    void prepareForRow(int row);
    void clearClickedRow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QVTTransactionTableView> m_table;
    QPointer<QMenu> m_menu;
};
