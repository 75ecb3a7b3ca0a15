/*
 * Runs the sheet that spreads cash over budget envelopes. Text typed into an amount cell is parsed
 * and handed to m_fill, which keeps the rows and supplies the two totals; text that cannot be read
 * stays in its cell and its row goes into m_unreadRows. done() refuses while that set has entries,
 * then asks m_fill to make the move, and a refusal there leaves the sheet open with its message.
 * Table writes made by the code itself run under m_loading, so the cell handler does not take them
 * for typing.
 */
#include "QVTBudgetCashFlowTransactionWindowController.h"

#include "QVTBudgetAmountText.h"

#include "budgets/QVTBudgetController.h"
#include "budgets/QVTBudgetItemController.h"
#include "budgets/QVTBudgetText.h"

#include "base/QVTFNumberFormatter.h"
#include "primary/QVTCurrency.h"

#include "windows/QVTWindowTitleRoom.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

using mirvo::Decimal;

QVTBudgetCashFlowTransactionWindowController::QVTBudgetCashFlowTransactionWindowController(QVTBudgetController &controller,
                                                                                           QWidget *parent)
    : QDialog(parent)
    , m_fill(controller)
{
    setObjectName(QStringLiteral("QVTBudgetCashFlowTransactionWindow"));
    // Blocks input to the parent window while the sheet is open, not to the application's
    // unrelated windows.
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QVTBudgetText::localized("Fill Envelopes"));
    // The frame shows the title whole, however few the controls are.
    QVTWindowTitleRoom::keep(this);
    auto *layout = new QVBoxLayout(this);
    m_table = new QTableWidget(0, 2, this);
    m_table->setObjectName(QStringLiteral("tableView"));
    m_table->setHorizontalHeaderLabels({QVTBudgetText::localized("Envelope"), QVTBudgetText::localized("Amount")});
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->verticalHeader()->hide();
    layout->addWidget(m_table, 1);
    auto *totals = new QFormLayout;
    m_unallocated = new QLabel(this);
    m_unallocated->setObjectName(QStringLiteral("unallocatedTextField"));
    m_remaining = new QLabel(this);
    m_remaining->setObjectName(QStringLiteral("remainingTextField"));
    totals->addRow(QVTBudgetText::localized("Unallocated cash:"), m_unallocated);
    totals->addRow(QVTBudgetText::localized("Remaining cash:"), m_remaining);
    layout->addLayout(totals);
    m_error = new QLabel(this);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #b00020"));
    m_error->hide();
    layout->addWidget(m_error);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    // The accept role is what makes this button emit accepted(); its label plays no part.
    buttons->addButton(QVTBudgetText::localized("Done"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QVTBudgetCashFlowTransactionWindowController::done);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        // Sent before the dialog closes, in the same order as in done().
        Q_EMIT sheetEnded(false, nullptr);
        reject();
    });
    layout->addWidget(buttons);

    // cellChanged also fires for setItem and setText, hence the m_loading check. The handler is
    // connected before the first reloadRows, so that check matters from the start.
    connect(m_table, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (m_loading || column != 1)
            return;
        std::optional<Decimal> amount;
        if (!qvtBudgetAmountFromText(m_table->item(row, column)->text(), m_fill.budgetController().currency(), &amount)) {
            // The text stays for the person to correct; the row keeps its
            // amount, and Done waits until it reads.
            m_unreadRows.insert(row);
            showUnreadAmount();
            return;
        }
        // The row reads again, so it no longer holds up Done. When parsing succeeds without a
        // value, the row's amount is cleared and the cell is left as it stands.
        m_unreadRows.remove(row);
        m_fill.setAmount(row, amount);
        // What was read shows as the sheet writes amounts: "150" becomes the currency's form.
        if (amount) {
            // Without the flag, this setText would enter the handler again and parse its own
            // output.
            m_loading = true;
            m_table->item(row, column)->setText(money(*amount));
            m_loading = false;
        }
        // Another row may still be unreadable; the message then moves to that one instead of
        // disappearing.
        showUnreadAmount();
        refreshTotals();
    });
    // Comes after the labels exist, because reloading also writes the totals.
    reloadRows();
    resize(420, 320);
}

QString QVTBudgetCashFlowTransactionWindowController::money(const Decimal &amount) const
{
    const QString text = m_fill.budgetController().currencyString(amount);
    // Falls back to the plain number when the currency formatting yields nothing, so the text is
    // not left blank.
    return text.isEmpty() ? amount.toString() : text;
}

void QVTBudgetCashFlowTransactionWindowController::reloadRows()
{
    m_loading = true;
    // The set holds row numbers, which could point at different envelopes once the rows are
    // rebuilt.
    m_unreadRows.clear();
    const QList<QVTBudgetCashFlowFill::Row> &rows = m_fill.tempBudgetItems();
    m_table->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        auto *name = new QTableWidgetItem(rows[row].name);
        // Names are read-only, which leaves the amount column as the one to type in.
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        m_table->setItem(row, 0, name);
        // A row without an amount shows an empty cell, which keeps it apart from an amount of
        // zero.
        auto *amount = new QTableWidgetItem(rows[row].amount ? money(*rows[row].amount) : QString());
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_table->setItem(row, 1, amount);
    }
    m_loading = false;
    refreshTotals();
}

// Rebuilding the table discards unreadable text still standing in its cells, so it happens only
// when m_fill reports that the rows changed. Otherwise the totals alone are brought up to date.
void QVTBudgetCashFlowTransactionWindowController::followRefresh()
{
    // A field being edited keeps its text unless its row goes.
    if (m_fill.followRefresh())
        reloadRows();
    else
        refreshTotals();
}

void QVTBudgetCashFlowTransactionWindowController::refreshTotals()
{
    m_unallocated->setText(money(m_fill.unallocatedCash()));
    m_remaining->setText(money(m_fill.remainingCash()));
}

QString QVTBudgetCashFlowTransactionWindowController::unallocatedText() const
{
    return m_unallocated->text();
}

QString QVTBudgetCashFlowTransactionWindowController::remainingText() const
{
    return m_remaining->text();
}

QString QVTBudgetCashFlowTransactionWindowController::errorText() const
{
    // Hiding the label keeps its old text, so the hidden state decides. isHidden() also gives the
    // right answer before the sheet itself is on screen.
    return m_error->isHidden() ? QString() : m_error->text();
}

bool QVTBudgetCashFlowTransactionWindowController::showUnreadAmount()
{
    if (m_unreadRows.isEmpty()) {
        m_error->hide();
        return false;
    }
    // A QSet has no order, so the smallest row is looked up: with rows 4 and 1 unreadable, the
    // message quotes row 1.
    const int row = *std::min_element(m_unreadRows.cbegin(), m_unreadRows.cend());
    m_error->setText(qvtBudgetNotAnAmountText(m_table->item(row, 1)->text()));
    m_error->show();
    return true;
}

void QVTBudgetCashFlowTransactionWindowController::done()
{
    // A cell still being typed in ends its edit first.
    if (QWidget *typing = focusWidget(); typing && m_table->isAncestorOf(typing))
        m_table->setFocus(Qt::OtherFocusReason);
    // Moving the focus has ended any edit by now, and the cell handler has updated m_unreadRows
    // with its text.
    if (showUnreadAmount()) {
        m_table->setCurrentCell(*std::min_element(m_unreadRows.cbegin(), m_unreadRows.cend()), 1);
        return;
    }
    // Stays null when m_fill succeeds without needing a move; the sheet then still ends as done.
    QVTBudgetCashFlowTransaction *move = nullptr;
    mirvo::Error refused;
    if (!m_fill.done(m_fill.budgetController().dateForNewCashFlow(), &move, &refused)) {
        m_error->setText(refused.localizedDescription() + QLatin1Char(' ') + refused.localizedRecoverySuggestion());
        m_error->show();
        return;
    }
    // Stored before the signal, so a receiver that calls transaction() already gets the move.
    m_transaction = move;
    Q_EMIT sheetEnded(true, move);
    accept();
}
