/*
 * Decides whether a warning is due before a transaction is changed and supplies its texts.
 * warningDue() derives the state from the line item's reconciled state, lets ordinary transactions
 * without content through, and then asks both the editor's switch and the user default. The state
 * it returns is what messageText() and informativeText() take. Nothing is stored between calls.
 */
#include "QVTTransactionEditorWarning.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"

#include "defaults/UserDefaults.h"

// Each state has exactly one switch. Despite its name, warnBeforeEditingAll covers ordinary
// transactions only: with it off, cleared and reconciled ones still warn, and with it on, it does
// not override a cleared switch that is off.
bool QVTTransactionEditorWarning::editorWarns(QVTTransactionEditorAlertState state) const
{
    switch (state) {
    case QVTTransactionEditorAlertState::Reconciled:
        return warnBeforeEditingReconciled;
    case QVTTransactionEditorAlertState::Cleared:
        return warnBeforeEditingCleared;
    case QVTTransactionEditorAlertState::Ordinary:
        break;
    }
    return warnBeforeEditingAll;
}

std::optional<QVTTransactionEditorAlertState>
QVTTransactionEditorWarning::warningDue(const QVTLineItem *lineItem, bool editingNewTransaction,
                                        const mirvo::UserDefaults &defaults) const
{
    if (!lineItem || editingNewTransaction)
        return std::nullopt;
    const QVTTransactionEditorAlertState state = alertState(*lineItem);
    // The plain caution guards entries on record; cleared and reconciled
    // transactions keep their warnings whatever they hold.
    if (state == QVTTransactionEditorAlertState::Ordinary && !holdsEntry(*lineItem))
        return std::nullopt;
    if (!editorWarns(state) || !defaults.boolForKey(QVTTransactionEditorDefaults::warningKey(state)))
        return std::nullopt;
    return state;
}

// The account of the line item passed in does not count as content, while an account on any other
// line does. A stored transaction with only its register account and one blank split line holds no
// entry; giving that split line a category makes it one.
bool QVTTransactionEditorWarning::holdsEntry(const QVTLineItem &lineItem)
{
    const QVTTransaction *transaction = lineItem.transaction();
    // The autosave stores a new transaction at once, still empty: being in
    // the store alone does not make it an entry somebody saved.
    if (!transaction || transaction->isInserted())
        return false;
    if (!transaction->title().isEmpty() || !transaction->note().isEmpty() || transaction->checkNumber()
        || transaction->fileAttachment())
        return true;
    for (const QVTLineItem *line : transaction->orderedLineItems()) {
        if (!line->transactionAmount().isZero() || !line->memo().isEmpty() || (line != &lineItem && line->account()))
            return true;
    }
    return false;
}

// Reads this line item alone, so the same transaction can give different states when asked through
// different lines.
QVTTransactionEditorAlertState QVTTransactionEditorWarning::alertState(const QVTLineItem &lineItem)
{
    return QVTTransactionEditorDefaults::alertStateForReconciledState(lineItem.reconciledState());
}

QString QVTTransactionEditorWarning::messageText(QVTTransactionEditorAlertState state)
{
    // Ordinary leaves the switch and shares the final return, so a value outside the enumerators
    // also gets the plain text.
    switch (state) {
    case QVTTransactionEditorAlertState::Reconciled:
        return qvtLocalizedString(QStringLiteral("Edit Reconciled Transaction"));
    case QVTTransactionEditorAlertState::Cleared:
        return qvtLocalizedString(QStringLiteral("Edit Cleared Transaction"));
    case QVTTransactionEditorAlertState::Ordinary:
        break;
    }
    return qvtLocalizedString(QStringLiteral("Edit Transaction"));
}

// The English sentence is the only thing handed to the lookup, so rewording it here also changes
// what translations are found by.
QString QVTTransactionEditorWarning::informativeText(QVTTransactionEditorAlertState state)
{
    switch (state) {
    case QVTTransactionEditorAlertState::Reconciled:
        return qvtLocalizedString(QStringLiteral(
            "This transaction has been reconciled with your bank statement. Changing this transaction may cause the "
            "statement to no longer balance. Do you want to edit this transaction?"));
    case QVTTransactionEditorAlertState::Cleared:
        return qvtLocalizedString(QStringLiteral(
            "This transaction has been cleared by your bank. Changing this transaction may cause this transaction to "
            "no longer match with your bank. Do you want to edit this transaction?"));
    case QVTTransactionEditorAlertState::Ordinary:
        break;
    }
    return qvtLocalizedString(QStringLiteral("Do you want to edit this transaction?"));
}
