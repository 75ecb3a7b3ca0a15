#pragma once

#include <QFlags>
#include <QtGlobal>

#include <optional>

namespace mirvo {

// Calendar units, one bit each. The values are those archived documents and
// saved report and schedule settings carry, so they must not change.
enum class CalendarUnit : quint32 {
    Era = 1u << 1,
    Year = 1u << 2,
    Month = 1u << 3,
    Day = 1u << 4,
    Hour = 1u << 5,
    Minute = 1u << 6,
    Second = 1u << 7,
    Week = 1u << 8, // week of the year, the older spelling of WeekOfYear
    Weekday = 1u << 9,
    WeekdayOrdinal = 1u << 10,
    Quarter = 1u << 11,
    WeekOfMonth = 1u << 12,
    WeekOfYear = 1u << 13,
    YearForWeekOfYear = 1u << 14,
    DayOfYear = 1u << 16,
};
Q_DECLARE_FLAGS(CalendarUnits, CalendarUnit)
Q_DECLARE_OPERATORS_FOR_FLAGS(CalendarUnits)

// The raw bit value of a unit, as texts and archives show it.
constexpr int calendarUnitValue(CalendarUnit unit) { return static_cast<int>(unit); }

// A set of calendar fields, each of which may be undefined. Used both for a
// date broken into fields and for an amount of time to add or a difference.
// Months and weekdays count from 1 (January, Sunday).
struct DateComponents
{
    std::optional<qint64> era;
    std::optional<qint64> year;
    std::optional<qint64> month;
    std::optional<qint64> day;
    std::optional<qint64> hour;
    std::optional<qint64> minute;
    std::optional<qint64> second;
    std::optional<qint64> week; // week of the year (older spelling)
    std::optional<qint64> weekday;
    std::optional<qint64> weekdayOrdinal;
    std::optional<qint64> quarter;
    std::optional<qint64> weekOfMonth;
    std::optional<qint64> weekOfYear;
    std::optional<qint64> yearForWeekOfYear;
    std::optional<qint64> dayOfYear;

    // The field of one unit; nullopt when it is undefined or the value is
    // not a single unit.
    std::optional<qint64> value(CalendarUnit unit) const;
    void setValue(CalendarUnit unit, std::optional<qint64> value);

    bool isEmpty() const;

    friend bool operator==(const DateComponents &, const DateComponents &) = default;
};

} // namespace mirvo
