/*
 * Reads loosely typed dates by falling back in steps: the formatter's own reading, then a lenient
 * short-date reader for the locale, then that reader again on text completed from today's date.
 * Changing the style, pattern or locale runs updateFormatInfo(), which rebuilds the short-date
 * reader and works out the order of day and month; without a recognized order the last two steps
 * are skipped. A date that was read is then held against the minimum, which each formatter copies
 * at construction from a process-wide default guarded by a mutex.
 */
#include "base/QVTFDateFormatter.h"

#include "base/StringUtils.h"

#include <QLoggingCategory>
#include <QMutex>

namespace {

Q_LOGGING_CATEGORY(lcDateFormatter, "mirvo.foundation.dateformatter", QtInfoMsg)

struct DefaultMinimum
{
    // Guards the date below; the static getter and setter both hold it while they touch the value.
    QMutex mutex;
    QDateTime date;
};

DefaultMinimum &defaultMinimum()
{
    // Built on the first call, which C++ makes thread-safe, so a formatter that is itself a static
    // object can use it whatever the order of initialization.
    static DefaultMinimum instance;
    return instance;
}

// Dates are written with "/" between fields whatever the locale uses, so
// one walk over the text serves "15.03.26", "2026-03-15" and "3/15/26".
QString withSlashSeparators(QString text)
{
    text.replace(QLatin1Char('.'), QLatin1Char('/'));
    text.replace(QLatin1Char('-'), QLatin1Char('/'));
    return text;
}

mirvo::TextRange clamped(const mirvo::TextRange &range, qsizetype size)
{
    // The location is clamped first so that size - location cannot be negative. For 6 characters,
    // {4, 10} becomes {4, 2} and {9, 1} becomes {6, 0}.
    const qsizetype location = std::clamp<qsizetype>(range.location, 0, size);
    const qsizetype length = std::clamp<qsizetype>(range.length, 0, size - location);
    return {location, length};
}

} // namespace

QVTFDateFormatter::QVTFDateFormatter()
{
    initialize();
}

QVTFDateFormatter::QVTFDateFormatter(const mirvo::Locale &locale) : mirvo::DateFormatter(locale)
{
    initialize();
}

QVTFDateFormatter::QVTFDateFormatter(const QString &dateFormat, bool allowNaturalLanguage)
{
    Q_UNUSED(allowNaturalLanguage);
    // Must come before initialize(): updateFormatInfo() falls back to the short style when it
    // finds neither a style nor a pattern. The base version is called so that the reader is not
    // built twice.
    mirvo::DateFormatter::setDateFormat(dateFormat);
    initialize();
}

void QVTFDateFormatter::initialize()
{
    m_minimunDate = defaultMinimunDate();
    updateFormatInfo();
}

void QVTFDateFormatter::setDateStyle(Style style)
{
    mirvo::DateFormatter::setDateStyle(style);
    updateFormatInfo();
}

void QVTFDateFormatter::setDateFormat(const QString &pattern)
{
    mirvo::DateFormatter::setDateFormat(pattern);
    updateFormatInfo();
}

void QVTFDateFormatter::setLocale(const mirvo::Locale &locale)
{
    mirvo::DateFormatter::setLocale(locale);
    updateFormatInfo();
}

// The zone plays no part in the order of day and month, so the short-date reader is kept and only
// given the new zone.
void QVTFDateFormatter::setTimeZone(const QTimeZone &timeZone)
{
    mirvo::DateFormatter::setTimeZone(timeZone);
    // Completed text must name the same days as the formatter's own reading.
    if (m_shortDateFormatter)
        m_shortDateFormatter->setTimeZone(this->timeZone());
}

// The setDateStyle() call below comes back into this method once; by then the style is Short, so
// the nested call goes straight on to build the reader and the recursion ends.
void QVTFDateFormatter::updateFormatInfo()
{
    // A formatter without styles would read nothing. One given a pattern
    // keeps it: replacing the caller's pattern would make it useless.
    if (dateStyle() == Style::None && timeStyle() == Style::None && dateFormat().isEmpty())
        setDateStyle(Style::Short);

    m_shortDateFormatter.emplace(locale());
    m_shortDateFormatter->setTimeZone(timeZone());
    m_shortDateFormatter->setDateStyle(Style::Short);
    m_shortDateFormatter->setLenient(true);

    const QString localePattern = m_shortDateFormatter->dateFormat();
    const QString pattern = withSlashSeparators(localePattern);
    // m_monthFirst is not reset along with this flag, so it has a meaning only while m_recognized
    // is true.
    m_recognized = false;
    // Five characters is "d/M/y" and ten is "dd/MM/yyyy". "dd.MM.yy" becomes "dd/MM/yy" and is day
    // first, "M/d/yy" is month first, and a pattern that starts with the year is not recognized.
    if (pattern.size() >= 5 && pattern.size() <= 10
        && (pattern.startsWith(QLatin1Char('d')) || pattern.startsWith(QLatin1Char('M')))
        && pattern.endsWith(QLatin1Char('y'))) {
        if (pattern.contains(QLatin1String("d/M")) && pattern.contains(QLatin1String("M/y"))) {
            m_recognized = true;
            m_monthFirst = false;
        } else if (!pattern.contains(QLatin1String("d/M")) && pattern.contains(QLatin1String("M/d"))
                   && pattern.contains(QLatin1String("d/y"))) {
            m_recognized = true;
            m_monthFirst = true;
        }
    }

    if (!m_recognized) {
        qCInfo(lcDateFormatter).noquote() << QStringLiteral("Unrecognized date format string %1").arg(localePattern);
        // An empty reader is the signal the other methods test: completedText() then returns its
        // input and getObjectValue() makes no further attempts.
        m_shortDateFormatter.reset();
    }
}

QString QVTFDateFormatter::completedText(const QString &text) const
{
    if (!m_shortDateFormatter)
        return text;

    // A set date is placed at noon in the reader's own zone, since midnight does not exist on days
    // when a clock change skips it.
    const QDateTime now = m_today.isValid()
                              ? QDateTime(m_today, QTime(12, 0), m_shortDateFormatter->timeZone())
                              : QDateTime::currentDateTimeUtc();
    const mirvo::DateFormatter::CalendarDate today = m_shortDateFormatter->calendarDate(now);
    // A one-digit month is padded with a space, giving " 3/".
    const QString monthText = QString::asprintf("%2d/", today.month);
    const QString yearText = QString::asprintf("%d", today.year);

    const QString input = withSlashSeparators(text);
    QString completed;
    int field = 0;
    // Field numbers count from 0 in the order typed; field 2 is the year.
    int monthField = m_monthFirst ? 0 : 1;
    int dayField = m_monthFirst ? 1 : 0;
    int value = 0;
    int taken = 0;
    int limit = 12;
    bool afterSeparator = false;

    // One or two characters alone are a day.
    if (input.size() <= 2) {
        limit = 31;
        dayField = 0;
    }

    for (qsizetype i = 0; i < input.size(); ++i) {
        const QChar c = input.at(i);
        afterSeparator = false;
        // The day's limit is tested second and so wins when both field numbers are 0, as they are
        // for short input month first.
        if (field == monthField)
            limit = 12;
        if (field == dayField)
            limit = 31;
        // From the year on, the text is copied as typed. Month first, "1503" splits into 1, 5 and
        // 0, and the final 3 is copied here: "1/5/03".
        if (field == 2) {
            completed += QStringView(input).mid(i);
            break;
        }
        // Dropped characters count as well, so in "1 5" the 5 is the third character and opens a
        // new field.
        ++taken;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            const int digit = c.unicode() - '0';
            int next = value * 10 + digit;
            // A value past the field's limit, or a third digit, starts the
            // next field ("45" is 4/5, "1503" is 15/03).
            if (next > limit || taken == 3) {
                completed += QLatin1Char('/');
                next = digit;
                // Short input month first begins with day and month both at field 0. A split shows
                // that the first digit was the month, so the day moves to field 1: "45" becomes
                // "4/5" and lacks only the year.
                if (field == dayField && dayField == monthField) {
                    if (m_monthFirst)
                        ++dayField;
                    else
                        ++monthField;
                }
                taken = 1;
                ++field;
            }
            value = next;
            completed += c;
        } else if (c == QLatin1Char('/')) {
            completed += QLatin1Char('/');
            taken = 0;
            value = 0;
            ++field;
            afterSeparator = true;
        }
        // Anything else is dropped.
    }

    if (afterSeparator)
        --field; // a trailing separator opens no field

    // Reaching only the day means the year is missing, and the month too unless it came first. On
    // 15 March 2026, "5" becomes " 3/5/2026" month first and "5/ 3/2026" day first.
    if (field == dayField) {
        if (dayField <= monthField) {
            // The month was not typed: today's.
            if (m_monthFirst) {
                completed.prepend(monthText);
            } else {
                if (!afterSeparator)
                    completed += QLatin1Char('/');
                completed += monthText;
                // monthText ends in "/", so the year must not get another.
                afterSeparator = true;
            }
        }
        if (!afterSeparator)
            completed += QLatin1Char('/');
        completed += yearText;
    } else if (field == monthField) {
        if (!afterSeparator)
            completed += QLatin1Char('/');
        completed += yearText;
    }
    return completed;
}

bool QVTFDateFormatter::getObjectValue(QDateTime *date, const QString &text, mirvo::TextRange *range,
                                       mirvo::Error *error) const
{
    // Work is done on a clamped copy, so the caller's range stays as it was when nothing can be
    // read.
    std::optional<mirvo::TextRange> work;
    if (range)
        work = clamped(*range, text.size());
    const mirvo::TextRange scope = work ? *work : mirvo::TextRange{0, text.size()};
    mirvo::TextRange *workRange = work ? &*work : nullptr;
    mirvo::Error failure;
    QDateTime result;

    // A one-digit year is read as two: 3/15/9 is 3/15/09. Digits alone are
    // left to the completion below.
    QString changed;
    qsizetype zeroAt = -1;
    const mirvo::TextRange run = qvtfFullRangeOfCharactersFromSet(
        text, mirvo::CharacterSet::decimalDigits(), mirvo::SearchOption::Backwards | mirvo::SearchOption::Anchored,
        scope);
    // Only a single digit at the very end of the scope qualifies. In "3/15/9" it stands at 5, and
    // the text tried first is "3/15/09".
    if (run.isFound() && run.length == 1) {
        zeroAt = run.location;
        changed = text;
        changed.insert(zeroAt, QLatin1Char('0'));
        if (workRange)
            ++workRange->length;
    }

    bool parsed = mirvo::DateFormatter::getObjectValue(&result, zeroAt >= 0 ? changed : text, workRange, &failure);
    if (!parsed && zeroAt >= 0) {
        // The added "0" did not help. Clearing zeroAt here keeps the range correction further down
        // from being applied to a reading of the original text.
        zeroAt = -1;
        if (workRange)
            --workRange->length;
        parsed = mirvo::DateFormatter::getObjectValue(&result, text, workRange, &failure);
    }

    if (!parsed && m_shortDateFormatter)
        parsed = m_shortDateFormatter->getObjectValue(&result, text, workRange, &failure);

    const QString typed = text.mid(scope.location, scope.length);
    if (!parsed && m_recognized && !typed.isEmpty()) {
        const QString completed = completedText(typed);
        // Positions in the completed text do not match the caller's, so it gets a range of its
        // own. Its error is dropped too: the caller sees the one from reading what was typed.
        mirvo::TextRange whole{0, completed.size()};
        mirvo::Error ignored;
        parsed = m_shortDateFormatter->getObjectValue(&result, completed, &whole, &ignored);
        if (!parsed) {
            qCInfo(lcDateFormatter).noquote() << QStringLiteral("invalid date %1, original %2, format %3")
                                                     .arg(completed, withSlashSeparators(typed),
                                                          m_shortDateFormatter->dateFormat());
        }
    }

    bool accepted = parsed;
    // A date equal to the minimum is accepted, and a successful read that gives no date is not
    // compared.
    if (parsed && m_minimunDate.isValid() && result.isValid() && m_minimunDate > result) {
        accepted = false;
        failure = minimumDateError();
    }

    if (parsed && workRange) {
        // Report the range in the caller's text, without the added "0".
        if (zeroAt >= 0 && workRange->location + workRange->length > zeroAt)
            --workRange->length;
        *range = *workRange;
    }
    // A date before the minimum is refused but still handed out.
    if (date)
        *date = result;
    if (!accepted)
        mirvo::setError(error, failure);
    return accepted;
}

mirvo::Error QVTFDateFormatter::minimumDateError() const
{
    // Copied as the base class, so the medium style affects neither this formatter nor its
    // short-date reader.
    mirvo::DateFormatter medium(*this);
    medium.setDateStyle(Style::Medium);
    QVariantMap userInfo;
    userInfo.insert(QString::fromLatin1(mirvo::kLocalizedDescriptionKey), QStringLiteral("Invalid date"));
    userInfo.insert(QString::fromLatin1(mirvo::kLocalizedFailureReasonErrorKey),
                    QStringLiteral("Dates before %1 are not allowed.").arg(medium.format(m_minimunDate)));
    return mirvo::Error(QString::fromLatin1(kErrorDomain), kFormattingError, userInfo);
}

QDateTime QVTFDateFormatter::defaultMinimunDate()
{
    DefaultMinimum &state = defaultMinimum();
    QMutexLocker lock(&state.mutex);
    return state.date;
}

// Formatters that already exist keep the minimum they copied in initialize().
void QVTFDateFormatter::setDefaultMinimunDate(const QDateTime &date)
{
    DefaultMinimum &state = defaultMinimum();
    QMutexLocker lock(&state.mutex);
    state.date = date;
}
