/*
 * Builds the form for a new envelope and keeps it in step with the item the session prepares for
 * the chosen category. Choosing a category makes the session prepare an item, whose settings then
 * fill the controls. Changes of period, frequency, due or type are written to that item at once,
 * while the amount text is read only on a category change or on Save. The frequency and due lists
 * come from the session and are refilled after changes that affect them. Save passes the item to
 * the session and emits the result before the dialog closes.
 */
#include "QVTNewBudgetItemWindowController.h"

#include "QVTBudgetAmountText.h"
#include "QVTBudgetItemPopUpButtons.h"

#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetModelErrors.h"
#include "budgets/QVTBudgetText.h"

#include "base/QVTFNumberFormatter.h"
#include "primary/QVTCurrency.h"

#include "windows/QVTWindowTitleRoom.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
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
    // The frame shows the title whole, however few the controls are.
    QVTWindowTitleRoom::keep(this);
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
    m_period->setObjectName(QStringLiteral("periodPopUpButton"));
    // The period is kept as qint64 item data, the type showPreparedEnvelope() casts to for
    // findData(); handlers read this data, so the order and titles of the rows can change freely.
    for (const auto &[title, period] : {std::pair{"Week", QVTFCalendarIntervalWeek}, std::pair{"Month", QVTFCalendarIntervalMonth},
                                        std::pair{"Quarter", QVTFCalendarIntervalQuarter}, std::pair{"Year", QVTFCalendarIntervalYear}})
        m_period->addItem(QVTBudgetText::localized(title), qint64(period));
    m_frequency = new QComboBox(this);
    m_frequency->setObjectName(QStringLiteral("frequencyPopUpButton"));
    m_interval = new QComboBox(this);
    m_interval->setObjectName(QStringLiteral("intervalPopUpButton"));
    m_income = new QRadioButton(QVTBudgetText::localized("Income"), this);
    m_income->setObjectName(QStringLiteral("incomeRadioButton"));
    m_expense = new QRadioButton(QVTBudgetText::localized("Expense"), this);
    m_expense->setObjectName(QStringLiteral("expenseRadioButton"));
    auto *kind = new QButtonGroup(this);
    kind->addButton(m_income);
    kind->addButton(m_expense);
    auto *kindRow = new QHBoxLayout;
    kindRow->addWidget(m_income);
    kindRow->addWidget(m_expense);
    kindRow->addStretch(1);
    form->addRow(QVTBudgetText::localized("Category:"), m_category);
    form->addRow(QVTBudgetText::localized("Type:"), kindRow);
    form->addRow(QVTBudgetText::localized("Amount:"), m_amount);
    form->addRow(QVTBudgetText::localized("Every:"), m_period);
    form->addRow(QVTBudgetText::localized("Frequency:"), m_frequency);
    form->addRow(QVTBudgetText::localized("Due:"), m_interval);
    layout->addLayout(form);
    m_error = new QLabel(this);
    m_error->setStyleSheet(QStringLiteral("color: #b00020"));
    m_error->hide();
    layout->addWidget(m_error);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    // The Save button runs save() and not accept(), so a refused amount leaves the dialog open
    // with its message.
    connect(buttons, &QDialogButtonBox::accepted, this, &QVTNewBudgetItemWindowController::save);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        Q_EMIT didFinishWithBudgetItem(nullptr);
        reject();
    });
    layout->addWidget(buttons);

    // Connected only now, because adding the first row to an empty combo box already changes its
    // index and would run these handlers on a half-built form.
    connect(m_category, &QComboBox::currentIndexChanged, this, &QVTNewBudgetItemWindowController::choose);
    connect(m_period, &QComboBox::currentIndexChanged, this, [this] {
        QVTBudgetItem *item = m_session.preparedBudgetItem();
        if (!item || m_period->currentIndex() < 0)
            return;
        // The period goes in before the frequency is validated, so the old frequency is judged
        // against the new period.
        item->setItemPeriod(QVTFCalendarIntervalType(m_period->currentData().toLongLong()));
        // A frequency the new period does not offer falls back to every one.
        if (!item->validateItemFrequency(item->itemFrequency(), nullptr))
            item->setItemFrequency(1);
        refillPopUps();
    });
    // The index is -1 while the list is empty, so it is checked before the data is read. The due
    // list is refilled afterwards because its choices come from the item's current settings.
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
    // One connection serves both buttons: they exclude each other, so checking Income unchecks
    // Expense and arrives here as false.
    connect(m_expense, &QRadioButton::toggled, this, [this](bool expense) {
        if (QVTBudgetItem *item = m_session.preparedBudgetItem(); item && m_session.canChangeExpense())
            item->setExpense(expense);
    });
    // The first row became current before the handlers were connected, so its item is prepared by
    // hand.
    choose(0);
}

void QVTNewBudgetItemWindowController::choose(int index)
{
    // The combo box counts its separators as items, as the menu does.
    m_session.choose(index);
    showPreparedEnvelope();
}

// Copies the item into the controls, the reverse of what the handlers do. The amount goes the
// other way: text already typed is written into the new item.
void QVTNewBudgetItemWindowController::showPreparedEnvelope()
{
    QVTBudgetItem *item = m_session.preparedBudgetItem();
    {
        // Without the blockers, setting the controls would run the handlers and write back into
        // the item being shown, possibly resetting its frequency.
        const QSignalBlocker quietPeriod(m_period);
        const QSignalBlocker quietIncome(m_income);
        const QSignalBlocker quietExpense(m_expense);
        // A period that has no row gives -1 from findData() and leaves the box blank, as does a
        // missing item, for which Income is checked.
        m_period->setCurrentIndex(item ? m_period->findData(qint64(item->itemPeriod())) : -1);
        (item && item->isExpense() ? m_expense : m_income)->setChecked(true);
        if (!item) {
            m_amount->clear();
        } else if (!m_amount->text().trimmed().isEmpty()) {
            // A typed amount carries over to the newly chosen entry.
            takeAmount(nullptr);
        }
    }
    m_amount->setEnabled(item);
    m_period->setEnabled(item);
    m_income->setEnabled(item && m_session.canChangeExpense());
    m_expense->setEnabled(item && m_session.canChangeExpense());
    // A message from an earlier failed Save concerned the previous choice.
    m_error->hide();
    refillPopUps();
}

// Writes the typed amount into the prepared item, with the item's currency deciding how the text
// is read. On failure the item keeps its amount. A category change passes no error, so unreadable
// text is passed over there, stays in the field and is reported when Save reads it again.
bool QVTNewBudgetItemWindowController::takeAmount(mirvo::Error *error)
{
    QVTBudgetItem *item = m_session.preparedBudgetItem();
    // With nothing prepared there is no amount to check, and save() leaves the outcome to the
    // session.
    if (!item)
        return true;
    // All of the text must read: "12x" is no amount, not 12.
    std::optional<Decimal> amount;
    if (!qvtBudgetAmountFromText(m_amount->text(), item->budgetCurrency(), &amount)) {
        mirvo::setError(error, mirvo::Error(QString::fromLatin1(kQVTBudgetModelErrorsDomain), QVTBudgetModelErrorInvalidFrequencyOrPeriod,
                                            qvtBudgetNotAnAmountText(m_amount->text())));
        return false;
    }
    // A field emptied budgets nothing.
    item->setPaymentAmount(amount.value_or(Decimal(0)));
    return true;
}

// Takes both lists from one session snapshot, so frequency and due choices match the same item
// state. Call it after the item has been changed, not before.
void QVTNewBudgetItemWindowController::refillPopUps()
{
    const QVTBudgetItemPopUps popUps = m_session.popUps();
    QVTBudgetItemPopUpButtons::fill(*m_frequency, popUps.frequencyItems, popUps.selectedFrequency, true);
    QVTBudgetItemPopUpButtons::fill(*m_interval, popUps.dueItems, popUps.selectedDue, popUps.dueEnabled);
}

void QVTNewBudgetItemWindowController::save()
{
    mirvo::Error refused;
    // The amount must reach the item before the session saves it; a failed read skips the
    // session's save, and either failure fills the same error.
    if (!takeAmount(&refused) || !m_session.save(&refused)) {
        m_error->setText(refused.localizedDescription());
        m_error->show();
        return;
    }
    // Listeners get the item while the dialog is still open, since accept() follows.
    Q_EMIT didFinishWithBudgetItem(m_session.itemSaved());
    accept();
}

QString QVTNewBudgetItemWindowController::errorText() const
{
    // isHidden() tells whether the label was hidden explicitly, so the text is also right while
    // the dialog itself is not on screen; isVisible() would be false then.
    return m_error->isHidden() ? QString() : m_error->text();
}
