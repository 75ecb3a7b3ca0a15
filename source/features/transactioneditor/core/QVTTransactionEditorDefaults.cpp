/*
 * Turns a line item's reconciled state into a kind of warning, and that kind into the user default
 * key that governs it. Both steps have a fallback, so an unlisted state ends at the edit-all key.
 */
#include "QVTTransactionEditorDefaults.h"

namespace QVTTransactionEditorDefaults {

QVTTransactionEditorAlertState alertStateForReconciledState(int reconciledState)
{
    // The enum's own numbers run the other way: state 2 becomes Reconciled, whose value is 1, so a
    // plain cast would swap the two kinds.
    switch (reconciledState) {
    case 2:
        return QVTTransactionEditorAlertState::Reconciled;
    case 1:
        return QVTTransactionEditorAlertState::Cleared;
    default:
        return QVTTransactionEditorAlertState::Ordinary;
    }
}

QString warningKey(QVTTransactionEditorAlertState state)
{
    switch (state) {
    case QVTTransactionEditorAlertState::Reconciled:
        return QString::fromLatin1(kTransactionEditorWarnEditingReconciledKey);
    case QVTTransactionEditorAlertState::Cleared:
        return QString::fromLatin1(kTransactionEditorWarnEditingClearedKey);
    case QVTTransactionEditorAlertState::Ordinary:
        break;
    }
    return QString::fromLatin1(kTransactionEditorWarnEditingAllKey);
}

} // namespace QVTTransactionEditorDefaults
