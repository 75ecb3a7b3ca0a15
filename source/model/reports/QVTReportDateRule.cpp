#include "reports/QVTReportDateRule.h"

#include <array>

using namespace mirvo;

namespace {

// One date option as the attributes it writes.
struct OptionRule
{
    qint32 type;
    qint64 count;
    qint32 durationType;
    qint64 durationCount;
    qint32 rounding;
    bool before;
};

constexpr qint32 W = QVTFCalendarIntervalWeek, M = QVTFCalendarIntervalMonth, Q = QVTFCalendarIntervalQuarter,
                 Y = QVTFCalendarIntervalYear;

// Indexed by option; 13 (custom) writes nothing of its own.
constexpr std::array<OptionRule, 18> kOptions{{
    {W, 1, W, 0, 2, true},   // the last 7 days up to today
    {W, 2, W, 1, 1, false},  // last week
    {W, 1, W, 1, 1, false},  // this week
    {M, 1, M, 0, 2, true},   // the last month up to today
    {M, 2, M, 1, 1, false},  // last month
    {M, 7, M, 6, 1, false},  // the six whole months before this one
    {M, 1, M, 1, 1, false},  // this month
    {M, 3, M, 0, 2, false},  // the last 3 months up to today
    {Q, 2, Q, 1, 1, false},  // last quarter
    {Q, 1, Q, 1, 1, false},  // this quarter
    {Y, 1, Y, 0, 2, false},  // the last 12 months up to today
    {Y, 2, Y, 1, 1, false},  // last year
    {Y, 1, Y, 1, 1, false},  // this year
    {0, 0, 0, 0, 2, true},   // custom
    {W, -2, W, 1, 0, false}, // next week
    {M, -2, M, 1, 0, false}, // next month
    {Q, -2, Q, 1, 0, false}, // next quarter
    {Y, -2, Y, 1, 0, false}, // next year
}};

// Year, month, day and weekday (1 is Sunday) of a day, in integers that may
// run out of range before they are rebuilt.
struct Fields
{
    qint64 year = 0;
    qint64 month = 0;
    qint64 day = 0;
    qint64 weekday = 0;
};

QDateTime startOfDay(const Calendar &calendar, const QDateTime &date)
{
    return dateByRoundingDownDate(calendar, date, QVTFCalendarIntervalDay);
}

QDateTime nextDay(const Calendar &calendar, const QDateTime &date)
{
    return dateByAddingInterval(calendar, QVTFCalendarIntervalDay, 1, date);
}

Fields split(const Calendar &calendar, const QDateTime &date)
{
    const DateComponents c =
        calendar.components(CalendarUnit::Year | CalendarUnit::Month | CalendarUnit::Day | CalendarUnit::Weekday, date);
    return {c.year.value_or(0), c.month.value_or(0), c.day.value_or(0), c.weekday.value_or(0)};
}

// 00:00 of the day; fields out of range roll over into the neighbours
// (day 0 is the last day of the month before, 31 February early March).
QDateTime rebuild(const Calendar &calendar, const Fields &f)
{
    DateComponents c;
    c.year = f.year;
    c.month = f.month;
    c.day = f.day;
    c.hour = 0;
    c.minute = 0;
    c.second = 0;
    return calendar.dateFromComponents(c);
}

} // namespace

void QVTReportDateRule::applySemanticDateOption(qint32 option)
{
    durationOccursBeforeDate = true;
    dateRoundDirection = 2;
    if (option < 0 || option > kLastOption || option == kCustomOption)
        return;
    const OptionRule &rule = kOptions[size_t(option)];
    dateIntervalType = rule.type;
    dateIntervalCount = rule.count;
    durationIntervalType = rule.durationType;
    durationIntervalCount = rule.durationCount;
    dateRoundDirection = rule.rounding;
    durationOccursBeforeDate = rule.before;
    date = QDateTime();
}

qint32 QVTReportDateRule::semanticDateOption() const
{
    if (date.isValid())
        return kCustomOption;
    const qint32 type = dateIntervalType, dtype = durationIntervalType, r = dateRoundDirection;
    const qint64 count = dateIntervalCount, dcount = durationIntervalCount;
    // The first rule that holds; unnamed attributes are not tested.
    if (type == W && dtype == W) {
        if (count == 1 && dcount == 0)
            return 0;
        if (count == 1 && dcount == 1)
            return 2;
        if (count == 2 && dcount == 1)
            return 1;
        if (count == -2 && dcount == 1 && r == 0)
            return 14;
    } else if (type == M && dtype == M) {
        if (count == 1 && dcount == 0 && r == 2)
            return 3;
        if (count == 1 && dcount == 1)
            return 6;
        if (count == 2 && dcount == 1)
            return 4;
        if (count == 7 && dcount == 6)
            return 5;
        if (count == -2 && dcount == 1 && r == 0)
            return 15;
        if (count == 3 && dcount == 0 && r == 2)
            return 7;
    } else if (type == Q && dtype == Q) {
        if (count == 1 && dcount == 1)
            return 9;
        if (count == 2 && dcount == 1)
            return 8;
        if (count == -2 && dcount == 1 && r == 0)
            return 16;
    } else if (type == Y && dtype == Y) {
        if (count == 1 && dcount == 0 && r == 2)
            return 10;
        if (count == 1 && dcount == 1)
            return 12;
        if (count == 2 && dcount == 1 && !durationOccursBeforeDate)
            return 11;
        if (count == -2 && dcount == 1 && r == 0)
            return 17;
    }
    return kCustomOption;
}

qint64 QVTReportDateRule::quarterStartMonthForMonth(qint64 month)
{
    if (month <= 3)
        return 1;
    if (month <= 6)
        return 4;
    if (month <= 9)
        return 7;
    return 10;
}

QDateTime QVTReportDateRule::calculatedDurationDate(const Calendar &calendar, const QDateTime &today) const
{
    const bool fixed = date.isValid();
    QDateTime base = startOfDay(calendar, fixed ? date : today);
    if (dateIntervalCount > 0 && (fixed || durationIntervalCount == 0))
        base = nextDay(calendar, base);
    if (!base.isValid())
        return {};

    qint64 n = dateIntervalCount;
    const qint32 r = dateRoundDirection;
    // Without a fixed date the current period is the first one counted.
    if (!fixed && r == 1)
        n -= 1;
    const bool rounds = r == 1 || r == 0;
    // Rounded down for the next period: one more counted past the start.
    const qint64 rn = r == 0 ? n + 1 : n;

    Fields f = split(calendar, base);
    switch (dateIntervalType) {
    case QVTFCalendarIntervalWeek:
        if (rounds)
            f.day -= f.weekday - 1; // the week's Sunday
        f.day -= 7 * rn;
        break;
    case QVTFCalendarIntervalTwoWeeks:
        f.day -= 14 * n; // never rounded
        break;
    case QVTFCalendarIntervalMonth:
        if (rounds)
            f.day = 1;
        f.month -= rn;
        break;
    case QVTFCalendarIntervalQuarter:
        if (rounds) {
            f.day = 1;
            f.month = quarterStartMonthForMonth(f.month);
        }
        f.month -= 3 * rn;
        break;
    case QVTFCalendarIntervalYear:
        if (rounds) {
            f.day = 1;
            f.month = 1;
        }
        f.year -= rn;
        break;
    case QVTFCalendarIntervalDay:
        f.day -= n;
        break;
    default:
        break;
    }
    return rebuild(calendar, f);
}

QDateTime QVTReportDateRule::endDateBySubstractingFromStartDate(const Calendar &calendar, const QDateTime &today) const
{
    const QDateTime anchor = calculatedDurationDate(calendar, today);
    if (!anchor.isValid())
        return {};
    Fields f = split(calendar, anchor);
    const qint64 dc = durationIntervalCount;
    const bool rounds = dateRoundDirection == 1;
    switch (durationIntervalType) {
    case QVTFCalendarIntervalWeek:
        // From the week's Sunday: counting from the Saturday before would
        // make the period a day too long.
        if (rounds)
            f.day -= f.weekday - 1;
        f.day -= 7 * dc;
        break;
    case QVTFCalendarIntervalTwoWeeks:
        f.day -= 14 * dc;
        break;
    case QVTFCalendarIntervalMonth:
        if (rounds)
            f.day = 1;
        f.month -= dc;
        break;
    case QVTFCalendarIntervalQuarter:
        if (rounds)
            f.day = 1;
        f.month -= 3 * dc;
        break;
    case QVTFCalendarIntervalYear:
        if (rounds) {
            f.day = 1;
            f.month = 1;
        }
        f.year -= dc;
        break;
    case QVTFCalendarIntervalDay:
        f.day -= dc;
        break;
    default:
        break;
    }
    return rebuild(calendar, f);
}

QDateTime QVTReportDateRule::calculatedDate(const Calendar &calendar, const QDateTime &today) const
{
    if (date.isValid() || durationIntervalCount == 0) {
        const QDateTime day = startOfDay(calendar, date.isValid() ? date : today);
        return dateIntervalCount > 0 ? nextDay(calendar, day) : day;
    }
    if (durationOccursBeforeDate)
        return endDateBySubstractingFromStartDate(calendar, today);

    const QDateTime anchor = calculatedDurationDate(calendar, today);
    if (!anchor.isValid())
        return {};
    Fields f = split(calendar, anchor);
    const qint64 dc = durationIntervalCount;
    const bool rounds = dateRoundDirection == 1;
    switch (durationIntervalType) {
    case QVTFCalendarIntervalWeek:
        f.day += 7 * dc;
        break;
    case QVTFCalendarIntervalTwoWeeks:
        f.day += 14 * dc;
        break;
    case QVTFCalendarIntervalMonth:
        if (rounds)
            f.day = 1;
        f.month += dc;
        break;
    case QVTFCalendarIntervalQuarter:
        if (rounds)
            f.day = 1;
        f.month += 3 * dc;
        break;
    case QVTFCalendarIntervalYear:
        if (rounds) {
            f.day = 1;
            f.month = 1;
        }
        f.year += dc;
        break;
    case QVTFCalendarIntervalDay:
        f.day += dc;
        break;
    default:
        break;
    }
    return rebuild(calendar, f);
}

QVTReportDateRule::Period QVTReportDateRule::period(const Calendar &calendar, const QDateTime &today) const
{
    const QDateTime anchor = calculatedDurationDate(calendar, today);
    const QDateTime other = calculatedDate(calendar, today);
    if (!anchor.isValid() || !other.isValid())
        return {anchor.isValid() ? anchor : other, anchor.isValid() ? anchor : other};
    return anchor <= other ? Period{anchor, other} : Period{other, anchor};
}
