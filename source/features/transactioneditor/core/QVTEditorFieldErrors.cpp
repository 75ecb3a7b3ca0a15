/*
 * Turns a refusal code into an error of the editor's own domain with a localized sentence. The
 * code is passed on unchanged, so callers can tell refusals apart without comparing texts.
 */
#include "QVTEditorFieldErrors.h"

#include "primary/QVTAccountModelErrors.h"

mirvo::Error qvtMakeEditorFieldError(QVTEditorFieldErrorCode code)
{
    // Remains in use for a value outside the enumerators, since the switch has no default case.
    const char *text = "The editor cannot take this value.";
    switch (code) {
    case QVTEditorFieldErrorTypeNotChangeable:
        text = "The type for this transaction can only be changed in the account that created it.";
        break;
    case QVTEditorFieldErrorTypeNotValid:
        text = "The transaction type is not valid for this account.";
        break;
    case QVTEditorFieldErrorCurrencyNotActive:
        text = "The currency is not one of the document's currencies.";
        break;
    case QVTEditorFieldErrorDistributionNotOffered:
        text = "The transaction type does not offer this distribution.";
        break;
    case QVTEditorFieldErrorReconciledStateUnknown:
        text = "A line item is either not cleared, cleared or reconciled.";
        break;
    case QVTEditorFieldErrorNoCounterpart:
        text = "The chosen item cannot be found in the transaction being edited.";
        break;
    case QVTEditorFieldErrorNoTransaction:
        text = "The line item belongs to no transaction.";
        break;
    }
    // The English sentence itself is what gets looked up for translation, so rewording one above
    // also affects its translated entry.
    return mirvo::Error(QString::fromLatin1(kQVTEditorFieldErrorDomain), code, qvtLocalizedString(QString::fromUtf8(text)));
}
