/*
 * Carries out the online-banking actions of one document and passes what they download on for
 * review. An action string is checked by validateAction and run by performAction, which calls the
 * matching command. Commands create their controller and sheet on first use and reuse them later.
 * Downloads start on the connect controller and come back through its delegate callback, which
 * hands them to the presenter. A command that lacks what it needs beeps and changes nothing.
 */
#include "CVLOnlineBankingCommands.h"

#include "CVLOFXConnectSheet.h"
#include "CVLOFXDocumentActions.h"
#include "CVLOFXSetupAccountWriter.h"
#include "CVLOFXSetupController.h"
#include "QVTOFXLogging.h"
#include "QVTOFXSetupSheet.h"

#include "AccountsDocument.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTUndoStepName.h"

#include <QApplication>

namespace {

// These are compared as whole strings, colon included. respondsToAction, validateAction and
// performAction each test all four, so a new action has to be added to all three.
const QString kSetupAction = QStringLiteral("setupOnlineBanking:");
const QString kDisableAction = QStringLiteral("disableOnlineBanking:");
const QString kDownloadAllAction = QStringLiteral("directDownloadTransactions:");
const QString kDownloadOneAction = QStringLiteral("downloadTransactionsForAccount:");

} // namespace

CVLOnlineBankingCommands::CVLOnlineBankingCommands(AccountsDocument *document, ReviewPresenter presenter,
                                                   QObject *parent)
    : QObject(parent)
    , m_document(document)
    , m_presenter(std::move(presenter))
{
}

CVLOnlineBankingCommands::~CVLOnlineBankingCommands()
{
    // The sheets use the controllers, so they go first, while the controllers still exist; those
    // are destroyed as members after this body. A sheet that its parent window already destroyed
    // has a null QPointer here, and deleting null does nothing.
    delete m_setupSheet;
    delete m_connectSheet;
    if (m_connectController)
        m_connectController->setDelegate(nullptr);
}

void CVLOnlineBankingCommands::beep()
{
    QApplication::beep();
    // Lets other code notice a refused command without listening for the sound.
    Q_EMIT beeped();
}

CVLOFXSetupController *CVLOnlineBankingCommands::setupController()
{
    // Null is returned if the document is gone and no controller was made earlier. The client UID
    // is taken from the package once, at creation.
    if (!m_setupController && m_document) {
        m_setupController = std::make_unique<CVLOFXSetupController>(
            CVLOFXDocumentActions::clientUIDForPackage(m_document->accountsPackage()));
        // A download requested from the set-up sheet takes the same road as the menu command, with
        // the account given by the controller rather than the current selection.
        connect(m_setupController.get(), &CVLOFXSetupController::downloadRequested, this,
                [this](QVTPrimaryAccount *account) { downloadTransactionsForAccount(account); });
    }
    return m_setupController.get();
}

CVLOFXConnectController *CVLOnlineBankingCommands::connectController()
{
    if (!m_connectController && m_document) {
        m_connectController = std::make_unique<CVLOFXConnectController>(
            CVLOFXDocumentActions::clientUIDForPackage(m_document->accountsPackage()));
        // The delegate interface is a private base, so this conversion is possible only inside the
        // class.
        m_connectController->setDelegate(this);
    }
    return m_connectController.get();
}

void CVLOnlineBankingCommands::setupOnlineBanking()
{
    QVTPrimaryAccount *account = m_document ? m_document->selectedAccount() : nullptr;
    if (!account) {
        beep();
        qCWarning(qvtOFXLog) << "an account needs to be selected";
        return;
    }
    CVLOFXSetupController *controller = setupController();
    // Must come before the sheet begins, because beginSheet asks the controller which pane to show
    // first. The sheet is reused, so the account is set anew on each run.
    controller->setCurrentMirvoAccount(account);
    // The sheet belongs to the document's window. If that window destroys it, the QPointer turns
    // null and a new one is made here.
    if (!m_setupSheet)
        m_setupSheet = new QVTOFXSetupSheet(controller, m_document->windowForSheet());
    m_setupSheet->beginSheet();
}

void CVLOnlineBankingCommands::disableOnlineBanking()
{
    // The keychain item and the import attributes stay.
    if (!m_document || !CVLOFXSetupAccountWriter::disableOnlineBanking(m_document->selectedAccount())) {
        beep();
        return;
    }
    // The step is named after the change succeeded, so a refused command leaves the undo name
    // alone.
    if (QVTAccountsPackage *package = m_document->accountsPackage())
        qvtNameUndoStep(package->managedObjectContext(), "Turn Off Online Banking");
}

void CVLOnlineBankingCommands::directDownloadTransactions()
{
    QVTAccountsPackage *package = m_document ? m_document->accountsPackage() : nullptr;
    const QList<QVTPrimaryAccount *> accounts =
        CVLOFXDocumentActions::accountsForDownloadOfAll(package ? package->managedObjectContext() : nullptr);
    // Tested before the controller and sheet are made, so an empty list opens no sheet.
    if (accounts.isEmpty()) {
        beep();
        return;
    }
    CVLOFXConnectController *controller = connectController();
    if (!m_connectSheet)
        m_connectSheet = new CVLOFXConnectSheet(controller, m_document->windowForSheet());
    // The sheet comes before the request: its constructor installs the controller's alert
    // presenter, and its beginSheet prepares the controller.
    m_connectSheet->beginSheet();
    controller->getTransactionsForAccounts(accounts);
}

void CVLOnlineBankingCommands::downloadTransactionsForAccount(QVTPrimaryAccount *account)
{
    if (!account || !m_document) {
        beep();
        return;
    }
    // Not required to be set up: the controller refuses an account without a server.
    CVLOFXConnectController *controller = connectController();
    if (!m_connectSheet)
        m_connectSheet = new CVLOFXConnectSheet(controller, m_document->windowForSheet());
    m_connectSheet->beginSheet();
    controller->getTransactionsForAccounts({account});
}

void CVLOnlineBankingCommands::didFinishDownloadingTransactions(CVLOFXConnectController &,
                                                                const QVariantList &transactions,
                                                                const QVariantMap &ledgerBalanceInfo,
                                                                QVTPrimaryAccount *account)
{
    deliverDownloadedTransactions(transactions, ledgerBalanceInfo, account);
}

void CVLOnlineBankingCommands::deliverDownloadedTransactions(const QVariantList &transactions,
                                                             const QVariantMap &ledgerBalanceInfo,
                                                             QVTPrimaryAccount *account)
{
    // Balance information that arrives without transactions is dropped here as well.
    if (transactions.isEmpty()) {
        qCInfo(qvtOFXLog) << "Didn't get any transactions from OFX Connect Controller callback, not going to show "
                             "import window";
        return;
    }
    QList<QVariantMap> items;
    items.reserve(transactions.size());
    for (const QVariant &transaction : transactions)
        items.append(transaction.toMap());
    if (m_presenter)
        m_presenter(items, ledgerBalanceInfo, account);
}

bool CVLOnlineBankingCommands::respondsToAction(const QString &action) const
{
    return action == kSetupAction || action == kDisableAction || action == kDownloadAllAction
        || action == kDownloadOneAction;
}

bool CVLOnlineBankingCommands::validateAction(const QString &action, bool toolbar)
{
    Q_UNUSED(toolbar);
    if (!m_document)
        return false;
    QVTPrimaryAccount *selected = m_document->selectedAccount();
    if (action == kSetupAction)
        return selected != nullptr;
    // Stricter than the command itself: downloadTransactionsForAccount also accepts an account
    // that isn't set up, which the set-up sheet's request can use.
    if (action == kDisableAction || action == kDownloadOneAction)
        return CVLOFXDocumentActions::accountHasOnlineBanking(selected);
    if (action == kDownloadAllAction) {
        QVTAccountsPackage *package = m_document->accountsPackage();
        return CVLOFXDocumentActions::canDownloadAll(package ? package->managedObjectContext() : nullptr);
    }
    return false;
}

void CVLOnlineBankingCommands::performAction(const QString &action, QObject *)
{
    // Unknown actions fall through without a beep. Validation isn't repeated here; the commands
    // make their own checks.
    if (action == kSetupAction)
        setupOnlineBanking();
    else if (action == kDisableAction)
        disableOnlineBanking();
    else if (action == kDownloadAllAction)
        directDownloadTransactions();
    else if (action == kDownloadOneAction)
        downloadTransactionsForAccount(m_document ? m_document->selectedAccount() : nullptr);
}

QVTResponder *CVLOnlineBankingCommands::nextResponder() const
{
    if (m_document) {
        // The document's import responder comes next in the chain when there is one; otherwise the
        // search goes straight to the application.
        if (QVTResponder *import = m_document->importResponder())
            return import;
    }
    return QVTResponderChain::applicationResponder();
}

QVTOFXSetupSheet *CVLOnlineBankingCommands::setupSheet() const
{
    return m_setupSheet;
}
