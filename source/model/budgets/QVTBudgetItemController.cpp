/*
 * Turns one envelope, or the line items of an account without one, into the amounts, colors,
 * pictures and texts shown for the budget period on display. The budget controller supplies the
 * period index, its dates, the calendar and the currency; the envelope supplies the planned
 * payments and balances. Balances are negated on the way, so that money held is positive here. The
 * due-date part builds a run of period starts covering one payment cycle, labels them and tags
 * each with its place in the cycle, and the sentences then look up the tag that equals the
 * envelope's due value. Most answers fall back to zero, none or an empty text when the controller
 * or envelope is missing.
 */
#include "budgets/QVTBudgetItemController.h"

#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetController.h"
#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetPeriodInfo.h"
#include "budgets/QVTBudgetSnapshot.h"
#include "budgets/QVTBudgetText.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"

#include "base/QVTFNumberFormatter.h"
#include "locale/DateFormatter.h"

#include <cmath>

using namespace mirvo;

QString qvtBudgetColorName(QVTBudgetColor color)
{
    switch (color) {
    case QVTBudgetColor::Black:
        return QStringLiteral("black");
    case QVTBudgetColor::Gray:
        return QStringLiteral("gray");
    case QVTBudgetColor::Red:
        return QStringLiteral("red");
    case QVTBudgetColor::Orange:
        return QStringLiteral("orange");
    case QVTBudgetColor::DarkGray:
        return QStringLiteral("darkGray");
    }
    return QString();
}

// The spent amount and the balances were computed for the previous envelope, so both are dropped
// with it.
void QVTBudgetItemController::setBudgetItem(QVTBudgetItem *item)
{
    m_budgetItem = item;
    m_spent.reset();
    m_balances.clear();
}

// The controller's snapshot takes precedence over the envelope's own; with neither, the budget
// counts as monthly.
QVTFCalendarIntervalType QVTBudgetItemController::budgetPeriod() const
{
    const QVTBudgetSnapshot *snapshot = m_controller ? m_controller->snapshot() : nullptr;
    if (!snapshot && m_budgetItem)
        snapshot = m_budgetItem->budgetSnapshot();
    return snapshot ? snapshot->budgetPeriod() : QVTFCalendarIntervalMonth;
}

// Works without an envelope, because it asks the snapshot directly with this object's account and
// expense flag.
Decimal QVTBudgetItemController::amountUsedInPeriodIndex(qint64 index)
{
    if (!m_controller)
        return Decimal(0);
    QVTBudgetSnapshot *snapshot = m_controller->snapshot();
    if (!snapshot)
        return Decimal(0);
    // The controller's period dates, so a weekly budget sums the weeks it shows.
    const QDateTime start = m_controller->periodStartDateForPeriodIndex(index);
    // The period ends where the next one starts, so neighboring periods leave no gap between them.
    const QDateTime end = m_controller->periodStartDateForPeriodIndex(index + 1);
    if (!start.isValid() || !end.isValid())
        return Decimal(0);
    // The same choice as QVTBudgetItem::sumType(): 0 for an account, else 2 for spending or 1 for
    // income.
    const qint32 sumType = m_account ? 0 : (m_isExpense ? 2 : 1);
    return snapshot->totalBudgetLineItems(sumType, start, end, m_account, m_controller->currency());
}

// Computed on the first call and kept until the envelope is set again; a computed zero is kept
// too, as the optional tells it from not yet computed.
Decimal QVTBudgetItemController::amountSpent()
{
    if (!m_spent)
        m_spent = amountUsedInPeriodIndex(m_controller ? m_controller->periodIndex() : 0);
    return *m_spent;
}

// The envelope wraps the index around the year, so a period index past the last one still finds
// its entry.
std::optional<QVTBudgetPeriodInfo> QVTBudgetItemController::visiblePeriodInfo() const
{
    if (!m_budgetItem || !m_controller)
        return std::nullopt;
    return m_budgetItem->budgetPeriodInfoForPeriodIndex(m_controller->periodIndex());
}

// Zero stands both for a period without a payment and for no information at all; amountRequired()
// keeps the latter apart as none.
Decimal QVTBudgetItemController::amountBudgeted()
{
    const std::optional<QVTBudgetPeriodInfo> info = visiblePeriodInfo();
    return info && info->payment() ? *info->payment() : Decimal(0);
}

std::optional<Decimal> QVTBudgetItemController::amountRequired()
{
    const std::optional<QVTBudgetPeriodInfo> info = visiblePeriodInfo();
    return info ? info->required() : std::nullopt;
}

// Keeps the envelope's own sign, negative while it holds money; the callers below negate it.
Decimal QVTBudgetItemController::budgetBalanceForDate(const QDateTime &date)
{
    if (!m_budgetItem)
        return Decimal(0);
    // An invalid date has no usable time stamp, so it gets the lowest key as a slot of its own,
    // away from real dates.
    const qint64 key = date.isValid() ? date.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    const auto found = m_balances.constFind(key);
    if (found != m_balances.constEnd())
        return *found;
    const Decimal balance = m_budgetItem->cashflowBalanceForDate(date);
    m_balances.insert(key, balance);
    return balance;
}

Decimal QVTBudgetItemController::beginingCashFlowBalance()
{
    // The period's own start, not 1 January plus whole periods.
    return -budgetBalanceForDate(m_controller ? m_controller->periodStartDate() : QDateTime());
}

Decimal QVTBudgetItemController::endingCashFlowBalance()
{
    return -budgetBalanceForDate(m_controller ? m_controller->periodEndDate() : QDateTime());
}

// Money put in is stored as negative, so a contribution of 100 arrives as -100 and is returned as
// 100. Moves dated exactly at the period's end are left out.
Decimal QVTBudgetItemController::amountContributed()
{
    if (!m_budgetItem || !m_controller)
        return Decimal(0);
    return -m_budgetItem->cashflowBetweenStartDate(m_controller->periodStartDate(), m_controller->periodEndDate());
}

// What is still missing at the period's end: 90 required with 60 held gives 30. The result is
// negative when the envelope holds more than it needs, so 120 held gives -30.
std::optional<Decimal> QVTBudgetItemController::desiredContribution()
{
    const std::optional<Decimal> required = amountRequired();
    if (!required)
        return std::nullopt;
    return *required - endingCashFlowBalance();
}

// The order sets the priority: an overdrawn envelope is red even if it also spent more than
// budgeted. With 100 budgeted, 120 spent and 20 still held it is orange; spending exactly the
// budget stays dark gray.
QVTBudgetColor QVTBudgetItemController::cashFlowColor()
{
    if (endingCashFlowBalance().isNegative())
        return QVTBudgetColor::Red;
    if (amountBudgeted() < amountSpent())
        return QVTBudgetColor::Orange;
    return QVTBudgetColor::DarkGray;
}

QString QVTBudgetItemController::accountDisplayName() const
{
    return m_account ? m_account->fullyQualifiedDisplayName() : QVTBudgetText::localized("Uncategorized");
}

QList<QVTLineItem *> QVTBudgetItemController::orderedSpentLineItems()
{
    if (!m_controller || !m_controller->snapshot() || !m_controller->accountsPackage())
        return {};
    const QVTFCalendarIntervalType period = budgetPeriod();
    if (intervalCountInYear(m_controller->calendar(), period) == 0)
        return {};
    // The range is the calendar period around now(), whereas amountSpent() follows the
    // controller's period index.
    const QDateTime start = dateByRoundingDownDate(m_controller->calendar(), m_controller->now(), period);
    const QDateTime end = dateByAddingInterval(m_controller->calendar(), period, 1, start);
    return m_controller->accountsPackage()->lineItemsFromAccount(m_account, start, end,
                                                                 m_controller->snapshot()->sourceAccounts());
}

// With a controller only its currency counts, even when it has none; the envelope's is used just
// without a controller. The empty text for a missing amount or currency is what the descriptions
// below test for.
QString QVTBudgetItemController::currencyString(const std::optional<Decimal> &amount) const
{
    const QVTCurrency *currency = m_controller ? m_controller->currency() : (m_budgetItem ? m_budgetItem->budgetCurrency() : nullptr);
    if (!currency || !amount)
        return QString();
    return currency->currencyFormatter().stringFromNumber(*amount);
}

QString QVTBudgetItemController::endingCashFlowBalanceDescription()
{
    return currencyString(endingCashFlowBalance());
}

QString QVTBudgetItemController::amountBudgetedDescription()
{
    const QString text = currencyString(amountBudgeted());
    const QString word = QVTBudgetText::localized("Budgeted");
    return text.isEmpty() ? word : QVTBudgetText::format(QStringLiteral("%@ %@"), {word, text});
}

QString QVTBudgetItemController::amountSpentDescription()
{
    const QString text = currencyString(amountSpent());
    const QString word = QVTBudgetText::localized("Spent");
    return text.isEmpty() ? word : QVTBudgetText::format(QStringLiteral("%@ %@"), {word, text});
}

QString QVTBudgetItemController::amountBudgetedDisplayDescription()
{
    const Decimal budgeted = amountBudgeted();
    std::optional<Decimal> duePayment;
    // Reads the payment at the due place of the first cycle, which is the full amount even when
    // the period on display has no payment.
    if (m_budgetItem)
        if (const std::optional<QVTBudgetPeriodInfo> info = m_budgetItem->budgetPeriodInfoForPeriodIndex(m_budgetItem->paymentIntervalDue()))
            duePayment = info->payment();
    const std::optional<QString> label = nextDueDateLabel();
    // The note on the due date appears only when the period's amount differs from the payment. For
    // 120 every 4 months with due 2, the first month shows 0 with 120 as due later, and the third
    // shows just 120.
    if (!label || (duePayment && *duePayment == budgeted))
        return currencyString(budgeted);
    return QVTBudgetText::format(QStringLiteral("%@ %@"),
                                 {currencyString(budgeted),
                                  QVTBudgetText::format(QVTBudgetText::localized("(%@ Due in %@)"),
                                                        {currencyString(duePayment), *label})});
}

// Chooses the sentence by comparing the item period with the budget period, which relies on the
// enumerators running from shorter to longer. A weekly item in a monthly budget is paid throughout
// the month, a monthly one of frequency 3 is paid every 3 months, and a yearly one only names its
// next period.
QString QVTBudgetItemController::budgetItemDescription()
{
    if (!m_budgetItem || !m_controller)
        return QString();
    const Calendar &calendar = m_controller->calendar();
    const QString subject = QVTBudgetText::localized(m_budgetItem->isExpense() ? "This is paid" : "This income is expected");
    const QVTFCalendarIntervalType period = budgetPeriod();
    const QString unit = calendarUnitNameForIntervalType(calendar, period, false, 1);
    const QString label = nextDueDateLabel().value_or(QString());
    const qint32 itemPeriod = m_budgetItem->itemPeriod();
    const qint64 frequency = m_budgetItem->itemFrequency();
    const QString throughout = QVTBudgetText::format(QVTBudgetText::localized("%@ throughout the %@."), {subject, unit});
    if (itemPeriod < qint32(period))
        return throughout;
    if (itemPeriod == qint32(period)) {
        if (frequency <= 1)
            return throughout;
        return QVTBudgetText::format(QVTBudgetText::localized("%@ every %d %@. Your next payment is in %@."),
                                     {subject, QString::number(frequency),
                                      calendarUnitNameForIntervalType(calendar, m_budgetItem->itemPeriod(), false, frequency),
                                      label});
    }
    return QVTBudgetText::format(QVTBudgetText::localized(m_isExpense ? "The next expense is expected in %@."
                                                                      : "The next income is expected in %@."),
                                 {label});
}

QString QVTBudgetItemController::contianerImagePath()
{
    const Decimal held = endingCashFlowBalance();
    const Decimal budgeted = amountBudgeted();
    // Single precision, as the pictures were always chosen.
    float ratio = float(held.toDouble()) / float(budgeted.toDouble());
    if (m_isExpense) {
        if (!(held > Decimal(0)))
            return QStringLiteral("budget_envelope_closed");
        // Has to come before the ratio is used, as dividing by a zero budget gives infinity, which
        // would otherwise select the fullest envelope.
        if (budgeted.isZero())
            return QStringLiteral("budget_envelope_money1");
        if (std::isnan(ratio))
            return QString();
        if (double(ratio) < 0.33)
            return QStringLiteral("budget_envelope_money1");
        if (double(ratio) < 0.66)
            return QStringLiteral("budget_envelope_money2");
        return QStringLiteral("budget_envelope_money3");
    }
    if (!(held > Decimal(0)))
        return QStringLiteral("budget_no_income");
    // Only the size matters for income, so a budgeted amount of the opposite sign still yields a
    // picture. A zero budget with money held gives infinity and ends at budget_income3.
    if (ratio < 0)
        ratio = -ratio;
    if (std::isnan(ratio) || ratio <= 0)
        return QStringLiteral("budget_no_income");
    if (double(ratio) < 0.33)
        return QStringLiteral("budget_income1");
    if (double(ratio) < 0.66)
        return QStringLiteral("budget_income2");
    return QStringLiteral("budget_income3");
}

qint64 QVTBudgetItemController::paymentIntervalDue() const
{
    return m_budgetItem ? m_budgetItem->paymentIntervalDue() : 0;
}

// Stored as given, without a range check; the envelope clamps the value into the cycle whenever it
// is read.
void QVTBudgetItemController::setPaymentIntervalDue(qint64 due)
{
    if (m_budgetItem)
        m_budgetItem->setPaymentIntervalDue(due);
}

// A count rather than a highest value: due values run from 0 to one less. A span of 0, as for a
// weekly item in a monthly budget, counts as 1 so that the menu has an entry.
qint64 QVTBudgetItemController::maxPaymentIntervalDue() const
{
    const quint64 span = m_budgetItem ? m_budgetItem->budgetPeriodIntervalSpan() : 0;
    return span == 0 ? 1 : qint64(span);
}

// Starts from the period on display, not from the current day. Rounding to the item period finds
// where the cycle's dates begin, and rounding again puts that on a budget period's start: for a
// quarterly item in a monthly budget, 1 May becomes 1 April.
QDateTime QVTBudgetItemController::todayRoundedToBudgetItemPeriod() const
{
    if (!m_controller || !m_budgetItem)
        return {};
    const Calendar &calendar = m_controller->calendar();
    const QDateTime start = m_controller->periodStartDate();
    if (!start.isValid() || intervalCountInYear(calendar, m_budgetItem->itemPeriod()) == 0)
        return start;
    const QDateTime byItem = dateByRoundingDownDate(calendar, start, m_budgetItem->itemPeriod());
    return dateByRoundingDownDate(calendar, byItem, budgetPeriod());
}

// The count includes the first date when that is asked for. From 1 April by month with count 3,
// the result is April, May and June with the first date, or May, June and July without it.
QList<QDateTime> QVTBudgetItemController::dateGroupsForStartDate(const QDateTime &start, bool includeFirstDate, qint64 count,
                                                                 QVTFCalendarIntervalType period) const
{
    QList<QDateTime> dates;
    // A period that counts 0 a year has no start to step from.
    if (count <= 0 || !m_controller || !start.isValid())
        return dates;
    const Calendar &calendar = m_controller->calendar();
    auto step = [&](const QDateTime &date) {
        switch (period) {
        case QVTFCalendarIntervalWeek:
            return dateByAddingInterval(calendar, QVTFCalendarIntervalWeek, 1, date);
        case QVTFCalendarIntervalTwoWeeks:
            return dateByAddingInterval(calendar, QVTFCalendarIntervalWeek, 2, date);
        case QVTFCalendarIntervalMonth:
            return dateByAddingInterval(calendar, QVTFCalendarIntervalMonth, 1, date);
        case QVTFCalendarIntervalQuarter:
            return dateByAddingInterval(calendar, QVTFCalendarIntervalMonth, 3, date);
        case QVTFCalendarIntervalYear:
            return dateByAddingInterval(calendar, QVTFCalendarIntervalYear, 1, date);
        default:
            // A daily budget steps by days rather than repeating its start.
            return dateByAddingInterval(calendar, QVTFCalendarIntervalDay, 1, date);
        }
    };
    QDateTime date = start;
    if (includeFirstDate) {
        dates.append(date);
        --count;
    }
    for (qint64 i = 0; i < count; ++i) {
        // Each date is stepped from the one before, so the start should itself be the start of a
        // period.
        date = step(date);
        dates.append(date);
    }
    return dates;
}

// One date per budget period of the payment cycle, in order; empty when the rounded start is
// invalid or there is no controller.
QList<QDateTime> QVTBudgetItemController::itemFrequencyBaseDates() const
{
    return dateGroupsForStartDate(todayRoundedToBudgetItemPeriod(), true, maxPaymentIntervalDue(), budgetPeriod());
}

QStringList QVTBudgetItemController::itemFrequencyLabelsFromDates(const QList<QDateTime> &dates) const
{
    QStringList labels;
    if (!m_controller)
        return labels;
    const Calendar &calendar = m_controller->calendar();
    const QVTFCalendarIntervalType period = budgetPeriod();
    DateFormatter shortFormatter;
    // The labels use the calendar's time zone, as a period start at midnight could fall on the day
    // before in another zone. The other formatters are copies and inherit it.
    shortFormatter.setTimeZone(calendar.timeZone());
    shortFormatter.setDateStyle(DateFormatter::Style::Short);
    shortFormatter.setTimeStyle(DateFormatter::Style::None);
    DateFormatter medium(shortFormatter);
    medium.setDateStyle(DateFormatter::Style::Medium);
    DateFormatter month(shortFormatter);
    // The standalone forms of the full month and quarter names, as the name appears without a day
    // beside it.
    month.setDateFormat(QStringLiteral("LLLL"));
    DateFormatter quarter(shortFormatter);
    quarter.setDateFormat(QStringLiteral("qqqq"));
    for (const QDateTime &date : dates) {
        // The last day is the next period's start less one day, so a week from 6 May ends on 12
        // May. Two-week periods are stepped as two single weeks.
        const QDateTime last = dateByAddingInterval(calendar, QVTFCalendarIntervalDay, -1,
                                                    dateByAddingInterval(calendar, period == QVTFCalendarIntervalTwoWeeks ? QVTFCalendarIntervalWeek : period,
                                                                         period == QVTFCalendarIntervalTwoWeeks ? 2 : 1, date));
        const qint64 week = calendar.components(CalendarUnit::WeekOfYear, date).weekOfYear.value_or(0);
        switch (period) {
        case QVTFCalendarIntervalWeek:
            labels.append(QVTBudgetText::format(QVTBudgetText::localized("%@-%@ week %d"),
                                                {shortFormatter.format(date), shortFormatter.format(last), QString::number(week)}));
            break;
        case QVTFCalendarIntervalTwoWeeks:
            labels.append(QVTBudgetText::format(QVTBudgetText::localized("%@-%@ (weeks %d-%d)"),
                                                {shortFormatter.format(date), shortFormatter.format(last), QString::number(week),
                                                 QString::number(week + 1)}));
            break;
        case QVTFCalendarIntervalMonth:
            labels.append(month.format(date));
            break;
        case QVTFCalendarIntervalQuarter:
            labels.append(quarter.format(date));
            break;
        default:
            labels.append(medium.format(date));
            break;
        }
    }
    return labels;
}

// Pairs each label with the due value that choosing it stands for. For a monthly item of frequency
// 3 in a monthly budget shown from 1 May, four months have passed since January and 4 % 3 is 1, so
// May, June and July get the tags 1, 2 and 0.
QList<QVTBudgetDueItem> QVTBudgetItemController::itemFrequencyMenuItems() const
{
    QList<QVTBudgetDueItem> items;
    if (!m_controller || !m_budgetItem)
        return items;
    const QList<QDateTime> dates = itemFrequencyBaseDates();
    const qint64 most = maxPaymentIntervalDue();
    qint64 tag = 0;
    if (!dates.isEmpty()) {
        const Calendar &calendar = m_controller->calendar();
        const QDateTime yearStart = dateByRoundingDownDate(calendar, m_controller->now(), QVTFCalendarIntervalYear);
        const qint64 whole = numberOfIntervals(calendar, budgetPeriod(), yearStart, dates.first());
        const qint64 frequency = m_budgetItem->itemFrequency();
        tag = ((whole % frequency) + frequency) % frequency;
    }
    for (const QString &label : itemFrequencyLabelsFromDates(dates)) {
        items.append({label, tag});
        ++tag;
        // The dates run on past the end of a cycle, so the tags start over at 0 to stay within the
        // due values.
        if (tag >= most)
            tag = 0;
    }
    return items;
}

// Names the matching entry as it stands in the menu, even if its period is already over;
// nextDueDateLabel() moves on in that case.
std::optional<QString> QVTBudgetItemController::dueDateLabel() const
{
    const qint64 due = paymentIntervalDue();
    for (const QVTBudgetDueItem &item : itemFrequencyMenuItems())
        if (item.tag == due)
            return item.title;
    return std::nullopt;
}

std::optional<QString> QVTBudgetItemController::nextDueDateLabel() const
{
    if (!m_controller)
        return std::nullopt;
    const qint64 due = paymentIntervalDue();
    const QList<QVTBudgetDueItem> items = itemFrequencyMenuItems();
    const QList<QDateTime> dates = itemFrequencyBaseDates();
    // Entries and dates come from the same list of dates in the same order, so one index serves
    // both.
    for (qsizetype i = 0; i < items.size() && i < dates.size(); ++i) {
        if (items.at(i).tag != due)
            continue;
        QDateTime date = dates.at(i);
        // Its period in this cycle has gone by: the same one of the next cycle.
        if (date < m_controller->periodStartDate())
            date = dateGroupsForStartDate(date, false, maxPaymentIntervalDue(), budgetPeriod()).value(maxPaymentIntervalDue() - 1);
        return itemFrequencyLabelsFromDates({date}).value(0);
    }
    return std::nullopt;
}
