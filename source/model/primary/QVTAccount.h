#pragma once

#include "primary/QVTModelObject.h"

// What source accounts and categories share: a name in a tree, the hidden
// flag and the line items booked to the account. Never inserted itself.
class QVTAccount : public QVTModelObject
{
public:
    QString name() const { return stringValue(QStringLiteral("name")); }
    QString fullName() const { return stringValue(QStringLiteral("fullName")); }
    bool isHidden() const { return boolValue(QStringLiteral("hidden")).value_or(false); }
    QVTAccount *parentAccount() const { return dynamic_cast<QVTAccount *>(toOne(QStringLiteral("parentAccount"))); }
    // Categories answer true; the kind words of the model errors depend on it.
    virtual bool isCategory() const { return false; }
};
