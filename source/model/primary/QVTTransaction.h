#pragma once

#include "primary/QVTModelObject.h"

// One transaction: a date, a payee, a currency and its line items.
class QVTTransaction : public QVTModelObject
{
public:
    QDateTime date() const { return dateValue(QStringLiteral("date")); }
};
