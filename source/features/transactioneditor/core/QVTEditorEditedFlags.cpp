/*
 * Raises the flag that belongs to the control where typing begins and tells the caller whether
 * there was one. Flags are never lowered here, and editedTransactionType is left to others.
 */
#include "QVTEditorEditedFlags.h"

bool QVTEditorEditedFlags::beginTyping(QVTEditorControl control)
{
    switch (control) {
    case QVTEditorControl::PayeeField:
        editedPayee = true;
        return true;
    case QVTEditorControl::CategoryField:
        editedCategory = true;
        return true;
    case QVTEditorControl::TransactionNumberField:
        editedTransactionNumber = true;
        return true;
    case QVTEditorControl::TransactionAmountField:
    case QVTEditorControl::CreditField:
    case QVTEditorControl::DebitField:
        editedAmount = true;
        return true;
    case QVTEditorControl::DetailsTable:
        editedDetails = true;
        return true;
    case QVTEditorControl::DateField:
    case QVTEditorControl::SecuritySymbolField:
    case QVTEditorControl::Other:
        // Naming these controls instead of using a default lets compilers warn when a new
        // enumerator is not handled.
        break;
    }
    return false;
}
