#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Decides the one date format that reads a file's date texts, day first or
// month first, from the first text whose two leading numbers tell the order
// (one above 12, the other not). Texts that never tell (1/5/05, year-first
// dates, comma or space separators) give no format: the caller asks the
// person then.
//
// The decision is made in percent style ("%m/%d/%y"); with use10_4Style the
// answer is handed out in pattern style ("M/d/y"), which every reader takes.
class QVTDateFormatInterpreter
{
public:
    explicit QVTDateFormatInterpreter(QStringList dateStrings);

    const QStringList &dateStrings() const { return m_dateStrings; }

    bool use10_4Style() const { return m_use10_4Style; }
    void setUse10_4Style(bool patternStyle) { m_use10_4Style = patternStyle; }

    // The format, or a null string when the texts do not decide one. The
    // same answer every time.
    QString dateFormatByParsing() const;

    // "%m" → "M", "%d" → "d", "%y" and "%Y" → "y"; separators stay.
    static QString patternStyleFormat(const QString &percentFormat);

private:
    QString formatByTryingDayMonthSeparator(QChar daySeparator, QChar yearSeparator) const;
    bool formatExistsWithDayMonthSeparator(QChar daySeparator, QChar yearSeparator) const;

    QStringList m_dateStrings;
    bool m_use10_4Style = false;
};
