/*
 * Answers sign and zero questions about decimal amounts and computes negated amounts and
 * quotients. The tests on a plain amount share one comparison, so a change there shifts all their
 * answers together, while the optional overloads check for a value and then hand over to the plain
 * ones. The constants are function-local statics returned by reference, so no call after the first
 * builds them again.
 */
#include "base/QVTFNSDecimalNumber_Utils.h"

using mirvo::Decimal;

namespace {

// Made once; function-local statics are initialised thread-safely.
const Decimal &minusOne()
{
    static const Decimal value = Decimal::fromString(u"-1");
    return value;
}

} // namespace

std::optional<Decimal> qvtfDecimalNumberWithString(const QString &text)
{
    if (text.isNull())
        return std::nullopt;
    const Decimal number = Decimal::fromLeadingNumber(text);
    // NaN stops here because, let through, it would pass the negative test as if it were a real
    // amount.
    if (number.isNaN())
        return std::nullopt;
    return number;
}

const Decimal &qvtfOne()
{
    static const Decimal value = Decimal::fromParts(1, 0, false);
    return value;
}

int qvtfCompareWithZero(const Decimal &amount)
{
    return amount.compare(Decimal());
}

bool qvtfIsPositiveNumber(const Decimal &amount)
{
    return qvtfCompareWithZero(amount) > 0;
}

bool qvtfIsNegitiveNumber(const Decimal &amount)
{
    return qvtfCompareWithZero(amount) < 0;
}

bool qvtfIsZero(const Decimal &amount)
{
    return qvtfCompareWithZero(amount) == 0;
}

bool qvtfIsPositiveNumberOrZero(const Decimal &amount)
{
    return qvtfCompareWithZero(amount) >= 0;
}

bool qvtfIsNegitiveNumberOrZero(const Decimal &amount)
{
    return qvtfCompareWithZero(amount) <= 0;
}

bool qvtfIsPositiveNumber(const std::optional<Decimal> &amount)
{
    // The check must come first, since dereferencing an empty optional is undefined. *amount is a
    // Decimal, so the inner call picks the plain overload and does not recurse.
    return amount && qvtfIsPositiveNumber(*amount);
}

bool qvtfIsNegitiveNumber(const std::optional<Decimal> &amount)
{
    return amount && qvtfIsNegitiveNumber(*amount);
}

// With no amount all five tests are false, so "not zero" does not mean that there is a number.
bool qvtfIsZero(const std::optional<Decimal> &amount)
{
    return amount && qvtfIsZero(*amount);
}

bool qvtfIsPositiveNumberOrZero(const std::optional<Decimal> &amount)
{
    return amount && qvtfIsPositiveNumberOrZero(*amount);
}

bool qvtfIsNegitiveNumberOrZero(const std::optional<Decimal> &amount)
{
    return amount && qvtfIsNegitiveNumberOrZero(*amount);
}

Decimal qvtfDecimalNumberByNegatingNumber(const Decimal &amount)
{
    return amount.multiply(minusOne());
}

std::optional<Decimal> qvtfDecimalNumberByNegatingNumber(const std::optional<Decimal> &amount)
{
    if (!amount)
        return std::nullopt;
    return qvtfDecimalNumberByNegatingNumber(*amount);
}

Decimal qvtfDecimalNumberByDividingBy(const Decimal &dividend, const Decimal &divisor)
{
    // 10 over 0 gives 0, the same as 0 over 10; a caller that must tell them apart has to check
    // the divisor itself.
    if (divisor.isZero())
        return Decimal();
    return dividend.divide(divisor);
}
