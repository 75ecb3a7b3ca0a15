/*
 * Shared behaviour of the assistant's steps: the view built on demand, the button bar, moving
 * between steps, cancelling and alerts. view() calls the step's loadView(), which is where a step
 * creates its bar through makeButtonBar() and connects the forward button it gets back. Steps
 * reach the document through the host callbacks in the shared run. Both the Cancel button and a
 * dismissal of the sheet lead to cancel(), the latter sometimes after a question.
 */
#include "QVTNewDocumentAssistantViewControllerBase.h"

#include "QVTHelpBook.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {

// One presenter serves all steps. While it is empty, alert() falls back to a message box.
std::function<void(const QString &, const QString &)> &alertPresenter()
{
    static std::function<void(const QString &, const QString &)> presenter;
    return presenter;
}

} // namespace

void QVTNewDocumentAssistantViewControllerBase::setAlertPresenter(
    std::function<void(const QString &message, const QString &informative)> presenter)
{
    alertPresenter() = std::move(presenter);
}

QVTNewDocumentAssistantViewControllerBase::QVTNewDocumentAssistantViewControllerBase(std::shared_ptr<QVTNewDocumentRun> run)
    : m_run(std::move(run))
{
}

QVTNewDocumentAssistantViewControllerBase::~QVTNewDocumentAssistantViewControllerBase()
{
    delete m_bar.data();
    delete m_view.data();
}

QWidget *QVTNewDocumentAssistantViewControllerBase::view()
{
    if (!m_view) {
        // m_view is set before loadView() runs because makeButtonBar(), called from there, needs
        // it to set the focus proxy.
        m_view = new QWidget;
        // The runtime class names the view: QVTNewDocumentAccountTypeSelectionViewController gives
        // "QVTNewDocumentAccountTypeSelectionView".
        m_view->setObjectName(QString::fromLatin1(metaObject()->className()).replace(QLatin1String("Controller"), QString()));
        loadView(m_view);
    }
    return m_view;
}

QWidget *QVTNewDocumentAssistantViewControllerBase::bottomButtonBarViewForAssistantWindowController(QVTAssistantWindowController &)
{
    // The bar is a by-product of loadView(), so the view has to be built before m_bar is read.
    view();
    return m_bar;
}

// Help, Go Back and Cancel are connected here; the forward button is returned unconnected, since
// what it does differs by step.
QPushButton *QVTNewDocumentAssistantViewControllerBase::makeButtonBar(bool withBack, const QString &forwardTitle)
{
    m_bar = new QWidget;
    m_bar->setObjectName(QStringLiteral("bottomButtonBar"));
    m_barLayout = new QHBoxLayout(m_bar);
    auto *help = new QPushButton(tr("?"));
    help->setObjectName(QStringLiteral("helpButton"));
    help->setToolTip(tr("Help"));
    help->setAccessibleName(tr("Help"));
    connect(help, &QPushButton::clicked, this, &QVTNewDocumentAssistantViewControllerBase::openHelp);
    m_barLayout->addWidget(help);
    if (withBack) {
        auto *back = new QPushButton(tr("Go Back"));
        back->setObjectName(QStringLiteral("backButton"));
        connect(back, &QPushButton::clicked, this, &QVTNewDocumentAssistantViewControllerBase::goBack);
        m_barLayout->addWidget(back);
    }
    m_barLayout->addStretch(1);
    m_cancelButton = new QPushButton(tr("Cancel"));
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    connect(m_cancelButton, &QPushButton::clicked, this, &QVTNewDocumentAssistantViewControllerBase::cancel);
    m_barLayout->addWidget(m_cancelButton);
    auto *forward = new QPushButton(forwardTitle);
    forward->setObjectName(QStringLiteral("continueButton"));
    forward->setDefault(true);
    m_barLayout->addWidget(forward);
    // The sheet focuses the step as it shows it: Return and Space go to the default button.
    if (m_view)
        m_view->setFocusProxy(forward);
    return forward;
}

void QVTNewDocumentAssistantViewControllerBase::openHelp()
{
    QVTHelpBook::search(QString::fromLatin1(kHelpSearchText));
}

bool QVTNewDocumentAssistantViewControllerBase::canGoBack() const
{
    return m_assistant && m_assistant->canGoBack();
}

void QVTNewDocumentAssistantViewControllerBase::goBack()
{
    if (!canGoBack()) {
        QApplication::beep();
        return;
    }
    m_assistant->popViewController();
}

void QVTNewDocumentAssistantViewControllerBase::closeSheet()
{
    if (m_assistant)
        m_assistant->cancel();
}

// Asks before quitting when the step can be cancelled and closing would end the program; otherwise
// it cancels at once. The result is true either way, even while the question is still open.
bool QVTNewDocumentAssistantViewControllerBase::dismissAssistantWindowController(QVTAssistantWindowController &assistant)
{
    const QVTNewDocumentAssistantHost &host = m_run->host;
    if (!viewCanCancelForAssistantWindowController(assistant) || !host.closingEndsTheProgram
        || !host.closingEndsTheProgram()) {
        cancel();
        return true;
    }
    // An Escape pressed to leave a sheet must not end the program unasked.
    // Untitled, as the other questions: the window manager names it, and a
    // title of its own would be cut in a box this narrow.
    auto *box = new QMessageBox(QMessageBox::Question, QString(), tr("Do you want to quit Mirvo?"),
                                QMessageBox::NoButton, &assistant);
    box->setObjectName(QStringLiteral("quitFromAssistantAlert"));
    box->setInformativeText(tr("No document is open. The assistant makes a new document or opens one you have."));
    QPushButton *quit = box->addButton(tr("Quit"), QMessageBox::DestructiveRole);
    QPushButton *stay = box->addButton(tr("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(stay);
    box->setEscapeButton(stay);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    const QPointer<QMessageBox> asked(box);
    // With this step as context, the connection goes if the step is destroyed first. Escape counts
    // as the Cancel button, so nothing but a click on Quit goes on to cancel().
    connect(box, &QMessageBox::finished, this, [this, asked, quit] {
        if (asked && asked->clickedButton() == quit)
            cancel();
    });
    box->open();
    return true;
}

void QVTNewDocumentAssistantViewControllerBase::cancel()
{
    // Read before closeSheet(), as m_assistant may no longer be usable afterwards. From there on
    // just the two locals are used, no members.
    const bool couldCancel = !m_assistant || viewCanCancelForAssistantWindowController(*m_assistant);
    // The sheet, and this step with it, may go with the document.
    const std::shared_ptr<QVTNewDocumentRun> run = m_run;
    closeSheet();
    if (couldCancel && run->host.closeDocument)
        run->host.closeDocument();
}

void QVTNewDocumentAssistantViewControllerBase::push(std::unique_ptr<QVTAssistantViewController> step)
{
    // Without an assistant the step is simply destroyed when the function returns.
    if (m_assistant)
        m_assistant->pushViewController(std::move(step));
}

void QVTNewDocumentAssistantViewControllerBase::alert(const QString &message, const QString &informative)
{
    // Recorded before the branch, so the last alert is known whether a presenter or the message
    // box shows it.
    m_lastAlert = {message, informative};
    if (alertPresenter()) {
        alertPresenter()(message, informative);
        return;
    }
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), message, QMessageBox::Ok, window());
    box.setObjectName(QStringLiteral("newDocumentAlert"));
    // Plain text makes any markup in the message, such as a file name with angle brackets, appear
    // literally.
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(informative);
    box.exec();
}

QWidget *QVTNewDocumentAssistantViewControllerBase::window() const
{
    return m_assistant ? static_cast<QWidget *>(m_assistant.data()) : nullptr;
}
