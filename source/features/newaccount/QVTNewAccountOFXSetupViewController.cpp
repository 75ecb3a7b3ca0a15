/*
 * Takes the user name and password for direct download and lets the set-up controller sign on with
 * them. Text changes go straight from the fields to the controller, and its signals set the
 * labels, Continue and the activity bar. After next() the outcome also arrives as a signal: an
 * alert, a request to change the password, or the accounts found, which showAccounts() passes to a
 * new picker step. The controller is made in loadView(), so the view has to be built before it is
 * used.
 */
#include "QVTNewAccountOFXSetupViewController.h"

#include "QVTAssistantWindowController.h"
#include "QVTNewAccountChangeOFXPasswordWindowController.h"
#include "QVTNewAccountOFXAccountPickerViewController.h"
#include "QVTNewAccountOFXSetupController.h"

#include "primary/QVTPrimaryAccount.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

QVTNewAccountOFXSetupViewController::QVTNewAccountOFXSetupViewController(QObject *parent)
    : QVTNewAccountAssistantViewController(parent)
{
}

QVTNewAccountOFXSetupViewController::~QVTNewAccountOFXSetupViewController()
{
    // The dialog is created with the window and not with this step, so it is deleted here to go
    // when the step goes. Deleting null is harmless if it was never opened.
    delete m_changePassword;
}

void QVTNewAccountOFXSetupViewController::assistantWindowControllerWillLoadView(QVTAssistantWindowController &assistant)
{
    QVTNewAccountAssistantViewController::assistantWindowControllerWillLoadView(assistant);
    view();
}

QVTNewAccountOFXSetupController *QVTNewAccountOFXSetupViewController::controller()
{
    // Has the view built first, so a caller gets a controller even before the step is on screen.
    view();
    return m_controller.get();
}

void QVTNewAccountOFXSetupViewController::setFiInfo(const QVTNewAccountFIInfo &info)
{
    // This line has to come first: controller() builds the view and with it m_heading, which the
    // next line uses. The heading takes name when bankName is empty.
    controller()->setFiInfo(info);
    m_heading->setText(tr("Sign on to %1").arg(info.bankName.isEmpty() ? info.name : info.bankName));
}

bool QVTNewAccountOFXSetupViewController::activityShown() const
{
    return m_activity && !m_activity->isHidden();
}

void QVTNewAccountOFXSetupViewController::loadView(QWidget *view)
{
    // Read once, when the view is built. Without a scratch account the controller gets an empty
    // type name.
    QVTPrimaryAccount *account = scratchPadAccount();
    m_controller = std::make_unique<QVTNewAccountOFXSetupController>(
        clientOFXUID(), account ? account->accountTypeDisplayName() : QString());

    auto *layout = new QVBoxLayout(view);
    m_heading = new QLabel;
    // The heading holds an institution's name, so characters such as < and & are shown as they are
    // and not read as markup. The labels and the login description below are set up in the same
    // way.
    m_heading->setTextFormat(Qt::PlainText);
    QFont font = m_heading->font();
    font.setBold(true);
    m_heading->setFont(font);
    layout->addWidget(m_heading);
    auto *hint = new QLabel(tr("Enter the user name and password your financial institution gave you for direct "
                               "download."));
    hint->setWordWrap(true);
    layout->addWidget(hint);
    auto *form = new QFormLayout;
    m_usernameLabel = new QLabel;
    m_usernameLabel->setTextFormat(Qt::PlainText);
    m_passwordLabel = new QLabel;
    m_passwordLabel->setTextFormat(Qt::PlainText);
    m_username = new QLineEdit;
    m_username->setObjectName(QStringLiteral("usernameField"));
    m_password = new QLineEdit;
    m_password->setObjectName(QStringLiteral("passwordField"));
    m_password->setEchoMode(QLineEdit::Password);
    form->addRow(m_usernameLabel, m_username);
    form->addRow(m_passwordLabel, m_password);
    layout->addLayout(form);
    m_loginDescription = new QLabel;
    m_loginDescription->setWordWrap(true);
    m_loginDescription->setTextFormat(Qt::PlainText);
    layout->addWidget(m_loginDescription);
    layout->addStretch(1);
    m_activity = new QProgressBar;
    m_activity->setObjectName(QStringLiteral("activityIndicator"));
    m_activity->setRange(0, 0);
    m_activity->setTextVisible(false);
    m_activity->setMaximumHeight(12);
    m_activity->hide();
    layout->addWidget(m_activity);

    m_continue = makeButtonBar(true, tr("Continue"));
    m_continue->setEnabled(false);
    connect(m_continue, &QPushButton::clicked, this, &QVTNewAccountOFXSetupViewController::next);
    // The controller always holds the current text, so next() has nothing to collect from the
    // fields.
    connect(m_username, &QLineEdit::textChanged, m_controller.get(), &QVTNewAccountOFXSetupController::setUsername);
    connect(m_password, &QLineEdit::textChanged, m_controller.get(), &QVTNewAccountOFXSetupController::setPassword);
    // The signal's bool goes straight to the button: the controller alone decides when Continue is
    // enabled, and until its first signal the button stays disabled.
    connect(m_controller.get(), &QVTNewAccountOFXSetupController::canGoForwardChanged, m_continue,
            &QPushButton::setEnabled);
    connect(m_controller.get(), &QVTNewAccountOFXSetupController::showActivityChanged, m_activity,
            &QWidget::setVisible);
    connect(m_controller.get(), &QVTNewAccountOFXSetupController::labelsChanged, this,
            &QVTNewAccountOFXSetupViewController::refreshLabels);
    connect(m_controller.get(), &QVTNewAccountOFXSetupController::alertRequested, this,
            [this](const QVTNewAccountAlert &alert, bool isError) {
                showAlert(alert, isError ? QVTNewAccountAlerts::Kind::Critical : QVTNewAccountAlerts::Kind::Information);
            });
    // The controller only asks for the change; the dialog's result returns to it through
    // passwordSheetDidEnd().
    connect(m_controller.get(), &QVTNewAccountOFXSetupController::passwordChangeRequested, this,
            &QVTNewAccountOFXSetupViewController::beginPasswordChangeSheet);
    connect(m_controller.get(), &QVTNewAccountOFXSetupController::accountsFound, this,
            &QVTNewAccountOFXSetupViewController::showAccounts);
    // The labels are still blank at this point, so they are filled once without waiting for
    // labelsChanged.
    refreshLabels();
}

void QVTNewAccountOFXSetupViewController::refreshLabels()
{
    m_usernameLabel->setText(m_controller->usernameLabel());
    m_passwordLabel->setText(m_controller->passwordLabel());
    m_loginDescription->setText(m_controller->loginDescription());
    // An empty description is hidden, so that it takes up no room in the layout.
    m_loginDescription->setVisible(!m_controller->loginDescription().isEmpty());
}

void QVTNewAccountOFXSetupViewController::next()
{
    // Tested here as well as by the button, since next() can be called directly. It needs the view
    // to have been built.
    if (!m_controller->canGoForward())
        return;
    m_controller->next();
}

void QVTNewAccountOFXSetupViewController::beginPasswordChangeSheet()
{
    // The dialog is made once and reused, and its signal is connected only then. Connecting at
    // each opening would, at the third one, report a single close three times.
    if (!m_changePassword) {
        m_changePassword = new QVTNewAccountChangeOFXPasswordWindowController(window());
        connect(m_changePassword, &QDialog::finished, this, [this](int code) {
            m_controller->passwordSheetDidEnd(code, m_changePassword->password());
        });
    }
    // Clears what was typed at an earlier opening, as the same dialog is shown again.
    m_changePassword->clearPasswords();
    // open() returns at once. The result comes later through finished, for a cancelled dialog too,
    // and the code passed on tells the two apart.
    m_changePassword->open();
}

void QVTNewAccountOFXSetupViewController::showAccounts(const QVTNewAccountFIInfo &institution,
                                                       const QList<QVTOFXAvailableAccount> &accounts,
                                                       const QVTOFXSetupInfo &setupInfo)
{
    auto picker = std::make_unique<QVTNewAccountOFXAccountPickerViewController>();
    // push() takes the picker over, so this plain pointer may be used only while the assistant
    // still holds the step. The check below compares addresses and does not follow the pointer; if
    // another step is current, or the assistant is gone, the accounts are dropped.
    QVTNewAccountOFXAccountPickerViewController *pushed = picker.get();
    QPointer<QVTAssistantWindowController> assistant = this->assistant();
    push(std::move(picker));
    if (!assistant || assistant->currentViewController() != pushed)
        return;
    // Filled after the push because the first setter has the view built if it is not there yet,
    // and the picker's loadView() reads the set-up info at that moment.
    pushed->setFiInfo(institution);
    pushed->setAvailableAccounts(accounts);
    pushed->setSetupInfo(setupInfo);
}
