#pragma once

#include "primary/QVTAccount.h"

// A source account: the place money is kept, in one currency.
class QVTPrimaryAccount : public QVTAccount
{
public:
    qint32 accountType() const { return qint32(integerValue(QStringLiteral("type")).value_or(0)); }
};
