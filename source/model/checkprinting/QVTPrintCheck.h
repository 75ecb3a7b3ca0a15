#pragma once

#include "store/ManagedObject.h"

#include <QByteArray>
#include <QString>

namespace mirvo {
class ManagedObjectContext;
class ObjectModel;
}

class QVTPrimaryAccount;

// One account's stored check layout. The layout travels as a keyed archive
// of the layout dictionary (`checkData`); the style and the print settings
// are kept beside it. The record points to its account by the account's
// unique id: there is no relationship, so an account keeps at most one.
class QVTPrintCheck : public mirvo::ManagedObject
{
public:
    static constexpr auto kEntityName = "PrintCheck";

    static void declareEntity(mirvo::ObjectModel &model);
    static void registerClass(mirvo::ObjectModel &model);
    static QVTPrintCheck *insertNewObject(mirvo::ManagedObjectContext *context);

    QString accountID() const { return stringValue(QStringLiteral("accountID")); }
    int checkStyle() const { return int(integerValue(QStringLiteral("checkStyle")).value_or(0)); }
    void setCheckStyle(int style);

    QByteArray checkData() const { return dataValue(QStringLiteral("checkData")); }
    QByteArray layoutInfoData() const { return checkData(); }
    void setLayoutInfoData(const QByteArray &data) { setDataValue(QStringLiteral("checkData"), data); }
    QByteArray printInfo() const { return dataValue(QStringLiteral("printInfo")); }
    void setPrintInfo(const QByteArray &data) { setDataValue(QStringLiteral("printInfo"), data); }

    // "customCheckIdentifier" for the custom style, else "checkStockIdentifier".
    QString selectedCheckStyleIdentifier() const;
    void setSelectedCheckStyleIdentifier(const QString &) {}
    // Sets the style again, so that whatever observes it refreshes.
    void revertToDefault() { setCheckStyle(checkStyle()); }

    // An account without a unique id leaves the record as it was (logged).
    void setPrimaryAccount(const QVTPrimaryAccount *account);
    QVTPrimaryAccount *primaryAccount() const;
};

// The account's layout record ("accountID == %@", the last found), or null.
QVTPrintCheck *printCheck(const QVTPrimaryAccount *account);
// Deletes the account's present record, then binds `record` to the account
// (null only deletes): an account keeps one layout.
void setPrintCheck(QVTPrimaryAccount *account, QVTPrintCheck *record);
