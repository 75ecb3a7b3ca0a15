#include "QVTLoanArithmetic.h"

#include "locale/TranslationKeys.h"

#include <QCoreApplication>

#include <cmath>

using mirvo::Decimal;

namespace {

struct LoanIntervalRow
{
    int paymentsPerYear;
    const char *name;
};

constexpr LoanIntervalRow kLoanIntervals[] = {
    {12, "month"}, {24, "2x month"}, {26, "2 weeks"}, {4, "quarter"}, {1, "year"}, {52, "week"},
};

bool isKnownLoanInterval(int type)
{
    return type >= 0 && type < int(std::size(kLoanIntervals));
}

// Decimal digits of the value's mantissa.
int loanMantissaDigits(const Decimal &value)
{
    int digits = 0;
    for (Decimal::Mantissa m = value.mantissa(); m != 0; m /= 10)
        ++digits;
    return digits;
}

Decimal roundedToSignificantDigits(const Decimal &value, int digits)
{
    if (value.isNaN() || value.isZero())
        return value;
    // value = m × 10^e with d digits in m: its leading digit has weight 10^(d-1+e).
    const int scale = digits - (loanMantissaDigits(value) + value.exponent());
    return value.rounded(scale, mirvo::RoundingMode::Plain);
}

} // namespace

Decimal qvtLoanPaymentsPerYear(int paymentIntervalType)
{
    return Decimal(isKnownLoanInterval(paymentIntervalType) ? kLoanIntervals[paymentIntervalType].paymentsPerYear
                                                            : 12);
}

QString qvtLoanPaymentIntervalName(int paymentIntervalType)
{
    if (!isKnownLoanInterval(paymentIntervalType))
        return {};
    // A table of their own: "month" here is how often ("monatlich"), where
    // the common table's "month" is the unit ("pro Monat").
    const char *name = kLoanIntervals[paymentIntervalType].name;
    return mirvo::translatedText("LoanPaymentIntervals", name);
}

Decimal qvtDecimalRoot(const Decimal &value, unsigned n)
{
    if (n == 0 || value.isNaN() || value.isNegative())
        return Decimal::notANumber();
    if (value.isZero() || n == 1)
        return value;

    // A double gives the first sixteen digits; each Newton step
    // x ← ((n−1)·x + v / x^(n−1)) / n about doubles them.
    Decimal x = Decimal::fromDouble(std::pow(value.toDouble(), 1.0 / double(n)));
    if (x.isNaN() || x.isZero())
        x = Decimal(1);
    const Decimal count(static_cast<std::int64_t>(n));
    const Decimal countLessOne(static_cast<std::int64_t>(n - 1));
    for (int step = 0; step < 16; ++step) {
        const Decimal next = (countLessOne * x + value / x.power(n - 1)) / count;
        if (next.isNaN())
            return next;
        const bool settled = roundedToSignificantDigits(next, 36) == roundedToSignificantDigits(x, 36);
        x = next;
        if (settled)
            break;
    }
    // The last digits carry the rounding of 38-digit arithmetic; dropping
    // them makes exact roots exact.
    return roundedToSignificantDigits(x, 34);
}

std::optional<Decimal> qvtLoanRateAsFraction(const std::optional<Decimal> &rate)
{
    if (!rate || rate->isNaN())
        return rate;
    Decimal fraction = *rate;
    if (fraction == Decimal(1))
        return Decimal::fromParts(1, -2, false);
    const Decimal hundred(100);
    while (fraction > Decimal(1))
        fraction = fraction / hundred;
    return fraction;
}

QString qvtLoanPlainAmountText(const Decimal &amount)
{
    const Decimal cents = amount.rounded(2, mirvo::RoundingMode::Plain);
    QString text = cents.toString();
    if (cents.isNaN())
        return text;
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return text + QStringLiteral(".00");
    return text.leftJustified(point + 3, QLatin1Char('0'));
}
