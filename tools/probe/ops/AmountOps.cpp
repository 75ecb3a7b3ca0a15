// Operations of this area are registered here with MIRVO_PROBE_OP.
//
//   {"op":"amount.parse","text":"…"}
//       the lenient reading of amount text, as decimal text ("1234.56")
//   {"op":"amount.format","value":"…","locale":"en_US"}
//       the amount text of a decimal in that locale (the current one when
//       "locale" is absent); the locale is the user's for this call only
#include "ProbeRegistry.h"

#include "base/XNSDecimalNumber.h"
#include "decimal/Decimal.h"
#include "locale/Locale.h"

#include <algorithm>

namespace {

// Locale identifiers come from outside: short, and only the characters ICU
// names are made of.
bool isLocaleIdentifier(const QString &identifier)
{
    return !identifier.isEmpty() && identifier.size() <= 64
        && std::all_of(identifier.begin(), identifier.end(), [](QChar c) {
               return (c.unicode() < 0x80 && c.isLetterOrNumber()) || c == QLatin1Char('_') || c == QLatin1Char('-')
                   || c == QLatin1Char('@') || c == QLatin1Char('=') || c == QLatin1Char('.');
           });
}

class CurrentLocaleScope
{
public:
    explicit CurrentLocaleScope(const std::optional<QString> &identifier) : m_saved(mirvo::Locale::current())
    {
        if (identifier)
            mirvo::Locale::setCurrent(mirvo::Locale(*identifier));
    }
    ~CurrentLocaleScope() { mirvo::Locale::setCurrent(m_saved); }

private:
    mirvo::Locale m_saved;
};

ProbeResult amountParse(const QJsonObject &request)
{
    mirvo::Error error;
    const std::optional<QString> text = probeRequiredString(request, "text", &error);
    if (!text)
        return ProbeResult::fail(error);
    return ProbeResult::ok(decimalNumberFromCurrencyString(*text).toString());
}

ProbeResult amountFormat(const QJsonObject &request)
{
    mirvo::Error error;
    const std::optional<QString> value = probeRequiredString(request, "value", &error);
    if (!value)
        return ProbeResult::fail(error);
    const std::optional<QString> locale = probeOptionalString(request, "locale", &error);
    if (error)
        return ProbeResult::fail(error);
    if (locale && !isLocaleIdentifier(*locale))
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"locale\" is not a locale identifier")));
    const mirvo::Decimal amount = mirvo::Decimal::fromString(*value);
    if (amount.isNaN())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"value\" must be decimal text")));

    const CurrentLocaleScope scope(locale);
    return ProbeResult::ok(localizedString(amount));
}

} // namespace

MIRVO_PROBE_OP("amount.parse", amountParse);
MIRVO_PROBE_OP("amount.format", amountFormat);
