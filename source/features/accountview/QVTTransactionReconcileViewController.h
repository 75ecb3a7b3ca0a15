#pragma once

#include "QVTAccountAspectViewController.h"
#include "QVTNewStatementWindowController.h"
#include "QVTReconcileTransactionTableViewController.h"
#include "QVTStatementGradientScrollView.h"
#include "QVTStatementListModel.h"
#include "QVTTransactionTableViewControllerDelegate.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QSet>

#include <memory>

class QVTStatement;

namespace mirvo {
class UserDefaults;
}

// The reconcile aspect of an account: the account's bank statements in a
// list with "+" and delete, and a register of the line items offered for
// the selected statement, with a tick on each row while it is unlocked.
// Ticking a line item attaches it to the statement (it is then reconciled),
// unticking detaches it; the statement's figures follow every tick. Locked
// (as it starts), only the statement's own line items show and ticks are
// refused. There is no finishing step: a statement whose difference is zero
// and that has line items is balanced.
class QVTTransactionReconcileViewController : public QVTAccountAspectViewController,
                                              public QVTTransactionTableViewControllerDelegate
{
public:
    QVTTransactionReconcileViewController();
    ~QVTTransactionReconcileViewController() override;

    QVTReconcileTransactionTableViewController *transactionsTableViewController() const { return m_table.get(); }

    // The account's statements (by start date) and the one chosen in the list.
    const QList<QVTStatement *> &statements() const { return m_statements; }
    QVTStatement *selectedStatement() const { return m_selectedStatement; }
    // Chooses the statement in the list (null: none) and rebuilds the offer.
    void setSelectedStatement(QVTStatement *statement);

    bool locked() const { return m_locked; }
    // Rebuilds the offer; the tick column shows while unlocked.
    void setLocked(bool locked);

    // What the table offers, and the figures of the selected statement.
    const QList<QVTLineItem *> &reconciledAndUnreconciledLineItems() const { return m_offeredLineItems; }
    // The account's line items without a statement, in register order.
    QList<QVTLineItem *> unreconciledLineItems() const;
    QString selectedStatementInfo() const { return m_selectedStatementInfo; }
    QString totalReconciledDescription() const;
    // Empty without a selected statement.
    QString differenceDescription() const;

    // The "+" button: the new-statement sheet on the view's window. Beeps
    // for smart and group accounts.
    void addStatement();
    void newStatementWindowControllerDidEnd(QVTNewStatementWindowController *controller, QVTStatement *statement);
    // Asks first; deleting leaves the statement's line items unreconciled.
    // Beeps for smart and group accounts.
    void deleteStatement();
    void deleteAlertDidEnd(bool deleteConfirmed);

    // The aspect.
    void releaseViews() override;
    void setPrimaryAccount(QVTPrimaryAccount *account) override;
    // The account view's line items are kept only: the aspect offers its own.
    void setVisibleLineItems(const QList<QVTLineItem *> &lineItems) override;
    bool selectLineItems(const QList<QVTLineItem *> &lineItems) override;
    QList<QVTLineItem *> selectedLineItems() const override;
    bool beginEditingLineItem(QVTLineItem *lineItem, bool newTransaction) override;
    // Unlocked, the view offers every line item without a statement, with or
    // without a statement chosen: a new entry shows among them. Locked, it
    // shows only the statement's own.
    NewTransactionEntry newTransactionEntry() const override
    {
        return m_locked ? NewTransactionEntry::Nowhere : NewTransactionEntry::Here;
    }
    bool focusUntouchedNewTransaction() override;
    bool commitEditing() override;
    void discardEditing() override;
    void commitEditingWithCompletion(const std::function<void(bool committed)> &didCommit) override;
    // Printing prints exactly what the table offers.
    QList<QVTLineItem *> lineItemsForPrintedTransactionList() const override;

    // The register's reports.
    void transactionTableViewControllerDidEditLineItem(QVTTransactionTableViewController *controller,
                                                       QVTLineItem *lineItem) override;
    void transactionTableViewControllerDidAddSelectionLineItems(QVTTransactionTableViewController *controller,
                                                                const QList<QVTLineItem *> &lineItems) override;
    void transactionTableViewControllerDidRemoveSelectionLineItems(QVTTransactionTableViewController *controller,
                                                                   const QList<QVTLineItem *> &lineItems) override;

    // Where the new-statement sheet reads its populate option (tests); the
    // standard defaults when none are set. Not owned.
    void setUserDefaults(mirvo::UserDefaults *defaults) { m_defaults = defaults; }

    // The view's parts, for tests.
    QVTStatementGradientScrollView *collectionView() const { return m_collectionView; }
    QAbstractButton *addButton() const { return m_addButton; }
    QAbstractButton *deleteButton() const { return m_deleteButton; }
    QAbstractButton *lockButton() const { return m_lockButton; }
    QLabel *openBalanceTextField() const { return m_openBalanceField; }
    QLabel *closeBalanceTextField() const { return m_closeBalanceField; }
    QLabel *reconciledField() const { return m_reconciledField; }
    QLabel *unreconciledField() const { return m_unreconciledField; }
    QLabel *differenceField() const { return m_differenceField; }
    QVTNewStatementWindowController *newStatementSheet() const { return m_newStatementSheet; }
    QMessageBox *deleteAlert() const { return m_deleteAlert; }

protected:
    QWidget *makeView() override;

private:
    void reloadStatements();
    void collectionViewSelectionDidChange();
    void refreshLineItems();
    void refreshCollectionViewHelpText();
    void refreshFigures();
    void showLockState();
    void resetTicks();
    // Attaches the ticked (or detaches the unticked) line items to the
    // selected statement; a tick that may not be is taken back with a beep.
    void attachTickedLineItems(const QList<QVTLineItem *> &lineItems, bool ticked);
    void doDelete();
    void saveAndPresentError();
    QWidget *window() const;
    bool isSourceAccount() const;

    std::unique_ptr<QVTReconcileTransactionTableViewController> m_table;
    QList<QVTStatement *> m_statements;
    QVTStatement *m_selectedStatement = nullptr;
    QList<QVTLineItem *> m_offeredLineItems;
    QString m_selectedStatementInfo;
    bool m_locked = true;
    bool m_reloadingStatements = false;
    mirvo::UserDefaults *m_defaults = nullptr;

    QPointer<QVTStatementGradientScrollView> m_collectionView;
    QPointer<QVTStatementListModel> m_statementsModel;
    QPointer<QAbstractButton> m_addButton;
    QPointer<QAbstractButton> m_deleteButton;
    QPointer<QAbstractButton> m_lockButton;
    QPointer<QLabel> m_openBalanceField;
    QPointer<QLabel> m_closeBalanceField;
    QPointer<QLabel> m_reconciledField;
    QPointer<QLabel> m_unreconciledField;
    QPointer<QLabel> m_differenceField;
    QPointer<QVTNewStatementWindowController> m_newStatementSheet;
    QPointer<QMessageBox> m_deleteAlert;
};
