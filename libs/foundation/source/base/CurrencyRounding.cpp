/*
 * Scales the value to whole steps, rounds to an integer, scales back.
 */
#include "base/CurrencyRounding.h"

#include <cmath>

double qvtfRoundCurrencyValue(const mirvo::Locale &locale, double value)
{
    const double steps = locale.currencyCode() == QLatin1String("CHF") ? 20.0 : 100.0;
    return std::rint(value * steps) / steps;
}
