#pragma once

#include "migration/QVTMigrationIssue.h"
#include "migration/legacy/QVTLegacyModels.h"
#include "predicate/Predicate.h"
#include "store/EntityMigrationPolicy.h"
#include "store/MappingModel.h"

#include <QStringList>
#include <QVariantList>

#include <memory>

namespace mirvo {
class ManagedObjectContext;
}

// What the version-2.0 policies of one conversion share: where pictures
// are found and go, which kind of older model is read, and what they log.
struct QVTMigrationEnvironment
{
    QString sourceStoreFolder;      // the folder that holds the older store (its "images")
    QString destinationStoreFolder; // the folder of the new store (the new package)
    QString temporaryFolder;        // private to the conversion, removed after it
    bool hasVersionIdentifiers = true;
    QStringList log;
    // Changes the conversion itself made that the user should hear of.
    QVTMigrationIssues issues;
};

// The entity mappings from a version-2.0 store to the current model, in
// their order (accounts and categories before what finds them by name).
mirvo::MappingModel qvt20ToCurrentMappingModel(const std::shared_ptr<QVTMigrationEnvironment> &environment);

// The shared operations of the version-2.0 policies.
void MigrateUniqueID(mirvo::ManagedObject *destination);
void MigrateCreationTime(mirvo::ManagedObject *destination);
// An object of exactly that entity by its full name ("Bills:Phone",
// bullets ignored); null when none.
mirvo::ManagedObject *AccountFromFullNameContextEntityName(const QString &fullName, mirvo::ManagedObjectContext *context,
                                                           const QString &entityName);
// A source account first, then a category.
mirvo::ManagedObject *AccountFromFullNameContext(const QString &fullName, mirvo::ManagedObjectContext *context);

// The smart-fill rules of an unversioned document as a predicate: payee
// and memo rules by their operator ("contains[cd]" when none), account
// rules by equality, all joined by AND (inclusion rule not 0) or OR
// (0). Values are arguments of the tree, never text of it; a rule whose
// operator is not a known comparison is left out and named in
// `unknownOperators`. Null when no rule gives a clause.
mirvo::Predicate qvtPredicateFromV2Rules(const QVariantList &rules, qint64 inclusionRule,
                                         QStringList *unknownOperators = nullptr);
