/*
 * Turns the OFX type code an institution sends into a translated name for display and leaves the
 * stored code untouched.
 */
#include "QVTOFXAvailableAccount.h"

#include <QCoreApplication>

QString QVTOFXAvailableAccount::displayAccountTypeName() const
{
    if (accountTypeName == QLatin1String("CHECKING"))
        return QCoreApplication::translate("QVTOFXAvailableAccount", "Checking");
    if (accountTypeName == QLatin1String("SAVINGS"))
        return QCoreApplication::translate("QVTOFXAvailableAccount", "Savings");
    if (accountTypeName == QLatin1String("MONEYMRKT"))
        return QCoreApplication::translate("QVTOFXAvailableAccount", "Money Market");
    if (accountTypeName == QLatin1String("CREDITLINE"))
        return QCoreApplication::translate("QVTOFXAvailableAccount", "Line of Credit");
    // Reached by "CD" and also by "checking", since the comparisons above are case-sensitive.
    return accountTypeName;
}
