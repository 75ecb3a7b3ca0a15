/*
 * Links stored prices to their security through the id each price holds, and creates and fetches
 * them. The security is looked up in the package on each call, so no pointer to it is kept here.
 */
#include "securities/QVTSecurityPrice.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTSecurity.h"

#include "base/QVTFAssertionHandler.h"
#include "store/ManagedObjectContext.h"

using namespace mirvo;

QVTSecurity *QVTSecurityPrice::security() const
{
    QVTAccountsPackage *package = accountsPackage();
    return package ? package->securityForId(securityID()) : nullptr;
}

void QVTSecurityPrice::setSecurity(QVTSecurity *security)
{
    if (security) {
        setStringValue(QStringLiteral("securityID"), security->uniqueID());
        return;
    }
    // The id is cleared first; a price without a context has nothing to be deleted from and only
    // loses its id.
    setStringValue(QStringLiteral("securityID"), QString());
    if (ManagedObjectContext *context = managedObjectContext())
        context->deleteObject(this);
}

QVTSecurityPrice *QVTSecurityPrice::insertNewSecurityPriceForSecurityWithID(const QString &securityID,
                                                                           const QDateTime &date,
                                                                           ManagedObjectContext *context)
{
    QVTFCAssert(!securityID.isEmpty(), QStringLiteral("securityID must not be nil for new Price entities"));
    QVTFCAssert(context != nullptr, QStringLiteral("managedObjectContext must not be nil for new Price entities"));
    QVTFCAssert(date.isValid(), QStringLiteral("date must not be nil for new Price entities"));
    // The asserted conditions are tested again, so that where an assertion lets the call go on,
    // nothing is inserted.
    if (securityID.isEmpty() || !context || !date.isValid())
        return nullptr;
    auto *price = context->insertNewObject<QVTSecurityPrice>(QStringLiteral("Price"));
    if (!price)
        return nullptr;
    // Id and date are set before the price is handed out, so callers get one that a fetch by
    // security and day can find.
    price->setStringValue(QStringLiteral("securityID"), securityID);
    price->setDate(date);
    return price;
}

QList<QVTSecurityPrice *> QVTSecurityPrice::pricesForSecurityWithID(const QString &securityID,
                                                                   ManagedObjectContext *context)
{
    QList<QVTSecurityPrice *> prices;
    if (!context || securityID.isEmpty())
        return prices;
    // The store does the sorting, ascending by date. Each call fetches anew; QVTSecurityPriceIndex
    // is the remembered way for repeated questions.
    const FetchRequest request(QStringLiteral("Price"),
                               Predicate::parse(QStringLiteral("securityID == %@"), {securityID}),
                               {{QStringLiteral("date"), true}});
    Error error;
    for (ManagedObject *object : context->executeFetchRequest(request, &error))
        if (auto *price = dynamic_cast<QVTSecurityPrice *>(object))
            prices.append(price);
    return prices;
}
