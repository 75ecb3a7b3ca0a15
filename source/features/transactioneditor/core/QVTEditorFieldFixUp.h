#pragma once

class QVTLineItem;

// What clearing the values a transaction type does not allow changed.
struct QVTEditorFieldFixUpResult
{
    bool clearedAccountAmount = false;
    bool clearedSecurityValues = false;
    bool deletedSplitLines = false;

    bool changedAnything() const { return clearedAccountAmount || clearedSecurityValues || deletedSplitLines; }
};

namespace QVTEditorFieldFixUp {

// Clears, on the line item being edited, what its transaction's type does
// not allow: the account amount when neither direction is open (and the
// amount is the user's to vary), shares, price and commission likewise,
// and every split line of a transferring type that does not transfer (the
// transaction then balances itself). A transaction without a type is left
// alone: there is no rule to apply.
QVTEditorFieldFixUpResult fixUpFields(QVTLineItem &editorItem);

} // namespace QVTEditorFieldFixUp
