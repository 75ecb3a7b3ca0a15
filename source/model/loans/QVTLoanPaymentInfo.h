#pragma once

#include "decimal/Decimal.h"

#include <QList>

#include <cstdint>

// One row of a payoff schedule: the payment's number (1 for the first), its
// interest and principal parts, and the balance left after it.
struct QVTLoanPaymentInfo
{
    std::uint64_t paymentNumber = 0;
    mirvo::Decimal interestPayment;
    mirvo::Decimal principlePayment;
    mirvo::Decimal remainingBalance;

    friend bool operator==(const QVTLoanPaymentInfo &, const QVTLoanPaymentInfo &) = default;
};

using QVTLoanPaymentInfos = QList<QVTLoanPaymentInfo>;
