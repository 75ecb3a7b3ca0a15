#pragma once
// The locale a request names, checked and set for the length of one op.

#include "locale/Locale.h"

#include <QByteArray>
#include <QString>
#include <QTimeZone>

#include <algorithm>
#include <optional>

#include <time.h>

// Locale identifiers come from outside: short, and only the characters ICU
// names are made of.
inline bool isProbeLocaleIdentifier(const QString &identifier)
{
    return !identifier.isEmpty() && identifier.size() <= 64
        && std::all_of(identifier.begin(), identifier.end(), [](QChar c) {
               return (c.unicode() < 0x80 && c.isLetterOrNumber()) || c == QLatin1Char('_') || c == QLatin1Char('-')
                   || c == QLatin1Char('@') || c == QLatin1Char('=') || c == QLatin1Char('.');
           });
}

// Makes the named locale the user's until the scope ends (none: keeps it).
class ProbeLocaleScope
{
public:
    explicit ProbeLocaleScope(const std::optional<QString> &identifier) : m_saved(mirvo::Locale::current())
    {
        if (identifier)
            mirvo::Locale::setCurrent(mirvo::Locale(*identifier));
    }
    ~ProbeLocaleScope() { mirvo::Locale::setCurrent(m_saved); }
    ProbeLocaleScope(const ProbeLocaleScope &) = delete;
    ProbeLocaleScope &operator=(const ProbeLocaleScope &) = delete;

private:
    mirvo::Locale m_saved;
};

// Makes the zone the computer's (the TZ of the process) until the scope
// ends, as a person's computer set to that zone would run the window.
class ProbeTimeZoneScope
{
public:
    explicit ProbeTimeZoneScope(const QTimeZone &zone)
        : m_previous(qgetenv("TZ")), m_hadPrevious(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone.id());
        tzset();
    }
    ~ProbeTimeZoneScope()
    {
        if (m_hadPrevious)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }
    ProbeTimeZoneScope(const ProbeTimeZoneScope &) = delete;
    ProbeTimeZoneScope &operator=(const ProbeTimeZoneScope &) = delete;

private:
    QByteArray m_previous;
    bool m_hadPrevious;
};
