#pragma once

#include <QString>

class QVTAccountsPackage;
class QVTCategory;
class QVTSecurity;

// Whether a name typed into the security or category field may end the
// entry, in the package being edited; a refused name opens the sheet that
// makes a new security or category, whose result the field then shows.
namespace QVTEditorNameEntry {

// Empty, or the symbol, else the name, of a security of the package.
bool securityTextIsAccepted(QVTAccountsPackage &editingPackage, const QString &text);
// Empty, or the fully qualified display name of an account of the package.
bool categoryTextIsAccepted(QVTAccountsPackage &editingPackage, const QString &text);

// What the field shows once the sheet made the security or category.
QString securityFieldText(const QVTSecurity &madeSecurity);
QString categoryFieldText(const QVTCategory &madeCategory);

} // namespace QVTEditorNameEntry
