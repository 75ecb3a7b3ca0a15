#include "QVTAccountViewController.h"

#include "calculations/QVTListedBalance.h"

#include "QVTTransactionTableViewController.h"
#include "QVTTransactionReconcileViewController.h" // reconciliation

#include "QVTAccountViewControllerStateData.h"
#include "QVTEmptyAspectViewController.h"
// Cover flow and overview aspects.
#include "QVTAccountOverview.h"
#include "QVTTransactionCoverFlowViewController.h"
#include "QVTSegmentedControl.h"
#include "QVTPrintOperation.h"
#include "QVTUserInteraction.h"

#include "QVTLineItemFeatureDisplay.h"

#include "base/QVTFLogging.h"
#include "base/QVTFNumberFormatter.h"
#include "calculations/QVTCalculationFeaturePackage.h"
#include "notifications/NotificationCenter.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"
#include "store/ManagedObjectContext.h"
#include "support/QVTMKeyViewLoop.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QSet>
#include <QVBoxLayout>

using namespace mirvo;

namespace {

QVTAccountViewController::TransactionTableViewControllerFactory &transactionTableFactory()
{
    static QVTAccountViewController::TransactionTableViewControllerFactory factory;
    return factory;
}

QVTAccountViewController::AspectViewControllerFactory &aspectFactory()
{
    static QVTAccountViewController::AspectViewControllerFactory factory;
    return factory;
}

// Per document (package URL): the date of the transaction whose edit was
// committed last in any account view of that document. Kept for the run of
// the process only.
QHash<QString, QDateTime> &lastEnteredTransactionDates()
{
    static QHash<QString, QDateTime> dates;
    return dates;
}

QList<QVTLineItem *> liveLineItems(QList<QVTLineItem *> lineItems)
{
    lineItems.removeIf([](const QVTLineItem *lineItem) { return lineItem->isDeleted() || lineItem->isInvalid(); });
    return lineItems;
}

// Whether a change of the context can change what the register lists.
bool touchesRegister(const Notification &notification, const QVTPrimaryAccount *account)
{
    for (const char *key : {kInsertedObjectsKey, kUpdatedObjectsKey, kDeletedObjectsKey, kRefreshedObjectsKey,
                            kInvalidatedObjectsKey}) {
        const QVariant objects = notification.userInfo.value(QString::fromLatin1(key));
        for (ManagedObject *object : objects.value<ManagedObjectList>()) {
            if (object == account || dynamic_cast<QVTLineItem *>(object) || dynamic_cast<QVTTransaction *>(object))
                return true;
        }
    }
    return false;
}

bool removesObject(const Notification &notification, const ManagedObject *object)
{
    for (const char *key : {kDeletedObjectsKey, kInvalidatedObjectsKey}) {
        if (notification.userInfo.value(QString::fromLatin1(key)).value<ManagedObjectList>().contains(object))
            return true;
    }
    return false;
}

} // namespace

void QVTAccountViewController::setTransactionTableViewControllerFactory(TransactionTableViewControllerFactory factory)
{
    transactionTableFactory() = std::move(factory);
}

void QVTAccountViewController::setAspectViewControllerFactory(AspectViewControllerFactory factory)
{
    aspectFactory() = std::move(factory);
}

std::optional<QDateTime> QVTAccountViewController::lastEnteredTransactionDate(const QString &packageURL)
{
    if (packageURL.isEmpty())
        return std::nullopt;
    const auto found = lastEnteredTransactionDates().constFind(packageURL);
    if (found == lastEnteredTransactionDates().constEnd())
        return std::nullopt;
    return *found;
}

QVTAccountViewController::QVTAccountViewController(QVTPrimaryAccount *account)
{
    m_searchTimer.setSingleShot(true);
    m_searchTimer.setInterval(kSearchDelayMilliseconds);
    QObject::connect(&m_searchTimer, &QTimer::timeout, [this] { updateVisisbleLineItmes(); });
    // Without an account too: the empty register is an aspect like any other.
    setRepresentedObject(account);
}

QVTAccountViewController::~QVTAccountViewController()
{
    QVTAccountViewController::releaseViews();
}

// --- account and aspects -------------------------------------------------------

void QVTAccountViewController::setRepresentedObject(QVTPrimaryAccount *account)
{
    m_accountObservation.reset();
    m_balanceObservation.reset();
    m_search.forget();
    m_searchWarmUp.stop();
    m_account = account;
    m_enteredWhileSearching.clear();
    updateCurrencyFormatter();
    observeAccount();
    showTransactionsView();
}

void QVTAccountViewController::observeAccount()
{
    ManagedObjectContext *context = m_account ? m_account->managedObjectContext() : nullptr;
    if (!context)
        return;
    // What a group or smart account gathers is computed in the background:
    // each finished pass may bring a new figure.
    if (QVTAccountsPackage *package = m_account->accountsPackage()) {
        m_balanceObservation = NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(kQVTAccountCalculationsDidCheckpointNotification), package,
            [this](const Notification &) { updateBalance(); });
    }
    m_accountObservation = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(ManagedObjectContextObjectsDidChangeNotification), context,
        [this](const Notification &notification) {
            // Any change may change what a search text matches, or delete
            // a line item that the warm-up still holds.
            m_search.forget();
            m_searchWarmUp.stop();
            if (removesObject(notification, m_account)) {
                // The account went: show the empty register rather than a dead one.
                setRepresentedObject(nullptr);
                return;
            }
            if (touchesRegister(notification, m_account)) {
                updateVisisbleLineItmes();
                updateBalance();
            }
        });
}

void QVTAccountViewController::showTransactionsView()
{
    setCurrentViewController(makeAspect(m_aspect));
}

std::unique_ptr<QVTAccountAspectViewController> QVTAccountViewController::makeAspect(quint64 aspect)
{
    std::unique_ptr<QVTAccountAspectViewController> controller;
    const bool isRegister = aspect != CoverFlowAspect && aspect != ReconcileAspect && aspect != OverviewAspect;
    if (isRegister && transactionTableFactory())
        controller = transactionTableFactory()(this);
    else if (aspectFactory())
        controller = aspectFactory()(isRegister ? quint64(RegisterAspect) : aspect);
    if (!controller && isRegister) {
        auto table = std::make_unique<QVTTransactionTableViewController>();
        table->setDelegate(this);
        controller = std::move(table);
    }
    // Cover flow and overview aspects.
    if (!controller && aspect == CoverFlowAspect)
        controller = std::make_unique<QVTTransactionCoverFlowViewController>();
    if (!controller && aspect == OverviewAspect)
        controller = std::make_unique<QVTAccountOverview>();
    // End of cover flow and overview aspects.
    // Reconciliation: aspect 2 is the reconcile view.
    if (!controller && aspect == ReconcileAspect)
        controller = std::make_unique<QVTTransactionReconcileViewController>();
    // End of reconciliation.
    if (!controller)
        controller = std::make_unique<QVTEmptyAspectViewController>();
    return controller;
}

void QVTAccountViewController::setCurrentViewController(std::unique_ptr<QVTAccountAspectViewController> controller)
{
    if (controller && controller == m_currentViewController)
        return;
    QList<QVTLineItem *> selection;
    if (m_currentViewController) {
        selection = m_currentViewController->selectedLineItems();
        m_currentViewController->saveState(m_aspectViewState);
        m_currentViewController->releaseViews();
        m_currentViewController.reset();
    }
    m_currentViewController = std::move(controller);
    if (!m_currentViewController)
        return;
    if (m_printInfo)
        m_currentViewController->setPrintInfo(*m_printInfo);
    placeAspectView();
    updateVisisbleLineItmes();
    if (selection.isEmpty() && m_account) {
        const QList<QVTLineItem *> lineItems = liveLineItems(m_account->orderedLineItems());
        if (!lineItems.isEmpty())
            selection = {lineItems.constLast()};
    }
    m_currentViewController->selectLineItems(selection);
    m_currentViewController->loadState(m_aspectViewState);
}

void QVTAccountViewController::placeAspectView()
{
    if (!isViewLoaded() || !m_currentViewController)
        return;
    QWidget *container = view();
    QWidget *aspectView = m_currentViewController->view();
    if (!aspectView)
        return;
    aspectView->setParent(container);
    container->layout()->addWidget(aspectView);
    aspectView->show();
    keepButtonBarAfterAspect();
}

void QVTAccountViewController::keepButtonBarAfterAspect()
{
    // An aspect shown later joins the end of the window's Tab order, past
    // the bar: the bar's buttons follow it again, as they follow the first.
    QWidget *bar = m_aspectButton ? m_aspectButton->parentWidget() : nullptr;
    QWidget *aspectView = m_currentViewController->view();
    if (!bar || bar->window() != aspectView->window())
        return;
    const QList<QWidget *> aspectStops = QVTMKeyViewLoop::keyViews(aspectView);
    QWidget *previous = aspectStops.isEmpty() ? nullptr : aspectStops.constLast();
    for (QWidget *stop : QVTMKeyViewLoop::keyViews(bar)) {
        if (previous)
            QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
}

void QVTAccountViewController::setAspect(quint64 aspect)
{
    if (aspect != m_aspect && commitEditing()) {
        m_aspect = aspect;
        showTransactionsView();
    }
    if (m_aspectButton)
        m_aspectButton->setSelectedSegment(int(std::min<quint64>(m_aspect, quint64(m_aspectButton->segmentCount()))));
}

void QVTAccountViewController::updateVisisbleLineItmes()
{
    // A stale pending refilter has nothing left to do once this ran.
    m_searchTimer.stop();
    if (!m_currentViewController)
        return;
    // The end of a bracket of line-item edits brings its own refill.
    if (m_account && m_account->isEditingLineItems())
        return;
    QList<QVTLineItem *> lineItems = m_account ? liveLineItems(m_account->orderedLineItems()) : QList<QVTLineItem *>();
    if (!m_searchString.isEmpty()) {
        m_searchWarmUp.finish();
        lineItems = withEnteredWhileSearching(lineItems, m_search.lineItemsMatchingSearchString(lineItems, m_searchString));
    }
    m_currentViewController->setRepresentedObject(m_account ? m_account->accountsPackage() : accountsPackage());
    m_currentViewController->setPrimaryAccount(m_account);
    m_currentViewController->setVisibleLineItems(lineItems);
}

QList<QVTLineItem *> QVTAccountViewController::withEnteredWhileSearching(const QList<QVTLineItem *> &all,
                                                                         const QList<QVTLineItem *> &found)
{
    // Those taken back or moved to another account are gone for good.
    m_enteredWhileSearching.removeIf([&all](const QVTLineItem *lineItem) { return !all.contains(lineItem); });
    if (m_enteredWhileSearching.isEmpty())
        return found;
    QSet<const QVTLineItem *> shown(found.cbegin(), found.cend());
    shown.unite(QSet<const QVTLineItem *>(m_enteredWhileSearching.cbegin(), m_enteredWhileSearching.cend()));
    QList<QVTLineItem *> lineItems;
    for (QVTLineItem *lineItem : all)
        if (shown.contains(lineItem))
            lineItems.append(lineItem);
    return lineItems;
}

void QVTAccountViewController::setSearchString(const QString &text)
{
    if (text != m_searchString)
        m_enteredWhileSearching.clear();
    m_searchString = text;
    // Each keystroke restarts the wait; the register refilters once typing pauses.
    m_searchTimer.start();
    // Meanwhile the register's other sides are read, between keystrokes.
    if (!text.isEmpty() && m_account && !m_searchWarmUp.hasStarted())
        m_searchWarmUp.start(liveLineItems(m_account->orderedLineItems()));
}

// --- editing -------------------------------------------------------------------

bool QVTAccountViewController::aspectShowsNewTransaction() const
{
    return !m_currentViewController
        || m_currentViewController->newTransactionEntry() != QVTAccountAspectViewController::NewTransactionEntry::Nowhere;
}

void QVTAccountViewController::makeNewTransaction()
{
    // A new row still empty is where the next entry goes.
    if (m_currentViewController && m_currentViewController->focusUntouchedNewTransaction())
        return;
    if (m_currentViewController && !m_currentViewController->commitEditing())
        return;
    // Smart and group accounts hold no transactions of their own, and an
    // aspect that would not show the new entry gets none made unseen.
    if (!m_account || m_account->accountRole() != 1 || !aspectShowsNewTransaction()) {
        QVTUserInteraction::current().beep();
        return;
    }
    // An aspect that edits nothing hands the entry to the register, where
    // it is typed, and where Escape takes it back.
    if (m_currentViewController
        && m_currentViewController->newTransactionEntry() == QVTAccountAspectViewController::NewTransactionEntry::InRegister) {
        setAspect(RegisterAspect);
        if (m_aspect != RegisterAspect || !m_currentViewController)
            return;
    }
    QVTAccountsPackage *package = m_account->accountsPackage();
    const std::optional<QDateTime> date = lastEnteredTransactionDate(package ? package->packageURL() : QString());
    QVTLineItem *lineItem = m_account->insertNewTransaction(date.value_or(QDateTime()));
    if (!lineItem)
        return;
    // A new transaction matches no search yet: it is shown and opened all
    // the same, and stays while the search does.
    if (!m_searchString.isEmpty())
        m_enteredWhileSearching.append(lineItem);
    // The register hears of the new row now, not on the next pass of the
    // event loop, so that the row can be selected and opened at once.
    if (ManagedObjectContext *context = m_account->managedObjectContext())
        context->processPendingChanges();
    if (m_currentViewController)
        m_currentViewController->beginEditingLineItem(lineItem, true);
}

bool QVTAccountViewController::selectLineItem(QVTLineItem *lineItem)
{
    return m_currentViewController && m_currentViewController->beginEditingLineItem(lineItem, false);
}

void QVTAccountViewController::transactionTableViewControllerDidEditLineItem(QVTTransactionTableViewController *,
                                                                             QVTLineItem *lineItem)
{
    QVTAccountsPackage *package = accountsPackage();
    if (!package && m_account)
        package = m_account->accountsPackage();
    if (!package)
        return;
    Error error;
    if (!package->save(&error)) {
        if (error) {
            QVTUserInteraction::current().presentError(error, isViewLoaded() ? view()->window() : nullptr);
            return;
        }
    }
    const QVTTransaction *transaction = lineItem ? lineItem->transaction() : nullptr;
    const QString url = package->packageURL();
    if (transaction && transaction->date().isValid() && !url.isEmpty())
        lastEnteredTransactionDates().insert(url, transaction->date());
}

void QVTAccountViewController::transactionButtonGroupPushed(int segment)
{
    // New commits the aspect's edit itself, unless it goes back to an empty new row.
    if (segment == 0)
        makeNewTransaction();
    // Account commands
    else if (segment == 1)
        m_commands.deleteLineItem(nullptr);
}

void QVTAccountViewController::aspectButtonGroupPushed(int segment)
{
    if (segment >= 0)
        setAspect(quint64(segment));
}

bool QVTAccountViewController::commitEditing()
{
    return !m_currentViewController || m_currentViewController->commitEditing();
}

void QVTAccountViewController::discardEditing()
{
    if (m_currentViewController)
        m_currentViewController->discardEditing();
}

bool QVTAccountViewController::endFieldEditing()
{
    return !m_currentViewController || m_currentViewController->endFieldEditing();
}

void QVTAccountViewController::commitEditingWithCompletion(
    const std::function<void(QVTAccountsViewControllerBase *, bool)> &didCommit)
{
    if (!m_currentViewController) {
        if (didCommit)
            didCommit(this, true);
        return;
    }
    m_currentViewController->commitEditingWithCompletion([this, didCommit](bool committed) {
        if (didCommit)
            didCommit(this, committed);
    });
}

// --- content-view base ---------------------------------------------------------

void QVTAccountViewController::releaseViews()
{
    // Account commands: a view that outlives this controller answers nothing.
    if (m_responderView)
        m_responderView->setTarget(nullptr);
    m_searchTimer.stop();
    m_searchWarmUp.stop();
    m_search.forget();
    m_accountObservation.reset();
    m_balanceObservation.reset();
    m_account = nullptr;
    if (m_currentViewController) {
        m_currentViewController->releaseViews();
        m_currentViewController.reset();
    }
    QVTAccountsViewControllerBase::releaseViews();
}

QList<QVTLineItem *> QVTAccountViewController::selectedLineItems() const
{
    return m_currentViewController ? m_currentViewController->selectedLineItems() : QList<QVTLineItem *>();
}

QList<QVTLineItem *> QVTAccountViewController::operationalLineItems() const
{
    return m_currentViewController ? m_currentViewController->operationalLineItems() : QList<QVTLineItem *>();
}

QString QVTAccountViewController::viewControllerContentId() const
{
    return m_account ? m_account->uniqueID() : QString();
}

QString QVTAccountViewController::windowTitleDisplayName() const
{
    return m_account ? m_account->name() : QString();
}

QByteArray QVTAccountViewController::saveViewState()
{
    QVTAccountViewControllerStateData state;
    state.aspect = m_aspect;
    QVTAccountsPackage *package = m_account ? m_account->accountsPackage() : accountsPackage();
    if (package && m_currentViewController)
        state.selectedlineItemIDsPasteboardData =
            package->pasteboardLineItemIdDataForLineItems(m_currentViewController->selectedLineItems());
    if (m_currentViewController)
        m_currentViewController->saveState(m_aspectViewState);
    state.aspectViewState = m_aspectViewState;
    Error error;
    const QByteArray data = state.archivedData(&error);
    if (error)
        qCWarning(qvtfLogCategory) << "account view state not archived:" << error.localizedDescription();
    return data;
}

void QVTAccountViewController::loadViewState(const QByteArray &data)
{
    if (data.isEmpty())
        return;
    // The document's settings may come from anywhere: only a state built of
    // its own classes is read, and anything else restores nothing.
    Error error;
    const std::optional<QVTAccountViewControllerStateData> state =
        QVTAccountViewControllerStateData::fromArchivedData(data, &error);
    if (!state) {
        if (error)
            qCWarning(qvtfLogCategory) << "account view state not restored:" << error.localizedDescription();
        return;
    }
    setAspect(state->aspect);
    QVTAccountsPackage *package = m_account ? m_account->accountsPackage() : accountsPackage();
    if (!state->selectedlineItemIDsPasteboardData.isNull() && package && m_currentViewController) {
        const QList<QVTLineItem *> lineItems =
            liveLineItems(package->lineItemsFromPasteboardLineItemIdData(state->selectedlineItemIDsPasteboardData));
        if (!lineItems.isEmpty())
            m_currentViewController->selectLineItems(lineItems);
    }
    if (state->aspectViewState) {
        m_aspectViewState = *state->aspectViewState;
        if (m_currentViewController)
            m_currentViewController->loadState(m_aspectViewState);
    }
}

void QVTAccountViewController::setPrintInfo(const QPageLayout &printInfo)
{
    m_printInfo = printInfo;
    if (m_currentViewController)
        m_currentViewController->setPrintInfo(printInfo);
}

bool QVTAccountViewController::canPrintContent() const
{
    return m_currentViewController && m_currentViewController->canPrintContent();
}

std::unique_ptr<QVTPrintOperation> QVTAccountViewController::printOperationWithSettings(const QVariantMap &settings,
                                                                                        Error *error)
{
    if (!canPrintContent())
        return QVTAccountsViewControllerBase::printOperationWithSettings(settings, error);
    return m_currentViewController->printOperationWithSettings(settings, error);
}

std::unique_ptr<QVTAccountsViewControllerBase> QVTAccountViewController::viewControllerForChildWindow() const
{
    if (!m_account)
        return nullptr;
    auto copy = std::make_unique<QVTAccountViewController>();
    copy->setAccountsPackage(accountsPackageShared());
    copy->setRepresentedObject(m_account);
    copy->m_searchString = m_searchString;
    copy->setAspect(m_aspect);
    copy->updateVisisbleLineItmes();
    return copy;
}

// --- views ---------------------------------------------------------------------

QWidget *QVTAccountViewController::makeView()
{
    // Account commands: the view stands for this controller in the responder chain.
    auto *view = new QVTResponderView(&m_commands);
    m_responderView = view;
    view->setObjectName(QStringLiteral("accountView"));
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // After a teardown the view may be asked for again: it shows a fresh aspect.
    if (!m_currentViewController)
        showTransactionsView();
    if (QWidget *aspectView = m_currentViewController->view()) {
        aspectView->setParent(view);
        layout->addWidget(aspectView);
    }
    return view;
}

QWidget *QVTAccountViewController::makeButtonBarView()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("accountButtonBar"));
    bar->setFixedHeight(28);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(6, 2, 6, 2);
    m_transactionButtons = new QVTSegmentedControl({QStringLiteral("+"), QString(QChar(0x2212))}, false, bar);
    m_transactionButtons->setObjectName(QStringLiteral("transactionButtonGroup"));
    m_transactionButtons->segmentButton(0)->setToolTip(qvtLocalizedString(QStringLiteral("New Transaction")));
    m_transactionButtons->segmentButton(1)->setToolTip(qvtLocalizedString(QStringLiteral("Delete Transaction")));
    m_balanceField = new QLabel(bar);
    m_balanceField->setObjectName(QStringLiteral("balanceField"));
    m_aspectButton = new QVTSegmentedControl({qvtLocalizedString(QStringLiteral("Register")),
                                              qvtLocalizedString(QStringLiteral("Cover Flow")),
                                              qvtLocalizedString(QStringLiteral("Reconcile")),
                                              qvtLocalizedString(QStringLiteral("Overview"))},
                                             true, bar);
    m_aspectButton->setObjectName(QStringLiteral("aspectButton"));
    m_aspectButton->setSelectedSegment(int(std::min<quint64>(m_aspect, quint64(m_aspectButton->segmentCount()))));
    layout->addWidget(m_transactionButtons);
    layout->addStretch(1);
    layout->addWidget(m_balanceField);
    layout->addStretch(1);
    layout->addWidget(m_aspectButton);
    QObject::connect(m_transactionButtons, &QVTSegmentedControl::segmentClicked, bar,
                     [this](int segment) { transactionButtonGroupPushed(segment); });
    QObject::connect(m_aspectButton, &QVTSegmentedControl::segmentClicked, bar,
                     [this](int segment) { aspectButtonGroupPushed(segment); });
    // Without an account there is nothing to add to or look at.
    bar->setEnabled(m_account != nullptr);
    updateBalance();
    return bar;
}

void QVTAccountViewController::updateCurrencyFormatter()
{
    updateBalance();
}

void QVTAccountViewController::updateBalance()
{
    if (!m_balanceField)
        return;
    if (!m_account) {
        m_balanceField->clear();
        return;
    }
    QVTAccountsPackage *package = m_account->accountsPackage();
    // A group or smart account holds no line items of its own: it shows what
    // it gathers, in the display currency, as its row in the source list
    // does, marked where it counts a missing exchange rate as one.
    if (m_account->accountRole() != 1) {
        const std::optional<QVTListedBalance> gathered = QVTListedBalance::of(package, m_account);
        m_balanceField->setText(qvtLocalizedString(QStringLiteral("Balance: %1")).arg(gathered ? gathered->text() : QString()));
        m_balanceField->setToolTip(gathered ? gathered->missingRates.note() : QString());
        return;
    }
    // The account's own currency, else the document's display currency.
    const QVTCurrency *currency = m_account->currency() ? m_account->currency() : (package ? package->displayCurrency() : nullptr);
    const Decimal balance = m_account->totalBalance();
    const QString text = currency ? currency->currencyFormatter().stringFromNumber(balance) : balance.toString();
    m_balanceField->setText(qvtLocalizedString(QStringLiteral("Balance: %1")).arg(text));
}
