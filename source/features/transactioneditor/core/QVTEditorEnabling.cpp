/*
 * Works out which controls accept input from the transaction type, the type allowance and the
 * caller's options. forLineItem starts from the allowance, lets the all-fields option replace the
 * amount and share results, and derives the category field and split table from values that option
 * does not touch. The line item is only read.
 */
#include "QVTEditorEnabling.h"

#include "QVTEditorTypeAllowance.h"
#include "QVTTransactionEditorDefaults.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

#include "defaults/UserDefaults.h"

QVTEditorEnabling QVTEditorEnabling::forLineItem(const QVTLineItem &editorItem, const Options &options)
{
    QVTEditorEnabling enabling;
    const QVTTransaction *transaction = editorItem.transaction();
    const QVTTransactionType *type = transaction ? transaction->transactionType() : nullptr;
    const QVTEditorTypeAllowance allowance = QVTEditorTypeAllowance::forLineItem(editorItem);

    enabling.creditField = allowance.amountCredit;
    enabling.debitField = allowance.amountDebit;
    enabling.securitySharesInField = allowance.sharesIn;
    enabling.securitySharesOutField = allowance.sharesOut;
    // Without a type this is false, which also closes the category field and the split table
    // below.
    const bool cashValue = type && !type->noSecurityCashValue();
    enabling.securityPriceField = cashValue;
    enabling.securityCommissionField = cashValue;
    const bool details = cashValue && allowance.keepsSplitLines;

    // Each pair is set together: a type with a debit but no credit opens both amount fields, and
    // one with neither closes both.
    if (options.enableAllFields && type) {
        const bool anyAmount = type->accountCredit() || type->accountDebit();
        enabling.creditField = anyAmount;
        enabling.debitField = anyAmount;
        // For a type that can reinvest, the share fields keep the allowance's directions even with
        // the option on.
        if (!type->canReinvestSecurityValue()) {
            const bool anyShares = type->sharesCredit() || type->sharesDebit();
            enabling.securitySharesInField = anyShares;
            enabling.securitySharesOutField = anyShares;
        }
    }

    // A single category field cannot show several split lines, so it closes for a split
    // transaction, and also while the table takes over that input.
    enabling.categoryField = details && transaction && !transaction->isSplit() && !options.showDetails;
    enabling.detailsTable = details;
    // One split line that can vary its rate is enough; without split lines the flag stays false.
    for (const QVTLineItem *splitLine : editorItem.orderedSiblingLineItems())
        enabling.showMultiCurrencyDetails = enabling.showMultiCurrencyDetails || splitLine->canVaryExchangeRate();
    enabling.revertButtonTitle =
        qvtLocalizedString(options.editingNewTransaction ? QStringLiteral("Cancel") : QStringLiteral("Revert"));
    return enabling;
}

bool QVTEditorEnabling::enableAllFields(const mirvo::UserDefaults &defaults)
{
    return defaults.boolForKey(QString::fromLatin1(kQVTTransactionEditorEnableAllFieldsPrefKey));
}
