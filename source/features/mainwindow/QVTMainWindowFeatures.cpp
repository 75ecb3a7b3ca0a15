/*
 * Fills the shared QVTDocumentFeatures with the functions that document windows call for their
 * source list, content views, sheets and auxiliary pane. Small delegate objects pass what the
 * source list or a new-item sheet reports on to the main window, through guarded pointers that
 * turn null if the window goes first. Account manager, loan and new-item sheets are made anew and
 * deleted once they end, while the balance sheet and the tax window are kept per document. The
 * new-account and new-item sheets first end editing in the window and do not open when a field
 * refuses.
 */
#include "QVTMainWindowFeatures.h"

#include "QVTNewAccountAssistant.h"
#include "CVLOFXDocumentActions.h"
#include "QVTMainAuxiliaryViewController.h"
#include "QVTTransactionTemplateViewController.h"

#include <QPointer>

#include "QVTAccountManagerWindowController.h"
#include "QVTContentViewControllers.h"
#include "QVTDocumentFeatures.h"
#include "QVTLoanSetupWindowController.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTMainSourceListController.h"
#include "QVTBudgetFeatures.h"
#include "QVTReportFeatures.h"
#include "QVTTransactionTemplateViewSettings.h"
#include "QVTUserInteraction.h"
#include "AccountsDocument.h"
#include "NewItemController.h"
#include "TaxItemsController.h"

#include "QVTLoanDetails.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTGroupAccount.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSmartAccount.h"
#include "store/ManagedObjectContext.h"

#include <QHash>
#include <QPointer>

using namespace mirvo;

namespace {

// Tells the main window what its source list selected.
class SourceListSelection : public QObject, public QVTMainSourceListControllerDelegate
{
public:
    SourceListSelection(QVTMainAccountsWindowController *window, QObject *parent) : QObject(parent), m_window(window) { }

    bool mainSourceListControllerWillChangeSelection(QVTMainSourceListController *) override
    {
        // The window may refuse the change; once it is gone nothing is left to refuse, so the
        // change is allowed.
        return !m_window || m_window->sourceListWillChangeSelection();
    }
    void mainSourceListControllerDidSelectItem(QVTMainSourceListController *, QVTSourceListItem *item,
                                               bool showInChildWindow) override
    {
        if (m_window)
            m_window->sourceListDidSelectItem(item, showInChildWindow);
    }
    void mainSourceListControllerDidSelectNothing(QVTMainSourceListController *) override
    {
        if (m_window)
            m_window->sourceListDidSelectNothing();
    }

private:
    // Guarded because this object belongs to its QObject parent, the list, and not to the window
    // it reports to.
    QPointer<QVTMainAccountsWindowController> m_window;
};

QVTMainSourceList *makeSourceList(QWidget *parentWidget, QVTMainAccountsWindowController *window)
{
    auto *list = new QVTMainSourceListController(parentWidget, window);
    // The list is the delegate's parent, so the delegate lives as long as the list that calls it
    // and needs no other owner.
    list->setDelegate(new SourceListSelection(window, list));
    return list;
}

// Selects what a new-item sheet made.
class NewItemSelection : public QObject, public NewItemControllerDelegate
{
public:
    NewItemSelection(QVTMainAccountsWindowController *window, QObject *parent) : QObject(parent), m_window(window) { }

    void newAccountGroupControllerDidFinishCreatingGroupAccount(NewAccountGroupController *, QVTGroupAccount *group) override
    {
        // A null group means nothing was made, and the selection then stays as it is.
        if (group && m_window)
            m_window->selectAfterReload(group);
    }
    void smartAccountControllerDidFinishCreatingAccount(CVLSmartAccountController *, QVTSmartAccount *account) override
    {
        if (account && m_window)
            m_window->selectAfterReload(account);
    }
    void newAccountControllerDidFinishCreatingAccount(NewAccountController *, QVTPrimaryAccount *account) override
    {
        if (!account || !m_window)
            return;
        // The account is made; a save that fails says so, and the account
        // stays for the next save.
        Error error;
        // Only a new account is saved here; groups and smart accounts are just selected. The
        // selection follows whether or not the save succeeded.
        if (!m_window->accountsPackage()->save(&error))
            QVTUserInteraction::current().presentError(error, m_window->window());
        m_window->selectAfterReload(account);
    }

private:
    QPointer<QVTMainAccountsWindowController> m_window;
};

} // namespace

// Takes over the sheet: the caller must not use or delete it afterwards. It is deleted at once
// when the window refuses to end editing, otherwise after it has finished.
void qvtRunNewItemSheet(QVTMainAccountsWindowController *window, NewItemController *sheet)
{
    if (!window->endEditingInWindow()) {
        // The sheet was never shown, so finished will not come and it has to be deleted here.
        delete sheet;
        return;
    }
    // The delegate is a child of the sheet, so both go together and the sheet cannot call a
    // deleted delegate.
    sheet->setDelegate(new NewItemSelection(window, sheet));
    // The sheet goes once it has ended, after its delegate heard of it.
    QObject::connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);
    sheet->runAsSheetOnWindow(window->window(), window);
}

namespace {

// Opens the loan sheet for the account whose content is showing: on its existing loan if it has
// one, else for a new loan. Does nothing without an account or a package.
void editLoan(QVTMainAccountsWindowController *window)
{
    const QVTAccountsViewControllerBase *content = window->currentViewController();
    QVTPrimaryAccount *account = content ? content->primaryAccount() : nullptr;
    QVTAccountsPackage *package = window->accountsPackage();
    if (!account || !package)
        return;
    QVTLoanDetails *terms = QVTLoanDetails::loanForAccount(account);
    // The account type matters only when there is no loan yet. An account that already has a loan
    // can be edited whatever its type is now; one without a loan whose type cannot have one only
    // beeps.
    if (!terms && !QVTLoanDetails::accountTypeCanHaveLoan(account->accountType())) {
        QVTUserInteraction::current().beep();
        return;
    }
    auto *sheet = new QVTLoanSetupWindowController(package, window->window());
    // The callback runs when the sheet ends, so it holds the window guarded and asks it again for
    // the package instead of keeping the raw package pointer from above.
    QPointer<QVTMainAccountsWindowController> self(window);
    // Either way the sheet ends, what it applied is saved at once: the loan's
    // terms and payment template are the person's confirmed edit.
    const QVTLoanSetupWindowController::Delegate finished = [self](QVTLoanSetupWindowController *controller,
                                                                    QVTLoanDetails *) {
        // Deleted later, because this runs in a call made by the controller itself. It comes
        // before the early return so the sheet goes even when the window has already gone.
        controller->deleteLater();
        QVTAccountsPackage *package = self ? self->accountsPackage() : nullptr;
        if (!package)
            return;
        Error error;
        // Without changes the save is skipped, so ending the sheet untouched writes nothing.
        if (package->managedObjectContext()->hasChanges() && !package->save(&error))
            QVTUserInteraction::current().presentError(error, self->window());
    };
    Error error;
    const bool begun = terms ? sheet->beginSheetForLoan(window->window(), terms, finished, &error)
                             : sheet->beginSheetForNewLoan(window->window(), account, finished, &error);
    // A sheet that could not begin is let go here, and the reason is shown on the window.
    if (!begun) {
        sheet->deleteLater();
        QVTUserInteraction::current().presentError(error, window->window());
    }
}

// A window kept per open document from its first use until the document goes.
template<typename Window>
class KeptPerDocument
{
public:
    // Gives null both for a document without an entry and for one whose window has since been
    // deleted, so callers make a new window in either case.
    Window *find(AccountsDocument *document) const { return m_windows.value(document); }
    void keep(AccountsDocument *document, Window *window)
    {
        m_windows.insert(document, window);
        // Entries are keyed by address. Without the removal, a new document at a reused address
        // could find the old entry. The lambda holds this, so the holder must outlive its
        // documents; both uses keep it in a function static.
        QObject::connect(document, &QObject::destroyed, [this, document] { m_windows.remove(document); });
    }

private:
    QHash<AccountsDocument *, QPointer<Window>> m_windows;
};

QVTAccountManagerWindowController *showAccountManager(AccountsDocument *document)
{
    // A new sheet each time; it deletes itself once it has ended.
    auto *sheet = new QVTAccountManagerWindowController(document->sharedAccountsPackage(), document->windowForSheet());
    // The sheet is still ending when this is called, so its deletion is left to the event loop.
    sheet->beginSheetModalForWindow(document->windowForSheet(), [](QVTAccountManagerWindowController *ended, int) {
        ended->deleteLater();
    });
    return sheet;
}

AdjustBalanceController *adjustBalance(AccountsDocument *document, QVTPrimaryAccount *account)
{
    static KeptPerDocument<AdjustBalanceController> kept;
    AdjustBalanceController *sheet = kept.find(document);
    if (!sheet) {
        sheet = new AdjustBalanceController(document->managedObjectContext(), document->windowForSheet());
        kept.keep(document, sheet);
    }
    // The sheet is reused, so the account and both balances are set again on each call; otherwise
    // it would still hold the account of the call before.
    sheet->runAsSheetOnWindow(document->windowForSheet(), document);
    sheet->setContentValue(QStringLiteral("account"), QVariant::fromValue(account));
    // The new balance starts equal to the current one. With a total of 100 both fields hold 100,
    // so there is no difference until the person types one.
    sheet->setContentValue(QStringLiteral("newBalance"), QVariant::fromValue(account->totalBalance()));
    sheet->setContentValue(QStringLiteral("currentBalance"), QVariant::fromValue(account->totalBalance()));
    return sheet;
}

TaxItemsController *showTaxItems(AccountsDocument *document)
{
    static KeptPerDocument<TaxItemsController> kept;
    TaxItemsController *window = kept.find(document);
    if (!window) {
        window = new TaxItemsController(document->windowForSheet());
        // With a parent alone a plain widget would be drawn inside it; the flag makes it a
        // top-level window that the parent still owns.
        window->setWindowFlag(Qt::Window);
        kept.keep(document, window);
    }
    // show does nothing for a window already open, so raise and activateWindow bring a kept one to
    // the front.
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

// The window's scheduled transactions with the template selected.
bool showScheduledTransaction(QVTMainAccountsWindowController *window, QVTTransactionTemplate *transactionTemplate,
                              bool showScheduleWindow)
{
    if (!window->mainSourceListController())
        return false;
    // Selecting the entry is what puts the schedules view in the window, so the current controller
    // may only be read after it. If other content is still showing, the cast gives null and the
    // result is false.
    window->mainSourceListController()->selectManagedItem(QStringLiteral("Scheduled Transactions"));
    auto *schedules = dynamic_cast<QVTTransactionTemplateViewController *>(window->currentViewController());
    return schedules && schedules->selectTransactionTemplate(transactionTemplate, showScheduleWindow);
}

} // namespace

void qvtRegisterMainWindowFeatures()
{
    // The template view keeps its sorts in the settings; an unknown class
    // would make the whole settings file unreadable.
    QVTTransactionTemplateViewSettings::registerArchiveClass();

    // One shared registry takes everything. The three registrations below write to different row
    // kinds and sheet names, so their order does not matter.
    QVTDocumentFeatures &features = QVTDocumentFeatures::shared();
    features.sourceList = makeSourceList;
    qvtRegisterContentViewControllers(features);
    qvtRegisterReportFeatures(features);
    qvtRegisterBudgetFeatures(features);

    // The new-account assistant: the new account is selected once it is in the document.
    features.windowSheets.insert(QStringLiteral("makeNewAccount:"), [](QVTMainAccountsWindowController *window) {
        // Editing in the window ends first; a field that refuses keeps the window as it is.
        if (!window->endEditingInWindow())
            return;
        QPointer<QVTMainAccountsWindowController> main(window);
        const std::shared_ptr<QVTAccountsPackage> package = window->sharedAccountsPackage();
        qvtBeginNewAccountAssistant(window->window(), package, CVLOFXDocumentActions::clientUIDForPackage(package.get()),
                                    [main](QVTPrimaryAccount *made) {
                                        // The assistant may outlast the window, and it may hand
                                        // over no account; in both cases nothing is selected.
                                        if (main && made)
                                            main->selectPrimaryAccount(made);
                                    },
                                    [main] {
                                        // The new report shows; the new account stays selected.
                                        if (main)
                                            main->selectReport(nullptr);
                                    });
    });
    features.windowSheets.insert(QStringLiteral("makeNewAccountGroup:"), [](QVTMainAccountsWindowController *window) {
        qvtRunNewItemSheet(window, new NewAccountGroupController(window->sharedAccountsPackage(), window->window()));
    });
    features.windowSheets.insert(QStringLiteral("makeNewSmartAccount:"), [](QVTMainAccountsWindowController *window) {
        qvtRunNewItemSheet(window, new CVLSmartAccountController(window->accountsPackage()->managedObjectContext(),
                                                              window->window()));
    });
    // The command names are the keys by which a window finds its sheet, so the strings must match
    // the action names exactly, colon included.
    features.windowSheets.insert(QStringLiteral("editLoan:"), editLoan);

    features.accountManagerSheet = showAccountManager;
    features.adjustBalanceSheet = adjustBalance;
    features.taxItemsWindow = showTaxItems;

    features.scheduledTransactionDisplay = showScheduledTransaction;
    // The summary pane under the source list; its schedule buttons show the
    // scheduled transactions with that schedule's template selected.
    features.auxiliaryPane = [](QVTMainAccountsWindowController *window) {
        auto pane = std::make_unique<QVTMainAuxiliaryViewController>();
        // The displayer is stored in the pane, so it holds the window guarded. The false asks for
        // the template's row to be selected without opening its schedule window.
        pane->setTransactionTemplateDisplayer([window = QPointer<QVTMainAccountsWindowController>(window)](
                                                  QVTTransactionTemplate *transactionTemplate) {
            if (window)
                showScheduledTransaction(window, transactionTemplate, false);
        });
        return pane;
    };
}
