#pragma once

#include "locale/DateFormatter.h"

#include <QDate>
#include <QDateTime>

#include <optional>

// The date formatter of the import columns and of date fields: reads what a
// person types as loosely as the locale allows. A lone day ("5"), a day and
// month ("3/15") or digits without separators ("1503") are completed from
// today's date in the locale's order of day and month; a one-digit year at
// the end is read as two digits ("12/31/9" is 2009); dates before an optional
// minimum are refused.
//
// Writing dates is the base formatter's, unchanged. One thread at a time.
class QVTFDateFormatter : public mirvo::DateFormatter
{
public:
    // The short date style of the locale (the user's when not given), with
    // the class-wide default minimum date.
    QVTFDateFormatter();
    explicit QVTFDateFormatter(const mirvo::Locale &locale);
    // A formatter for a UTS #35 pattern. Natural-language reading is not
    // offered; the flag is accepted for callers that pass it.
    QVTFDateFormatter(const QString &dateFormat, bool allowNaturalLanguage);

    void setDateStyle(Style style) override;
    void setDateFormat(const QString &pattern) override;
    // Both re-read the order of the locale's short date pattern.
    void setLocale(const mirvo::Locale &locale) override;
    void setTimeZone(const QTimeZone &timeZone) override;

    // Rebuilds the locale's short-date reader and learns from its pattern
    // whether the month comes before the day.
    void updateFormatInfo();

    // The lenient read; on a date before the minimum it answers false with
    // the "Invalid date" error and leaves the date read in *date.
    bool getObjectValue(QDateTime *date, const QString &text, mirvo::TextRange *range,
                        mirvo::Error *error) const override;

    // The earliest date reading accepts; invalid for no limit.
    const QDateTime &minimunDate() const { return m_minimunDate; }
    void setMinimunDate(const QDateTime &date) { m_minimunDate = date; }

    // The minimum new formatters start with (none unless set). Thread-safe.
    static QDateTime defaultMinimunDate();
    static void setDefaultMinimunDate(const QDateTime &date);

    // The date partial input is completed from, as a Gregorian date; an
    // invalid date (the default) means the real today.
    QDate today() const { return m_today; }
    void setToday(const QDate &today) { m_today = today; }

    // What updateFormatInfo() learnt: the short pattern was understood, and
    // whether it puts the month first. No short-date reader when it was not.
    bool isRecognized() const { return m_recognized; }
    bool isMonthFirst() const { return m_monthFirst; }
    const mirvo::DateFormatter *shortDateFormatter() const
    {
        return m_shortDateFormatter ? &*m_shortDateFormatter : nullptr;
    }

    // The text partial input becomes before the short-date reader sees it
    // ("5" is " 3/5/2026" month first on 15 March 2026). Needs a recognised
    // pattern; exposed for tests and diagnostics.
    QString completedText(const QString &text) const;

private:
    void initialize();
    mirvo::Error minimumDateError() const;

    QDateTime m_minimunDate;
    std::optional<mirvo::DateFormatter> m_shortDateFormatter;
    bool m_recognized = false;
    bool m_monthFirst = false;
    QDate m_today;
};
