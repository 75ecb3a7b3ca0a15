#pragma once

#include <QDateTime>
#include <QString>

// The date in the short date style of the user's locale, without its time,
// as checks and graph axes show it ("3/15/26" in en_US); empty for an
// invalid date. One formatter, made on first use in the locale of that
// moment, serves every call.
QString localizedShortFormatString(const QDateTime &date);
