#pragma once

#include "decimal/Decimal.h"
#include "predicate/Predicate.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

class QVTLineItem;

namespace mirvo {
class Calendar;
}

// What a pending item is matched by: its transaction's date (none: now),
// its account amount (none: zero) and its check number (none: -1), with the
// date window around the date, both ends included.
struct QVTImportMatchKeys
{
    QDateTime date;
    mirvo::Decimal amount;
    qint64 checkNumber = -1;
    QDateTime startDate;
    QDateTime endDate;

    // The window is the date less and plus 4 days and 12 hours, added as
    // calendar components in `calendar` (so a day across a change of
    // daylight-saving time is a calendar day, not 24 hours).
    static QVTImportMatchKeys forPendingLineItem(const QVTLineItem &pending, const mirvo::Calendar &calendar,
                                                 const QDateTime &now);
    static QVTImportMatchKeys forValues(const QDateTime &date, const mirvo::Decimal &amount, qint64 checkNumber,
                                        const mirvo::Calendar &calendar);
};

namespace QVTImportMatching {
inline constexpr int daysVariabilityForTransactionMatch = 4;
inline constexpr int hoursVariabilityForTransactionMatch = 12;

// The match template, parsed once: an existing line item matches when its
// transaction lies in the window and its account amount equals the amount
// (sign included), or when its check number equals the check number. An
// undated transaction has no date in any window, so it matches by its
// check number only.
const mirvo::Predicate &matchingTransactionsPredicate();
// START_DATE, END_DATE, AMOUNT and CHECK_NUMBER for the template.
QVariantMap substitutionVariables(const QVTImportMatchKeys &keys);
// The template with the keys substituted, evaluated on one existing item.
bool lineItemMatches(QVTLineItem &existing, const QVTImportMatchKeys &keys);
} // namespace QVTImportMatching

// The existing line items of an account, indexed by account amount (then
// date) and by check number, so that one pending item finds its matches
// without a pass over the whole register. Answers exactly what the match
// template answers for every candidate.
class QVTImportMatchIndex
{
public:
    QVTImportMatchIndex() = default;
    // `candidates` in register order; positions below are indexes into it.
    explicit QVTImportMatchIndex(QList<QVTLineItem *> candidates);

    const QList<QVTLineItem *> &candidates() const { return m_candidates; }
    // Every matching candidate's position, ascending (register order).
    std::vector<qsizetype> matchingPositions(const QVTImportMatchKeys &keys) const;
    QList<QVTLineItem *> matchingLineItems(const QVTImportMatchKeys &keys) const;

private:
    struct Dated
    {
        QDateTime date;
        qsizetype position;
    };
    QList<QVTLineItem *> m_candidates;
    QHash<mirvo::Decimal, std::vector<Dated>> m_byAmount;     // each sorted by date, then position
    QHash<qint64, std::vector<qsizetype>> m_byCheckNumber;    // each ascending
};

// One matching run: each pending item in order gets as its counterpart the
// last match in register order that no earlier pending item took, so one
// existing item stands for at most one imported one (two equal coffees
// against one typed by hand: one left out, one imported).
struct QVTImportMatchResult
{
    // Counterpart per pending item (null: no match), in the pending order.
    QList<QVTLineItem *> counterparts;
};
// `progress` (when given) hears the number of pending items done so far.
QVTImportMatchResult qvtMatchPendingLineItems(const QList<QVTLineItem *> &pending, const QVTImportMatchIndex &index,
                                              const mirvo::Calendar &calendar, const QDateTime &now,
                                              const std::function<void(qsizetype done)> &progress = {});

// The match test on one existing item without the predicate machinery; the
// same answer as QVTImportMatching::lineItemMatches.
bool qvtLineItemMatchesKeys(const QVTLineItem &existing, const QVTImportMatchKeys &keys);
