/*
 * Repairs a document's data in place and keeps, in the store's metadata, the level the repairs
 * have reached. The entry point for an opening document compares that level with the current one,
 * runs the series when it is behind, logs the issues and saves. The series first deletes line
 * items without a transaction, then corrects account and category names, then gives budget
 * snapshots a start date, and only after that marks the new level. The functions that read and
 * write the level hold the store's lock while they do so. A package without a store reads as far
 * above the current level, so the entry point leaves it alone.
 */
#include "primary/QVTAccountsPackageFixupDatabase.h"

#include "base/QVTFCalendarInterval.h"
#include "base/QVTFLogging.h"
#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetCashFlow.h"
#include "budgets/QVTBudgetCashFlowTransaction.h"
#include "budgets/QVTBudgetFeaturePackage.h"
#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetSnapshot.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"
#include "store/PersistentStoreCoordinator.h"

using namespace mirvo;

namespace {

// The pointer is borrowed from the context and must not be kept beyond it. Null when the package,
// its context or the coordinator is absent, which the callers treat as having no store.
PersistentStoreCoordinator *coordinatorOf(QVTAccountsPackage *package)
{
    ManagedObjectContext *context = package ? package->managedObjectContext() : nullptr;
    return context ? context->persistentStoreCoordinator().get() : nullptr;
}

QVTMigrationIssues renameIfNeeded(QVTAccount *account, const char *message)
{
    const QString name = account->name();
    const QString valid = account->validNameForBaseName(name);
    // A name that is already valid returns no issue, so an empty result means that nothing was
    // changed.
    if (valid == name)
        return {};
    account->setName(valid);
    // Both names go into one arg call, which fills the places in a single pass. With two chained
    // calls a name that itself contains %2 would be taken for a place to fill.
    return {QVTMigrationIssue(QVTMigrationIssue::Change, qvtLocalizedString(QString::fromLatin1(message)).arg(valid, name))};
}

} // namespace

quint64 qvtFixupDatabaseNumber(QVTAccountsPackage *package)
{
    PersistentStoreCoordinator *coordinator = coordinatorOf(package);
    if (!coordinator)
        return kQVTFixupDatabaseNumberWithoutStore;
    // Held until the function returns, so the store cannot go away between the check and the read
    // of its metadata.
    const auto held = package->lockStore();
    if (!coordinator->hasStore())
        return kQVTFixupDatabaseNumberWithoutStore;
    const QVariant value = coordinator->metadata().value(QString::fromLatin1(kQVTFixupDatabaseNumberKey));
    bool ok = false;
    const qint64 level = value.toLongLong(&ok);
    // A missing entry, one that is no number and a negative one all read as 0, so such a document
    // gets the whole series.
    return ok && level > 0 ? quint64(level) : 0;
}

void qvtUpdateFixupDatabaseNumber(QVTAccountsPackage *package)
{
    PersistentStoreCoordinator *coordinator = coordinatorOf(package);
    if (!coordinator)
        return;
    const auto held = package->lockStore();
    if (!coordinator->hasStore())
        return;
    // The whole map is read, changed by one key and set back, since setMetadata takes the full
    // map; passing the one key alone would lose the others.
    QVariantMap metadata = coordinator->metadata();
    // Stored as a signed number to match the toLongLong of the reader. The current level is
    // written whatever stood there before.
    metadata.insert(QString::fromLatin1(kQVTFixupDatabaseNumberKey), qint64(kQVTCurrentFixupDatabaseNumber));
    coordinator->setMetadata(metadata);
}

bool qvtFixupDatabaseNeeded(QVTAccountsPackage *package)
{
    // The level without a store is far above 3, so this is false for such a package.
    return qvtFixupDatabaseNumber(package) < kQVTCurrentFixupDatabaseNumber;
}

QVTMigrationIssues qvtFixupStrandedLineItems(QVTAccountsPackage *package)
{
    QVTMigrationIssues issues;
    ManagedObjectContext *context = package->managedObjectContext();
    Error error;
    // Only the stranded ones are read: a fetch of every line item would
    // load the whole register to find none.
    FetchRequest request(QStringLiteral("LineItem"),
                         Predicate::comparison(Expression::keyPath(QStringLiteral("transaction")), Expression::constant(QVariant()),
                                               PredicateOperator::EqualTo));
    const QList<ManagedObject *> stranded = context->executeFetchRequest(request, &error);
    for (ManagedObject *object : stranded) {
        auto *line = static_cast<QVTLineItem *>(object);
        // Asked again of the object itself, so that a line item that does have a transaction in
        // memory is not deleted.
        if (line->transaction())
            continue;
        // The account's name and the amount are read before the deletion, because the message
        // needs them. An amount that is not a number is shown as 0.
        const QString account = line->account() ? line->account()->fullName() : QString();
        const Decimal amount = line->accountAmount();
        issues.append(QVTMigrationIssue(QVTMigrationIssue::Change,
                                        qvtLocalizedString(QStringLiteral("Deleted stranded line item from account/category %1. Amount was %2."))
                                            .arg(account, amount.isNaN() ? QStringLiteral("0") : amount.toString())));
        context->deleteObject(line);
    }
    return issues;
}

QVTMigrationIssues qvtFixupDatabase(QVTPrimaryAccount *account)
{
    return renameIfNeeded(account, "Account name changed to \"%1\" (was \"%2\")");
}

QVTMigrationIssues qvtFixupDatabase(QVTCategory *category)
{
    return renameIfNeeded(category, "Category name changed to \"%1\" (was \"%2\")");
}

// Gives each snapshot without a valid start date the first day of the year of its earliest cash
// flow transaction. Flows on 12 May 2019 and 3 February 2020 lead to the start of 2019. Snapshots
// that have a date are left alone, and the result is empty because this repair reports no issue.
QVTMigrationIssues qvtFixupDatabase(QVTBudget *budget)
{
    QVTAccountsPackage *package = QVTAccountsPackage::accountPackageForManagedObjectContext(budget->managedObjectContext());
    for (QVTBudgetSnapshot *snapshot : budget->orderedBudgetSanpshots()) {
        if (snapshot->startDate().isValid())
            continue;
        // Starting from now makes the current year the answer for a snapshot without dated flows,
        // and keeps flows in the future from moving the start forward.
        QDateTime candidate = QDateTime::currentDateTimeUtc();
        for (QVTBudgetItem *item : snapshot->orderedBudgetItems())
            for (QVTBudgetCashFlow *flow : item->cashFlowItems())
                if (QVTBudgetCashFlowTransaction *transaction = flow->budgetCashFlowTransaction()) {
                    const QDateTime date = transaction->date();
                    if (date.isValid() && date < candidate)
                        candidate = date;
                }
        snapshot->setStartDate(dateByRoundingDownDate(package->packageCalendar(), candidate, QVTFCalendarIntervalYear));
    }
    return {};
}

QVTMigrationIssues qvtFixupDatabase(QVTAccountsPackage *package)
{
    // Read before the repairs, since the level decides at the end whether it has to be written.
    const quint64 before = qvtFixupDatabaseNumber(package);
    QVTMigrationIssues issues = qvtFixupStrandedLineItems(package);
    ManagedObjectContext *context = package->managedObjectContext();
    for (QVTPrimaryAccount *account : QVTPrimaryAccount::orderedSourceAccountsLimitToActive(false, context))
        issues.append(qvtFixupDatabase(account));
    const QList<QVTAccount *> destinations = package->orderedActiveDestinationAccounts();
    // Destination accounts can have other roles than 2; the check is what makes the cast to a
    // category valid.
    for (QVTAccount *account : destinations)
        if (account->accountRole() == 2)
            issues.append(qvtFixupDatabase(static_cast<QVTCategory *>(account)));
    if (QVTBudgetFeaturePackage *budgets = QVTAccountsPackageBudget::budgetFeaturePackage(*package))
        for (QVTBudget *budget : budgets->orderedBudgets())
            issues.append(qvtFixupDatabase(budget));
    // A document that was behind gets the level even if nothing needed repair, or the series would
    // run at each opening. One that was up to date is marked again only when something was
    // changed.
    if (before < kQVTCurrentFixupDatabaseNumber || !issues.isEmpty())
        qvtUpdateFixupDatabaseNumber(package);
    return issues;
}

QVTDatabaseFixupRun qvtRunDatabaseFixupIfNeeded(QVTAccountsPackage *package)
{
    QVTDatabaseFixupRun run;
    run.levelBefore = qvtFixupDatabaseNumber(package);
    // Set before the early return, so a run that was not needed reports the same level twice.
    run.levelAfter = run.levelBefore;
    if (run.levelBefore >= kQVTCurrentFixupDatabaseNumber)
        return run;
    qCInfo(qvtfLogCategory) << "Running fixup database";
    run.ran = true;
    run.issues = qvtFixupDatabase(package);
    for (const QVTMigrationIssue &issue : run.issues)
        qCInfo(qvtfLogCategory).noquote() << QStringLiteral("Database Fixup: %1").arg(issue.message());
    Error error;
    // The repaired objects are saved first and the level only if that worked, so the store does
    // not gain a level whose repairs it lacks. Whichever of the two fails leaves its error for the
    // log line below.
    bool saved = package->save(&error);
    PersistentStoreCoordinator *coordinator = coordinatorOf(package);
    // The level alone changes no object: it is written on its own.
    if (saved && coordinator && coordinator->hasPendingMetadata())
        saved = coordinator->saveMetadata(&error);
    if (!saved)
        qCWarning(qvtfLogCategory).noquote() << "The repaired document could not be saved:" << error.localizedDescription();
    // Read back from the coordinator instead of assumed, so the result shows the level it really
    // holds now.
    run.levelAfter = qvtFixupDatabaseNumber(package);
    return run;
}
