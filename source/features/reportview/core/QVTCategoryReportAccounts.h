#pragma once

#include <QList>

class QVTAccount;
class QVTAccountsPackage;
class QVTCurrency;
class QVTPrimaryAccount;

// Which accounts a report by category reads, and from which document.
namespace QVTCategoryReportAccounts {

// The report's own package: the report currency's, else the first source
// account's, else the last destination's. Taking it from a destination
// alone would leave a report of uncategorized line items without one.
QVTAccountsPackage *accountsPackage(const QVTCurrency *currency, const QList<QVTPrimaryAccount *> &sources,
                                    const QList<QVTAccount *> &destinations);

// The destinations that are neither a source account nor a subcategory of
// another chosen category, in their order: each is one top-level row whose
// subcategories are counted in it.
QList<QVTAccount *> topLevelDestinations(const QList<QVTAccount *> &destinations,
                                         const QList<QVTPrimaryAccount *> &sources);

} // namespace QVTCategoryReportAccounts
