/*
 * Combines a transaction type's own flags with the line item's distribution into a set of
 * allowances; forLineItem only fetches the two inputs, and forType holds the rules.
 */
#include "QVTEditorTypeAllowance.h"

#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

namespace {
constexpr int kTransferDistribution = 2;
constexpr int kReinvestDistribution = 3;
} // namespace

QVTEditorTypeAllowance QVTEditorTypeAllowance::forType(const QVTTransactionType *type, int securityDistribution)
{
    QVTEditorTypeAllowance allowance;
    // The defaults returned here close each direction but still keep the split lines.
    if (!type)
        return allowance;
    allowance.amountCredit = type->accountCredit();
    allowance.amountDebit = type->accountDebit();
    // For a reinvesting type that credits shares, distribution 1 gives false and 3 gives true. A
    // type that cannot reinvest ignores the distribution here.
    allowance.sharesIn = type->sharesCredit()
        && (!type->canReinvestSecurityValue() || securityDistribution == kReinvestDistribution);
    allowance.sharesOut = type->sharesDebit();
    allowance.keepsSplitLines = !type->canTransferSecurityValue() || securityDistribution == kTransferDistribution;
    return allowance;
}

QVTEditorTypeAllowance QVTEditorTypeAllowance::forLineItem(const QVTLineItem &lineItem)
{
    const QVTTransaction *transaction = lineItem.transaction();
    return forType(transaction ? transaction->transactionType() : nullptr, lineItem.securityDistribution());
}
