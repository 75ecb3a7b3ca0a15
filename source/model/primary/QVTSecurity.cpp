#include "primary/QVTSecurity.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTCurrency.h"

#include "base/QVTFLogging.h"
#include "base/QVTFPredicateUtilities.h"
#include "store/ManagedObjectContext.h"

using namespace mirvo;

namespace {

QVTSecurity *lastOfAtMostOne(const QString &key, const QString &value, ManagedObjectContext *context)
{
    if (!context)
        return nullptr;
    FetchRequest request(QStringLiteral("Security"), qvtfStringEqualsPredicateWithKey(key, true, true, value));
    request.fetchLimit = 2;
    Error error;
    const QList<ManagedObject *> found = context->executeFetchRequest(request, &error);
    QVTFCheck(found.size() <= 1, QStringLiteral("We should have at most one match"));
    return found.isEmpty() ? nullptr : dynamic_cast<QVTSecurity *>(found.last());
}

} // namespace

QVTCurrency *QVTSecurity::currency() const
{
    return dynamic_cast<QVTCurrency *>(toOne(QStringLiteral("currency")));
}

void QVTSecurity::setCurrency(QVTCurrency *currency)
{
    setToOne(QStringLiteral("currency"), currency);
}

QList<QVTSecurity *> QVTSecurity::orderedSecuritiesForManadedObjectContext(ManagedObjectContext *context)
{
    QList<QVTSecurity *> result;
    if (!context)
        return result;
    Error error;
    for (ManagedObject *object : context->executeFetchRequest(
             FetchRequest(QStringLiteral("Security"), {}, {{QStringLiteral("name"), true}}), &error))
        if (auto *security = dynamic_cast<QVTSecurity *>(object))
            result.append(security);
    return result;
}

QVTSecurity *QVTSecurity::securityWithSymbol(const QString &symbol, ManagedObjectContext *context)
{
    const QString trimmed = symbol.trimmed();
    return trimmed.isEmpty() ? nullptr : lastOfAtMostOne(QStringLiteral("symbol"), trimmed, context);
}

QVTSecurity *QVTSecurity::securityWithName(const QString &name, ManagedObjectContext *context)
{
    return lastOfAtMostOne(QStringLiteral("name"), name, context);
}

QVTSecurity *QVTSecurity::insertNewSecurity(const QString &name, const QString &symbol, QVTCurrency *currency,
                                            ManagedObjectContext *context, Error *error)
{
    if (!context)
        return nullptr;
    if (securityWithSymbol(symbol, context)) {
        setError(error, qvtMakeErrorInvalidSecuritySymbol(symbol, nullptr));
        return nullptr;
    }
    auto *security = context->insertNewObject<QVTSecurity>(QStringLiteral("Security"));
    if (!security)
        return nullptr;
    security->setName(name);
    security->setSymbol(symbol);
    security->setCurrency(currency);
    security->setSecurityRiskType(2);
    security->setSecurityType(1);
    security->markAsCreated();
    return security;
}
