#pragma once

#include <QString>

// The user defaults the in-place editor reads and writes. The three warning
// keys say "Suppress", yet YES means the warning is shown: stored documents
// of preferences rely on the names.
inline constexpr auto kTransactionEditorWarnEditingAllKey = "transactionEditorSuppressWarnEditAll";
inline constexpr auto kTransactionEditorWarnEditingReconciledKey = "transactionEditorSuppressWarnEditReconciled";
inline constexpr auto kTransactionEditorWarnEditingClearedKey = "transactionEditorSuppressWarnEditCleared";
inline constexpr auto kTransactionEditorUseMainLineItemForBalanceKey = "transactionEditorUseMainLineItemForBalanceKey";
inline constexpr auto kQVTTransactionEditorEnableAllFieldsPrefKey = "TransactionEditorEnableAllFields";
inline constexpr auto kQVTTransactionEditorDetailsViewAdditionalHeightKey = "TransactionEditorDetailsViewAdditionalHeight";

// What the begin-editing warning is about, from a line item's reconciled
// state (0 not cleared, 1 cleared, 2 reconciled).
enum class QVTTransactionEditorAlertState { Ordinary = 0, Reconciled = 1, Cleared = 2 };

namespace QVTTransactionEditorDefaults {
QVTTransactionEditorAlertState alertStateForReconciledState(int reconciledState);
// The user default that switches the warning of that kind on.
QString warningKey(QVTTransactionEditorAlertState state);
} // namespace QVTTransactionEditorDefaults
