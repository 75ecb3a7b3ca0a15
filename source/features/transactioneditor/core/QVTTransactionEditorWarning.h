#pragma once

#include "QVTTransactionEditorDefaults.h"

#include <QString>

#include <optional>

class QVTLineItem;

namespace mirvo {
class UserDefaults;
}

// The warning shown before the first change of a transaction: which kind
// is due for a line item, and its texts. An editor may switch each kind
// off for itself (the reconciliation view does); the user switches each
// off through its user default.
struct QVTTransactionEditorWarning
{
    bool warnBeforeEditingAll = true;
    bool warnBeforeEditingCleared = true;
    bool warnBeforeEditingReconciled = true;

    bool editorWarns(QVTTransactionEditorAlertState state) const;

    // The kind due before `lineItem` may change, or none. A transaction
    // created for entry never warns, nor does an ordinary one that holds no
    // entry; otherwise only the line item's own kind is consulted, and it
    // is due when both this editor's switch and the user default are on.
    std::optional<QVTTransactionEditorAlertState> warningDue(const QVTLineItem *lineItem, bool editingNewTransaction,
                                                             const mirvo::UserDefaults &defaults) const;
    // Whether the line item's transaction is an entry somebody saved: it is
    // in the store and something was put in it besides its date and type
    // (a payee, note, number, attachment, amount, memo, or another account).
    static bool holdsEntry(const QVTLineItem &lineItem);

    static QVTTransactionEditorAlertState alertState(const QVTLineItem &lineItem);
    static QString messageText(QVTTransactionEditorAlertState state);
    static QString informativeText(QVTTransactionEditorAlertState state);
};
