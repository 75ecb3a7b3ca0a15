/*
 * Ties an attachment to its transaction through the to-one relationship "transaction", which the
 * insert sets and the getter reads back.
 */
#include "primary/QVTTransactionFileAttachment.h"

#include "primary/QVTTransaction.h"

#include "store/ManagedObjectContext.h"

QVTTransaction *QVTTransactionFileAttachment::transaction() const
{
    return dynamic_cast<QVTTransaction *>(toOne(QStringLiteral("transaction")));
}

QVTTransactionFileAttachment *QVTTransactionFileAttachment::insertNewFileAttachmentForTransaction(
    QVTTransaction *transaction, mirvo::ManagedObjectContext *context)
{
    // Nothing is inserted unless both are given, so a caller must be ready for null.
    if (!transaction || !context)
        return nullptr;
    auto *attachment = context->insertNewObject<QVTTransactionFileAttachment>(QStringLiteral("TransactionFileAttachment"));
    if (attachment)
        attachment->setToOne(QStringLiteral("transaction"), transaction);
    return attachment;
}
