/*
 * Looks up, creates, checks and describes securities held in a managed object context. Uniqueness
 * of symbols rests on validateSymbol, which both insertNewSecurity and validateValue go through;
 * the plain setters store what they are given and mark the object as modified. Type and risk type
 * are numbers counted from 1 that index the name tables, and the type also decides whether a quote
 * can be downloaded and which exchange is reported. Deletion is refused while a line item refers
 * to the security.
 */
#include "primary/QVTSecurity.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTCurrency.h"
#include "securities/QVTSecurityPrice.h"

#include "base/QVTFLogging.h"
#include "base/QVTFPredicateUtilities.h"
#include "store/EntityDescription.h"
#include "store/ManagedObjectContext.h"

using namespace mirvo;

namespace {

// A limit of 2 is enough to notice a duplicate without loading all matches. If there are two, the
// check reports it and the last one is returned.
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

// Type n is entry n - 1, so 4 is "Mutual Fund". The numbers are stored with the securities and
// also used in exchange() and canDownloadStockQuote(), so new entries belong at the end and
// existing ones must keep their place.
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

// Counted from 1 in the same way: 2 is "Growth", which insertNewSecurity sets.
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

// If symbol or name is empty, both display names fall back to the same text, and it is shown once
// instead of as "ABC - ABC".
QString QVTSecurity::displaySymbolAndName() const
{
    const QString shortName = displayNameShort();
    const QString longName = displayNameLong();
    if (shortName == longName)
        return shortName;
    // The two-argument form of arg fills both places in one go, so a "%2" inside the symbol is not
    // taken for a placeholder.
    return qvtLocalizedString(QStringLiteral("%1 - %2")).arg(shortName, longName);
}

// Numbers outside the table, such as 0 or 12, are shown as the first entry, "Stock".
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

// The three display names are computed, not stored, so they are answered here to be reachable by
// key like an attribute.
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

// Trims as validateSymbol does before storing. An empty symbol finds nothing, since more than one
// security may have none and a match would mean little.
QVTSecurity *QVTSecurity::securityWithSymbol(const QString &symbol, ManagedObjectContext *context)
{
    const QString trimmed = symbol.trimmed();
    return trimmed.isEmpty() ? nullptr : lastOfAtMostOne(QStringLiteral("symbol"), trimmed, context);
}

QVTSecurity *QVTSecurity::securityWithName(const QString &name, ManagedObjectContext *context)
{
    return lastOfAtMostOne(QStringLiteral("name"), name, context);
}

// The symbol is checked before the object is inserted, so a refused one leaves nothing behind in
// the context. A null context returns nullptr without setting an error.
QVTSecurity *QVTSecurity::insertNewSecurity(const QString &name, const QString &symbol, QVTCurrency *currency,
                                            ManagedObjectContext *context, Error *error)
{
    if (!context)
        return nullptr;
    QString trimmed = symbol;
    // No security exists yet, so nullptr is passed and any match counts as a conflict.
    if (!validateSymbol(&trimmed, nullptr, context, error))
        return nullptr;
    auto *security = context->insertNewObject<QVTSecurity>(QStringLiteral("Security"));
    if (!security)
        return nullptr;
    security->setName(name);
    security->setSymbol(trimmed);
    security->setCurrency(currency);
    security->setSecurityRiskType(2);
    security->setSecurityType(1);
    // Comes after the setters, each of which calls markAsModified.
    security->markAsCreated();
    return security;
}

// A null symbol passes unchecked, but an empty one is compared like any other. On success the
// trimmed text is written back, so " ABC " becomes "ABC"; on failure the caller's text stays as it
// was. Without a context only the trimming is done.
bool QVTSecurity::validateSymbol(QString *symbol, const QVTSecurity *security, ManagedObjectContext *context,
                                 Error *error)
{
    if (!symbol || symbol->isNull())
        return true;
    const QString trimmed = symbol->trimmed();
    QList<ManagedObject *> matches;
    if (context) {
        FetchRequest request(QStringLiteral("Security"),
                             qvtfStringEqualsPredicateWithKey(QStringLiteral("symbol"), true, true, trimmed));
        Error fetchError;
        matches = context->executeFetchRequest(request, &fetchError);
    }
    // A single match is fine if it is the security being checked, which finds itself when its
    // symbol is already saved.
    const bool invalid = matches.size() > 1 || (matches.size() == 1 && matches.first() != security);
    if (invalid) {
        setError(error, qvtMakeErrorInvalidSecuritySymbol(*symbol, security));
        return false;
    }
    *symbol = trimmed;
    return true;
}

bool QVTSecurity::validateSecurityForDelete(const QVTSecurity *security, ManagedObjectContext *context, Error *error)
{
    if (!security || !context)
        return true;
    FetchRequest request(QStringLiteral("LineItem"),
                         Predicate::parse(QStringLiteral("security == %@"), {ObjectReference::toVariant(security)}));
    // One line item is enough to refuse the deletion, so no more are fetched.
    request.fetchLimit = 1;
    Error fetchError;
    if (context->executeFetchRequest(request, &fetchError).isEmpty())
        return true;
    setError(error, qvtMakeErrorCantDeleteSecurity(security));
    return false;
}

bool QVTSecurity::canDeleteSecurity(Error *error) const
{
    return validateSecurityForDelete(this, managedObjectContext(), error);
}

bool QVTSecurity::validateValue(const QString &key, QVariant &value, Error *error)
{
    if (key != QLatin1String("symbol"))
        return QVTModelObject::validateValue(key, value, error);
    if (value.isNull())
        return true;
    // A symbol as stored passes: documents of older builds may hold two
    // empty symbols, and editing a name must not make them unsavable.
    if (!isInserted() && committedValue(property(QStringLiteral("symbol"))) == value)
        return true;
    QString symbol = value.toString();
    if (!validateSymbol(&symbol, this, managedObjectContext(), error))
        return false;
    // Hands the trimmed symbol back through the reference, so that the caller can store that form.
    value = symbol;
    return true;
}

// Names the one attribute that validateValue checks itself; a rule added there needs its key here
// as well.
bool QVTSecurity::validatesValue(const PropertyDescription *attribute) const
{
    return attribute && attribute->name() == QLatin1String("symbol");
}

void QVTSecurity::setName(const QString &name)
{
    setStringValue(QStringLiteral("name"), name);
    markAsModified();
}

// Neither trims nor looks for duplicates; run validateSymbol first, as insertNewSecurity does.
void QVTSecurity::setSymbol(const QString &symbol)
{
    setStringValue(QStringLiteral("symbol"), symbol);
    markAsModified();
}

void QVTSecurity::setNote(const QString &note)
{
    setStringValue(QStringLiteral("note"), note);
    markAsModified();
}

void QVTSecurity::setSecurityType(qint32 type)
{
    setIntegerValue(QStringLiteral("type"), type);
    markAsModified();
}

void QVTSecurity::setSecurityRiskType(qint32 type)
{
    setIntegerValue(QStringLiteral("riskType"), type);
    markAsModified();
}

// Derived from type and symbol length, not looked up: "ABC" gives NYSE, "ABCD" gives NASDAQ,
// "AB.C" and "ABCDE" give Other. Mutual funds are settled before the length is considered.
QString QVTSecurity::exchange() const
{
    if (!canDownloadStockQuote())
        return QStringLiteral("No Exchange");
    constexpr qint32 kMutualFund = 4;
    if (securityType() == kMutualFund)
        return QStringLiteral("Mutual Fund");
    const QString s = symbol();
    if (s.size() <= 3)
        return QStringLiteral("NYSE");
    if (s.size() == 4 && !s.contains(QLatin1Char('.')))
        return QStringLiteral("NASDAQ");
    return QStringLiteral("Other");
}

// A null symbol or one with a space or tab cannot be asked for. Types not listed in the switch,
// unknown numbers included, count as having quotes.
bool QVTSecurity::canDownloadStockQuote() const
{
    const QString s = symbol();
    if (s.isNull() || s.contains(QLatin1Char(' ')) || s.contains(QLatin1Char('\t')))
        return false;
    // CDs, bonds, money market funds, precious metals and commodities have no quotes.
    switch (securityType()) {
    case 2:
    case 3:
    case 6:
    case 8:
    case 9:
        return false;
    default:
        return true;
    }
}

// Prices are found by the security's unique ID, not through a relationship of the object.
QList<QVTSecurityPrice *> QVTSecurity::orderedSecurityPrices() const
{
    return QVTSecurityPrice::pricesForSecurityWithID(uniqueID(), managedObjectContext());
}
