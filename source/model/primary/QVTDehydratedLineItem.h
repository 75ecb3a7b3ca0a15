/*
 * Holds one sibling line item as a copyable value with no pointer into the live model, so it can
 * outlive the object it was built from. It is filled from a live line item, by the setters or by
 * decodeWithCoder, and an enclosing transaction form carries it in a list.
 */
#pragma once

#include "primary/QVTDehydratedAccount.h"

#include "decimal/Decimal.h"

#include <QMetaType>
#include <QString>

#include <optional>

class QVTLineItem;

// One sibling line item of a transaction in transport form.
class QVTDehydratedLineItem
{
public:
    QVTDehydratedLineItem() = default;
    explicit QVTDehydratedLineItem(const QVTLineItem &lineItem);

    const QString &memo() const { return m_memo; }
    void setMemo(const QString &memo) { m_memo = memo; }
    const std::optional<mirvo::Decimal> &transactionAmount() const { return m_transactionAmount; }
    void setTransactionAmount(const std::optional<mirvo::Decimal> &amount) { m_transactionAmount = amount; }
    const std::optional<mirvo::Decimal> &exchangeRate() const { return m_exchangeRate; }
    void setExchangeRate(const std::optional<mirvo::Decimal> &rate) { m_exchangeRate = rate; }
    const std::optional<bool> &cleared() const { return m_cleared; }
    void setCleared(const std::optional<bool> &cleared) { m_cleared = cleared; }
    // None for an uncategorised line item.
    const std::optional<QVTDehydratedAccount> &dehydratedAccount() const { return m_dehydratedAccount; }
    void setDehydratedAccount(const std::optional<QVTDehydratedAccount> &account) { m_dehydratedAccount = account; }

    void encodeWithCoder(mirvo::KeyedArchiver &archiver) const;
    static QVTDehydratedLineItem decodeWithCoder(mirvo::KeyedUnarchiver &unarchiver);

    // Compares member by member, nested account included; an empty optional differs from one that
    // holds zero or false.
    friend bool operator==(const QVTDehydratedLineItem &, const QVTDehydratedLineItem &) = default;

private:
    QString m_memo;
    // Empty means not given: hydration then uses 0 for the amount and 1 for the rate.
    std::optional<mirvo::Decimal> m_transactionAmount;
    std::optional<mirvo::Decimal> m_exchangeRate;
    std::optional<bool> m_cleared;
    std::optional<QVTDehydratedAccount> m_dehydratedAccount;
};

// Lets the value sit in a QVariant, as archiving requires.
Q_DECLARE_METATYPE(QVTDehydratedLineItem)
