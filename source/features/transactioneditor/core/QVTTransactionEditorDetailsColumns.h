#pragma once

#include "core/Error.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class QVTFNumberFormatter;
class QVTLineItem;

// The columns of the editor's split-lines table, by identifier: what each
// reads from a split line, how a typed value is checked and written, and
// which formatter shows its amounts. Amounts travel as Decimal (a null
// QVariant is nil); names and memos as text.
namespace QVTTransactionEditorDetailsColumns {

inline constexpr auto kCategoryColumn = "category";
inline constexpr auto kMemoColumn = "memo";
inline constexpr auto kAccountDebitAmountColumn = "accountDebitAmount";
inline constexpr auto kAccountCreditAmountColumn = "accountCreditAmount";
inline constexpr auto kAccountAmountColumn = "accountAmount";
inline constexpr auto kExchangeRateColumn = "exchangeRate";
inline constexpr auto kTransactionAmountColumn = "transactionAmount";

// Refusals of a column edit that the line item's own validators do not make.
inline constexpr auto kQVTTransactionEditorDetailsErrorDomain = "QVTTransactionEditorDetailsErrorDomain";
enum DetailsErrorCode {
    QVTDetailsUnknownColumn = 1,
    QVTDetailsNoSplitLine = 2,
    QVTDetailsValueType = 3,
};

// Withdrawal and deposit for a transaction in one currency; the account
// amount, rate and transaction amount in their place when a split line is
// in another currency. Category and memo lead both.
const QStringList &singleCurrencyColumns();
const QStringList &multiCurrencyColumns();

// The five amount columns, whose edits rebalance the transaction; category
// and memo are plain writes.
bool isAmountColumn(const QString &identifier);
bool isKnownColumn(const QString &identifier);

QVariant value(const QVTLineItem &lineItem, const QString &identifier);
// Checks and normalises `value` (a Decimal, decimal text or nil for
// amounts; text for names) without changing the line item.
bool validateValue(const QVTLineItem &lineItem, const QString &identifier, QVariant *value, mirvo::Error *error);
// Writes a value validateValue accepted. Amount writes record the line as
// the one the user fixed; the caller's editing bracket balances.
void setValue(QVTLineItem &lineItem, const QString &identifier, const QVariant &value);

// Account amounts in the line's account currency, the transaction amount in
// the transaction's; null for columns that show no money.
const QVTFNumberFormatter *currencyFormatter(const QVTLineItem &lineItem, const QString &identifier);
// Rates: a decimal number with up to 12 fraction digits.
const QVTFNumberFormatter &exchangeRateFormatter();

} // namespace QVTTransactionEditorDetailsColumns
