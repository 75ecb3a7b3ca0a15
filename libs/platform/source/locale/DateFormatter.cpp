/*
 * Turns dates into text and back by keeping an ICU SimpleDateFormat in step with the formatter's
 * settings. Setters store their value in Private, then either rebuild the ICU object, when the
 * pattern or locale changes, or adjust the existing one. format() and parse() use that object and
 * give an empty result while it is null. getObjectValue() adds range and whole-text rules on top
 * of parse(), and dateFromString() goes through it.
 */
#include "locale/DateFormatter.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/parsepos.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <limits>

namespace mirvo {

namespace {

// ICU counts in 32 bits; a longer text is never a date.
constexpr qsizetype kMaximumTextLength = std::numeric_limits<int32_t>::max() / 2;

// Instants QDateTime can hold without overflow (about ±292 million years
// would fit; far less is ever a date anyone types).
constexpr double kLargestMSecs = 8.0e15;

// Both types hold 16-bit units, so the buffer is copied without conversion. The length is passed
// because ICU's buffer need not end in a null.
QString fromUnicodeString(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

icu::UnicodeString toUnicodeString(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

icu::Locale toIcuLocale(const Locale &locale)
{
    return icu::Locale(locale.icuName().c_str());
}

icu::DateFormat::EStyle toIcuStyle(DateFormatter::Style style)
{
    switch (style) {
    case DateFormatter::Style::None:
        return icu::DateFormat::kNone;
    case DateFormatter::Style::Short:
        return icu::DateFormat::kShort;
    case DateFormatter::Style::Medium:
        return icu::DateFormat::kMedium;
    case DateFormatter::Style::Long:
        return icu::DateFormat::kLong;
    case DateFormatter::Style::Full:
        return icu::DateFormat::kFull;
    }
    return icu::DateFormat::kNone;
}

std::unique_ptr<icu::TimeZone> toIcuTimeZone(const QTimeZone &zone)
{
    const QByteArray id = zone.id();
    const icu::UnicodeString icuId = icu::UnicodeString::fromUTF8(icu::StringPiece(id.constData(), int32_t(id.size())));
    std::unique_ptr<icu::TimeZone> icuZone(icu::TimeZone::createTimeZone(icuId));
    // ICU answers an ID it does not know with its "unknown" zone rather than null, hence the
    // comparison.
    if (icuZone && *icuZone != icu::TimeZone::getUnknown())
        return icuZone;
    // Zones ICU does not name (Qt's "UTC+02:00") are fixed offsets.
    const int offsetSeconds = zone.isValid() ? zone.offsetFromUtc(QDateTime::currentDateTimeUtc()) : 0;
    // SimpleTimeZone takes milliseconds: "UTC+02:00" gives 7200 s, so 7200000. The offset is the
    // one in force at the time of the call, and an invalid zone gives 0.
    return std::make_unique<icu::SimpleTimeZone>(offsetSeconds * 1000, icuId);
}

std::optional<QDateTime> toDateTime(UDate milliseconds, const QTimeZone &zone)
{
    // The check comes before the cast because converting NaN or an out-of-range double to qint64
    // is undefined.
    if (!std::isfinite(milliseconds) || std::fabs(milliseconds) > kLargestMSecs)
        return std::nullopt;
    const QDateTime result = QDateTime::fromMSecsSinceEpoch(qint64(milliseconds), zone);
    if (!result.isValid())
        return std::nullopt;
    return result;
}

Error formattingError(const QString &text)
{
    constexpr qsizetype kQuotedLength = 64;
    const QString shown = text.size() > kQuotedLength ? text.left(kQuotedLength) + QStringLiteral("…") : text;
    return Error(QString::fromLatin1(DateFormatter::kErrorDomain), DateFormatter::kFormattingError,
                 QStringLiteral("The text \"%1\" is not a valid date.").arg(shown));
}

} // namespace

// The settings are the source of truth and `format` is derived from them. A setting must be stored
// here even while `format` is null, since rebuild() applies the stored values to each new ICU
// object.
struct DateFormatter::Private
{
    Locale locale = Locale::current();
    Style dateStyle = Style::None;
    Style timeStyle = Style::None;
    std::optional<QString> customPattern;
    // The styles' pattern in the locale, kept because ICU takes a while to
    // work it out.
    QString stylePattern;
    QTimeZone timeZone = QTimeZone::systemTimeZone();
    bool lenient = false;
    // Invalid means that ICU's own window applies.
    QDateTime twoDigitStart;
    // Null when there is no pattern or ICU refused it.
    std::unique_ptr<icu::SimpleDateFormat> format;

    Private() = default;
    // The ICU object is cloned, not shared, so changing one formatter leaves its copy alone.
    // Copying stylePattern spares the lookup.
    Private(const Private &other)
        : locale(other.locale), dateStyle(other.dateStyle), timeStyle(other.timeStyle),
          customPattern(other.customPattern), stylePattern(other.stylePattern), timeZone(other.timeZone),
          lenient(other.lenient), twoDigitStart(other.twoDigitStart),
          format(other.format ? other.format->clone() : nullptr)
    {
    }

    // A custom pattern that is set but empty still wins over the styles and leaves the formatter
    // without a pattern.
    QString effectivePattern() const { return customPattern ? *customPattern : stylePattern; }

    void rebuild()
    {
        // Dropped first, so that an empty or refused pattern leaves null instead of a format for
        // the previous settings.
        format.reset();
        if (!customPattern)
            stylePattern = DateFormatter::pattern(dateStyle, timeStyle, locale);
        const QString text = effectivePattern();
        if (text.isEmpty())
            return;
        UErrorCode status = U_ZERO_ERROR;
        auto made = std::make_unique<icu::SimpleDateFormat>(toUnicodeString(text), toIcuLocale(locale), status);
        if (U_FAILURE(status))
            return;
        format = std::move(made);
        // A new ICU object starts lenient, in the default zone and with the default two-digit
        // window, so these settings have to be applied again each time.
        applyTimeZone();
        format->setLenient(lenient);
        applyTwoDigitStart();
    }

    void applyTimeZone()
    {
        // The ICU object takes ownership of the zone, hence release().
        if (format)
            format->adoptTimeZone(toIcuTimeZone(timeZone).release());
    }

    void applyTwoDigitStart()
    {
        if (!format || !twoDigitStart.isValid())
            return;
        UErrorCode status = U_ZERO_ERROR;
        format->set2DigitYearStart(UDate(twoDigitStart.toMSecsSinceEpoch()), status);
    }
};

DateFormatter::DateFormatter() : d(std::make_unique<Private>()) {}

DateFormatter::DateFormatter(const Locale &locale) : d(std::make_unique<Private>())
{
    // No rebuild is needed: with both styles None there is no pattern in any locale yet.
    d->locale = locale;
}

// Because the copy operations are declared, the class has no move operations; a "moved" formatter
// is copied, and `d` is never left null.
DateFormatter::DateFormatter(const DateFormatter &other) : d(std::make_unique<Private>(*other.d)) {}

DateFormatter &DateFormatter::operator=(const DateFormatter &other)
{
    if (this != &other)
        d = std::make_unique<Private>(*other.d);
    return *this;
}

DateFormatter::~DateFormatter() = default;

DateFormatter::Style DateFormatter::dateStyle() const
{
    return d->dateStyle;
}

DateFormatter::Style DateFormatter::timeStyle() const
{
    return d->timeStyle;
}

void DateFormatter::setDateStyle(Style style)
{
    d->dateStyle = style;
    // Must go before rebuild(), which works out the style pattern only when no custom one is set.
    d->customPattern.reset();
    d->rebuild();
}

void DateFormatter::setTimeStyle(Style style)
{
    d->timeStyle = style;
    d->customPattern.reset();
    d->rebuild();
}

QString DateFormatter::dateFormat() const
{
    return d->effectivePattern();
}

void DateFormatter::setDateFormat(const QString &pattern)
{
    d->customPattern = pattern;
    d->rebuild();
}

const Locale &DateFormatter::locale() const
{
    return d->locale;
}

void DateFormatter::setLocale(const Locale &locale)
{
    d->locale = locale;
    // A custom pattern is kept and only its locale changes; without one, the pattern itself is
    // worked out anew for the locale.
    d->rebuild();
}

QTimeZone DateFormatter::timeZone() const
{
    return d->timeZone;
}

void DateFormatter::setTimeZone(const QTimeZone &timeZone)
{
    d->timeZone = timeZone.isValid() ? timeZone : QTimeZone::systemTimeZone();
    // The pattern does not depend on the zone, so the existing ICU object can be adjusted in
    // place.
    d->applyTimeZone();
}

QDateTime DateFormatter::twoDigitStartDate() const
{
    // A date set by the caller is returned as given; otherwise ICU is asked for its window. With
    // neither, the result is an invalid date.
    if (d->twoDigitStart.isValid() || !d->format)
        return d->twoDigitStart;
    UErrorCode status = U_ZERO_ERROR;
    const UDate start = d->format->get2DigitYearStart(status);
    if (U_FAILURE(status))
        return QDateTime();
    return toDateTime(start, d->timeZone).value_or(QDateTime());
}

void DateFormatter::setTwoDigitStartDate(const QDateTime &date)
{
    d->twoDigitStart = date;
    if (date.isValid())
        d->applyTwoDigitStart();
    else
        d->rebuild();
}

bool DateFormatter::isLenient() const
{
    return d->lenient;
}

void DateFormatter::setLenient(bool lenient)
{
    d->lenient = lenient;
    if (d->format)
        d->format->setLenient(lenient);
}

QString DateFormatter::format(const QDateTime &date) const
{
    if (!d->format || !date.isValid())
        return QString();
    icu::UnicodeString text;
    d->format->format(UDate(date.toMSecsSinceEpoch()), text);
    return fromUnicodeString(text);
}

std::optional<QDateTime> DateFormatter::parse(const QString &text, qsizetype *position) const
{
    const qsizetype start = position ? *position : 0;
    if (!d->format || start < 0 || start > text.size() || text.size() > kMaximumTextLength)
        return std::nullopt;
    // Read-only alias: no copy of the text.
    const icu::UnicodeString source(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    icu::ParsePosition parsePosition{int32_t(start)};
    const UDate parsed = d->format->parse(source, parsePosition);
    // The position tells success from failure, not the value: a failed parse returns 0, which is
    // also 1 January 1970. An index that has not moved means that nothing was read.
    if (parsePosition.getErrorIndex() >= 0 || parsePosition.getIndex() <= start)
        return std::nullopt;
    // A date ICU accepts may still be too far off for toDateTime(); that too counts as failure and
    // leaves *position alone.
    std::optional<QDateTime> result = toDateTime(parsed, d->timeZone);
    if (result && position)
        *position = parsePosition.getIndex();
    return result;
}

bool DateFormatter::getObjectValue(QDateTime *date, const QString &text, TextRange *range, Error *error) const
{
    std::optional<QDateTime> parsed;
    if (range) {
        const qsizetype location = qBound<qsizetype>(0, range->location, text.size());
        const qsizetype length = qBound<qsizetype>(0, range->length, text.size() - location);
        // Parsing a cut-out part keeps ICU from reading beyond the range. Since the part is read
        // from 0, `end` is the length used: with "yyyy-MM-dd", range {3, 13} of "on 2024-05-06 at"
        // becomes {3, 10}.
        const QString part = text.mid(location, length);
        qsizetype end = 0;
        parsed = parse(part, &end);
        if (parsed)
            *range = TextRange{location, end};
    } else {
        qsizetype end = 0;
        parsed = parse(text, &end);
        while (parsed && end < text.size() && text.at(end).isSpace())
            ++end;
        // Anything but white space after the date turns a successful parse into a failure.
        if (end != text.size())
            parsed.reset();
    }

    if (!parsed) {
        if (date)
            *date = QDateTime();
        setError(error, formattingError(range ? text.mid(range->location, range->length) : text));
        return false;
    }
    if (date)
        *date = *parsed;
    return true;
}

QDateTime DateFormatter::dateFromString(const QString &text) const
{
    QDateTime date;
    // The call is virtual, so a subclass that overrides getObjectValue() changes this method as
    // well.
    if (!getObjectValue(&date, text, nullptr, nullptr))
        return QDateTime();
    return date;
}

DateFormatter::CalendarDate DateFormatter::calendarDate(const QDateTime &date) const
{
    if (!date.isValid())
        return {};
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar;
    // The calendar is cloned because setTime() below would otherwise alter the formatter's own. It
    // already carries the time zone; without a format, one is made from the locale and zone.
    if (d->format)
        calendar.reset(d->format->getCalendar()->clone());
    else
        calendar.reset(icu::Calendar::createInstance(toIcuTimeZone(d->timeZone).release(), toIcuLocale(d->locale),
                                                     status));
    if (!calendar || U_FAILURE(status))
        return {};
    calendar->setTime(UDate(date.toMSecsSinceEpoch()), status);
    // ICU counts months from 0, so January's 0 becomes 1. Calls made with a failed status do
    // nothing, which lets one check afterwards cover them all.
    const CalendarDate fields{calendar->get(UCAL_YEAR, status), calendar->get(UCAL_MONTH, status) + 1,
                              calendar->get(UCAL_DATE, status)};
    if (U_FAILURE(status))
        return {};
    return fields;
}

QString DateFormatter::pattern(Style dateStyle, Style timeStyle, const Locale &locale)
{
    if (dateStyle == Style::None && timeStyle == Style::None)
        return QString();
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(toIcuStyle(dateStyle), toIcuStyle(timeStyle), toIcuLocale(locale)));
    // Only SimpleDateFormat can report its pattern. The cast also yields null when ICU created no
    // format, so one test covers both cases.
    const auto *simple = dynamic_cast<const icu::SimpleDateFormat *>(format.get());
    if (!simple)
        return QString();
    icu::UnicodeString text;
    simple->toPattern(text);
    return fromUnicodeString(text);
}

} // namespace mirvo
