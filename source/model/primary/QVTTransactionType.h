#pragma once

#include "primary/QVTModelObject.h"

#include "predicate/Predicate.h"

#include <QList>
#include <QVariantMap>

namespace mirvo {
class ManagedObjectContext;
}

// The kind of a transaction (deposit, check, buy, dividend...). The rules
// are answered from the fixed English identifier, compared exactly.
class QVTTransactionType : public QVTModelObject
{
public:
    QString name() const { return stringValue(QStringLiteral("name")); }
    QString identifier() const { return name(); }
    QString shortName() const { return stringValue(QStringLiteral("shortName")); }
    QString typeDescription() const { return stringValue(QStringLiteral("typeDescription")); }
    bool usesChecks() const { return boolValue(QStringLiteral("usesChecks")).value_or(false); }
    bool debit() const { return boolValue(QStringLiteral("debit")).value_or(false); }
    qint32 securityRelated() const { return qint32(integerValue(QStringLiteral("securityRelated")).value_or(0)); }

    // The translated identifier; "Online" and unknown names stay as stored.
    QString localizedName() const;
    static QString localizedNameForIdentifier(const QString &identifier);
    // "localizedName" is a key too, for sort descriptors and predicates.
    QVariant valueForKey(const QString &key) const override;

    bool securityRequired() const { return securityRelated() == 2; }
    bool securitySharesRequired() const;
    bool noSecurityCashValue() const;
    bool canTransferSecurityValue() const;
    bool canReinvestSecurityValue() const;
    bool opensSecurityPosition() const;
    bool closesSecurityPosition() const;
    bool splitsSecurityPosition() const;
    bool movesSecurityPosition() const;
    bool transactionNumberRequired() const;
    bool accountDebit() const;
    bool accountCredit() const;
    bool sharesDebit() const;
    bool sharesCredit() const;
    // 1 dividend, 2 interest, 3 capital distribution, 4 short and 5 long gains, else 0.
    qint32 securityIncomeType() const;

    // Copies one dictionary of the application's type list into the type.
    void setValuesFromDefaultTransactionTypeDictionary(const QVariantMap &dictionary);

    static QVTTransactionType *transactionTypeForIdentifier(const QString &identifier,
                                                            mirvo::ManagedObjectContext *context);
    static QVTTransactionType *transactionTypeForLocaizedName(const QString &localizedName,
                                                              mirvo::ManagedObjectContext *context);
    // Sorted by securityRelated, then name.
    static QList<QVTTransactionType *> transactionTypesMatchingPredicate(const mirvo::Predicate &predicate,
                                                                         mirvo::ManagedObjectContext *context);

    // The type a rule names by its id or, as documents of earlier builds
    // may, by its name in the interface's language.
    static QVTTransactionType *transactionTypeNamed(const QString &name, mirvo::ManagedObjectContext *context);
    // The predicate with every comparison of a type's shown name
    // ("transaction.transactionType.localizedName" is or is not a name) made
    // a comparison of its id: the shown name follows the interface's
    // language, the id never changes.
    static mirvo::Predicate predicateComparingIdentifiers(const mirvo::Predicate &predicate,
                                                          mirvo::ManagedObjectContext *context);

    // The 21 identifiers the rules know.
    static const QStringList &knownIdentifiers();
};

// The application's list of transaction types: the dictionaries under
// "transactionTypes" of the Transaction_Types resource; empty with an
// error when the resource cannot be read.
QVariantList qvtDefaultTransactionTypeDictionaries(mirvo::Error *error = nullptr);
