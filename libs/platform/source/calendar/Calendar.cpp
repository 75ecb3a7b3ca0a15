/*
 * Does calendar arithmetic on QDateTime values with ICU's Gregorian calendar: splitting dates into
 * components and building them again, adding, differencing, and finding unit boundaries and
 * ranges. An immutable Setup, shared through a pointer, holds the zone, the week rules and a
 * prototype ICU calendar; the setters swap in a new Setup rather than change it. Date operations
 * clone the prototype, read or move the clone through small helpers, and turn its time back into a
 * UTC QDateTime. Failures pass up as null calendars, empty optionals or false, and surface as
 * invalid dates or empty results. Sums and differences go from the largest unit to the smallest,
 * and that order affects the answer.
 */
#include "calendar/Calendar.h"

#include <unicode/gregocal.h>
#include <unicode/simpletz.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirvo {

namespace {

constexpr qint64 kMsPerSecond = 1000;
constexpr qint64 kMsPerMinute = 60 * kMsPerSecond;
constexpr qint64 kMsPerHour = 60 * kMsPerMinute;

// The instants ICU can still place in a calendar.
constexpr double kEarliestMs = -184303902528000000.0;
constexpr double kLatestMs = 183882168921600000.0;

using IcuCalendar = std::unique_ptr<icu::Calendar>;

std::unique_ptr<icu::TimeZone> icuTimeZone(const QTimeZone &zone)
{
    // An invalid zone falls back to UTC here as well as in Setup, so a null zone is not handed on
    // from this branch.
    if (!zone.isValid())
        return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone("UTC"));

    const QByteArray id = zone.id();
    std::unique_ptr<icu::TimeZone> tz(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(icu::StringPiece(id.constData(), int(id.size())))));
    // For an id it does not know, ICU returns its "unknown" zone, which behaves like GMT, instead
    // of null. Without this comparison a fixed-offset zone would silently lose its offset.
    if (tz && *tz != icu::TimeZone::getUnknown())
        return tz;

    // Zones Qt knows by a fixed offset only ("UTC+05:30") have no IANA id.
    const int offsetMs = zone.standardTimeOffset(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)) * 1000;
    // Qt gives the offset in seconds and ICU takes milliseconds: +05:30 is 19800 s, so 19,800,000
    // ms. A SimpleTimeZone built from an offset and an id alone has no daylight-saving rules.
    return std::make_unique<icu::SimpleTimeZone>(offsetMs, icu::UnicodeString::fromUTF8(id.constData()));
}

bool fitsInt32(qint64 value)
{
    // ICU fields are int32_t while components are qint64, so values are tested with this before
    // they are narrowed.
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

QDateTime toDateTime(UDate ms)
{
    // NaN compares false with both limits, so it needs the separate finite test.
    if (!std::isfinite(ms) || ms < kEarliestMs || ms > kLatestMs)
        return {};
    // Rounds towards the past on both sides of 1970: -0.5 ms becomes -1, where a plain cast would
    // give 0. The result is in UTC, whatever the calendar's zone.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(ms)), Qt::UTC);
}

qint64 floorMod(qint64 value, qint64 divisor)
{
    // C++ remainders take the sign of the dividend, so times before 1970 need the correction: -1 %
    // 1000 is -1 and becomes 999.
    const qint64 r = value % divisor;
    return r < 0 ? r + divisor : r;
}

int unitRank(CalendarUnit unit)
{
    // Lower ranks are longer units, and units of the same length share a rank. ordinalityOfUnit()
    // demands a strictly higher rank for the smaller unit, so Week (4) within Month (3) passes but
    // Day within Weekday (both 5) does not.
    switch (unit) {
    case CalendarUnit::Era: return 0;
    case CalendarUnit::Year:
    case CalendarUnit::YearForWeekOfYear: return 1;
    case CalendarUnit::Quarter: return 2;
    case CalendarUnit::Month: return 3;
    case CalendarUnit::Week:
    case CalendarUnit::WeekOfYear:
    case CalendarUnit::WeekOfMonth: return 4;
    case CalendarUnit::Day:
    case CalendarUnit::Weekday:
    case CalendarUnit::WeekdayOrdinal:
    case CalendarUnit::DayOfYear: return 5;
    case CalendarUnit::Hour: return 6;
    case CalendarUnit::Minute: return 7;
    case CalendarUnit::Second: return 8;
    }
    return -1;
}

// The ICU field a unit is read, set, added and counted through; quarters
// have none and are handled through months.
std::optional<UCalendarDateFields> icuField(CalendarUnit unit)
{
    switch (unit) {
    case CalendarUnit::Era: return UCAL_ERA;
    case CalendarUnit::Year: return UCAL_YEAR;
    case CalendarUnit::Month: return UCAL_MONTH;
    case CalendarUnit::Day: return UCAL_DATE;
    case CalendarUnit::Hour: return UCAL_HOUR_OF_DAY;
    case CalendarUnit::Minute: return UCAL_MINUTE;
    case CalendarUnit::Second: return UCAL_SECOND;
    case CalendarUnit::Week:
    case CalendarUnit::WeekOfYear: return UCAL_WEEK_OF_YEAR;
    case CalendarUnit::Weekday: return UCAL_DAY_OF_WEEK;
    case CalendarUnit::WeekdayOrdinal: return UCAL_DAY_OF_WEEK_IN_MONTH;
    case CalendarUnit::WeekOfMonth: return UCAL_WEEK_OF_MONTH;
    case CalendarUnit::YearForWeekOfYear: return UCAL_YEAR_WOY;
    case CalendarUnit::DayOfYear: return UCAL_DAY_OF_YEAR;
    // Quarter yields an empty optional, so callers that dereference the result must deal with
    // quarters first.
    case CalendarUnit::Quarter: break;
    }
    return std::nullopt;
}

// Order in which amounts are added and differences taken: larger first.
constexpr CalendarUnit kLargestFirst[] = {
    CalendarUnit::Era,     CalendarUnit::Year,          CalendarUnit::YearForWeekOfYear,
    CalendarUnit::Quarter, CalendarUnit::Month,         CalendarUnit::Week,
    CalendarUnit::WeekOfYear, CalendarUnit::WeekOfMonth, CalendarUnit::WeekdayOrdinal,
    CalendarUnit::Weekday, CalendarUnit::Day,           CalendarUnit::DayOfYear,
    CalendarUnit::Hour,    CalendarUnit::Minute,        CalendarUnit::Second,
};

qint64 elapsedUnitMs(CalendarUnit unit)
{
    // Gives the length of units that are a fixed span of time, and 0 for the rest, which callers
    // use as a test. Days are left out because a daylight-saving change makes them 23 or 25 hours
    // long.
    switch (unit) {
    case CalendarUnit::Hour: return kMsPerHour;
    case CalendarUnit::Minute: return kMsPerMinute;
    case CalendarUnit::Second: return kMsPerSecond;
    default: return 0;
    }
}

} // namespace

// Everything a Calendar is made of. It is held as shared const data, so a change of zone or week
// rule means building a new one, prototype included.
struct Calendar::Setup
{
    QTimeZone timeZone;
    int firstWeekday = 1;
    int minimumDays = 1;
    IcuCalendar prototype; // never used directly: each operation clones it

    // Out-of-range week settings are clamped to 1..7, which keeps the later casts to ICU's weekday
    // enum and uint8_t meaningful. If ICU fails, prototype stays null, and at() and blank() then
    // return null.
    Setup(QTimeZone zone, int weekday, int days)
        : timeZone(zone.isValid() ? std::move(zone) : QTimeZone::utc())
        , firstWeekday(std::clamp(weekday, 1, 7))
        , minimumDays(std::clamp(days, 1, 7))
    {
        UErrorCode status = U_ZERO_ERROR;
        // The ICU calendar adopts the zone pointer, hence release(). The root locale keeps the
        // user's region out of it, and the week rules are set explicitly below. ICU's default
        // cutover applies, so dates before 15 October 1582 follow the Julian calendar.
        auto calendar = std::make_unique<icu::GregorianCalendar>(icuTimeZone(timeZone).release(),
                                                                 icu::Locale::getRoot(), status);
        if (U_FAILURE(status))
            return;
        calendar->setFirstDayOfWeek(UCalendarDaysOfWeek(firstWeekday));
        calendar->setMinimalDaysInFirstWeek(uint8_t(minimumDays));
        // Lenient calendars carry values that are out of range instead of rejecting them.
        // dateFromComponents() relies on it: month 14 of 2023 is index 13 and comes out as
        // February 2024.
        calendar->setLenient(true);
        prototype = std::move(calendar);
    }

    // A private calendar set to the date; null when either is unusable.
    IcuCalendar at(const QDateTime &date) const
    {
        if (!prototype || !date.isValid())
            return nullptr;
        IcuCalendar calendar(prototype->clone());
        if (!calendar)
            return nullptr;
        UErrorCode status = U_ZERO_ERROR;
        calendar->setTime(UDate(date.toMSecsSinceEpoch()), status);
        return U_SUCCESS(status) ? std::move(calendar) : nullptr;
    }

    IcuCalendar blank() const
    {
        if (!prototype)
            return nullptr;
        // The clone carries over the time the prototype was created with. Clearing it stops
        // today's date from leaking into fields the caller leaves unset.
        IcuCalendar calendar(prototype->clone());
        if (calendar)
            calendar->clear();
        return calendar;
    }
};

namespace {

// Asking for the time makes ICU compute it from fields that were set but not yet resolved, so this
// also serves as the check that a set of fields gives a usable date.
std::optional<UDate> timeOf(icu::Calendar &calendar)
{
    UErrorCode status = U_ZERO_ERROR;
    const UDate ms = calendar.getTime(status);
    if (U_FAILURE(status) || !std::isfinite(ms) || ms < kEarliestMs || ms > kLatestMs)
        return std::nullopt;
    return ms;
}

// Takes a non-const calendar because ICU may have to recompute its fields before it can return
// one.
std::optional<int32_t> fieldOf(icu::Calendar &calendar, UCalendarDateFields field)
{
    UErrorCode status = U_ZERO_ERROR;
    const int32_t value = calendar.get(field, status);
    return U_SUCCESS(status) ? std::optional<int32_t>(value) : std::nullopt;
}

// The most of a unit that still fits ICU's range of dates; more would
// overflow its day numbers and wrap around.
qint64 largestAmount(UCalendarDateFields field)
{
    switch (field) {
    case UCAL_ERA: return 1;
    case UCAL_YEAR:
    case UCAL_YEAR_WOY:
    case UCAL_EXTENDED_YEAR: return 12'000'000;
    case UCAL_MONTH: return 144'000'000;
    case UCAL_WEEK_OF_YEAR:
    case UCAL_WEEK_OF_MONTH:
    case UCAL_DAY_OF_WEEK_IN_MONTH: return 630'000'000;
    default: return std::numeric_limits<int32_t>::max();
    }
}

// Adds with ICU's rules: smaller fields are kept, and the day is pulled back if the target month
// is shorter, so 31 January plus one month is 28 or 29 February. False means the amount or the
// result is out of range, and the calendar may already have moved by then.
bool addTo(icu::Calendar &calendar, UCalendarDateFields field, qint64 amount)
{
    if (amount == 0)
        return true;
    // Must come before the cast to int32_t below; all the limits fit in that type.
    if (amount > largestAmount(field) || amount < -largestAmount(field))
        return false;
    const auto before = timeOf(calendar);
    if (!before)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    calendar.add(field, int32_t(amount), status);
    const auto after = timeOf(calendar);
    // A result on the wrong side of the start went past the calendar's range.
    return U_SUCCESS(status) && after && (amount > 0 ? *after >= *before : *after <= *before);
}

// Moves the calendar to 00:00 of its current day (or the first instant of
// the day where a daylight-saving change skips midnight).
bool toStartOfDay(icu::Calendar &calendar)
{
    // Both fields have to be read before clear(), which wipes them. The extended year runs through
    // zero into negative numbers (1 BC is 0), so it fixes the year without the era.
    const auto year = fieldOf(calendar, UCAL_EXTENDED_YEAR);
    const auto dayOfYear = fieldOf(calendar, UCAL_DAY_OF_YEAR);
    if (!year || !dayOfYear)
        return false;
    calendar.clear();
    calendar.set(UCAL_EXTENDED_YEAR, *year);
    calendar.set(UCAL_DAY_OF_YEAR, *dayOfYear);
    return timeOf(calendar).has_value();
}

bool toStartOfDayMonth(icu::Calendar &calendar, int monthStep)
{
    const auto year = fieldOf(calendar, UCAL_EXTENDED_YEAR);
    const auto month = fieldOf(calendar, UCAL_MONTH);
    if (!year || !month)
        return false;
    calendar.clear();
    calendar.set(UCAL_EXTENDED_YEAR, *year);
    // Integer division rounds the zero-based month down to a multiple of monthStep: 12 gives the
    // start of the year, 3 the quarter, 1 the month. August is 7, and 7 / 3 * 3 = 6 is July.
    calendar.set(UCAL_MONTH, *month / monthStep * monthStep);
    calendar.set(UCAL_DATE, 1);
    return timeOf(calendar).has_value();
}

bool toStartOfWeek(icu::Calendar &calendar, int firstWeekday)
{
    const auto weekday = fieldOf(calendar, UCAL_DAY_OF_WEEK);
    if (!weekday)
        return false;
    // Steps back 0 to 6 days: with Monday (2) as first weekday, a Sunday (1) gives (1 - 2 + 7) % 7
    // = 6. Adding days keeps the local time of day, which toStartOfDay() then removes.
    return addTo(calendar, UCAL_DATE, -((*weekday - firstWeekday + 7) % 7)) && toStartOfDay(calendar);
}

// Sets week 1 and the first weekday of the week-based year; the minimum-days rule in the calendar
// decides which week is number 1. With Monday and 4 days, week-year 2021 starts on 4 January 2021,
// so 1 January 2021 still belongs to 2020.
bool toStartOfWeekYear(icu::Calendar &calendar, int firstWeekday, qint64 yearStep)
{
    const auto weekYear = fieldOf(calendar, UCAL_YEAR_WOY);
    if (!weekYear || !fitsInt32(*weekYear + yearStep))
        return false;
    calendar.clear();
    calendar.set(UCAL_YEAR_WOY, int32_t(*weekYear + yearStep));
    calendar.set(UCAL_WEEK_OF_YEAR, 1);
    calendar.set(UCAL_DAY_OF_WEEK, firstWeekday);
    return timeOf(calendar).has_value();
}

bool toStartOfElapsedUnit(icu::Calendar &calendar, qint64 unitMs)
{
    const auto zoneOffset = fieldOf(calendar, UCAL_ZONE_OFFSET);
    const auto dstOffset = fieldOf(calendar, UCAL_DST_OFFSET);
    const auto now = timeOf(calendar);
    if (!zoneOffset || !dstOffset || !now)
        return false;
    const qint64 ms = qint64(std::floor(*now));
    // Units are cut in local time, since offsets need not be whole hours. At +05:30, 05:15 UTC is
    // 10:45 local; the remainder of 45 minutes leads to 04:30 UTC, which is 10:00 local. Cutting
    // the UTC time would land on 10:30.
    const qint64 local = ms + *zoneOffset + *dstOffset;
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(UDate(ms - floorMod(local, unitMs)), status);
    return U_SUCCESS(status);
}

// Moves the calendar to the start of the unit holding its time. With
// `next`, to the start of the following unit instead.
bool toStartOfUnit(icu::Calendar &calendar, CalendarUnit unit, int firstWeekday, bool next)
{
    switch (unit) {
    case CalendarUnit::Era: {
        const auto era = fieldOf(calendar, UCAL_ERA);
        if (!era)
            return false;
        if (next && *era >= 1) {
            // The current era never ends; its range stops where ICU's does.
            UErrorCode status = U_ZERO_ERROR;
            calendar.setTime(kLatestMs, status);
            return U_SUCCESS(status);
        }
        if (!next && *era < 1) {
            // Years before Christ count down to 1; the era has no first day.
            UErrorCode status = U_ZERO_ERROR;
            calendar.setTime(kEarliestMs, status);
            return U_SUCCESS(status);
        }
        // Reached for the start of era 1 and for the end of the era before it. Both are the same
        // instant, 1 January of year 1, as ICU fills cleared month and day fields with the first.
        calendar.clear();
        calendar.set(UCAL_ERA, next ? *era + 1 : *era);
        calendar.set(UCAL_YEAR, 1);
        return timeOf(calendar).has_value();
    }
    case CalendarUnit::Year:
        if (!toStartOfDayMonth(calendar, 12))
            return false;
        // If a clock change skipped midnight, the start found above is later than 00:00, and
        // adding a year keeps that time of day. The second toStartOfDay() brings the new date back
        // to its own first instant; the branches for months, weeks and days do the same.
        return !next || (addTo(calendar, UCAL_YEAR, 1) && toStartOfDay(calendar));
    case CalendarUnit::YearForWeekOfYear:
        return toStartOfWeekYear(calendar, firstWeekday, next ? 1 : 0);
    case CalendarUnit::Quarter:
    case CalendarUnit::Month: {
        const int months = unit == CalendarUnit::Quarter ? 3 : 1;
        if (!toStartOfDayMonth(calendar, months))
            return false;
        return !next || (addTo(calendar, UCAL_MONTH, months) && toStartOfDay(calendar));
    }
    case CalendarUnit::Week:
    case CalendarUnit::WeekOfYear:
    case CalendarUnit::WeekOfMonth:
        if (!toStartOfWeek(calendar, firstWeekday))
            return false;
        return !next || (addTo(calendar, UCAL_DATE, 7) && toStartOfDay(calendar));
    case CalendarUnit::Day:
    case CalendarUnit::Weekday:
    case CalendarUnit::WeekdayOrdinal:
    case CalendarUnit::DayOfYear:
        if (!toStartOfDay(calendar))
            return false;
        return !next || (addTo(calendar, UCAL_DATE, 1) && toStartOfDay(calendar));
    case CalendarUnit::Hour:
    case CalendarUnit::Minute:
    case CalendarUnit::Second: {
        const qint64 unitMs = elapsedUnitMs(unit);
        if (!toStartOfElapsedUnit(calendar, unitMs))
            return false;
        if (!next)
            return true;
        // These units have a fixed length, so the next one is a plain addition of milliseconds and
        // needs no realignment.
        const auto start = timeOf(calendar);
        UErrorCode status = U_ZERO_ERROR;
        calendar.setTime(*start + double(unitMs), status);
        return U_SUCCESS(status);
    }
    }
    return false;
}

} // namespace

Calendar::Calendar()
    : Calendar(QTimeZone::utc())
{
}

Calendar::Calendar(const QTimeZone &timeZone, int firstWeekday, int minimumDaysInFirstWeek)
    : m_setup(std::make_shared<const Setup>(timeZone, firstWeekday, minimumDaysInFirstWeek))
{
}

Calendar Calendar::current()
{
    // Takes the system zone as it is at this call; the calendar does not follow a later change of
    // it.
    return Calendar(QTimeZone::systemTimeZone());
}

QTimeZone Calendar::timeZone() const { return m_setup->timeZone; }
int Calendar::firstWeekday() const { return m_setup->firstWeekday; }
int Calendar::minimumDaysInFirstWeek() const { return m_setup->minimumDays; }

// Builds a new Setup, because the zone is baked into the prototype. Another Calendar that shares
// the old Setup keeps its behaviour. The other two setters work the same way.
void Calendar::setTimeZone(const QTimeZone &timeZone)
{
    m_setup = std::make_shared<const Setup>(timeZone, m_setup->firstWeekday, m_setup->minimumDays);
}

void Calendar::setFirstWeekday(int weekday)
{
    m_setup = std::make_shared<const Setup>(m_setup->timeZone, weekday, m_setup->minimumDays);
}

void Calendar::setMinimumDaysInFirstWeek(int days)
{
    m_setup = std::make_shared<const Setup>(m_setup->timeZone, m_setup->firstWeekday, days);
}

bool operator==(const Calendar &a, const Calendar &b)
{
    // Sharing a Setup settles it at once; otherwise the stored values are compared, after
    // clamping, so first weekdays 0 and 1 are equal. The prototype is derived from these values
    // and needs no comparison.
    return a.m_setup == b.m_setup
        || (a.m_setup->timeZone == b.m_setup->timeZone && a.m_setup->firstWeekday == b.m_setup->firstWeekday
            && a.m_setup->minimumDays == b.m_setup->minimumDays);
}

// Fills in the requested units as the calendar's zone sees the date. An unusable date gives an
// empty result, and a field ICU cannot supply is left unset.
DateComponents Calendar::components(CalendarUnits units, const QDateTime &date) const
{
    DateComponents result;
    const IcuCalendar calendar = m_setup->at(date);
    if (!calendar)
        return result;

    for (const CalendarUnit unit : kLargestFirst) {
        if (!units.testFlag(unit))
            continue;
        if (unit == CalendarUnit::Quarter) {
            // Months count from 0 in ICU: August is 7, and 7 / 3 + 1 = 3 is the third quarter.
            if (const auto month = fieldOf(*calendar, UCAL_MONTH))
                result.quarter = *month / 3 + 1;
            continue;
        }
        const auto value = fieldOf(*calendar, *icuField(unit));
        if (!value)
            continue;
        // Components count months from 1, ICU from 0; dateFromComponents() takes the 1 off again.
        result.setValue(unit, unit == CalendarUnit::Month ? *value + 1 : *value);
    }
    return result;
}

QDateTime Calendar::dateFromComponents(const DateComponents &c) const
{
    const IcuCalendar calendar = m_setup->blank();
    if (!calendar)
        return {};

    // Any of these switches off the default month and day below. A default day of 1 would
    // otherwise be set after nothing else and compete with the week fields over which day is
    // meant.
    const bool weekBased = c.week || c.weekOfYear || c.weekOfMonth || c.weekday || c.weekdayOrdinal;
    bool ok = true;
    auto set = [&](UCalendarDateFields field, std::optional<qint64> value, qint64 offset = 0) {
        if (!value)
            return;
        // One value outside ICU's range spoils the whole date. The lambda only records it, and the
        // result is checked once after all fields are set.
        if (!fitsInt32(*value + offset)) {
            ok = false;
            return;
        }
        calendar->set(field, int32_t(*value + offset));
    };

    // Fields set later win where ICU has to choose between them, so the
    // week-based fields come after year and month, and an explicit day
    // after the weekday.
    set(UCAL_ERA, c.era);
    // A week-based year stands in for the calendar year: the default of year 1 applies only when
    // neither is given, so it cannot override the week-based one.
    if (c.yearForWeekOfYear)
        set(UCAL_YEAR_WOY, c.yearForWeekOfYear);
    set(UCAL_YEAR, c.year ? c.year : (c.yearForWeekOfYear ? std::nullopt : std::optional<qint64>(1)));
    // A quarter stands for its first month, quarter 3 giving index 6, July. An explicit month
    // makes the quarter irrelevant.
    if (c.quarter && !c.month)
        set(UCAL_MONTH, (*c.quarter - 1) * 3);
    set(UCAL_MONTH, c.month ? c.month : (weekBased || c.quarter || c.dayOfYear ? std::nullopt : std::optional<qint64>(1)), -1);
    if (!c.day && !weekBased && !c.dayOfYear)
        set(UCAL_DATE, 1);
    set(UCAL_WEEK_OF_YEAR, c.weekOfYear ? c.weekOfYear : c.week);
    set(UCAL_WEEK_OF_MONTH, c.weekOfMonth);
    set(UCAL_DAY_OF_WEEK_IN_MONTH, c.weekdayOrdinal);
    set(UCAL_DAY_OF_WEEK, c.weekday);
    set(UCAL_DAY_OF_YEAR, c.dayOfYear);
    set(UCAL_DATE, c.day);
    set(UCAL_HOUR_OF_DAY, c.hour ? c.hour : std::optional<qint64>(0));
    set(UCAL_MINUTE, c.minute ? c.minute : std::optional<qint64>(0));
    set(UCAL_SECOND, c.second ? c.second : std::optional<qint64>(0));
    if (!ok)
        return {};
    const auto ms = timeOf(*calendar);
    return ms ? toDateTime(*ms) : QDateTime();
}

QDateTime Calendar::dateByAddingComponents(const DateComponents &c, const QDateTime &date) const
{
    const IcuCalendar calendar = m_setup->at(date);
    if (!calendar)
        return {};

    // Each amount is added to the result of the one before, so the order matters. 30 January 2023
    // plus a month and a day goes through 28 February to 1 March; day first would go through 31
    // January and end on 28 February. One failing step makes the whole result invalid.
    for (const CalendarUnit unit : kLargestFirst) {
        const std::optional<qint64> amount = c.value(unit);
        if (!amount)
            continue;
        bool ok;
        // The range test comes first so that the multiplication by 3 cannot overflow 64 bits.
        if (unit == CalendarUnit::Quarter)
            ok = fitsInt32(*amount) && addTo(*calendar, UCAL_MONTH, *amount * 3);
        else
            ok = addTo(*calendar, *icuField(unit), *amount);
        if (!ok)
            return {};
    }
    const auto ms = timeOf(*calendar);
    return ms ? toDateTime(*ms) : QDateTime();
}

DateComponents Calendar::components(CalendarUnits units, const QDateTime &from, const QDateTime &to) const
{
    DateComponents result;
    const IcuCalendar calendar = m_setup->at(from);
    if (!calendar || !to.isValid())
        return result;
    const UDate target = UDate(to.toMSecsSinceEpoch());

    // Each unit takes as many whole steps as fit and moves the calendar by them, leaving the
    // remainder to smaller units. From 15 January 2023 to 20 March 2024, year, month and day come
    // out as 1, 2 and 5. If `to` is earlier, the counts are negative.
    for (const CalendarUnit unit : kLargestFirst) {
        if (!units.testFlag(unit))
            continue;
        if (const qint64 unitMs = elapsedUnitMs(unit)) {
            // Elapsed time: counted directly, so long spans do not overflow.
            const auto now = timeOf(*calendar);
            if (!now)
                return {};
            // The division drops the fraction, which the move below leaves for the next unit:
            // 90,061 s become 25 hours, 1 minute and 1 second.
            const qint64 count = (to.toMSecsSinceEpoch() - qint64(*now)) / unitMs;
            result.setValue(unit, count);
            UErrorCode status = U_ZERO_ERROR;
            calendar->setTime(*now + double(count * unitMs), status);
            if (U_FAILURE(status))
                return {};
            continue;
        }
        UErrorCode status = U_ZERO_ERROR;
        if (unit == CalendarUnit::Quarter) {
            // Whole quarters are whole multiples of 3 months from the start.
            IcuCalendar probe(calendar->clone());
            // fieldDifference() moves the calendar it is called on by all the months it counts,
            // hence the clone. Of 8 months, 8 / 3 = 2 quarters are taken and the real calendar
            // moves 6, so 2 months remain to be counted.
            const int32_t months = probe->fieldDifference(target, UCAL_MONTH, status);
            if (U_FAILURE(status))
                return {};
            const qint64 quarters = months / 3;
            result.quarter = quarters;
            if (!addTo(*calendar, UCAL_MONTH, quarters * 3))
                return {};
            continue;
        }
        // ICU advances the calendar by the returned count itself, so no separate add is needed
        // here.
        const int32_t count = calendar->fieldDifference(target, *icuField(unit), status);
        if (U_FAILURE(status))
            return {};
        result.setValue(unit, count);
    }
    return result;
}

bool Calendar::rangeOfUnit(CalendarUnit unit, const QDateTime &date, QDateTime *start, qint64 *lengthMs) const
{
    const IcuCalendar calendar = m_setup->at(date);
    if (!calendar || unitRank(unit) < 0)
        return false;
    // The copy has to be taken before the first call moves the calendar, since both ends are
    // worked out from the original date.
    IcuCalendar end(calendar->clone());
    if (!toStartOfUnit(*calendar, unit, m_setup->firstWeekday, false)
        || !toStartOfUnit(*end, unit, m_setup->firstWeekday, true))
        return false;
    const auto startMs = timeOf(*calendar);
    const auto endMs = timeOf(*end);
    if (!startMs || !endMs)
        return false;
    // Either output may be null, and neither is written unless both ends were found. The length is
    // real elapsed time up to the start of the next unit, so a day that loses an hour to daylight
    // saving has 82,800,000 ms.
    if (start)
        *start = toDateTime(*startMs);
    if (lengthMs)
        *lengthMs = qint64(*endMs - *startMs);
    return true;
}

QDateTime Calendar::startOfUnit(CalendarUnit unit, const QDateTime &date) const
{
    const IcuCalendar calendar = m_setup->at(date);
    if (!calendar || !toStartOfUnit(*calendar, unit, m_setup->firstWeekday, false))
        return {};
    const auto ms = timeOf(*calendar);
    return ms ? toDateTime(*ms) : QDateTime();
}

// Gives the position, from 1, of the smaller unit that holds the date within the larger one. It
// moves a clone to the start of the larger unit and counts from there; pairs where the first unit
// is not strictly smaller give no value.
std::optional<qint64> Calendar::ordinalityOfUnit(CalendarUnit smaller, CalendarUnit larger, const QDateTime &date) const
{
    const int smallRank = unitRank(smaller);
    const int largeRank = unitRank(larger);
    if (smallRank < 0 || largeRank < 0 || smallRank <= largeRank)
        return std::nullopt;

    const IcuCalendar calendar = m_setup->at(date);
    if (!calendar)
        return std::nullopt;
    IcuCalendar outer(calendar->clone());
    if (!toStartOfUnit(*outer, larger, m_setup->firstWeekday, false))
        return std::nullopt;

    switch (smaller) {
    case CalendarUnit::Year:
    case CalendarUnit::YearForWeekOfYear: {
        // Only Era ranks above a year, so the year number read from the calendar is the answer and
        // `outer` is not needed.
        const auto year = fieldOf(*calendar, smaller == CalendarUnit::Year ? UCAL_YEAR : UCAL_YEAR_WOY);
        return year ? std::optional<qint64>(*year) : std::nullopt;
    }
    case CalendarUnit::Quarter:
    case CalendarUnit::Month: {
        const auto year = fieldOf(*calendar, UCAL_EXTENDED_YEAR);
        const auto month = fieldOf(*calendar, UCAL_MONTH);
        const auto outerYear = fieldOf(*outer, UCAL_EXTENDED_YEAR);
        const auto outerMonth = fieldOf(*outer, UCAL_MONTH);
        if (!year || !month || !outerYear || !outerMonth)
            return std::nullopt;
        const int per = smaller == CalendarUnit::Quarter ? 3 : 1;
        // Numbers months or quarters continuously across years, then subtracts. For August 2024 in
        // its year, the quarters are (24288 + 7) / 3 = 8098 and 24288 / 3 = 8096, so the ordinal
        // is 3.
        const qint64 index = (qint64(*year) * 12 + *month) / per;
        const qint64 outerIndex = (qint64(*outerYear) * 12 + *outerMonth) / per;
        return index - outerIndex + 1;
    }
    case CalendarUnit::Week:
    case CalendarUnit::WeekOfYear:
    case CalendarUnit::WeekOfMonth:
    case CalendarUnit::Weekday:
    case CalendarUnit::WeekdayOrdinal:
    case CalendarUnit::Day:
    case CalendarUnit::DayOfYear: {
        // Local Julian day numbers count calendar days whatever the offsets.
        const auto day = fieldOf(*calendar, UCAL_JULIAN_DAY);
        const auto outerDay = fieldOf(*outer, UCAL_JULIAN_DAY);
        const auto weekday = fieldOf(*outer, UCAL_DAY_OF_WEEK);
        if (!day || !outerDay || !weekday)
            return std::nullopt;
        const qint64 days = qint64(*day) - *outerDay;
        if (smaller == CalendarUnit::Day || smaller == CalendarUnit::DayOfYear)
            return days + 1;
        // Counts which occurrence of its weekday the date is: on the 15th of a month 14 days have
        // passed, and 14 / 7 + 1 = 3.
        if (smaller == CalendarUnit::Weekday || smaller == CalendarUnit::WeekdayOrdinal)
            return days / 7 + 1;
        // `lead` is the number of days of the first week that fall before the larger unit, so a
        // partial first week counts as week 1. In a month starting on Wednesday (4) with weeks
        // from Sunday (1), lead is 3, and the 5th gives (4 + 3) / 7 + 1 = 2.
        const qint64 lead = (*weekday - m_setup->firstWeekday + 7) % 7;
        return (days + lead) / 7 + 1;
    }
    case CalendarUnit::Hour:
    case CalendarUnit::Minute:
    case CalendarUnit::Second: {
        const auto now = timeOf(*calendar);
        const auto outerStart = timeOf(*outer);
        if (!now || !outerStart)
            return std::nullopt;
        // Counts elapsed time, not clock readings. On a day when clocks jump from 2:00 to 3:00,
        // 10:00 is 9 hours after midnight and therefore the 10th hour.
        return (qint64(*now) - qint64(*outerStart)) / elapsedUnitMs(smaller) + 1;
    }
    case CalendarUnit::Era:
        break;
    }
    return std::nullopt;
}

namespace {

// The values a unit takes in every period (narrowest) or in some period
// (widest): February's days, leap years' weeks and short months' weekday
// ordinals make the two differ.
CalendarRange unitBounds(const icu::Calendar *prototype, CalendarUnit unit, bool widest)
{
    const auto field = icuField(unit);
    // Has to precede the field test, because a quarter has no ICU field and would come out as an
    // empty range.
    if (unit == CalendarUnit::Quarter)
        return {1, 4};
    if (!field || !prototype)
        return {};
    switch (unit) {
    case CalendarUnit::Hour: return {0, 24};
    case CalendarUnit::Minute:
    case CalendarUnit::Second: return {0, 60};
    case CalendarUnit::Month: return {1, 12};
    case CalendarUnit::WeekdayOrdinal: return {1, widest ? 5 : 4};
    default: break;
    }
    // The greatest minimum and least maximum bound what every period contains. Ranges hold a first
    // value and a count, so days are {1, 28} at the narrowest and {1, 31} at the widest.
    const qint64 low = widest ? prototype->getMinimum(*field) : prototype->getGreatestMinimum(*field);
    const qint64 high = widest ? prototype->getMaximum(*field) : prototype->getLeastMaximum(*field);
    return {low, high - low + 1};
}

} // namespace

CalendarRange Calendar::minimumRangeOfUnit(CalendarUnit unit) const
{
    return unitBounds(m_setup->prototype.get(), unit, false);
}

CalendarRange Calendar::maximumRangeOfUnit(CalendarUnit unit) const
{
    return unitBounds(m_setup->prototype.get(), unit, true);
}

// Tells which values the smaller unit takes within the larger unit around the date, for instance
// {1, 29} for days in February 2024. Pairs not listed below give a default range.
CalendarRange Calendar::rangeOfUnit(CalendarUnit smaller, CalendarUnit larger, const QDateTime &date) const
{
    const IcuCalendar calendar = m_setup->at(date);
    if (!calendar)
        return {};
    // Asks for the limit in the period the calendar currently stands in, such as 366 for the days
    // of a leap year. A failure in ICU is reported as 0.
    auto actualMaximum = [&](UCalendarDateFields field) -> qint64 {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t value = calendar->getActualMaximum(field, status);
        return U_SUCCESS(status) ? value : 0;
    };
    auto actualMinimum = [&](UCalendarDateFields field) -> qint64 {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t value = calendar->getActualMinimum(field, status);
        return U_SUCCESS(status) ? value : 0;
    };

    switch (larger) {
    case CalendarUnit::Year:
        switch (smaller) {
        case CalendarUnit::Quarter: return {1, 4};
        case CalendarUnit::Month: return {1, 12};
        case CalendarUnit::Day:
        case CalendarUnit::DayOfYear: return {1, actualMaximum(UCAL_DAY_OF_YEAR)};
        case CalendarUnit::Week:
        case CalendarUnit::WeekOfYear: {
            const qint64 low = actualMinimum(UCAL_WEEK_OF_YEAR);
            return {low, actualMaximum(UCAL_WEEK_OF_YEAR) - low + 1};
        }
        default: return {};
        }
    case CalendarUnit::Quarter:
        return smaller == CalendarUnit::Month ? CalendarRange{1, 3} : CalendarRange{};
    case CalendarUnit::Month:
        switch (smaller) {
        case CalendarUnit::Day: return {1, actualMaximum(UCAL_DATE)};
        case CalendarUnit::WeekOfMonth: {
            const qint64 low = actualMinimum(UCAL_WEEK_OF_MONTH);
            return {low, actualMaximum(UCAL_WEEK_OF_MONTH) - low + 1};
        }
        default: return {};
        }
    case CalendarUnit::Week:
    case CalendarUnit::WeekOfYear:
    case CalendarUnit::WeekOfMonth:
        return smaller == CalendarUnit::Weekday ? CalendarRange{1, 7} : CalendarRange{};
    case CalendarUnit::Day:
        // These are the readings a clock can show, not elapsed time, so a day shortened by
        // daylight saving still gives 24 hours.
        return smaller == CalendarUnit::Hour ? CalendarRange{0, 24} : CalendarRange{};
    case CalendarUnit::Hour:
        return smaller == CalendarUnit::Minute ? CalendarRange{0, 60} : CalendarRange{};
    case CalendarUnit::Minute:
        return smaller == CalendarUnit::Second ? CalendarRange{0, 60} : CalendarRange{};
    default:
        return {};
    }
}

bool Calendar::isDate(const QDateTime &a, const QDateTime &sameDayAs) const
{
    // The era is included because year numbers repeat on both sides of year 1. Days are taken in
    // the calendar's zone: at UTC+2, 23:30 UTC and 00:30 UTC the next day fall on the same date.
    const CalendarUnits units = CalendarUnit::Era | CalendarUnit::Year | CalendarUnit::Month | CalendarUnit::Day;
    if (!a.isValid() || !sameDayAs.isValid())
        return false;
    const DateComponents first = components(units, a);
    // Without the test for a day, two failed lookups would both be empty and compare equal.
    return first.day && first == components(units, sameDayAs);
}

} // namespace mirvo
