#pragma once

#include "decimal/Decimal.h"

class QVTCurrency;
class QVTLoanPaymentDetailReportData;

// What a loan payment schedule asks about the debt it shows; each question
// passes the asking schedule.
class QVTLoanPaymentDetailReportDataSource
{
public:
    virtual ~QVTLoanPaymentDetailReportDataSource() = default;

    virtual QVTCurrency *currencyForLoanPaymentDetailReport(QVTLoanPaymentDetailReportData &report) = 0;
    // The annual rate as a fraction: 0.055 for 5.5 %.
    virtual mirvo::Decimal interestRateForLoanPaymentDetailReport(QVTLoanPaymentDetailReportData &report) = 0;
    // The debt still to pay, positive, in the account's currency.
    virtual mirvo::Decimal balanceForLoanPaymentDetailReport(QVTLoanPaymentDetailReportData &report) = 0;
    // The periodic payment in the account's currency; none lets the
    // account's calculator choose its own.
    virtual std::optional<mirvo::Decimal> paymentForLoanPaymentDetailReport(QVTLoanPaymentDetailReportData &report) = 0;
};
