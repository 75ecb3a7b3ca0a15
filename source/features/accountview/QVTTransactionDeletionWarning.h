#pragma once

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

namespace mirvo {
class UserDefaults;
}

// The user's switch for the question asked before transactions are
// deleted, in the register and in the cover flow alike (registered YES;
// the question's check box turns it off).
inline constexpr auto kQVTTransactionTableViewWarnBeforeDeletingLineItemKey =
    "TransactionTableViewWarnBeforeDeletingLineItem";

// The question asked before transactions are deleted.
namespace QVTTransactionDeletionWarning {

QString messageText();
QString informativeText();
QString deleteButtonTitle();
QString cancelButtonTitle();
QString suppressionText();

// Whether the user wants the question; a default never written counts as
// YES, the value the preferences register.
bool isOn(const mirvo::UserDefaults &defaults);

// With the user default off, runs `deleteTransactions` at once and answers
// null. The sheet is named "deleteTransactionWarning". Otherwise asks in a sheet on `window` (application-modal without
// one) and answers the sheet: Delete runs `deleteTransactions` and then,
// with the check box ticked, turns the default off; Cancel changes nothing,
// whatever the box.
QMessageBox *askBeforeDeleting(QWidget *window, mirvo::UserDefaults &defaults,
                               std::function<void()> deleteTransactions);

} // namespace QVTTransactionDeletionWarning
