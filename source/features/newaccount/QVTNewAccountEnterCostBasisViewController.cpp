/*
 * Collects purchases for investment positions and hands them to a cost basis controller, which
 * decides what comes next. Each edit of an amount copies the whole form into the controller's
 * entry being edited; Add Purchase and Skip then ask the controller for an outcome. A committed
 * outcome pushes the finished step, and the others refill the form from the controller's current
 * position. Done takes its own route through the controller's next().
 */
#include "QVTNewAccountEnterCostBasisViewController.h"

#include "QVTNewAccountCostBasisController.h"
#include "QVTNewAccountFinishedViewController.h"

#include "base/QVTFNumberFormatter.h"
#include "controls/QVTDateTextField.h"
#include "primary/QVTSecurity.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// A blank field gives no value instead of zero, so an amount left out can be told from one that
// was typed.
std::optional<mirvo::Decimal> amountOf(const QLineEdit *field)
{
    std::optional<mirvo::Decimal> value;
    if (!field->text().trimmed().isEmpty())
        evaluateAmountExpression(field->text(), &value, nullptr);
    return value;
}

} // namespace

QVTNewAccountEnterCostBasisViewController::QVTNewAccountEnterCostBasisViewController() = default;
QVTNewAccountEnterCostBasisViewController::~QVTNewAccountEnterCostBasisViewController() = default;

void QVTNewAccountEnterCostBasisViewController::assistantWindowControllerWillLoadView(QVTAssistantWindowController &assistant)
{
    // The base call comes first because it provides the setup info tested next. Without that info
    // there is no controller, and the form's actions do nothing.
    QVTNewAccountAssistantViewController::assistantWindowControllerWillLoadView(assistant);
    if (newAccountSetupInfo())
        m_controller = std::make_unique<QVTNewAccountCostBasisController>(*newAccountSetupInfo());
}

void QVTNewAccountEnterCostBasisViewController::loadView(QWidget *view)
{
    auto *form = new QFormLayout(view);
    m_position = new QLabel;
    m_position->setObjectName(QStringLiteral("currentPosition"));
    form->addRow(m_position);
    m_date = new QVTDateTextField;
    m_date->setObjectName(QStringLiteral("dateField"));
    form->addRow(tr("Purchase date:"), m_date);
    m_shares = new QLineEdit;
    m_shares->setObjectName(QStringLiteral("sharesField"));
    form->addRow(tr("Shares:"), m_shares);
    m_price = new QLineEdit;
    m_price->setObjectName(QStringLiteral("sharesPriceField"));
    form->addRow(tr("Total price:"), m_price);
    m_commission = new QLineEdit;
    m_commission->setObjectName(QStringLiteral("commissionField"));
    form->addRow(tr("Commission:"), m_commission);
    m_add = new QPushButton(tr("Add Purchase"));
    m_add->setObjectName(QStringLiteral("addButton"));
    m_add->setEnabled(false);
    form->addRow(m_add);
    QPushButton *done = makeButtonBar(false, tr("Done"));
    m_skip = new QPushButton;
    m_skip->setObjectName(QStringLiteral("skipButton"));
    // Skip goes in front of the bar's last item: with three items it is inserted at index 2 and
    // the last one moves to 3.
    buttonBarLayout()->insertWidget(buttonBarLayout()->count() - 1, m_skip);
    connect(m_add, &QPushButton::clicked, this, &QVTNewAccountEnterCostBasisViewController::commitCostBasisInfo);
    connect(m_skip, &QPushButton::clicked, this, &QVTNewAccountEnterCostBasisViewController::skip);
    connect(done, &QPushButton::clicked, this, [this] {
        mirvo::Error error;
        if (m_controller && m_controller->next(&error))
            finish();
        else if (error)
            showAlert({error.localizedDescription(), {}}, QVTNewAccountAlerts::Kind::Critical);
    });
    // The tags 1, 2 and 3 tell the controller which amount changed. The date field is not
    // connected, so a new date is picked up at the next amount edit or at the commit.
    connect(m_shares, &QLineEdit::textChanged, this, [this](const QString &t) { controlTextDidChange(1, t); });
    connect(m_price, &QLineEdit::textChanged, this, [this](const QString &t) { controlTextDidChange(2, t); });
    connect(m_commission, &QLineEdit::textChanged, this, [this](const QString &t) { controlTextDidChange(3, t); });
    showCurrentPosition();
}

void QVTNewAccountEnterCostBasisViewController::showCurrentPosition()
{
    // m_position is null until loadView() has run, so it stands for the form's other widgets as
    // well.
    if (!m_controller || !m_position)
        return;
    const auto current = m_controller->currentInvestmentPosition();
    m_skip->setText(m_controller->skipButtonTitle());
    m_position->setText(current && current->security
                            ? tr("%1: %2 shares to explain")
                                  .arg(current->security->displaySymbolAndName(), current->remainingSharesToFix().toString())
                            : QString());
    // The date is set before the amounts are cleared. Clearing a filled field runs
    // controlTextDidChange(), which writes the date field into the entry now being edited; in the
    // reverse order that entry would first receive the previous purchase's date.
    if (const auto editing = m_controller->editingCostBasisInfo())
        m_date->setObjectValue(QDateTime(editing->acquiredDate.date(), QTime(12, 0)));
    m_shares->clear();
    m_price->clear();
    m_commission->clear();
    // Comes after the clearing, whose text signals may have set the button's state themselves.
    m_add->setEnabled(false);
}

void QVTNewAccountEnterCostBasisViewController::controlTextDidChange(int tag, const QString &text)
{
    const auto editing = m_controller ? m_controller->editingCostBasisInfo() : nullptr;
    if (!editing)
        return;
    m_date->commitEditing();
    const std::optional<QDateTime> day = m_date->dateValue();
    // Only the calendar day counts: 3 March at 00:00 and at 23:59 both become 3 March at 12:00.
    // Without a date the entry gets a null one.
    editing->acquiredDate = day ? QDateTime(day->date(), QTime(12, 0)) : QDateTime();
    editing->numberOfShares = amountOf(m_shares);
    // Takes the amount labelled "Total price" as entered; nothing here divides it by the number of
    // shares.
    editing->sharesPrice = amountOf(m_price);
    editing->commission = amountOf(m_commission);
    m_add->setEnabled(m_controller->costBasisFieldsHaveValues(tag, text));
}

void QVTNewAccountEnterCostBasisViewController::commitCostBasisInfo()
{
    if (!m_controller)
        return;
    // Copies the form once more, since a date changed after the last amount edit has not reached
    // the entry yet.
    controlTextDidChange(1, m_shares->text());
    mirvo::Error error;
    switch (m_controller->commitCostBasisInfo(&error)) {
    case QVTNewAccountCostBasisController::Outcome::Committed:
        finish();
        return;
    case QVTNewAccountCostBasisController::Outcome::Failed:
    case QVTNewAccountCostBasisController::Outcome::Stayed:
        if (error)
            showAlert({error.domain(), {}}, QVTNewAccountAlerts::Kind::Warning);
        break;
    case QVTNewAccountCostBasisController::Outcome::MovedOn:
        break;
    }
    showCurrentPosition();
}

void QVTNewAccountEnterCostBasisViewController::skip()
{
    if (!m_controller)
        return;
    mirvo::Error error;
    if (m_controller->skip(&error) == QVTNewAccountCostBasisController::Outcome::Committed) {
        finish();
        return;
    }
    showCurrentPosition();
}

void QVTNewAccountEnterCostBasisViewController::finish()
{
    push(std::make_unique<QVTNewAccountFinishedViewController>());
}
