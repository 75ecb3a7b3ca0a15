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
class QVTLineItem;
class QVTPrimaryAccount;
class QVTTransactionFileAttachment;
class QVTTransactionType;

// One transaction: a date, a payee, a currency and its line items, whose
// transaction amounts sum to zero with at least one in a source account.
//
// Changes are made inside editing brackets, which nest. While one is open a
// change of amounts only records which line item the user fixed; when the
// outermost closes the transaction balances once: it deletes itself without
// a source-account line item, tops itself up to two line items and puts the
// difference on one chosen line item (or on a new uncategorised one).
class QVTTransaction : public QVTModelObject
{
public:
    QDateTime date() const;
    // The date as kept, without making a date: for sorting.
    std::optional<qint64> dateInMilliseconds() const;
    // Moves the register order and running balances of every account
    // involved; the undo action is named "Date Change".
    void setDate(const QDateTime &date);
    QString title() const { return stringValue(QStringLiteral("title")); }
    void setTitle(const QString &title);
    QString note() const { return stringValue(QStringLiteral("note")); }
    void setNote(const QString &note);
    // Both, stamped modified once: what a posting or an import sets.
    void setTitleAndNote(const QString &title, const QString &note);
    std::optional<qint64> checkNumber() const { return integerValue(QStringLiteral("checkNumber")); }
    void setCheckNumber(std::optional<qint64> number);
    QVTTransactionType *transactionType() const;
    void setTransactionType(QVTTransactionType *type);
    QVTCurrency *currency() const;
    // Line items in the new currency take their account amount as
    // transaction amount at rate 1; then the transaction balances.
    void setCurrency(QVTCurrency *currency);

    // By creation time, then unique id, so the order is fixed.
    QList<QVTLineItem *> orderedLineItems() const;
    bool isSplit() const;
    // The line item that stands for the transaction: of the source-account
    // line items in orderedLineItems, the largest outflow, else the largest
    // inflow, else the first.
    QVTLineItem *mainLineItem() const;

    QVTLineItem *insertNewLineItem();
    QVTLineItem *lineItemForId(const QString &uniqueID) const;
    // Always succeeds; rebalances unless a bracket is open.
    bool deleteLineItem(QVTLineItem *lineItem, mirvo::Error *error = nullptr);

    void beginEditing();
    void endEditing() { endEditingWithFixupLineItem(nullptr); }
    void endEditingWithFixupLineItem(QVTLineItem *fixUpLineItem);
    void clearEditingHistory();
    qint32 editingCount() const { return m_editingCount; }
    void balanceTransactionWithFixedLineItem(QVTLineItem *fixedLineItem, bool fixedExchangeRate,
                                             QVTLineItem *fixUpLineItem);
    bool hasAtLeastOneSourceAccount() const;
    // Called by the balancing once per foreign currency it meets; by design
    // it changes nothing (the rates stay as their line items hold them).
    void normalizeExchangeRatesForCurrency(QVTCurrency *currency, const std::optional<mirvo::Decimal> &rate);
    bool isTransactionBalanced() const;
    void setAccountsNeedBalanceRecalcForDate(const QDateTime &date);

    QVTTransactionFileAttachment *fileAttachment() const;
    QVTTransactionFileAttachment *transactionFileAttachmentCreate(bool create);
    bool deleteFileAttachment(mirvo::Error *error = nullptr);

    // Stored keys, then the keys libraries added (QVTDerivedKeys).
    QVariant valueForKey(const QString &key) const override;
    bool validateValue(const QString &key, QVariant &value, mirvo::Error *error) override;
    // Only the date: a save need not ask about the other attributes.
    bool validatesValue(const mirvo::PropertyDescription *attribute) const override;
    bool validateDate(QVariant &value, mirvo::Error *error) const;

    // The new transaction's line item booked to the account; a second,
    // uncategorised line item stands beside it.
    static QVTLineItem *insertNewTransactionWithPrimaryAcccount(QVTPrimaryAccount *account, const QDateTime &date,
                                                               mirvo::ManagedObjectContext *context);

    // A leg of a transaction made whole at once. Plain: it has no account,
    // or a source account or category that holds no securities and keeps
    // the transaction's currency, so its account amount is its transaction
    // amount at rate 1. Without a memo the leg keeps none.
    struct PlainLeg
    {
        QVTAccount *account = nullptr;
        mirvo::Decimal amount;
        std::optional<QString> memo;
    };
    static bool isPlainLegAccount(const QVTAccount *account, const QVTCurrency *currency);
    // The transaction of `account` with its line item at `amount` and the
    // legs after it, in their order, as an editing bracket setting those
    // amounts would leave it: amounts rounded, and any difference put on the
    // leg at `absorbingLeg` (-1: the account's line item). Of the type given,
    // else the account's default. Nothing is validated or balanced in
    // between, which is what makes it cheap; null, and nothing made, when
    // the account or a leg is not plain.
    static QVTLineItem *insertNewPlainTransaction(QVTPrimaryAccount *account, const QDateTime &date,
                                                  const mirvo::Decimal &amount, const QList<PlainLeg> &legs,
                                                  qsizetype absorbingLeg, QVTTransactionType *type,
                                                  mirvo::ManagedObjectContext *context);

private:
    // Whether a change of date takes the transaction to another day of the
    // package calendar.
    bool movesToAnotherDay(const QDateTime &oldDate, const QDateTime &newDate) const;
    // Deposit, Charge, POS or Buy, by the kind of account.
    void setDefaultTransactionType(const QVTPrimaryAccount *account);
    // A new line item created at that time (kept milliseconds).
    QVTLineItem *insertNewLineItemCreatedAt(qint64 milliseconds);
    // The same without marking the transaction modified, for a caller that
    // marks it once when it is done.
    QVTLineItem *makeLineItemCreatedAt(qint64 milliseconds);
    void recordFixedLineItem(QVTLineItem *lineItem, bool fixedExchangeRate);
    void balance(QVTLineItem *fixedLineItem, bool fixedExchangeRate, QVTLineItem *fixUpLineItem);

    QVTLineItem *m_lastFixedLineItem = nullptr;
    bool m_lastFixedExchangeFlag = false;
    bool m_balancing = false;
    qint32 m_editingCount = 0;
};
