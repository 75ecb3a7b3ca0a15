/*
 * Shows, sets and toggles a line item's reconciled state. A toggle reads the state from the
 * editing copy if there is one, picks the new state and hands it to setReconciledState, which
 * writes the original and the copy through the same helper. The two can live in different managed
 * object contexts, so the host's statement is translated for each of them before it is stored. A
 * reconciled item ends in an alert, without any write.
 */
#include "QVTEditorClearedState.h"

#include "QVTEditorFieldErrors.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTStatement.h"

namespace {

// Gives the statement as the line item's own context knows it: unchanged when the contexts agree,
// otherwise looked up through the item's package. Null comes back for no statement, no package, or
// a lookup that yields no QVTStatement.
QVTStatement *statementCounterpart(QVTStatement *statement, const QVTLineItem &lineItem)
{
    if (!statement || statement->managedObjectContext() == lineItem.managedObjectContext())
        return statement;
    QVTAccountsPackage *package = lineItem.accountsPackage();
    return package ? dynamic_cast<QVTStatement *>(package->objectForForeignObject(statement)) : nullptr;
}

void writeState(QVTLineItem &lineItem, int reconciledState, QVTStatement *statement)
{
    // The cleared value is written as true or as no value, never as false: state 0 gives no
    // statement and nullopt, 1 gives no statement and true, 2 gives the passed statement and true.
    lineItem.setStatement(reconciledState == QVTReconciledStateReconciled ? statement : nullptr);
    lineItem.setCleared(reconciledState == QVTReconciledStateNotCleared ? std::nullopt : std::optional<bool>(true));
}

} // namespace

namespace QVTEditorClearedState {

QString clearedImageName(int reconciledState)
{
    switch (reconciledState) {
    case QVTReconciledStateCleared:
        return QStringLiteral("line_item_cleared.png");
    case QVTReconciledStateReconciled:
        return QStringLiteral("line_item_reconciled.png");
    default:
        return QStringLiteral("line_item_uncleared.png");
    }
}

QVTEditorReconciledAlert reconciledAlert(const QVTLineItem &originalItem, const QVTStatement *hostStatement,
                                         const mirvo::Calendar &calendar)
{
    QVTEditorReconciledAlert alert;
    alert.messageText = qvtLocalizedString(QStringLiteral("This transaction is currently reconciled."));
    alert.buttonTitle = qvtLocalizedString(QStringLiteral("OK"));
    // The document's line item, not the copy: only it can be the very
    // statement the host reconciles.
    const QVTStatement *statement = originalItem.statement();
    // The comparison is by pointer, so hostStatement has to come from the same context as
    // originalItem to select the checkbox text.
    if (statement && statement == hostStatement) {
        alert.informativeText = qvtLocalizedString(
            QStringLiteral("Unlock the selected statement (if necessary) and use the checkbox in the column to the left "
                           "to unreconcile this transaction."));
    } else {
        const QString text = qvtLocalizedString(
            QStringLiteral("You can remove this transaction from the statement %@ by switching to the statement view."));
        // The marker is %@, which QString::arg does not know, so replace() fills it in. It works
        // on a copy because replace() modifies its string. Without a statement the marker becomes
        // empty text.
        alert.informativeText = QString(text).replace(QStringLiteral("%@"),
                                                      statement ? statement->displayTitle(calendar) : QString());
    }
    return alert;
}

bool setReconciledState(QVTLineItem &originalItem, QVTLineItem *editingCopy, int reconciledState,
                        QVTStatement *hostStatement, mirvo::Error *error)
{
    // The test relies on the three states being contiguous, 0 to 2, and comes before the first
    // write so that a refusal leaves both items untouched.
    if (reconciledState < QVTReconciledStateNotCleared || reconciledState > QVTReconciledStateReconciled) {
        mirvo::setError(error, qvtMakeEditorFieldError(QVTEditorFieldErrorReconciledStateUnknown));
        return false;
    }
    writeState(originalItem, reconciledState, statementCounterpart(hostStatement, originalItem));
    // The caller may pass the original as its own copy, and then the first write is enough. A
    // separate copy needs its own statement lookup, since its context can differ.
    if (editingCopy && editingCopy != &originalItem)
        writeState(*editingCopy, reconciledState, statementCounterpart(hostStatement, *editingCopy));
    return true;
}

QVTEditorClearedToggle toggleReconciledState(QVTLineItem &originalItem, QVTLineItem *editingCopy,
                                             QVTStatement *hostStatement, const mirvo::Calendar &calendar)
{
    const QVTLineItem &shown = editingCopy ? *editingCopy : originalItem;
    QVTEditorClearedToggle toggle;
    // Holds the state before the click at first. The cases below replace it with the new state,
    // except for a reconciled item, which returns with 2 and changed still false.
    toggle.reconciledState = shown.reconciledState();
    switch (toggle.reconciledState) {
    case QVTReconciledStateReconciled:
        toggle.alert = reconciledAlert(originalItem, hostStatement, calendar);
        return toggle;
    case QVTReconciledStateCleared:
        toggle.reconciledState = QVTReconciledStateNotCleared;
        break;
    default:
        toggle.reconciledState = QVTReconciledStateCleared;
        break;
    }
    // The new state is 0 or 1 here, so the range check cannot refuse it and no error has to be
    // collected.
    toggle.changed = setReconciledState(originalItem, editingCopy, toggle.reconciledState, hostStatement, nullptr);
    return toggle;
}

} // namespace QVTEditorClearedState
