#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

// Reads the dates of an import file by one format, and only by it: a text the
// format does not describe gives nothing rather than a guess, so a record
// with a wrong date is reported instead of landing on another day. A reader
// is a value with no shared state: parses on several threads never meet.
class QVTImportDateReader
{
public:
    // Pattern: letters as date patterns use them ("M/d'yy", "dd.MM.yyyy");
    // every other character, the apostrophe too, stands for itself.
    // Percent: "%m/%d/%y", "%Y%m%d%H%M%S" (%d %e %m %b %B %y %Y %H %M %S %%).
    enum class Style { Pattern, Percent };

    QVTImportDateReader(const QString &format, Style style, QDate today = QDate::currentDate());

    // Y → y and D → d (week years and days of the year are never meant in
    // a bank file), and m/mm → M in a pattern without M ("dd/m/yy" meant months).
    static QString normalizedPattern(const QString &pattern);

    // The format has a day, a month and a year.
    bool isValid() const;

    // Blanks around numbers are allowed ("1/ 5'01"); values out of range give
    // nothing ("13/45/05"), as does anything the format does not describe.
    // Two-digit years fall from 80 years before today's year to 19 after.
    std::optional<QDate> date(const QString &text) const;
    // With the format's time fields, in the zone; a date alone is its start of day.
    std::optional<QDateTime> dateTime(const QString &text, const QTimeZone &zone) const;

    void setMinimumDate(QDate minimum) { m_minimumDate = minimum; }
    QDate minimumDate() const { return m_minimumDate; }

private:
    enum class Field { Literal, Day, Month, MonthName, Year, TwoDigitYear, Hour, Minute, Second };
    struct Token
    {
        Field field = Field::Literal;
        QString literal;
        int fixedWidth = 0; // digits taken when another number follows at once
    };
    struct Reading
    {
        int year = -1;
        int month = -1;
        int day = -1;
        int hour = 0;
        int minute = 0;
        int second = 0;
    };

    void tokenizePattern(const QString &pattern);
    void tokenizePercent(const QString &format);
    void appendLiteral(QChar c);
    void setFixedWidths();
    std::optional<Reading> read(const QString &text) const;
    int windowedYear(int twoDigits) const;

    QList<Token> m_tokens;
    QDate m_today;
    QDate m_minimumDate;
};
