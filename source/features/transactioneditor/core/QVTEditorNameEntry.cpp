#include "QVTEditorNameEntry.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTSecurity.h"

namespace QVTEditorNameEntry {

bool securityTextIsAccepted(QVTAccountsPackage &editingPackage, const QString &text)
{
    return text.isEmpty() || editingPackage.securityWithSymbol(text) || editingPackage.securityWithName(text);
}

bool categoryTextIsAccepted(QVTAccountsPackage &editingPackage, const QString &text)
{
    return text.isEmpty() || editingPackage.accountForFullyQualifiedDisplayName(text);
}

QString securityFieldText(const QVTSecurity &madeSecurity)
{
    return madeSecurity.displayNameShort();
}

QString categoryFieldText(const QVTCategory &madeCategory)
{
    return madeCategory.fullName();
}

} // namespace QVTEditorNameEntry
