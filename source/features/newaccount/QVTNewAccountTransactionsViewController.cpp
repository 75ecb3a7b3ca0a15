/*
 * Turns the downloaded items into line items of the scratch account and lets the person correct
 * them in a table before the account is committed. m_pending does the importing and asks the rule
 * questions, while m_table shows and edits the items; preparePendingController points both at the
 * same scratch package and account. An edit goes from the table to m_pending through the delegate
 * call, and m_pending's change signal refreshes the table. next commits first and only then merges
 * investment positions and picks the following step. The insertion needs no view, so the balance
 * step can use it unseen.
 */
#include "QVTNewAccountTransactionsViewController.h"

#include "QVTNewAccountDownloadedItems.h"

#include "QVTNewAccountFinishedController.h"
#include "QVTNewAccountFinishedViewController.h"
#include "QVTNewAccountPositions.h"
#include "QVTNewAccountStatusViewController.h"

#include "QVTPendingTransactions.h"
#include "QVTTransactionEditorController.h"
#include "QVTTransactionTableViewController.h"
#include "review/QVTImportRuleQuestionSheet.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QVTNewAccountTransactionsViewController::QVTNewAccountTransactionsViewController()
    : m_pending(std::make_unique<QVTPendingTransactions>()),
      m_table(std::make_unique<QVTTransactionTableViewController>())
{
    // The table reports edits back through this pointer, which the destructor clears again.
    m_table->setDelegate(this);
    // Nothing here is the document's yet: no question before an edit.
    QVTTransactionEditorController *editor = m_table->transactionEditorController();
    editor->setWarnBeforeEditingAll(false);
    editor->setWarnBeforeEditingCleared(false);
    editor->setWarnBeforeEditingReconciled(false);
    // The table is handed its own list again so that it takes up changes inside items it already
    // shows.
    connect(m_pending.get(), &QVTPendingTransactions::lineItemsDidChange, this, [this] {
        m_table->setVisibleLineItems(m_table->visibleLineItems());
    });
    connect(m_pending.get(), &QVTPendingTransactions::ruleQuestionAsked, this,
            [this](const QVTImportRuleQuestion &question) { qvtAskImportRuleQuestion(question, *m_pending, window()); });
}

QVTNewAccountTransactionsViewController::~QVTNewAccountTransactionsViewController()
{
    // The table's view belongs to the sheet, which may be gone already.
    m_table->setDelegate(nullptr);
}

void QVTNewAccountTransactionsViewController::loadView(QWidget *view)
{
    auto *layout = new QVBoxLayout(view);
    auto *explanation = new QLabel(tr("These transactions will be added to the new account. Correct a payee or a "
                                      "category here and it is remembered for the next download."));
    explanation->setWordWrap(true);
    layout->addWidget(explanation);
    QWidget *table = m_table->view();
    table->setObjectName(QStringLiteral("transactionsBox"));
    layout->addWidget(table, 1);
    connect(makeButtonBar(false, tr("Continue")), &QPushButton::clicked, this,
            &QVTNewAccountTransactionsViewController::next);
}

QWidget *QVTNewAccountTransactionsViewController::fullWindowViewForAssistantWindowController(QVTAssistantWindowController &)
{
    // Built once and then reused. Adding the view and the button bar to this layout moves them out
    // of their former parent, so from then on they live in this widget.
    if (!m_fullWindow) {
        m_fullWindow = new QWidget;
        m_fullWindow->setObjectName(QStringLiteral("QVTNewAccountTransactionsView"));
        m_fullWindow->setMinimumSize(760, 520);
        auto *layout = new QVBoxLayout(m_fullWindow);
        layout->addWidget(view(), 1);
        layout->addWidget(buttonBarView());
    }
    return m_fullWindow;
}

void QVTNewAccountTransactionsViewController::setOriginalToPendingMappingDictionary(
    const QHash<QString, QVariantMap> &mapping)
{
    m_pending->setOriginalToPendingMappingDictionary(mapping);
}

void QVTNewAccountTransactionsViewController::preparePendingController()
{
    QVTAccountsPackage *scratch = scratchPadAccountsPackage();
    m_pending->setPrimaryAccount(scratchPadAccount());
    // This method runs before each insertion and each showing, so the package is set again only if
    // it has changed.
    if (m_pending->mainAccountsPackage() != scratch)
        m_pending->setMainAccountsPackage(scratch);
    m_table->setRepresentedObject(scratch);
    m_table->setPrimaryAccount(scratchPadAccount());
}

void QVTNewAccountTransactionsViewController::insertLineItemsIntoScratchPadAccount()
{
    const auto info = newAccountSetupInfo();
    // Returning quietly without setup info, an account or items lets callers skip these checks.
    if (!info || !info->scratchPadAccount || info->importDictionaries.isEmpty())
        return;
    QList<QVariantMap> items;
    for (const QVariant &item : std::as_const(info->importDictionaries))
        items.append(item.toMap());
    // The account and package must be in place before refreshPendingLineItems works on the items.
    preparePendingController();
    m_pending->setItemsToImport(std::move(items));
    m_pending->refreshPendingLineItems();
}

void QVTNewAccountTransactionsViewController::showPendingLineItems()
{
    QVTPrimaryAccount *account = scratchPadAccount();
    if (!account)
        return;
    // Makes sure the view is loaded before the table is filled.
    view();
    // Only an account without line items is filled, so showing the step again, or coming here
    // after the items were inserted elsewhere, does not import them twice.
    if (account->orderedLineItems().isEmpty())
        insertLineItemsIntoScratchPadAccount();
    // Needed even after the check above, because the insertion, which also prepares the
    // controllers, is skipped when the account already has items.
    preparePendingController();
    const QList<QVTLineItem *> items =
        QVTNewAccountDownloadedItems::reviewPendingLineItems(*m_pending, *newAccountSetupInfo());
    m_table->setVisibleLineItems(items);
}

void QVTNewAccountTransactionsViewController::transactionTableViewControllerDidEditLineItem(
    QVTTransactionTableViewController *, QVTLineItem *lineItem)
{
    m_pending->lineItemDidEdit(lineItem);
}

bool QVTNewAccountTransactionsViewController::commitPendingLineItems()
{
    // An edit still open in the table has to be taken in before the commit. If the table refuses
    // it, nothing is committed and the step stays.
    if (!m_table->commitEditing())
        return false;
    mirvo::Error error;
    if (QVTNewAccountFinishedController::commitAccount(scratchPadAccount(), &error))
        return true;
    // A change the person took back when asked needs no word; the step stays.
    if (!qvtIsChangeTakenBack(error))
        showAlert({error.localizedDescription(), error.localizedRecoverySuggestion()}, QVTNewAccountAlerts::Kind::Critical);
    return false;
}

void QVTNewAccountTransactionsViewController::next()
{
    const auto info = newAccountSetupInfo();
    if (!info || !commitPendingLineItems())
        return;
    QVTPrimaryAccount *account = scratchPadAccount();
    if (account->supportsSecurityLineItems() && !info->investmentPositions.isEmpty()) {
        // Stored before the push because the status step builds its report from the same setup
        // info.
        info->investmentPositionFixups = QVTNewAccountPositions::mergeInvestmentPositions(info->investmentPositions, account);
        push(std::make_unique<QVTNewAccountStatusViewController>());
        return;
    }
    push(std::make_unique<QVTNewAccountFinishedViewController>());
}
