/*
 * Clears from a line item the values its type allowance rules out and reports which groups were
 * cleared. The allowance is read once, before any change, and then drives three separate steps for
 * amount, security values and split lines.
 */
#include "QVTEditorFieldFixUp.h"

#include "QVTEditorTypeAllowance.h"

#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"

namespace QVTEditorFieldFixUp {

QVTEditorFieldFixUpResult fixUpFields(QVTLineItem &editorItem)
{
    QVTEditorFieldFixUpResult result;
    QVTTransaction *transaction = editorItem.transaction();
    if (!transaction || !transaction->transactionType())
        return result;
    const QVTEditorTypeAllowance allowance = QVTEditorTypeAllowance::forLineItem(editorItem);

    // One open direction is enough to keep the amount. The flag records that the clearing ran,
    // also when the amount was already empty.
    if (!allowance.amountCredit && !allowance.amountDebit && editorItem.canVaryAccountAmount()) {
        editorItem.setAccountAmount(std::nullopt);
        result.clearedAccountAmount = true;
    }
    if (!allowance.sharesIn && !allowance.sharesOut && editorItem.canVarySecurityAmount()) {
        editorItem.setSecurityShares(std::nullopt);
        editorItem.setSecurityPricePerShare(std::nullopt);
        editorItem.setSecurityCommission(std::nullopt);
        result.clearedSecurityValues = true;
    }
    if (!allowance.keepsSplitLines) {
        // The list is a local copy, so deleting lines does not disturb the loop. If it is empty,
        // no edit bracket is opened and no deletion is reported.
        const QList<QVTLineItem *> splitLines = editorItem.orderedSiblingLineItems();
        if (!splitLines.isEmpty()) {
            // One bracket, so the transaction balances once, after the last.
            transaction->beginEditing();
            for (QVTLineItem *splitLine : splitLines)
                transaction->deleteLineItem(splitLine);
            transaction->endEditingWithFixupLineItem(nullptr);
            result.deletedSplitLines = true;
        }
    }
    return result;
}

} // namespace QVTEditorFieldFixUp
