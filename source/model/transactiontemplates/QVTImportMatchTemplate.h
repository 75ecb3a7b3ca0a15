#pragma once

#include "transactiontemplates/QVTMatchTemplate.h"

#include "predicate/Predicate.h"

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

    // Unarchived from rulesData; null when there is none or it cannot be
    // read (logged), so a damaged rule matches nothing. The last reading is
    // kept with the bytes it came from and reused while they stay the same.
    mirvo::Predicate predicate() const;
    // Archived into rulesData; a null predicate clears it.
    void setPredicate(const mirvo::Predicate &predicate);

private:
    mutable QByteArray m_readData;
    mutable mirvo::Predicate m_readPredicate;
};
