#pragma once

#include "core/Error.h"
#include "locale/CharacterSet.h"
#include "locale/Locale.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <memory>
#include <optional>

namespace mirvo {

// Dates to text and back through ICU, in a locale, a time zone and the
// locale's own calendar. The text is either the locale's form for a date and
// a time style, or a UTS #35 pattern ("yyyy-MM-dd'T'HH:mm:ssZZZ").
//
// A new formatter has no style (it writes nothing and reads nothing), is
// strict, reads two-digit years within ICU's default window (80 years back,
// 20 ahead) and works in the user's locale and the system time zone.
//
// Value type. One instance is used by one thread at a time.
class DateFormatter
{
public:
    enum class Style { None, Short, Medium, Long, Full };

    // Year, month (1-12) and day of a date in the formatter's calendar.
    struct CalendarDate
    {
        int year = 0;
        int month = 0;
        int day = 0;
        friend bool operator==(const CalendarDate &, const CalendarDate &) = default;
    };

    // The error of a text that does not read as a date.
    static constexpr const char *kErrorDomain = "NSCocoaErrorDomain";
    static constexpr int kFormattingError = 2048;

    DateFormatter();
    explicit DateFormatter(const Locale &locale);
    DateFormatter(const DateFormatter &other);
    DateFormatter &operator=(const DateFormatter &other);
    virtual ~DateFormatter();

    Style dateStyle() const;
    Style timeStyle() const;
    // Setting a style drops a pattern given with setDateFormat().
    virtual void setDateStyle(Style style);
    virtual void setTimeStyle(Style style);

    // The pattern in use: the one set, or the one the styles give in the
    // locale; empty when there is neither. A pattern leaves the styles as
    // they were, so dateStyle() still answers the last style set.
    QString dateFormat() const;
    virtual void setDateFormat(const QString &pattern);

    const Locale &locale() const;
    virtual void setLocale(const Locale &locale);

    QTimeZone timeZone() const;
    // An invalid zone stands for the system time zone.
    virtual void setTimeZone(const QTimeZone &timeZone);

    // The first instant a two-digit year may name. An invalid date restores
    // ICU's default window.
    QDateTime twoDigitStartDate() const;
    void setTwoDigitStartDate(const QDateTime &date);

    // Lenient reading guesses (31 February is 3 March, "." matches "/"),
    // strict reading refuses what the pattern does not allow.
    bool isLenient() const;
    void setLenient(bool lenient);

    // Empty for an invalid date or when the formatter has no pattern.
    QString format(const QDateTime &date) const;

    // Reads a date from *position (0 when null) onwards; text after the date
    // is left alone. On success *position moves past the date; on failure it
    // is unchanged.
    std::optional<QDateTime> parse(const QString &text, qsizetype *position = nullptr) const;

    // Reads a date from the text. Without a range the whole text must be a
    // date (trailing white space aside); with one, the date is read from the
    // range's start, within the range, and the range is narrowed to what was
    // read. On failure *date becomes invalid, the range stays as it was and
    // *error (when given) is a formatting error.
    virtual bool getObjectValue(QDateTime *date, const QString &text, TextRange *range, Error *error) const;

    // getObjectValue() over the whole text; an invalid QDateTime when it fails.
    QDateTime dateFromString(const QString &text) const;

    // The date's year, month and day in this formatter's calendar and time
    // zone (the Buddhist calendar of th_TH counts 2569 for 2026); all zero for
    // an invalid date.
    CalendarDate calendarDate(const QDateTime &date) const;

    // The pattern the locale writes dates in for a pair of styles
    // ("M/d/yy" for en_US short, "dd.MM.yy" for de_DE); empty for two Nones.
    static QString pattern(Style dateStyle, Style timeStyle, const Locale &locale);
    static QString shortDatePattern(const Locale &locale) { return pattern(Style::Short, Style::None, locale); }

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace mirvo
