#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

// One institution as the new-account assistant knows it: what its list
// record and its detail file say, and whether its server wants the client
// id (learned from the profile answer). A plain value; the list step hands
// a copy to the step it pushes.
class QVTNewAccountFIInfo
{
public:
    QString name;
    QString guid;
    QString passwordDescription;
    QString userIDDescription;
    bool usesWebCredentials = false;
    QUrl serverURL;
    QUrl websiteLoginURL;
    QString bankName;
    QString phoneNumber;
    QString org;
    QString fid;
    QString brokerId;
    bool clientIDRequired = false;
    bool supportsOFX = false;

    // "Direct" for an institution with direct download, "Web" otherwise.
    QString connectionTypeDescription() const;

    // From a directory list record: `name`, `guid`, `supportsOFX`.
    static QVTNewAccountFIInfo fromListRecord(const QVariantMap &record);

    // Takes the fields a detail file gives. Absent texts clear their field;
    // an absent ProviderURL keeps the server, and the log-in page comes from
    // StatementLogonURL, else Website1, else stays.
    void applyDetail(const QVariantMap &detail);

    // Whether the detail file says the institution speaks OFX 2.0 only,
    // which this client does not: the "Unsupported Bank" warning.
    static bool detailWantsUnsupportedWarning(const QVariantMap &detail);

    bool operator==(const QVTNewAccountFIInfo &) const = default;
};

// The boolean reading of a text: true when, after blanks, a sign and
// leading zeros, it begins with Y, y, T, t or a digit 1 to 9. Booleans and
// numbers read as themselves; anything else, and nothing, is false.
bool qvtNewAccountBoolValue(const QVariant &value);
