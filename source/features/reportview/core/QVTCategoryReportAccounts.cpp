/*
 * Picks, from the currency and the account lists a report passes in, the package the report reads
 * and the selected accounts that get a row of their own, keeping no state between calls.
 */
#include "QVTCategoryReportAccounts.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"

#include <QSet>

namespace QVTCategoryReportAccounts {

QVTAccountsPackage *accountsPackage(const QVTCurrency *currency, const QList<QVTPrimaryAccount *> &sources,
                                    const QList<QVTAccount *> &destinations)
{
    if (currency && currency->accountsPackage())
        return currency->accountsPackage();
    for (QVTPrimaryAccount *source : sources) {
        if (source && source->accountsPackage())
            return source->accountsPackage();
    }
    // Only the last destination is asked; an empty list or a null last entry gives null, which
    // callers must expect.
    return destinations.isEmpty() || !destinations.last() ? nullptr : destinations.last()->accountsPackage();
}

QList<QVTAccount *> topLevelDestinations(const QList<QVTAccount *> &destinations,
                                         const QList<QVTPrimaryAccount *> &sources)
{
    const QSet<QVTAccount *> selected(destinations.begin(), destinations.end());
    const QSet<QVTAccount *> sourceSet(sources.begin(), sources.end());
    QList<QVTAccount *> topLevel;
    for (QVTAccount *account : destinations) {
        if (!account || sourceSet.contains(account))
            continue;
        // Looks at the direct parent only: with Food and Food:Restaurants selected, Food alone
        // gets a row.
        if (const auto *category = dynamic_cast<const QVTCategory *>(account);
            category && selected.contains(category->parentCategory()))
            continue;
        topLevel.append(account);
    }
    return topLevel;
}

} // namespace QVTCategoryReportAccounts
