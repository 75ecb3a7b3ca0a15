/*
 * Cleans up around deletions in the accounts model, while the record about to go can still be
 * read. A willDelete hook either writes a deletion tracker for sync, removes records that point at
 * the object by a stored id, or cuts the links to it. The hooks reach the store through
 * accountsPackage(), and the helpers they share do nothing when there is no package. The function
 * at the end builds the set of features a document registers, with budgets, loans and reports
 * among them.
 */
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTWebsiteInfoPackage.h"

#include "primary/QVTSecurity.h"
#include "securities/QVTSecurityPrice.h"

#include "budgets/QVTBudgetFeaturePackage.h"
#include "calculations/QVTCalculationFeaturePackage.h"
#include "loans/QVTLoanFeaturePackage.h"
#include "reports/QVTReportsFeaturePackage.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"
#include "primary/SyncedEntityTracker.h"

#include "base/QVTFLogging.h"
#include "store/ManagedObjectContext.h"

using namespace mirvo;

namespace {

// The key name is pasted into the predicate text, giving for example "accountID == %@", while the
// value is bound as an argument and so needs no quoting. An empty value returns nothing, so that
// an object without an id cannot match records whose key is empty too. A failed fetch is logged
// and otherwise looks to the caller like whatever list came back.
QList<ManagedObject *> recordsWithKey(QVTAccountsPackage *package, const char *entity, const char *key,
                                      const QString &value)
{
    if (!package || !package->managedObjectContext() || value.isEmpty())
        return {};
    Error error;
    const FetchRequest request(QString::fromLatin1(entity),
                               Predicate::parse(QStringLiteral("%1 == %@").arg(QLatin1String(key)), {value}));
    const QList<ManagedObject *> records = package->managedObjectContext()->executeFetchRequest(request, &error);
    if (error)
        qCWarning(qvtfLogCategory) << entity << "fetch error" << error.localizedDescription();
    return records;
}

void deleteRecordsWithKey(QVTAccountsPackage *package, const char *entity, const char *key, const QString &value)
{
    // The list is complete before the first deletion, and it has entries only if the package and
    // its context exist, so neither is checked again here.
    for (ManagedObject *record : recordsWithKey(package, entity, key, value))
        package->managedObjectContext()->deleteObject(record);
}

// The tracker is built from the object itself, so this must run before the deletion and not after
// it.
void track(QVTAccountsPackage *package, qint32 type, const QVTModelObject *object)
{
    if (package && object)
        SyncedEntityTracker::makeSyncedEntityTrackerForType(type, SyncedEntityTracker::Deleted, object,
                                                            package->managedObjectContext());
}

} // namespace

QVTMobileSyncPackage::QVTMobileSyncPackage()
    : QVTFeaturePackageOf(QString::fromLatin1(QVTMobileSyncFeatureIdentifer))
{
}

void QVTMobileSyncPackage::willDeleteCategory(QVTCategory *category)
{
    track(accountsPackage(), SyncedEntityTracker::Category, category);
}

void QVTMobileSyncPackage::willDeletePrimaryAccount(QVTPrimaryAccount *account)
{
    track(accountsPackage(), SyncedEntityTracker::PrimaryAccount, account);
    // Raised for accounts, transactions and securities, but not for categories or currencies,
    // which leave just their tracker. The flag stays up until someone calls
    // setEntityWasDeleted(false).
    m_entityWasDeleted = true;
}

void QVTMobileSyncPackage::willDeleteTransaction(QVTTransaction *transaction)
{
    track(accountsPackage(), SyncedEntityTracker::Transaction, transaction);
    m_entityWasDeleted = true;
}

void QVTMobileSyncPackage::willDeleteCurrency(QVTCurrency *currency)
{
    track(accountsPackage(), SyncedEntityTracker::Currency, currency);
}

void QVTMobileSyncPackage::willDeleteSecurity(QVTSecurity *security)
{
    track(accountsPackage(), SyncedEntityTracker::Security, security);
    m_entityWasDeleted = true;
}

QVTImportFeaturePackage::QVTImportFeaturePackage()
    : QVTFeaturePackageOf(QString::fromLatin1(QVTImportFeatureIdentifer))
{
}

void QVTImportFeaturePackage::willDeletePrimaryAccount(QVTPrimaryAccount *account)
{
    if (!account)
        return;
    // These records know their account by its id alone, so they are looked up by that id while the
    // account still has it.
    deleteRecordsWithKey(accountsPackage(), "AccountImportAttributes", "accountID", account->uniqueID());
    deleteRecordsWithKey(accountsPackage(), "OFXSettings", "accountID", account->uniqueID());
}

QVTCheckPrintingFeaturePackage::QVTCheckPrintingFeaturePackage()
    : QVTFeaturePackageOf(QString::fromLatin1(QVTCheckPrintingFeatureIdentifer))
{
}

void QVTCheckPrintingFeaturePackage::willDeletePrimaryAccount(QVTPrimaryAccount *account)
{
    if (account)
        deleteRecordsWithKey(accountsPackage(), "PrintCheck", "accountID", account->uniqueID());
}

QVTSecurityFeaturePackage::QVTSecurityFeaturePackage()
    : QVTFeaturePackageOf(QString::fromLatin1(QVTSecurityFeatureIdentifer))
{
}

void QVTSecurityFeaturePackage::willDeleteSecurity(QVTSecurity *security)
{
    if (!security)
        return;
    // A price names its security only by id: left behind it would belong to
    // nothing, or to whatever later took the id.
    for (QVTSecurityPrice *price : security->orderedSecurityPrices())
        price->setSecurity(nullptr);
}

QVTCurrencyFeaturePackage::QVTCurrencyFeaturePackage()
    : QVTFeaturePackageOf(QString::fromLatin1(QVTCurrencyFeatureIdentifer))
{
}

// Each call makes new instances, so two documents do not share the deletion flag or the price and
// rate indexes that the packages hold.
std::vector<std::shared_ptr<QVTFeaturePackage>> qvtMakeDocumentFeaturePackages()
{
    return {std::make_shared<QVTMobileSyncPackage>(),         std::make_shared<QVTImportFeaturePackage>(),
            std::make_shared<QVTCheckPrintingFeaturePackage>(), std::make_shared<QVTBudgetFeaturePackage>(),
            std::make_shared<QVTWebsiteInfoFeaturePackage>(),  std::make_shared<QVTSecurityFeaturePackage>(),
            std::make_shared<QVTCurrencyFeaturePackage>(),     std::make_shared<QVTReportsFeaturePackage>(),
            std::make_shared<QVTLoanFeaturePackage>(),         std::make_shared<QVTTransactionTemplateFeaturePackage>(),
            std::make_shared<QVTCalculationFeaturePackage>()};
}
