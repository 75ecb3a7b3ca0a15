/*
 * Takes an institution's web site and name by hand and writes them into the scratch account while
 * they are typed. loadView connects both fields to controlTextDidChange, which stores the trimmed
 * text and sets whether Continue is enabled. next reads nothing from the fields; it only looks at
 * the account's type to choose the following step.
 */
#include "QVTNewAccountOtherFISetupViewController.h"

#include "QVTNewAccountLoanSettingsViewController.h"
#include "QVTNewAccountWebImportViewController.h"

#include "primary/QVTPrimaryAccount.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void QVTNewAccountOtherFISetupViewController::loadView(QWidget *view)
{
    auto *form = new QFormLayout(view);
    form->addRow(new QLabel(tr("Where is this account held?")));
    m_site = new QLineEdit;
    m_site->setObjectName(QStringLiteral("bankWebSiteURL"));
    form->addRow(tr("Web site:"), m_site);
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("bankName"));
    form->addRow(tr("Institution:"), m_name);
    m_forward = makeButtonBar(true, tr("Continue"));
    m_forward->setEnabled(false);
    connect(m_forward, &QPushButton::clicked, this, &QVTNewAccountOtherFISetupViewController::next);
    // The tag tells the shared handler which field changed: 0 is the web site, 1 the name.
    connect(m_site, &QLineEdit::textChanged, this, [this](const QString &t) { controlTextDidChange(0, t); });
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString &t) { controlTextDidChange(1, t); });
}

void QVTNewAccountOtherFISetupViewController::controlTextDidChange(int tag, const QString &text)
{
    QVTPrimaryAccount *account = scratchPadAccount();
    if (!account)
        return;
    if (tag == 0)
        account->setBankWebSiteURLText(text.trimmed());
    else
        account->setBankName(text.trimmed());
    // The typed text must not be empty, and the account must also give back a value that is not
    // empty, so text the account did not keep leaves Continue disabled. Only the field edited last
    // is tested.
    m_canGoForward = !text.isEmpty()
        && (tag == 0 ? !account->bankWebSiteURLText().isEmpty() : !account->bankName().isEmpty());
    m_forward->setEnabled(m_canGoForward);
}

void QVTNewAccountOtherFISetupViewController::next()
{
    if (!scratchPadAccount())
        return;
    if (scratchPadAccount()->accountType() == 10)
        push(std::make_unique<QVTNewAccountLoanSettingsViewController>());
    else
        push(std::make_unique<QVTNewAccountWebImportViewController>());
}
