#include "QVTBudgetItemEditorWindowController.h"

#include "QVTBudgetItemPopUpButtons.h"

#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetItemController.h"
#include "budgets/QVTBudgetText.h"

#include "base/QVTFNumberFormatter.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

using mirvo::Decimal;

QVTBudgetItemEditorWindowController::QVTBudgetItemEditorWindowController(QVTBudgetItemController &envelope, QWidget *parent)
    : QDialog(parent)
    , m_session(envelope)
{
    setObjectName(QStringLiteral("QVTBudgetItemEditorWindow"));
    setWindowTitle(envelope.accountDisplayName());
    auto *layout = new QVBoxLayout(this);
    auto *name = new QLabel(envelope.accountDisplayName(), this);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    layout->addWidget(name);
    auto *form = new QFormLayout;
    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("amountTextField"));
    m_period = new QComboBox(this);
    m_period->setObjectName(QStringLiteral("periodPopUpButton"));
    for (const auto &[title, period] : {std::pair{"Week", QVTFCalendarIntervalWeek}, std::pair{"Month", QVTFCalendarIntervalMonth},
                                        std::pair{"Quarter", QVTFCalendarIntervalQuarter}, std::pair{"Year", QVTFCalendarIntervalYear}})
        m_period->addItem(QVTBudgetText::localized(title), qint64(period));
    m_frequency = new QComboBox(this);
    m_frequency->setObjectName(QStringLiteral("frequencyPopUpButton"));
    m_interval = new QComboBox(this);
    m_interval->setObjectName(QStringLiteral("intervalPopUpButton"));
    form->addRow(QVTBudgetText::localized("Amount:"), m_amount);
    form->addRow(QVTBudgetText::localized("Every:"), m_period);
    form->addRow(QVTBudgetText::localized("Frequency:"), m_frequency);
    form->addRow(QVTBudgetText::localized("Due:"), m_interval);
    layout->addLayout(form);
    m_lineItems = new QListWidget(this);
    m_lineItems->setObjectName(QStringLiteral("lineItems"));
    layout->addWidget(m_lineItems, 1);
    m_error = new QLabel(this);
    m_error->setStyleSheet(QStringLiteral("color: #b00020"));
    m_error->setWordWrap(true);
    m_error->hide();
    layout->addWidget(m_error);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QVTBudgetItemEditorWindowController::save);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        Q_EMIT didCommitChanges(false);
        reject();
    });
    layout->addWidget(buttons);

    if (const QVTBudgetItem *item = m_session.scratchPadBudgetItemController()
                                        ? m_session.scratchPadBudgetItemController()->budgetItem()
                                        : nullptr) {
        const QVTCurrency *currency = item->budgetCurrency();
        m_amount->setText(currency ? currency->currencyFormatter().stringFromNumber(item->paymentAmount())
                                   : item->paymentAmount().toString());
        m_period->setCurrentIndex(m_period->findData(qint64(item->itemPeriod())));
    }
    m_session.setPopUpsChangedHandler([this] { refillControls(); });
    connect(m_period, &QComboBox::currentIndexChanged, this, [this] {
        mirvo::Error refused;
        if (!m_session.setItemPeriod(m_period->currentData().toLongLong(), &refused))
            showError(refused);
    });
    connect(m_frequency, &QComboBox::currentIndexChanged, this, [this] {
        mirvo::Error refused;
        if (!m_session.setItemFrequency(m_frequency->currentData().toLongLong(), &refused))
            showError(refused);
    });
    connect(m_interval, &QComboBox::currentIndexChanged, this,
            [this] { m_session.setPaymentIntervalDue(m_interval->currentData().toLongLong()); });
    refillControls();
}

void QVTBudgetItemEditorWindowController::refillControls()
{
    const QVTBudgetItemPopUps &popUps = m_session.popUps();
    QVTBudgetItemPopUpButtons::fill(*m_frequency, popUps.frequencyItems, popUps.selectedFrequency, true);
    QVTBudgetItemPopUpButtons::fill(*m_interval, popUps.dueItems, popUps.selectedDue, popUps.dueEnabled);
    m_lineItems->clear();
    for (const QVTLineItem *line : m_session.lineItems()) {
        const QVTTransaction *transaction = line->transaction();
        m_lineItems->addItem(QStringLiteral("%1  %2  %3")
                                 .arg(transaction ? transaction->date().date().toString(Qt::ISODate) : QString(),
                                      transaction ? transaction->title() : QString(), line->transactionAmount().toString()));
    }
}

void QVTBudgetItemEditorWindowController::showError(const mirvo::Error &error)
{
    m_error->setText(error.localizedDescription());
    m_error->show();
}

void QVTBudgetItemEditorWindowController::save()
{
    mirvo::Error refused;
    const QString text = m_amount->text().trimmed();
    std::optional<Decimal> amount;
    const QVTBudgetItemController *envelope = m_session.scratchPadBudgetItemController();
    const QVTCurrency *currency = envelope && envelope->budgetItem() ? envelope->budgetItem()->budgetCurrency() : nullptr;
    if (currency)
        currency->currencyFormatter().getObjectValue(&amount, text, nullptr, nullptr);
    if (!amount)
        amount = Decimal::fromStringExactly(text);
    if ((amount && !m_session.setPaymentAmount(*amount, &refused)) || !m_session.save(&refused)) {
        showError(refused);
        return;
    }
    Q_EMIT didCommitChanges(true);
    accept();
}
