/*
 * Asks for an interest rate in percent, with an explanation chosen by the account's type, and
 * stores it on the scratch account. The rate is optional: next moves on to the institution list
 * whether or not one was typed.
 */
#include "QVTNewAccountSetInterestRateViewController.h"

#include "QVTNewAccountFIListViewController.h"
#include "QVTNewAccountNameTypeController.h"

#include "primary/QVTPrimaryAccount.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QString QVTNewAccountSetInterestRateViewController::explanationText() const
{
    // Type 0 is passed when there is no scratch account, so the text can be looked up without one.
    return QVTNewAccountNameTypeController::interestRateExplanationText(
        scratchPadAccount() ? scratchPadAccount()->accountType() : 0);
}

void QVTNewAccountSetInterestRateViewController::loadView(QWidget *view)
{
    auto *form = new QFormLayout(view);
    auto *explanation = new QLabel(explanationText());
    explanation->setObjectName(QStringLiteral("explanationText"));
    form->addRow(explanation);
    m_rate = new QLineEdit;
    m_rate->setObjectName(QStringLiteral("interestRateField"));
    m_rate->setPlaceholderText(tr("for example 18.9"));
    form->addRow(tr("Interest rate (%):"), m_rate);
    connect(makeButtonBar(true, tr("Continue")), &QPushButton::clicked, this,
            &QVTNewAccountSetInterestRateViewController::next);
}

void QVTNewAccountSetInterestRateViewController::next()
{
    // A blank field leaves the account's rate as it was. The number is stored as the percentage
    // typed, so "18.9" becomes 18.9 and not 0.189.
    if (QVTPrimaryAccount *account = scratchPadAccount(); account && !m_rate->text().trimmed().isEmpty())
        account->setInterestRate(mirvo::Decimal::fromStringExactly(m_rate->text().trimmed()));
    push(std::make_unique<QVTNewAccountFIListViewController>());
}
