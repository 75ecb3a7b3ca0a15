/*
 * Brings the transaction template found for a payee into line with the transaction just entered.
 * The cases that return null are tested before the first setter runs; after them the header fields
 * are copied, and the template's lines are matched to the split lines by position. The result
 * depends on an accounts package and a transaction behind the main line item; without either,
 * nothing is looked up or written.
 */
#include "QVTPayeeMemory.h"

#include "transactiontemplates/QVTLineItemTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

QVTTransactionTemplate *QVTPayeeMemory::updatePayee(const QString &payee, QVTLineItem &mainLineItem)
{
    QVTTransaction *transaction = mainLineItem.transaction();
    QVTAccountsPackage *package = mainLineItem.accountsPackage();
    auto *templates = package ? QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package) : nullptr;
    if (!transaction || !templates)
        return nullptr;

    const QList<QVTTransactionTemplate *> found = templates->transactionTemplatesForPayee(payee, true);
    // When several templates answer to the payee, the first one alone is considered, so a
    // scheduled template in that place ends the update.
    QVTTransactionTemplate *memorized = found.isEmpty() ? nullptr : found.first();
    if (memorized && !memorized->orderedScheduleMatchTemplates().isEmpty())
        return nullptr;
    QVTTransactionType *type = transaction->transactionType();
    // A transaction without a type counts as needing no security, so its payee can still be
    // memorized.
    const bool securityRequired = type && type->securityRequired();
    // An empty payee is nothing to remember.
    if (!memorized && !securityRequired && !payee.isEmpty())
        memorized = templates->insertNewTemplateForMatch(nullptr);
    if (!memorized)
        return nullptr;

    const QVTAccount *account = mainLineItem.account();
    const QString accountID = account ? account->uniqueID() : QString();
    // A template line naming the main line's own account was recorded from the other end of the
    // transfer, and writing now would turn it round. With no account the ID is empty and nothing
    // is refused.
    for (const QVTLineItemTemplate *line : memorized->orderedLineItems())
        if (!accountID.isEmpty() && line->accountID() == accountID)
            return nullptr;

    memorized->setAmount(mainLineItem.transactionAmount());
    // A security transaction can refresh a known template, but the template keeps its type.
    if (!securityRequired)
        memorized->setTransactionType(type);
    memorized->setNote(transaction->note());
    memorized->setTitle(transaction->title());

    const QList<QVTLineItem *> splits = mainLineItem.orderedSiblingLineItems();
    QList<QVTLineItemTemplate *> lines = memorized->orderedLineItems();
    while (lines.size() > splits.size())
        memorized->deleteLineItemTemplate(lines.takeFirst());
    // Lines left after the trim are rewritten by position and the rest inserted: one template line
    // and three splits rewrite index 0 and insert two.
    for (qsizetype i = 0; i < splits.size(); ++i) {
        QVTLineItemTemplate *line = i < lines.size() ? lines[i] : memorized->insertNewLineItem();
        if (!line)
            continue;
        line->setTransactionAmount(splits[i]->transactionAmount());
        line->setAccount(splits[i]->account());
    }
    return memorized;
}
