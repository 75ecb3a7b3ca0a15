/*
 * Gives the steps of the new-account assistant what they share: a lazily built view with its
 * button bar, access to the common setup record, movement between steps, and alerts. The assistant
 * announces itself before a step's view is loaded, and from then on the step reaches the record
 * and can move on, go back or cancel. Before that the accessors return null or empty values. The
 * step factory is passed from step to step as each one is pushed.
 */
#include "QVTNewAccountAssistantViewController.h"

#include "QVTAssistantWindowController.h"

#include "primary/QVTAccountsPackage.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {

// One presenter for the whole program, made on first use. It starts out empty, and run then shows
// a real message box.
QVTNewAccountAlerts::Presenter &alertPresenter()
{
    static QVTNewAccountAlerts::Presenter presenter;
    return presenter;
}

} // namespace

void QVTNewAccountAlerts::setPresenter(Presenter presenter)
{
    alertPresenter() = std::move(presenter);
}

// With a presenter set, the alert goes there and no box appears. Otherwise this blocks in exec()
// until the user has answered.
void QVTNewAccountAlerts::run(QWidget *window, const QVTNewAccountAlert &alert, Kind kind, const QString &buttonTitle)
{
    if (alertPresenter()) {
        alertPresenter()(window, alert, kind, buttonTitle);
        return;
    }
    const QMessageBox::Icon icon = kind == Kind::Critical ? QMessageBox::Critical
        : kind == Kind::Warning                           ? QMessageBox::Warning
                                                          : QMessageBox::Information;
    QMessageBox box(icon, QApplication::applicationDisplayName(), alert.title, QMessageBox::Ok, window);
    // An empty title leaves the button with its standard text.
    if (!buttonTitle.isEmpty())
        box.button(QMessageBox::Ok)->setText(buttonTitle);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(alert.text);
    // setTextFormat covers the main text only. The smaller text has a label of its own, created by
    // setInformativeText, so it is looked up afterwards under Qt's internal name. Both are plain
    // so that a "<" in a message is shown and not read as markup.
    if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
    box.exec();
}

QVTNewAccountAssistantViewController::QVTNewAccountAssistantViewController(QObject *parent)
    : QObject(parent)
{
}

QVTNewAccountAssistantViewController::~QVTNewAccountAssistantViewController()
{
    // The bar goes first: if it sits inside the view, deleting it takes it out of its parent, and
    // the view does not delete it again. Parts that were never built are null, which delete
    // accepts.
    delete m_buttonBarView.data();
    delete m_view.data();
}

QWidget *QVTNewAccountAssistantViewController::view()
{
    if (!m_view) {
        auto *view = new QWidget;
        view->setObjectName(metaObject()->className());
        // Stored before loadView runs, so that a loadView which calls view() gets this same widget
        // and does not start building a second one.
        m_view = view;
        loadView(view);
    }
    return m_view;
}

QWidget *QVTNewAccountAssistantViewController::buttonBarView()
{
    // Called for its effect: a bar made with makeButtonBar in loadView exists only once the view
    // has been built.
    view();
    return m_buttonBarView;
}

// Go Back and Cancel are connected here, but the forward button is returned unconnected, since
// what it does differs from step to step. The caller has to connect it.
QPushButton *QVTNewAccountAssistantViewController::makeButtonBar(bool withBack, const QString &forwardTitle)
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("buttonBarView"));
    m_buttonBarView = bar;
    m_buttonBarLayout = new QHBoxLayout(bar);
    if (withBack) {
        auto *back = new QPushButton(tr("Go Back"));
        back->setObjectName(QStringLiteral("backButton"));
        connect(back, &QPushButton::clicked, this, &QVTNewAccountAssistantViewController::goBack);
        m_buttonBarLayout->addWidget(back);
    }
    m_buttonBarLayout->addStretch(1);
    auto *cancelButton = new QPushButton(tr("Cancel"));
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    connect(cancelButton, &QPushButton::clicked, this, &QVTNewAccountAssistantViewController::cancel);
    m_buttonBarLayout->addWidget(cancelButton);
    auto *forward = new QPushButton(forwardTitle);
    forward->setObjectName(QStringLiteral("continueButton"));
    forward->setDefault(true);
    m_buttonBarLayout->addWidget(forward);
    // The tab order is set when the bar is shown, not here: setTabOrder needs widgets of one
    // window, and the bar has not been placed in its window yet.
    bar->installEventFilter(this);
    return forward;
}

bool QVTNewAccountAssistantViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_buttonBarView && event->type() == QEvent::Show)
        orderButtonBarTabs();
    return QObject::eventFilter(watched, event);
}

// Chains the buttons in layout order. With Go Back, stretch, Cancel and Continue, the stretch has
// no widget and is passed over, giving Go Back to Cancel and Cancel to Continue. Buttons that do
// not take focus by Tab are left out without breaking the chain.
void QVTNewAccountAssistantViewController::orderButtonBarTabs()
{
    if (!m_buttonBarLayout)
        return;
    QWidget *previous = nullptr;
    for (int i = 0; i < m_buttonBarLayout->count(); ++i) {
        QWidget *button = m_buttonBarLayout->itemAt(i)->widget();
        if (!button || !(button->focusPolicy() & Qt::TabFocus))
            continue;
        if (previous)
            QWidget::setTabOrder(previous, button);
        previous = button;
    }
}

void QVTNewAccountAssistantViewController::assistantWindowControllerWillLoadView(QVTAssistantWindowController &assistant)
{
    m_assistant = &assistant;
    // If the assistant holds no such record, the one the step already has is kept.
    if (auto info = assistant.representedObject<QVTNewAccountSetupInfo>())
        m_newAccountSetupInfo = std::move(info);
}

QVTPrimaryAccount *QVTNewAccountAssistantViewController::scratchPadAccount() const
{
    return m_newAccountSetupInfo ? m_newAccountSetupInfo->scratchPadAccount : nullptr;
}

QVTAccountsPackage *QVTNewAccountAssistantViewController::scratchPadAccountsPackage() const
{
    return m_newAccountSetupInfo ? m_newAccountSetupInfo->scratchPadAccountsPackage.get() : nullptr;
}

QVTAccountsPackage *QVTNewAccountAssistantViewController::accountsPackage() const
{
    return m_newAccountSetupInfo ? m_newAccountSetupInfo->accountsPackage : nullptr;
}

QString QVTNewAccountAssistantViewController::clientOFXUID() const
{
    return m_newAccountSetupInfo ? m_newAccountSetupInfo->clientOFXUID : QString();
}

// Prefers the assistant as the parent for alerts, then the window the view sits in. Null when
// there is neither, so callers must allow for it.
QWidget *QVTNewAccountAssistantViewController::window() const
{
    return m_assistant ? static_cast<QWidget *>(m_assistant.data()) : (m_view ? m_view->window() : nullptr);
}

void QVTNewAccountAssistantViewController::cancel()
{
    if (m_assistant)
        m_assistant->cancel();
}

void QVTNewAccountAssistantViewController::goBack()
{
    // The first step has nothing to go back to.
    if (!m_assistant || !m_assistant->canGoBack()) {
        QApplication::beep();
        return;
    }
    m_assistant->popViewController();
}

// Takes over the step in any case; without an assistant it is simply destroyed. A step that
// already has a factory keeps it, and the others inherit this one's, so the chain of steps does
// not lose it.
void QVTNewAccountAssistantViewController::push(std::unique_ptr<QVTAssistantViewController> step)
{
    if (auto *newAccountStep = dynamic_cast<QVTNewAccountAssistantViewController *>(step.get());
        newAccountStep && !newAccountStep->stepFactory())
        newAccountStep->setStepFactory(m_stepFactory);
    if (m_assistant)
        m_assistant->pushViewController(std::move(step));
}

// False, with a beep, means that nothing was pushed. True says only that the step was handed to
// the assistant, not that it is still showing.
bool QVTNewAccountAssistantViewController::pushFactoryStep(QVTNewAccountStep kind,
                                                           const QVTNewAccountFIInfo &institution,
                                                           const QVTNewAccountSetBalanceOptions &options)
{
    std::unique_ptr<QVTAssistantViewController> step =
        m_stepFactory ? m_stepFactory->makeStep(kind, institution, options) : nullptr;
    if (!step || !m_assistant) {
        QApplication::beep();
        return false;
    }
    // Ownership moves into push, so the step is remembered by reference. With the assistant and
    // the factory also held locally, nothing after the push reads this object's members.
    QVTAssistantViewController &pushed = *step;
    QPointer<QVTAssistantWindowController> assistant = m_assistant;
    const std::shared_ptr<QVTNewAccountStepFactory> factory = m_stepFactory;
    push(std::move(step));
    // Compares addresses, so the factory is told only while the new step is in front. If the
    // assistant has closed or moved on during the push, the follow-up work is left out.
    if (assistant && assistant->currentViewController() == &pushed)
        factory->stepWasPushed(kind, pushed);
    return true;
}

void QVTNewAccountAssistantViewController::showAlert(const QVTNewAccountAlert &alert, QVTNewAccountAlerts::Kind kind,
                                                     const QString &buttonTitle)
{
    QVTNewAccountAlerts::run(window(), alert, kind, buttonTitle);
}
