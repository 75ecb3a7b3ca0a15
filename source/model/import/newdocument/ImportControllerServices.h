#pragma once

// What the import review offers outside any review: the distribution kind
// of an imported investment action, the securities imported items name, and
// one item inserted into an account. The new-document import uses them.

#include "QVTImportCachedAccounts.h"

#include <QList>
#include <QVariantMap>

class QVTPrimaryAccount;

namespace ImportControllerServices {

// 1, 2 and 3 (cash, transfer, reinvest) stay; any other kind becomes 0.
qint32 securityDistributionFromImportDistribution(qint32 importDistribution);

// Makes every security the dictionaries name that the account's package
// lacks: by a non-empty `symbol` (named by `securityName`, if any), else
// by a non-empty `securityName`; in the account's currency.
void createSecurityEntitiesFromImportedTransactionDictionaries(const QList<QVariantMap> &dictionaries,
                                                               QVTPrimaryAccount &account);

// One transaction into the account; no account is a programming error,
// reported through the assertion handler, and inserts nothing.
void insertTransactionFromImportDictionary(const QVariantMap &dictionary, QVTPrimaryAccount *account,
                                           QVTImportCachedAccounts &cachedAccounts);

} // namespace ImportControllerServices
