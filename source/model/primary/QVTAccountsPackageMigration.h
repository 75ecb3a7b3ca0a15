#pragma once

#include "migration/QVTMigrationIssue.h"
#include "predicate/Predicate.h"

#include <QList>

class QVTAccountsPackage;
namespace mirvo {
class ManagedObject;
}

// The repairs a converted document gets once, before anyone sees it, each
// reporting what it did; and the completion of its transaction types.

// Every DocumentAttributes object of the package's context.
QList<mirvo::ManagedObject *> qvtAllDocumentAttributes(QVTAccountsPackage *package);
// The document's one DocumentAttributes object. Made when there is none,
// as no Undo step, and saved at once on its own when the document has a
// store: its id is the document's client id at the banks.
mirvo::ManagedObject *qvtDocumentAttributes(QVTAccountsPackage *package);
// Adds the types of the application's list that the document lacks.
void qvtFixupTransactionTypesAfterMigration(QVTAccountsPackage *package);
// The whole series, in its fixed order; changes the context, saves nothing
// but what the duplicate document attributes need.
QVTMigrationIssues qvtFixupDataAfterMigration(QVTAccountsPackage *package);

// The criteria of older import rules and smart accounts in the current
// model's key paths; none where a comparison names what is not there.
mirvo::Predicate qvtFixedUpImportRulePredicate(QVTAccountsPackage *package, const mirvo::Predicate &predicate);
mirvo::Predicate qvtFixedUpSmartAccountPredicate(QVTAccountsPackage *package, const mirvo::Predicate &predicate);
