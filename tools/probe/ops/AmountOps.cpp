// Operations of this area are registered here with MIRVO_PROBE_OP.
//
//   {"op":"amount.parse","text":"…"}
//       the lenient reading of amount text, as decimal text ("1234.56")
//   {"op":"amount.format","value":"…","locale":"en_US"}
//       the amount text of a decimal in that locale (the current one when
//       "locale" is absent); the locale is the user's for this call only
#include "ProbeLocale.h"
#include "ProbeRegistry.h"

#include "base/XNSDecimalNumber.h"
#include "decimal/Decimal.h"
#include "locale/Locale.h"

#include <algorithm>

namespace MIRVO_PROBE_FILE_ID {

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
    if (locale && !isProbeLocaleIdentifier(*locale))
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"locale\" is not a locale identifier")));
    const mirvo::Decimal amount = mirvo::Decimal::fromString(*value);
    if (amount.isNaN())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"value\" must be decimal text")));

    const ProbeLocaleScope scope(locale);
    return ProbeResult::ok(localizedString(amount));
}

} // namespace

MIRVO_PROBE_OP("amount.parse", amountParse);
MIRVO_PROBE_OP("amount.format", amountFormat);
