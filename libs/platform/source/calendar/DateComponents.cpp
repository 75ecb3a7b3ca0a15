/*
 * Reads and writes a DateComponents field chosen by its unit; both directions go through one
 * mapping from unit to field, so they can't disagree.
 */
#include "calendar/DateComponents.h"

namespace mirvo {

namespace {

// Serves const and non-const components alike, as the pointer returned takes its constness from
// `c`. The switch has no default, so a compiler that checks enum switches can point out a unit
// left without a field.
template<typename Components>
auto fieldOf(Components &c, CalendarUnit unit) -> decltype(&c.era)
{
    switch (unit) {
    case CalendarUnit::Era: return &c.era;
    case CalendarUnit::Year: return &c.year;
    case CalendarUnit::Month: return &c.month;
    case CalendarUnit::Day: return &c.day;
    case CalendarUnit::Hour: return &c.hour;
    case CalendarUnit::Minute: return &c.minute;
    case CalendarUnit::Second: return &c.second;
    case CalendarUnit::Week: return &c.week;
    case CalendarUnit::Weekday: return &c.weekday;
    case CalendarUnit::WeekdayOrdinal: return &c.weekdayOrdinal;
    case CalendarUnit::Quarter: return &c.quarter;
    case CalendarUnit::WeekOfMonth: return &c.weekOfMonth;
    case CalendarUnit::WeekOfYear: return &c.weekOfYear;
    case CalendarUnit::YearForWeekOfYear: return &c.yearForWeekOfYear;
    case CalendarUnit::DayOfYear: return &c.dayOfYear;
    }
    // Combined bits such as Year | Month (4 + 8 = 12) match no case: value() then answers nullopt
    // and setValue() changes nothing.
    return nullptr;
}

} // namespace

std::optional<qint64> DateComponents::value(CalendarUnit unit) const
{
    const auto *field = fieldOf(*this, unit);
    return field ? *field : std::nullopt;
}

void DateComponents::setValue(CalendarUnit unit, std::optional<qint64> value)
{
    if (auto *field = fieldOf(*this, unit))
        *field = value;
}

bool DateComponents::isEmpty() const
{
    return *this == DateComponents();
}

} // namespace mirvo
