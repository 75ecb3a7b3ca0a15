/*
 * Asks for a new password twice and ends with 1 once both entries match, or with 0 on a cancel.
 * The button box leads to ok() and cancel(), and an edit in either field leads to textChanged(). A
 * refused OK raises the warning, which stays until the entries match or clearPasswords() is
 * called.
 */
#include "QVTNewAccountChangeOFXPasswordWindowController.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QVTNewAccountChangeOFXPasswordWindowController::QVTNewAccountChangeOFXPasswordWindowController(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("QVTNewAccountChangeOFXPasswordWindow"));
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(tr("Your bank asks you to choose a new password."));
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    auto *form = new QFormLayout;
    m_password = new QLineEdit;
    m_password->setObjectName(QStringLiteral("passwordField"));
    m_password->setEchoMode(QLineEdit::Password);
    m_verified = new QLineEdit;
    m_verified->setObjectName(QStringLiteral("verifiedPasswordField"));
    m_verified->setEchoMode(QLineEdit::Password);
    form->addRow(tr("New password:"), m_password);
    form->addRow(tr("Verify password:"), m_verified);
    layout->addLayout(form);
    m_warning = new QLabel(tr("The passwords must match and may not be empty."));
    m_warning->setObjectName(QStringLiteral("passwordsInvalidWarning"));
    m_warning->setStyleSheet(QStringLiteral("color: #b00020;"));
    m_warning->hide();
    layout->addWidget(m_warning);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QVTNewAccountChangeOFXPasswordWindowController::ok);
    connect(buttons, &QDialogButtonBox::rejected, this, &QVTNewAccountChangeOFXPasswordWindowController::cancel);
    connect(m_password, &QLineEdit::textChanged, this, &QVTNewAccountChangeOFXPasswordWindowController::textChanged);
    connect(m_verified, &QLineEdit::textChanged, this, &QVTNewAccountChangeOFXPasswordWindowController::textChanged);
}

QString QVTNewAccountChangeOFXPasswordWindowController::password() const
{
    return m_password->text();
}

QString QVTNewAccountChangeOFXPasswordWindowController::verifiedPassword() const
{
    return m_verified->text();
}

// Emptying the fields does not lower a raised warning by itself, because textChanged() waits for a
// valid pair and empty entries are not one; hence the explicit reset.
void QVTNewAccountChangeOFXPasswordWindowController::clearPasswords()
{
    m_password->clear();
    m_verified->clear();
    setPasswordsInvalid(false);
    m_password->setFocus();
}

bool QVTNewAccountChangeOFXPasswordWindowController::passwordsValid() const
{
    // Two empty fields would compare equal, so emptiness is ruled out first. The comparison is
    // exact: "abc" and "abc " do not match.
    return !password().isEmpty() && !verifiedPassword().isEmpty() && password() == verifiedPassword();
}

void QVTNewAccountChangeOFXPasswordWindowController::setPasswordsInvalid(bool invalid)
{
    m_passwordsInvalid = invalid;
    m_warning->setVisible(invalid);
}

void QVTNewAccountChangeOFXPasswordWindowController::textChanged()
{
    // An edit can lower the warning but not raise it, so half-typed entries bring up no warning
    // before OK is pressed.
    if (m_passwordsInvalid && passwordsValid())
        setPasswordsInvalid(false);
}

void QVTNewAccountChangeOFXPasswordWindowController::ok()
{
    if (passwordsValid())
        done(1);
    else
        setPasswordsInvalid(true);
}

void QVTNewAccountChangeOFXPasswordWindowController::cancel()
{
    // Escape arrives here too, through the reject() override, so the dialog must end with done():
    // calling reject() would come straight back and recurse.
    done(0);
}
