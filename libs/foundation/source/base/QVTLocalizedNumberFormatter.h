#pragma once

#include "locale/NumberFormatter.h"

// The number formatter of amount fields and amount texts: always in the
// user's locale (mirvo::Locale::current() when it is made), with that
// locale's decimal and grouping separators, and always giving Decimals.
class QVTLocalizedNumberFormatter : public mirvo::NumberFormatter
{
public:
    QVTLocalizedNumberFormatter();

    // Localized format in the user's locale; called by the constructor.
    void setupCurrencyFormat();

    // Parsed values are Decimals whatever the flag of the base says.
    bool generatesDecimalNumbers() const { return true; }
};
