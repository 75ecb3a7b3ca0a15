#pragma once

#include "core/Error.h"
#include "store/ManagedObject.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

namespace mirvo {
class ManagedObjectContext;
class ObjectModel;
}

class QVTPrimaryAccount;

// One source account's settings for file import: the date formats of its
// QIF and CSV files, the CSV column layout, and an archived dictionary that
// the import side ("separatorString") and the online-banking side
// ("clientIDRequired", "clientUID") share. It points to its account by the
// account's unique id.
class AccountImportAttributes : public mirvo::ManagedObject
{
public:
    static constexpr auto kEntityName = "AccountImportAttributes";
    // Keys of the shared settings dictionary.
    static constexpr auto kSeparatorStringKey = "separatorString";
    static constexpr auto kClientIDRequiredKey = "clientIDRequired";
    static constexpr auto kClientUIDKey = "clientUID";

    // The entity's attributes and its class, for the document's model.
    static void declareEntity(mirvo::ObjectModel &model);
    static void registerClass(mirvo::ObjectModel &model);

    static AccountImportAttributes *insertNewObject(mirvo::ManagedObjectContext *context);
    // The record whose accountID is the account's unique id ("accountID == %@"), or null.
    static AccountImportAttributes *recordForAccount(const QVTPrimaryAccount *account, mirvo::Error *error = nullptr);
    // The account's record, inserted and bound to the account when it has none.
    static AccountImportAttributes *recordForAccountCreatingIfNeeded(QVTPrimaryAccount *account,
                                                                    mirvo::Error *error = nullptr);

    void awakeFromFetch() override;

    QString accountID() const { return stringValue(QStringLiteral("accountID")); }
    // Binds the record to the account's unique id; an account without one
    // leaves the record as it was (logged).
    void setPrimaryAccount(const QVTPrimaryAccount *account);
    QVTPrimaryAccount *primaryAccount() const;

    QString qifCustomDateFormat() const { return stringValue(QStringLiteral("qifCustomDateFormat")); }
    void setQifCustomDateFormat(const QString &format) { setStringValue(QStringLiteral("qifCustomDateFormat"), format); }
    QString csvCustomDateFormat() const { return stringValue(QStringLiteral("csvCustomDateFormat")); }
    void setCsvCustomDateFormat(const QString &format) { setStringValue(QStringLiteral("csvCustomDateFormat"), format); }
    QByteArray csvImportOrder() const { return dataValue(QStringLiteral("csvImportOrder")); }
    void setCsvImportOrder(const QByteArray &data) { setDataValue(QStringLiteral("csvImportOrder"), data); }
    QByteArray tableColumns() const { return dataValue(QStringLiteral("tableColumns")); }
    void setTableColumns(const QByteArray &data) { setDataValue(QStringLiteral("tableColumns"), data); }

    // The separator lives in the settings dictionary; this is its working copy.
    QString separatorString() const { return stringValue(QStringLiteral("separatorString")); }
    void setSeparatorString(const QString &separator) { setStringValue(QStringLiteral("separatorString"), separator); }

    // The archived settings dictionary, stored in "attibutes".
    QByteArray attributes() const { return dataValue(QStringLiteral("attibutes")); }
    void setAttributes(const QByteArray &data) { setDataValue(QStringLiteral("attibutes"), data); }

    // The settings dictionary read from a keyed or a classic archive; empty
    // when there is none, and empty with `error` set when it cannot be read.
    QVariantMap settingsDictionary(mirvo::Error *error = nullptr) const;
    // Reads the present dictionary, changes only the given keys (a null
    // value removes its key) and stores the whole as a keyed archive, so
    // that each side keeps the other's entries.
    bool updateSettingsDictionary(const QVariantMap &changes, mirvo::Error *error = nullptr);

    // separatorString <- the dictionary's entry.
    void updateAttributes();
    // The dictionary's entry <- separatorString.
    bool saveAttributes(mirvo::Error *error = nullptr);
};
