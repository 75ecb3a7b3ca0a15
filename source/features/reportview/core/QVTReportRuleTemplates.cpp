/*
 * Builds the rows offered when composing report rules, one list for categories and one for
 * accounts. Each row joins a translated title, the key path to compare, the values to choose from
 * and the way those values are named for display. The values are unique IDs, booleans or account
 * type numbers rather than names, so the naming has to suit the kind of value in its row.
 */
#include "QVTReportRuleTemplates.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTGroupAccount.h"
#include "primary/QVTPrimaryAccount.h"

#include "store/ManagedObject.h"

namespace {

// Only the title is translated; the key path is an identifier and must stay as written.
QVTReportRuleTemplate row(const char *title, const char *keyPath, QVariantList values, QVTReportRuleTemplate::Naming naming)
{
    return {qvtLocalizedString(QString::fromLatin1(title)), QString::fromLatin1(keyPath), std::move(values), naming};
}

QVariantList booleans()
{
    return {true, false};
}

} // namespace

namespace QVTReportRuleTemplates {

QList<QVTReportRuleTemplate> categoryTemplates(QVTAccountsPackage &package, bool includeHidden)
{
    using Naming = QVTReportRuleTemplate::Naming;
    const QList<QVTAccount *> destinations =
        includeHidden ? package.orderedAllDestinationAccounts() : package.orderedActiveDestinationAccounts();
    QVariantList parents;
    QVariantList all;
    for (QVTAccount *account : destinations) {
        all.append(account->uniqueID());
        // An account that is not a category fails the cast and is listed among all destinations
        // but never as a parent; a category needs at least one child to count as one.
        auto *category = dynamic_cast<QVTCategory *>(account);
        if (category && category->accountRole() == 2 && !category->childCategories().isEmpty())
            parents.append(account->uniqueID());
    }
    QList<QVTReportRuleTemplate> rows;
    // A row without values to choose from is left out, so with no destinations only the two
    // boolean rows remain.
    if (!parents.isEmpty())
        rows.append(row("Parent Category", "parentAccount.uniqueID", parents, Naming::CategoryNames));
    if (!all.isEmpty())
        rows.append(row("Category/Account", "uniqueID", all, Naming::PrimaryAccountAndCategoryNames));
    rows.append(row("Taxable", "taxable", booleans(), Naming::BooleanNames));
    rows.append(row("Debit", "debit", booleans(), Naming::BooleanNames));
    return rows;
}

QList<QVTReportRuleTemplate> accountTemplates(QVTAccountsPackage &package, bool includeHidden)
{
    using Naming = QVTReportRuleTemplate::Naming;
    QVariantList groups;
    for (QVTGroupAccount *group : includeHidden ? package.orderedAllGroupAccounts() : package.orderedActiveGroupAccounts())
        groups.append(group->uniqueID());
    QVariantList currencies;
    // The hidden setting affects the groups alone; currencies are the active ones in either case.
    for (mirvo::ManagedObject *currency : package.orderedActiveCurrencies())
        currencies.append(currency->stringValue(QStringLiteral("uniqueID")));
    QVariantList types;
    for (qint32 type : QVTPrimaryAccount::sourceAccountTypes())
        types.append(type);

    QList<QVTReportRuleTemplate> rows;
    // Only the group row depends on its list having entries; the other three are added each time.
    if (!groups.isEmpty())
        rows.append(row("Group", "parentAccount.uniqueID", groups, Naming::PrimaryAccountNames));
    rows.append(row("Debit", "debit", booleans(), Naming::BooleanNames));
    rows.append(row("Currency", "currency.uniqueID", currencies, Naming::CurrencyNames));
    rows.append(row("Account Type", "accountType", types, Naming::AccountTypeNames));
    return rows;
}

} // namespace QVTReportRuleTemplates
