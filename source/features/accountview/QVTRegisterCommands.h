#pragma once

#include "QVTResponder.h"
#include "QVTTransactionDeletionWarning.h"

#include "core/Error.h"

#include <QList>
#include <QPointer>

class QMessageBox;
class QVTAccount;
class QVTLineItem;
class QVTTransactionTableViewController;

namespace mirvo {
class UserDefaults;
}

// The commands the register carries itself: deleting transactions (after
// the warning while it is on), jumping to the other side of a transfer and
// the click on a row's cleared glyph. Owned by its register table; the
// account view passes deleteLineItem:, deleteTransaction: and
// goToCategoryOfSelectedTransaction: on to it.
class QVTRegisterCommands : public QVTResponder
{
public:
    explicit QVTRegisterCommands(QVTTransactionTableViewController &table);
    ~QVTRegisterCommands() override;

    // The standard defaults unless set; not owned.
    void setUserDefaults(mirvo::UserDefaults *defaults) { m_defaults = defaults; }

    bool respondsToAction(const QString &action) const override;
    bool validateAction(const QString &action, bool toolbar) override;
    void updateItemForAction(const QString &action, QAction *item) override;
    void performAction(const QString &action, QObject *sender) override;

    // Deletes the transactions of the operational line items, after the
    // warning sheet while both the table's switch and the user's are on.
    void deleteLineItem();
    // The end of the warning: "Delete" selects the line items and deletes
    // them (a ticked box then turns the warning off); "Cancel" changes nothing.
    void deleteLineItemAlertDidEnd(bool deleteChosen, bool suppressWarning, const QList<QVTLineItem *> &lineItems);
    // The deletion itself, in one bracket of line-item edits, then a save.
    // The first failure of a deletion or of the save is presented.
    void doDelete();
    // The warning while it is up.
    QMessageBox *deleteWarning() const;

    // Commits the editor, then asks the window to show the other side of
    // the selected transaction in its account's own window.
    void goToCategoryOfSelectedTransaction();
    // The other side of the last selected line item: its only sibling, or
    // for a split the split line chosen in the editor. Null without one.
    QVTLineItem *transferTargetLineItem() const;
    // The jump's menu title, and whether the jump can go anywhere.
    static QString goToTransferTitle(const QVTAccount *account);
    static bool canGoToAccount(const QVTAccount *account);

    // A click on the cleared glyph of the row: not cleared and cleared
    // swap; a reconciled line item stays and an alert says why.
    void reconsileStateInTableClicked(int row);
    // The reconciled line item's alert while it is up.
    QMessageBox *reconciledAlert() const;

private:
    mirvo::UserDefaults &userDefaults() const;
    QWidget *window() const;
    void presentError(const mirvo::Error &error);
    void goToTransfer();

    QVTTransactionTableViewController &m_table;
    mirvo::UserDefaults *m_defaults = nullptr;
    QPointer<QMessageBox> m_deleteWarning;
    QPointer<QMessageBox> m_reconciledAlert;
};
