/*
 * Works out whether the line items reconciled against a bank statement explain the movement
 * between its two balances. No figure is cached: each call reads the balances and the lineItems
 * relationship afresh. difference takes the rounded sum of the line items off the balance
 * movement, and balanced builds on that. Line items are released from their own side, by clearing
 * the statement they refer to.
 */
#include "primary/QVTStatement.h"

#include "primary/QVTAccount.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"

#include "base/QVTFAssertionHandler.h"
#include "calendar/Calendar.h"
#include "store/ManagedObjectContext.h"

#include <QLocale>

#include <algorithm>

using namespace mirvo;

namespace {

// Rounds after the addition. When the addition fails the running sum a is kept, and when the
// rounding fails the unrounded sum is used, so the caller gets a number either way.
Decimal roundedStatementSum(const Decimal &a, const Decimal &b)
{
    const Decimal sum = QVTCurrency::add(a, b).value_or(a);
    return QVTCurrency::round(sum).value_or(sum);
}

Decimal roundedDifference(const Decimal &a, const Decimal &b)
{
    const Decimal difference = QVTCurrency::subtract(a, b).value_or(a);
    return QVTCurrency::round(difference).value_or(difference);
}

} // namespace

QVTPrimaryAccount *QVTStatement::account() const
{
    return dynamic_cast<QVTPrimaryAccount *>(toOne(QStringLiteral("account")));
}

void QVTStatement::setBeginningBalance(const std::optional<Decimal> &balance)
{
    setDecimalValue(QStringLiteral("beginningBalance"), balance);
}

void QVTStatement::setEndingBalance(const std::optional<Decimal> &balance)
{
    setDecimalValue(QStringLiteral("endingBalance"), balance);
}

QList<QVTLineItem *> QVTStatement::lineItems() const
{
    QList<QVTLineItem *> result;
    for (ManagedObject *object : toMany(QStringLiteral("lineItems"))) {
        if (auto *lineItem = dynamic_cast<QVTLineItem *>(object))
            result.append(lineItem);
    }
    return result;
}

QList<QVTLineItem *> QVTStatement::orderedReconciledLineItems() const
{
    QList<QVTLineItem *> result = lineItems();
    // Orders by transaction date, then by the index within the day, then by creation time. A flag
    // for "is present" stands before each value; false sorts before true, so missing values come
    // first and their filler is never compared with a real one.
    auto key = [](const QVTLineItem *lineItem) {
        const QVTTransaction *transaction = lineItem->transaction();
        const QDateTime date = transaction ? transaction->date() : QDateTime();
        return std::make_tuple(date.isValid(), date.isValid() ? date.toMSecsSinceEpoch() : 0,
                               lineItem->integerValue(QStringLiteral("intraDaySortIndex")).has_value(),
                               lineItem->intraDaySortIndex(), lineItem->creationTime().isValid(),
                               lineItem->creationTime().isValid() ? lineItem->creationTime().toMSecsSinceEpoch() : 0);
    };
    // Stable, so line items with equal keys keep the order the relationship gave them.
    std::stable_sort(result.begin(), result.end(), [&](const QVTLineItem *a, const QVTLineItem *b) { return key(a) < key(b); });
    return result;
}

// Adds up the positive amounts without rounding. With amounts 100, -30 and -20 this gives 100 and
// withdrawals gives -50.
Decimal QVTStatement::deposits() const
{
    Decimal sum(0);
    for (const QVTLineItem *lineItem : lineItems()) {
        const Decimal amount = lineItem->accountAmount();
        if (amount > Decimal(0))
            sum = sum + amount;
    }
    return sum;
}

// The counterpart of deposits; the result keeps its sign and is zero or negative.
Decimal QVTStatement::withdrawals() const
{
    Decimal sum(0);
    for (const QVTLineItem *lineItem : lineItems()) {
        const Decimal amount = lineItem->accountAmount();
        if (amount.isNegative())
            sum = sum + amount;
    }
    return sum;
}

Decimal QVTStatement::total() const
{
    const std::optional<Decimal> beginning = beginningBalance(), ending = endingBalance();
    if (!beginning || !ending)
        return Decimal(0);
    return *ending - *beginning;
}

Decimal QVTStatement::totalInStatement() const
{
    Decimal sum(0);
    for (const QVTLineItem *lineItem : lineItems())
        sum = roundedStatementSum(sum, lineItem->accountAmount());
    return sum;
}

Decimal QVTStatement::difference() const
{
    const std::optional<Decimal> beginning = beginningBalance(), ending = endingBalance();
    if (!beginning || !ending)
        return Decimal(0);
    // With balances 100 and 250 and line items that sum to 120, the movement is 150 and 30 is left
    // to explain.
    return roundedDifference(roundedDifference(*ending, *beginning), totalInStatement());
}

// At least one line item is required, so a statement with equal balances and nothing reconciled
// yet does not count as balanced.
bool QVTStatement::balanced() const
{
    return difference().isZero() && !toMany(QStringLiteral("lineItems")).empty();
}

QString QVTStatement::displayTitle(const Calendar &calendar) const
{
    const QDateTime end = endDate();
    if (!end.isValid())
        return QString();
    // The calendar decides which month the end date falls in, and the default locale names it: an
    // end in March 2024 reads "Mar 2024" in English.
    const DateComponents parts = calendar.components(CalendarUnit::Year | CalendarUnit::Month, end);
    return QStringLiteral("%1 %2").arg(QLocale().monthName(int(parts.month.value_or(1)), QLocale::ShortFormat))
        .arg(parts.year.value_or(0));
}

void QVTStatement::removeAllLineItems()
{
    // lineItems() hands out a list of its own, so clearing the references does not disturb the
    // loop.
    for (QVTLineItem *lineItem : lineItems())
        lineItem->setStatement(nullptr);
}

QVTStatement *QVTStatement::insertNewStatementForAccount(QVTPrimaryAccount *account, const QDateTime &startDate,
                                                         const QDateTime &endDate, ManagedObjectContext *context, Error *)
{
    QVTFCAssert(account, QStringLiteral("every statement must have an account"));
    if (!context)
        return nullptr;
    auto *statement = context->insertNewObject<QVTStatement>(QStringLiteral("Statement"));
    if (!statement)
        return nullptr;
    // Reconciliation: the new statement gets its unique id and creation time.
    statement->markAsCreated();
    statement->setToOne(QStringLiteral("account"), account);
    // The two balances are left for the caller to set.
    statement->setStartDate(startDate);
    statement->setEndDate(endDate);
    return statement;
}
