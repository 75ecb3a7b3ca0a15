#pragma once

#include <QDate>
#include <QTimeZone>

#include <optional>

namespace mirvo {

// A time zone's local days from UTC instants and back, as QDateTime and
// QDate convert them, for callers that convert many nearby dates (a pass
// stepping schedules through twenty years). Qt searches the zone's
// transitions and makes an answer with texts for every conversion; these
// remember, per thread, the span around the last instant in which the
// zone's offset stays the same. Days that hold a transition are left to Qt.
class ZoneDays
{
public:
    // The local date of the instant (UTC milliseconds).
    static QDate date(const QTimeZone &zone, qint64 utcMilliseconds);
    // The first instant of the local day (UTC milliseconds), as
    // QDate::startOfDay gives it; nullopt when the day has none.
    static std::optional<qint64> startOfDay(const QTimeZone &zone, QDate day);
};

} // namespace mirvo
