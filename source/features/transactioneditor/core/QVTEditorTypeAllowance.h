#pragma once

class QVTLineItem;
class QVTTransactionType;

// Which directions a transaction type lets the register line take, given
// the line item's security distribution (1 cash, 2 transfer, 3 reinvest).
// Without a type nothing is allowed.
struct QVTEditorTypeAllowance
{
    bool amountCredit = false;
    bool amountDebit = false;
    // A reinvesting type takes shares in only when it reinvests.
    bool sharesIn = false;
    bool sharesOut = false;
    // A transferring type keeps split lines only when it transfers.
    bool keepsSplitLines = true;

    static QVTEditorTypeAllowance forType(const QVTTransactionType *type, int securityDistribution);
    // The type of the line item's transaction and the line item's distribution.
    static QVTEditorTypeAllowance forLineItem(const QVTLineItem &lineItem);
};
