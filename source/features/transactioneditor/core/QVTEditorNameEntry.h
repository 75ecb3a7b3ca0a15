#pragma once

#include <QString>

class QVTAccountsPackage;
class QVTCategory;
class QVTLineItem;
class QVTSecurity;

// Whether a name typed into the security or category field may end the
// entry, in the package being edited; a refused name opens the sheet that
// makes a new security or category, whose result the field then shows.
namespace QVTEditorNameEntry {

// Empty, or the symbol, else the name, of a security of the package.
bool securityTextIsAccepted(QVTAccountsPackage &editingPackage, const QString &text);
// Empty, or the fully qualified display name of an account of the package.
bool categoryTextIsAccepted(QVTAccountsPackage &editingPackage, const QString &text);

// Whether the sheet for a new category typed in the register line's
// category field (no split line) or in a split line proposes an expense:
// money out of the account is spent, money in (a deposit, a salary) is
// income. The split line's own amount tells first, then the register
// line's; with no amount yet, a transaction type that only takes money in.
bool proposesExpenseCategory(const QVTLineItem &registerLine, const QVTLineItem *splitLine);

// What the field shows once the sheet made the security or category.
QString securityFieldText(const QVTSecurity &madeSecurity);
QString categoryFieldText(const QVTCategory &madeCategory);

} // namespace QVTEditorNameEntry
