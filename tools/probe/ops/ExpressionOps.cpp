// Operations of this area are registered here with MIRVO_PROBE_OP.
//
//   {"op":"expr.eval","text":"…","locale":"en_US","style":"decimal"}
//       what an amount field makes of the typed text: decimal text, null
//       for a text with no number (empty, blank, "[]"), or the field's error
//       (domain "NSCocoaErrorDomain", code 2048), also when part of the text
//       is left unread. "locale" defaults to the current one; "style" is
//       "none", "decimal" (default) or "currency".
#include "ProbeLocale.h"
#include "ProbeRegistry.h"

#include "base/QVTFNumberFormatter.h"
#include "decimal/Decimal.h"
#include "locale/Locale.h"

#include <algorithm>

namespace MIRVO_PROBE_FILE_ID {

using Style = mirvo::NumberFormatter::Style;

std::optional<Style> styleNamed(const QString &name)
{
    if (name == QLatin1String("none"))
        return Style::None;
    if (name == QLatin1String("decimal"))
        return Style::Decimal;
    if (name == QLatin1String("currency"))
        return Style::Currency;
    return std::nullopt;
}

ProbeResult expressionEvaluate(const QJsonObject &request)
{
    mirvo::Error error;
    const std::optional<QString> text = probeRequiredString(request, "text", &error);
    if (!text)
        return ProbeResult::fail(error);
    const std::optional<QString> locale = probeOptionalString(request, "locale", &error);
    if (error)
        return ProbeResult::fail(error);
    if (locale && !isProbeLocaleIdentifier(*locale))
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"locale\" is not a locale identifier")));
    const std::optional<QString> styleName = probeOptionalString(request, "style", &error);
    if (error)
        return ProbeResult::fail(error);
    const std::optional<Style> style = styleNamed(styleName.value_or(QStringLiteral("decimal")));
    if (!style)
        return ProbeResult::fail(probeMalformed(QStringLiteral("Unknown style \"%1\"").arg(*styleName)));

    // Made as the application makes it: in the user's locale, which the
    // formatter reads when it is made.
    const mirvo::Locale saved = mirvo::Locale::current();
    if (locale)
        mirvo::Locale::setCurrent(mirvo::Locale(*locale));
    QVTFNumberFormatter formatter;
    mirvo::Locale::setCurrent(saved);
    formatter.setGeneratesDecimalNumbers(true);
    formatter.setNumberStyle(*style);

    std::optional<mirvo::Decimal> value;
    mirvo::Error failure;
    if (!evaluateAmountExpression(formatter, *text, &value, &failure))
        return ProbeResult::fail(failure);
    if (!value)
        return ProbeResult::ok(QJsonValue::Null);
    return ProbeResult::ok(value->toString());
}

} // namespace

MIRVO_PROBE_OP("expr.eval", expressionEvaluate);
