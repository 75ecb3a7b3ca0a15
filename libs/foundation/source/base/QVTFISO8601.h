#pragma once

#include <QDateTime>
#include <QString>

// Instants as the fixed ISO 8601 text of exchange files and WebDAV listings,
// "2012-05-01T10:00:00+0200": seconds, and the offset as sign, hours and
// minutes without a colon. Safe to use from any thread.

// The instant, or an invalid QDateTime when the text is not of that form
// (a text without its time, or with anything after the offset). A final "Z"
// reads as "-0000".
QDateTime qvtfDateFromISO8601String(const QString &text);

// The instant in the process's time zone; empty for an invalid date.
QString qvtfISO8601StringFromDate(const QDateTime &date);

// The same as qvtfISO8601StringFromDate(date).
inline QString qvtfISO8601String(const QDateTime &date)
{
    return qvtfISO8601StringFromDate(date);
}
