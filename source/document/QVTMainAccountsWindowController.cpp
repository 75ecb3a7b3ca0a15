#include "QVTMainAccountsWindowController.h"

#include "AccountsDocument.h"
#include "QVTAccountsViewControllerBase.h"
#include "QVTProgressDisplay.h"
#include "QVTUserInteraction.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"
#include "splitview/MainDocumentSplitView.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"
#include "store/PersistentStoreCoordinator.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace mirvo;

namespace {

QVTMainAccountsWindowController::WindowDecorator &windowDecorator()
{
    static QVTMainAccountsWindowController::WindowDecorator decorator;
    return decorator;
}

constexpr int kAccountRole = Qt::UserRole + 1;

} // namespace

// --- window --------------------------------------------------------------------

QVTMainAccountsWindow::QVTMainAccountsWindow(QVTMainAccountsWindowController *controller) : m_controller(controller)
{
    setObjectName(QStringLiteral("QVTMainAccountsWindow"));
    setAttribute(Qt::WA_DeleteOnClose, false);
}

QVTResponder *QVTMainAccountsWindow::windowResponder() const
{
    return m_controller.data();
}

void QVTMainAccountsWindow::closeEvent(QCloseEvent *event)
{
    // The controller decides; it closes the window itself once the document agreed.
    if (!m_controller || m_controller->closingWindow()) {
        event->accept();
        return;
    }
    event->ignore();
    QPointer<QVTMainAccountsWindowController> controller = m_controller;
    QTimer::singleShot(0, controller, [controller] {
        if (controller)
            controller->performClose();
    });
}

void QVTMainAccountsWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    if (m_controller)
        m_controller->windowDidMoveOrResize();
}

void QVTMainAccountsWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (m_controller)
        m_controller->windowDidMoveOrResize();
}

// --- controller ----------------------------------------------------------------

void QVTMainAccountsWindowController::setWindowDecorator(WindowDecorator decorator)
{
    windowDecorator() = std::move(decorator);
}

QVTMainAccountsWindowController::QVTMainAccountsWindowController(QObject *parent) : QVTWindowController(parent)
{
    setShouldCloseDocument(true);
}

QVTMainAccountsWindowController::~QVTMainAccountsWindowController()
{
    if (m_currentViewController)
        m_currentViewController->releaseViews();
}

QVTMainWindowSettings::Pointer QVTMainAccountsWindowController::settings() const
{
    // A detached window (waiting for a password) keeps nothing: the
    // document must not be written before it is opened.
    return m_package ? qvtMainWindowSettings(m_package.get()) : nullptr;
}

QWidget *QVTMainAccountsWindowController::loadWindow()
{
    m_loading = true;
    auto *window = new QVTMainAccountsWindow(this);
    m_window = window;
    window->resize(960, 620);

    m_splitView = new MainDocumentSplitView(Qt::Horizontal, window);
    m_splitView->setObjectName(QStringLiteral("splitView"));
    m_sourceListSplitView = new QSplitter(Qt::Vertical, m_splitView);
    m_sourceListSplitView->setObjectName(QStringLiteral("sourceListSplitView"));
    m_sourceListSplitView->setHandleWidth(1);
    m_sourceList = new QTreeWidget(m_sourceListSplitView);
    m_sourceList->setObjectName(QStringLiteral("sourceList"));
    m_sourceList->setHeaderHidden(true);
    m_sourceList->setRootIsDecorated(false);
    m_sourceList->setFrameShape(QFrame::NoFrame);
    QPalette sourcePalette = m_sourceList->palette();
    sourcePalette.setColor(QPalette::Base, QColor(0xe8, 0xec, 0xf1));
    m_sourceList->setPalette(sourcePalette);
    m_auxiliaryView = new QWidget(m_sourceListSplitView);
    m_auxiliaryView->setObjectName(QStringLiteral("auxiliaryView"));
    m_auxiliaryView->setAutoFillBackground(true);
    m_auxiliaryView->setFixedHeight(kAuxiliaryViewHeight);
    m_sourceListSplitView->setCollapsible(0, false);

    auto *content = new QWidget(m_splitView);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    m_mainView = new QWidget(content);
    m_mainView->setObjectName(QStringLiteral("mainView"));
    m_mainView->setAutoFillBackground(true);
    QPalette contentPalette = m_mainView->palette();
    contentPalette.setColor(QPalette::Window, Qt::white);
    m_mainView->setPalette(contentPalette);
    new QVBoxLayout(m_mainView);
    m_mainView->layout()->setContentsMargins(0, 0, 0, 0);
    m_mainButtonBarView = new QWidget(content);
    m_mainButtonBarView->setObjectName(QStringLiteral("mainButtonBarView"));
    new QVBoxLayout(m_mainButtonBarView);
    m_mainButtonBarView->layout()->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(m_mainView, 1);
    contentLayout->addWidget(m_mainButtonBarView);
    m_splitView->setStretchFactor(0, 0);
    m_splitView->setStretchFactor(1, 1);
    m_splitView->setCollapsible(0, false);
    m_splitView->setCollapsible(1, false);
    m_splitView->setConstrainHook([this](int position, int) {
        const int third = int(m_splitView->width() * 0.33);
        return std::max(kMinimumSourceListWidth, std::min(position, std::max(third, kMinimumSourceListWidth)));
    });
    m_splitView->setSizes({kMinimumSourceListWidth + 20, 960 - kMinimumSourceListWidth - 20});
    window->setCentralWidget(m_splitView);

    auto *toolbar = window->addToolBar(qvtLocalizedString(QStringLiteral("Toolbar")));
    toolbar->setObjectName(QStringLiteral("mainToolbar"));
    toolbar->setMovable(false);
    auto *spacer = new QWidget(toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);
    m_searchField = new QLineEdit(toolbar);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setPlaceholderText(qvtLocalizedString(QStringLiteral("Search")));
    m_searchField->setMaximumWidth(200);
    m_searchField->setEnabled(false); // no content view answers search yet
    toolbar->addWidget(m_searchField);

    m_progressDisplay = new QVTProgressDisplay(window);
    m_progressDisplay->setObjectName(QStringLiteral("progressDisplay"));
    window->statusBar()->addPermanentWidget(m_progressDisplay, 1);
    window->statusBar()->setSizeGripEnabled(false);

    if (windowDecorator())
        windowDecorator()(window, this);

    connect(m_sourceList, &QTreeWidget::itemSelectionChanged, this,
            &QVTMainAccountsWindowController::sourceListSelectionChanged);
    connect(m_splitView, &QSplitter::splitterMoved, this, &QVTMainAccountsWindowController::mainSplitViewDidResize);

    // The stored frame, divider and pane, where there are any.
    if (const auto stored = settings()) {
        if (!stored->windowFrame().isEmpty())
            window->setGeometry(stored->windowFrame().toRect());
        if (stored->dividerPosition() > 0) {
            const int position = int(stored->dividerPosition());
            m_splitView->setSizes({position, std::max(1, window->width() - position)});
        }
        m_auxiliaryViewVisible = stored->showAuxiliaryView();
    }
    m_auxiliaryView->setVisible(m_auxiliaryViewVisible);
    reloadSourceList();
    if (!m_currentViewController)
        setCurrentViewController(std::make_unique<QVTAccountViewController>());
    updateWindowTitle();
    m_loading = false;
    return window;
}

void QVTMainAccountsWindowController::setAccountsPackage(const std::shared_ptr<QVTAccountsPackage> &package)
{
    if (m_package == package)
        return;
    m_package = package;
    if (!m_window)
        return;
    if (m_currentViewController)
        m_currentViewController->setAccountsPackage(package);
    reloadSourceList();
    if (!package)
        setCurrentViewController(std::make_unique<QVTAccountViewController>());
    updateWindowTitle();
}

QVTProgressDisplay *QVTMainAccountsWindowController::progressDisplay()
{
    window();
    return m_progressDisplay;
}

void QVTMainAccountsWindowController::reloadSourceList()
{
    if (!m_sourceList)
        return;
    m_reloading = true;
    m_sourceList->clear();
    if (m_package && m_package->managedObjectContext()
        && m_package->managedObjectContext()->persistentStoreCoordinator()->hasStore()) {
        auto *heading = new QTreeWidgetItem(m_sourceList, {qvtLocalizedString(QStringLiteral("ACCOUNTS"))});
        heading->setFlags(Qt::ItemIsEnabled);
        QFont bold = heading->font(0);
        bold.setBold(true);
        bold.setPointSizeF(bold.pointSizeF() * 0.85);
        heading->setFont(0, bold);
        heading->setForeground(0, QColor(0x5a, 0x64, 0x70));
        Error error;
        FetchRequest request(QStringLiteral("PrimaryAccount"), {}, {SortDescriptor{QStringLiteral("name"), true}});
        for (ManagedObject *object : m_package->managedObjectContext()->executeFetchRequest(request, &error)) {
            auto *account = dynamic_cast<QVTPrimaryAccount *>(object);
            if (!account || account->isHidden())
                continue;
            auto *item = new QTreeWidgetItem(heading, {account->name()});
            item->setData(0, kAccountRole, QVariant::fromValue(static_cast<void *>(account)));
        }
        m_sourceList->expandAll();
    }
    m_reloading = false;
}

void QVTMainAccountsWindowController::sourceListSelectionChanged()
{
    if (m_reloading)
        return;
    auto *account = selectedAccount();
    auto controller = std::make_unique<QVTAccountViewController>(account);
    controller->setAccountsPackage(m_package);
    setCurrentViewController(std::move(controller));
}

QVTPrimaryAccount *QVTMainAccountsWindowController::selectedAccount() const
{
    if (!m_sourceList)
        return nullptr;
    const QList<QTreeWidgetItem *> selected = m_sourceList->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    return static_cast<QVTPrimaryAccount *>(selected.constFirst()->data(0, kAccountRole).value<void *>());
}

void QVTMainAccountsWindowController::selectPrimaryAccount(QVTPrimaryAccount *account)
{
    window();
    if (!account) {
        m_sourceList->clearSelection();
        return;
    }
    for (QTreeWidgetItemIterator it(m_sourceList); *it; ++it) {
        if ((*it)->data(0, kAccountRole).value<void *>() == account) {
            m_sourceList->setCurrentItem(*it);
            return;
        }
    }
}

void QVTMainAccountsWindowController::selectReport(std::nullptr_t)
{
    // Reports join the source list with the report views; clearing the
    // report selection has nothing to clear yet.
}

void QVTMainAccountsWindowController::setCurrentViewController(std::unique_ptr<QVTAccountsViewControllerBase> controller)
{
    if (controller && controller.get() == m_currentViewController.get())
        return;
    if (m_currentViewController) {
        saveViewControllerState(m_currentViewController.get());
        m_currentViewController->releaseViews();
        m_currentViewController.reset();
    }
    if (!controller || !m_mainView)
        return;
    m_currentViewController = std::move(controller);
    QWidget *view = m_currentViewController->view();
    view->setParent(m_mainView);
    m_mainView->layout()->addWidget(view);
    QWidget *bar = m_currentViewController->buttonBarView();
    bar->setParent(m_mainButtonBarView);
    m_mainButtonBarView->layout()->addWidget(bar);
    view->show();
    bar->show();
    restoreViewControllerState(m_currentViewController.get());
    updateWindowTitle();
    emit selectionChanged();
}

void QVTMainAccountsWindowController::saveViewControllerState(QVTAccountsViewControllerBase *controller)
{
    const auto stored = settings();
    const QString id = controller->viewControllerContentId();
    if (!stored || id.isEmpty())
        return;
    const QByteArray state = controller->saveViewState();
    if (state.isEmpty())
        stored->accountsViewControllerSettings().remove(id);
    else
        stored->accountsViewControllerSettings().insert(id, state);
    m_package->markSettingsDirty();
}

void QVTMainAccountsWindowController::restoreViewControllerState(QVTAccountsViewControllerBase *controller)
{
    const auto stored = settings();
    const QString id = controller->viewControllerContentId();
    if (!stored || id.isEmpty())
        return;
    controller->loadViewState(stored->accountsViewControllerSettings().value(id).toByteArray());
}

bool QVTMainAccountsWindowController::commitEditing()
{
    // The source list never holds an edit of its own yet; the content may.
    return !m_currentViewController || m_currentViewController->commitEditing();
}

void QVTMainAccountsWindowController::discardEditing()
{
    if (m_currentViewController)
        m_currentViewController->discardEditing();
}

void QVTMainAccountsWindowController::setAuxiliaryViewVisible(bool visible)
{
    window();
    m_auxiliaryView->setVisible(visible);
    m_auxiliaryViewVisible = visible;
    if (const auto stored = settings(); stored && stored->showAuxiliaryView() != visible) {
        stored->setShowAuxiliaryView(visible);
        m_package->markSettingsDirty();
    }
}

void QVTMainAccountsWindowController::windowDidMoveOrResize()
{
    if (m_loading || !m_window)
        return;
    const auto stored = settings();
    if (!stored)
        return;
    const QRectF frame = m_window->geometry();
    if (stored->windowFrame() != frame) {
        stored->setWindowFrame(frame);
        m_package->markSettingsDirty();
    }
}

void QVTMainAccountsWindowController::mainSplitViewDidResize()
{
    const auto stored = settings();
    if (!stored || m_loading)
        return;
    const QList<int> sizes = m_splitView->sizes();
    if (sizes.isEmpty())
        return;
    stored->setDividerPosition(sizes.constFirst());
    m_package->markSettingsDirty();
}

void QVTMainAccountsWindowController::windowWillClose()
{
    if (m_currentViewController)
        saveViewControllerState(m_currentViewController.get());
    if (m_package && m_package->managedObjectContext()->persistentStoreCoordinator()->hasStore()) {
        Error ignored;
        m_package->save(&ignored);
    }
}

void QVTMainAccountsWindowController::updateWindowTitle()
{
    if (!m_window)
        return;
    const QString name = m_delegate ? m_delegate->displayName() : QString();
    m_window->setWindowTitle(name.isEmpty() ? qvtLocalizedString(QStringLiteral("Mirvo")) : name);
    if (m_delegate)
        m_window->setWindowFilePath(m_delegate->fileURL());
}

// --- commands ------------------------------------------------------------------

bool QVTMainAccountsWindowController::respondsToAction(const QString &action) const
{
    return action == QStringLiteral("toggleAuxiliaryViewVisible:") || action == QStringLiteral("changePassword:")
        || QVTWindowController::respondsToAction(action);
}

bool QVTMainAccountsWindowController::validateAction(const QString &action, bool)
{
    if (action == QStringLiteral("changePassword:"))
        return m_package && m_package->managedObjectContext()->persistentStoreCoordinator()->hasStore();
    return true;
}

void QVTMainAccountsWindowController::performAction(const QString &action, QObject *sender)
{
    if (action == QStringLiteral("toggleAuxiliaryViewVisible:"))
        setAuxiliaryViewVisible(!m_auxiliaryViewVisible);
    else if (action == QStringLiteral("changePassword:"))
        changePassword();
    else
        QVTWindowController::performAction(action, sender);
}

bool QVTMainAccountsWindowController::enterPasswordWindowControllerIsPasswordValid(QVTEnterPasswordWindowController *,
                                                                                   const QString &password)
{
    return m_package && m_package->validPassword(password);
}

void QVTMainAccountsWindowController::changePassword()
{
    if (!m_package)
        return;
    if (!m_package->hasPassword()) {
        showSetPasswordDialog();
        return;
    }
    auto *sheet = new QVTEnterPasswordWindowController(window());
    QPointer<QVTMainAccountsWindowController> self(this);
    sheet->beginSheetModalForWindow(window(), this, [self](QVTEnterPasswordWindowController *s, bool success) {
        s->deleteLater();
        if (success && self)
            QTimer::singleShot(0, self, [self] {
                if (self)
                    self->showSetPasswordDialog();
            });
    });
}

void QVTMainAccountsWindowController::showSetPasswordDialog()
{
    if (!m_package)
        return;
    auto *sheet = new QVTSetPasswordWindowController(window());
    sheet->setTurnOffPasswordEnabled(m_package->hasPassword());
    QPointer<QVTMainAccountsWindowController> self(this);
    sheet->beginSheetModalForWindow(window(), [self](QVTSetPasswordWindowController *s, bool done,
                                                     const std::optional<QString> &password) {
        s->deleteLater();
        if (!done || !self || !self->m_package)
            return;
        Error error;
        if (!self->m_package->setPassword(password, &error) || !self->m_package->save(&error))
            QVTUserInteraction::current().presentError(error, self->window());
    });
}
