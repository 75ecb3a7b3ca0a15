#include "QVTChildAccountWindowController.h"
#include "localization/QVTInterfaceLocalizer.h" // -- interface localisation

#include "AccountsDocument.h"
#include "QVTAccountsViewControllerBase.h"
#include "QVTMainAccountsWindowController.h"

#include <QMainWindow>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The window hands the responder chain on to its content and then to its
// controller, so requests from anywhere in it reach the content first and
// then the main window.
class QVTChildAccountWindow : public QMainWindow, public QVTResponderWindow
{
public:
    explicit QVTChildAccountWindow(QVTChildAccountWindowController *controller) : m_controller(controller) { }
    QVTResponder *windowResponder() const override { return m_controller.data(); }
    QVTResponder *contentResponder() const override
    {
        const QVTAccountsViewControllerBase *content = m_controller ? m_controller->accountsViewController() : nullptr;
        return content ? content->responder() : nullptr;
    }

private:
    QPointer<QVTChildAccountWindowController> m_controller;
};

} // namespace

QVTChildAccountWindowController::QVTChildAccountWindowController(std::unique_ptr<QVTAccountsViewControllerBase> content,
                                                                 QObject *parent)
    : QVTWindowController(parent), m_content(std::move(content))
{
}

QVTChildAccountWindowController::~QVTChildAccountWindowController()
{
    if (m_content)
        m_content->releaseViews();
}

QString QVTChildAccountWindowController::contentIdentifier() const
{
    return m_content ? m_content->childWindowContentId() : QString();
}

QString QVTChildAccountWindowController::windowTitleForDocumentDisplayName(const QString &displayName) const
{
    const QString content = m_content ? m_content->windowTitleDisplayName() : QString();
    return QStringLiteral("%1 | %2").arg(content, displayName);
}

bool QVTChildAccountWindowController::commitEditing()
{
    return !m_content || m_content->commitEditing();
}

void QVTChildAccountWindowController::discardEditing()
{
    if (m_content)
        m_content->discardEditing();
}

QWidget *QVTChildAccountWindowController::loadWindow()
{
    auto *window = new QVTChildAccountWindow(this);
    window->setObjectName(QStringLiteral("QVTChildAccountWindow"));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    auto *central = new QWidget(window);
    window->setCentralWidget(central);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The menus of the main window, so its commands reach this content too.
    QVTMainAccountsWindowController::decorateWindow(window);
    QVTInterfaceLocalizer::localizeInterface(window); // -- interface localisation
    if (m_content) {
        layout->addWidget(m_content->view(), 1);
        layout->addWidget(m_content->buttonBarView());
        // The content takes the keys as the window opens.
        if (QWidget *keys = qvtContentKeyView(*m_content))
            keys->setFocus(Qt::OtherFocusReason);
    }
    window->setWindowTitle(windowTitleForDocumentDisplayName(document() ? document()->displayName() : QString()));
    window->resize(720, 480);
    return window;
}

namespace {

const QString kPrintAction = QStringLiteral("printDocument:");
const QString kExportAsPDFAction = QStringLiteral("exportDocumentAsPDF:");

} // namespace

// Print and Export as PDF take this window's content, not the main window's.
bool QVTChildAccountWindowController::respondsToAction(const QString &action) const
{
    return action == kPrintAction || action == kExportAsPDFAction || QVTWindowController::respondsToAction(action);
}

bool QVTChildAccountWindowController::validateAction(const QString &action, bool toolbar)
{
    if (action == kPrintAction || action == kExportAsPDFAction)
        return m_content && m_content->canPrintContent() && mainWindowController();
    return QVTWindowController::validateAction(action, toolbar);
}

void QVTChildAccountWindowController::performAction(const QString &action, QObject *sender)
{
    QVTMainAccountsWindowController *main = mainWindowController();
    if ((action == kPrintAction || action == kExportAsPDFAction) && !(main && m_content && m_content->canPrintContent()))
        return;
    if (action == kPrintAction)
        main->printContent(*m_content, window());
    else if (action == kExportAsPDFAction)
        main->exportContentAsPDF(*m_content, window());
    else
        QVTWindowController::performAction(action, sender);
}

QVTMainAccountsWindowController *QVTChildAccountWindowController::mainWindowController() const
{
    return document() ? document()->mainAccountsWindowController() : nullptr;
}

QVTResponder *QVTChildAccountWindowController::nextResponder() const
{
    // Menu commands and display requests go on to the main window.
    if (QVTMainAccountsWindowController *main = mainWindowController())
        return main;
    return QVTWindowController::nextResponder();
}

void QVTChildAccountWindowController::synchronizeWindowTitleWithDocumentName()
{
    if (isWindowLoaded())
        window()->setWindowTitle(windowTitleForDocumentDisplayName(document() ? document()->displayName() : QString()));
}

QVTChildAccountWindowController *QVTChildAccountWindowController::childAccountWindowForViewController(
    AccountsDocument *document, const QVTAccountsViewControllerBase &controller, bool create)
{
    const QString identifier = controller.childWindowContentId();
    if (!document || identifier.isEmpty())
        return nullptr;
    for (QVTWindowController *windowController : document->windowControllers())
        if (auto *child = qobject_cast<QVTChildAccountWindowController *>(windowController);
            child && child->contentIdentifier() == identifier)
            return child;
    if (!create)
        return nullptr;
    std::unique_ptr<QVTAccountsViewControllerBase> copy = controller.viewControllerForChildWindow();
    if (!copy)
        return nullptr;
    auto *child = new QVTChildAccountWindowController(std::move(copy));
    document->addWindowController(child);
    return child;
}
