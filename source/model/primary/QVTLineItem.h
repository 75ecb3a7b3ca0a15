#pragma once

#include "primary/QVTModelObject.h"

#include "core/Error.h"
#include "decimal/Decimal.h"

#include <QList>

#include <optional>

namespace mirvo {
class ManagedObjectContext;
}

class QVTAccount;
class QVTCurrency;
class QVTSecurity;
class QVTStatement;
class QVTTransaction;

// One leg of a transaction, booked to an account or uncategorised. It keeps
// three numbers consistent: the transaction amount (in the transaction's
// currency, summing to zero over the transaction), the exchange rate, and
// the account amount (in the account's currency, what running balances add
// up), which is derived and never stored. In investment accounts a security
// trade or income changes how the account amount is formed.
class QVTLineItem : public QVTModelObject
{
public:
    using OptionalDecimal = std::optional<mirvo::Decimal>;

    QVTTransaction *transaction() const;
    QVTAccount *account() const;
    // Moves the line item to another account (or none), resetting what the
    // new account cannot hold, then balances the transaction and asks both
    // accounts for running balances from the transaction's date.
    void setAccount(QVTAccount *account);

    mirvo::Decimal transactionAmount() const;
    OptionalDecimal exchangeRate() const;
    QVTCurrency *accountCurrency() const;
    QVTCurrency *transactionCurrency() const;
    mirvo::Decimal accountAmount() const;
    // The account amount of a line item without any security field, from
    // its stored amount and rate (what accountAmount answers for it).
    static mirvo::Decimal accountAmountWithoutSecurity(const OptionalDecimal &transactionAmount, const OptionalDecimal &exchangeRate);

    // nullopt sets 0. Both keep the exchange rate where the triple allows.
    void setTransactionAmount(const OptionalDecimal &amount);
    void setAccountAmount(const OptionalDecimal &amount);
    // Completes and checks the triple, then stores it, balances the
    // transaction and asks the account for running balances. A refused
    // triple is logged and reported as a failed assertion; the line item is
    // then left as it was and false is answered.
    bool setTransactionAmount(const OptionalDecimal &transactionAmount, const OptionalDecimal &exchangeRate,
                              const OptionalDecimal &accountAmount);
    // For a new line item of a transaction being made whole at once: books
    // it to a plain account (QVTTransaction::isPlainLegAccount) at the
    // amount, already rounded, at rate 1, without balancing, validating or
    // asking for running balances; the maker of the transaction does those.
    void bookPlainLeg(QVTAccount *account, const mirvo::Decimal &amount);

    // 2 with a statement, else 1 when cleared, else 0.
    qint32 reconciledState() const;
    std::optional<bool> cleared() const;
    void setCleared(std::optional<bool> cleared);
    QString memo() const { return stringValue(QStringLiteral("memo")); }
    void setMemo(const QString &memo);
    QVTStatement *statement() const;
    void setStatement(QVTStatement *statement);
    OptionalDecimal runningBalance() const;
    // Only the account's recalculation writes it; not a user change.
    void setRunningBalance(const OptionalDecimal &balance);
    qint32 intraDaySortIndex() const;
    // As kept, nil apart from 0: the register orders by it.
    std::optional<qint64> storedIntraDaySortIndex() const;
    void setIntraDaySortIndex(qint32 index);

    // The transaction's line items in creation order, without this one.
    QList<QVTLineItem *> orderedSiblingLineItems() const;
    // The package's active destination accounts less those another line
    // item of the transaction is booked to (its own stays).
    QList<QVTAccount *> orderedValidDestinationAccounts() const;

    // Securities.
    QVTSecurity *security() const;
    OptionalDecimal securityShares() const { return decimalValue(QStringLiteral("shares")); }
    OptionalDecimal securityPricePerShare() const { return decimalValue(QStringLiteral("price")); }
    // None for income types, else the stored commission.
    OptionalDecimal securityCommission() const;
    // None unless the type is an income type.
    OptionalDecimal securityIncome() const;
    // 1 cash, 2 transfer, 3 reinvest; 0 without security data in an account
    // that holds securities under a type that requires one.
    qint32 securityDistribution() const;
    void setSecurity(QVTSecurity *security);
    void setSecurityShares(const OptionalDecimal &shares);
    void setSecurityPricePerShare(const OptionalDecimal &price);
    void setSecurityCommission(const OptionalDecimal &commission);
    void setSecurityIncome(const OptionalDecimal &income);
    void setSecurityDistribution(qint32 distribution);
    mirvo::Decimal securityAmount() const;
    mirvo::Decimal securityNetAmountAfterIncome() const;
    bool hasSecurityData() const;
    bool accountAmountLockedToZero() const;
    bool accountAmountLockedToSecuriyAmount() const;
    bool canVaryAccountAmount() const;
    bool canVaryExchangeRate() const;
    bool canVaryTransactionAmount() const;
    bool canVarySecurityAmount() const;

    // Validation: each may replace the value; refusals are internal errors
    // 1004 to 1012 or model errors of securities.
    bool validateValue(const QString &key, QVariant &value, mirvo::Error *error) override;
    bool validatesValue(const mirvo::PropertyDescription *attribute) const override;
    bool validateExchangeRate(OptionalDecimal *rate, mirvo::Error *error) const;
    bool validateSecurity(QVTSecurity *security, mirvo::Error *error) const;
    bool validateSecurityPricePerShare(OptionalDecimal *price, mirvo::Error *error) const;
    bool validateSecurityShares(OptionalDecimal *shares, mirvo::Error *error) const;
    bool validateSecurityCommission(OptionalDecimal *commission, mirvo::Error *error) const;
    bool validateTransactionAmount(OptionalDecimal *transactionAmount, OptionalDecimal *accountAmount,
                                   mirvo::Error *error) const;
    // Any of the three places may be null (not offered); a place holding
    // nullopt is missing and is filled in on acceptance.
    bool validateTransactionAmount(OptionalDecimal *transactionAmount, OptionalDecimal *exchangeRate,
                                   OptionalDecimal *accountAmount, mirvo::Error *error) const;
    bool validateTransactionAmount(OptionalDecimal *transactionAmount, mirvo::Error *error) const;
    bool validateAccountAmount(OptionalDecimal *accountAmount, mirvo::Error *error) const;
    bool validateSecurityInfo(mirvo::Error *error) const;

    // A change of the line item is a change of its transaction.
    void markAsModified();

    // Stored keys, then the keys libraries added (QVTDerivedKeys).
    QVariant valueForKey(const QString &key) const override;

    static QVTLineItem *lineItemForId(const QString &uniqueID, mirvo::ManagedObjectContext *context);
    // Every uncategorised line item, by transaction date then creation time.
    static QList<QVTLineItem *> orderedUncategoirzedLineItemsForManadedObjectContext(mirvo::ManagedObjectContext *context);

private:
    bool signRule(const mirvo::Decimal &transactionAmount, const mirvo::Decimal &accountAmount,
                  const mirvo::Decimal &netSecurityAmount) const;
    void updateForSecurityAmount();
    void clearSecurityFields();
};
