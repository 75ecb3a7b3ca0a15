#pragma once

#include "decimal/Decimal.h"

#include <QString>

#include <optional>

// Sign, zero and constant helpers of amounts. Every test goes through
// qvtfCompareWithZero, where not-a-number orders before zero: a NaN amount
// tests as negative. The overloads on an optional amount stand for a message
// sent to no number: the tests answer false and the negation gives none.
// All of these may be used from any thread.

// The number that begins the text, "." as the separator whatever the
// locale ("12.5 kg" gives 12.5); nullopt for a null text or one that does
// not begin with a number.
std::optional<mirvo::Decimal> qvtfDecimalNumberWithString(const QString &text);

// The one shared decimal one.
const mirvo::Decimal &qvtfOne();

// -1, 0 or 1: the amount against zero.
int qvtfCompareWithZero(const mirvo::Decimal &amount);

bool qvtfIsPositiveNumber(const mirvo::Decimal &amount);
bool qvtfIsNegitiveNumber(const mirvo::Decimal &amount);
bool qvtfIsZero(const mirvo::Decimal &amount);
bool qvtfIsPositiveNumberOrZero(const mirvo::Decimal &amount);
bool qvtfIsNegitiveNumberOrZero(const mirvo::Decimal &amount);

bool qvtfIsPositiveNumber(const std::optional<mirvo::Decimal> &amount);
bool qvtfIsNegitiveNumber(const std::optional<mirvo::Decimal> &amount);
bool qvtfIsZero(const std::optional<mirvo::Decimal> &amount);
bool qvtfIsPositiveNumberOrZero(const std::optional<mirvo::Decimal> &amount);
bool qvtfIsNegitiveNumberOrZero(const std::optional<mirvo::Decimal> &amount);

// The amount times the shared minus one.
mirvo::Decimal qvtfDecimalNumberByNegatingNumber(const mirvo::Decimal &amount);
std::optional<mirvo::Decimal> qvtfDecimalNumberByNegatingNumber(const std::optional<mirvo::Decimal> &amount);

// The quotient in 38-digit arithmetic. A zero divisor gives zero rather
// than not-a-number, so that a per-share cost over no shares stays a number.
mirvo::Decimal qvtfDecimalNumberByDividingBy(const mirvo::Decimal &dividend, const mirvo::Decimal &divisor);
