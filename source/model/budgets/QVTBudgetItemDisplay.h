#pragma once

#include "core/Error.h"

#include <QString>

class QVTBudgetItem;

// The envelope's account as the budget editors show and take it: by its
// fully qualified display name ("•Name" for source accounts, the full name
// for categories).
namespace QVTBudgetItemDisplay {

// Empty for an envelope without an account.
QString fullyQualifiedAccountDisplayName(const QVTBudgetItem &budgetItem);
// Trims white space and line breaks; an empty name is accepted (no
// account), a known one is replaced by the account's own display name, any
// other is refused with the internal error 1000.
bool validateFullyQualifiedAccountDisplayName(const QVTBudgetItem &budgetItem, QString *name, mirvo::Error *error);
// Sets the account that the validated name names; an empty or unknown name clears it.
void setFullyQualifiedAccountDisplayName(QVTBudgetItem &budgetItem, const QString &name);

} // namespace QVTBudgetItemDisplay
