#pragma once

#include "decimal/Decimal.h"

#include <QString>

#include <optional>

// Loan payment intervals as loans store them (`paymentInterval`):
// 0 month, 1 twice a month, 2 two weeks, 3 quarter, 4 year, 5 week.
// Any other value counts twelve payments a year and has no name.
mirvo::Decimal qvtLoanPaymentsPerYear(int paymentIntervalType);
// The interval's localized name ("month", "2x month", ...), empty when it has none.
QString qvtLoanPaymentIntervalName(int paymentIntervalType);

// The n-th root of a positive value, to 34 significant digits, by Newton's
// iteration in decimal arithmetic: a root that has at most 34 digits comes
// out exactly (the monthly root of 1.005^12 is 1.005). Zero gives zero;
// a negative value, not-a-number or n == 0 give not-a-number.
mirvo::Decimal qvtDecimalRoot(const mirvo::Decimal &value, unsigned n);

// A yearly rate as a fraction. Loans may hold a percentage (6 for 6 %):
// exactly 1 is one per cent, and anything larger is divided by 100 while it
// stays above 1. A rate of 1 (100 % a year) is never meant.
std::optional<mirvo::Decimal> qvtLoanRateAsFraction(const std::optional<mirvo::Decimal> &rate);

// An amount rounded to cents as text with both decimals ("10.00"), for
// texts that have no currency to format them.
QString qvtLoanPlainAmountText(const mirvo::Decimal &amount);
