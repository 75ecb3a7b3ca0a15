/*
 * Carries out the register's commands on the selected or right-clicked rows: deleting, jumping to
 * the other side of a transfer and switching the cleared mark. Actions arrive by name through
 * performAction and work on what the table controller reports as its line items, selection and
 * account. Deleting may first put up a warning sheet, whose answer comes later, so the rows are
 * captured before it and checked again after it. Objects deleted or invalidated in the store are
 * skipped throughout by isGone.
 */
#include "QVTRegisterCommands.h"

#include "QVTEditorClearedState.h"
#include "QVTSheetMessageBox.h"
#include "QVTResponderFeatureDisplay.h"
#include "QVTTransactionEditorController.h"
#include "QVTTransactionTableView.h"
#include "QVTTransactionTableViewController.h"
#include "QVTUserInteraction.h"

#include "base/QVTFLogging.h"
#include "calendar/Calendar.h"
#include "defaults/UserDefaults.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTStatement.h"
#include "primary/QVTTransaction.h"
#include "store/ManagedObjectContext.h"
#include "store/UndoManager.h"

#include <QAction>
#include <QMessageBox>
#include <QSet>

namespace {

// The names are compared whole, so the trailing colon is part of each.
constexpr auto kDeleteLineItemAction = "deleteLineItem:";
constexpr auto kDeleteTransactionAction = "deleteTransaction:";
constexpr auto kGoToCategoryAction = "goToCategoryOfSelectedTransaction:";

// Null counts as gone too, so callers need no null test of their own.
bool isGone(const mirvo::ManagedObject *object)
{
    return !object || object->isDeleted() || object->isInvalid();
}

} // namespace

QVTRegisterCommands::QVTRegisterCommands(QVTTransactionTableViewController &table) : m_table(table) { }

QVTRegisterCommands::~QVTRegisterCommands()
{
    // A sheet still up must not answer to a register that went.
    delete m_deleteWarning.data();
}

// The standard defaults serve when none were set; the deletion warning is both read and switched
// off here.
mirvo::UserDefaults &QVTRegisterCommands::userDefaults() const
{
    return m_defaults ? *m_defaults : mirvo::UserDefaults::standardUserDefaults();
}

QWidget *QVTRegisterCommands::window() const
{
    // Null while the view is not loaded; sheets and errors then get no parent window.
    QWidget *table = m_table.isViewLoaded() ? m_table.lineItemTableView() : nullptr;
    return table ? table->window() : nullptr;
}

void QVTRegisterCommands::presentError(const mirvo::Error &error)
{
    QVTUserInteraction::current().presentError(error, window());
}

// Null unless the sheet is visible, so deleteLineItem can ask again as soon as an earlier sheet is
// answered.
QMessageBox *QVTRegisterCommands::deleteWarning() const
{
    // An answered sheet may linger until its deletion comes round.
    return m_deleteWarning && m_deleteWarning->isVisible() ? m_deleteWarning.data() : nullptr;
}

QMessageBox *QVTRegisterCommands::reconciledAlert() const
{
    return m_reconciledAlert && m_reconciledAlert->isVisible() ? m_reconciledAlert.data() : nullptr;
}

// ---- the responder --------------------------------------------------------------------------

bool QVTRegisterCommands::respondsToAction(const QString &action) const
{
    return action == QLatin1String(kDeleteLineItemAction) || action == QLatin1String(kDeleteTransactionAction)
        || action == QLatin1String(kGoToCategoryAction);
}

bool QVTRegisterCommands::validateAction(const QString &action, bool)
{
    // The jump is the one action that depends on the selection; the others are reported as valid
    // whatever is selected.
    if (action == QLatin1String(kGoToCategoryAction)) {
        const QVTLineItem *target = transferTargetLineItem();
        return canGoToAccount(target ? target->account() : nullptr);
    }
    return true;
}

void QVTRegisterCommands::updateItemForAction(const QString &action, QAction *item)
{
    // Uses the same target as validateAction, so the title names the account the jump would go to.
    if (item && action == QLatin1String(kGoToCategoryAction)) {
        const QVTLineItem *target = transferTargetLineItem();
        item->setText(goToTransferTitle(target ? target->account() : nullptr));
    }
}

void QVTRegisterCommands::performAction(const QString &action, QObject *)
{
    // Both names delete the whole transaction, as doDelete knows no other way.
    if (action == QLatin1String(kDeleteLineItemAction) || action == QLatin1String(kDeleteTransactionAction))
        deleteLineItem();
    else if (action == QLatin1String(kGoToCategoryAction))
        goToCategoryOfSelectedTransaction();
}

// ---- deleting -------------------------------------------------------------------------------

void QVTRegisterCommands::deleteLineItem()
{
    // The sheet needs both the table's own flag and the user default; with either one off the rows
    // are deleted at once.
    if (!m_table.warnBeforeDeleting() || !QVTTransactionDeletionWarning::isOn(userDefaults())) {
        doDelete();
        return;
    }
    // A second command while the sheet is up is ignored, so there is never more than one sheet,
    // with one captured list.
    if (deleteWarning())
        return;
    // The rows the command was given, whatever the right-click or the
    // selection does while the sheet is up. The sheet turns the warning off
    // itself when its box is ticked.
    const QList<QVTLineItem *> lineItems = m_table.operationalLineItems();
    m_deleteWarning = QVTTransactionDeletionWarning::askBeforeDeleting(
        window(), userDefaults(), [this, lineItems] { deleteLineItemAlertDidEnd(true, false, lineItems); });
}

void QVTRegisterCommands::deleteLineItemAlertDidEnd(bool deleteChosen, bool suppressWarning,
                                                    const QList<QVTLineItem *> &lineItems)
{
    if (!deleteChosen)
        return;
    // Line items may have been deleted by other means while the sheet was up, so the captured list
    // is filtered before it is selected again.
    QList<QVTLineItem *> live = lineItems;
    live.removeIf([](const QVTLineItem *lineItem) { return isGone(lineItem); });
    if (QVTTransactionTableView *table = m_table.lineItemTableView())
        table->setClickedRow(QVTTransactionTableViewController::kNoRow);
    // doDelete asks the table afresh for its rows. Dropping the clicked row and selecting the
    // captured ones makes the table answer with the rows the user was asked about.
    m_table.selectLineItems(live);
    doDelete();
    // The sheet's own callback passes false here, so this serves callers that hand over the user's
    // choice themselves.
    if (suppressWarning)
        userDefaults().setBool(false, QString::fromLatin1(kQVTTransactionTableViewWarnBeforeDeletingLineItemKey));
}

// Deletes in two passes: first the rows leave the table and a neighbour is selected, then the
// transactions are deleted in the store. The package is saved at the end, even when there was
// nothing to delete.
void QVTRegisterCommands::doDelete()
{
    // Read as a copy before anything changes, because the steps below alter the selection and the
    // clicked row.
    const QList<QVTLineItem *> lineItems = m_table.operationalLineItems();
    QVTPrimaryAccount *account = m_table.primaryAccount();
    // A table without an account takes its represented object as the package.
    QVTAccountsPackage *package = account ? account->accountsPackage() : m_table.representedObject();
    if (!lineItems.isEmpty()) {
        // Edits in progress are thrown away rather than committed, before the rows they may belong
        // to go.
        m_table.transactionEditorController()->discardEditing();

        const QList<QVTLineItem *> &selected = m_table.selectedLineItems();
        // The row must be looked up while the item is still in the table. Without a selection
        // there is no row, and the selection is then left alone below.
        int index = selected.isEmpty() ? QVTTransactionTableViewController::kNoRow
                                       : m_table.tableRowForLineItem(selected.constFirst());
        // The rows go at once; the store follows below.
        QList<QVTLineItem *> remaining = m_table.visibleLineItems();
        // A set, so that a long register is not searched through the whole list of deleted items
        // for every row.
        const QSet<QVTLineItem *> deleted(lineItems.cbegin(), lineItems.cend());
        remaining.removeIf([&deleted](QVTLineItem *lineItem) { return deleted.contains(lineItem); });
        if (QVTTransactionTableView *table = m_table.lineItemTableView())
            table->setClickedRow(QVTTransactionTableViewController::kNoRow);
        m_table.setVisibleLineItems(remaining);
        const int rows = int(m_table.arrangedLineItems().size());
        if (index != QVTTransactionTableViewController::kNoRow) {
            // The selection stays at the same row, or moves up one when that row no longer exists.
            // Of five rows, deleting the last gives index 4 with 4 rows left, so row 3 is
            // selected. Deleting the only row gives index 0 with 0 rows, so nothing is selected.
            if (index >= rows && index > 0)
                --index;
            m_table.selectLineItems(index < rows ? QList<QVTLineItem *>{m_table.lineItemForTableRow(index)}
                                                 : QList<QVTLineItem *>{});
        }

        // Must be matched by endEditingLineItems below; the loop in between skips with continue
        // and never returns, so that the end is always reached.
        if (account)
            account->beginEditingLineItems();
        mirvo::Error firstError;
        mirvo::ManagedObjectContext *context = nullptr;
        for (QVTLineItem *lineItem : lineItems) {
            // Both sides of a transfer may be listed: the first took the other.
            if (isGone(lineItem) || isGone(lineItem->transaction()))
                continue;
            // The item's own package comes first, with the table's as fallback; an item with
            // neither is skipped.
            QVTAccountsPackage *owner = lineItem->accountsPackage() ? lineItem->accountsPackage() : package;
            if (!owner)
                continue;
            context = owner->managedObjectContext();
            mirvo::Error error;
            // A failure does not stop the loop; the remaining items are still tried and the first
            // error alone is kept for the user.
            if (!owner->deleteTransaction(lineItem->transaction(), &error) && !firstError)
                firstError = error;
        }
        if (context) {
            // Pending changes are processed before the undo action gets its name. With no
            // transaction to delete there is no context, and the undo manager is left untouched.
            context->processPendingChanges();
            if (mirvo::UndoManager *undo = context->undoManager())
                undo->setActionName(qvtLocalizedString(QStringLiteral("Delete")));
        }
        if (account)
            account->endEditingLineItems();
        // Shown once the bracket is closed, so that the register is whole again.
        if (firstError)
            presentError(firstError);
    }
    mirvo::Error error;
    if (package && !package->save(&error) && error)
        presentError(error);
}

// ---- going to the transfer ------------------------------------------------------------------

QVTLineItem *QVTRegisterCommands::transferTargetLineItem() const
{
    // The last selected line item decides. With one sibling, as in a plain transfer, that sibling
    // is the target; with two or more, as in a split, the line selected in the editor's detail is.
    // The result may be null.
    const QList<QVTLineItem *> &selected = m_table.selectedLineItems();
    if (selected.isEmpty() || isGone(selected.constLast()))
        return nullptr;
    const QList<QVTLineItem *> siblings = selected.constLast()->orderedSiblingLineItems();
    if (siblings.isEmpty())
        return nullptr;
    if (siblings.size() >= 2)
        return m_table.transactionEditorController()->selectedDetailLineItem();
    return siblings.constLast();
}

QString QVTRegisterCommands::goToTransferTitle(const QVTAccount *account)
{
    if (!canGoToAccount(account))
        return qvtLocalizedString(QStringLiteral("Go to Transfer"));
    // The placeholder is replaced after translation, so each language can put the name where it
    // belongs. An account named Savings gives: Go to Transfer in "Savings".
    return qvtLocalizedString(QStringLiteral("Go to Transfer in \"%@\""))
        .replace(QStringLiteral("%@"), account->name());
}

// The one test behind the enabled state, the title and the jump itself, so that the three agree. A
// null account is refused.
bool QVTRegisterCommands::canGoToAccount(const QVTAccount *account)
{
    return account && !isGone(account) && account->accountRole() == 1;
}

void QVTRegisterCommands::goToCategoryOfSelectedTransaction()
{
    // Whatever the commit's outcome, the jump follows.
    m_table.commitEditingWithCompletion([this](bool) { goToTransfer(); });
}

// Runs once the editor's commit has ended and looks the target up anew, as the commit may have
// changed the line items.
void QVTRegisterCommands::goToTransfer()
{
    QVTLineItem *target = transferTargetLineItem();
    if (!target)
        return;
    // The account must also be a primary account, which validateAction does not check; otherwise
    // the jump is only logged.
    auto *account = dynamic_cast<QVTPrimaryAccount *>(target->account());
    if (!account || !canGoToAccount(account)) {
        qCInfo(qvtfLogCategory) << "can't jump to a non-transfering account";
        return;
    }
    QVTResponderFeatureDisplay::qvtDisplayLineItem(m_table.lineItemTableView(), target, account, true);
}

// ---- the cleared glyph ----------------------------------------------------------------------

void QVTRegisterCommands::reconsileStateInTableClicked(int row)
{
    QVTLineItem *lineItem = m_table.lineItemForTableRow(row);
    if (row < 0 || isGone(lineItem))
        return;
    // A click switches between not cleared and cleared, and both ways detach the line item from
    // any statement. A reconciled item is left unchanged.
    switch (lineItem->reconciledState()) {
    case QVTReconciledStateNotCleared:
        lineItem->setStatement(nullptr);
        lineItem->setCleared(true);
        break;
    case QVTReconciledStateCleared:
        lineItem->setStatement(nullptr);
        // The mark is taken away altogether, not set to false.
        lineItem->setCleared(std::nullopt);
        break;
    case QVTReconciledStateReconciled: {
        // One alert at a time: further clicks do nothing while it is visible.
        if (reconciledAlert())
            return;
        const QVTEditorReconciledAlert alert =
            QVTEditorClearedState::reconciledAlert(*lineItem, m_table.reconcileStatement(), mirvo::Calendar::current());
        QMessageBox *box = qvtMakeSheetMessageBox(window(), QMessageBox::Information, alert.messageText, alert.informativeText);
        box->setObjectName(QStringLiteral("reconciledAlert"));
        box->addButton(alert.buttonTitle, QMessageBox::AcceptRole);
        m_reconciledAlert = box;
        // Does not block; nothing was changed, so the method returns without a repaint.
        box->open();
        return;
    }
    default:
        return;
    }
    // Reached only after a change, to have the glyph drawn in its new state.
    if (QVTTransactionTableView *table = m_table.lineItemTableView())
        table->viewport()->update();
}
