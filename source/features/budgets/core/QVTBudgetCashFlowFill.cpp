/*
 * Proposes how to spread unallocated cash over the expense envelopes, holds the edited amounts,
 * and turns them into one transaction. The rows are built on first read and kept until they are
 * reloaded or applied, so edits survive a refresh of the controller. When applied, amounts put
 * into expense envelopes are booked as negative flows and balanced by positive flows from income
 * envelopes, so that the transaction sums to zero.
 */
#include "QVTBudgetCashFlowFill.h"

#include "budgets/QVTBudgetCashFlow.h"
#include "budgets/QVTBudgetCashFlowTransaction.h"
#include "budgets/QVTBudgetController.h"
#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetItemController.h"
#include "budgets/QVTBudgetText.h"
#include "primary/QVTUndoStepName.h"

using mirvo::Decimal;
using mirvo::Error;

QVTBudgetCashFlowFill::QVTBudgetCashFlowFill(QVTBudgetController &controller)
    : m_controller(controller)
{
}

// With 100 unallocated and needs of 60, 30 and 50, the rows get 60, 30 and 10, and later envelopes
// get 0. An envelope without a desired contribution counts as needing 0.
const QList<QVTBudgetCashFlowFill::Row> &QVTBudgetCashFlowFill::tempBudgetItems()
{
    if (!m_rows) {
        QList<Row> rows;
        Decimal left = unallocatedCash();
        for (QVTBudgetItemController *envelope : m_controller.expenseControllers()) {
            const Decimal needed = envelope->desiredContribution().value_or(Decimal(0));
            if (needed < left) {
                rows.append({envelope->budgetItem(), envelope->accountDisplayName(), needed});
                left = left - needed;
            } else {
                rows.append({envelope->budgetItem(), envelope->accountDisplayName(), left});
                left = Decimal(0);
            }
        }
        m_rows = rows;
    }
    return *m_rows;
}

// Edited amounts are dropped too; the next read proposes from the cash unallocated then.
void QVTBudgetCashFlowFill::reloadTempBudgetItems()
{
    m_rows.reset();
}

bool QVTBudgetCashFlowFill::followRefresh()
{
    // Rows not yet proposed have nothing to lose and are built from current envelopes later.
    if (!m_rows)
        return false;
    const qsizetype before = m_rows->size();
    m_rows->removeIf([this](const Row &row) { return !row.budgetItem || !m_controller.controllerForBudgetItem(row.budgetItem); });
    return m_rows->size() != before;
}

void QVTBudgetCashFlowFill::setAmount(qsizetype row, const std::optional<Decimal> &amount)
{
    // Makes sure the rows exist before m_rows is dereferenced; an index out of range is ignored.
    tempBudgetItems();
    if (row >= 0 && row < m_rows->size())
        (*m_rows)[row].amount = amount;
}

Decimal QVTBudgetCashFlowFill::unallocatedCash() const
{
    return m_controller.unallocatedCash();
}

// Rows without an amount count as nothing: 100 in cash with rows of 60, none and 50 leaves -10,
// which done() refuses.
Decimal QVTBudgetCashFlowFill::remainingCash()
{
    Decimal remaining = unallocatedCash();
    for (const Row &row : tempBudgetItems())
        if (row.amount)
            remaining = remaining - *row.amount;
    return remaining;
}

bool QVTBudgetCashFlowFill::done(const QDateTime &date, QVTBudgetCashFlowTransaction **transaction, Error *error)
{
    *transaction = nullptr;
    // Rows of vanished envelopes go first, or their amounts would still count against the
    // remaining cash.
    followRefresh();
    const Decimal remaining = remainingCash();
    if (remaining.isNegative()) {
        Error refused(QString::fromLatin1(kQVTBudgetFillErrorDomain), QVTBudgetFillErrorNotEnoughCash,
                      QVTBudgetText::format(QVTBudgetText::localized("The envelopes would get %@ more than the unallocated cash."),
                                            {m_controller.currencyString(-remaining)}));
        refused.setUserInfoValue(QString::fromLatin1(mirvo::kLocalizedRecoverySuggestionErrorKey),
                                 QVTBudgetText::localized("Lower the amounts until the remaining cash is zero or more."));
        mirvo::setError(error, refused);
        return false;
    }

    // Everything is decided before anything is inserted, so a refusal
    // leaves the document as it was.
    QList<std::pair<QVTBudgetItem *, Decimal>> flows;
    // The net sum the income envelopes must supply. Rows of 50 and -50 cancel out and need no
    // income envelope.
    Decimal putIn(0);
    for (const Row &row : tempBudgetItems()) {
        if (!row.amount || row.amount->isZero())
            continue;
        const QVTBudgetItemController *envelope = m_controller.controllerForBudgetItem(row.budgetItem);
        if (!envelope || !envelope->budgetItem())
            continue;
        flows.append({envelope->budgetItem(), -*row.amount});
        putIn = putIn + *row.amount;
    }
    // Nothing to move counts as success, with a null transaction and the rows kept.
    if (flows.isEmpty())
        return true;

    // Income envelopes give in order, each up to its balance. For 90 put in and balances of 70 and
    // 50, the first gives 70 and the second 20; envelopes with no positive balance are passed
    // over.
    const QList<QVTBudgetItemController *> income = m_controller.incomeControllers();
    for (QVTBudgetItemController *envelope : income) {
        if (putIn.isZero())
            break;
        if (!envelope->budgetItem())
            continue;
        Decimal give;
        if (putIn.isNegative()) {
            // Cash taken back out of envelopes returns to the first income envelope.
            give = putIn;
        } else {
            const Decimal held = envelope->endingCashFlowBalance();
            if (!(held > Decimal(0)))
                continue;
            give = held < putIn ? held : putIn;
        }
        flows.append({envelope->budgetItem(), give});
        putIn = putIn - give;
    }
    // Reached when the balances run out, or when cash is taken back and there is no income
    // envelope to receive it.
    if (!putIn.isZero()) {
        mirvo::setError(error, Error(QString::fromLatin1(kQVTBudgetFillErrorDomain), QVTBudgetFillErrorUnbalanced,
                                     QVTBudgetText::localized("The income envelopes do not hold the cash to fill these envelopes.")));
        return false;
    }

    QVTBudgetCashFlowTransaction *move = nullptr;
    for (const auto &[item, amount] : flows) {
        // The first flow creates the transaction and the others join it, so the whole fill is a
        // single move.
        if (!move) {
            QVTBudgetCashFlow *first = item->insertNewCashFlowTransaction(amount, date);
            move = first ? first->budgetCashFlowTransaction() : nullptr;
            if (!move)
                return false;
        } else {
            move->addCashFlowAmount(amount, item);
        }
    }
    qvtNameUndoStep(flows.first().first->managedObjectContext(), "Fill Envelopes");
    // The amounts are now booked; keeping them would let a second call apply them again.
    m_rows.reset();
    m_controller.refreshBudgetItems();
    *transaction = move;
    return true;
}
