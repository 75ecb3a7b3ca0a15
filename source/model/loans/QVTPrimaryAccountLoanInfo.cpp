/*
 * Picks a payment calculator for an account and fills it from stored loan terms. The account type
 * decides first; the terms are looked up only when the account is not a credit card.
 */
#include "QVTPrimaryAccountLoanInfo.h"

#include "QVTLoanArithmetic.h"
#include "QVTLoanDetails.h"
#include "QVTLoanInfo.h"
#include "QVTRevolvingCreditInfo.h"

#include "predicate/Predicate.h"
#include "primary/QVTPrimaryAccount.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"

using mirvo::Decimal;

namespace {

constexpr qint32 kCreditCardAccountType = 2;

} // namespace

std::unique_ptr<QVTLoanInfo> qvtLoanInfoForLoanDetails(const mirvo::ManagedObject &loanDetails,
                                                       const QVTCurrency *currency)
{
    // Terms without a stored interval read as 0, so they are treated as monthly.
    const int interval = int(loanDetails.integerValue(QStringLiteral("paymentInterval")).value_or(0));
    auto info = std::make_unique<QVTLoanInfo>(currency, interval);
    info->setMinPaymentAmount(loanDetails.decimalValue(QStringLiteral("minimumPayment")));
    const bool semiAnnually = loanDetails.boolValue(QStringLiteral("compoundSemiAnnually")).value_or(false);
    // A monthly loan gets 2 compounding periods here when the flag is set, and 12 when it is unset
    // or missing.
    info->setCompoundingPeriodsPerYear(semiAnnually ? Decimal(2) : qvtLoanPaymentsPerYear(interval));
    return info;
}

std::unique_ptr<QVTLoanInfoProtocol> qvtLoanInfo(const QVTPrimaryAccount *account)
{
    if (!account)
        return nullptr;
    // Tested before the terms lookup, so a card that has loan terms still gets the revolving
    // calculator.
    if (account->accountType() == kCreditCardAccountType)
        return std::make_unique<QVTRevolvingCreditInfo>(account->currency(), 0);
    const QVTLoanDetails *terms = QVTLoanDetails::loanForAccount(account);
    if (!terms)
        return nullptr;
    return qvtLoanInfoForLoanDetails(*terms, account->currency());
}
