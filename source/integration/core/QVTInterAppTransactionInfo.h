#pragma once

#include "core/Error.h"
#include "decimal/Decimal.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace mirvo {
class Calendar;
}

// The keys of a sibling's transaction dictionary, matched exactly (their
// mixed capitalisation included).
inline constexpr auto kDNAccountIdentifier = "DNAccountIdentifier";
inline constexpr auto kDNtransactionDate = "DNtransactionDate";
inline constexpr auto kDNtransactionAmount = "DNtransactionAmount";
inline constexpr auto kDNTransactionName = "DNTransactionName";
inline constexpr auto kDNtransactionMemo = "DNtransactionMemo";
inline constexpr auto kDNTransactionCategory = "DNTransactionCategory";

// A transaction dictionary read and checked as a whole before anything is
// changed: texts are texts of at most 1,000 characters, the amount a
// finite number (any number, or text that is one number), the date a date
// or ISO 8601 text. Keys it does not know are ignored.
class QVTInterAppTransactionInfo
{
public:
    // A date without a time is the start of that day in the calendar.
    static std::optional<QVTInterAppTransactionInfo> fromDictionary(const QVariantMap &dictionary,
                                                                    const mirvo::Calendar &calendar,
                                                                    mirvo::Error *error);

    QString accountIdentifier() const { return m_accountIdentifier; }
    // Invalid when the dictionary gives none: the transaction is dated now.
    QDateTime date() const { return m_date; }
    // Zero when the dictionary gives none.
    mirvo::Decimal amount() const { return m_amount; }
    std::optional<QString> payee() const { return m_payee; }
    std::optional<QString> memo() const { return m_memo; }
    std::optional<QString> categoryName() const { return m_categoryName; }

private:
    QString m_accountIdentifier;
    QDateTime m_date;
    mirvo::Decimal m_amount;
    std::optional<QString> m_payee;
    std::optional<QString> m_memo;
    std::optional<QString> m_categoryName;
};

// An amount from another process: a Decimal, any integer or floating
// number (a double through its shortest text), or text that is exactly one
// decimal number (white space around it allowed). Booleans, non-finite
// numbers and other text are refused (not-a-number).
mirvo::Decimal qvtInterAppDecimalFromValue(const QVariant &value);
