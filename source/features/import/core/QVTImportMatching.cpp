/*
 * Finds which line items already in an account stand for items about to be imported. A pending
 * item is reduced to match keys: a date window, an amount and a check number. The keys are tested
 * on one existing item, by the predicate template or by plain comparison, or looked up in an index
 * built once over the account's items. The matching run asks the index for each pending item in
 * turn and remembers the positions already taken, so the order of the pending list decides who
 * gets a contested counterpart. The index keeps copies of dates, amounts and numbers and does not
 * follow later edits.
 */
#include "QVTImportMatching.h"

#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"

#include "calendar/Calendar.h"
#include "calendar/DateComponents.h"

#include <QSet>

#include <algorithm>

using mirvo::Decimal;

namespace {

// Moves the date by 4 days and 12 hours, back for sign -1 and forward for +1. For 10 June 12:00
// the two calls give 6 June 00:00 and 15 June 00:00.
QDateTime shiftedDate(const mirvo::Calendar &calendar, const QDateTime &date, int sign)
{
    // Days and hours carry the same sign, so both parts push the date the same way.
    mirvo::DateComponents shift;
    shift.day = sign * QVTImportMatching::daysVariabilityForTransactionMatch;
    shift.hour = sign * QVTImportMatching::hoursVariabilityForTransactionMatch;
    return calendar.dateByAddingComponents(shift, date);
}

} // namespace

// Both ends of the window are worked out here once, so the matchers only compare dates and need no
// calendar.
QVTImportMatchKeys QVTImportMatchKeys::forValues(const QDateTime &date, const Decimal &amount, qint64 checkNumber,
                                                 const mirvo::Calendar &calendar)
{
    QVTImportMatchKeys keys;
    keys.date = date;
    keys.amount = amount;
    keys.checkNumber = checkNumber;
    keys.startDate = shiftedDate(calendar, date, -1);
    keys.endDate = shiftedDate(calendar, date, +1);
    return keys;
}

// Fills each missing value so that the keys are complete. An amount that is NaN becomes zero and
// can then match existing items of amount zero in the window. The -1 for a missing check number
// does not pair two items that both lack one, because existing transactions without a number are
// neither indexed nor compared by number.
QVTImportMatchKeys QVTImportMatchKeys::forPendingLineItem(const QVTLineItem &pending, const mirvo::Calendar &calendar,
                                                          const QDateTime &now)
{
    const QVTTransaction *transaction = pending.transaction();
    const QDateTime date = transaction && transaction->date().isValid() ? transaction->date() : now;
    const Decimal amount = pending.accountAmount();
    const std::optional<qint64> checkNumber = transaction ? transaction->checkNumber() : std::nullopt;
    return forValues(date, amount.isNaN() ? Decimal(0) : amount, checkNumber.value_or(-1), calendar);
}

const mirvo::Predicate &QVTImportMatching::matchingTransactionsPredicate()
{
    // No "transaction.date == nil" alternative: an undated transaction would
    // otherwise stand for every imported item.
    static const mirvo::Predicate predicate = mirvo::Predicate::parse(QStringLiteral(
        "(transaction.date BETWEEN {$START_DATE, $END_DATE} AND accountAmount == $AMOUNT) "
        "OR transaction.checkNumber == $CHECK_NUMBER"));
    return predicate;
}

QVariantMap QVTImportMatching::substitutionVariables(const QVTImportMatchKeys &keys)
{
    // The names must be spelled as the $ names in the template, without the dollar sign.
    return {{QStringLiteral("START_DATE"), keys.startDate},
            {QStringLiteral("END_DATE"), keys.endDate},
            {QStringLiteral("AMOUNT"), QVariant::fromValue(keys.amount)},
            {QStringLiteral("CHECK_NUMBER"), QVariant::fromValue(keys.checkNumber)}};
}

bool QVTImportMatching::lineItemMatches(QVTLineItem &existing, const QVTImportMatchKeys &keys)
{
    return matchingTransactionsPredicate().withSubstitutionVariables(substitutionVariables(keys)).evaluate(existing);
}

// Null items and items without a transaction are left out of both indexes but keep their place in
// m_candidates, so a position always leads back to the right item.
QVTImportMatchIndex::QVTImportMatchIndex(QList<QVTLineItem *> candidates) : m_candidates(std::move(candidates))
{
    for (qsizetype i = 0; i < m_candidates.size(); ++i) {
        const QVTLineItem *lineItem = m_candidates[i];
        const QVTTransaction *transaction = lineItem ? lineItem->transaction() : nullptr;
        if (!transaction)
            continue;
        if (const QDateTime date = transaction->date(); date.isValid())
            m_byAmount[lineItem->accountAmount()].push_back({date, i});
        // Positions are pushed in rising order, so these lists need no sorting, unlike the dated
        // ones below.
        if (const std::optional<qint64> number = transaction->checkNumber())
            m_byCheckNumber[*number].push_back(i);
    }
    for (std::vector<Dated> &dated : m_byAmount)
        std::sort(dated.begin(), dated.end(), [](const Dated &a, const Dated &b) {
            // matchingPositions() searches these lists by halves and relies on the date order; the
            // position settles equal dates.
            return a.date != b.date ? a.date < b.date : a.position < b.position;
        });
}

std::vector<qsizetype> QVTImportMatchIndex::matchingPositions(const QVTImportMatchKeys &keys) const
{
    std::vector<qsizetype> positions;
    if (const auto dated = m_byAmount.constFind(keys.amount); dated != m_byAmount.constEnd()) {
        // Starts at the first date not before the window and stops at the first one after it, so
        // dates on either end count.
        auto it = std::lower_bound(dated->begin(), dated->end(), keys.startDate,
                                   [](const Dated &each, const QDateTime &start) { return each.date < start; });
        for (; it != dated->end() && !(keys.endDate < it->date); ++it)
            positions.push_back(it->position);
    }
    if (const auto numbered = m_byCheckNumber.constFind(keys.checkNumber); numbered != m_byCheckNumber.constEnd())
        positions.insert(positions.end(), numbered->begin(), numbered->end());
    // An item found by amount and by number is listed twice. Positions 2 and 5 by amount with 5 by
    // number give 2, 5, 5, and sorting brings the equal ones together so that unique() leaves 2,
    // 5.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

QList<QVTLineItem *> QVTImportMatchIndex::matchingLineItems(const QVTImportMatchKeys &keys) const
{
    QList<QVTLineItem *> lineItems;
    for (const qsizetype position : matchingPositions(keys))
        lineItems.append(m_candidates[position]);
    return lineItems;
}

QVTImportMatchResult qvtMatchPendingLineItems(const QList<QVTLineItem *> &pending, const QVTImportMatchIndex &index,
                                              const mirvo::Calendar &calendar, const QDateTime &now,
                                              const std::function<void(qsizetype)> &progress)
{
    QVTImportMatchResult result;
    result.counterparts.reserve(pending.size());
    QSet<qsizetype> used;
    for (const QVTLineItem *item : pending) {
        QVTLineItem *counterpart = nullptr;
        if (item) {
            const std::vector<qsizetype> positions =
                index.matchingPositions(QVTImportMatchKeys::forPendingLineItem(*item, calendar, now));
            // Walks from the highest position down to the first one not taken. With matches at 3
            // and 7, the first of three equal pending items gets 7, the second 3 and the third
            // none.
            for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
                if (used.contains(*it))
                    continue;
                used.insert(*it);
                counterpart = index.candidates()[*it];
                break;
            }
        }
        // A null is appended as well, so that counterparts stay in step with the pending list.
        result.counterparts.append(counterpart);
        if (progress)
            progress(result.counterparts.size());
    }
    return result;
}

bool qvtLineItemMatchesKeys(const QVTLineItem &existing, const QVTImportMatchKeys &keys)
{
    const QVTTransaction *transaction = existing.transaction();
    if (!transaction)
        return false;
    const QDateTime date = transaction->date();
    // The negated comparisons let both ends of the window in. A miss here is not final: the check
    // number below can still match, whatever the date and amount.
    if (date.isValid() && !(date < keys.startDate) && !(keys.endDate < date) && existing.accountAmount() == keys.amount)
        return true;
    const std::optional<qint64> number = transaction->checkNumber();
    return number && *number == keys.checkNumber;
}
