/*
 * Adds a transaction to an account from a bundle of date, amount and optional payee, memo and
 * category, as one undo step. The checks and the category lookup run before the undo group opens;
 * from then on each way out has to either revert the group or close it.
 */
#include "QVTTransactionInterAppCommunication.h"

#include "QVTInterAppErrors.h"
#include "QVTInterAppTransactionInfo.h"

#include "base/QVTFLogging.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTCategory.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"
#include "store/ManagedObjectContext.h"
#include "store/UndoManager.h"

QVTLineItem *QVTTransactionInterAppCommunication::makeNewTransactionForAcccount(QVTPrimaryAccount *account,
                                                                              const QVTInterAppTransactionInfo &info,
                                                                              mirvo::ManagedObjectContext *context,
                                                                              mirvo::Error *error)
{
    if (!account || !context || account->managedObjectContext() != context) {
        mirvo::setError(error, qvtInterAppError(QVTInterAppInsertFailed,
                                                qvtLocalizedString(QStringLiteral("The account is not in the document."))));
        return nullptr;
    }
    QVTCategory *category = nullptr;
    // A category that cannot be found does not stop the insertion; it is logged and the
    // transaction is made without it. An empty name counts as none.
    if (const auto name = info.categoryName(); name && !name->isEmpty()) {
        category = QVTCategory::categoryForFullName(*name, context);
        if (!category)
            qCInfo(qvtfLogCategory).noquote()
                << QStringLiteral("No category \"%1\" for the transaction; it stays uncategorised").arg(*name);
    }

    mirvo::UndoManager *undo = context->undoManager();
    if (undo)
        undo->beginUndoGrouping();
    QVTLineItem *lineItem = account->insertNewTransaction(info.date());
    QVTTransaction *transaction = lineItem ? lineItem->transaction() : nullptr;
    if (!transaction) {
        // Leaving the group open would draw later, unrelated changes into it.
        if (undo)
            undo->revertOpenGroup();
        const QString text = qvtLocalizedString(QStringLiteral("The account could not take a new transaction."));
        mirvo::setError(error, qvtInterAppError(QVTInterAppInsertFailed, text));
        return nullptr;
    }
    transaction->beginEditing();
    // Payee and memo are written only when supplied; otherwise the new transaction keeps what the
    // insertion gave it.
    if (const auto payee = info.payee())
        transaction->setTitle(*payee);
    lineItem->setAccountAmount(info.amount());
    if (const auto memo = info.memo())
        lineItem->setMemo(*memo);
    if (category) {
        // The category goes on the other side of the transaction: the first sibling is moved to
        // it, while lineItem stays with the account. Without siblings the category is dropped
        // silently.
        const QList<QVTLineItem *> siblings = lineItem->orderedSiblingLineItems();
        if (!siblings.isEmpty())
            siblings.constFirst()->setAccount(category);
    }
    transaction->endEditing();
    // The changes join the step before it closes, so one undo takes all back.
    context->processPendingChanges();
    if (undo) {
        undo->setActionName(qvtLocalizedString(QStringLiteral("New Transaction")));
        undo->endUndoGrouping();
    }
    return lineItem;
}
