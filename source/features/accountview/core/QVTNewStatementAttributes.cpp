/*
 * Works out the period and balances an account's next statement would start with, then makes that
 * statement. The constructor fills the four values, the setters may change them, and
 * createStatement uses whatever they hold by then. It inserts the statement first, because the
 * line items are picked by the dates read back from it and then attached to it. Day boundaries are
 * computed in the calendar passed in, not in the system's.
 */
#include "QVTNewStatementAttributes.h"

#include "base/QVTFCalendarInterval.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTStatement.h"
#include "primary/QVTUndoStepName.h"

using mirvo::Calendar;
using mirvo::CalendarUnit;
using mirvo::DateComponents;
using mirvo::Decimal;

namespace {

// Midnight of the day that holds the date, `days` days on, built from the
// calendar's fields so that a daylight-saving day keeps its own length.
QDateTime midnightOfDay(const Calendar &calendar, const QDateTime &date, qint64 days)
{
    // An invalid date stays invalid, which lineItemsToPopulate tests for before it asks for line
    // items.
    if (!date.isValid())
        return {};
    DateComponents parts = calendar.components(CalendarUnit::Year | CalendarUnit::Month | CalendarUnit::Day, date);
    // The day may pass the end of the month: 31 January plus 1 gives day 32, which
    // dateFromComponents has to carry over to 1 February.
    parts.day = parts.day.value_or(1) + days;
    parts.hour = 0;
    parts.minute = 0;
    parts.second = 0;
    return calendar.dateFromComponents(parts);
}

// Null without statements. The list has to be in start date order, as the last entry is taken for
// the latest.
QVTStatement *lastStatement(const QVTPrimaryAccount &account)
{
    const QList<mirvo::ManagedObject *> statements = account.orderedStatements();
    return statements.isEmpty() ? nullptr : dynamic_cast<QVTStatement *>(statements.constLast());
}

} // namespace

QVTNewStatementAttributes::QVTNewStatementAttributes(QVTPrimaryAccount *account, const Calendar &calendar,
                                                     const QDateTime &now)
    : m_account(account), m_calendar(calendar)
{
    updatePossibleStatementAttributes(now);
}

void QVTNewStatementAttributes::updatePossibleStatementAttributes(const QDateTime &now)
{
    // Without an account the values stay as they were; after construction that means invalid dates
    // and no balances.
    if (!m_account)
        return;
    const QVTStatement *last = lastStatement(*m_account);
    QDateTime firstDay;
    if (last && last->endDate().isValid())
        firstDay = dateByAddingInterval(m_calendar, QVTFCalendarIntervalDay, 1, last->endDate());
    // Also reached when the last statement has no valid end date; its ending balance still opens
    // the new period below.
    if (!firstDay.isValid()) {
        DateComponents parts = m_calendar.components(CalendarUnit::Year | CalendarUnit::Month | CalendarUnit::Day, now);
        parts.day = 1;
        firstDay = m_calendar.dateFromComponents(parts);
    }
    // The last end date may carry a time of day, so the start is taken back to midnight.
    m_startDate = dateByRoundingDownDate(m_calendar, firstDay, QVTFCalendarIntervalDay);
    // One set of components: a month on and a day back, so the 16th ends on the 15th.
    DateComponents period;
    // From 1 March this gives 1 April less a day, 31 March, so the length of the month needs no
    // special case.
    period.month = 1;
    period.day = -1;
    m_endDate = m_calendar.dateByAddingComponents(period, m_startDate);
    // No earlier statement leaves this empty rather than 0; createStatement turns it into 0.
    m_startBalance = last ? last->endingBalance() : std::nullopt;
    // The balance before the end date itself, as stored statements have always
    // been proposed; the user types the bank's figure over it.
    m_endBalance = m_account->balanceByDate(m_endDate);
}

QVTStatement *QVTNewStatementAttributes::createStatement(qint64 populateOption, mirvo::Error *error) const
{
    QVTAccountsPackage *package = m_account ? m_account->accountsPackage() : nullptr;
    if (!package) {
        mirvo::setError(error, mirvo::Error(QString::fromLatin1(kQVTAccountModelErrorsDomain), 0,
                                            qvtLocalizedString(QStringLiteral("every statement must have an account"))));
        return nullptr;
    }
    QVTStatement *statement = package->insertNewStatementForAccount(m_account, m_startDate, m_endDate, error);
    if (!statement)
        return nullptr;
    statement->setBeginningBalance(m_startBalance.value_or(Decimal(0)));
    statement->setEndingBalance(m_endBalance.value_or(Decimal(0)));
    // The list is complete before the first line item is attached, so attaching cannot affect the
    // test for an existing statement.
    const QList<QVTLineItem *> lineItems =
        lineItemsToPopulate(*m_account, m_calendar, statement->startDate(), statement->endDate(), populateOption);
    for (QVTLineItem *lineItem : lineItems)
        lineItem->setStatement(statement);
    qvtNameUndoStep(package->managedObjectContext(), "New Statement");
    return statement;
}

QDateTime QVTNewStatementAttributes::periodStart(const Calendar &calendar, const QDateTime &startDate)
{
    return midnightOfDay(calendar, startDate, 0);
}

// An end date of 15 April at any hour gives 16 April 00:00, so the whole of the 15th lies before
// it.
QDateTime QVTNewStatementAttributes::periodEnd(const Calendar &calendar, const QDateTime &endDate)
{
    return midnightOfDay(calendar, endDate, 1);
}

QList<QVTLineItem *> QVTNewStatementAttributes::lineItemsToPopulate(QVTPrimaryAccount &account,
                                                                     const Calendar &calendar,
                                                                     const QDateTime &startDate,
                                                                     const QDateTime &endDate, qint64 populateOption)
{
    if (populateOption == PopulateNothing)
        return {};
    // Cleared line items are taken from the first day's midnight, all of
    // them from the start date as it stands.
    const QDateTime from = populateOption == PopulateAll ? startDate : periodStart(calendar, startDate);
    const QDateTime to = periodEnd(calendar, endDate);
    if (!from.isValid() || !to.isValid())
        return {};
    QList<QVTLineItem *> result;
    for (QVTLineItem *lineItem : account.orderedLineItemsBetweenStartDate(from, to)) {
        // A line item already on a statement is left there, whatever the option.
        if (lineItem->statement())
            continue;
        // An unset cleared flag counts as not cleared. Unknown option values come through here too
        // and act like PopulateCleared.
        if (populateOption != PopulateAll && !lineItem->cleared().value_or(false))
            continue;
        result.append(lineItem);
    }
    return result;
}
