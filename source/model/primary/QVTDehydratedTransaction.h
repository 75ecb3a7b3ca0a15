#pragma once

#include "primary/QVTDehydratedLineItem.h"

#include "core/Error.h"
#include "decimal/Decimal.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

class QVTLineItem;

inline constexpr auto kQVTDehydratedTransactionPboardType = "QVTDehydratedTransactionPboardType";

// A transaction seen from one of its line items (its main line item), as a
// plain value that leaves the object context: for the pasteboard, drag and
// drop, and transaction templates. Accounts, categories and securities are
// referenced by unique id and by name. The check number, the currency, the
// statement and the file attachment do not travel.
class QVTDehydratedTransaction
{
public:
    QVTDehydratedTransaction() = default;
    // The form of the line item's transaction, seen from that line item.
    explicit QVTDehydratedTransaction(const QVTLineItem &lineItem);

    const QString &title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    const QString &note() const { return m_note; }
    void setNote(const QString &note) { m_note = note; }
    const std::optional<mirvo::Decimal> &amount() const { return m_amount; }
    void setAmount(const std::optional<mirvo::Decimal> &amount) { m_amount = amount; }
    const QDateTime &date() const { return m_date; }
    void setDate(const QDateTime &date) { m_date = date; }
    const QString &transactionTypeID() const { return m_transactionTypeID; }
    void setTransactionTypeID(const QString &id) { m_transactionTypeID = id; }
    const std::optional<mirvo::Decimal> &exchangeRate() const { return m_exchangeRate; }
    void setExchangeRate(const std::optional<mirvo::Decimal> &rate) { m_exchangeRate = rate; }
    const std::optional<bool> &cleared() const { return m_cleared; }
    void setCleared(const std::optional<bool> &cleared) { m_cleared = cleared; }
    const QString &accountID() const { return m_accountID; }
    void setAccountID(const QString &id) { m_accountID = id; }
    const QString &accountFullName() const { return m_accountFullName; }
    void setAccountFullName(const QString &name) { m_accountFullName = name; }
    const QList<QVTDehydratedLineItem> &orderedDehydratedLineItems() const { return m_lineItems; }
    void setOrderedDehydratedLineItems(const QList<QVTDehydratedLineItem> &lineItems) { m_lineItems = lineItems; }
    const QString &securityID() const { return m_securityID; }
    void setSecurityID(const QString &id) { m_securityID = id; }
    const QString &securityName() const { return m_securityName; }
    void setSecurityName(const QString &name) { m_securityName = name; }
    const QString &securitySymbol() const { return m_securitySymbol; }
    void setSecuritySymbol(const QString &symbol) { m_securitySymbol = symbol; }
    const QString &securityCurrencyCode() const { return m_securityCurrencyCode; }
    void setSecurityCurrencyCode(const QString &code) { m_securityCurrencyCode = code; }
    const std::optional<mirvo::Decimal> &securityPricePerShare() const { return m_securityPricePerShare; }
    void setSecurityPricePerShare(const std::optional<mirvo::Decimal> &price) { m_securityPricePerShare = price; }
    const std::optional<mirvo::Decimal> &securityShares() const { return m_securityShares; }
    void setSecurityShares(const std::optional<mirvo::Decimal> &shares) { m_securityShares = shares; }
    const std::optional<mirvo::Decimal> &securityCommission() const { return m_securityCommission; }
    void setSecurityCommission(const std::optional<mirvo::Decimal> &commission) { m_securityCommission = commission; }
    const std::optional<mirvo::Decimal> &securityIncome() const { return m_securityIncome; }
    void setSecurityIncome(const std::optional<mirvo::Decimal> &income) { m_securityIncome = income; }
    qint32 securityDistribution() const { return m_securityDistribution; }
    void setSecurityDistribution(qint32 distribution) { m_securityDistribution = distribution; }

    void encodeWithCoder(mirvo::KeyedArchiver &archiver) const;
    static QVTDehydratedTransaction decodeWithCoder(mirvo::KeyedUnarchiver &unarchiver);

    friend bool operator==(const QVTDehydratedTransaction &, const QVTDehydratedTransaction &) = default;

    // The pasteboard form: the keyed archive of an array of forms.
    static QByteArray pasteboardData(const QList<QVTDehydratedTransaction> &transactions, mirvo::Error *error = nullptr);
    // Pasteboard data is outside input: only the form's own classes and the
    // values they hold are decoded, anything else is refused with the
    // unarchiver's error, as is a root that is not an array of forms.
    static std::optional<QList<QVTDehydratedTransaction>> transactionsFromPasteboardData(const QByteArray &data,
                                                                                         mirvo::Error *error);
    // The classes a reader of the form allows.
    static QStringList archiveClassNames();

private:
    QString m_title;
    QString m_note;
    std::optional<mirvo::Decimal> m_amount;
    QDateTime m_date;
    QString m_transactionTypeID;
    std::optional<mirvo::Decimal> m_exchangeRate;
    std::optional<bool> m_cleared;
    QString m_accountID;
    QString m_accountFullName;
    QList<QVTDehydratedLineItem> m_lineItems;
    QString m_securityID;
    QString m_securityName;
    QString m_securitySymbol;
    QString m_securityCurrencyCode;
    std::optional<mirvo::Decimal> m_securityPricePerShare;
    std::optional<mirvo::Decimal> m_securityShares;
    std::optional<mirvo::Decimal> m_securityCommission;
    std::optional<mirvo::Decimal> m_securityIncome;
    qint32 m_securityDistribution = 0;
};

Q_DECLARE_METATYPE(QVTDehydratedTransaction)

// Registers the coders of the three form classes with the shared archive
// registry; safe to call again and from any thread.
void qvtRegisterDehydratedTransactionArchiveClasses();
