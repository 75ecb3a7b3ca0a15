/*
 * Models a cash move from several envelopes to one: it proposes an amount, checks the amount
 * entered and supplies the texts to show. The controllers are kept together with the budget items
 * behind them, because a refresh of the period controller replaces the controllers. followRefresh
 * must therefore run after each refresh and before any other method reads a balance or a name. The
 * amount check also serves the code that records the move.
 */
#include "QVTBudgetItemMoveCash.h"

#include "budgets/QVTBudgetController.h"
#include "budgets/QVTBudgetItemController.h"
#include "budgets/QVTBudgetText.h"

#include "primary/QVTCurrency.h"

using mirvo::Decimal;
using mirvo::Error;

QVTBudgetItemMoveCash::QVTBudgetItemMoveCash(QVTBudgetItemController *destination, QList<QVTBudgetItemController *> sources)
    : m_destination(destination)
    , m_sources(std::move(sources))
    , m_destinationItem(destination ? destination->budgetItem() : nullptr)
{
    // Sources must not be null, but a source without a budget item adds a null entry here, which
    // followRefresh drops.
    for (const QVTBudgetItemController *source : m_sources)
        m_sourceItems.append(source->budgetItem());
}

// Finds the current controllers from the remembered budget items. With sources A, B and C, of
// which B is gone, A and C remain in that order, and B is not looked for again.
bool QVTBudgetItemMoveCash::followRefresh(QVTBudgetController &controller)
{
    m_destination = m_destinationItem ? controller.controllerForBudgetItem(m_destinationItem) : nullptr;
    m_sources.clear();
    QList<const QVTBudgetItem *> kept;
    // as_const keeps the loop from detaching the shared Qt list, which would copy it.
    for (const QVTBudgetItem *item : std::as_const(m_sourceItems))
        if (QVTBudgetItemController *source = item ? controller.controllerForBudgetItem(item) : nullptr) {
            m_sources.append(source);
            kept.append(item);
        }
    m_sourceItems = kept;
    // Without a destination there is no move, so the sources go too. Their items stay remembered,
    // so a later call that finds the destination again also restores them.
    if (!m_destination)
        m_sources.clear();
    return !isStale();
}

bool QVTBudgetItemMoveCash::destinationIsExpense() const
{
    return m_destination && m_destination->isExpense();
}

// Overdrawn sources lower the total: 80 and -30 leave 50, so 60 is refused although the first
// envelope alone holds more.
Decimal QVTBudgetItemMoveCash::availableToMove() const
{
    Decimal sum(0);
    for (QVTBudgetItemController *source : m_sources)
        sum = sum.add(source->endingCashFlowBalance(), QVTCurrency::decimalBehavior());
    return sum;
}

void QVTBudgetItemMoveCash::refreshAmountToMove()
{
    const Decimal available = availableToMove();
    // The cash pile asks for nothing: what goes back to it is what the
    // sources hold.
    if (m_destination && !destinationIsExpense()) {
        // An overdrawn total proposes zero instead of a negative amount.
        m_movedAmount = available.isNegative() ? Decimal(0) : available;
        return;
    }
    const std::optional<Decimal> required = m_destination ? m_destination->amountRequired() : std::nullopt;
    // A missing or negative requirement counts as zero.
    Decimal proposed = required && !required->isNegative() ? *required : Decimal(0);
    // The proposal is the smaller of need and supply: needing 120 with 80 available gives 80,
    // needing 30 gives 30. With -10 available it becomes -10 here and is raised to zero below.
    if (!(proposed < available))
        proposed = available;
    m_movedAmount = proposed.isNegative() ? Decimal(0) : proposed;
}

bool QVTBudgetItemMoveCash::validateMovedAmount(const std::optional<Decimal> &amount, Error *error) const
{
    // This comes first because the later checks read the balances of the envelopes, which must
    // still be there.
    if (isStale()) {
        Error refused(QString::fromLatin1(kQVTBudgetDragAndDropErrorDomain), QVTBudgetDragAndDropErrorUnknownEnvelopes,
                      QVTBudgetText::localized("The envelopes of this move are no longer in the budget."));
        refused.setUserInfoValue(QString::fromLatin1(mirvo::kLocalizedRecoverySuggestionErrorKey),
                                 QVTBudgetText::localized("Cancel, then drag the envelopes again."));
        mirvo::setError(error, refused);
        return false;
    }
    // A missing amount is refused like zero. NaN is sorted out here so that the comparison with
    // the available cash below only sees real numbers.
    if (!amount || amount->isNaN() || amount->isNegative() || amount->isZero()) {
        Error refused(QString::fromLatin1(kQVTBudgetDragAndDropErrorDomain), QVTBudgetDragAndDropErrorAmountNotPositive,
                      QVTBudgetText::localized("The amount to move must be more than zero."));
        refused.setUserInfoValue(QString::fromLatin1(mirvo::kLocalizedFailureReasonErrorKey),
                                 QVTBudgetText::localized("The amount is too small."));
        refused.setUserInfoValue(QString::fromLatin1(mirvo::kLocalizedRecoverySuggestionErrorKey),
                                 QVTBudgetText::localized("Try an amount above zero."));
        mirvo::setError(error, refused);
        return false;
    }
    const Decimal available = availableToMove();
    // Moving exactly what is available is allowed: with 80 available, 80 passes and 80.01 is
    // refused.
    if (*amount > available) {
        Error refused(QString::fromLatin1(kQVTBudgetDragAndDropErrorDomain), QVTBudgetDragAndDropErrorAmountTooLarge,
                      QVTBudgetText::format(QVTBudgetText::localized("The amount trying to be moved is greater than what is "
                                                                     "available.  The maximum available amount is %@."),
                                            {currencyString(available)}));
        refused.setUserInfoValue(QString::fromLatin1(mirvo::kLocalizedFailureReasonErrorKey),
                                 QVTBudgetText::localized("The amount is too large."));
        refused.setUserInfoValue(QString::fromLatin1(mirvo::kLocalizedRecoverySuggestionErrorKey),
                                 QVTBudgetText::localized("Try decreasing the amount."));
        mirvo::setError(error, refused);
        return false;
    }
    return true;
}

QString QVTBudgetItemMoveCash::title() const
{
    // A missing destination counts as not an expense, so it gets the cash pile title as well.
    return destinationIsExpense() ? QVTBudgetText::localized("Move Cash To Envelope")
                                  : QVTBudgetText::localized("Move Cash To Cash Pile");
}

QString QVTBudgetItemMoveCash::sourceDescription() const
{
    QStringList names;
    // The names follow the order of the sources, as in "From: Groceries, Rent".
    for (const QVTBudgetItemController *source : m_sources)
        names.append(source->accountDisplayName());
    return QVTBudgetText::format(QVTBudgetText::localized("From: %@"), {names.join(QStringLiteral(", "))});
}

QString QVTBudgetItemMoveCash::currencyString(const Decimal &amount) const
{
    const QVTBudgetController *controller = m_destination ? m_destination->controller() : nullptr;
    const QString text = controller ? controller->currencyString(amount) : QString();
    // Falls back to the plain decimal when there is no controller or it returns no text, so the
    // message about the maximum still shows a number.
    return text.isEmpty() ? amount.toString() : text;
}
