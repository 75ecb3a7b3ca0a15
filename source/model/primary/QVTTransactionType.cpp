/*
 * Derives the behaviour of a transaction type from its stored name: the yes-or-no methods compare
 * that name with fixed lists, so renaming a type changes its answers. The localized name is
 * computed from the same identifier and is never compared in those lists. Lookups try the
 * identifier with a fetch first and then the localized names in memory, and the predicate
 * rewriting uses them to turn a comparison on the localized name into one on the stored name. The
 * default types come from a property list in the application's resources.
 */
#include "primary/QVTTransactionType.h"

#include "primary/QVTAccountModelErrors.h"

#include "archive/PropertyList.h"
#include "base/QVTFPredicateUtilities.h"
#include "store/ManagedObjectContext.h"

#include <QFile>

using namespace mirvo;

namespace {

// The match is exact and case-sensitive: "buy" is not "Buy".
bool isOneOf(const QString &name, std::initializer_list<const char *> names)
{
    for (const char *candidate : names)
        if (name == QLatin1String(candidate))
            return true;
    return false;
}

} // namespace

// Decides which names localizedNameForIdentifier translates; a name missing here is shown as it is
// stored.
const QStringList &QVTTransactionType::knownIdentifiers()
{
    static const QStringList identifiers = {
        QStringLiteral("Check"), QStringLiteral("POS"), QStringLiteral("Deposit"), QStringLiteral("Withdrawal"),
        QStringLiteral("Charge"), QStringLiteral("ATM"), QStringLiteral("Transfer"), QStringLiteral("Online"),
        QStringLiteral("Buy"), QStringLiteral("Sell"), QStringLiteral("Split"), QStringLiteral("Buy to Open"),
        QStringLiteral("Buy to Close"), QStringLiteral("Sell to Open"), QStringLiteral("Sell to Close"),
        QStringLiteral("Dividend"), QStringLiteral("Cap. Distribution"), QStringLiteral("Cap. Gains Long"),
        QStringLiteral("Cap. Gains Short"), QStringLiteral("Interest Income"), QStringLiteral("Move Shares"),
    };
    return identifiers;
}

QString QVTTransactionType::localizedName() const
{
    return localizedNameForIdentifier(name());
}

QString QVTTransactionType::localizedNameForIdentifier(const QString &identifier)
{
    // "Online" is a known identifier but is still returned untranslated.
    if (identifier == QLatin1String("Online") || !knownIdentifiers().contains(identifier))
        return identifier;
    return qvtLocalizedString(identifier);
}

QVariant QVTTransactionType::valueForKey(const QString &key) const
{
    // This value is computed, so it has to be answered before the base class is asked for the key.
    if (key == QLatin1String("localizedName"))
        return localizedName();
    return QVTModelObject::valueForKey(key);
}

bool QVTTransactionType::securitySharesRequired() const
{
    return isOneOf(name(), {"Buy", "Sell", "Move Shares", "Buy to Open", "Buy to Close", "Sell to Open",
                            "Sell to Close", "Split"});
}

// Both names are also in securitySharesRequired: these types need shares but carry no cash value.
bool QVTTransactionType::noSecurityCashValue() const
{
    return isOneOf(name(), {"Move Shares", "Split"});
}

// The five income types and the names of securitySharesRequired except "Split".
bool QVTTransactionType::canTransferSecurityValue() const
{
    return isOneOf(name(), {"Dividend", "Cap. Gains Short", "Cap. Gains Long", "Interest Income", "Cap. Distribution",
                            "Buy", "Sell", "Move Shares", "Buy to Open", "Buy to Close", "Sell to Open",
                            "Sell to Close"});
}

// The same five names for which securityIncomeType is not 0; a new income type has to be added in
// both places.
bool QVTTransactionType::canReinvestSecurityValue() const
{
    return isOneOf(name(), {"Dividend", "Cap. Gains Short", "Cap. Gains Long", "Interest Income", "Cap. Distribution"});
}

// "Move Shares" is listed here and in closesSecurityPosition, so the two answers do not exclude
// each other. "Split" is in neither.
bool QVTTransactionType::opensSecurityPosition() const
{
    return isOneOf(name(), {"Buy", "Buy to Open", "Sell to Open", "Move Shares"});
}

bool QVTTransactionType::closesSecurityPosition() const
{
    return isOneOf(name(), {"Sell", "Buy to Close", "Sell to Close", "Move Shares"});
}

bool QVTTransactionType::splitsSecurityPosition() const
{
    return name() == QLatin1String("Split");
}

bool QVTTransactionType::movesSecurityPosition() const
{
    return name() == QLatin1String("Move Shares");
}

bool QVTTransactionType::transactionNumberRequired() const
{
    return name() == QLatin1String("Check");
}

// "Transfer" and "ATM" count as debit and as credit, so a caller cannot take one answer as the
// opposite of the other. A type such as "Buy" gives false for both.
bool QVTTransactionType::accountDebit() const
{
    return isOneOf(name(), {"Withdrawal", "POS", "Online", "Check", "Charge", "Transfer", "ATM"});
}

bool QVTTransactionType::accountCredit() const
{
    return isOneOf(name(), {"Deposit", "Transfer", "ATM"});
}

// This follows the direction of the shares, not opening or closing: "Sell to Open" is a debit
// although it opens a position. "Split" and "Move Shares" are also in sharesCredit.
bool QVTTransactionType::sharesDebit() const
{
    return isOneOf(name(), {"Sell", "Sell to Open", "Sell to Close", "Split", "Move Shares"});
}

bool QVTTransactionType::sharesCredit() const
{
    // Income types count as credit through their code: "Dividend" gives 1, which is not 0, so the
    // answer is true.
    return isOneOf(name(), {"Buy", "Buy to Open", "Buy to Close", "Split", "Move Shares"}) || securityIncomeType() != 0;
}

// 0 means that the type is not an income type. sharesCredit relies on this, so each income type
// needs a code other than 0.
qint32 QVTTransactionType::securityIncomeType() const
{
    const QString n = name();
    if (n == QLatin1String("Dividend"))
        return 1;
    if (n == QLatin1String("Interest Income"))
        return 2;
    if (n == QLatin1String("Cap. Distribution"))
        return 3;
    if (n == QLatin1String("Cap. Gains Short"))
        return 4;
    if (n == QLatin1String("Cap. Gains Long"))
        return 5;
    return 0;
}

void QVTTransactionType::setValuesFromDefaultTransactionTypeDictionary(const QVariantMap &dictionary)
{
    // Dictionary key on the left, key of this object on the right. Only "description" changes its
    // name, to "typeDescription".
    static const std::pair<const char *, const char *> keys[] = {
        {"name", "name"}, {"debit", "debit"}, {"usesChecks", "usesChecks"}, {"shortName", "shortName"},
        {"description", "typeDescription"}, {"securityRelated", "securityRelated"},
    };
    for (const auto &[from, to] : keys) {
        const auto it = dictionary.constFind(QLatin1String(from));
        // A key the dictionary lacks leaves the present value untouched instead of clearing it.
        if (it != dictionary.constEnd())
            setValue(QString::fromLatin1(to), it.value());
    }
}

QVTTransactionType *QVTTransactionType::transactionTypeForIdentifier(const QString &identifier,
                                                                     ManagedObjectContext *context)
{
    if (identifier.isEmpty() || !context)
        return nullptr;
    FetchRequest request(QStringLiteral("TransactionType"),
                         qvtfStringEqualsPredicateWithKey(QStringLiteral("name"), true, true, identifier));
    request.fetchLimit = 1;
    Error error;
    const QList<ManagedObject *> objects = context->executeFetchRequest(request, &error);
    return objects.isEmpty() ? nullptr : dynamic_cast<QVTTransactionType *>(objects.last());
}

// The localized name is computed by each object, so the types are all fetched and compared in
// memory. If several match, the last one fetched wins.
QVTTransactionType *QVTTransactionType::transactionTypeForLocaizedName(const QString &localizedName,
                                                                       ManagedObjectContext *context)
{
    if (localizedName.isEmpty() || !context)
        return nullptr;
    Error error;
    const QList<ManagedObject *> objects =
        context->executeFetchRequest(FetchRequest(QStringLiteral("TransactionType")), &error);
    const Predicate match = qvtfStringEqualsPredicateWithKey(QStringLiteral("localizedName"), true, true, localizedName);
    QVTTransactionType *last = nullptr;
    for (ManagedObject *object : objects) {
        auto *type = dynamic_cast<QVTTransactionType *>(object);
        // The predicate looks its key up in a map with one entry, which holds the name just
        // computed.
        if (type && match.evaluate(QVariant(QVariantMap{{QStringLiteral("localizedName"), type->localizedName()}})))
            last = type;
    }
    return last;
}

// The identifier goes first, so a text that is one type's identifier and another's localized name
// finds the former.
QVTTransactionType *QVTTransactionType::transactionTypeNamed(const QString &name, ManagedObjectContext *context)
{
    if (QVTTransactionType *type = transactionTypeForIdentifier(name, context))
        return type;
    return transactionTypeForLocaizedName(name, context);
}

// Compound predicates are rebuilt member by member with the same compound type, to any depth. A
// predicate that does not fit comes back unchanged.
Predicate QVTTransactionType::predicateComparingIdentifiers(const Predicate &predicate, ManagedObjectContext *context)
{
    switch (predicate.kind()) {
    case Predicate::Kind::Compound: {
        QList<Predicate> members;
        for (const Predicate &member : predicate.subpredicates())
            members.append(predicateComparingIdentifiers(member, context));
        return Predicate::compound(predicate.compoundType(), members);
    }
    case Predicate::Kind::Comparison: {
        const Expression &left = predicate.leftExpression();
        const Expression &right = predicate.rightExpression();
        const PredicateOperator op = predicate.operatorType();
        // Only equality and inequality against a constant can be carried over to the identifier;
        // an operator such as "contains" would test different text.
        if (left.type() != Expression::Type::KeyPath || !right.isConstant()
            || (op != PredicateOperator::EqualTo && op != PredicateOperator::NotEqualTo))
            return predicate;
        const QString keyPath = left.keyPath();
        static const QString shownName = QStringLiteral("transactionType.localizedName");
        // The dot makes sure that a whole path component matches, not just the end of a longer
        // key.
        if (keyPath != shownName && !keyPath.endsWith(QLatin1Char('.') + shownName))
            return predicate;
        const QVTTransactionType *type = transactionTypeNamed(right.constantValue().toString(), context);
        // With no type of that name the comparison stays on the localized name.
        if (!type)
            return predicate;
        // Keeps what stands before the suffix: "transaction.transactionType.localizedName" is cut
        // to "transaction." and becomes "transaction.transactionType.name".
        const QString byIdentifier = keyPath.chopped(shownName.size()) + QStringLiteral("transactionType.name");
        return Predicate::comparison(Expression::keyPath(byIdentifier), Expression::constant(type->identifier()), op,
                                     predicate.comparisonModifier(), predicate.options());
    }
    default:
        return predicate;
    }
}

QList<QVTTransactionType *> QVTTransactionType::transactionTypesMatchingPredicate(const Predicate &predicate,
                                                                                  ManagedObjectContext *context)
{
    QList<QVTTransactionType *> result;
    if (!context)
        return result;
    // Sorted by securityRelated, then by the stored name, so the order can differ from that of the
    // localized names.
    FetchRequest request(QStringLiteral("TransactionType"), predicate,
                         {{QStringLiteral("securityRelated"), true}, {QStringLiteral("name"), true}});
    Error error;
    for (ManagedObject *object : context->executeFetchRequest(request, &error))
        if (auto *type = dynamic_cast<QVTTransactionType *>(object))
            result.append(type);
    return result;
}

QVariantList qvtDefaultTransactionTypeDictionaries(Error *error)
{
    QFile file(QStringLiteral(":/model/Transaction_Types.plist"));
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, Error(QString::fromLatin1(kQVTInternalErrorDomain), 1, QStringLiteral("no Transaction_Types")));
        return {};
    }
    const QVariant root = PropertyList::read(file.readAll(), error);
    // A root that is not a map, or has no "transactionTypes", gives an empty list without an error
    // being set here.
    return root.toMap().value(QStringLiteral("transactionTypes")).toList();
}
