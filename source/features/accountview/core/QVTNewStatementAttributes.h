#pragma once

#include "calendar/Calendar.h"
#include "core/Error.h"
#include "decimal/Decimal.h"

#include <QDateTime>
#include <QList>

#include <optional>

class QVTLineItem;
class QVTPrimaryAccount;
class QVTStatement;

// What a new bank statement of a source account starts from: the period and
// the balances the new-statement sheet proposes and lets the user change,
// and the making of the statement with the line items of its period. The
// arithmetic runs in the calendar given (the package's, or the one a
// request names), so that the day boundaries are the document's.
class QVTNewStatementAttributes
{
public:
    // What a new statement takes from its period, by the user default
    // "PopulateNewStatementOption": nothing, the cleared line items without
    // a statement (also for every unknown value), or all without one.
    enum PopulateOption : qint64 { PopulateNothing = 0, PopulateCleared = 1, PopulateAll = 2 };
    static constexpr auto kPopulateNewStatementOptionKey = "PopulateNewStatementOption";

    // Proposes the values at `now` (see updatePossibleStatementAttributes).
    QVTNewStatementAttributes(QVTPrimaryAccount *account, const mirvo::Calendar &calendar, const QDateTime &now);

    QVTPrimaryAccount *primaryAccount() const { return m_account; }
    const mirvo::Calendar &calendar() const { return m_calendar; }

    QDateTime startDate() const { return m_startDate; }
    void setStartDate(const QDateTime &date) { m_startDate = date; }
    QDateTime endDate() const { return m_endDate; }
    void setEndDate(const QDateTime &date) { m_endDate = date; }
    std::optional<mirvo::Decimal> startBalance() const { return m_startBalance; }
    void setStartBalance(const std::optional<mirvo::Decimal> &balance) { m_startBalance = balance; }
    std::optional<mirvo::Decimal> endBalance() const { return m_endBalance; }
    void setEndBalance(const std::optional<mirvo::Decimal> &balance) { m_endBalance = balance; }

    // The period after the account's last statement (by start date): from
    // the day after its end date, else from the first of the month of
    // `now`, to the day before the same day of the next month; the last
    // statement's ending balance opens it (none without one), and the
    // account's balance after the last line item of the period's last day
    // closes it.
    void updatePossibleStatementAttributes(const QDateTime &now);

    // Inserts the statement into the account's package with the two dates
    // as they stand and the balances (a missing one as 0), then attaches the
    // line items the option takes. Saves nothing. Null, with the error,
    // without an account or a context to insert into.
    QVTStatement *createStatement(qint64 populateOption, mirvo::Error *error) const;

    // Midnight starting the day of `startDate`, and midnight after the day
    // of `endDate`: the period a statement covers, both days included.
    static QDateTime periodStart(const mirvo::Calendar &calendar, const QDateTime &startDate);
    static QDateTime periodEnd(const mirvo::Calendar &calendar, const QDateTime &endDate);

    // The account's line items of the period, in register order, that the
    // option attaches to a new statement: none, every one without a
    // statement, or (any other value) the cleared ones among those.
    static QList<QVTLineItem *> lineItemsToPopulate(QVTPrimaryAccount &account, const mirvo::Calendar &calendar,
                                                    const QDateTime &startDate, const QDateTime &endDate,
                                                    qint64 populateOption);

private:
    QVTPrimaryAccount *m_account = nullptr;
    mirvo::Calendar m_calendar;
    QDateTime m_startDate;
    QDateTime m_endDate;
    std::optional<mirvo::Decimal> m_startBalance;
    std::optional<mirvo::Decimal> m_endBalance;
};
