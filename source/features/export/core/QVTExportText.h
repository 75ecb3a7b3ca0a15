#pragma once
// How exported values are made safe for the formats they land in.

#include <QString>

class QVTExportText
{
public:
    // The value on one line: every line break (CR, LF, CRLF, U+0085, U+2028,
    // U+2029) becomes one blank. A break inside a payee or memo would
    // otherwise start a record of its own in a line-based file ("^" ends
    // the entry, "T" forges an amount).
    static QString singleLine(const QString &value);
    static bool hasLineBreak(const QString &value);

    // The value as a script string literal in double quotes that a browser
    // reads back unchanged inside a <script> element: JSON escapes, and
    // "<", ">", "&", U+2028 and U+2029 as \uXXXX, so no value can close the
    // element or start markup.
    static QString scriptStringLiteral(const QString &value);
};
