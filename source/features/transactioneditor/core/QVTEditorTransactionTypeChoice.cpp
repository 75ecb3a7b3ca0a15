/*
 * Builds the list of transaction types a line item may take and carries out the choice of one.
 * Both rest on transactionTypeMayBeChanged and on the account's list of valid types.
 * applyTransactionType runs its refusals first, then reads the old values, sets the type, and
 * settles the check number, the signs and the values no longer allowed, in that order.
 */
#include "QVTEditorTransactionTypeChoice.h"

#include "QVTEditorFieldErrors.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

#include "base/QVTFNSDecimalNumber_Utils.h"

namespace {

// Without an account the list is empty, which makes a type already set unchangeable and a newly
// chosen one invalid.
QList<QVTTransactionType *> validTypesOf(const QVTLineItem &lineItem)
{
    const QVTAccount *account = lineItem.account();
    return account ? account->validTransactionTypes() : QList<QVTTransactionType *>();
}

// The type as an object of the line item's own context: a type of another
// package by its row, else (not saved yet) by its identifier.
QVTTransactionType *counterpartOfType(QVTTransactionType *type, const QVTLineItem &lineItem)
{
    if (!type)
        return nullptr;
    if (type->managedObjectContext() == lineItem.managedObjectContext())
        return type;
    QVTAccountsPackage *package = lineItem.accountsPackage();
    if (!package)
        return nullptr;
    if (auto *same = dynamic_cast<QVTTransactionType *>(package->objectForForeignObject(type)))
        return same;
    // Reached when the lookup by row gives null or an object of another class, since the cast
    // yields null for both.
    return package->transactionTypeForIdentifier(type->identifier());
}

// Whether the type takes a value of that sign in the direction it has now;
// zero has no direction.
bool acceptsDirection(const mirvo::Decimal &value, bool credit, bool debit)
{
    if (qvtfIsPositiveNumber(value))
        return credit;
    if (value.isNegative())
        return debit;
    return false;
}

// Whether the new type takes only the opposite direction of the value.
bool acceptsOnlyOpposite(const mirvo::Decimal &value, bool credit, bool debit)
{
    // A type open in both directions gives false, and so does one closed in both, so the value
    // keeps its sign. With 50, only a closed credit and an open debit give true.
    if (qvtfIsPositiveNumber(value))
        return !credit && debit;
    if (value.isNegative())
        return !debit && credit;
    return false;
}

// The given account when it is the line item's own, in whichever package.
QVTPrimaryAccount *numberingAccountFor(const QVTLineItem &lineItem, QVTPrimaryAccount *given)
{
    auto *own = dynamic_cast<QVTPrimaryAccount *>(lineItem.account());
    // The two accounts may be different objects for the same account, so their IDs are compared
    // instead of the pointers. The test for an empty ID keeps two accounts without one from
    // passing as the same.
    if (given && own && given != own && given->uniqueID() == own->uniqueID() && !own->uniqueID().isEmpty())
        return given;
    return own;
}

} // namespace

namespace QVTEditorTransactionTypeChoice {

bool transactionTypeMayBeChanged(const QVTLineItem &lineItem)
{
    const QVTTransaction *transaction = lineItem.transaction();
    const QVTTransactionType *type = transaction ? transaction->transactionType() : nullptr;
    if (!type)
        return true;
    const QList<QVTTransactionType *> valid = validTypesOf(lineItem);
    // The comparison is by pointer, so the account's types and the transaction's type must come
    // from the same context.
    if (!valid.contains(type))
        return false;
    return !type->securityRequired() || lineItem.canVarySecurityAmount();
}

QVTEditorPopUpContents transactionTypePopUpContents(const QVTLineItem &lineItem)
{
    QVTEditorPopUpContents contents;
    const QVTTransaction *transaction = lineItem.transaction();
    QVTTransactionType *current = transaction ? transaction->transactionType() : nullptr;
    const QString currentName = current ? current->localizedName() : QString();

    if (transactionTypeMayBeChanged(lineItem)) {
        for (QVTTransactionType *type : validTypesOf(lineItem)) {
            const QString name = type->localizedName();
            if (name.isEmpty())
                continue;
            // The current type is found by its displayed name, and the first match wins when two
            // types share one. The size is read before the append, so it is the index this entry
            // is about to get. Without a current type the index stays -1.
            if (contents.selectedIndex < 0 && current && name == currentName)
                contents.selectedIndex = contents.items.size();
            contents.items.append({name, 0, type});
        }
        return contents;
    }

    if (!currentName.isEmpty()) {
        contents.items.append({currentName, 0, current});
        contents.selectedIndex = 0;
    }
    contents.enabled = false;
    contents.toolTip =
        qvtLocalizedString(QStringLiteral("The type for this transaction can only be changed in the account that created it."));
    return contents;
}

// All four refusals come before the first write. On a false return *change keeps whatever the
// caller had in it, and change itself may be null.
bool applyTransactionType(QVTLineItem &editorItem, QVTTransactionType *chosenType,
                          const QVTEditorTypeChoiceOptions &options, QVTEditorTransactionTypeChange *change,
                          mirvo::Error *error)
{
    const bool editedTransactionNumber = options.editedTransactionNumber;
    QVTTransaction *transaction = editorItem.transaction();
    if (!transaction) {
        mirvo::setError(error, qvtMakeEditorFieldError(QVTEditorFieldErrorNoTransaction));
        return false;
    }
    if (!transactionTypeMayBeChanged(editorItem)) {
        mirvo::setError(error, qvtMakeEditorFieldError(QVTEditorFieldErrorTypeNotChangeable));
        return false;
    }
    // Translated before the validity test, because that test compares pointers and would not find
    // the same type held by another context.
    QVTTransactionType *newType = counterpartOfType(chosenType, editorItem);
    if (!newType) {
        mirvo::setError(error, qvtMakeEditorFieldError(QVTEditorFieldErrorNoCounterpart));
        return false;
    }
    if (!validTypesOf(editorItem).contains(newType)) {
        mirvo::setError(error, qvtMakeEditorFieldError(QVTEditorFieldErrorTypeNotValid));
        return false;
    }

    QVTEditorTransactionTypeChange result;
    result.editedTransactionNumber = editedTransactionNumber;

    // Read before the change: the new type may lock the amounts.
    const QVTTransactionType *oldType = transaction->transactionType();
    const mirvo::Decimal amount = editorItem.accountAmount();
    const std::optional<mirvo::Decimal> shares = editorItem.securityShares();
    // Only an amount that fitted the old type can be turned around later. Without an old type, or
    // with the amount on a side that type had closed, its sign is left alone.
    const bool oldTakesAmount =
        oldType && acceptsDirection(amount, oldType->accountCredit(), oldType->accountDebit());
    const bool oldTakesShares =
        oldType && shares && acceptsDirection(*shares, oldType->sharesCredit(), oldType->sharesDebit());

    transaction->setTransactionType(newType);

    if (newType->transactionNumberRequired()) {
        QVTPrimaryAccount *account = numberingAccountFor(editorItem, options.numberingAccount);
        // A number already present is kept, and the account is asked for the next one only when
        // there is none. Filling it in also sets the edited flag, so a caller that passes the flag
        // back keeps the number through a later type that needs none.
        if (!transaction->checkNumber() && account) {
            transaction->setCheckNumber(account->nextTransactionNumber());
            result.numberField = QVTEditorNumberFieldChange::Filled;
            result.editedTransactionNumber = true;
        }
    } else if (!editedTransactionNumber) {
        transaction->setCheckNumber(std::nullopt);
        // Reported even when there was no number to remove.
        result.numberField = QVTEditorNumberFieldChange::Cleared;
    }

    // Going from a debit-only type to a credit-only one, -50 becomes 50. If the new type takes
    // both directions, -50 stays.
    if (oldTakesAmount && acceptsOnlyOpposite(amount, newType->accountCredit(), newType->accountDebit())) {
        editorItem.setAccountAmount(qvtfDecimalNumberByNegatingNumber(amount));
        result.negatedAmount = true;
    }
    // oldTakesShares is true only when shares holds a value, so the dereference needs no test of
    // its own.
    if (oldTakesShares && acceptsOnlyOpposite(*shares, newType->sharesCredit(), newType->sharesDebit())) {
        editorItem.setSecurityShares(qvtfDecimalNumberByNegatingNumber(*shares));
        result.negatedShares = true;
    }

    // Has to follow the type change and the sign changes, so that it judges the final values by
    // the new type.
    result.fixUp = QVTEditorFieldFixUp::fixUpFields(editorItem);
    if (change)
        *change = result;
    return true;
}

} // namespace QVTEditorTransactionTypeChoice
