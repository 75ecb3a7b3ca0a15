#include "QVTChildAccountWindowController.h"
#include "localization/QVTInterfaceLocalizer.h" // -- interface localisation

#include "AccountsDocument.h"
#include "QVTAccountsViewControllerBase.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {

// The window hands the responder chain on to its controller, so requests
// from its content reach the document and, through it, the main window.
class QVTChildAccountWindow : public QWidget, public QVTResponderWindow
{
public:
    explicit QVTChildAccountWindow(QVTChildAccountWindowController *controller) : m_controller(controller) { }
    QVTResponder *windowResponder() const override { return m_controller.data(); }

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
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QVTInterfaceLocalizer::localizeInterface(window); // -- interface localisation
    if (m_content) {
        layout->addWidget(m_content->view(), 1);
        layout->addWidget(m_content->buttonBarView());
    }
    window->setWindowTitle(windowTitleForDocumentDisplayName(document() ? document()->displayName() : QString()));
    window->resize(720, 480);
    return window;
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
