/*
 * Decides whether a typed security or category name can stand, which kind of category to propose
 * for a new one, and what text the field shows for the object made. The functions share no state;
 * each works from its arguments alone.
 */
#include "QVTEditorNameEntry.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

namespace QVTEditorNameEntry {

bool securityTextIsAccepted(QVTAccountsPackage &editingPackage, const QString &text)
{
    return text.isEmpty() || editingPackage.securityWithSymbol(text) || editingPackage.securityWithName(text);
}

bool categoryTextIsAccepted(QVTAccountsPackage &editingPackage, const QString &text)
{
    return text.isEmpty() || editingPackage.accountForFullyQualifiedDisplayName(text);
}

// The first source with a usable amount decides, and the two signs are read in opposite ways: a
// split amount of 40 gives true, a register amount of 40 gives false and -40 gives true. Zero and
// NaN pass the question on.
bool proposesExpenseCategory(const QVTLineItem &registerLine, const QVTLineItem *splitLine)
{
    // A split line is the category's side: a positive amount is spent there.
    if (splitLine && !splitLine->transactionAmount().isZero() && !splitLine->transactionAmount().isNaN())
        return !splitLine->transactionAmount().isNegative();
    const mirvo::Decimal amount = registerLine.accountAmount();
    if (!amount.isZero() && !amount.isNaN())
        return amount.isNegative();
    const QVTTransaction *transaction = registerLine.transaction();
    const QVTTransactionType *type = transaction ? transaction->transactionType() : nullptr;
    // Expense is the fallback: no type, or a type open in both directions or in neither, gives
    // true.
    return !(type && type->accountCredit() && !type->accountDebit());
}

QString securityFieldText(const QVTSecurity &madeSecurity)
{
    return madeSecurity.displayNameShort();
}

QString categoryFieldText(const QVTCategory &madeCategory)
{
    return madeCategory.fullName();
}

} // namespace QVTEditorNameEntry
