#pragma once

#include "core/Error.h"

// Refusals of the editor's field rules: a choice the pop-ups would never
// offer, or a value the model has no place for. Nothing is changed.
inline constexpr auto kQVTEditorFieldErrorDomain = "QVTEditorFieldErrorDomain";

enum QVTEditorFieldErrorCode {
    // The transaction belongs to another account's register.
    QVTEditorFieldErrorTypeNotChangeable = 1,
    // The type is none of the account's valid types.
    QVTEditorFieldErrorTypeNotValid = 2,
    // The currency is none of the document's active ones.
    QVTEditorFieldErrorCurrencyNotActive = 3,
    // The distribution is none the transaction type offers.
    QVTEditorFieldErrorDistributionNotOffered = 4,
    // A reconciled state other than 0, 1 or 2.
    QVTEditorFieldErrorReconciledStateUnknown = 5,
    // The chosen object has no counterpart in the package being edited.
    QVTEditorFieldErrorNoCounterpart = 6,
    // A line item without a transaction.
    QVTEditorFieldErrorNoTransaction = 7,
};

mirvo::Error qvtMakeEditorFieldError(QVTEditorFieldErrorCode code);
