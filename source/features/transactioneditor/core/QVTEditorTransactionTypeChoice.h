#pragma once

#include "QVTEditorFieldFixUp.h"
#include "QVTEditorPopUpContents.h"

#include "core/Error.h"

class QVTLineItem;
class QVTPrimaryAccount;
class QVTTransactionType;

struct QVTEditorTypeChoiceOptions
{
    // The user typed the check number, which keeps it.
    bool editedTransactionNumber = false;
    // The document's account of the line item the copy was made from. Its
    // register is loaded and holds unsaved numbers too, so it numbers a new
    // check faster and better than the copy's; null, or another account:
    // the copy's account numbers it.
    QVTPrimaryAccount *numberingAccount = nullptr;
};

// What choosing a type did to the check number, for the number field's
// colour: filled in (autofill colour, the number counts as edited),
// cleared (plain control colour) or left.
enum class QVTEditorNumberFieldChange { Unchanged, Filled, Cleared };

struct QVTEditorTransactionTypeChange
{
    QVTEditorNumberFieldChange numberField = QVTEditorNumberFieldChange::Unchanged;
    // The flag after the change: set when the number was filled in.
    bool editedTransactionNumber = false;
    bool negatedAmount = false;
    bool negatedShares = false;
    QVTEditorFieldFixUpResult fixUp;
};

namespace QVTEditorTransactionTypeChoice {

// Whether the transaction's type may be changed from this line item: its
// type is one of the account's valid types (or it has none), and for a type
// that requires a security the line item is the one that may vary the
// security amount. A transfer seen from its other side may not.
bool transactionTypeMayBeChanged(const QVTLineItem &lineItem);

// The type pop-up: every valid type of the account with a name, the
// current one selected, when the type may be changed; otherwise only the
// current type, disabled, with a tool tip saying where to change it.
QVTEditorPopUpContents transactionTypePopUpContents(const QVTLineItem &lineItem);

// Gives the transaction of the line item being edited the chosen type (a
// type of any package of the document; its counterpart is used): fills or
// clears the check number, moves the amount and the shares to the other
// column when only the other one is open, then clears what the new type
// does not allow. A type the pop-up would not offer is refused with an
// error and changes nothing.
bool applyTransactionType(QVTLineItem &editorItem, QVTTransactionType *chosenType,
                          const QVTEditorTypeChoiceOptions &options, QVTEditorTransactionTypeChange *change,
                          mirvo::Error *error);

} // namespace QVTEditorTransactionTypeChoice
