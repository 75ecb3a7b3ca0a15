/*
 * Shows parsed import data for review, a tab per ImportController, and sends the window's menu
 * commands to the selected review. The show methods build a controller, open its data in it and
 * add its pane as a tab; the controller's finish, cancel and account signals then come back here
 * to close the tab or refresh the rest. The controller list and the tab widget are kept in the
 * same order, so an index into one serves for the other. Tab changes and closing both depend on
 * the selected review committing its editing, and a handful of flags tell changes made by the code
 * from those made by the person. The window is built on first use and afterwards hidden and
 * reused.
 */
#include "review/MultiViewImportController.h"

#include "review/ImportController.h"

#include "QVTImportFileSteps.h"
#include "QVTImportReviewController.h"
#include "QVTTransactionTableViewController.h"

#include "QVTAccountMenus.h"
#include "QVTResponderMenus.h"
#include "QVTTransactionTableView.h"

#include "primary/QVTAccount.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransactionType.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "support/QVTMBeep.h"
#include "primary/QVTPrimaryAccount.h"
#include "routing/QVTQIFRegisterRouting.h"

#include "QVTUserInteraction.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The import window: its chain ends with the window's controller.
class QVTImportReviewWindow : public QMainWindow, public QVTResponderWindow
{
public:
    // The responder is borrowed, not owned: it is the controller that creates this window and
    // deletes it in its destructor.
    explicit QVTImportReviewWindow(QVTResponder *responder) : m_responder(responder) {}
    QVTResponder *windowResponder() const override { return m_responder; }

protected:
    // Escape that no field or editor of the reviews takes closes the window,
    // as it closes the application's other windows.
    void keyPressEvent(QKeyEvent *event) override
    {
        // The keypad flag is masked out, so Escape counts as plain with or without it, while
        // Shift+Escape goes on to QMainWindow. close() sends a close event, so this path meets the
        // same checks in eventFilter as the close box.
        if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            close();
            return;
        }
        QMainWindow::keyPressEvent(event);
    }

private:
    QVTResponder *m_responder;
};

const QString kChangeCategory = QString::fromLatin1(kQVTChangeCategoryAction);
const QString kChangeTransactionType = QString::fromLatin1(kQVTChangeTransactionTypeAction);
const QString kChangeSecurity = QString::fromLatin1(kQVTChangeSecurityAction);
const QString kMarkAsCleared = QStringLiteral("markAsCleared:");
const QString kMarkAsUncleared = QStringLiteral("markAsUncleared:");
const QString kDefaultChangeCategory = QStringLiteral("defaultChangeCategoryAction:");
const QString kDefaultChangeTransactionType = QStringLiteral("defaultChangeTransactionTypeAction:");
const QString kDefaultChangeSecurity = QStringLiteral("defaultChangeSecurityAction:");
// File > Close in front of the import window closes that window, not the document.
const QString kPerformClose = QStringLiteral("performClose:");
// New Account… in front of the import window makes the account of the
// selected tab (the file's account it proposes).
const QString kMakeNewAccount = QStringLiteral("makeNewAccount:");

// The commands that work on highlighted pending rows. respondsToAction claims them and
// validateMenuItem ties them to a selection, so an action added here gets both; it still needs its
// own branch in performAction to do something.
const QStringList &pendingItemActions()
{
    static const QStringList actions{kChangeCategory,       kChangeTransactionType, kChangeSecurity,
                                     kMarkAsCleared,        kMarkAsUncleared,       kDefaultChangeCategory,
                                     kDefaultChangeTransactionType, kDefaultChangeSecurity};
    return actions;
}

// What a file read into: every value as text, so that two readings of one
// file compare equal whatever types their values have. The ids each
// reading makes afresh are left out.
void appendContents(const QVariant &value, QString &out)
{
    // Maps and lists recurse, with brackets and separators keeping the nesting in the text: a list
    // holding one map with payee "Shop" and a uniqueID becomes "[{payee=Shop;},]". QVariantMap
    // iterates in key order, so the order in which keys were inserted does not affect the result.
    if (value.metaType() == QMetaType::fromType<QVariantMap>()) {
        const QVariantMap map = value.toMap();
        out += QLatin1Char('{');
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            // These two ids are skipped at whatever depth they occur; if they were written out, a
            // second reading of an unchanged file would never match the first.
            if (it.key() == QLatin1String("uniqueID") || it.key() == QLatin1String("rootAccountID"))
                continue;
            out += it.key() + QLatin1Char('=');
            appendContents(it.value(), out);
            out += QLatin1Char(';');
        }
        out += QLatin1Char('}');
    } else if (value.metaType() == QMetaType::fromType<QVariantList>()) {
        out += QLatin1Char('[');
        for (const QVariant &item : value.toList()) {
            appendContents(item, out);
            out += QLatin1Char(',');
        }
        out += QLatin1Char(']');
    } else if (value.metaType() == QMetaType::fromType<mirvo::Decimal>()) {
        out += value.value<mirvo::Decimal>().toString();
    } else if (value.metaType() == QMetaType::fromType<QDateTime>()) {
        // Milliseconds are kept, so two times within the same second still count as different
        // contents.
        out += value.toDateTime().toString(Qt::ISODateWithMs);
    } else {
        out += value.toString();
    }
}

} // namespace

QString MultiViewImportController::contentsOf(const QVariantList &registers)
{
    QString out;
    appendContents(registers, out);
    return out;
}

MultiViewImportController::MultiViewImportController(QVTAccountsPackage *package, mirvo::UserDefaults *defaults,
                                                     QObject *parent)
    : QObject(parent), m_package(package), m_defaults(defaults)
{
}

MultiViewImportController::~MultiViewImportController()
{
    // The reviews' panes live in the tabs: the tabs go first, then the reviews.
    const QList<ImportController *> controllers = m_importControllers;
    // Emptied before the window is deleted, so that a tab change raised during the teardown finds
    // no review to commit: the currentChanged handler checks the previous index against this
    // list's size.
    m_importControllers.clear();
    delete m_window.data();
    // Deleted from the local copy while this object's members still exist. The reviews are also
    // its QObject children, but Qt would delete those only after the members are gone.
    qDeleteAll(controllers);
}

QWidget *MultiViewImportController::window()
{
    // Later calls return the same window, so the connections and the event filter below are set up
    // once per window.
    if (m_window)
        return m_window;
    // The window has no parent, so the destructor has to delete it. It is not set to delete itself
    // on close, so closing only hides it and the tabs left in it remain.
    auto *window = new QVTImportReviewWindow(this);
    m_window = window;
    m_window->setObjectName(QStringLiteral("MultiViewImport"));
    m_window->setWindowTitle(qvtLocalizedString(QStringLiteral("Import")));
    m_window->resize(960, 720);
    auto *content = new QWidget;
    window->setCentralWidget(content);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(6, 6, 6, 6);
    m_pages = new QStackedWidget(content);
    layout->addWidget(m_pages);
    m_tabView = new QTabWidget;
    m_tabView->setObjectName(QStringLiteral("tabView"));
    m_tabView->setDocumentMode(true);
    m_tabView->setTabsClosable(false);
    m_pages->addWidget(m_tabView);

    m_emptyPage = new QWidget;
    m_emptyPage->setObjectName(QStringLiteral("emptyPage"));
    auto *emptyLayout = new QVBoxLayout(m_emptyPage);
    emptyLayout->addStretch(1);
    m_emptyMessage = new QLabel;
    m_emptyMessage->setObjectName(QStringLiteral("emptyMessage"));
    m_emptyMessage->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(m_emptyMessage);
    m_newAccountButton = new QPushButton(qvtLocalizedString(QString::fromUtf8("New Account…")));
    m_newAccountButton->setObjectName(QStringLiteral("newAccountButton"));
    emptyLayout->addWidget(m_newAccountButton, 0, Qt::AlignHCenter);
    emptyLayout->addStretch(1);
    m_pages->addWidget(m_emptyPage);
    connect(m_newAccountButton, &QPushButton::clicked, this, &MultiViewImportController::newAccountRequested);
    refreshEmptyPage();
    // Brings the window's close, show and activate events to eventFilter, where closing can be
    // refused and the accounts are refreshed.
    m_window->installEventFilter(this);
    // Qt reports the change after the new tab is already in front, so a refusal has to switch
    // back. Going from tab 0 to tab 2 while review 0 does not commit, m_currentIndex is still 0:
    // tab 0 is selected again and m_currentIndex stays as it was. m_revertingTab keeps that second
    // change from running this check again.
    connect(m_tabView, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_revertingTab)
            return;
        const int previous = m_currentIndex;
        if (previous >= 0 && previous != index && previous < m_importControllers.size()
            && !m_importControllers.at(previous)->commitEditing()) {
            // The edit there does not commit: the person stays with it.
            m_revertingTab = true;
            m_tabView->setCurrentIndex(previous);
            m_revertingTab = false;
            return;
        }
        m_currentIndex = index;
    });
    return m_window;
}

QTabWidget *MultiViewImportController::tabView()
{
    // Called for its effect: it creates m_tabView when the window does not exist yet.
    window();
    return m_tabView;
}

ImportController *MultiViewImportController::showImportPaneForLineItems(
    const std::optional<QList<QVariantMap>> &lineItems, const std::optional<ImportLedgerBalance> &balanceInfo,
    QVTPrimaryAccount *selectedAccount)
{
    // Absent line items become an empty list, so that a review without data takes the same path as
    // a statement.
    return showImportPaneForStatement({lineItems.value_or(QList<QVariantMap>()), balanceInfo, selectedAccount, QString()});
}

ImportController *MultiViewImportController::showImportPaneForStatement(const QVTImportFileSteps::StatementReview &route)
{
    auto *controller = new ImportController(m_package, m_defaults, this);
    controller->window();
    controller->openStatementReview(route);
    // The tab is added after the review has been opened, so its first label can already use an
    // account set by the opening. openReview works the other way round and therefore sets the
    // label again at its end.
    addTabViewItemForImportController(controller);
    return controller;
}

ImportController *MultiViewImportController::showImportPaneForAccounts(const QVariantList &registers,
                                                                       QVTPrimaryAccount *selectedAccount)
{
    // Puts all the registers in one review, without the split that showImportPanesForFile may
    // make. Nothing is recorded in m_openFiles, so a repeated call opens another tab.
    return openReview({registers, QVTImportFileSteps::accountForImport(selectedAccount), QString(), 0});
}

ImportController *MultiViewImportController::openReview(const QVTQIFRegisterReview &review)
{
    auto *controller = new ImportController(m_package, m_defaults, this);
    controller->window();
    addTabViewItemForImportController(controller);
    controller->openReview(review);
    // A review opened without an account is named by the file's account it
    // holds (empty when the file names none) until one is chosen.
    m_tabView->setTabText(int(m_importControllers.indexOf(controller)), controller->tabLabel());
    return controller;
}

QList<ImportController *> MultiViewImportController::showImportPanesForFile(const QVariantList &registers,
                                                                          QVTPrimaryAccount *selectedAccount,
                                                                          const QString &fileName)
{
    // The same file imported again while its review is open: its tab comes
    // to the front, no second one piles up.
    if (!fileName.isEmpty()) {
        for (const OpenFile &open : std::as_const(m_openFiles)) {
            // Both name and contents must match: a file changed since its last import, or another
            // file of the same name, gets new reviews. The name is compared first, so the contents
            // are turned into text only for records of that name.
            if (open.fileName != fileName || open.contents != contentsOf(registers))
                continue;
            // A review may have been deleted, which leaves a null pointer, or have left the list
            // while its deleteLater is still pending. Neither can be brought to the front, so both
            // are left out.
            QList<ImportController *> still;
            for (const QPointer<ImportController> &controller : open.controllers)
                if (controller && m_importControllers.contains(controller.data()))
                    still.append(controller.data());
            if (still.isEmpty())
                continue;
            // The switch is refused if the selected review does not commit its editing; the open
            // reviews are returned all the same, and no second set is made.
            selectTab(int(m_importControllers.indexOf(still.first())));
            return still;
        }
    }
    QList<ImportController *> controllers;
    const QList<QVTQIFRegisterReview> reviews =
        QVTImportFileSteps::reviewsForRegisters(registers, selectedAccount, m_package);
    // Adding a tab also selects it, so after this loop the last review is in front; for three
    // registers that is the third, until the selectTab below goes back to the first.
    for (const QVTQIFRegisterReview &review : reviews)
        controllers.append(openReview(review));
    // The first register's review is the one in front.
    if (!controllers.isEmpty())
        selectTab(int(m_importControllers.indexOf(controllers.first())));
    // Without a file name there is nothing to recognise a later import by, so no record is kept.
    // The record holds guarded pointers and does not keep its reviews alive.
    if (!fileName.isEmpty() && !controllers.isEmpty())
        m_openFiles.append({fileName, contentsOf(registers), {controllers.cbegin(), controllers.cend()}});
    return controllers;
}

void MultiViewImportController::addTabViewItemForImportController(ImportController *controller)
{
    window();
    // Appended together with addTab below, so that tab i shows review i. Label changes,
    // currentImportController and the removal code all rely on this; the two must be added to and
    // removed from in step.
    m_importControllers.append(controller);
    const QString label = controller->selectedAccount() || controller->showsNoAccountsPage()
                              ? controller->tabLabel()
                              : qvtLocalizedString(QStringLiteral("Import"));
    QWidget *pane = controller->window();
    pane->setProperty("importController", QVariant::fromValue(static_cast<QObject *>(controller)));
    // A new tab is selected whatever the one before holds: the person asked
    // for the import.
    m_revertingTab = true;
    const int index = m_tabView->addTab(pane, label);
    // The currentChanged handler returns early while m_revertingTab is set, so it does not record
    // the new position; m_currentIndex is set by hand afterwards.
    m_tabView->setCurrentIndex(index);
    m_revertingTab = false;
    m_currentIndex = index;
    // The index is looked up when the signal arrives, not captured, because closing an earlier tab
    // moves the later ones down. A controller that has left the list gives -1 and is ignored.
    connect(controller, &ImportController::tabLabelChanged, this, [this, controller](const QString &text) {
        const int at = int(m_importControllers.indexOf(controller));
        if (at >= 0)
            m_tabView->setTabText(at, text);
    });
    connect(controller, &ImportController::importControllerDidFinishImport, this,
            &MultiViewImportController::importControllerDidFinishImport);
    // A cancelled review closes its tab as a finished one does, nothing imported.
    connect(controller, &ImportController::importControllerDidCancel, this,
            &MultiViewImportController::importControllerDidFinishImport);
    // An account one review made may be the one another review's file
    // account names.
    connect(controller, &ImportController::accountCreated, this, &MultiViewImportController::accountsDidChange);
    refreshEmptyPage();
}

ImportController *MultiViewImportController::currentImportController() const
{
    if (!m_tabView)
        return nullptr;
    // With no tab selected the index is -1, for which value() returns the null default; callers
    // must expect null.
    return m_importControllers.value(m_tabView->currentIndex(), nullptr);
}

void MultiViewImportController::setTabLabel(const ImportController *controller, const QString &label)
{
    const int index = int(m_importControllers.indexOf(const_cast<ImportController *>(controller)));
    if (index >= 0 && m_tabView)
        m_tabView->setTabText(index, label);
}

QString MultiViewImportController::tabLabelOf(const ImportController *controller) const
{
    const int index = int(m_importControllers.indexOf(const_cast<ImportController *>(controller)));
    return index >= 0 && m_tabView ? m_tabView->tabText(index) : QString();
}

bool MultiViewImportController::selectTab(int index)
{
    if (!m_tabView || index < 0 || index >= m_tabView->count())
        return false;
    // The currentChanged handler may switch back before this call returns, so success is read from
    // the index afterwards. If selectTab(2) is refused while tab 0 is in front, the index is 0
    // again and the result is false.
    m_tabView->setCurrentIndex(index);
    return m_tabView->currentIndex() == index;
}

bool MultiViewImportController::windowShouldClose()
{
    ImportController *current = currentImportController();
    // Not a mere query: it makes the selected review commit its open edit. With no review there is
    // nothing to hold the window open.
    return !current || current->commitEditing();
}

qsizetype MultiViewImportController::waitingItemCount() const
{
    qsizetype waiting = 0;
    for (const ImportController *controller : m_importControllers)
        waiting += controller->review().importTransactions().size();
    return waiting;
}

namespace {

QString waitingItemsSentence(qsizetype count)
{
    // One item has a sentence of its own; the other form takes the number, so 3 gives "3 items
    // have not been imported yet."
    return count == 1 ? qvtLocalizedString(QStringLiteral("One item has not been imported yet."))
                      : qvtLocalizedString(QStringLiteral("%1 items have not been imported yet.")).arg(count);
}

} // namespace

void MultiViewImportController::askBeforeWindowCloses()
{
    // One question at a time: closing again while it is still unanswered asks nothing new, and
    // eventFilter goes on ignoring the close.
    if (m_askingToClose || !m_window)
        return;
    m_askingToClose = true;
    // The answer may come after this controller is gone, so the callback holds a guarded pointer
    // and does nothing once that is null.
    QPointer<MultiViewImportController> self(this);
    QVTUserInteraction::current().confirmDestructive(
        qvtLocalizedString(QStringLiteral("Close the import window?")), waitingItemsSentence(waitingItemCount()),
        qvtLocalizedString(QStringLiteral("Close")), m_window, [self](bool close) {
            if (!self)
                return;
            self->m_askingToClose = false;
            if (!close || !self->m_window)
                return;
            // Set before close() is called, because the close event sent by it passes through
            // eventFilter again and would otherwise bring up the same question.
            self->m_closeConfirmed = true;
            // Answered later: the window closes now; at once: the close
            // event that asked goes on.
            if (!self->m_askingInCloseEvent)
                self->m_window->close();
        });
}

void MultiViewImportController::askBeforeDocumentCloses(QWidget *window, std::function<void(bool mayClose)> done)
{
    const qsizetype waiting = waitingItemCount();
    if (waiting == 0) {
        // Called before this method returns, so a caller must be ready for its callback to run at
        // once.
        done(true);
        return;
    }
    // The question appears over the import window while that is visible, since the waiting items
    // are there; otherwise over the window the caller gave.
    QWidget *parent = m_window && m_window->isVisible() ? m_window.data() : window;
    QVTUserInteraction::current().confirmDestructive(
        qvtLocalizedString(QStringLiteral("Close the document without importing?")), waitingItemsSentence(waiting),
        qvtLocalizedString(QStringLiteral("Close Without Importing")), parent, std::move(done));
}

bool MultiViewImportController::pendingLineItemsSelected() const
{
    ImportController *current = currentImportController();
    return current && !current->pendingTableViewController()->operationalLineItems().isEmpty();
}

namespace {

QList<QVTLineItem *> highlightedPendingRows(const ImportController *controller)
{
    // The highlighted rows, or the row right-clicked outside them.
    return controller ? controller->pendingTableViewController()->operationalLineItems() : QList<QVTLineItem *>();
}

} // namespace

void MultiViewImportController::changeCategory(QVTAccount *account)
{
    ImportController *current = currentImportController();
    if (!current)
        return;
    // The review reports through its result whether the change was taken; a false result gives one
    // beep for the whole set of rows, not one per row.
    if (!current->review().changeCategory(highlightedPendingRows(current), account))
        qvtmBeep();
}

void MultiViewImportController::changeTransactionType(QVTTransactionType *type)
{
    if (ImportController *current = currentImportController())
        current->review().changeTransactionType(highlightedPendingRows(current), type);
}

void MultiViewImportController::changeSecurity(QVTSecurity *security)
{
    ImportController *current = currentImportController();
    if (!current)
        return;
    if (!current->review().changeSecurity(highlightedPendingRows(current), security))
        qvtmBeep();
}

void MultiViewImportController::markAsCleared()
{
    // Clearing and unclearing share one review method; the flag is true here and false in
    // markAsUncleared.
    if (ImportController *current = currentImportController())
        current->review().markAsCleared(highlightedPendingRows(current), true);
}

void MultiViewImportController::markAsUncleared()
{
    if (ImportController *current = currentImportController())
        current->review().markAsCleared(highlightedPendingRows(current), false);
}

bool MultiViewImportController::validateMenuItem(const QString &action) const
{
    // Commands outside the pending-item list, such as performClose:, are valid even with no row
    // highlighted.
    return !pendingItemActions().contains(action) || pendingLineItemsSelected();
}

QVTMenuDescription MultiViewImportController::submenuForAction(const QString &action) const
{
    ImportController *current = currentImportController();
    if (!current)
        return {};
    if (action == QLatin1String("defaultChangeCategoryAction:")) {
        QList<QVTAccount *> excluded;
        // While the scratch pad has no account, the list stays empty and no account is excluded.
        if (QVTPrimaryAccount *own = current->scratchPadAccount())
            excluded.append(own);
        return QVTAccountMenus::destinationAccountsMenuForAccountsPackage(current->scratchPadAccountsPackage(),
                                                                          excluded);
    }
    if (action == QLatin1String("defaultChangeTransactionTypeAction:"))
        return QVTAccountMenus::transactionTypeMenuForAccount(current->scratchPadAccount());
    if (action == QLatin1String("defaultChangeSecurityAction:"))
        return QVTAccountMenus::securityMenuForLineItems(highlightedPendingRows(current));
    return {};
}

bool MultiViewImportController::respondsToAction(const QString &action) const
{
    return pendingItemActions().contains(action) || action == kPerformClose || action == kMakeNewAccount;
}

bool MultiViewImportController::validateAction(const QString &action, bool)
{
    return validateMenuItem(action);
}

void MultiViewImportController::updateItemForAction(const QString &action, QAction *item)
{
    if (!item || (action != kDefaultChangeCategory && action != kDefaultChangeTransactionType
                  && action != kDefaultChangeSecurity))
        return;
    // Rebuilt at every validation: the submenu lists the scratch pad of the
    // tab selected now, and its choices come back up the same chain.
    ImportController *current = currentImportController();
    // Choices in the submenu start their way up the responder chain at the pending table, or at
    // the window when there is no review or its table view has not been loaded.
    QWidget *chainStart = current && current->pendingTableViewController()->isViewLoaded()
                              ? current->pendingTableViewController()->lineItemTableView()
                              : m_window.data();
    // QAction does not own its menu, so the replaced one has to be disposed of here or they would
    // pile up with each validation. The new menu is attached first, and deleteLater keeps the old
    // one valid until control is back in the event loop.
    QMenu *old = item->menu();
    item->setMenu(QVTResponderMenus::menuFromDescription(submenuForAction(action), chainStart,
                                                         qobject_cast<QWidget *>(item->parent())));
    if (old)
        old->deleteLater();
}

void MultiViewImportController::performAction(const QString &action, QObject *sender)
{
    // The dynamic_cast gives null when the sender's represented object is absent or of another
    // type, and that null is passed on to the review as the choice.
    if (action == kChangeCategory)
        changeCategory(dynamic_cast<QVTAccount *>(QVTResponderMenus::representedObject(sender)));
    else if (action == kChangeTransactionType)
        changeTransactionType(dynamic_cast<QVTTransactionType *>(QVTResponderMenus::representedObject(sender)));
    else if (action == kChangeSecurity)
        changeSecurity(dynamic_cast<QVTSecurity *>(QVTResponderMenus::representedObject(sender)));
    else if (action == kMarkAsCleared)
        markAsCleared();
    else if (action == kMarkAsUncleared)
        markAsUncleared();
    else if (action == kPerformClose && m_window)
        m_window->close(); // asks windowShouldClose through the close event
    else if (action == kMakeNewAccount) {
        // With a review open its own sheet is shown; without one the request leaves as a signal,
        // the same one the empty page's button sends.
        if (ImportController *current = currentImportController())
            current->showNewAccountSheet();
        else
            emit newAccountRequested();
    }
    // The default actions only carry their submenus.
}

void MultiViewImportController::importControllerDidFinishImport(ImportController *controller)
{
    // The file records are cleaned up even if the review is no longer in the list. A record goes
    // once none of its reviews is left, so importing that file again opens new tabs; with one of
    // two reviews finished, the record stays for the other.
    for (OpenFile &open : m_openFiles)
        open.controllers.removeAll(controller);
    m_openFiles.removeIf([](const OpenFile &open) {
        return std::none_of(open.controllers.cbegin(), open.controllers.cend(),
                            [](const QPointer<ImportController> &controller) { return !controller.isNull(); });
    });
    const int index = int(m_importControllers.indexOf(controller));
    // A second notice for the same review ends here, since the first has taken it off the list.
    if (index < 0 || !m_tabView)
        return;
    // List and tab lose the same index. Meanwhile the handler is held off, as it would judge the
    // old m_currentIndex against the shortened list. With tabs A, B, C and C selected, finishing B
    // moves C from 2 to 1, which is why m_currentIndex is read again below.
    m_importControllers.removeAt(index);
    m_revertingTab = true;
    QWidget *pane = m_tabView->widget(index);
    // removeTab only takes the page out of the tab widget and does not delete it, so the pane is
    // disposed of separately.
    m_tabView->removeTab(index);
    m_revertingTab = false;
    m_currentIndex = m_tabView->currentIndex();
    tabViewDidChangeNumberOfTabViewItems();
    // The review posted from inside its import: it goes once that is over.
    pane->deleteLater();
    controller->deleteLater();
    refreshEmptyPage();
    if (m_importControllers.isEmpty())
        m_window->hide();
}

void MultiViewImportController::dropReviewsWithoutAccount()
{
    // Goes from the last to the first, so that removing one entry does not shift those still to be
    // visited.
    for (qsizetype i = m_importControllers.size() - 1; i >= 0; --i) {
        ImportController *controller = m_importControllers.at(i);
        if (controller->selectedAccount())
            continue;
        m_importControllers.removeAt(i);
        m_revertingTab = true;
        if (QWidget *pane = controller->pane()) {
            // The tab is found through its pane; if the pane is no longer in the tab widget,
            // indexOf gives -1 and removeTab does nothing.
            m_tabView->removeTab(m_tabView->indexOf(pane));
            pane->deleteLater();
        }
        m_revertingTab = false;
        controller->deleteLater();
    }
    m_currentIndex = m_tabView->currentIndex();
    refreshEmptyPage();
}

void MultiViewImportController::accountsDidChange()
{
    // Works on a copy, because setting an account or refreshing a review can emit signals, and a
    // handler that changed m_importControllers would upset the loop.
    const QList<ImportController *> controllers = m_importControllers;
    for (ImportController *controller : controllers) {
        // A review still waiting takes the document's account of its file
        // account's name once there is one.
        if (!controller->selectedAccount())
            if (QVTPrimaryAccount *named =
                    QVTQIFRegisterRouting::sourceAccountNamed(m_package, controller->review().fileAccountName()))
                controller->setSelectedAccount(named);
        controller->accountsDidChange();
    }
    refreshEmptyPage();
}

bool MultiViewImportController::showsEmptyPage() const
{
    return m_pages && m_pages->currentWidget() == m_emptyPage;
}

void MultiViewImportController::refreshEmptyPage()
{
    // accountsDidChange can be called before the window is built, when there are no pages to fill
    // yet; window() calls this again once there are.
    if (!m_pages)
        return;
    // No package counts as no accounts, so the page then offers the New Account button too.
    const bool hasAccounts = m_package && !m_package->orderedActiveSourceAccounts().isEmpty();
    m_emptyMessage->setText(hasAccounts
                                ? qvtLocalizedString(QString::fromUtf8("No import to review. Choose File > Import… to bring in a file."))
                                : qvtLocalizedString(QStringLiteral("Create an account to import into.")));
    m_newAccountButton->setVisible(!hasAccounts);
    m_pages->setCurrentWidget(m_importControllers.isEmpty() ? m_emptyPage : static_cast<QWidget *>(m_tabView));
}

void MultiViewImportController::tabViewDidChangeNumberOfTabViewItems()
{
    // A review whose tab went some other way goes with it.
    for (qsizetype i = m_importControllers.size() - 1; i >= 0; --i) {
        ImportController *controller = m_importControllers.at(i);
        // Here the pane is what counts: a review without one, or whose pane the tab widget no
        // longer holds, is dropped from the list so that the indexes match again.
        if (!controller->pane() || m_tabView->indexOf(controller->pane()) < 0) {
            m_importControllers.removeAt(i);
            controller->deleteLater();
        }
    }
}

bool MultiViewImportController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Close) {
        // Closing ends no review that has an account: those tabs are there
        // again next time.
        if (!windowShouldClose()) {
            // Returning true keeps the event from the window, and ignoring it tells Qt that the
            // close was refused; both are needed for the window to stay open.
            event->ignore();
            return true;
        }
        if (!m_closeConfirmed && waitingItemCount() > 0) {
            // Tells the callback that it is running inside this close event. An immediate yes then
            // only sets m_closeConfirmed and the event goes on below; after a no, or with no
            // answer yet, the flag is still false and the close is ignored. A later yes calls
            // close() afresh.
            m_askingInCloseEvent = true;
            askBeforeWindowCloses();
            m_askingInCloseEvent = false;
            if (!m_closeConfirmed) {
                event->ignore();
                return true;
            }
        }
        // The answer holds for this close only; when the window is shown again and closed with
        // items waiting, the question comes back.
        m_closeConfirmed = false;
        dropReviewsWithoutAccount();
    }
    // Accounts may have been added while the window was hidden or behind another, so the reviews
    // and the empty page are brought up to date before the person works in it.
    if (watched == m_window && (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate))
        accountsDidChange();
    // The base filter returns false, so the window still handles the event itself; after a
    // permitted close, that is what hides it.
    return QObject::eventFilter(watched, event);
}
