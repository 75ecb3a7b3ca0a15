/*
 * Sets locale, localized format and Decimal output on the base formatter during construction.
 */
#include "base/QVTLocalizedNumberFormatter.h"

QVTLocalizedNumberFormatter::QVTLocalizedNumberFormatter()
{
    setupCurrencyFormat();
}

void QVTLocalizedNumberFormatter::setupCurrencyFormat()
{
    setLocale(mirvo::Locale::current());
    setLocalizesFormat(true);
    setGeneratesDecimalNumbers(true);
}
