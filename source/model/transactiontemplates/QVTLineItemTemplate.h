#pragma once

#include "core/Error.h"
#include "decimal/Decimal.h"
#include "store/ManagedObject.h"

#include <QDateTime>

#include <optional>

class QVTAccount;
class QVTTransactionTemplate;

// One split line of a transaction template: a category or transfer account
// by unique id, an amount in the sign convention of line items and a memo.
class QVTLineItemTemplate : public mirvo::ManagedObject
{
public:
    QVTTransactionTemplate *transactionTemplate() const;

    QString accountID() const { return stringValue(QStringLiteral("accountID")); }
    void setAccountID(const QString &accountID) { setStringValue(QStringLiteral("accountID"), accountID); }
    // The source account with that id, else the category; null when the
    // document has neither (the line then counts as uncategorised).
    QVTAccount *account() const;
    // Null clears the account.
    void setAccount(const QVTAccount *account);

    std::optional<mirvo::Decimal> transactionAmount() const { return decimalValue(QStringLiteral("transactionAmount")); }
    void setTransactionAmount(const std::optional<mirvo::Decimal> &amount)
    {
        setDecimalValue(QStringLiteral("transactionAmount"), amount);
    }
    QString memo() const { return stringValue(QStringLiteral("memo")); }
    void setMemo(const QString &memo) { setStringValue(QStringLiteral("memo"), memo); }
    bool variableAmount() const { return boolValue(QStringLiteral("variableAmount")).value_or(false); }
    void setVariableAmount(bool variable) { setBoolValue(QStringLiteral("variableAmount"), variable); }
    QDateTime creationTime() const { return dateValue(QStringLiteral("creationTime")); }
    // The creation time as kept, without making a date: for sorting.
    std::optional<qint64> creationMilliseconds() const { return dateMilliseconds(property(QStringLiteral("creationTime"))); }
};
