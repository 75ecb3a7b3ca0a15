#pragma once

#include <QString>

namespace mirvo {
class UserDefaults;
}

class QVTLineItem;

// Which of the editor's controls take input for the transaction's type,
// and the two things about them that follow from the line item: whether
// the split lines need their exchange-rate columns and what the revert
// button says.
struct QVTEditorEnabling
{
    struct Options
    {
        // The "TransactionEditorEnableAllFields" preference: both
        // directions open wherever the type opens one.
        bool enableAllFields = false;
        // The split-lines table is shown (the helper's showDetails).
        bool showDetails = false;
        // A transaction the host has just created for entry.
        bool editingNewTransaction = false;
    };

    bool creditField = false;
    bool debitField = false;
    bool securitySharesInField = false;
    bool securitySharesOutField = false;
    bool securityPriceField = false;
    bool securityCommissionField = false;
    bool categoryField = false;
    bool detailsTable = false;
    bool showMultiCurrencyDetails = false;
    QString revertButtonTitle;

    static QVTEditorEnabling forLineItem(const QVTLineItem &editorItem, const Options &options);
    // The preference as the defaults hold it (absent: NO).
    static bool enableAllFields(const mirvo::UserDefaults &defaults);

    bool operator==(const QVTEditorEnabling &) const = default;
};
