// Operations of this area are registered here with MIRVO_PROBE_OP.
//
//   {"op":"decimal","fn":"add|sub|mul|div|pow|compare|round|parse",
//    "a":"…","b":"…","scale":2,"mode":"plain|down|up|bankers"}
//
// Results are decimal texts (compare answers -1, 0 or 1). The behaviour
// raises on overflow, underflow and division by zero and ignores loss of
// precision; a raised condition answers an error in the decimal domain whose
// code is the DecimalStatus value.
#include "ProbeRegistry.h"

#include "decimal/Decimal.h"

#include <limits>

namespace MIRVO_PROBE_FILE_ID {

using mirvo::Decimal;
using mirvo::DecimalBehavior;
using mirvo::DecimalStatus;
using mirvo::RoundingMode;

std::optional<RoundingMode> roundingModeNamed(const QString &name)
{
    // Names are matched exactly and with case, so "Plain" is not accepted. The empty result lets
    // the caller tell an unknown mode from an omitted one.
    if (name == QLatin1String("plain"))
        return RoundingMode::Plain;
    if (name == QLatin1String("down"))
        return RoundingMode::Down;
    if (name == QLatin1String("up"))
        return RoundingMode::Up;
    if (name == QLatin1String("bankers"))
        return RoundingMode::Bankers;
    return std::nullopt;
}

// A power's exponent: digits only, within unsigned range.
std::optional<unsigned> powerExponent(const QString &text)
{
    // Ten digits are enough for the largest 32-bit value, 4294967295, and ten nines still fit in
    // 64 bits, so the sum below cannot overflow before it is range checked. Leading zeros count
    // towards the limit.
    if (text.isEmpty() || text.size() > 10)
        return std::nullopt;
    unsigned long long value = 0;
    for (const QChar c : text) {
        // Comparing with '0' and '9' turns away signs, spaces, decimal points and the digits of
        // other scripts, which QChar::isDigit would let through.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + unsigned(c.unicode() - '0');
    }
    // Catches ten-digit texts that are too large: with a 32-bit unsigned, 4294967296 passes the
    // length test and is refused here.
    if (value > std::numeric_limits<unsigned>::max())
        return std::nullopt;
    return unsigned(value);
}

ProbeResult decimalFailure(DecimalStatus status)
{
    return ProbeResult::fail(mirvo::Error(QString::fromLatin1(mirvo::kDecimalErrorDomain), int(status),
                                          mirvo::decimalStatusDescription(status)));
}

ProbeResult answerDecimal(const Decimal &value, DecimalStatus status)
{
    // The status is looked at before the value, so a result computed under a raised condition is
    // dropped and not shown.
    if (status != DecimalStatus::Ok)
        return decimalFailure(status);
    return ProbeResult::ok(value.toString());
}

ProbeResult decimalOperation(const QJsonObject &request)
{
    mirvo::Error error;
    const std::optional<QString> fn = probeRequiredString(request, "fn", &error);
    if (!fn)
        return ProbeResult::fail(error);
    static const QStringList functions = {QStringLiteral("add"),  QStringLiteral("sub"),     QStringLiteral("mul"),
                                          QStringLiteral("div"),  QStringLiteral("pow"),     QStringLiteral("compare"),
                                          QStringLiteral("round"), QStringLiteral("parse")};
    // The name is checked before the operands, so an unknown fn is reported even when "a" is
    // missing too. It also lets the last else at the end of this function stand for "div" alone.
    if (!functions.contains(*fn))
        return ProbeResult::fail(probeMalformed(QStringLiteral("Unknown decimal fn \"%1\"").arg(*fn)));
    const std::optional<QString> a = probeRequiredString(request, "a", &error);
    if (!a)
        return ProbeResult::fail(error);
    const std::optional<int> scale = probeOptionalInt(request, "scale", &error);
    // An empty scale may mean absent or malformed, so the error is tested and not the optional.
    // The mode below is handled the same way.
    if (error)
        return ProbeResult::fail(error);
    const std::optional<QString> modeName = probeOptionalString(request, "mode", &error);
    if (error)
        return ProbeResult::fail(error);

    RoundingMode mode = RoundingMode::Plain;
    if (modeName) {
        const std::optional<RoundingMode> named = roundingModeNamed(*modeName);
        if (!named)
            return ProbeResult::fail(probeMalformed(QStringLiteral("Unknown rounding mode \"%1\"").arg(*modeName)));
        mode = *named;
    }
    // Without a scale, kNoScale is passed, and the mode goes along in either case.
    const DecimalBehavior behavior = DecimalBehavior::rounding(scale.value_or(DecimalBehavior::kNoScale), mode);
    const Decimal left = Decimal::fromString(*a);
    DecimalStatus status = DecimalStatus::Ok;

    // Both names take the same path, so "parse" honours scale and mode as well. They return before
    // "b" is read, which is why a request for them can leave it out.
    if (*fn == QLatin1String("round") || *fn == QLatin1String("parse")) {
        const Decimal result = left.rounded(behavior, &status);
        return answerDecimal(result, status);
    }

    const std::optional<QString> b = probeRequiredString(request, "b", &error);
    if (!b)
        return ProbeResult::fail(error);

    // The exponent is read as a whole number and not as a Decimal, so "2.0" and "-1" are refused
    // as malformed before any arithmetic.
    if (*fn == QLatin1String("pow")) {
        const std::optional<unsigned> exponent = powerExponent(*b);
        if (!exponent)
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"b\" must be a non-negative integer")));
        const Decimal result = left.power(*exponent, behavior, &status);
        return answerDecimal(result, status);
    }

    const Decimal right = Decimal::fromString(*b);
    if (*fn == QLatin1String("compare")) {
        // A scale applies to both operands before they are compared.
        DecimalStatus rightStatus = DecimalStatus::Ok;
        // Each side has its own status, so rounding the right operand cannot overwrite a failure
        // of the left, which is reported first. With scale 1 and plain rounding, 1.24 and 1.21
        // both become 1.2 and compare as 0.
        const Decimal x = left.rounded(behavior, &status);
        const Decimal y = right.rounded(behavior, &rightStatus);
        if (status != DecimalStatus::Ok)
            return decimalFailure(status);
        if (rightStatus != DecimalStatus::Ok)
            return decimalFailure(rightStatus);
        return ProbeResult::ok(x.compare(y));
    }

    // The behaviour is passed into the operation itself, so rounding and the raising of conditions
    // happen there, and the one status covers both.
    Decimal result;
    if (*fn == QLatin1String("add"))
        result = left.add(right, behavior, &status);
    else if (*fn == QLatin1String("sub"))
        result = left.subtract(right, behavior, &status);
    else if (*fn == QLatin1String("mul"))
        result = left.multiply(right, behavior, &status);
    else
        result = left.divide(right, behavior, &status);
    return answerDecimal(result, status);
}

} // namespace

MIRVO_PROBE_OP("decimal", decimalOperation);
