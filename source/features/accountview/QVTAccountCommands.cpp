/*
 * Answers the account view's menu and toolbar actions, which arrive as action names. For one name
 * the responder methods say whether it is answered, whether it is enabled, what its menu item
 * shows and what it does, so a change to one of them usually concerns the others. An edit open in
 * the register is consulted for Undo and Redo before anything else. The other commands mostly work
 * on the live line items the current aspect offers, then reload the register table, and some save
 * at once; deleting and going to a category are handed on to the aspect.
 */
#include "QVTAccountCommands.h"

#include "QVTAccountMenus.h"
#include "QVTAccountViewController.h"
#include "QVTEditorTransactionTypeChoice.h"
#include "QVTNewStatementWindowController.h"
#include "QVTRegisterCommands.h"
#include "QVTResponderFeatureDisplay.h"
#include "QVTResponderMenus.h"
#include "QVTTransactionEditorController.h"
#include "QVTTransactionEditorFrameView.h"
#include "QVTTransactionReconcileViewController.h"
#include "QVTTransactionTableModel.h"
#include "QVTTransactionTableView.h"
#include "QVTTransactionTableViewController.h"
#include "QVTUserInteraction.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTDehydratedTransaction.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"
#include "primary/QVTUndoStepName.h"
#include "store/ManagedObjectContext.h"
#include "store/UndoManager.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QTimer>

namespace {

// Action names are compared as whole strings, colon included. The three "default" names belong to
// items that only carry a submenu: updateItemForAction() fills it, and performAction() has no
// branch for them.
const QString kDefaultChangeTransactionTypeAction = QStringLiteral("defaultChangeTransactionTypeAction:");
const QString kDefaultChangeCategoryAction = QStringLiteral("defaultChangeCategoryAction:");
const QString kDefaultChangeSecurityAction = QStringLiteral("defaultChangeSecurityAction:");
const QString kMarkAsClearedAction = QStringLiteral("markAsCleared:");
const QString kMarkAsUnclearedAction = QStringLiteral("markAsUncleared:");
const QString kDeleteLineItemAction = QStringLiteral("deleteLineItem:");
const QString kDeleteTransactionAction = QStringLiteral("deleteTransaction:");
const QString kGoToCategoryAction = QStringLiteral("goToCategoryOfSelectedTransaction:");
const QString kCopyAction = QStringLiteral("copy:");
const QString kCutAction = QStringLiteral("cut:");
const QString kPasteAction = QStringLiteral("paste:");
const QString kMakeScheduledAction = QStringLiteral("makeScheduledTransactionsFromSelection:");
const QString kMakeNewTransactionAction = QStringLiteral("makeNewTransaction:");
const QString kMemorizeAction = QStringLiteral("memorizeSelectedTransactions:");
const QString kMakeNewStatementAction = QStringLiteral("makeNewStatement:");
const QString kToggleReconcileViewAction = QStringLiteral("toggleReconcileView:");
const QString kMakeSplitTransactionAction = QStringLiteral("makeSplitTransaction:");

// respondsToAction() looks names up here, so a new branch in performAction() also needs its name
// in this list. Undo and Redo are left out on purpose: they are answered only while an edit is
// open.
const QStringList &answeredActions()
{
    static const QStringList actions = {
        kDefaultChangeTransactionTypeAction, kDefaultChangeCategoryAction,  kDefaultChangeSecurityAction,
        QString::fromLatin1(kQVTChangeTransactionTypeAction), QString::fromLatin1(kQVTChangeCategoryAction),
        QString::fromLatin1(kQVTChangeSecurityAction), kMarkAsClearedAction, kMarkAsUnclearedAction,
        kDeleteLineItemAction, kDeleteTransactionAction, kGoToCategoryAction, kCopyAction, kCutAction, kPasteAction,
        kMakeScheduledAction, kMakeNewTransactionAction, kMemorizeAction, kMakeNewStatementAction,
        kToggleReconcileViewAction, kMakeSplitTransactionAction,
    };
    return actions;
}

// The commands that need something to act on.
const QStringList &selectionActions()
{
    static const QStringList actions = {
        kDefaultChangeTransactionTypeAction, kDefaultChangeCategoryAction, kDefaultChangeSecurityAction,
        kMarkAsClearedAction, kMarkAsUnclearedAction, kCopyAction, kCutAction, kMakeScheduledAction,
        kDeleteTransactionAction, kMemorizeAction,
    };
    return actions;
}

// Null counts as gone, so callers can pass the result of a failed cast or lookup without testing
// it first.
bool isGone(const mirvo::ManagedObject *object)
{
    return !object || object->isDeleted() || object->isInvalid();
}

// A line item without a transaction, or a transaction without a type, counts as needing no
// security.
bool requiresSecurity(const QVTLineItem &lineItem)
{
    const QVTTransaction *transaction = lineItem.transaction();
    const QVTTransactionType *type = transaction ? transaction->transactionType() : nullptr;
    return type && type->securityRequired();
}

// A fresh submenu for the item; the one it replaces goes once it is hidden.
void replaceSubmenu(QAction *item, const QVTMenuDescription &description, QWidget *chainStart)
{
    // QAction::setMenu() takes no ownership, so the new menu gets the item's parent widget as its
    // parent. If the item's parent is not a widget, the cast gives null and the menu has no
    // parent.
    QMenu *old = item->menu();
    auto *parent = qobject_cast<QWidget *>(item->parent());
    item->setMenu(QVTResponderMenus::menuFromDescription(description, chainStart, parent));
    if (old)
        old->deleteLater();
}

} // namespace

// The account view is used by reference throughout, so it must outlive this object.
QVTAccountCommands::QVTAccountCommands(QVTAccountViewController &accountView) : m_accountView(accountView) { }

QVTAccountCommands::~QVTAccountCommands()
{
    // An open sheet would answer a view that is gone.
    delete m_newStatementSheet.data();
}

// ---- what the commands act on ------------------------------------------------------------------

QList<QVTLineItem *> QVTAccountCommands::operationalLineItems() const
{
    // Deleted or invalid line items can still be listed by the aspect for a while. They are
    // filtered here once, so the commands below can use each item without asking again; the order
    // is kept, which transferAccount() relies on when it takes the last one.
    QList<QVTLineItem *> lineItems = m_accountView.operationalLineItems();
    lineItems.removeIf([](const QVTLineItem *lineItem) { return isGone(lineItem); });
    return lineItems;
}

// The shown account's own package comes first; the view's package serves when there is no account,
// or when the account has no package. The result can still be null, and callers test for it.
QVTAccountsPackage *QVTAccountCommands::accountsPackage() const
{
    if (QVTPrimaryAccount *account = m_accountView.primaryAccount(); account && account->accountsPackage())
        return account->accountsPackage();
    return m_accountView.accountsPackage();
}

// Null means that the current aspect is not the register, or that there is no aspect. Several
// methods use this as their test for the register.
QVTTransactionTableViewController *QVTAccountCommands::registerTable() const
{
    return dynamic_cast<QVTTransactionTableViewController *>(m_accountView.currentViewController());
}

// Finds who carries out an action for the current aspect: the command object of the register, else
// the aspect itself, else its view.
QVTResponder *QVTAccountCommands::aspectResponder(const QString &action) const
{
    QVTResponder *responder = nullptr;
    if (QVTTransactionTableViewController *table = registerTable()) {
        responder = &table->registerCommands();
    } else if (QVTAccountAspectViewController *aspect = m_accountView.currentViewController()) {
        // Other aspects carry their commands themselves, or on their view (the cover flow).
        responder = dynamic_cast<QVTResponder *>(aspect);
        // view() would build a view that does not exist yet, so it is asked only once the view is
        // loaded. Looking up a command must not create widgets.
        if (!responder && aspect->isViewLoaded())
            responder = dynamic_cast<QVTResponder *>(aspect->view());
    }
    // The responder must answer this very action; otherwise the result is null, and the callers
    // then do nothing.
    return responder && responder->respondsToAction(action) ? responder : nullptr;
}

// Gives the open editor's view for undo: and redo:, and null for every other action or when
// nothing is being edited. validateAction(), updateItemForAction() and performAction() all ask it
// first, so the state, the title and the effect of an Undo item come from the same place.
QVTResponder *QVTAccountCommands::openEditResponder(const QString &action) const
{
    if (action != QLatin1String("undo:") && action != QLatin1String("redo:"))
        return nullptr;
    // An open edit owns Undo and Redo wherever the focus is in the window
    // (the source list, the menu bar after its menu closed): the document's
    // steps, the new transaction's insertion among them, wait until the
    // edit is committed or cancelled.
    QVTTransactionTableViewController *table = registerTable();
    QVTTransactionEditorController *editor = table && table->isViewLoaded() ? table->transactionEditorController() : nullptr;
    if (!editor || !editor->editing())
        return nullptr;
    QVTResponder *view = editor->view();
    return view->respondsToAction(action) ? view : nullptr;
}

// Null until the account view has been built; the result is used as the window that error boxes
// and the statement sheet belong to.
QWidget *QVTAccountCommands::window() const
{
    return m_accountView.isViewLoaded() ? m_accountView.view()->window() : nullptr;
}

// Does nothing in other aspects, before the table exists, or when the table shows a different kind
// of model, so commands may call it without checking the aspect.
void QVTAccountCommands::reloadAspectTable()
{
    QVTTransactionTableViewController *table = registerTable();
    QVTTransactionTableView *view = table && table->isViewLoaded() ? table->lineItemTableView() : nullptr;
    if (auto *model = view ? qobject_cast<QVTTransactionTableModel *>(view->model()) : nullptr)
        model->reloadAll();
}

// A box needs both a refused save and a filled-in error. Without a package there is nothing to
// save and nothing is shown.
void QVTAccountCommands::saveAndPresentFailure()
{
    QVTAccountsPackage *package = accountsPackage();
    mirvo::Error error;
    if (package && !package->save(&error) && error)
        QVTUserInteraction::current().presentError(error, window());
}

// ---- the responder -----------------------------------------------------------------------------

bool QVTAccountCommands::respondsToAction(const QString &action) const
{
    // With no edit open, undo: and redo: are not answered here at all, which is different from
    // answering them as disabled.
    return answeredActions().contains(action) || openEditResponder(action);
}

bool QVTAccountCommands::validateAction(const QString &action, bool toolbar)
{
    if (QVTResponder *edit = openEditResponder(action))
        return edit->validateAction(action, toolbar);
    // These depend only on whether at least one live line item is left. A selection made up
    // entirely of deleted items disables them.
    if (selectionActions().contains(action))
        return !operationalLineItems().isEmpty();
    if (action == kPasteAction) {
        const QVTPrimaryAccount *account = m_accountView.primaryAccount();
        // paste() repeats these conditions, since the clipboard or the account can change between
        // showing the menu and choosing the item. The two places must stay in step.
        return account && account->accountRole() == 1 && !clipboardTransactionData().isEmpty();
    }
    if (action == kMakeNewTransactionAction)
        return m_accountView.primaryAccount() != nullptr && m_accountView.aspectShowsNewTransaction();
    if (action == kMakeNewStatementAction) {
        const QVTPrimaryAccount *account = m_accountView.primaryAccount();
        return account && account->accountRole() == 1;
    }
    // The register needs a known account to go to, which transferAccount() works out. In other
    // aspects the item stays enabled and the aspect decides when the action reaches it.
    if (action == kGoToCategoryAction)
        return !registerTable() || QVTRegisterCommands::canGoToAccount(transferAccount());
    if (action == kToggleReconcileViewAction)
        return m_accountView.primaryAccount() != nullptr;
    // Without a visible editor there are no splits to show, so the item is disabled; otherwise the
    // editor itself decides.
    if (action == kMakeSplitTransactionAction) {
        QVTTransactionEditorFrameView *editor = shownEditor();
        return editor && editor->validateAction(action, toolbar);
    }
    return true;
}

// No value means that the action has no on or off state. That differs from false, which is a
// toggle that is off.
std::optional<bool> QVTAccountCommands::stateForAction(const QString &action) const
{
    if (action == kToggleReconcileViewAction)
        return m_accountView.aspect() == QVTAccountViewController::ReconcileAspect;
    return std::nullopt;
}

// An editor that exists but is hidden counts as none. Validating, titling and performing the split
// command all use this method, so they agree on which editor is meant.
QVTTransactionEditorFrameView *QVTAccountCommands::shownEditor() const
{
    QVTTransactionTableViewController *table = registerTable();
    if (!table || !table->isViewLoaded())
        return nullptr;
    QVTTransactionEditorFrameView *editor = table->transactionEditorController()->view();
    return editor && editor->isVisible() ? editor : nullptr;
}

void QVTAccountCommands::updateItemForAction(const QString &action, QAction *item)
{
    if (!item)
        return;
    if (QVTResponder *edit = openEditResponder(action)) {
        edit->updateItemForAction(action, item);
        return;
    }
    // The register's table view is passed to the submenus as the start of their chain. In other
    // aspects, or before the table is loaded, they get null.
    QWidget *chainStart = nullptr;
    if (QVTTransactionTableViewController *table = registerTable(); table && table->isViewLoaded())
        chainStart = table->lineItemTableView();
    // The submenus are built anew at every update, because their entries depend on the package,
    // the account and the selection of that moment.
    if (action == kDefaultChangeTransactionTypeAction)
        replaceSubmenu(item, transactionTypeMenu(), chainStart);
    else if (action == kDefaultChangeCategoryAction)
        replaceSubmenu(item, categoryMenu(), chainStart);
    else if (action == kDefaultChangeSecurityAction)
        replaceSubmenu(item, securityMenu(), chainStart);
    else if (action == kDeleteTransactionAction)
        item->setText(deleteTransactionTitle());
    else if (action == kGoToCategoryAction && registerTable())
        item->setText(QVTRegisterCommands::goToTransferTitle(transferAccount()));
    else if (action == kMakeSplitTransactionAction && shownEditor())
        shownEditor()->updateItemForAction(action, item);
    else if (action == kMakeSplitTransactionAction)
        item->setText(qvtLocalizedString(QStringLiteral("Show Transaction Splits")));
}

void QVTAccountCommands::performAction(const QString &action, QObject *sender)
{
    if (QVTResponder *edit = openEditResponder(action)) {
        edit->performAction(action, sender);
        return;
    }
    if (action == QLatin1String(kQVTChangeTransactionTypeAction)) {
        // The type is found by its localized name, so the item's title is the real argument here.
        // If no plain title is available, the action's own text is used; a name that matches no
        // type changes nothing.
        QString title = QVTResponderMenus::plainTitle(sender);
        if (const auto *item = qobject_cast<const QAction *>(sender); title.isEmpty() && item)
            title = item->text();
        changeTransactionType(title);
    } else if (action == QLatin1String(kQVTChangeCategoryAction)) {
        // If the sender carries no object, or one of another class, the cast gives null and
        // changeCategory() returns at once. The security branch below works the same way.
        changeCategory(dynamic_cast<QVTAccount *>(QVTResponderMenus::representedObject(sender)));
    } else if (action == QLatin1String(kQVTChangeSecurityAction)) {
        changeSecurity(dynamic_cast<QVTSecurity *>(QVTResponderMenus::representedObject(sender)));
    } else if (action == kMarkAsClearedAction || action == kMarkAsUnclearedAction) {
        markAsCleared(action == kMarkAsClearedAction);
    } else if (action == kCopyAction) {
        copy();
    } else if (action == kCutAction) {
        cut(sender);
    } else if (action == kPasteAction) {
        paste();
    } else if (action == kMakeScheduledAction) {
        makeScheduledTransactionsFromSelection();
    } else if (action == kMemorizeAction) {
        memorizeSelectedTransactions();
    } else if (action == kMakeNewStatementAction) {
        makeNewStatement();
    } else if (action == kDeleteLineItemAction || action == kDeleteTransactionAction) {
        // Both delete actions take the same road and differ only in the title that
        // updateItemForAction() gives them.
        deleteLineItem(sender);
    } else if (action == kGoToCategoryAction) {
        goToCategoryOfSelectedTransaction(sender);
    } else if (action == kMakeNewTransactionAction) {
        m_accountView.makeNewTransaction();
    } else if (action == kToggleReconcileViewAction) {
        // Turning the toggle off leads to the register, not to the aspect shown before. Going from
        // the cover flow to the reconcile view and back therefore ends in the register.
        const bool reconciling = m_accountView.aspect() == QVTAccountViewController::ReconcileAspect;
        m_accountView.setAspect(reconciling ? QVTAccountViewController::RegisterAspect : QVTAccountViewController::ReconcileAspect);
    } else if (action == kMakeSplitTransactionAction) {
        if (QVTTransactionEditorFrameView *editor = shownEditor())
            editor->performAction(action, sender);
    }
    // The three submenu-carrying items do nothing themselves.
}

// ---- titles and menus --------------------------------------------------------------------------

QString QVTAccountCommands::deleteTransactionTitle() const
{
    // The number is put in after translation, so a translated title can place %d where its grammar
    // wants it. With three line items selected and live, the title reads "Delete 3 Transactions".
    if (operationalLineItems().size() > 1)
        return qvtLocalizedString(QStringLiteral("Delete %d Transactions"))
            .replace(QStringLiteral("%d"), QString::number(m_accountView.selectedLineItems().size()));
    return qvtLocalizedString(QStringLiteral("Delete Transaction"));
}

// Finds the account on the other side of the last selected transaction, for the title and state of
// the "go to" item. A line item with one sibling gives that sibling's account; with two or more it
// is a split, and the detail row chosen in the editor decides. Null means that there is no single
// account to go to.
QVTAccount *QVTAccountCommands::transferAccount() const
{
    QVTTransactionTableViewController *table = registerTable();
    const QList<QVTLineItem *> selected = table ? table->selectedLineItems() : QList<QVTLineItem *>();
    const QList<QVTLineItem *> operational = operationalLineItems();
    // The emptiness tests must come first, because constLast() may not be called on an empty list.
    if (selected.isEmpty() || operational.isEmpty() || isGone(selected.constLast()))
        return nullptr;
    if (selected.constLast()->orderedSiblingLineItems().size() > 1) {
        // `table` cannot be null at this point: without a table `selected` is empty, and the
        // method has already returned.
        const QVTLineItem *detail = table->transactionEditorController()->selectedDetailLineItem();
        return detail && !isGone(detail) ? detail->account() : nullptr;
    }
    const QList<QVTLineItem *> siblings = operational.constLast()->orderedSiblingLineItems();
    // A transaction with no other line item has no other side, so the result is null.
    return siblings.size() == 1 ? siblings.constFirst()->account() : nullptr;
}

QVTMenuDescription QVTAccountCommands::categoryMenu() const
{
    // The shown account is left out as a destination. changeCategory() still compares each line
    // item's own account, because a smart or group account shows line items booked in other
    // accounts.
    QList<QVTAccount *> exclude;
    if (QVTPrimaryAccount *account = m_accountView.primaryAccount())
        exclude.append(account);
    return QVTAccountMenus::destinationAccountsMenuForAccountsPackage(accountsPackage(), exclude);
}

QVTMenuDescription QVTAccountCommands::transactionTypeMenu() const
{
    return QVTAccountMenus::transactionTypeMenuForAccount(m_accountView.primaryAccount());
}

QVTMenuDescription QVTAccountCommands::securityMenu() const
{
    return QVTAccountMenus::securityMenuForLineItems(m_accountView.selectedLineItems());
}

// ---- reassigning -------------------------------------------------------------------------------

void QVTAccountCommands::changeTransactionType(const QString &localizedName)
{
    QVTAccountsPackage *package = accountsPackage();
    QVTTransactionType *type = package ? package->transactionTypeForLocalizedName(localizedName) : nullptr;
    if (!type)
        return;
    // Refusals are collected and answered with one beep after the loop, however many line items
    // were left alone. The rest of the selection is still changed.
    bool leftAlone = false;
    for (QVTLineItem *lineItem : operationalLineItems()) {
        // The editor's rule: the check number stays as it is unless the new
        // type needs one, and the sign turns only for a real change of direction.
        QVTEditorTypeChoiceOptions options;
        options.editedTransactionNumber = true;
        if (!QVTEditorTransactionTypeChoice::applyTransactionType(*lineItem, type, options, nullptr, nullptr))
            leftAlone = true;
    }
    // One reload after the loop covers all rows. Unlike changeCategory(), this method does not
    // save.
    reloadAspectTable();
    if (leftAlone)
        QVTUserInteraction::current().beep();
}

void QVTAccountCommands::changeCategory(QVTAccount *destination)
{
    if (isGone(destination))
        return;
    bool leftAlone = false;
    for (QVTLineItem *lineItem : operationalLineItems()) {
        // The siblings are the other line items of the same transaction. A plain transfer has two
        // line items, so one sibling; a split over two categories has three, so two siblings, and
        // is skipped.
        const QList<QVTLineItem *> siblings = lineItem->orderedSiblingLineItems();
        // A split has no one other side, and a trade's cash side is its own;
        // nor does a transaction move onto the account it is booked in.
        if (requiresSecurity(*lineItem) || siblings.size() != 1 || destination == lineItem->account()) {
            leftAlone = true;
            continue;
        }
        // The category is the account of the other side. That line item moves to the destination,
        // while the one shown here stays in its account.
        siblings.constFirst()->setAccount(destination);
    }
    reloadAspectTable();
    // An open editor shows the new category: it reloads its line item.
    QVTTransactionTableViewController *table = registerTable();
    const QList<QVTLineItem *> selected = m_accountView.selectedLineItems();
    if (table && selected.size() == 1) {
        QVTTransactionEditorController *editor = table->transactionEditorController();
        // The editor is reloaded only if it shows this very line item and nobody is typing in it;
        // a reload during an edit would replace what has been entered.
        if (editor->originalItem() == selected.constFirst() && !editor->editing()) {
            // The flag is read before the item is taken out and put back last, so the reload does
            // not turn a new transaction into an ordinary one.
            const bool newTransaction = editor->editingNewTransaction();
            // Setting null in between makes the next call a change of item rather than the same
            // item once more.
            editor->setOriginalItem(nullptr);
            editor->setOriginalItem(selected.constFirst());
            editor->setEditingNewTransaction(newTransaction);
        }
    }
    // The save comes after the editor has reloaded, and it runs once for the whole selection.
    saveAndPresentFailure();
    if (leftAlone)
        QVTUserInteraction::current().beep();
}

void QVTAccountCommands::changeSecurity(QVTSecurity *security)
{
    if (isGone(security))
        return;
    bool leftAlone = false;
    for (QVTLineItem *lineItem : operationalLineItems()) {
        // Only trades take a security, and only one of the account's currency.
        if (!requiresSecurity(*lineItem) || !lineItem->validateSecurity(security, nullptr)) {
            leftAlone = true;
            continue;
        }
        lineItem->setSecurity(security);
    }
    reloadAspectTable();
    if (leftAlone)
        QVTUserInteraction::current().beep();
}

void QVTAccountCommands::markAsCleared(bool cleared)
{
    for (QVTLineItem *lineItem : operationalLineItems())
        lineItem->setCleared(cleared);
    reloadAspectTable();
}

// ---- the clipboard -----------------------------------------------------------------------------

QByteArray QVTAccountCommands::clipboardTransactionData()
{
    // An empty result stands for both no clipboard data and data of another kind. validateAction()
    // and paste() treat it as nothing to paste.
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    const QString format = QString::fromLatin1(kQVTDehydratedTransactionPboardType);
    return data && data->hasFormat(format) ? data->data(format) : QByteArray();
}

QMimeData *QVTAccountCommands::mimeDataForTransactionData(const QByteArray &data)
{
    // The caller owns the result. copy() hands it to the clipboard, which takes ownership, so it
    // must not be deleted there.
    auto *mimeData = new QMimeData;
    mimeData->setData(QString::fromLatin1(kQVTDehydratedTransactionPboardType), data);
    return mimeData;
}

void QVTAccountCommands::copy()
{
    QVTAccountsPackage *package = accountsPackage();
    const QList<QVTLineItem *> lineItems = operationalLineItems();
    if (!package || lineItems.isEmpty())
        return;
    mirvo::Error error;
    // The line items are turned into their transport form before the clipboard is touched. If that
    // gives no data, the error is shown and the earlier clipboard contents stay.
    const QByteArray data =
        QVTDehydratedTransaction::pasteboardData(package->dehyratedTransactionsFromLineItems(lineItems), &error);
    if (data.isEmpty()) {
        QVTUserInteraction::current().presentError(error, window());
        return;
    }
    QGuiApplication::clipboard()->setMimeData(mimeDataForTransactionData(data));
}

void QVTAccountCommands::cut(QObject *sender)
{
    // Copying has to come first: once the line items are deleted, operationalLineItems() no longer
    // offers them.
    copy();
    deleteLineItem(sender);
}

void QVTAccountCommands::paste()
{
    const QByteArray data = clipboardTransactionData();
    QVTPrimaryAccount *account = m_accountView.primaryAccount();
    if (data.isEmpty() || !account || account->accountRole() != 1)
        return;
    // The clipboard is outside input: only the transport form's own classes are read.
    mirvo::Error error;
    const std::optional<QList<QVTDehydratedTransaction>> forms =
        QVTDehydratedTransaction::transactionsFromPasteboardData(data, &error);
    // Only a missing value means that the data could not be read. A readable but empty list goes
    // on and simply inserts nothing.
    if (!forms) {
        QVTUserInteraction::current().presentError(error, window());
        return;
    }
    const QList<QVTLineItem *> lineItems = account->hydrateTransactionsFromDehyratedTransactions(*forms, &error);
    if (lineItems.isEmpty() && error) {
        QVTUserInteraction::current().presentError(error, window());
        return;
    }
    // The inserts are announced (the view refills itself from the notice)
    // and form their undo step, which then takes the name.
    mirvo::ManagedObjectContext *context = account->managedObjectContext();
    // The context may be null, so both the announcement and the naming of the undo step depend on
    // it.
    if (context)
        context->processPendingChanges();
    if (context && context->undoManager())
        context->undoManager()->setActionName(qvtLocalizedString(QStringLiteral("Paste")));
    // The new rows, unless the notice brought them already (a second refill
    // of a long register costs as much as the paste), then their selection.
    QVTTransactionTableViewController *table = registerTable();
    // The first new line item stands for all of them: a row below 0 means that the table does not
    // have it yet. Aspects other than the register cannot be asked this way, so they are refilled
    // in any case.
    if (!lineItems.isEmpty() && (!table || table->tableRowForLineItem(lineItems.constFirst()) < 0))
        m_accountView.updateVisisbleLineItmes();
    // Selecting comes after the refill, since the rows have to be there to be selected. An aspect
    // that selects nothing answers false, and that is ignored.
    if (QVTAccountAspectViewController *aspect = m_accountView.currentViewController())
        aspect->selectLineItems(lineItems);
    saveAndPresentFailure();
}

// The common part of scheduling and memorizing: `become` decides which kind is made and what the
// undo step is called. The result is empty if there is no package, no template feature, or nothing
// left to use.
QList<QVTTransactionTemplate *>
QVTAccountCommands::templatesFromSelection(QVTTransactionTemplateFeaturePackage::TransactionsBecome become)
{
    QVTAccountsPackage *package = accountsPackage();
    QList<QVTLineItem *> lineItems = operationalLineItems();
    // The count before the trades are removed shows whether any were dropped. Of five line items
    // with two trades, three go on and one beep sounds.
    const qsizetype before = lineItems.size();
    lineItems.removeIf([](const QVTLineItem *lineItem) { return requiresSecurity(*lineItem); });
    if (lineItems.size() != before)
        QVTUserInteraction::current().beep();
    QVTTransactionTemplateFeaturePackage *templates =
        package ? QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package) : nullptr;
    if (!templates || lineItems.isEmpty())
        return {};
    // The road of transactions dropped on the templates' rows.
    const QByteArray data = QVTDehydratedTransaction::pasteboardData(package->dehyratedTransactionsFromLineItems(lineItems));
    mirvo::Error error;
    const QList<QVTTransactionTemplate *> made =
        templates->savedTransactionTemplatesFromDehyratedTransactionPasteboardData(data, become, &error);
    // The undo step is named only if templates were made; otherwise there is no new step for the
    // name to belong to.
    if (!made.isEmpty())
        qvtNameUndoStep(package->managedObjectContext(),
                        become == QVTTransactionTemplateFeaturePackage::TransactionsBecome::MemorizedTransactions
                            ? "Memorize Transactions"
                            : "Make Scheduled Transactions");
    // An error is shown even if some templates were made, and those are still returned to the
    // caller.
    if (error)
        QVTUserInteraction::current().presentError(error, window());
    return made;
}

void QVTAccountCommands::makeScheduledTransactionsFromSelection()
{
    const QList<QVTTransactionTemplate *> made =
        templatesFromSelection(QVTTransactionTemplateFeaturePackage::TransactionsBecome::ScheduledTransactions);
    if (made.isEmpty() || !m_accountView.isViewLoaded())
        return;
    // Showing the schedules replaces this account view: that waits until
    // the command has returned. One schedule is the one to set up now: its
    // window opens.
    QPointer<QWidget> from = m_accountView.view();
    // The window is the timer's context object, so Qt drops the call if the window goes first.
    // `one` is worked out now, because the list itself is not captured.
    QTimer::singleShot(0, from->window(), [from, first = made.constFirst(), one = made.size() == 1] {
        if (from)
            QVTResponderFeatureDisplay::qvtDisplayScheduledTransaction(from, first, one);
    });
}

void QVTAccountCommands::memorizeSelectedTransactions()
{
    // The returned list is not needed: memorized transactions open no window and switch no view.
    templatesFromSelection(QVTTransactionTemplateFeaturePackage::TransactionsBecome::MemorizedTransactions);
}

void QVTAccountCommands::makeNewStatement()
{
    // The role is tested again here, because the command can arrive without validateAction()
    // having been asked.
    QVTPrimaryAccount *account = m_accountView.primaryAccount();
    // Smart and group accounts gather line items of other accounts.
    if (!account || account->accountRole() != 1) {
        QVTUserInteraction::current().beep();
        return;
    }
    // The reconcile view's own "+" does the same where it shows.
    if (auto *reconcile = dynamic_cast<QVTTransactionReconcileViewController *>(m_accountView.currentViewController())) {
        reconcile->addStatement();
        return;
    }
    // At most one sheet is kept. An earlier one is deleted before the new one opens; the QPointer
    // is null if it has already gone.
    delete m_newStatementSheet.data();
    auto *sheet = new QVTNewStatementWindowController(account);
    m_newStatementSheet = sheet;
    sheet->beginSheetModalForWindow(window(), [this](QVTNewStatementWindowController *controller, QVTStatement *statement) {
        // The switch to the reconcile view must come before the lookup below, which asks for the
        // aspect that is current afterwards. Without a statement the aspect stays as it is.
        if (statement)
            m_accountView.showReconcileView();
        auto *reconcile = dynamic_cast<QVTTransactionReconcileViewController *>(m_accountView.currentViewController());
        // The reconcile view takes over the controller along with the statement, so this branch
        // returns before the clean-up below.
        if (statement && reconcile) {
            // As after its "+": the statement chosen, unlocked, and saved.
            reconcile->newStatementWindowControllerDidEnd(controller, statement);
            return;
        }
        // Reached when no statement was made or the reconcile view is not the current aspect. The
        // sheet is then closed here.
        saveAndPresentFailure();
        controller->hide();
        // The controller is still running this callback, so it is hidden now and deleted later
        // from the event loop.
        controller->deleteLater();
    });
}

// ---- passed on to the aspect -------------------------------------------------------------------

void QVTAccountCommands::deleteLineItem(QObject *sender)
{
    // Delete Transaction and Cut also arrive here and go on under the single name deleteLineItem:,
    // so that is the one an aspect has to answer. If the aspect does not answer it, nothing
    // happens.
    if (QVTResponder *aspect = aspectResponder(kDeleteLineItemAction))
        aspect->performAction(kDeleteLineItemAction, sender);
}

void QVTAccountCommands::goToCategoryOfSelectedTransaction(QObject *sender)
{
    // The aspect decides where to go; transferAccount() above only provides the title and the
    // enabled state for the register.
    if (QVTResponder *aspect = aspectResponder(kGoToCategoryAction))
        aspect->performAction(kGoToCategoryAction, sender);
}
