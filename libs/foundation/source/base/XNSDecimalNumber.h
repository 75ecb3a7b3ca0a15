#pragma once

#include "decimal/Decimal.h"

#include <QString>
#include <QVariant>

// Older amount helpers: the lenient reading of typed or imported amount
// text, and amount text in the user's locale (mirvo::Locale::current()).

// Reads amount text leniently and never fails: "$1,234.56", "1.234,56",
// "1'234.50", "1 234,56" and "-1,234" all read as expected; text that holds
// no number gives zero. A comma or a period among the last three characters
// is the decimal mark, elsewhere a grouping mark. Plain function of a
// QString for the importers (and the fuzzers).
mirvo::Decimal decimalNumberFromCurrencyString(const QString &text);

// The same reading for amounts from outside (files, servers): nullopt when
// the number the text holds is one the decimal cannot hold exactly (too
// large, more than 38 significant digits, digits below exponent -128; see
// Decimal::fromStringExactly), which a reader leaves as a missing field
// rather than store zero, a rounded amount or not-a-number. Any other text
// reads as decimalNumberFromCurrencyString reads it (zero when it holds no
// number).
std::optional<mirvo::Decimal> exactDecimalFromCurrencyString(const QString &text);

// A Decimal in the variant as it is; an invalid or null variant gives zero;
// anything else is read from its string value (not a number when that text
// holds none).
mirvo::Decimal makeDecimalFromNumber(const QVariant &number);

// The amount itself when it is not below zero, else its negation.
mirvo::Decimal absoluteValue(const mirvo::Decimal &amount);
// The amount times minus one.
mirvo::Decimal decimalNumberByReversingSign(const mirvo::Decimal &amount);

// The amount in the currency style of the user's locale, without currency
// symbol (nor the space that would set it apart) and with a leading "-" for
// negative amounts. Zero keeps its decimal separator ("0.00") except in yen.
// The formatters are made once per locale and thread.
QString localizedString(const mirvo::Decimal &amount);
// The same without grouping separators. For Indian rupees the separators are
// those of the user's first preferred language instead of the locale's.
QString localizedStringWithoutThousandsSeparator(const mirvo::Decimal &amount);

// Two decimals, "." and no grouping, as "%.2f" writes normal amounts, but
// from the exact decimal: rounded half away from zero, with no detour
// through a double. Not-a-number gives "nan".
QString stringRepresentation(const mirvo::Decimal &amount);
