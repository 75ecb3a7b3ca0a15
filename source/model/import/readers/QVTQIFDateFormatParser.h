#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Guesses the date format of a QIF file from the texts behind its D field
// codes, for the readers that need one before they can read the file.
class QVTQIFDateFormatParser
{
public:
    explicit QVTQIFDateFormatParser(QString qifString) : m_qifString(std::move(qifString)) { }
    // The file's text through the import text reader; an unreadable file
    // gives no text and so no format.
    static QVTQIFDateFormatParser fromFileAtPath(const QString &path);

    const QString &qifString() const { return m_qifString; }

    // The format in pattern style (M/d/y, d.M.y, M/d'y …), or a null string.
    QString formatByParsing() const;

    // The first of the file's dates the QIF reader cannot read in `format`
    // (pattern style, as the date sheet gives it), or a null string when it
    // reads them all: such a format would leave those records out.
    QString firstDateNotReadIn(const QString &format) const;
    // The one sentence that refuses a chosen format over such a date.
    static QString unreadableDateSentence(const QString &date);

    // Every token that begins with a capital D and whose run of date
    // characters behind it (digits and "/.,-'") is longer than two, in file
    // order. Tokens end at blanks, so "D1/ 5'05" gives nothing.
    static QStringList dateStringsFromQIF(QStringView text);

    // The text of the file, or a null string when it cannot be read.
    static QString stringFromFileAtPath(const QString &path);

private:
    QString m_qifString;
};
