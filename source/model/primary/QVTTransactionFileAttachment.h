#pragma once

#include "primary/QVTModelObject.h"

// The one file attached to a transaction, kept in the package folder.
class QVTTransactionFileAttachment : public QVTModelObject
{
public:
    QString fileID() const { return stringValue(QStringLiteral("fileID")); }
};
