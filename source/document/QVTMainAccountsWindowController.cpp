#include "QVTMainAccountsWindowController.h"

#include "localization/QVTInterfaceLocalizer.h" // -- interface localisation

#include "MarginController.h" // page margins

#include "AccountsDocument.h"
#include "QVTAccountsViewControllerBase.h"
#include "QVTPrintOperation.h"
#include "QVTProgressDisplay.h"
#include "QVTUserInteraction.h"
#include "QVTChildAccountWindowController.h"
#include "QVTDocumentFeatures.h"
#include "views/GradientSelectionOutlineView.h"
#include "windows/QVTScreenFit.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTGroupAccount.h"
#include "QVTLoanDetails.h"
#include "primary/QVTWebsiteInfoPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTSmartAccount.h"
#include "primary/QVTTransaction.h"
#include "budgets/QVTBudget.h"
#include "reports/QVTReport.h"
#include "splitview/MainDocumentSplitView.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"
#include "store/PersistentStoreCoordinator.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTreeView>
#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QScreen>
#include <QStandardPaths>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace mirvo;

namespace {

QVTMainAccountsWindowController::WindowDecorator &windowDecorator()
{
    static QVTMainAccountsWindowController::WindowDecorator decorator;
    return decorator;
}

// The pane snaps when its divider is let go this close to where it was.
constexpr int kAuxiliarySnapDistance = 30;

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

QList<QWidget *> QVTMainAccountsWindow::toolbarKeyViews() const
{
    QList<QWidget *> stops;
    if (const auto *toolbar = findChild<QToolBar *>(QStringLiteral("mainToolbar")); toolbar && toolbar->isVisible())
        for (QWidget *control : toolbar->findChildren<QWidget *>())
            if ((control->focusPolicy() & Qt::TabFocus) && control->isVisible() && control->isEnabled()
                && !control->focusProxy())
                stops.append(control);
    // As they stand, left to right.
    std::sort(stops.begin(), stops.end(), [](const QWidget *a, const QWidget *b) {
        return a->mapTo(a->window(), QPoint()).x() < b->mapTo(b->window(), QPoint()).x();
    });
    return stops;
}

QWidget *QVTMainAccountsWindow::lastKeyViewBefore(QWidget *list) const
{
    // Where Tab comes to the source list from: the focus chain read
    // backwards, the toolbar's stops left out (Tab leads from there into it).
    const QWidget *toolbar = findChild<QToolBar *>(QStringLiteral("mainToolbar"));
    for (QWidget *w = list->previousInFocusChain(); w && w != list; w = w->previousInFocusChain()) {
        const bool stops = (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isVisible() && w->isEnabled();
        if (stops && w->window() == this && !list->isAncestorOf(w) && !(toolbar && toolbar->isAncestorOf(w)))
            return w;
    }
    return list;
}

bool QVTMainAccountsWindow::focusNextPrevChild(bool next)
{
    // One Tab from the source list reaches the content, whatever was made
    // in between; Shift+Tab from there goes back. The round ends in the
    // toolbar, left to right, and begins again at the source list; Shift+Tab
    // walks the same round backwards.
    if (m_controller && m_controller->sourceList()) {
        QWidget *focus = QApplication::focusWidget();
        QTreeView *list = m_controller->sourceList();
        const QList<QWidget *> toolbar = toolbarKeyViews();
        const bool inList = focus && (focus == list || list->isAncestorOf(focus));
        if (const qsizetype at = toolbar.indexOf(focus); at >= 0) {
            if (next && at + 1 < toolbar.size())
                toolbar.at(at + 1)->setFocus(Qt::TabFocusReason);
            else if (next)
                list->setFocus(Qt::TabFocusReason);
            else if (at > 0)
                toolbar.at(at - 1)->setFocus(Qt::BacktabFocusReason);
            else
                lastKeyViewBefore(list)->setFocus(Qt::BacktabFocusReason);
            return true;
        }
        if (next && inList && m_controller->focusContent())
            return true;
        if (!next && inList && !toolbar.isEmpty()) {
            toolbar.last()->setFocus(Qt::BacktabFocusReason);
            return true;
        }
        if (!next && focus && focus == m_controller->contentKeyView()) {
            list->setFocus(Qt::BacktabFocusReason);
            return true;
        }
        const bool moved = QMainWindow::focusNextPrevChild(next);
        QWidget *now = QApplication::focusWidget();
        if (moved && next && !toolbar.isEmpty() && now && (now == list || list->isAncestorOf(now)))
            toolbar.first()->setFocus(Qt::TabFocusReason);
        return moved;
    }
    return QMainWindow::focusNextPrevChild(next);
}

QVTResponder *QVTMainAccountsWindow::contentResponder() const
{
    const QVTAccountsViewControllerBase *content = m_controller ? m_controller->currentViewController() : nullptr;
    return content ? content->responder() : nullptr;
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

void QVTMainAccountsWindowController::decorateWindow(QMainWindow *window)
{
    if (window && windowDecorator())
        windowDecorator()(window, nullptr);
}

QVTMainAccountsWindowController::QVTMainAccountsWindowController(QObject *parent)
    : QVTWindowController(parent), m_printInfo(qvtDefaultPrintInfo())
{
    setShouldCloseDocument(true);
}

QVTMainAccountsWindowController::~QVTMainAccountsWindowController()
{
    if (m_auxiliaryPane)
        m_auxiliaryPane->setAccountsPackage(nullptr);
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
    // The left column: the source list over its pane, then the bar with "+".
    auto *sourceColumn = new QWidget(m_splitView);
    sourceColumn->setObjectName(QStringLiteral("sourceListColumn"));
    auto *sourceColumnLayout = new QVBoxLayout(sourceColumn);
    sourceColumnLayout->setContentsMargins(0, 0, 0, 0);
    sourceColumnLayout->setSpacing(0);
    auto *sourceListSplitView = new MainDocumentSplitView(Qt::Vertical, sourceColumn);
    sourceColumnLayout->addWidget(sourceListSplitView, 1);
    auto *sourceListButtonBar = new QWidget(sourceColumn);
    sourceListButtonBar->setObjectName(QStringLiteral("sourceListButtonBarView"));
    auto *buttonBarLayout = new QHBoxLayout(sourceListButtonBar);
    buttonBarLayout->setContentsMargins(4, 2, 4, 2);
    m_addButton = new QToolButton(sourceListButtonBar);
    m_addButton->setObjectName(QStringLiteral("addButton"));
    m_addButton->setText(QStringLiteral("+"));
    m_addButton->setIcon(QIcon::fromTheme(QStringLiteral("list-add")));
    m_addButton->setToolButtonStyle(m_addButton->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    m_addButton->setToolTip(qvtLocalizedString(QStringLiteral("Add")));
    m_addButton->setPopupMode(QToolButton::InstantPopup);
    m_addButton->setAutoRaise(true);
    m_addPopUpMenu = new QMenu(m_addButton);
    m_addPopUpMenu->setObjectName(QStringLiteral("addPopUpMenu"));
    m_addButton->setMenu(m_addPopUpMenu);
    buttonBarLayout->addWidget(m_addButton);
    buttonBarLayout->addStretch(1);
    sourceColumnLayout->addWidget(sourceListButtonBar);
    m_sourceListSplitView = sourceListSplitView;
    m_sourceListSplitView->setObjectName(QStringLiteral("sourceListSplitView"));
    m_sourceListSplitView->setHandleWidth(1);
    if (const auto &makeSourceList = QVTDocumentFeatures::shared().sourceList)
        m_sourceListController = makeSourceList(m_sourceListSplitView, this);
    else
        new QWidget(m_sourceListSplitView); // the list's place, so the pane stays below
    m_auxiliaryView = new QWidget(m_sourceListSplitView);
    m_auxiliaryView->setObjectName(QStringLiteral("auxiliaryView"));
    m_auxiliaryView->setAutoFillBackground(true);
    m_auxiliaryView->setMaximumHeight(kAuxiliaryViewHeight);
    if (const auto &makePane = QVTDocumentFeatures::shared().auxiliaryPane) {
        m_auxiliaryPane = makePane(this);
        // The divider decides the pane's height, down to nothing; its content is clipped.
        m_auxiliaryView->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
        auto *paneLayout = new QVBoxLayout(m_auxiliaryView);
        paneLayout->setSizeConstraint(QLayout::SetNoConstraint);
        paneLayout->setContentsMargins(0, 0, 0, 0);
        paneLayout->addWidget(m_auxiliaryPane->view());
        m_auxiliaryPane->setAccountsPackage(m_package);
    }
    m_sourceListSplitView->setCollapsible(0, false);
    m_sourceListSplitView->setCollapsible(1, true);
    m_sourceListSplitView->setStretchFactor(0, 1);
    m_sourceListSplitView->setStretchFactor(1, 0);
    // The pane is never taller than 220; a drag ends shown at 220 or hidden.
    sourceListSplitView->setConstrainHook([this](int position, int) {
        const int height = m_sourceListSplitView->height();
        const int thickness = MainDocumentSplitView::dividerThickness();
        return std::clamp(position, height - kAuxiliaryViewHeight - thickness, height - thickness);
    });
    sourceListSplitView->setSnapHook([this](int position, int) {
        const int height = m_sourceListSplitView->height();
        const int thickness = MainDocumentSplitView::dividerThickness();
        const int shownAt = height - kAuxiliaryViewHeight - thickness;
        const int hiddenAt = height - thickness;
        const bool show = m_auxiliaryViewVisible ? position < shownAt + kAuxiliarySnapDistance
                                                 : position < hiddenAt - kAuxiliarySnapDistance;
        QTimer::singleShot(0, this, [this, show] { setAuxiliaryViewVisible(show); });
        return show ? shownAt : hiddenAt;
    });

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
    m_searchField->setEnabled(false);
    m_searchField->setClearButtonEnabled(true);
    toolbar->addWidget(m_searchField);
    connect(m_searchField, &QLineEdit::textEdited, this, &QVTMainAccountsWindowController::setSearchString);

    m_progressDisplay = new QVTProgressDisplay(window);
    m_progressDisplay->setObjectName(QStringLiteral("progressDisplay"));
    window->statusBar()->addPermanentWidget(m_progressDisplay, 1);
    window->statusBar()->setSizeGripEnabled(false);

    if (windowDecorator())
        windowDecorator()(window, this);

    connect(m_splitView, &QSplitter::splitterMoved, this, &QVTMainAccountsWindowController::mainSplitViewDidResize);

    // Before the source list and the content view show the document.
    QVTInterfaceLocalizer::localizeInterface(window); // -- interface localisation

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
    window->layout()->activate();
    applyAuxiliaryViewVisible(m_auxiliaryViewVisible);
    reloadSourceList();
    if (!m_currentViewController)
        setCurrentViewController(QVTDocumentFeatures::shared().makeAccountContentViewController(nullptr));
    updateWindowTitle();
    // Where the first content takes no keys, a person starts in the source
    // list and moves in it with the arrows; the "+" below it comes first in
    // the chain only because it was made first.
    const QWidget *keys = window->focusWidget();
    if (QTreeView *list = sourceList(); list && !(keys && m_mainView->isAncestorOf(keys)))
        list->setFocus(Qt::OtherFocusReason);
    // A frame kept from a larger screen, or a new window larger than this
    // one, opens whole on the screen it is on.
    QVTScreenFit::keepWholeOnScreen(window);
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
    if (m_auxiliaryPane)
        m_auxiliaryPane->setAccountsPackage(package);
    if (m_currentViewController)
        m_currentViewController->setAccountsPackage(package);
    reloadSourceList();
    if (!package || !m_currentViewController)
        setCurrentViewController(QVTDocumentFeatures::shared().makeAccountContentViewController(nullptr));
    updateWindowTitle();
}

QVTProgressDisplay *QVTMainAccountsWindowController::progressDisplay()
{
    window();
    return m_progressDisplay;
}

void QVTMainAccountsWindowController::reloadSourceList()
{
    if (!m_sourceListController)
        return;
    // A document still waiting for its password shows an empty list.
    const bool loaded = m_package && m_package->managedObjectContext()
                        && m_package->managedObjectContext()->persistentStoreCoordinator()->hasStore();
    if (loaded && m_sourceListController->accountsPackage() == m_package.get())
        m_sourceListController->reloadViewData();
    else
        m_sourceListController->setAccountsPackage(loaded ? m_package : nullptr);
}

QTreeView *QVTMainAccountsWindowController::sourceList() const
{
    return m_sourceListController ? m_sourceListController->accountSelectionListView() : nullptr;
}

QVTPrimaryAccount *QVTMainAccountsWindowController::selectedAccount() const
{
    return m_sourceListController ? m_sourceListController->selectedAccount() : nullptr;
}

void QVTMainAccountsWindowController::selectPrimaryAccount(QVTPrimaryAccount *account)
{
    window();
    if (m_sourceListController)
        m_sourceListController->selectPrimaryAccount(account);
}

void QVTMainAccountsWindowController::selectReport(std::nullptr_t)
{
    // The reports show, and the source list keeps whatever row it has chosen.
    window();
    if (m_sourceListController)
        m_sourceListController->selectReport(QString());
}

void QVTMainAccountsWindowController::selectReport(QVTReport *report)
{
    if (!report)
        return;
    window();
    if (m_sourceListController)
        m_sourceListController->selectReport(report->uniqueID());
}

void QVTMainAccountsWindowController::selectBudget(QVTBudget *budget)
{
    if (!budget)
        return;
    window();
    if (m_sourceListController)
        m_sourceListController->selectBudget(budget->uniqueID());
}

bool QVTMainAccountsWindowController::sourceListWillChangeSelection()
{
    return !m_currentViewController || m_currentViewController->commitEditing();
}

void QVTMainAccountsWindowController::sourceListDidSelectItem(QVTSourceListItem *item, bool showInChildWindow)
{
    // A new content view controller for every selection; none is reused.
    std::unique_ptr<QVTAccountsViewControllerBase> controller =
        QVTDocumentFeatures::shared().makeContentViewController(*item);
    if (!controller)
        return; // web sites, reports and budgets have no content yet
    controller->setAccountsPackage(m_package);
    if (showInChildWindow)
        showChildAccountWindowForViewController(*controller);
    else
        setCurrentViewController(std::move(controller));
}

void QVTMainAccountsWindowController::sourceListDidSelectNothing()
{
    auto controller = QVTDocumentFeatures::shared().makeAccountContentViewController(nullptr);
    if (!controller)
        return;
    controller->setAccountsPackage(m_package);
    setCurrentViewController(std::move(controller));
}

QVTWindowController *
QVTMainAccountsWindowController::showChildAccountWindowForViewController(const QVTAccountsViewControllerBase &controller)
{
    auto *child = QVTChildAccountWindowController::childAccountWindowForViewController(m_delegate, controller, false);
    const bool made = !child;
    if (!child)
        child = QVTChildAccountWindowController::childAccountWindowForViewController(m_delegate, controller, true);
    if (!child)
        return nullptr;
    if (made && m_mainView) {
        // Placed over the content area, the button bar included.
        QRect content(m_mainView->mapToGlobal(QPoint(0, 0)),
                      QSize(m_mainView->width(), m_mainView->height() + m_mainButtonBarView->height()));
        child->window()->setGeometry(content);
        // Its frame too lies on the screen: the window manager's title bar
        // goes around the content area, which may reach the screen's edge.
        QVTScreenFit::keepWholeOnScreen(child->window());
    }
    child->showWindow();
    return child;
}

bool QVTMainAccountsWindowController::canSearch() const
{
    return m_currentViewController && m_currentViewController->answersSearch();
}

QString QVTMainAccountsWindowController::searchString() const
{
    return canSearch() ? m_currentViewController->searchString() : QString();
}

void QVTMainAccountsWindowController::setSearchString(const QString &text)
{
    if (canSearch())
        m_currentViewController->setSearchString(text);
}

void QVTMainAccountsWindowController::updateSearchField()
{
    if (!m_searchField)
        return;
    m_searchField->setEnabled(canSearch());
    if (m_searchField->text() != searchString())
        m_searchField->setText(searchString());
}

void QVTMainAccountsWindowController::setCurrentViewController(std::unique_ptr<QVTAccountsViewControllerBase> controller)
{
    if (controller && controller.get() == m_currentViewController.get())
        return;
    const bool firstContent = !m_currentViewController;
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
    m_currentViewController->setPrintInfo(m_printInfo);
    restoreViewControllerState(m_currentViewController.get());
    // The window's first content takes the keys; later ones leave the focus
    // where the person put it (in the source list, as a rule).
    if (firstContent)
        focusContent();
    updateSearchField();
    updateWindowTitle();
    emit selectionChanged();
}

QWidget *QVTMainAccountsWindowController::contentKeyView() const
{
    return m_currentViewController && m_currentViewController->isViewLoaded()
        ? qvtContentKeyView(*m_currentViewController)
        : nullptr;
}

bool QVTMainAccountsWindowController::focusContent()
{
    QWidget *target = contentKeyView();
    if (!target)
        return false;
    target->setFocus(Qt::TabFocusReason);
    return true;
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
    if (!stored || id.isEmpty()) {
        controller->loadViewState(QByteArray());
        return;
    }
    const QVariant state = stored->accountsViewControllerSettings().value(id);
    // Only data is a stored state; anything else in the settings is not ours.
    controller->loadViewState(state.metaType().id() == QMetaType::QByteArray ? state.toByteArray() : QByteArray());
}

void QVTMainAccountsWindowController::setPrintInfo(const QPageLayout &printInfo)
{
    // An invalid layout stands for none: the document's own settings stay.
    m_printInfo = printInfo.isValid() ? printInfo : qvtDefaultPrintInfo();
    if (m_currentViewController)
        m_currentViewController->setPrintInfo(m_printInfo);
}

// -- page margins
void QVTMainAccountsWindowController::runPageLayout(bool marginsOnly)
{
    if (!m_marginHost)
        m_marginHost = std::make_unique<MarginControllerHost>(
            [this] { return window(); }, [this](const PrintInfo &edited) { setPrintInfo(edited.pageLayout()); });
    MarginController &controller = MarginController::sharedInstance();
    controller.setDelegate(m_marginHost.get());
    controller.setPrintInfo(PrintInfo(m_printInfo));
    if (marginsOnly)
        controller.pageMargins();
    else
        controller.doPageLayout();
}

void QVTMainAccountsWindowController::printDocument()
{
    if (m_currentViewController)
        printContent(*m_currentViewController, window());
}

QString QVTMainAccountsWindowController::printJobTitle(const QVTAccountsViewControllerBase &content) const
{
    QString name = content.windowTitleDisplayName();
    if (name.isEmpty())
        name = m_delegate ? m_delegate->displayName() : QString();
    return name;
}

void QVTMainAccountsWindowController::exportDocumentAsPDF()
{
    if (m_currentViewController)
        exportContentAsPDF(*m_currentViewController, window());
}

void QVTMainAccountsWindowController::printContent(QVTAccountsViewControllerBase &content, QWidget *parent)
{
    if (!content.canPrintContent())
        return;
    mirvo::Error ignored;
    std::unique_ptr<QVTPrintOperation> operation =
        content.printOperationWithSettings(qvtPrintSettingsFromPrintInfo(m_printInfo), &ignored);
    if (!operation)
        return;
    operation->setJobTitle(printJobTitle(content));
    QVTUserInteraction::current().runPrintOperation(*operation, parent);
}

void QVTMainAccountsWindowController::exportContentAsPDF(QVTAccountsViewControllerBase &content, QWidget *parent)
{
    if (!content.canPrintContent())
        return;
    const QString title = printJobTitle(content);
    QString name = title;
    // A name may hold a slash ("Income / Expense"): not a folder of the file.
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    QString path = QVTUserInteraction::current().runSavePanel(
        parent, qvtLocalizedString(QStringLiteral("Export as PDF")),
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
            .filePath((name.isEmpty() ? qvtLocalizedString(QStringLiteral("Untitled")) : name) + QStringLiteral(".pdf")),
        qvtLocalizedString(QStringLiteral("PDF Documents (*.pdf)")));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    mirvo::Error error;
    std::unique_ptr<QVTPrintOperation> operation =
        content.printOperationWithSettings(qvtPrintSettingsFromPrintInfo(m_printInfo), &error);
    if (!operation)
        return;
    operation->setJobTitle(title);
    bool written = false;
    {
        QPdfWriter writer(path);
        writer.setTitle(title);
        writer.setCreator(qvtLocalizedString(QStringLiteral("Mirvo")));
        written = operation->runOnDevice(writer, &error);
    }
    if (!written) {
        QFile::remove(path);
        QVTUserInteraction::current().presentError(error, parent);
    }
}

bool QVTMainAccountsWindowController::qvtDisplayScheduledTransaction(QVTTransactionTemplate *transactionTemplate,
                                                                     bool showScheduleWindow)
{
    const auto &display = QVTDocumentFeatures::shared().scheduledTransactionDisplay;
    return transactionTemplate && display && display(this, transactionTemplate, showScheduleWindow);
}

bool QVTMainAccountsWindowController::qvtDisplayLineItem(QVTLineItem *lineItem, QVTPrimaryAccount *account,
                                                         bool childWindow)
{
    if (!lineItem || !m_package)
        return false;
    // Requests may come from a report's scratch pad: show the document's own objects.
    lineItem = dynamic_cast<QVTLineItem *>(m_package->objectForForeignObject(lineItem));
    if (account)
        account = dynamic_cast<QVTPrimaryAccount *>(m_package->objectForForeignObject(account));
    if (!lineItem)
        return false;
    QVTTransaction *transaction = lineItem->transaction();
    if (!account) {
        auto *own = dynamic_cast<QVTPrimaryAccount *>(lineItem->account());
        if (own && own->accountRole() == 1)
            account = own;
        else if (QVTLineItem *main = transaction ? transaction->mainLineItem() : nullptr)
            account = dynamic_cast<QVTPrimaryAccount *>(main->account());
    }
    if (!account)
        return false;
    if (lineItem->account() != account && transaction) {
        for (QVTLineItem *candidate : transaction->orderedLineItems()) {
            if (candidate->account() == account) {
                lineItem = candidate;
                break;
            }
        }
    }
    if (childWindow) {
        std::unique_ptr<QVTAccountsViewControllerBase> content =
            QVTDocumentFeatures::shared().makeAccountContentViewController(account);
        if (!content)
            return false;
        content->setAccountsPackage(m_package);
        auto *child = qobject_cast<QVTChildAccountWindowController *>(showChildAccountWindowForViewController(*content));
        if (!child)
            return false;
        child->accountsViewController()->selectLineItem(lineItem);
        return true;
    }
    selectPrimaryAccount(account);
    if (!m_currentViewController || m_currentViewController->primaryAccount() != lineItem->account())
        return false;
    m_currentViewController->selectLineItem(lineItem);
    return true;
}

bool QVTMainAccountsWindowController::commitEditing()
{
    if (m_sourceListController && !m_sourceListController->commitEditing())
        return false;
    return !m_currentViewController || m_currentViewController->commitEditing();
}

void QVTMainAccountsWindowController::discardEditing()
{
    if (m_sourceListController)
        m_sourceListController->discardEditing();
    if (m_currentViewController)
        m_currentViewController->discardEditing();
}

int QVTMainAccountsWindowController::auxiliaryDividerPosition(bool visible) const
{
    const int height = m_sourceListSplitView->height();
    const int thickness = MainDocumentSplitView::dividerThickness();
    return visible ? height - kAuxiliaryViewHeight - thickness : height - thickness;
}

void QVTMainAccountsWindowController::setAuxiliaryViewVisible(bool visible)
{
    window();
    applyAuxiliaryViewVisible(visible);
}

void QVTMainAccountsWindowController::applyAuxiliaryViewVisible(bool visible)
{
    const int height = m_sourceListSplitView->height();
    const int position = std::max(0, auxiliaryDividerPosition(visible));
    m_sourceListSplitView->setSizes({position, std::max(0, height - position - MainDocumentSplitView::dividerThickness())});
    m_auxiliaryViewVisible = visible;
    if (const auto stored = settings(); stored && !m_loading && stored->showAuxiliaryView() != visible) {
        stored->setShowAuxiliaryView(visible);
        m_package->markSettingsDirty();
    }
}

void QVTMainAccountsWindowController::auxilliarySplitViewDidEndResize()
{
    if (auto *handle = qobject_cast<MainDocumentSplitView *>(m_sourceListSplitView))
        setAuxiliaryViewVisible(handle->snapSplitPosition(m_sourceListSplitView->sizes().value(0), 1)
                                == auxiliaryDividerPosition(true));
}

void QVTMainAccountsWindowController::windowDidMoveOrResize()
{
    if (m_loading || !m_window)
        return;
    // The pane keeps its 220 points whatever the window's height.
    if (m_sourceListSplitView && m_sourceListSplitView->sizes().value(0) != auxiliaryDividerPosition(m_auxiliaryViewVisible))
        QTimer::singleShot(0, this, [this] { setAuxiliaryViewVisible(m_auxiliaryViewVisible); });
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

namespace {

// The window's own commands.
const QStringList kWindowActions = {
    QStringLiteral("toggleAuxiliaryViewVisible:"), QStringLiteral("changePassword:"),
    QStringLiteral("delete:"),                     QStringLiteral("deleteSelectedAccounts:"),
    QStringLiteral("showChildAccountWindow:"),     QStringLiteral("showAccountEditor:"),
    QStringLiteral("makeNewAccount:"),             QStringLiteral("makeNewAccountGroup:"),
    QStringLiteral("makeNewSmartAccount:"),        QStringLiteral("makeNewReport:"),
    QStringLiteral("makeNewBudget:"),              QStringLiteral("export:"),
    QStringLiteral("printDocument:"),              QStringLiteral("editLoan:"),
    QStringLiteral("exportDocumentAsPDF:"),
    QStringLiteral("importFromWebsite:"),          QStringLiteral("directDownloadTransactionsForSelectedAccount:"),
    QStringLiteral("runPageLayout:"),              QStringLiteral("pageMargins:"), // page margins
    QStringLiteral("performFindPanelAction:"),
};

// Commands whose subsystems are not there yet: they stay disabled until
// those come, each with the part it waits for.
const QHash<QString, const char *> kPendingActions = {
};

} // namespace

bool QVTMainAccountsWindowController::respondsToAction(const QString &action) const
{
    return kWindowActions.contains(action) || QVTWindowController::respondsToAction(action);
}

bool QVTMainAccountsWindowController::validateAction(const QString &action, bool)
{
    const bool loaded = m_package && m_package->managedObjectContext()->persistentStoreCoordinator()->hasStore();
    if (kPendingActions.contains(action))
        return false;
    // -- online banking: the download of the chosen account, when the
    // document has the online-banking commands.
    if (action == QStringLiteral("directDownloadTransactionsForSelectedAccount:")) {
        QVTResponder *online = document() ? document()->onlineBankingResponder() : nullptr;
        return online && online->validateAction(QStringLiteral("downloadTransactionsForAccount:"), false);
    }
    if (action == QStringLiteral("changePassword:"))
        return loaded;
    if (action == QStringLiteral("editLoan:"))
        return loaded && canEditLoan() && hasWindowSheet(action);
    if (action == QStringLiteral("export:")) // -- export: the assistant registers itself
        return loaded && hasWindowSheet(action);
    if (action == QStringLiteral("importFromWebsite:"))
        return loaded && chosenAccountWithWebsite();
    if (action == QStringLiteral("printDocument:") || action == QStringLiteral("exportDocumentAsPDF:"))
        return loaded && m_currentViewController && m_currentViewController->canPrintContent();
    if (action == QStringLiteral("runPageLayout:") || action == QStringLiteral("pageMargins:")) // page margins
        return loaded;
    if (action == QStringLiteral("performFindPanelAction:")) // the toolbar's search field
        return m_searchField && m_searchField->isVisible() && canSearch();
    if (action == QStringLiteral("delete:"))
        // Only while the list itself has the focus: elsewhere Delete belongs to the focused view.
        return loaded && sourceList() && sourceList()->hasFocus() && m_sourceListController->canDeleteChosenItem();
    if (action == QStringLiteral("deleteSelectedAccounts:"))
        return loaded && m_sourceListController && m_sourceListController->canDeleteChosenItem();
    if (action == QStringLiteral("showAccountEditor:"))
        return loaded && m_sourceListController && m_sourceListController->canShowAccountEditor();
    if (action == QStringLiteral("makeNewAccount:") || action == QStringLiteral("makeNewAccountGroup:")
        || action == QStringLiteral("makeNewSmartAccount:"))
        return loaded && hasWindowSheet(action);
    if (action == QStringLiteral("makeNewBudget:") || action == QStringLiteral("makeNewReport:"))
        return loaded && hasWindowSheet(action);
    if (action == QStringLiteral("showChildAccountWindow:")) {
        const QVTSourceListItem *item = m_sourceListController ? m_sourceListController->chosenItem() : nullptr;
        const auto content = item ? QVTDocumentFeatures::shared().makeContentViewController(*item) : nullptr;
        return content && !content->childWindowContentId().isEmpty();
    }
    return true;
}

void QVTMainAccountsWindowController::performAction(const QString &action, QObject *sender)
{
    if (!validateAction(action, false) && action != QStringLiteral("performClose:"))
        return; // a shortcut fires without a menu: checked again here
    if (action == QStringLiteral("toggleAuxiliaryViewVisible:"))
        setAuxiliaryViewVisible(!m_auxiliaryViewVisible);
    else if (action == QStringLiteral("changePassword:"))
        changePassword();
    else if (action == QStringLiteral("editLoan:"))
        runWindowSheet(action);
    else if (action == QStringLiteral("export:")) // -- export
        runWindowSheet(action);
    else if (action == QStringLiteral("importFromWebsite:"))
        showWebsiteOfChosenAccount();
    else if (action == QStringLiteral("printDocument:"))
        printDocument();
    else if (action == QStringLiteral("exportDocumentAsPDF:"))
        exportDocumentAsPDF();
    else if (action == QStringLiteral("runPageLayout:") || action == QStringLiteral("pageMargins:")) // page margins
        runPageLayout(action == QStringLiteral("pageMargins:"));
    else if (action == QStringLiteral("delete:") || action == QStringLiteral("deleteSelectedAccounts:"))
        m_sourceListController->deleteSelectedAccounts();
    else if (action == QStringLiteral("showChildAccountWindow:"))
        m_sourceListController->showChildAccountWindow();
    else if (action == QStringLiteral("performFindPanelAction:")) {
        m_searchField->setFocus(Qt::ShortcutFocusReason);
        m_searchField->selectAll();
    }
    else if (action == QStringLiteral("directDownloadTransactionsForSelectedAccount:")) // -- online banking
        document()->onlineBankingResponder()->performAction(QStringLiteral("downloadTransactionsForAccount:"), sender);
    else if (action == QStringLiteral("showAccountEditor:"))
        m_sourceListController->showAccountEditor();
    else if (action == QStringLiteral("makeNewAccount:") || action == QStringLiteral("makeNewAccountGroup:")
             || action == QStringLiteral("makeNewSmartAccount:"))
        runWindowSheet(action);
    else if (action == QStringLiteral("makeNewBudget:") || action == QStringLiteral("makeNewReport:"))
        runWindowSheet(action);
    else
        QVTWindowController::performAction(action, sender);
}

bool QVTMainAccountsWindowController::endEditingInWindow()
{
    // A field whose text cannot be taken keeps the focus, and the command
    // waits. The content's fields are asked first: they say why at once,
    // not after the command's sheet is up.
    if (m_currentViewController && !m_currentViewController->endFieldEditing())
        return false;
    QWidget *focus = window()->focusWidget();
    if (!focus)
        return true;
    focus->clearFocus();
    return !focus->hasFocus();
}

bool QVTMainAccountsWindowController::hasWindowSheet(const QString &action) const
{
    return bool(QVTDocumentFeatures::shared().windowSheets.value(action));
}

void QVTMainAccountsWindowController::runWindowSheet(const QString &action)
{
    if (const QVTDocumentFeatures::WindowSheet sheet = QVTDocumentFeatures::shared().windowSheets.value(action))
        sheet(this);
}

void QVTMainAccountsWindowController::selectAfterReload(QVTPrimaryAccount *account)
{
    // The list takes the new row in once the change is processed.
    QPointer<QVTMainAccountsWindowController> self(this);
    const QString id = account->uniqueID();
    QTimer::singleShot(0, this, [self, id] {
        if (!self || !self->m_package || !self->m_sourceListController)
            return;
        self->m_sourceListController->reloadViewData();
        if (QVTPrimaryAccount *created = self->m_package->primaryAccountForId(id))
            self->m_sourceListController->selectPrimaryAccount(created);
    });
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

bool QVTMainAccountsWindowController::canEditLoan() const
{
    const QVTPrimaryAccount *account = m_currentViewController ? m_currentViewController->primaryAccount() : nullptr;
    return account && (QVTLoanDetails::loanForAccount(account) || account->accountType() == QVTLoanDetails::kLoanAccountType);
}

QVTPrimaryAccount *QVTMainAccountsWindowController::chosenAccountWithWebsite() const
{
    const QVTSourceListItem *item = m_sourceListController ? m_sourceListController->chosenItem() : nullptr;
    QVTPrimaryAccount *account = item ? item->account : nullptr;
    // Only source accounts carry a bank's web site.
    if (!account || account->accountRole() != 1 || !account->bankWebSiteURL().isValid()
        || account->bankWebSiteURL().isEmpty())
        return nullptr;
    return account;
}

void QVTMainAccountsWindowController::showWebsiteOfChosenAccount()
{
    const QVTPrimaryAccount *account = chosenAccountWithWebsite();
    QVTWebsiteInfoFeaturePackage *sites = account ? qvtWebsiteInfoPackage(m_package.get()) : nullptr;
    const std::shared_ptr<QVTWebsiteInfo> site = sites ? sites->websiteInfoForURL(account->bankWebSiteURLText()) : nullptr;
    if (!site) {
        QVTUserInteraction::current().beep();
        return;
    }
    m_sourceListController->selectWebsite(site->websiteURLText());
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
