#pragma once

// Rounding a floating-point value to the steps of a locale's currency, for
// estimates and display only: amounts themselves are Decimals.

#include "locale/Locale.h"

// Steps of 0.05 when the locale's currency is "CHF", else 0.01; ties go to
// the even step (rint under the default rounding mode): 1.125 in CHF gives
// 1.1, 0.125 elsewhere gives 0.12.
double qvtfRoundCurrencyValue(const mirvo::Locale &locale, double value);
