#pragma once

// One OFX 1.x request in its SGML form, built from a dictionary of request
// information and a list of request types, with the adjustments some
// institutions' servers need (date format, time zone, end date, the
// application identity sent at sign-on). A request is filled, read once and
// thrown away.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <QVariantMap>

#include <functional>

namespace mirvo {
class UserDefaults;
}

// Request information keys; each text equals its name.
inline const QString QVTOFXUsername = QStringLiteral("QVTOFXUsername");
inline const QString QVTOFXPassword = QStringLiteral("QVTOFXPassword");
inline const QString QVTOFXNewPassword = QStringLiteral("QVTOFXNewPassword");
inline const QString QVTOFXFinancialOrganization = QStringLiteral("QVTOFXFinancialOrganization");
inline const QString QVTOFXFinancialInstitutionID = QStringLiteral("QVTOFXFinancialInstitutionID");
inline const QString QVTOFXAccountNumber = QStringLiteral("QVTOFXAccountNumber");
inline const QString QVTOFXRoutingNumber = QStringLiteral("QVTOFXRoutingNumber");
inline const QString QVTOFXBankOrBrokerID = QStringLiteral("QVTOFXBankOrBrokerID");
inline const QString QVTOFXAccountType = QStringLiteral("QVTOFXAccountType");
inline const QString QVTOFXStartDate = QStringLiteral("QVTOFXStartDate");
inline const QString QVTOFXEndDate = QStringLiteral("QVTOFXEndDate");
inline const QString QVTOFXClientUID = QStringLiteral("QVTOFXClientUID");
inline const QString QVTOFXServerRequiresClientUID = QStringLiteral("QVTOFXServerRequiresClientUID");
inline const QString QVTOFXVersionNumber = QStringLiteral("QVTOFXVersionNumber");

// OFX date texts: four-digit calendar year, then two-digit month, day, hour,
// minute and second without separators; the short form stops at the day.
inline const QString QVTOFXCalendarFormat = QStringLiteral("%Y%m%d%H%M%S");
inline const QString QVTOFXCalendarFormatShort = QStringLiteral("%Y%m%d");

// The user id and password of an anonymous profile request.
inline const QString QVTOFXAnonymousUserID = QStringLiteral("anonymous00000000000000000000000");

enum QVTOFXRequestType : int {
    QVTOFXBankStatementRequest = 1,
    QVTOFXCreditCardStatementRequest = 2,
    QVTOFXInvestmentStatementRequest = 3,
    QVTOFXInvestment401KStatementRequest = 4,
    QVTOFXServerProfileRequest = 5,
    QVTOFXAccountInfoRequest = 6,
    QVTOFXPasswordChangeRequest = 7,
};

// The user defaults that name the application identity sent at sign-on.
inline const QString QVTOFXAppIDDefaultsKey = QStringLiteral("OFX_APP_ID");
inline const QString QVTOFXAppVersionDefaultsKey = QStringLiteral("OFX_APP_VERSION");
// Turns on the debug lines of online banking (never secrets).
inline const QString QVTOFXDebugDefaultsKey = QStringLiteral("debugOFX");

// An OFX date text of `date` in `zone`, by one of the two formats above;
// empty for no date. A pure function: no formatter is shared.
QString qvtOFXDateString(const QDateTime &date, const QString &format, const QTimeZone &zone);

// A value made safe for the SGML body: "&", "<" and ">" as entities, line
// ends and other control characters as a space, so that no value can end
// its element or start another.
QString qvtOFXEscapedValue(const QString &value);

class QVTOFXRequest
{
public:
    QVTOFXRequest();

    QVariantMap &info() { return m_info; }
    const QVariantMap &info() const { return m_info; }
    void addRequestType(int type) { m_types.append(type); }
    const QList<int> &requestTypesToInclude() const { return m_types; }

    // What the request reads for "now", the local time zone and the
    // identity defaults; the process's own unless set (tests, the probe).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    void setLocalTimeZone(const QTimeZone &zone) { m_localZone = zone; }
    QTimeZone localTimeZone() const { return m_localZone; }
    void setUserDefaults(mirvo::UserDefaults *defaults) { m_defaults = defaults; } // not owned

    QString formattedSGMLString();
    // The text as UTF-8: what is posted.
    QByteArray requestData();

    QString headerString() const;
    QString signonString() const;
    bool shouldChangePassword() const;
    QString passwordChange() const;
    QString bankStatement();
    QString creditCardStatement();
    QString investmentStatement();
    QString bankAccountFrom() const;
    QString creditCardAccountFrom() const;
    QString investmentAccountFrom() const;
    // Reading it with a start date sets QVTOFXEndDate to now.
    QString includeTransactions();
    QString includeOpenOrders() const;
    QString includePositions() const;
    QString investment401KComponents() const;
    QString serverProfile() const;
    QString accountInfo() const;
    // The end date's own year, month and day at 00:00:00 GMT; invalid without one.
    QDateTime gmtEndDate() const;

    // Per-institution adjustments. An empty organisation or id matches nothing.
    static QString dateFormatForFI(const QString &organization);
    static bool useGMTDateForFI(const QString &organization);
    static bool useZeroOClockGMTEndDateForFI(const QString &organization);
    static int dayModifiedForEndDateForFID(const QString &institutionID);
    static bool includeEndDateForFID(const QString &institutionID);
    static bool includeOpenPositionsStartDateForFID(const QString &institutionID);
    // The APPID and APPVER lines, the identity defaults first.
    static QString appIDForFI(const QString &organization, const mirvo::UserDefaults &defaults);

private:
    QString text(const QString &key) const;
    QDateTime now() const;
    QTimeZone institutionTimeZone() const;
    mirvo::UserDefaults &defaults() const;
    bool debugging() const;

    QVariantMap m_info;
    QList<int> m_types;
    std::function<QDateTime()> m_clock;
    QTimeZone m_localZone;
    mirvo::UserDefaults *m_defaults = nullptr;
};
