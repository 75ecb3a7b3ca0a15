/*
 * Runs one shared password dialog that sets, changes or removes a document's password. runSheet
 * fills it with the present state and a delegate, the check box decides whether the two fields can
 * be edited, and the OK button checks the entry before the dialog ends. Both buttons lead to end,
 * which empties the fields, closes the dialog and then tells the delegate the outcome. The
 * delegate is held as a plain pointer, so it must live until that call.
 */
#include "ChangePassword.h"

#include "QVTPasswordSheets.h"
#include "QVTUserInteraction.h"

#include "primary/QVTAccountModelErrors.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ChangePasswordDetail {

// The guarded pointer turns null when the panel is destroyed along with the window it was last
// parented to, so sharedInstance can tell that it must build another.
QPointer<ChangePassword> &sharedPanel()
{
    static QPointer<ChangePassword> panel;
    return panel;
}

// Widgets must go before the application does.
void deleteSharedPanel()
{
    delete sharedPanel().data();
}

} // namespace ChangePasswordDetail

ChangePassword &ChangePassword::sharedInstance()
{
    QPointer<ChangePassword> &panel = ChangePasswordDetail::sharedPanel();
    if (!panel) {
        // The static initialiser registers the clean-up once, however many times the panel is
        // built again; the routine looks up the current panel when it runs, and deleting null does
        // nothing.
        static const bool cleanupAdded = (qAddPostRoutine(ChangePasswordDetail::deleteSharedPanel), true);
        Q_UNUSED(cleanupAdded);
        panel = new ChangePassword;
    }
    return *panel;
}

ChangePassword::ChangePassword()
    : m_protect(new QCheckBox(qvtLocalizedString(QStringLiteral("Protect this document with a password")), this)),
      m_password(new QLineEdit(this)), m_verify(new QLineEdit(this)), m_lockImage(new QLabel(this))
{
    setObjectName(QStringLiteral("Password"));
    setWindowTitle(qvtLocalizedString(QStringLiteral("Password")));
    m_protect->setObjectName(QStringLiteral("protectSwitch"));
    m_password->setObjectName(QStringLiteral("passwordField"));
    m_verify->setObjectName(QStringLiteral("verifyField"));
    for (QLineEdit *field : {m_password, m_verify}) {
        field->setEchoMode(QLineEdit::Password);
        field->setMinimumWidth(220);
    }
    m_lockImage->setPixmap(qvtLockImage(true));

    auto *fields = new QFormLayout;
    fields->addRow(qvtLocalizedString(QStringLiteral("Password:")), m_password);
    fields->addRow(qvtLocalizedString(QStringLiteral("Verify:")), m_verify);
    auto *column = new QVBoxLayout;
    column->addWidget(m_protect);
    column->addLayout(fields);
    auto *row = new QHBoxLayout;
    row->addWidget(m_lockImage, 0, Qt::AlignTop);
    row->addLayout(column, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);

    connect(m_protect, &QCheckBox::toggled, this, &ChangePassword::toggleProtection);
    connect(buttons, &QDialogButtonBox::accepted, this, &ChangePassword::changePassword);
    connect(buttons, &QDialogButtonBox::rejected, this, &ChangePassword::cancel);
    setFieldsEditable(false);
}

ChangePassword::~ChangePassword() = default;

void ChangePassword::runSheet(QWidget *window, bool protect, const QString &password,
                              ChangePasswordModalDelegate *modalDelegate)
{
    m_modalDelegate = modalDelegate;
    if (parentWidget() != window)
        setParent(window, windowFlags());
    setWindowModality(Qt::ApplicationModal);
    {
        // The signal would come only if the state changed, so it is silenced here and
        // toggleProtection is called once below, whatever the state was before.
        const QSignalBlocker quiet(m_protect);
        m_protect->setChecked(protect);
    }
    m_password->setText(password);
    m_verify->setText(password);
    toggleProtection();
    open();
    if (protect)
        m_password->setFocus();
}

bool ChangePassword::isProtected() const
{
    return m_protect->isChecked();
}

void ChangePassword::toggleProtection()
{
    setFieldsEditable(m_protect->isChecked());
}

void ChangePassword::setFieldsEditable(bool editable)
{
    for (QLineEdit *field : {m_password, m_verify}) {
        field->setReadOnly(!editable);
        field->setEnabled(editable);
    }
    m_lockImage->setPixmap(qvtLockImage(editable));
}

// One empty field is enough: "abc" and "" give true. Two empty fields would pass comparePassword
// as equal, so changePassword needs this test as well.
bool ChangePassword::fieldsAreNil() const
{
    return m_password->text().isEmpty() || m_verify->text().isEmpty();
}

bool ChangePassword::comparePassword() const
{
    return m_password->text() == m_verify->text();
}

void ChangePassword::changePassword()
{
    // Without protection the fields are read-only: their contents cannot
    // keep anyone from switching protection off.
    if (isProtected() && (fieldsAreNil() || !comparePassword())) {
        QVTUserInteraction::current().beep();
        m_password->selectAll();
        m_password->setFocus();
        return;
    }
    end(false);
}

void ChangePassword::cancel()
{
    end(true);
}

void ChangePassword::end(bool cancelled)
{
    // The delegate is taken out first and called last: by then the member is null and the dialog
    // closed, so a delegate that calls runSheet again does not have its new state overwritten
    // here.
    ChangePasswordModalDelegate *delegate = std::exchange(m_modalDelegate, nullptr);
    const bool protect = isProtected();
    // Copied before the fields are cleared. With protection off the delegate gets a null string
    // and false, even if the disabled fields still held text.
    const QString password = protect ? m_password->text() : QString();
    m_password->clear();
    m_verify->clear();
    done(cancelled ? 0 : 1);
    if (!delegate)
        return;
    if (cancelled)
        delegate->sheetDidCancel();
    else
        delegate->sheetDidEndWithPassword(password, protect);
}
