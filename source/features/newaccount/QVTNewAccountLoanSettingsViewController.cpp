/*
 * Collects the terms of a loan and keeps the minimum payment in step with them. Each edit goes
 * through controlTextDidChange(), which passes the value to the settings controller, reads the
 * minimum payment back and asks whether Continue may be enabled. The interval popup takes a
 * shorter path that only sets the interval and reads the payment back. When the controller accepts
 * the terms, next() hands them to the scheduled payment step.
 */
#include "QVTNewAccountLoanSettingsViewController.h"

#include "QVTNewAccountLoanScheduledPaymentViewController.h"
#include "QVTNewAccountLoanSettingsController.h"

#include "QVTLoanArithmetic.h"
#include "QVTLoanDetails.h"
#include "base/QVTFNumberFormatter.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// A blank field gives nullopt and never reaches the evaluator, so "nothing entered" stays distinct
// from an entered zero.
std::optional<mirvo::Decimal> loanAmountOf(const QLineEdit *field)
{
    std::optional<mirvo::Decimal> value;
    if (!field->text().trimmed().isEmpty())
        evaluateAmountExpression(field->text(), &value, nullptr);
    return value;
}

} // namespace

QVTNewAccountLoanSettingsViewController::QVTNewAccountLoanSettingsViewController() = default;
QVTNewAccountLoanSettingsViewController::~QVTNewAccountLoanSettingsViewController() = default;

void QVTNewAccountLoanSettingsViewController::assistantWindowControllerWillLoadView(QVTAssistantWindowController &assistant)
{
    QVTNewAccountAssistantViewController::assistantWindowControllerWillLoadView(assistant);
    // An existing controller is kept if the hook runs again, and with it the terms entered so far.
    if (newAccountSetupInfo() && !m_controller)
        m_controller = std::make_unique<QVTNewAccountLoanSettingsController>(*newAccountSetupInfo());
}

void QVTNewAccountLoanSettingsViewController::loadView(QWidget *view)
{
    auto *form = new QFormLayout(view);
    form->addRow(new QLabel(tr("Enter the terms of the loan.")));
    m_balance = new QLineEdit;
    m_balance->setObjectName(QStringLiteral("loanBalanceField"));
    form->addRow(tr("Remaining principal:"), m_balance);
    m_rate = new QLineEdit;
    m_rate->setObjectName(QStringLiteral("interestRateField"));
    form->addRow(tr("Interest rate (%):"), m_rate);
    m_payments = new QLineEdit(QStringLiteral("360"));
    m_payments->setObjectName(QStringLiteral("paymentsField"));
    form->addRow(tr("Number of payments:"), m_payments);
    m_interval = new QComboBox;
    m_interval->setObjectName(QStringLiteral("intervalPopup"));
    // The popup holds six intervals, 0 to 5, each with its number as item data. The handler below
    // reads that data, so it does not depend on the order of the items.
    for (int interval = 0; interval <= 5; ++interval)
        m_interval->addItem(qvtLoanPaymentIntervalName(interval), interval);
    form->addRow(tr("Paid every:"), m_interval);
    m_minPayment = new QLineEdit;
    m_minPayment->setObjectName(QStringLiteral("minPaymentField"));
    form->addRow(tr("Minimum payment:"), m_minPayment);
    m_forward = makeButtonBar(true, tr("Continue"));
    // Stays disabled until an edit in one of the fields makes controlTextDidChange() ask the
    // controller.
    m_forward->setEnabled(false);
    connect(m_forward, &QPushButton::clicked, this, &QVTNewAccountLoanSettingsViewController::next);
    // textEdited fires for the user's typing but not for setText(). That lets showMinimumPayment()
    // write to its field without coming back here as an edit with tag 2, which would store the
    // computed value as if it had been typed.
    connect(m_balance, &QLineEdit::textEdited, this, [this](const QString &t) { controlTextDidChange(0, t); });
    connect(m_payments, &QLineEdit::textEdited, this, [this](const QString &t) { controlTextDidChange(1, t); });
    connect(m_minPayment, &QLineEdit::textEdited, this, [this](const QString &t) { controlTextDidChange(2, t); });
    connect(m_rate, &QLineEdit::textEdited, this, [this](const QString &t) { controlTextDidChange(3, t); });
    connect(m_interval, &QComboBox::currentIndexChanged, this, [this](int) {
        if (m_controller) {
            m_controller->setPaymentInterval(m_interval->currentData().toInt());
            showMinimumPayment();
        }
    });
    if (m_controller)
        m_controller->scratchPadLoanDetails();
}

void QVTNewAccountLoanSettingsViewController::showMinimumPayment()
{
    // Without details or a computed payment the field keeps the text it has; it is not cleared.
    QVTLoanDetails *details = m_controller ? m_controller->scratchPadLoanDetails() : nullptr;
    if (details && details->minimumPayment())
        m_minPayment->setText(qvtLoanPlainAmountText(*details->minimumPayment()));
}

// The tag names the edited field: 0 is the balance, 1 the number of payments, 2 the minimum
// payment and 3 the rate. The numbers must match the connections in loadView(), and they are
// passed on to canGoForward() as well.
void QVTNewAccountLoanSettingsViewController::controlTextDidChange(int tag, const QString &text)
{
    if (!m_controller)
        return;
    switch (tag) {
    case 0:
        m_controller->setRemainingPrinciple(loanAmountOf(m_balance));
        break;
    case 1:
        // toInt() gives 0 for text that is not a whole number, so both an empty field and "30x"
        // set 0 payments.
        m_controller->setTotalNumberOfPayments(m_payments->text().toInt());
        break;
    case 2:
        if (QVTLoanDetails *details = m_controller->scratchPadLoanDetails())
            details->setMinimumPayment(loanAmountOf(m_minPayment));
        break;
    case 3:
        m_controller->setInterestRate(loanAmountOf(m_rate));
        break;
    }
    // After an edit of the minimum payment itself the field is left alone; writing to it would
    // replace the text while the user is typing.
    if (tag != 2)
        showMinimumPayment();
    m_forward->setEnabled(m_controller->canGoForward(tag, text));
}

void QVTNewAccountLoanSettingsViewController::next()
{
    if (!m_controller)
        return;
    mirvo::Error error;
    if (!m_controller->next(&error)) {
        showAlert({error.localizedDescription(), error.localizedRecoverySuggestion()}, QVTNewAccountAlerts::Kind::Warning);
        return;
    }
    // The next step stores the details pointer itself, so the object must stay valid for as long
    // as that step uses it. A principal that was never set is passed as 0.
    push(std::make_unique<QVTNewAccountLoanScheduledPaymentViewController>(
        m_controller->scratchPadLoanDetails(), m_controller->remainingPrinciple().value_or(mirvo::Decimal(0)),
        m_controller->paymentInterval()));
}
