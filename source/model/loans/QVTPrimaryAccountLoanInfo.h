#pragma once

#include "QVTLoanInfoProtocol.h"

#include <memory>

class QVTPrimaryAccount;
namespace mirvo {
class ManagedObject;
}

// The calculator that suits an account: revolving credit, paid monthly, for
// a credit card (whatever loan terms it may carry); the fixed-rate
// calculator of its loan terms for any other account; none without terms.
std::unique_ptr<QVTLoanInfoProtocol> qvtLoanInfo(const QVTPrimaryAccount *account);

// The fixed-rate calculator of a "LoanDetails" record: the currency given,
// the terms' payment interval and regular payment, and interest compounding
// twice a year when the terms say so, else once a payment.
std::unique_ptr<QVTLoanInfo> qvtLoanInfoForLoanDetails(const mirvo::ManagedObject &loanDetails,
                                                       const QVTCurrency *currency);
