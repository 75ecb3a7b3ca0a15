/*
 * Lets the user choose the account that pays a loan and shows how the next payment splits into
 * interest and principal. The step's own controller is made when the assistant is about to load
 * the view, because loadView() fills the popup from it. A new choice goes to the controller and
 * then through refresh() to the label. Both next() and skip() end at the finished step, but only
 * if the controller reports success.
 */
#include "QVTNewAccountLoanScheduledPaymentViewController.h"

#include "QVTNewAccountFinishedViewController.h"
#include "QVTNewAccountLoanScheduledPaymentController.h"

#include "QVTLoanArithmetic.h"
#include "primary/QVTPrimaryAccount.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

QVTNewAccountLoanScheduledPaymentViewController::QVTNewAccountLoanScheduledPaymentViewController(
    QVTLoanDetails *scratchPadLoanDetails, const mirvo::Decimal &remainingPrinciple, qint32 paymentInterval)
    : m_scratchTerms(scratchPadLoanDetails), m_remainingPrinciple(remainingPrinciple), m_paymentInterval(paymentInterval)
{
}

QVTNewAccountLoanScheduledPaymentViewController::~QVTNewAccountLoanScheduledPaymentViewController() = default;

void QVTNewAccountLoanScheduledPaymentViewController::assistantWindowControllerWillLoadView(
    QVTAssistantWindowController &assistant)
{
    QVTNewAccountAssistantViewController::assistantWindowControllerWillLoadView(assistant);
    // Made once and kept if the hook runs again, so a choice already passed to the controller is
    // not lost. The base call above comes first, before the set-up info is read.
    if (newAccountSetupInfo() && !m_controller)
        m_controller = std::make_unique<QVTNewAccountLoanScheduledPaymentController>(
            *newAccountSetupInfo(), m_scratchTerms, m_remainingPrinciple, m_paymentInterval);
    // This test stands outside the creation check, so it is made at each call of the hook. The
    // zero timer puts the alert off until control is back in the event loop, instead of opening it
    // while the view is still being loaded. With this as the timer's context, the alert is dropped
    // if the step is destroyed first.
    if (m_controller && m_controller->needsTooFewAccountsAlert())
        QTimer::singleShot(0, this, [this] {
            showAlert({QVTNewAccountLoanScheduledPaymentController::tooFewAccountsMessage(),
                       QVTNewAccountLoanScheduledPaymentController::tooFewAccountsInformative()},
                      QVTNewAccountAlerts::Kind::Information);
            skip();
        });
}

void QVTNewAccountLoanScheduledPaymentViewController::loadView(QWidget *view)
{
    auto *form = new QFormLayout(view);
    form->addRow(new QLabel(tr("Set up the scheduled payment of the loan.")));
    m_payFrom = new QComboBox;
    m_payFrom->setObjectName(QStringLiteral("payingAccountPopup"));
    // With too few accounts the popup stays empty, as the timer above then skips the step. The
    // items carry the account pointers as void pointers without owning them, so the accounts must
    // outlive the popup.
    if (m_controller && !m_controller->needsTooFewAccountsAlert())
        for (QVTPrimaryAccount *account : m_controller->scheduleMatchTemplateSetupController().possibleSourceAccounts())
            m_payFrom->addItem(account->name(), QVariant::fromValue(static_cast<void *>(account)));
    form->addRow(tr("Pay from:"), m_payFrom);
    m_split = new QLabel;
    m_split->setObjectName(QStringLiteral("nextPayment"));
    form->addRow(tr("Next payment:"), m_split);
    QPushButton *forward = makeButtonBar(true, tr("Continue"));
    auto *skipButton = new QPushButton(tr("Skip"));
    skipButton->setObjectName(QStringLiteral("skipButton"));
    // Goes in just before the bar's last item. In a bar of three items the index is 2, so Skip
    // becomes the third and the former third moves to fourth place.
    buttonBarLayout()->insertWidget(buttonBarLayout()->count() - 1, skipButton);
    connect(forward, &QPushButton::clicked, this, &QVTNewAccountLoanScheduledPaymentViewController::next);
    connect(skipButton, &QPushButton::clicked, this, &QVTNewAccountLoanScheduledPaymentViewController::skip);
    // Connected after the popup is filled, so adding the first item, which selects it, does not
    // run this handler. If no item is current, the data is an invalid QVariant and the controller
    // gets a null account.
    connect(m_payFrom, &QComboBox::currentIndexChanged, this, [this](int) {
        if (m_controller)
            m_controller->setPayingAccount(static_cast<QVTPrimaryAccount *>(m_payFrom->currentData().value<void *>()));
        refresh();
    });
    // Fills the label for the first time, without waiting for a change in the popup.
    refresh();
}

void QVTNewAccountLoanScheduledPaymentViewController::refresh()
{
    if (!m_controller || !m_split)
        return;
    // The schedule is refreshed before the two amounts are read, so the label follows the account
    // just chosen.
    m_controller->refreshPayoffSchedule();
    m_split->setText(tr("%1 interest, %2 principal")
                         .arg(qvtLoanPlainAmountText(m_controller->nextInterestPaymentAmount()),
                              qvtLoanPlainAmountText(m_controller->nextPrincipalPaymentAmount())));
}

void QVTNewAccountLoanScheduledPaymentViewController::next()
{
    mirvo::Error error;
    // On failure the controller fills in the error, and the step stays open for another try.
    if (!m_controller || !m_controller->next(&error)) {
        showAlert({error.localizedDescription(), error.localizedRecoverySuggestion()}, QVTNewAccountAlerts::Kind::Critical);
        return;
    }
    push(std::make_unique<QVTNewAccountFinishedViewController>());
}

void QVTNewAccountLoanScheduledPaymentViewController::skip()
{
    // Skipping can fail too, so it is checked just as next() is before the assistant moves on.
    mirvo::Error error;
    if (!m_controller || !m_controller->skip(&error)) {
        showAlert({error.localizedDescription(), error.localizedRecoverySuggestion()}, QVTNewAccountAlerts::Kind::Critical);
        return;
    }
    push(std::make_unique<QVTNewAccountFinishedViewController>());
}
