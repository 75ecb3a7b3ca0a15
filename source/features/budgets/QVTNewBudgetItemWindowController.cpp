#include "QVTNewBudgetItemWindowController.h"

#include "QVTBudgetItemPopUpButtons.h"

#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using mirvo::Decimal;
using Kind = QVTNewBudgetItemSession::MenuEntry::Kind;

QVTNewBudgetItemWindowController::QVTNewBudgetItemWindowController(QVTBudgetController &controller, QWidget *parent)
    : QDialog(parent)
    , m_session(controller)
{
    setObjectName(QStringLiteral("QVTNewBudgetItemWindow"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QVTBudgetText::localized("New Envelope"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("categorySelectionPopUp"));
    for (const auto &entry : m_session.categoryMenu()) {
        if (entry.kind == Kind::Separator)
            m_category->insertSeparator(m_category->count());
        else
            m_category->addItem(entry.title);
    }
    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("amountTextField"));
    m_period = new QComboBox(this);
    for (const auto &[title, period] : {std::pair{"Week", QVTFCalendarIntervalWeek}, std::pair{"Month", QVTFCalendarIntervalMonth},
                                        std::pair{"Quarter", QVTFCalendarIntervalQuarter}, std::pair{"Year", QVTFCalendarIntervalYear}})
        m_period->addItem(QVTBudgetText::localized(title), qint64(period));
    m_period->setCurrentIndex(1);
    m_frequency = new QComboBox(this);
    m_frequency->setObjectName(QStringLiteral("frequencyPopUpButton"));
    m_interval = new QComboBox(this);
    m_interval->setObjectName(QStringLiteral("intervalPopUpButton"));
    m_expense = new QCheckBox(QVTBudgetText::localized("Expense"), this);
    form->addRow(QVTBudgetText::localized("Budget:"), m_category);
    form->addRow(QVTBudgetText::localized("Amount:"), m_amount);
    form->addRow(QVTBudgetText::localized("Every:"), m_period);
    form->addRow(QVTBudgetText::localized("Frequency:"), m_frequency);
    form->addRow(QVTBudgetText::localized("Due:"), m_interval);
    form->addRow(QString(), m_expense);
    layout->addLayout(form);
    m_error = new QLabel(this);
    m_error->setStyleSheet(QStringLiteral("color: #b00020"));
    m_error->hide();
    layout->addWidget(m_error);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QVTNewBudgetItemWindowController::save);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        Q_EMIT didFinishWithBudgetItem(nullptr);
        reject();
    });
    layout->addWidget(buttons);

    connect(m_category, &QComboBox::currentIndexChanged, this, &QVTNewBudgetItemWindowController::choose);
    connect(m_period, &QComboBox::currentIndexChanged, this, [this] {
        if (QVTBudgetItem *item = m_session.preparedBudgetItem()) {
            item->setItemPeriod(QVTFCalendarIntervalType(m_period->currentData().toLongLong()));
            refillPopUps();
        }
    });
    connect(m_frequency, &QComboBox::currentIndexChanged, this, [this] {
        QVTBudgetItem *item = m_session.preparedBudgetItem();
        if (item && m_frequency->currentIndex() >= 0 && item->validateItemFrequency(m_frequency->currentData().toLongLong(), nullptr)) {
            item->setItemFrequency(m_frequency->currentData().toLongLong());
            refillPopUps();
        }
    });
    connect(m_interval, &QComboBox::currentIndexChanged, this, [this] {
        if (QVTBudgetItem *item = m_session.preparedBudgetItem(); item && m_interval->currentIndex() >= 0)
            item->setPaymentIntervalDue(m_interval->currentData().toLongLong());
    });
    connect(m_expense, &QCheckBox::toggled, this, [this](bool expense) {
        if (QVTBudgetItem *item = m_session.preparedBudgetItem(); item && m_session.canChangeExpense())
            item->setExpense(expense);
    });
    choose(0);
}

void QVTNewBudgetItemWindowController::choose(int index)
{
    // The combo box counts its separators as items, as the menu does.
    m_session.choose(index);
    if (QVTBudgetItem *item = m_session.preparedBudgetItem()) {
        item->setItemPeriod(QVTFCalendarIntervalType(m_period->currentData().toLongLong()));
        m_expense->setChecked(item->isExpense());
    }
    m_expense->setEnabled(m_session.preparedBudgetItem() && m_session.canChangeExpense());
    refillPopUps();
}

void QVTNewBudgetItemWindowController::refillPopUps()
{
    const QVTBudgetItemPopUps popUps = m_session.popUps();
    QVTBudgetItemPopUpButtons::fill(*m_frequency, popUps.frequencyItems, popUps.selectedFrequency, true);
    QVTBudgetItemPopUpButtons::fill(*m_interval, popUps.dueItems, popUps.selectedDue, popUps.dueEnabled);
}

void QVTNewBudgetItemWindowController::save()
{
    if (QVTBudgetItem *item = m_session.preparedBudgetItem())
        if (const std::optional<Decimal> amount = Decimal::fromStringExactly(m_amount->text().trimmed()))
            item->setPaymentAmount(*amount);
    mirvo::Error refused;
    if (!m_session.save(&refused)) {
        m_error->setText(refused.localizedDescription());
        m_error->show();
        return;
    }
    Q_EMIT didFinishWithBudgetItem(m_session.itemSaved());
    accept();
}
