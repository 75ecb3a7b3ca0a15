#pragma once

#include "migration/QVTMigrationIssue.h"

#include <QtGlobal>

class QVTAccountsPackage;
class QVTBudget;
class QVTCategory;
class QVTPrimaryAccount;

// The numbered repairs every document gets once as it opens: stranded line
// items go, names that break the name rule are made unique, budget
// snapshots get a start date; the store then keeps the level it reached.

// The store metadata key of the level.
inline constexpr auto kQVTFixupDatabaseNumberKey = "QVTFixupDatabaseNumber";
inline constexpr quint64 kQVTCurrentFixupDatabaseNumber = 3;
// The level of a package without a store: it never needs the repairs.
inline constexpr quint64 kQVTFixupDatabaseNumberWithoutStore = 9223372036854775807ULL;

quint64 qvtFixupDatabaseNumber(QVTAccountsPackage *package);
// Level 3 into the metadata; written with the next save.
void qvtUpdateFixupDatabaseNumber(QVTAccountsPackage *package);
bool qvtFixupDatabaseNeeded(QVTAccountsPackage *package);
// Deletes the line items that belong to no transaction.
QVTMigrationIssues qvtFixupStrandedLineItems(QVTAccountsPackage *package);
// The whole series, then the level.
QVTMigrationIssues qvtFixupDatabase(QVTAccountsPackage *package);

// What a document runs after it has read its store: the series once while
// the level is below 3, each issue logged, then a save (its failure only
// logged: the repairs and the level stay for the next save).
struct QVTDatabaseFixupRun
{
    quint64 levelBefore = 0;
    bool ran = false;
    QVTMigrationIssues issues;
    quint64 levelAfter = 0;
};
QVTDatabaseFixupRun qvtRunDatabaseFixupIfNeeded(QVTAccountsPackage *package);

QVTMigrationIssues qvtFixupDatabase(QVTPrimaryAccount *account);
QVTMigrationIssues qvtFixupDatabase(QVTCategory *category);
QVTMigrationIssues qvtFixupDatabase(QVTBudget *budget);
