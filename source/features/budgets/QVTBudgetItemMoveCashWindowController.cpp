/*
 * Runs the sheet that asks how much cash to move and, when opened with a list of destinations,
 * where to. Both constructors pass through build, which lays out the widgets and lets
 * showDestination fill them. The title, source text, proposed amount and validation all come from
 * m_sheet, which is replaced when another destination is chosen. No cash is moved here: ok records
 * the checked amount in m_accepted, and the caller reads it with movedAmount. followRefresh keeps
 * an open sheet in step with rebuilt envelopes.
 */
#include "QVTBudgetItemMoveCashWindowController.h"

#include "QVTBudgetAmountText.h"

#include "budgets/QVTBudgetController.h"
#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetItemController.h"
#include "budgets/QVTBudgetText.h"

#include "base/QVTFNumberFormatter.h"
#include "primary/QVTCurrency.h"

#include "windows/QVTWindowTitleRoom.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using mirvo::Decimal;

namespace {

// Null when the envelope or its controller is missing; showDestination then writes the amount as a
// plain decimal.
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
    // The empty list makes build leave out the destination pop-up, so m_destinations stays null
    // and the destination label shows instead.
    build(destination, {});
}

QVTBudgetItemMoveCashWindowController::QVTBudgetItemMoveCashWindowController(const QList<QVTBudgetItemController *> &destinations,
                                                                             QList<QVTBudgetItemController *> sources,
                                                                             QWidget *parent)
    : QDialog(parent)
    , m_sheet(destinations.value(0), std::move(sources))
{
    // value(0) gives null for an empty list, where indexing would be invalid; build then makes no
    // pop-up either.
    build(destinations.value(0), destinations);
}

// The amount is refreshed before any widget is filled, because showDestination at the end copies
// it into the field.
void QVTBudgetItemMoveCashWindowController::build(QVTBudgetItemController *destination,
                                                  const QList<QVTBudgetItemController *> &destinations)
{
    setObjectName(QStringLiteral("QVTBudgetItemMoveCashWindow"));
    setWindowModality(Qt::WindowModal);
    m_controller = destination ? destination->controller() : nullptr;
    m_sheet.refreshAmountToMove();
    // The frame shows the title whole, however few the controls are.
    QVTWindowTitleRoom::keep(this);

    auto *layout = new QVBoxLayout(this);
    m_title = new QLabel(this);
    QFont bold = m_title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_title->setFont(bold);
    layout->addWidget(m_title);
    // The destination panel differs for an envelope and for the cash pile.
    m_destination = new QLabel(this);
    layout->addWidget(m_destination);
    m_from = new QLabel(m_sheet.sourceDescription(), this);
    m_from->setObjectName(QStringLiteral("sourceDescription"));
    m_from->setWordWrap(true);
    layout->addWidget(m_from);

    auto *form = new QFormLayout;
    if (!destinations.isEmpty()) {
        // Expense envelopes take the cash; an income envelope returns it to the cash pile.
        m_destinations = new QComboBox(this);
        m_destinations->setObjectName(QStringLiteral("destinationPopUp"));
        // Holds the kind of the previous row, so a separator goes in where expense envelopes give
        // way to an income one. Two expense envelopes and then an income one give rows 0 and 1, a
        // separator at 2 and the income row at 3. The count test avoids a separator at the very
        // top.
        bool expense = true;
        for (const QVTBudgetItemController *each : destinations) {
            if (expense && !each->isExpense() && m_destinations->count() > 0)
                m_destinations->insertSeparator(m_destinations->count());
            expense = each->isExpense();
            // The separator shifts the rows, so a row number is no index into destinations. The
            // budget item's address is stored as the key instead, and chooseDestination uses it to
            // ask the period controller for the matching envelope.
            m_destinations->addItem(each->accountDisplayName(), QVariant::fromValue(quintptr(each->budgetItem())));
        }
        form->addRow(QVTBudgetText::localized("To:"), m_destinations);
    }
    m_amountField = new QLineEdit(this);
    m_amountField->setObjectName(QStringLiteral("movedAmountTextField"));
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
    showDestination();
    // Connected last: the first item added to an empty box becomes current and signals that, which
    // would run chooseDestination before the error label and the amount field exist.
    if (m_destinations)
        connect(m_destinations, &QComboBox::currentIndexChanged, this, &QVTBudgetItemMoveCashWindowController::chooseDestination);
}

// Also replaces whatever was typed in the amount field with the sheet's proposal. It runs at
// opening and after a change of destination, but not on a refresh.
void QVTBudgetItemMoveCashWindowController::showDestination()
{
    setWindowTitle(m_sheet.title());
    m_title->setText(m_sheet.title());
    const QVTBudgetItemController *destination = m_sheet.destinationBudgetItemController();
    m_destination->setObjectName(m_sheet.destinationIsExpense() ? QStringLiteral("expenseDestinationView")
                                                                : QStringLiteral("incomeDestinationView"));
    // The destination is dereferenced in the expense branch alone, so the sheet may call it an
    // expense only when there is one.
    m_destination->setText(m_sheet.destinationIsExpense()
                               ? QVTBudgetText::format(QVTBudgetText::localized("To: %@"), {destination->accountDisplayName()})
                               : QVTBudgetText::localized("To: the cash pile"));
    // With a choice the choice and the title say where the cash goes.
    m_destination->setVisible(!m_destinations);
    const QVTCurrency *currency = currencyOf(destination);
    // No proposed amount leaves the field empty, which differs from a proposed zero.
    m_amountField->setText(!m_sheet.movedAmount() ? QString()
                           : currency             ? currency->currencyFormatter().stringFromNumber(*m_sheet.movedAmount())
                                                  : m_sheet.movedAmount()->toString());
}

// A row without data, such as a separator or index -1, reads as 0 and so as a null item. The
// method then returns and the earlier destination stays in force.
void QVTBudgetItemMoveCashWindowController::chooseDestination(int index)
{
    const auto *item = reinterpret_cast<const QVTBudgetItem *>(m_destinations->itemData(index).value<quintptr>());
    QVTBudgetItemController *destination = item && m_controller ? m_controller->controllerForBudgetItem(item) : nullptr;
    if (!destination)
        return;
    // The new sheet keeps the same sources. Its amount must be refreshed before showDestination
    // reads it, and an old error is hidden because it was about the earlier destination.
    m_sheet = QVTBudgetItemMoveCash(destination, m_sheet.sourceBudgetItemControllers());
    m_sheet.refreshAmountToMove();
    m_error->hide();
    showDestination();
    fitHeight();
}

// isHidden is about the label's own state, so the text can be read even while the dialog is not on
// screen.
QString QVTBudgetItemMoveCashWindowController::errorText() const
{
    return m_error->isVisible() || !m_error->isHidden() ? m_error->text() : QString();
}

void QVTBudgetItemMoveCashWindowController::showError(const QString &text)
{
    m_error->setText(text);
    m_error->show();
    fitHeight();
}

// Activating the layout first makes it take in a label just shown or hidden; otherwise the height
// could be measured from the old arrangement. The width is kept.
void QVTBudgetItemMoveCashWindowController::fitHeight()
{
    // The sentence wraps: the sheet is as tall as its width needs, no taller.
    layout()->activate();
    resize(width(), layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width()) : sizeHint().height());
}

// Two checks in turn: the text must read as an amount, then the sheet must allow that amount.
// Either failure shows an error and leaves the dialog open with m_accepted unset. The optional is
// passed on as it is, so the sheet also judges a missing amount.
void QVTBudgetItemMoveCashWindowController::ok()
{
    // All of the text must read as an amount: "12x" is none, not 12.
    std::optional<Decimal> amount;
    if (!qvtBudgetAmountFromText(m_amountField->text(), currencyOf(m_sheet.destinationBudgetItemController()), &amount)) {
        showError(qvtBudgetNotAnAmountText(m_amountField->text()));
        m_amountField->setFocus(Qt::OtherFocusReason);
        return;
    }
    mirvo::Error refused;
    if (!m_sheet.validateMovedAmount(amount, &refused)) {
        showError(refused.localizedDescription() + QLatin1Char(' ') + refused.localizedRecoverySuggestion());
        return;
    }
    // Set just before accepting, so a cancelled dialog answers with no amount.
    m_accepted = amount;
    accept();
}

// When the sheet can go on, just the source text is renewed and an amount already typed stays.
// Otherwise the inputs and OK are switched off.
void QVTBudgetItemMoveCashWindowController::followRefresh(QVTBudgetController &controller)
{
    if (m_sheet.followRefresh(controller)) {
        m_from->setText(m_sheet.sourceDescription());
        return;
    }
    mirvo::Error refused;
    // Called for the error text it puts in refused; the answer itself is not needed, as the sheet
    // cannot go on.
    m_sheet.validateMovedAmount(m_sheet.movedAmount(), &refused);
    showError(refused.localizedDescription() + QLatin1Char(' ') + refused.localizedRecoverySuggestion());
    m_amountField->setEnabled(false);
    if (m_destinations)
        m_destinations->setEnabled(false);
    m_okButton->setEnabled(false);
}
