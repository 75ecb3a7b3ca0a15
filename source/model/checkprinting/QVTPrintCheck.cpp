/*
 * Stores one check layout record per account and finds it again by the account's unique id, held
 * as a plain string. The model needs both the entity and its class registered under the same name
 * before records are inserted or fetched. A new record belongs to no account until it is bound,
 * and binding through setPrintCheck also removes the record it replaces.
 */
#include "checkprinting/QVTPrintCheck.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"

#include "base/QVTFLogging.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"
#include "store/ObjectModel.h"

using namespace mirvo;

void QVTPrintCheck::declareEntity(ObjectModel &model)
{
    EntityDescription &entity = model.addEntity(QString::fromLatin1(kEntityName));
    // Indexed because printCheck() searches on this attribute.
    entity.addAttribute(QStringLiteral("accountID"), AttributeType::String).setIndexed(true);
    entity.addAttribute(QStringLiteral("checkStyle"), AttributeType::Integer32);
    entity.addAttribute(QStringLiteral("checkData"), AttributeType::Binary);
    entity.addAttribute(QStringLiteral("printInfo"), AttributeType::Binary);
}

void QVTPrintCheck::registerClass(ObjectModel &model)
{
    model.registerClass(QString::fromLatin1(kEntityName), [] { return std::make_unique<QVTPrintCheck>(); });
}

QVTPrintCheck *QVTPrintCheck::insertNewObject(ManagedObjectContext *context)
{
    return context ? context->insertNewObject<QVTPrintCheck>(QString::fromLatin1(kEntityName)) : nullptr;
}

void QVTPrintCheck::setCheckStyle(int style)
{
    setIntegerValue(QStringLiteral("checkStyle"), style);
}

QString QVTPrintCheck::selectedCheckStyleIdentifier() const
{
    // Only style 3 is custom. A record whose style was never set reads as 0 and so answers the
    // stock identifier.
    return checkStyle() == 3 ? QStringLiteral("customCheckIdentifier") : QStringLiteral("checkStockIdentifier");
}

void QVTPrintCheck::setPrimaryAccount(const QVTPrimaryAccount *account)
{
    if (!account)
        return;
    // An empty id would bind to nothing: both primaryAccount() and printCheck() answer null for
    // one.
    if (account->uniqueID().isEmpty()) {
        qCWarning(qvtfLogCategory).noquote()
            << QStringLiteral("account %1 didn't have permanent id to set on AccountImportAttributes").arg(account->name());
        return;
    }
    setStringValue(QStringLiteral("accountID"), account->uniqueID());
}

QVTPrimaryAccount *QVTPrintCheck::primaryAccount() const
{
    const QString id = accountID();
    if (id.isEmpty())
        return nullptr;
    QVTAccountsPackage *package = QVTAccountsPackage::accountPackageForManagedObjectContext(managedObjectContext());
    return package ? package->primaryAccountForId(id) : nullptr;
}

QVTPrintCheck *printCheck(const QVTPrimaryAccount *account)
{
    if (!account || !account->managedObjectContext() || account->uniqueID().isEmpty())
        return nullptr;
    FetchRequest request(QString::fromLatin1(QVTPrintCheck::kEntityName),
                         Predicate::parse(QStringLiteral("accountID == %@"), {account->uniqueID()}));
    request.fetchLimit = 1;
    const QList<ManagedObject *> found = account->managedObjectContext()->executeFetchRequest(request, nullptr);
    return found.isEmpty() ? nullptr : dynamic_cast<QVTPrintCheck *>(found.last());
}

void setPrintCheck(QVTPrimaryAccount *account, QVTPrintCheck *record)
{
    if (!account)
        return;
    // The old record is looked up before the new one takes the id, because afterwards the search
    // could match either. Comparing with `record` keeps a layout that is already bound from being
    // deleted when it is set again. For an account without a unique id nothing is found, so
    // nothing is deleted, and the binding below only logs.
    if (QVTPrintCheck *present = printCheck(account); present && present != record)
        present->managedObjectContext()->deleteObject(present);
    if (record)
        record->setPrimaryAccount(account);
}
