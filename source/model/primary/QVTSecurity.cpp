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

struct SecurityTypeNames {
    const char *singular;
    const char *plural;
};

constexpr SecurityTypeNames kSecurityTypes[] = {
    {"Stock", "Stocks"},
    {"CD", "CDs"},
    {"Bond", "Bonds"},
    {"Mutual Fund", "Mutual Funds"},
    {"Other", "Others"},
    {"Money Market Fund", "Money Market Funds"},
    {"Index", "Indices"},
    {"Precious Metal", "Precious Metals"},
    {"Commodity", "Commodities"},
    {"ETF", "ETFs"},
    {"Stock Option", "Stock Options"},
};

constexpr const char *kRiskTypes[] = {"Income", "Growth", "Speculation", "Inflation Hedge"};

} // namespace

QString QVTSecurity::displayNameShort() const
{
    const QString s = symbol();
    return s.isEmpty() ? name() : s;
}

QString QVTSecurity::displayNameLong() const
{
    const QString n = name();
    return n.isEmpty() ? symbol() : n;
}

QString QVTSecurity::displaySymbolAndName() const
{
    const QString shortName = displayNameShort();
    const QString longName = displayNameLong();
    if (shortName == longName)
        return shortName;
    return qvtLocalizedString(QStringLiteral("%1 - %2")).arg(shortName, longName);
}

QString QVTSecurity::displayNameForSecurityType(qint32 type, bool plural)
{
    const bool known = type >= 1 && type <= qint32(std::size(kSecurityTypes));
    const SecurityTypeNames &names = kSecurityTypes[known ? type - 1 : 0];
    return qvtLocalizedString(QString::fromLatin1(plural ? names.plural : names.singular));
}

QString QVTSecurity::displayNameForSecurityRiskType(qint32 riskType)
{
    const bool known = riskType >= 1 && riskType <= qint32(std::size(kRiskTypes));
    return qvtLocalizedString(QString::fromLatin1(kRiskTypes[known ? riskType - 1 : 0]));
}

QVariant QVTSecurity::valueForKey(const QString &key) const
{
    if (key == QLatin1String("displayNameShort"))
        return displayNameShort();
    if (key == QLatin1String("displayNameLong"))
        return displayNameLong();
    if (key == QLatin1String("displaySymbolAndName"))
        return displaySymbolAndName();
    return QVTModelObject::valueForKey(key);
}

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
