#pragma once

#include "primary/QVTAccount.h"
#include "primary/QVTTransaction.h"

#include "decimal/Decimal.h"

#include <QImage>
#include <QUrl>

#include <limits>
#include <optional>

class QVTGroupAccount;
class QVTCurrency;
class QVTDehydratedTransaction;
class QVTMissingExchangeRates;
class QVTPrimaryAccountBalanceState;

// A source account: the place money is kept, in one currency. Also the
// base of group and smart accounts, which share its type, order and flags.
//
// Types: 0 Checking, 1 Savings, 2 Credit Card, 3 Other, 4 Investment,
// 5 Smart, 6 Group, 7 Asset, 8 Liability, 9 Cash, 10 Loan, 11 Money Market,
// 12 Line of Credit, 13 401K.
class QVTPrimaryAccount : public QVTAccount
{
public:
    static constexpr quint64 kAppendIndex = std::numeric_limits<quint64>::max();

    void setAccountType(qint32 type) { setIntegerValue(QStringLiteral("type"), type); }
    QString accountTypeDisplayName() const { return displayNameForAccountType(accountType()); }

    // 1, or -1 for smart, group and unknown types (the last with a soft check).
    qint32 accountRole() const override;
    // Types 2, 8, 10 and 12: the account's natural sense is a debt.
    bool debit() const override;
    // Types 4 and 13 hold shares.
    bool supportsSecurityLineItems() const override;
    QList<QVTTransactionType *> validTransactionTypes() const override;

    QVTCurrency *currency() const override;
    // Does nothing for the same currency; balances are not recalculated.
    void setCurrency(QVTCurrency *currency);

    std::optional<mirvo::Decimal> thresholdBalance() const { return decimalValue(QStringLiteral("minBalance")); }
    void setThresholdBalance(const std::optional<mirvo::Decimal> &balance);
    bool includeInAccountTotals() const { return boolValue(QStringLiteral("includeInTotal")).value_or(false); }
    void setIncludeInAccountTotals(bool include) { setBoolValue(QStringLiteral("includeInTotal"), include); }
    QString bankName() const { return stringValue(QStringLiteral("bankName")); }
    void setBankName(const QString &name);
    QString bankRoutingNumber() const { return stringValue(QStringLiteral("routingNumber")); }
    void setBankRoutingNumber(const QString &number) { setStringValue(QStringLiteral("routingNumber"), number); }
    QString bankAccountNumber() const { return stringValue(QStringLiteral("number")); }
    void setBankAccountNumber(const QString &number) { setStringValue(QStringLiteral("number"), number); }
    // From the stored text; invalid when there is none.
    QUrl bankWebSiteURL() const;
    void setBankWebSiteURL(const QUrl &url);
    // The address exactly as stored; empty when there is none.
    QString bankWebSiteURLText() const { return stringValue(QStringLiteral("webAddress")); }
    // Stores the text as given (an empty text clears the address).
    void setBankWebSiteURLText(const QString &text);
    std::optional<mirvo::Decimal> interestRate() const { return decimalValue(QStringLiteral("interestRate")); }
    void setInterestRate(const std::optional<mirvo::Decimal> &rate) { setDecimalValue(QStringLiteral("interestRate"), rate); }
    QDateTime lastImportDate() const { return dateValue(QStringLiteral("lastImportDate")); }
    void setLastImportDate(const QDateTime &date) { setDateValue(QStringLiteral("lastImportDate"), date); }

    // The account's statements by start date.
    QList<mirvo::ManagedObject *> orderedStatements() const;

    QVTGroupAccount *parentGroup() const;
    // Unique among every account and category.
    bool validateName(QString *name, mirvo::Error *error) const override;
    // Loan details belong to Loan accounts only (internal error 1003).
    bool validateLoanDetails(const mirvo::ManagedObject *loanDetails, mirvo::Error *error) const;

    // Into the group (null: the top level) at the index; an index past the
    // end appends. Both sibling lists are renumbered from 0. An account
    // cannot go into itself (code 3); nothing changes then.
    bool moveToGroupAccount(QVTGroupAccount *group, quint64 index, mirvo::Error *error = nullptr);

    QString fullyQualifiedDisplayName() const override { return QString(QChar(0x2022)) + name(); }
    QString imageURL() const { return imageURLForAccountType(accountType()); }
    QImage image() const { return imageForAccountType(accountType()); }

    QVariant valueForKey(const QString &key) const override;

    // The source account types (role 1), in the order menus show them.
    static QList<qint32> sourceAccountTypes();
    static QString displayNameForAccountType(qint32 type);
    // The resource name of the type's image ("checking", "credit_card"...).
    static QString imageNameForAccountType(qint32 type);
    static QString imageURLForAccountType(qint32 type);
    static QImage imageForAccountType(qint32 type);

    // With nil: the top level in source-list order (index, then creation).
    static QList<QVTPrimaryAccount *> orderedPrimaryAccountsWithParent(const QVTGroupAccount *group, bool active,
                                                                       mirvo::ManagedObjectContext *context);
    // Source accounts only (no group or smart accounts), by name.
    static QList<QVTPrimaryAccount *> orderedSourceAccountsLimitToActive(bool active,
                                                                         mirvo::ManagedObjectContext *context);
    static QVTPrimaryAccount *primaryAccountForName(const QString &name, mirvo::ManagedObjectContext *context);
    // Validates the name (global), inserts, and appends the account at
    // the end of the top level with balance 0 and includeInTotal YES.
    static QVTPrimaryAccount *insertNewPrimaryAccount(const QString &name, qint32 type, QVTCurrency *currency,
                                                      mirvo::ManagedObjectContext *context, mirvo::Error *error);

public:
    qint32 accountType() const;

    // Line items and balances
    //
    // The frozen order while line items are edited, else the kept order.
    QList<QVTLineItem *> orderedLineItems() override;
    void beginEditingLineItems();
    void endEditingLineItems();
    bool isEditingLineItems() const;
    // Holds back balance recalculations only, the order staying live: for
    // one change made in several steps (a posting sets its lines one by
    // one). Nests with the editing above; the outermost end recalculates.
    void beginBalanceChanges();
    void endBalanceChanges();
    // Brings the running balances held back so far up to date now, inside
    // the brackets, for a reader that needs them before the brackets end
    // (nothing while the order is frozen for editing).
    void settleBalances();
    // Recalculates the running balances from the date (an invalid date: from
    // the first line item), or only remembers the earliest request while
    // line items are being edited.
    void setNeedsBalanceRecalcForDate(const QDateTime &date) override;
    // The running balance of the last line item dated before the date; with
    // an invalid date, of the last line item; 0 without one.
    mirvo::Decimal balanceByDate(const QDateTime &date);
    // Same-day reorder: renumbers the day's line items and moves their
    // transactions to the start of the day.
    void moveLineItem(QVTLineItem *lineItem, QVTLineItem *target, bool before);
    // A line item that has just come onto its day in this account (booked
    // here, or its transaction moved to another day) goes after the others
    // of that day, so that a day keeps the order its entries came in: when
    // any of them has a place within the day, it takes the next one. A day
    // whose line items have no place is left to their creation times.
    void placeLineItemLastInItsDay(QVTLineItem *lineItem);
    // The line item goes before every other of its day, its transaction to
    // the start of the day (the opening balance of a new account).
    void placeLineItemFirstInItsDay(QVTLineItem *lineItem);
    // The suggested next check number, or nullopt without one.
    std::optional<qint64> bestTransactionNumber();
    qint64 nextTransactionNumber();
    // A new transaction in this account; answers its line item booked here.
    QVTLineItem *insertNewTransaction(const QDateTime &date);
    // The same, made whole at once from plain legs (see
    // QVTTransaction::insertNewPlainTransaction); null when a leg is not plain.
    QVTLineItem *insertNewPlainTransaction(const QDateTime &date, const mirvo::Decimal &amount,
                                           const QList<QVTTransaction::PlainLeg> &legs, qsizetype absorbingLeg,
                                           QVTTransactionType *type = nullptr);
    mirvo::Decimal totalBalance() const { return decimalValue(QStringLiteral("totalBalance")).value_or(mirvo::Decimal(0)); }

    // Copying, transport and calculations
    //
    // The balance before the date in the currency (zero without one); a
    // missing rate counts as 1 and its pair is added to `missingRates`.
    mirvo::Decimal balanceForDate(const QDateTime &date, QVTCurrency *currency,
                                  QVTMissingExchangeRates *missingRates = nullptr);
    // The market value of the shares held before the date, at each
    // security's latest price up to that day, in the currency.
    mirvo::Decimal securitiesValueOnDate(const QDateTime &date, QVTCurrency *currency,
                                         QVTMissingExchangeRates *missingRates = nullptr);
    mirvo::Decimal securitiesValueOnDate(const QDateTime &date);
    // The same at each of the dates, in the account's currency, from one
    // replay of its line items: reports ask it for every interval.
    std::vector<mirvo::Decimal> securitiesValuesOnDates(const std::vector<QDateTime> &dates,
                                                        QVTMissingExchangeRates *missingRates = nullptr);
    // Inserts each form as a new transaction of this account and answers
    // the new line items booked here. When one form is refused (a security
    // in another currency than this investment account's) nothing is
    // inserted, the error is set and the answer is empty.
    QList<QVTLineItem *> hydrateTransactionsFromDehyratedTransactions(const QList<QVTDehydratedTransaction> &forms,
                                                                      mirvo::Error *error);
    bool validateDehydratedTransaction(const QVTDehydratedTransaction &form, mirvo::Error *error) const;

    // Background balances
    //
    // The figures the calculation feature keeps for this account (zero until
    // computed); the first read switches the background calculations on.
    // The conversions answer the figure in `currency`; a missing rate
    // counts as 1 and its pair is added to `missingRates`, as are the pairs
    // the cached figure itself was computed without.
    mirvo::Decimal securitiesValue(QVTMissingExchangeRates *missingRates = nullptr) const;
    mirvo::Decimal clearedValue() const;
    mirvo::Decimal reconciledValue() const;
    mirvo::Decimal smartAccountValue(QVTMissingExchangeRates *missingRates = nullptr) const;
    virtual mirvo::Decimal cashBalanceForCurrency(QVTCurrency *currency, QVTMissingExchangeRates *missingRates = nullptr) const;
    virtual mirvo::Decimal securitiesValueForCurrency(QVTCurrency *currency,
                                                      QVTMissingExchangeRates *missingRates = nullptr) const;
    // What a group or smart account is worth, in `currency` (the display
    // currency): the smart account's value, the group's cash and securities.
    mirvo::Decimal gatheredValueForCurrency(QVTCurrency *currency, QVTMissingExchangeRates *missingRates = nullptr) const;
    virtual mirvo::Decimal clearedValueForCurrency(QVTCurrency *currency,
                                                   QVTMissingExchangeRates *missingRates = nullptr) const;
    virtual mirvo::Decimal reconciledValueForCurrency(QVTCurrency *currency,
                                                      QVTMissingExchangeRates *missingRates = nullptr) const;

private:
    QVTPrimaryAccountBalanceState &balanceState();
    std::shared_ptr<QVTPrimaryAccountBalanceState> m_balanceState;
};
