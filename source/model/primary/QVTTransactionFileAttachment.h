/*
 * Gives typed access to the values of an attachment, which are kept under string keys by the base
 * class, so the class adds no fields of its own. The static insert makes a new one that already
 * belongs to a transaction.
 */
#pragma once

#include "primary/QVTModelObject.h"

namespace mirvo {
class ManagedObjectContext;
}

class QVTTransaction;

inline constexpr auto kQVTTransactionAttachmentsGroup = "TransactionAttachments";

// The one file attached to a transaction, kept in the package's
// "TransactionAttachments" group folder under its fileID.
class QVTTransactionFileAttachment : public QVTModelObject
{
public:
    QString name() const { return stringValue(QStringLiteral("name")); }
    void setName(const QString &name) { setStringValue(QStringLiteral("name"), name); }
    QString fileID() const { return stringValue(QStringLiteral("fileID")); }
    void setFileID(const QString &fileID) { setStringValue(QStringLiteral("fileID"), fileID); }
    // A flag that was never set reads as false.
    bool useAsDisplayImage() const { return boolValue(QStringLiteral("useAsDisplayImage")).value_or(false); }
    void setUseAsDisplayImage(bool use) { setBoolValue(QStringLiteral("useAsDisplayImage"), use); }
    QVTTransaction *transaction() const;

    // Null if the transaction or the context is null. The name and fileID are not set here.
    static QVTTransactionFileAttachment *insertNewFileAttachmentForTransaction(QVTTransaction *transaction,
                                                                             mirvo::ManagedObjectContext *context);
};
