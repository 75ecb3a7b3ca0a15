#pragma once

#include "QVTEditorControl.h"

// Which fields the user has started typing in, or choosing, since the line
// item was set; payee autofill leaves those alone.
struct QVTEditorEditedFlags
{
    bool editedPayee = false;
    bool editedAmount = false;
    bool editedCategory = false;
    bool editedTransactionType = false;
    bool editedDetails = false;
    bool editedTransactionNumber = false;

    // Records that typing began in the control, while editing. True when
    // the control is one that records it: its autofill colour then goes
    // back to the plain control colour.
    bool beginTyping(QVTEditorControl control);

    bool operator==(const QVTEditorEditedFlags &) const = default;
};
