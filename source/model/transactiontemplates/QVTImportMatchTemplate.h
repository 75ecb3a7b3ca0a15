#pragma once

#include "transactiontemplates/QVTMatchTemplate.h"

#include <QByteArray>

// An import rule: the archived predicate that imported items are matched
// against, and the payee that sorts the rules.
class QVTImportMatchTemplate : public QVTMatchTemplate
{
public:
    QByteArray rulesData() const { return dataValue(QStringLiteral("rulesData")); }
    void setRulesData(const QByteArray &data) { setDataValue(QStringLiteral("rulesData"), data); }
    QString payee() const { return stringValue(QStringLiteral("payee")); }
    void setPayee(const QString &payee) { setStringValue(QStringLiteral("payee"), payee); }
};
