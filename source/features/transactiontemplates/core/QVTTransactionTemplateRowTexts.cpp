/*
 * Turns one template into the strings of its row and leaves a field empty where there is nothing
 * to show. Dates go through one shared formatter, amounts through the caller's.
 */
#include "QVTTransactionTemplateRowTexts.h"

#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateDisplay.h"

#include "base/QVTFNumberFormatter.h"
#include "locale/DateFormatter.h"

#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransactionType.h"

using mirvo::Decimal;

namespace {

// One short-style formatter serves every row.
const mirvo::DateFormatter &rowDateFormatter()
{
    // The styles are set inside the lambda because the shared formatter is const once made.
    static const mirvo::DateFormatter formatter = [] {
        mirvo::DateFormatter made;
        made.setDateStyle(mirvo::DateFormatter::Style::Short);
        made.setTimeStyle(mirvo::DateFormatter::Style::None);
        return made;
    }();
    return formatter;
}

QString amountText(const Decimal &amount, const QVTFNumberFormatter *formatter)
{
    return formatter ? formatter->stringFromNumber(amount) : amount.toString();
}

} // namespace

QVTTransactionTemplateRowTexts QVTTransactionTemplateRowTexts::forTemplate(const QVTTransactionTemplate &transactionTemplate,
                                                                           const QVTFNumberFormatter *formatter)
{
    QVTTransactionTemplateRowTexts texts;
    const QDateTime nextDate = transactionTemplate.nextDate();
    if (nextDate.isValid())
        texts.date = rowDateFormatter().format(nextDate);
    texts.payee = transactionTemplate.title();
    const std::optional<Decimal> amount = transactionTemplate.amount();
    // A missing amount or a NaN leaves both columns empty, and NaN has to be ruled out before the
    // comparison picks a column. Without a formatter, -12.5 becomes the withdrawal "12.5", 12.5
    // the deposit "12.5" and zero a withdrawal.
    if (amount && !amount->isNaN()) {
        if (*amount <= Decimal(0))
            texts.withdrawal = amountText(Decimal(0) - *amount, formatter); // never "-0"
        else
            texts.deposit = amountText(*amount, formatter);
    }
    // The account and the type may be null; their texts then stay empty.
    if (const QVTPrimaryAccount *account = transactionTemplate.defaultAccount())
        texts.account = account->fullyQualifiedDisplayName();
    if (const QVTTransactionType *type = transactionTemplate.transactionType())
        texts.type = type->localizedName();
    texts.category = QVTTransactionTemplateDisplay::fullyQualifiedCategoryDisplayName(transactionTemplate);
    texts.memo = transactionTemplate.note();
    return texts;
}
