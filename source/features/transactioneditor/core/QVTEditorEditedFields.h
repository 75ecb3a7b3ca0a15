#pragma once

// The fields the user has touched since the editor's line item was set;
// autofill changes only the others.
struct QVTEditorEditedFields
{
    bool payee = false;
    bool amount = false;
    bool category = false;
    bool transactionType = false;
    bool details = false;
    bool transactionNumber = false;
};
