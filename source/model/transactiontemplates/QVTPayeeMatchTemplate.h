#pragma once

#include "transactiontemplates/QVTMatchTemplate.h"

// A memorized payee string, as documents converted from older versions
// carry them; nothing makes new ones.
class QVTPayeeMatchTemplate : public QVTMatchTemplate
{
public:
    QString payee() const { return stringValue(QStringLiteral("payee")); }
    void setPayee(const QString &payee) { setStringValue(QStringLiteral("payee"), payee); }
};
