#pragma once

#include "decimal/Decimal.h"

#include <QString>

class QVTCurrency;
class QVTLoanPaymentDetailReportData;
class QVTPrimaryAccount;

// What a loan payment schedule asks about the debt it shows; each question
// passes the asking schedule.
class QVTLoanPaymentDetailReportDataSource
{
public:
    virtual ~QVTLoanPaymentDetailReportDataSource() = default;

    // The debt of that unique id in the document the schedule is shown
    // from now; none when it is gone from it.
    virtual QVTPrimaryAccount *accountForLoanPaymentDetailReport(QVTLoanPaymentDetailReportData &report,
                                                                 const QString &uniqueID) = 0;
    virtual QVTCurrency *currencyForLoanPaymentDetailReport(QVTLoanPaymentDetailReportData &report) = 0;
    // The annual rate as a fraction: 0.055 for 5.5 %.
    virtual mirvo::Decimal interestRateForLoanPaymentDetailReport(QVTLoanPaymentDetailReportData &report) = 0;
    // The debt still to pay, positive, in the account's currency.
    virtual mirvo::Decimal balanceForLoanPaymentDetailReport(QVTLoanPaymentDetailReportData &report) = 0;
    // The periodic payment in the account's currency; none lets the
    // account's calculator choose its own.
    virtual std::optional<mirvo::Decimal> paymentForLoanPaymentDetailReport(QVTLoanPaymentDetailReportData &report) = 0;
};
