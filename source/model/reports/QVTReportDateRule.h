#pragma once

#include "base/QVTFCalendarInterval.h"
#include "calendar/Calendar.h"

#include <QDateTime>

// The period of a report stored as a rule relative to today (or to a fixed
// date): the step back from today to an anchor date, its rounding, and the
// length of the period counted forwards or backwards from the anchor. A
// plain value: the report keeps its stored attributes in one of these to
// compute its dates, and the editors use it to show what an option means.
struct QVTReportDateRule
{
    // Writing option 13 (custom) or any unknown option touches only these two.
    QDateTime date; // fixed anchor day; invalid ties the period to today
    qint32 dateIntervalType = QVTFCalendarIntervalYear;
    qint64 dateIntervalCount = 1;
    qint32 dateRoundDirection = 1;
    qint32 durationIntervalType = QVTFCalendarIntervalYear;
    qint64 durationIntervalCount = 1;
    bool durationOccursBeforeDate = false;

    static constexpr qint32 kCustomOption = 13;
    static constexpr qint32 kLastOption = 17;

    // The rule of one of the date options 0 to 17 ("last month", "this
    // year", ...); 13 and other numbers only reset the rounding and the
    // direction, keeping the rest.
    void applySemanticDateOption(qint32 option);
    // The option the rule expresses: 13 for a fixed date or any other rule.
    qint32 semanticDateOption() const;

    // The anchor: `today` stepped back by the interval count and rounded.
    QDateTime calculatedDurationDate(const mirvo::Calendar &calendar, const QDateTime &today) const;
    // The other end of the period.
    QDateTime calculatedDate(const mirvo::Calendar &calendar, const QDateTime &today) const;
    // The anchor moved back by the duration (the other end when the
    // duration lies before the anchor).
    QDateTime endDateBySubstractingFromStartDate(const mirvo::Calendar &calendar, const QDateTime &today) const;

    // Start inclusive, end exclusive: the earlier and later of the two ends.
    struct Period
    {
        QDateTime start;
        QDateTime end;
    };
    Period period(const mirvo::Calendar &calendar, const QDateTime &today) const;

    // 1, 4, 7 or 10: the first month of the quarter holding the month.
    static qint64 quarterStartMonthForMonth(qint64 month);

    friend bool operator==(const QVTReportDateRule &, const QVTReportDateRule &) = default;
};
