/*
 * Walks the user through linking an account to online banking, one pane at a time. The panes are
 * built once into a stack, and their buttons and fields do little more than call the set-up
 * controller. The controller holds the state and decides which pane comes next; its signals lead
 * back to showPane and the refresh methods, which copy that state into the widgets. Because data
 * flows in this circle, user edits and programmatic updates are kept apart so that a refresh
 * doesn't feed back into the controller.
 */
#include "QVTOFXSetupSheet.h"

#include "QVTOnlineServiceSettings.h"
#include "onlinebanking/directory/QVTOFXAvailableServers.h"

#include "CVLOFXSetupController.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

// A pane: its content above a row of buttons on the right.
QWidget *setupPane(QWidget *content, const QList<QPushButton *> &buttons, QSize size)
{
    auto *pane = new QWidget;
    auto *layout = new QVBoxLayout(pane);
    layout->addWidget(content, 1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton *button : buttons)
        row->addWidget(button);
    layout->addLayout(row);
    // Kept as a property because showPane sets the minimum size of hidden panes to zero and needs
    // the real size again when the pane returns.
    pane->setProperty("paneSize", size);
    pane->setMinimumSize(size);
    return pane;
}

QLabel *setupPlainLabel(const QString &text, bool wrap = true)
{
    auto *label = new QLabel(text);
    // Some of these labels show names and messages from outside, which must appear as typed and
    // not be read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    return label;
}

QLabel *setupTitleLabel(const QString &text)
{
    QLabel *label = setupPlainLabel(text);
    QFont font = label->font();
    font.setBold(true);
    // A fifth larger than the default: 10 points become 12.
    font.setPointSizeF(font.pointSizeF() * 1.2);
    label->setFont(font);
    return label;
}

QTableWidget *setupTable(const QStringList &headers)
{
    // Starts without rows; the refresh methods set the row count. The table isn't sortable, so a
    // row number stays the index of the record it was filled from.
    auto *table = new QTableWidget(0, int(headers.size()));
    table->setHorizontalHeaderLabels(headers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

std::optional<int> selectedRow(const QTableWidget *table)
{
    const QList<QTableWidgetSelectionRange> ranges = table->selectedRanges();
    // No selection is reported as nullopt, so that it can't be confused with row 0. With
    // whole-row, single selection there is at most one range, and its bottom row is the chosen
    // one.
    if (ranges.isEmpty())
        return std::nullopt;
    return ranges.last().bottomRow();
}

} // namespace

QVTOFXSetupSheet::QVTOFXSetupSheet(CVLOFXSetupController *controller, QWidget *parent)
    : QDialog(parent)
    , m_controller(controller)
{
    setWindowTitle(tr("Set Up Online Banking"));
    setWindowModality(Qt::WindowModal);
    m_panes = new QStackedWidget(this);
    // Pages in the order of their tags.
    m_panes->addWidget(makeInstitutionPane());
    m_panes->addWidget(makeCredentialsPane());
    m_panes->addWidget(makeActivityPane());
    m_panes->addWidget(makeSetupOKPane());
    m_panes->addWidget(makeFoundAccountsPane());
    m_panes->addWidget(makeOverviewPane());
    m_panes->addWidget(makeNewPasswordPane());
    m_panes->addWidget(makeAdvancedSetupPane());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_panes);

    // Connected after the panes exist, since the slots write to widgets which the make methods
    // create.
    connect(controller, &QVTOFXSetupController::paneChanged, this, &QVTOFXSetupSheet::showPane);
    connect(controller, &QVTOFXSetupController::financialInstitutionsChanged, this,
            &QVTOFXSetupSheet::refreshInstitutions);
    connect(controller, &QVTOFXSetupController::foundAccountsChanged, this, &QVTOFXSetupSheet::refreshFoundAccounts);
    connect(controller, &QVTOFXSetupController::activityInfoChanged, this, &QVTOFXSetupSheet::refreshActivity);
    // The activity information also carries the flag that says bank details are loading, so
    // Continue has to follow it too.
    connect(controller, &QVTOFXSetupController::activityInfoChanged, this,
            &QVTOFXSetupSheet::refreshInstitutionControls);
    connect(controller, &QVTOFXSetupController::usersAccountInfoChanged, this, &QVTOFXSetupSheet::refreshUserFields);
    // The institution affects the sign-on title and the closing text as well as whether Continue
    // is enabled.
    connect(controller, &QVTOFXSetupController::selectedFinancialInstitutionInfoChanged, this, [this] {
        refreshUserFields();
        refreshInstitutionControls();
    });
    connect(controller, &QVTOFXSetupController::alertRequested, this, &QVTOFXSetupSheet::showAlert);
    connect(controller, &QVTOFXSetupController::beepRequested, this, [] { QApplication::beep(); });
    connect(controller, &QVTOFXSetupController::closeRequested, this, &QDialog::accept);
    connect(controller, &CVLOFXSetupController::accountNameChanged, this, &QVTOFXSetupSheet::refreshUserFields);

    // The controller may already hold state from before this sheet existed, and signals sent then
    // were missed, so everything is read once here. The pane comes last, when its contents are
    // filled.
    refreshInstitutions();
    refreshFoundAccounts();
    refreshActivity();
    refreshUserFields();
    refreshInstitutionControls();
    showPane(controller->currentPane());
}

bool QVTOFXSetupSheet::optionHeld()
{
    // Qt reports the Option key of a Mac keyboard as Alt. The state is read at the moment of the
    // click.
    return QApplication::keyboardModifiers().testFlag(Qt::AltModifier);
}

void QVTOFXSetupSheet::reject()
{
    // Escape is the shown pane's Cancel, which ends what the pane runs.
    QWidget *pane = m_panes ? m_panes->currentWidget() : nullptr;
    // Buttons are found by object name, so a pane takes part by naming its button "cancelButton".
    // Panes that offer Back or Done instead have no match, and Escape closes the dialog directly.
    for (QPushButton *cancel : pane ? pane->findChildren<QPushButton *>(QStringLiteral("cancelButton")) : QList<QPushButton *>())
        if (cancel->isVisible() && cancel->isEnabled()) {
            // Each Cancel button has its own handler, such as cancelConnection on the activity
            // pane, so clicking it ends the right work. Closing is then up to the controller's
            // closeRequested signal.
            cancel->click();
            return;
        }
    QDialog::reject();
}

void QVTOFXSetupSheet::beginSheet()
{
    // Chosen before the dialog is shown: while it is hidden, showPane sets the size at once, so
    // the sheet doesn't open at one size and then animate to another.
    m_controller->showAppropriateFirstPane();
    open();
}

QWidget *QVTOFXSetupSheet::makeOverviewPane()
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->addWidget(setupTitleLabel(tr("Online Banking")));
    layout->addWidget(setupPlainLabel(
        tr("Mirvo can download your transactions directly from your bank. Choose your financial institution, sign on "
           "with the user name and password your bank gave you for online banking, and pick the account to link.")));
    layout->addStretch(1);
    m_doNotShowOverview = new QCheckBox(tr("Do not show this overview again"));
    // Set before the connection below, so that showing the stored choice doesn't write it back.
    m_doNotShowOverview->setChecked(m_controller->doNotShowOverview());
    connect(m_doNotShowOverview, &QCheckBox::toggled, this, [this](bool on) { m_controller->setDoNotShowOverview(on); });
    layout->addWidget(m_doNotShowOverview);
    auto *cancel = new QPushButton(tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *next = new QPushButton(tr("Continue"));
    next->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, [this] { m_controller->cancel(); });
    // No pane is switched here; the controller reports through paneChanged when another one should
    // show.
    connect(next, &QPushButton::clicked, this, [this] { m_controller->getAvailableOFXServers(); });
    return setupPane(content, {cancel, next}, QSize(520, 260));
}

QWidget *QVTOFXSetupSheet::makeInstitutionPane()
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->addWidget(setupTitleLabel(tr("Choose Your Financial Institution")));
    // The second argument reads the stored address when it is called, so it reflects the settings
    // at that time and not those at construction.
    layout->addWidget(new QVTOnlineServiceSettings::QVTMissingAddressNotice(
        QVTOnlineServiceSettings::institutionDirectoryMissingSentence(),
        [] { return QVTOFXDirectoryConfiguration::fromUserDefaults().baseURL.isEmpty(); }));
    m_institutions = setupTable({tr("Name")});
    m_institutions->horizontalHeader()->hide();
    connect(m_institutions, &QTableWidget::itemSelectionChanged, this,
            [this] { m_controller->selectFinancialInstitution(selectedRow(m_institutions)); });
    layout->addWidget(m_institutions, 1);
    auto *back = new QPushButton(tr("Back"));
    m_institutionContinue = new QPushButton(tr("Continue"));
    m_institutionContinue->setDefault(true);
    connect(back, &QPushButton::clicked, this, [this] { m_controller->showPaneMatchingTag(int(QVTOFXSetupPane::Overview)); });
    connect(m_institutionContinue, &QPushButton::clicked, this,
            [this] { m_controller->advanceFromFIPane(optionHeld()); });
    return setupPane(content, {back, m_institutionContinue}, QSize(520, 420));
}

QWidget *QVTOFXSetupSheet::makeCredentialsPane()
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    // Created empty; refreshUserFields writes the text once it knows the institution.
    m_signOnTitle = setupTitleLabel(QString());
    layout->addWidget(m_signOnTitle);
    layout->addWidget(setupPlainLabel(tr("Enter the user name and password you use for online banking at this "
                                         "financial institution.")));
    auto *form = new QFormLayout;
    m_username = new QLineEdit;
    m_password = new QLineEdit;
    m_password->setEchoMode(QLineEdit::Password);
    form->addRow(tr("User name:"), m_username);
    form->addRow(tr("Password:"), m_password);
    layout->addLayout(form);
    layout->addStretch(1);
    // textEdited fires for typing but not for setText, so when refreshUserFields fills the field
    // the value isn't sent back to the controller.
    connect(m_username, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_controller->setUsersAccountInfoValue(QStringLiteral("username"), text); });
    connect(m_password, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_controller->setUsersAccountInfoValue(QStringLiteral("password"), text); });
    auto *back = new QPushButton(tr("Back"));
    auto *next = new QPushButton(tr("Continue"));
    next->setDefault(true);
    connect(back, &QPushButton::clicked, this,
            [this] { m_controller->showPaneMatchingTag(int(QVTOFXSetupPane::FinancialInstitutions)); });
    connect(next, &QPushButton::clicked, this, [this] { m_controller->beginConnectionRoutine(optionHeld()); });
    return setupPane(content, {back, next}, QSize(480, 240));
}

QWidget *QVTOFXSetupSheet::makeActivityPane()
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    m_activityTitle = setupTitleLabel(QString());
    m_activityInfo = setupPlainLabel(QString());
    m_progress = new QProgressBar;
    m_progress->setTextVisible(false);
    layout->addStretch(1);
    layout->addWidget(m_activityTitle);
    layout->addWidget(m_progress);
    layout->addWidget(m_activityInfo);
    layout->addStretch(1);
    auto *cancel = new QPushButton(tr("Cancel"));
    // The name is what reject looks for, so that Escape acts like this button.
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Stops the running connection, unlike the overview's and the account list's Cancel, which
    // call cancel().
    connect(cancel, &QPushButton::clicked, this, [this] { m_controller->cancelConnection(); });
    return setupPane(content, {cancel}, QSize(440, 170));
}

QWidget *QVTOFXSetupSheet::makeSetupOKPane()
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->addWidget(setupTitleLabel(tr("Online Banking Is Set Up")));
    // Left empty until refreshUserFields fills in the account and the institution.
    m_finishedText = setupPlainLabel(QString());
    layout->addWidget(m_finishedText);
    layout->addStretch(1);
    auto *download = new QPushButton(tr("Download Transactions Now"));
    auto *done = new QPushButton(tr("Done"));
    done->setDefault(true);
    connect(download, &QPushButton::clicked, this, [this] { m_controller->downloadTransactionsNow(); });
    connect(done, &QPushButton::clicked, this, [this] { m_controller->done(); });
    return setupPane(content, {download, done}, QSize(480, 180));
}

QWidget *QVTOFXSetupSheet::makeFoundAccountsPane()
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->addWidget(setupTitleLabel(tr("Choose the Account to Link")));
    layout->addWidget(setupPlainLabel(tr("Your financial institution has these accounts for you. Choose the one "
                                         "that belongs to this account.")));
    m_found = setupTable({tr("Account #"), tr("Type"), tr("Routing #")});
    layout->addWidget(m_found, 1);
    auto *cancel = new QPushButton(tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *link = new QPushButton(tr("Link Account"));
    link->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, [this] { m_controller->cancel(); });
    // Passes the row as an index into the found accounts, which refreshFoundAccounts lists in
    // order. If nothing is selected the controller receives nullopt and has to deal with it.
    connect(link, &QPushButton::clicked, this, [this] { m_controller->linkAccountWithSelected(selectedRow(m_found)); });
    return setupPane(content, {cancel, link}, QSize(520, 320));
}

QWidget *QVTOFXSetupSheet::makeNewPasswordPane()
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->addWidget(setupTitleLabel(tr("Choose a New Password")));
    layout->addWidget(setupPlainLabel(tr("Your financial institution asks you to change your password before you "
                                         "can go on. Enter the new password twice.")));
    auto *form = new QFormLayout;
    m_newPassword = new QLineEdit;
    m_newPassword->setEchoMode(QLineEdit::Password);
    m_verifyPassword = new QLineEdit;
    m_verifyPassword->setEchoMode(QLineEdit::Password);
    form->addRow(tr("New password:"), m_newPassword);
    form->addRow(tr("Verify:"), m_verifyPassword);
    layout->addLayout(form);
    layout->addStretch(1);
    auto *cancel = new QPushButton(tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *change = new QPushButton(tr("Change Password"));
    change->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, [this] { m_controller->cancelPasswordChange(); });
    connect(change, &QPushButton::clicked, this, [this] {
        // Both texts are copied before the fields are cleared, and the fields are cleared before
        // the controller acts. A further attempt therefore starts with empty fields, and the
        // passwords don't stay in the widgets. Whether the two match isn't tested here.
        const QString password = m_newPassword->text();
        const QString verify = m_verifyPassword->text();
        m_newPassword->clear();
        m_verifyPassword->clear();
        m_controller->changePassword(password, verify);
    });
    return setupPane(content, {cancel, change}, QSize(480, 240));
}

QWidget *QVTOFXSetupSheet::makeAdvancedSetupPane()
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->addWidget(setupTitleLabel(tr("Enter Your Account Details")));
    layout->addWidget(setupPlainLabel(tr("Type the account number as your financial institution knows it. Mirvo "
                                         "then tries a download to test the set-up.")));
    auto *form = new QFormLayout;
    // Has no text yet because the wording comes from the controller's accountNumberLabel.
    m_accountNumberLabel = new QLabel;
    m_accountNumber = new QLineEdit;
    // Kept as a member, unlike the labels of the other forms, because it must be hidden together
    // with its field when the request needs no routing number.
    m_routingNumberLabel = new QLabel(tr("Routing #"));
    m_routingNumber = new QLineEdit;
    form->addRow(m_accountNumberLabel, m_accountNumber);
    form->addRow(m_routingNumberLabel, m_routingNumber);
    layout->addLayout(form);
    layout->addStretch(1);
    // Edits go to the controller as they are typed, so the test button needs to pass no values.
    connect(m_accountNumber, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_controller->setUsersAccountInfoValue(QStringLiteral("accountNumber"), text); });
    connect(m_routingNumber, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_controller->setUsersAccountInfoValue(QStringLiteral("routingNumber"), text); });
    auto *back = new QPushButton(tr("Back"));
    auto *test = new QPushButton(tr("Test Download"));
    test->setDefault(true);
    connect(back, &QPushButton::clicked, this,
            [this] { m_controller->showPaneMatchingTag(int(QVTOFXSetupPane::Credentials)); });
    connect(test, &QPushButton::clicked, this, [this] { m_controller->beginStatementRequestToTestSetup(); });
    return setupPane(content, {back, test}, QSize(480, 240));
}

void QVTOFXSetupSheet::showPane(QVTOFXSetupPane pane)
{
    // The pane's number is used directly as the page index. A number without a page gives null,
    // and the current pane stays.
    QWidget *page = m_panes->widget(int(pane));
    if (!page)
        return;
    // Only the shown pane counts for the window's size: the stack would
    // otherwise keep the largest pane's.
    for (int index = 0; index < m_panes->count(); ++index) {
        const auto policy = m_panes->widget(index) == page ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        m_panes->widget(index)->setSizePolicy(policy, policy);
        // Going from the institution pane (520 by 420) to the activity pane (440 by 170), the
        // first drops to a minimum of zero and the second gets its stored size back. If the first
        // kept its minimum, the stack couldn't shrink below it.
        m_panes->widget(index)->setMinimumSize(m_panes->widget(index) == page ? page->property("paneSize").toSize()
                                                                              : QSize(0, 0));
    }
    m_panes->setCurrentWidget(page);
    // Done before the resize, as the previous pane's larger minimum on the dialog would stop it
    // from shrinking.
    setMinimumSize(page->minimumSize());
    // The window takes the pane's size and keeps its top edge.
    const QSize size = page->minimumSize();
    QRect target = geometry();
    // setSize moves the right and bottom edges and leaves the top left corner where it is.
    target.setSize(size);
    if (!isVisible()) {
        setGeometry(target);
        return;
    }
    // No start value is given, so the animation begins at the geometry the window has when it
    // starts. It deletes itself when it ends.
    auto *animation = new QPropertyAnimation(this, "geometry", this);
    animation->setDuration(150);
    animation->setEndValue(target);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void QVTOFXSetupSheet::refreshInstitutions()
{
    // Removing rows can change the selection, which would call selectFinancialInstitution while
    // the controller is still announcing its new list. Just the table's own signals are blocked;
    // its model still tells the view to repaint.
    const QSignalBlocker blocker(m_institutions);
    const QList<QVariantMap> &records = m_controller->financialInstitutions();
    m_institutions->setRowCount(int(records.size()));
    for (int row = 0; row < records.size(); ++row)
        m_institutions->setItem(row, 0, new QTableWidgetItem(records.at(row).value(QStringLiteral("name")).toString()));
}

void QVTOFXSetupSheet::refreshFoundAccounts()
{
    const QVariantList accounts = m_controller->foundAccounts();
    m_found->setRowCount(int(accounts.size()));
    for (int row = 0; row < accounts.size(); ++row) {
        const QVariantMap account = accounts.at(row).toMap();
        // The columns follow the headers given in makeFoundAccountsPane. The keys are OFX element
        // names, and a missing one leaves its cell empty.
        m_found->setItem(row, 0, new QTableWidgetItem(account.value(QStringLiteral("ACCTID")).toString()));
        m_found->setItem(row, 1, new QTableWidgetItem(account.value(QStringLiteral("ACCTTYPE")).toString()));
        m_found->setItem(row, 2, new QTableWidgetItem(account.value(QStringLiteral("BANKID")).toString()));
    }
}

void QVTOFXSetupSheet::refreshActivity()
{
    const QVariantMap activity = m_controller->activityInfo();
    m_activityTitle->setText(activity.value(QStringLiteral("messageTitle")).toString());
    m_activityInfo->setText(activity.value(QStringLiteral("additionalInfo")).toString());
    if (activity.value(QStringLiteral("isIndeterminate")).toBool()) {
        // A range from 0 to 0 puts the progress bar into its busy state.
        m_progress->setRange(0, 0);
    } else {
        // The bar takes ints, so a larger maximum is cut to the int limit: 5000000000 becomes
        // 2147483647. A negative or missing maximum becomes 0, which shows as busy just like the
        // case above.
        const qint64 maximum =
            std::clamp<qint64>(activity.value(QStringLiteral("maxValue")).toLongLong(), 0, std::numeric_limits<int>::max());
        m_progress->setRange(0, int(maximum));
        // Bounded by the maximum already cut down, so the value fits an int and stays within the
        // bar's range.
        m_progress->setValue(int(std::clamp<qint64>(activity.value(QStringLiteral("value")).toLongLong(), 0, maximum)));
    }
}

void QVTOFXSetupSheet::refreshUserFields()
{
    const QVariantMap info = m_controller->usersAccountInfo();
    const auto setText = [](QLineEdit *field, const QString &text) {
        // Typing comes back here through usersAccountInfoChanged. Setting the same text again
        // would move the cursor to the end in the middle of an edit, so equal text is left alone.
        if (field->text() != text)
            field->setText(text);
    };
    setText(m_username, info.value(QStringLiteral("username")).toString());
    setText(m_password, info.value(QStringLiteral("password")).toString());
    setText(m_accountNumber, info.value(QStringLiteral("accountNumber")).toString());
    setText(m_routingNumber, info.value(QStringLiteral("routingNumber")).toString());
    m_accountNumberLabel->setText(m_controller->accountNumberLabel());
    const bool routing = m_controller->currentRequestUsesRoutingNumber();
    // Label and field change together; hiding one alone would leave half a form row.
    m_routingNumberLabel->setVisible(routing);
    m_routingNumber->setVisible(routing);
    // The details use the key "Name" while the list records in refreshInstitutions use "name"; the
    // lookup is case-sensitive, so the two aren't interchangeable.
    const QString institution = m_controller->selectedFinancialInstitutionInfo().value(QStringLiteral("Name")).toString();
    m_signOnTitle->setText(institution.isEmpty() ? tr("Sign On") : tr("Sign On to %1").arg(institution));
    m_finishedText->setText(tr("%1 will download its transactions from %2.")
                                .arg(m_controller->accountName(), institution.isEmpty() ? tr("your bank") : institution));
}

void QVTOFXSetupSheet::refreshInstitutionControls()
{
    // Continue waits for the chosen institution's details.
    const bool loading = m_controller->activityInfo().value(QStringLiteral("gettingBankInfo")).toBool();
    m_institutionContinue->setEnabled(!loading && !m_controller->serverURL().isEmpty());
}

void QVTOFXSetupSheet::showAlert(const QVTOFXSetupAlert &alert, bool critical)
{
    auto *box = new QMessageBox(critical ? QMessageBox::Critical : QMessageBox::Warning, alert.title, QString(),
                                QMessageBox::Ok, this);
    // Set before the text, so that the message isn't interpreted as markup.
    box->setTextFormat(Qt::PlainText);
    // With a title, the title is the main text and the message goes beneath it. Without one, the
    // message moves up to the main text, so the box isn't blank.
    box->setText(alert.title.isEmpty() ? alert.text : alert.title);
    if (!alert.title.isEmpty())
        box->setInformativeText(alert.text);
    // The box is opened without waiting, so nothing here is left to delete it; it does so itself
    // when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    m_lastAlert = box;
    // Returns at once, so the controller's signal isn't held up until the user answers.
    box->open();
}
