#include "QVTTransactionEditorWarning.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTLineItem.h"

#include "defaults/UserDefaults.h"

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
    if (!editorWarns(state) || !defaults.boolForKey(QVTTransactionEditorDefaults::warningKey(state)))
        return std::nullopt;
    return state;
}

QVTTransactionEditorAlertState QVTTransactionEditorWarning::alertState(const QVTLineItem &lineItem)
{
    return QVTTransactionEditorDefaults::alertStateForReconciledState(lineItem.reconciledState());
}

QString QVTTransactionEditorWarning::messageText(QVTTransactionEditorAlertState state)
{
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
