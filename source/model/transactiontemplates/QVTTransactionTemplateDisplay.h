#pragma once

#include "base/QVTFNumberFormatter.h"
#include "core/Error.h"
#include "decimal/Decimal.h"

#include <QImage>
#include <QString>

#include <optional>

class QVTAccount;
class QVTLineItemTemplate;
class QVTTransactionTemplate;

// The values the template list shows, sorts, searches and edits in place,
// computed from what a template and its lines store. Amounts are split by
// sign into a withdrawal (debit) and a deposit (credit) column; the
// category column names the single line's account, or marks splits.
namespace QVTTemplateDisplay {

inline constexpr auto kErrorDomain = "QVT Internal Error Domain";
enum ErrorCode : qint32 {
    NoAccountForName = 1000,
    NotExactlyOneLineItem = 1001,
};

// "splits" followed by a horizontal ellipsis: the category of a template
// with two or more lines.
QString splitsMarker();

} // namespace QVTTemplateDisplay

namespace QVTTransactionTemplateDisplay {

// `amount` when above zero, else none.
std::optional<mirvo::Decimal> creditAmount(const QVTTransactionTemplate &transactionTemplate);
// The negated `amount` when below zero, else none.
std::optional<mirvo::Decimal> debitAmount(const QVTTransactionTemplate &transactionTemplate);
// Sets `amount` (negated for a debit); none clears it.
void setCreditAmount(QVTTransactionTemplate &transactionTemplate, const std::optional<mirvo::Decimal> &amount);
void setDebitAmount(QVTTransactionTemplate &transactionTemplate, const std::optional<mirvo::Decimal> &amount);

// One line: its account's display name; two or more: the splits marker;
// none: "".
QString fullyQualifiedCategoryDisplayName(const QVTTransactionTemplate &transactionTemplate);
// A category can be typed in place only while there is at most one line.
bool canEditFullyQualifiedCategoryDisplayName(const QVTTransactionTemplate &transactionTemplate);
// Trims the name and replaces it with the account's canonical display name
// (or "" for a blank name). Fails with NotExactlyOneLineItem or
// NoAccountForName; nothing is changed either way.
bool validateFullyQualifiedCategoryDisplayName(const QVTTransactionTemplate &transactionTemplate, QString *name,
                                               mirvo::Error *error);
// Gives a template without lines its first one, then sets the single line's
// account when the name validates. False when nothing was set.
bool setFullyQualifiedCategoryDisplayName(QVTTransactionTemplate &transactionTemplate, const QString &name);

// The formatter of the template's default currency, else of the document's
// display currency, else a decimal formatter with two fraction digits.
QVTFNumberFormatter currencyNumberFormatter(const QVTTransactionTemplate &transactionTemplate);

// The account whose image stands for the template: the single line's, else
// the line with the lowest amount below zero (the first of equals). None
// for a source account, or when no line qualifies.
QVTAccount *displayImageAccount(const QVTTransactionTemplate &transactionTemplate);
QImage displayImage(const QVTTransactionTemplate &transactionTemplate);

// What the search matches the line accounts against: each named account's
// full name put at the front behind one blank, so A, B, C read " C B A".
QString siblingAccountNamesString(const QVTTransactionTemplate &transactionTemplate);

} // namespace QVTTransactionTemplateDisplay

namespace QVTLineItemTemplateDisplay {

std::optional<mirvo::Decimal> creditAmount(const QVTLineItemTemplate &lineItem);
std::optional<mirvo::Decimal> debitAmount(const QVTLineItemTemplate &lineItem);
void setCreditAmount(QVTLineItemTemplate &lineItem, const std::optional<mirvo::Decimal> &amount);
void setDebitAmount(QVTLineItemTemplate &lineItem, const std::optional<mirvo::Decimal> &amount);

// The account's display name, "" without one.
QString fullyQualifiedAccountDisplayName(const QVTLineItemTemplate &lineItem);
// As the template's category name, without the one-line rule.
bool validateFullyQualifiedAccountDisplayName(const QVTLineItemTemplate &lineItem, QString *name, mirvo::Error *error);
// Validates quietly; an unknown name changes nothing. False then.
bool setFullyQualifiedAccountDisplayName(QVTLineItemTemplate &lineItem, const QString &name);

} // namespace QVTLineItemTemplateDisplay
