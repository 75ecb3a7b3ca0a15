/*
 * Chooses the picture that stands for a transaction. imageURL() asks attachmentImageURL() first
 * and takes one of two built-in pictures when that answers an empty string, so each reason for
 * having no usable attachment ends in the same fallback.
 */
#include "QVTTransactionFeatureDisplay.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionFileAttachment.h"
#include "primary/QVTTransactionType.h"

namespace QVTTransactionFeatureDisplay {

QString attachmentImageURL(const QVTTransaction &transaction)
{
    // fileAttachment() is the attachment as transactionFileAttachmentCreate(false) answers it.
    const QVTTransactionFileAttachment *attachment = transaction.fileAttachment();
    // An attachment that is not marked as the display image counts as none here, while
    // hasFileAttachment() still reports it.
    if (!attachment || !attachment->useAsDisplayImage())
        return QString();
    // Without a file name the package would answer its group folder.
    const QString fileID = attachment->fileID();
    QVTAccountsPackage *package = transaction.accountsPackage();
    if (fileID.isEmpty() || !package)
        return QString();
    return package->readablePathForPackageFile(
        package->packageURLForFileName(fileID, QString::fromLatin1(kQVTTransactionAttachmentsGroup), false));
}

QString imageURL(const QVTTransaction &transaction)
{
    // An empty path from the package also falls through to the default picture.
    if (QString attached = attachmentImageURL(transaction); !attached.isEmpty())
        return attached;
    const QVTTransactionType *type = transaction.transactionType();
    // A transaction without a type gets the general picture.
    return QString::fromLatin1(type && type->securitySharesRequired() ? kDefaultSecurityTransactionImageURL
                                                                     : kDefaultTransactionImageURL);
}

bool hasFileAttachment(const QVTTransaction &transaction)
{
    return transaction.fileAttachment() != nullptr;
}

} // namespace QVTTransactionFeatureDisplay
