#include "QVTBudgetItemMoveCashWindowController.h"

#include "budgets/QVTBudgetController.h"
#include "budgets/QVTBudgetItemController.h"
#include "budgets/QVTBudgetText.h"

#include "base/QVTFNumberFormatter.h"
#include "primary/QVTCurrency.h"

#include "windows/QVTWindowTitleRoom.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using mirvo::Decimal;

namespace {

const QVTCurrency *currencyOf(const QVTBudgetItemController *envelope)
{
    return envelope && envelope->controller() ? envelope->controller()->currency() : nullptr;
}

} // namespace

QVTBudgetItemMoveCashWindowController::QVTBudgetItemMoveCashWindowController(QVTBudgetItemController *destination,
                                                                             QList<QVTBudgetItemController *> sources,
                                                                             QWidget *parent)
    : QDialog(parent)
    , m_sheet(destination, std::move(sources))
{
    setObjectName(QStringLiteral("QVTBudgetItemMoveCashWindow"));
    setWindowModality(Qt::WindowModal);
    m_sheet.refreshAmountToMove();
    setWindowTitle(m_sheet.title());
    // The frame shows the title whole, however few the controls are.
    QVTWindowTitleRoom::keep(this);

    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(m_sheet.title(), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title->setFont(bold);
    layout->addWidget(title);
    // The destination panel differs for an envelope and for the cash pile.
    auto *destinationText = new QLabel(this);
    destinationText->setObjectName(m_sheet.destinationIsExpense() ? QStringLiteral("expenseDestinationView")
                                                                  : QStringLiteral("incomeDestinationView"));
    destinationText->setText(m_sheet.destinationIsExpense()
                                 ? QVTBudgetText::format(QVTBudgetText::localized("To: %@"), {destination->accountDisplayName()})
                                 : QVTBudgetText::localized("To: the cash pile"));
    layout->addWidget(destinationText);
    m_from = new QLabel(m_sheet.sourceDescription(), this);
    m_from->setObjectName(QStringLiteral("sourceDescription"));
    m_from->setWordWrap(true);
    layout->addWidget(m_from);

    auto *form = new QFormLayout;
    m_amountField = new QLineEdit(this);
    m_amountField->setObjectName(QStringLiteral("movedAmountTextField"));
    const QVTCurrency *currency = currencyOf(destination);
    if (m_sheet.movedAmount())
        m_amountField->setText(currency ? currency->currencyFormatter().stringFromNumber(*m_sheet.movedAmount())
                                        : m_sheet.movedAmount()->toString());
    form->addRow(QVTBudgetText::localized("Amount:"), m_amountField);
    layout->addLayout(form);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #b00020"));
    m_error->hide();
    layout->addWidget(m_error);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_okButton = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QVTBudgetItemMoveCashWindowController::ok);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString QVTBudgetItemMoveCashWindowController::errorText() const
{
    return m_error->isVisible() || !m_error->isHidden() ? m_error->text() : QString();
}

void QVTBudgetItemMoveCashWindowController::ok()
{
    const QVTCurrency *currency = currencyOf(m_sheet.destinationBudgetItemController());
    std::optional<Decimal> amount;
    const QString text = m_amountField->text().trimmed();
    if (currency) {
        mirvo::Error unread;
        currency->currencyFormatter().getObjectValue(&amount, text, nullptr, &unread);
    }
    if (!amount)
        amount = Decimal::fromStringExactly(text);
    mirvo::Error refused;
    if (!m_sheet.validateMovedAmount(amount, &refused)) {
        m_error->setText(refused.localizedDescription() + QLatin1Char(' ') + refused.localizedRecoverySuggestion());
        m_error->show();
        return;
    }
    m_accepted = amount;
    accept();
}

void QVTBudgetItemMoveCashWindowController::followRefresh(QVTBudgetController &controller)
{
    if (m_sheet.followRefresh(controller)) {
        m_from->setText(m_sheet.sourceDescription());
        return;
    }
    mirvo::Error refused;
    m_sheet.validateMovedAmount(m_sheet.movedAmount(), &refused);
    m_error->setText(refused.localizedDescription() + QLatin1Char(' ') + refused.localizedRecoverySuggestion());
    m_error->show();
    m_amountField->setEnabled(false);
    m_okButton->setEnabled(false);
}
