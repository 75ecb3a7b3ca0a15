/*
 * Translates between an envelope's account and the name a budget editor shows for it. Showing
 * reads the account's full name. Taking a name goes through validation, which trims it and swaps
 * it for the account's own spelling, and then a lookup in the envelope's accounts package; the
 * setter runs both steps itself, so callers need not validate first.
 */
#include "budgets/QVTBudgetItemDisplay.h"

#include "budgets/QVTBudgetItem.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"

using namespace mirvo;

namespace {

// The name matches no account.
constexpr int kUnknownAccountNameErrorCode = 1000;

QVTAccount *accountNamed(const QVTBudgetItem &budgetItem, const QString &name)
{
    QVTAccountsPackage *package = budgetItem.accountsPackage();
    return package && !name.isEmpty() ? package->accountForFullyQualifiedDisplayName(name) : nullptr;
}

} // namespace

QString QVTBudgetItemDisplay::fullyQualifiedAccountDisplayName(const QVTBudgetItem &budgetItem)
{
    const QVTAccount *account = budgetItem.account();
    return account ? account->fullyQualifiedDisplayName() : QString();
}

bool QVTBudgetItemDisplay::validateFullyQualifiedAccountDisplayName(const QVTBudgetItem &budgetItem, QString *name, Error *error)
{
    // A null pointer counts as an empty name and returns early, so the write of the account's name
    // further down can rely on a real pointer.
    const QString trimmed = name ? name->trimmed() : QString();
    if (trimmed.isEmpty()) {
        if (name)
            *name = QStringLiteral("");
        return true;
    }
    const QVTAccount *account = accountNamed(budgetItem, trimmed);
    if (!account) {
        setError(error, qvtMakeInternalError(kUnknownAccountNameErrorCode));
        return false;
    }
    *name = account->fullyQualifiedDisplayName();
    return true;
}

void QVTBudgetItemDisplay::setFullyQualifiedAccountDisplayName(QVTBudgetItem &budgetItem, const QString &name)
{
    QString validated = name;
    // A refused name fails the lookup below again, which clears the account.
    if (!validateFullyQualifiedAccountDisplayName(budgetItem, &validated, nullptr))
        validated = validated.trimmed();
    budgetItem.setAccount(accountNamed(budgetItem, validated));
}
