/*
 * Builds the text of one OFX 1.x request from the info dictionary m_info and the list of request
 * types. formattedSGMLString joins the header, one sign-on and then a message set per statement,
 * profile or account type in list order, and requestData encodes the result as UTF-8. Values pass
 * through leaf, which escapes them, while aggregates are opened and closed by hand with tagLine,
 * so each builder must keep its own tags paired. The static functions at the end pick date format,
 * time zone, end date and application ID by institution. Building a statement can write the end
 * date back into m_info, so those builders are not const.
 */
#include "request/QVTOFXRequest.h"

#include "QVTOFXLogging.h"

#include "base/StringUtils.h"
#include "defaults/UserDefaults.h"

namespace ofx_request_detail {

// An SGML leaf has no end tag here; the line feed ends it. The value is escaped but the tag is
// written as given, so leaf("ORG", "A&B") gives "<ORG>A&amp;B" and a line feed.
QString leaf(const QString &tag, const QString &value)
{
    return QLatin1Char('<') + tag + QLatin1Char('>') + qvtOFXEscapedValue(value) + QLatin1Char('\n');
}

// Serves for start and end tags alike: an end tag is made by passing the name with its slash, so
// "/FI" gives "</FI>".
QString tagLine(const QString &tag)
{
    return QLatin1Char('<') + tag + QLatin1String(">\n");
}

// Pads with a zero to at least two digits: 7 becomes "07" and 12 stays "12". A longer number would
// not be cut.
QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// True when one of the names stands anywhere in the organization's name, in upper or lower case.
// An empty organization matches nothing, so it gets the default behaviour in the functions that
// ask.
bool organizationContains(const QString &organization, std::initializer_list<const char *> names)
{
    if (organization.isEmpty())
        return false;
    for (const char *name : names)
        if (organization.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    return false;
}

// Unlike the organization test this compares the whole ID, character by character: "8288" matches
// but "08288" does not.
bool idIsOneOf(const QString &id, std::initializer_list<const char *> ids)
{
    for (const char *candidate : ids)
        if (id == QLatin1String(candidate))
            return true;
    return false;
}

QString appLines(const QString &id, const QString &version)
{
    return leaf(QStringLiteral("APPID"), id) + leaf(QStringLiteral("APPVER"), version);
}

} // namespace ofx_request_detail

using namespace ofx_request_detail;

// Writes the date's digits as they read in `zone`, without naming the zone in the text. An invalid
// date gives an empty string. Formats other than the short one give the long form of 14 digits.
QString qvtOFXDateString(const QDateTime &date, const QString &format, const QTimeZone &zone)
{
    if (!date.isValid())
        return QString();
    // The conversion must come before the day is taken, because the day itself can change: 02:00
    // UTC on 1 March 2024 is 21:00 on 29 February five hours west, giving "20240229210000".
    const QDateTime local = date.toTimeZone(zone);
    const QDate day = local.date();
    QString text = QStringLiteral("%1").arg(day.year(), 4, 10, QLatin1Char('0')) + twoDigits(day.month())
        + twoDigits(day.day());
    if (format == QVTOFXCalendarFormatShort)
        return text;
    const QTime time = local.time();
    return text + twoDigits(time.hour()) + twoDigits(time.minute()) + twoDigits(time.second());
}

// Replaces the characters that would be read as markup. It goes over the value once, so the
// ampersands it writes are not escaped again; a value that already holds "&amp;" comes out as
// "&amp;amp;", so callers must pass raw text. Control characters and the Unicode line and
// paragraph separators turn into one space each, which keeps a line break inside a value from
// ending its leaf early.
QString qvtOFXEscapedValue(const QString &value)
{
    QString escaped;
    escaped.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'&': escaped += QLatin1String("&amp;"); break;
        case u'<': escaped += QLatin1String("&lt;"); break;
        case u'>': escaped += QLatin1String("&gt;"); break;
        default:
            if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                escaped += QLatin1Char(' ');
            else
                escaped += c;
        }
    }
    return escaped;
}

QVTOFXRequest::QVTOFXRequest()
    : m_localZone(QTimeZone::systemTimeZone())
{
}

// A missing key and a null value both come back as an empty string, so callers need only test
// isEmpty.
QString QVTOFXRequest::text(const QString &key) const
{
    const QVariant value = m_info.value(key);
    return value.isNull() ? QString() : value.toString();
}

// The time comes from m_clock when one is set, else from the system. Converting to the local zone
// keeps the instant and changes only how its day and hour read.
QDateTime QVTOFXRequest::now() const
{
    return (m_clock ? m_clock() : QDateTime::currentDateTimeUtc()).toTimeZone(m_localZone);
}

mirvo::UserDefaults &QVTOFXRequest::defaults() const
{
    return m_defaults ? *m_defaults : mirvo::UserDefaults::standardUserDefaults();
}

bool QVTOFXRequest::debugging() const
{
    return defaults().boolForKey(QVTOFXDebugDefaultsKey);
}

// Used for the start and end of the transaction range only. The sign-on date and the position date
// stay in the local zone for every institution.
QTimeZone QVTOFXRequest::institutionTimeZone() const
{
    return useGMTDateForFI(text(QVTOFXFinancialOrganization)) ? QTimeZone::utc() : m_localZone;
}

// The sign-on is written once, ahead of all message sets. A type listed twice gets its message set
// twice, each with its own transaction ID.
QString QVTOFXRequest::formattedSGMLString()
{
    QString request = headerString() + QLatin1String("<OFX>\n") + signonString();
    for (const int type : std::as_const(m_types)) {
        switch (type) {
        case QVTOFXBankStatementRequest: request += bankStatement(); break;
        case QVTOFXCreditCardStatementRequest: request += creditCardStatement(); break;
        case QVTOFXInvestmentStatementRequest:
        case QVTOFXInvestment401KStatementRequest: request += investmentStatement(); break;
        case QVTOFXServerProfileRequest: request += serverProfile(); break;
        case QVTOFXAccountInfoRequest: request += accountInfo(); break;
        default: break; // a password change lives in the sign-on
        }
    }
    return request + QLatin1String("</OFX>");
}

QByteArray QVTOFXRequest::requestData()
{
    return formattedSGMLString().toUtf8();
}

QString QVTOFXRequest::headerString() const
{
    const QString version = text(QVTOFXVersionNumber);
    // The empty last entry makes the blank line that parts the header from the markup: the join
    // ends the NEWFILEUID line, and the line end added after it closes the empty one. NEWFILEUID
    // is generated anew on each call, so two calls do not give the same text.
    const QStringList lines{
        QStringLiteral("OFXHEADER:100"),
        QStringLiteral("DATA:OFXSGML"),
        QStringLiteral("VERSION:") + (version.isEmpty() ? QStringLiteral("102") : qvtOFXEscapedValue(version)),
        QStringLiteral("SECURITY:NONE"),
        QStringLiteral("ENCODING:USASCII"),
        QStringLiteral("CHARSET:1252"),
        QStringLiteral("COMPRESSION:NONE"),
        QStringLiteral("OLDFILEUID:NONE"),
        QStringLiteral("NEWFILEUID:") + qvtfGenerateUUIDString(),
        QString(),
    };
    return lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n");
}

QString QVTOFXRequest::signonString() const
{
    const QString organization = text(QVTOFXFinancialOrganization);
    const QString institutionID = text(QVTOFXFinancialInstitutionID);
    // Only the last type decides. A list ending in the profile request signs on anonymously, while
    // a profile request followed by a bank statement uses the real user name and password. The
    // empty test must come first, since last() needs a list with an element.
    const bool anonymous = !m_types.isEmpty() && m_types.last() == QVTOFXServerProfileRequest;

    QString signon = tagLine(QStringLiteral("SIGNONMSGSRQV1")) + tagLine(QStringLiteral("SONRQ"));
    signon += leaf(QStringLiteral("DTCLIENT"), qvtOFXDateString(now(), dateFormatForFI(organization), m_localZone));
    signon += leaf(QStringLiteral("USERID"), anonymous ? QVTOFXAnonymousUserID : text(QVTOFXUsername));
    signon += leaf(QStringLiteral("USERPASS"), anonymous ? QVTOFXAnonymousUserID : text(QVTOFXPassword));
    signon += leaf(QStringLiteral("LANGUAGE"), QStringLiteral("ENG"));
    // The FI aggregate is written only when it will hold at least one leaf, so it never goes out
    // empty.
    if (!organization.isEmpty() || !institutionID.isEmpty()) {
        signon += tagLine(QStringLiteral("FI"));
        if (!organization.isEmpty())
            signon += leaf(QStringLiteral("ORG"), organization);
        if (!institutionID.isEmpty())
            signon += leaf(QStringLiteral("FID"), institutionID);
        signon += tagLine(QStringLiteral("/FI"));
    }
    signon += appIDForFI(organization, defaults());
    if (mirvo::userDefaultsBoolValue(m_info.value(QVTOFXServerRequiresClientUID)))
        signon += leaf(QStringLiteral("CLIENTUID"), text(QVTOFXClientUID));
    signon += tagLine(QStringLiteral("/SONRQ"));
    // The password change belongs inside the sign-on message set but after the closing SONRQ, so
    // its place between these two tags matters.
    if (shouldChangePassword())
        signon += passwordChange();
    return signon + tagLine(QStringLiteral("/SIGNONMSGSRQV1"));
}

bool QVTOFXRequest::shouldChangePassword() const
{
    return m_types.contains(QVTOFXPasswordChangeRequest);
}

// The user ID here is the stored user name, even when the sign-on itself is anonymous.
QString QVTOFXRequest::passwordChange() const
{
    const QString newPassword = text(QVTOFXNewPassword);
    if (newPassword.isEmpty())
        qCWarning(qvtOFXLog) << "new password is (null) - null";
    return tagLine(QStringLiteral("PINCHTRNRQ")) + leaf(QStringLiteral("TRNUID"), qvtfGenerateUUIDString())
        + tagLine(QStringLiteral("PINCHRQ")) + leaf(QStringLiteral("USERID"), text(QVTOFXUsername))
        + leaf(QStringLiteral("NEWUSERPASS"), newPassword) + tagLine(QStringLiteral("/PINCHRQ"))
        + tagLine(QStringLiteral("/PINCHTRNRQ"));
}

QString QVTOFXRequest::bankStatement()
{
    return tagLine(QStringLiteral("BANKMSGSRQV1")) + tagLine(QStringLiteral("STMTTRNRQ"))
        + leaf(QStringLiteral("TRNUID"), qvtfGenerateUUIDString()) + tagLine(QStringLiteral("STMTRQ"))
        + bankAccountFrom() + includeTransactions() + tagLine(QStringLiteral("/STMTRQ"))
        + tagLine(QStringLiteral("/STMTTRNRQ")) + tagLine(QStringLiteral("/BANKMSGSRQV1"));
}

QString QVTOFXRequest::creditCardStatement()
{
    return tagLine(QStringLiteral("CREDITCARDMSGSRQV1")) + tagLine(QStringLiteral("CCSTMTTRNRQ"))
        + leaf(QStringLiteral("TRNUID"), qvtfGenerateUUIDString()) + tagLine(QStringLiteral("CCSTMTRQ"))
        + creditCardAccountFrom() + includeTransactions() + tagLine(QStringLiteral("/CCSTMTRQ"))
        + tagLine(QStringLiteral("/CCSTMTTRNRQ")) + tagLine(QStringLiteral("/CREDITCARDMSGSRQV1"));
}

// Serves the plain and the 401K investment types.
QString QVTOFXRequest::investmentStatement()
{
    QString statement = tagLine(QStringLiteral("INVSTMTMSGSRQV1")) + tagLine(QStringLiteral("INVSTMTTRNRQ"))
        + leaf(QStringLiteral("TRNUID"), qvtfGenerateUUIDString()) + tagLine(QStringLiteral("INVSTMTRQ"))
        + investmentAccountFrom() + includeTransactions() + includeOpenOrders() + includePositions()
        + leaf(QStringLiteral("INCBAL"), QStringLiteral("Y"));
    // This looks at the whole list, not at the type being written: with both investment types
    // listed, two statements go out and both carry the 401K leaves.
    if (m_types.contains(QVTOFXInvestment401KStatementRequest))
        statement += investment401KComponents();
    return statement + tagLine(QStringLiteral("/INVSTMTRQ")) + tagLine(QStringLiteral("/INVSTMTTRNRQ"))
        + tagLine(QStringLiteral("/INVSTMTMSGSRQV1"));
}

QString QVTOFXRequest::bankAccountFrom() const
{
    QString aggregate = tagLine(QStringLiteral("BANKACCTFROM"));
    // The bank ID has first claim and the routing number stands in for it. When both are empty the
    // leaf is left out and only a warning is logged; the request is still built.
    QString bankID = text(QVTOFXBankOrBrokerID);
    if (bankID.isEmpty())
        bankID = text(QVTOFXRoutingNumber);
    if (bankID.isEmpty())
        qCWarning(qvtOFXLog) << "no routing number for <BANKID> field";
    else
        aggregate += leaf(QStringLiteral("BANKID"), bankID);
    const QString accountNumber = text(QVTOFXAccountNumber);
    if (accountNumber.isEmpty())
        qCWarning(qvtOFXLog) << "no account number for <ACCOUNTID> field";
    else
        aggregate += leaf(QStringLiteral("ACCTID"), accountNumber);
    const QString type = text(QVTOFXAccountType);
    // ACCTTYPE is always written, with CHECKING when the account has no type.
    aggregate += leaf(QStringLiteral("ACCTTYPE"), type.isEmpty() ? QStringLiteral("CHECKING") : type);
    return aggregate + tagLine(QStringLiteral("/BANKACCTFROM"));
}

QString QVTOFXRequest::creditCardAccountFrom() const
{
    QString aggregate = tagLine(QStringLiteral("CCACCTFROM"));
    const QString accountNumber = text(QVTOFXAccountNumber);
    if (accountNumber.isEmpty())
        qCWarning(qvtOFXLog) << "no account number for <ACCOUNTID> field";
    else
        aggregate += leaf(QStringLiteral("ACCTID"), accountNumber);
    return aggregate + tagLine(QStringLiteral("/CCACCTFROM"));
}

QString QVTOFXRequest::investmentAccountFrom() const
{
    QString aggregate = tagLine(QStringLiteral("INVACCTFROM"));
    // The organization's name, the same text the sign-on sends as ORG, stands in for a missing
    // broker ID.
    QString brokerID = text(QVTOFXBankOrBrokerID);
    if (brokerID.isEmpty())
        brokerID = text(QVTOFXFinancialOrganization);
    if (brokerID.isEmpty())
        qCWarning(qvtOFXLog) << "couldn't find broker ID, OFX request will likely be unsuccesful";
    else
        aggregate += leaf(QStringLiteral("BROKERID"), brokerID);
    const QString accountNumber = text(QVTOFXAccountNumber);
    if (accountNumber.isEmpty())
        qCWarning(qvtOFXLog) << "no account number for <ACCOUNTID> field";
    else
        aggregate += leaf(QStringLiteral("ACCTID"), accountNumber);
    return aggregate + tagLine(QStringLiteral("/INVACCTFROM"));
}

// Writes the date range of a statement request. Without a valid start date DTSTART is left out and
// the end date already in m_info is used; without a valid end date DTEND is left out too.
QString QVTOFXRequest::includeTransactions()
{
    const QString organization = text(QVTOFXFinancialOrganization);
    const QString institutionID = text(QVTOFXFinancialInstitutionID);
    const QString format = dateFormatForFI(organization);
    const QTimeZone zone = institutionTimeZone();

    QString inclusion = tagLine(QStringLiteral("INCTRAN"));
    const QDateTime start = m_info.value(QVTOFXStartDate).toDateTime();
    if (start.isValid()) {
        const QString startText = qvtOFXDateString(start, format, zone);
        inclusion += leaf(QStringLiteral("DTSTART"), startText);
        if (debugging())
            qCInfo(qvtOFXLog).noquote() << "Requesting transactions between" << startText;
        // With a start date the range runs up to now, replacing an end date stored earlier. This
        // must happen before the end is read below, and before gmtEndDate, which reads the same
        // entry.
        m_info.insert(QVTOFXEndDate, now());
    }
    const QDateTime end = m_info.value(QVTOFXEndDate).toDateTime();
    if (includeEndDateForFID(institutionID) && end.isValid()) {
        // The day shift is applied after the choice of end, and to the date rather than to its
        // text, so months and years roll over properly: 1 March 2024 less one day is 29 February.
        QDateTime endDate = useZeroOClockGMTEndDateForFI(organization) ? gmtEndDate() : end;
        endDate = endDate.addDays(dayModifiedForEndDateForFID(institutionID));
        const QString endText = qvtOFXDateString(endDate, format, zone);
        inclusion += leaf(QStringLiteral("DTEND"), endText);
        if (debugging())
            qCInfo(qvtOFXLog).noquote() << "and" << endText + QLatin1Char('.');
    }
    return inclusion + leaf(QStringLiteral("INCLUDE"), QStringLiteral("Y")) + tagLine(QStringLiteral("/INCTRAN"));
}

QString QVTOFXRequest::includeOpenOrders() const
{
    return leaf(QStringLiteral("INCOO"), QStringLiteral("N"));
}

// One institution gets no DTASOF; the others are asked for the positions as of now. INCLUDE is
// sent in both cases.
QString QVTOFXRequest::includePositions() const
{
    QString inclusion = tagLine(QStringLiteral("INCPOS"));
    if (includeOpenPositionsStartDateForFID(text(QVTOFXFinancialInstitutionID)))
        inclusion += leaf(QStringLiteral("DTASOF"),
                          qvtOFXDateString(now(), dateFormatForFI(text(QVTOFXFinancialOrganization)), m_localZone));
    return inclusion + leaf(QStringLiteral("INCLUDE"), QStringLiteral("Y")) + tagLine(QStringLiteral("/INCPOS"));
}

QString QVTOFXRequest::investment401KComponents() const
{
    return leaf(QStringLiteral("INC401K"), QStringLiteral("Y")) + leaf(QStringLiteral("INC401KBAL"), QStringLiteral("Y"));
}

QString QVTOFXRequest::serverProfile() const
{
    return tagLine(QStringLiteral("PROFMSGSRQV1")) + tagLine(QStringLiteral("PROFTRNRQ"))
        + leaf(QStringLiteral("TRNUID"), qvtfGenerateUUIDString()) + tagLine(QStringLiteral("PROFRQ"))
        + leaf(QStringLiteral("CLIENTROUTING"), QStringLiteral("NONE"))
        + leaf(QStringLiteral("DTPROFUP"), QStringLiteral("20020508112731")) + tagLine(QStringLiteral("/PROFRQ"))
        + tagLine(QStringLiteral("/PROFTRNRQ")) + tagLine(QStringLiteral("/PROFMSGSRQV1"));
}

// DTACCTUP is a fixed early date, not that of a last update, so the server is asked for everything
// changed since 1990.
QString QVTOFXRequest::accountInfo() const
{
    return tagLine(QStringLiteral("SIGNUPMSGSRQV1")) + tagLine(QStringLiteral("ACCTINFOTRNRQ"))
        + leaf(QStringLiteral("TRNUID"), qvtfGenerateUUIDString()) + tagLine(QStringLiteral("ACCTINFORQ"))
        + leaf(QStringLiteral("DTACCTUP"), QStringLiteral("19900101")) + tagLine(QStringLiteral("/ACCTINFORQ"))
        + tagLine(QStringLiteral("/ACCTINFOTRNRQ")) + tagLine(QStringLiteral("/SIGNUPMSGSRQV1"));
}

// Takes the calendar day as it reads in the end date's own zone and sets it to midnight UTC,
// without converting the instant. An end of 22:30 on 5 March 2024, five hours west of UTC, gives 5
// March 00:00 UTC; a conversion would have given 03:30 on 6 March.
QDateTime QVTOFXRequest::gmtEndDate() const
{
    const QDateTime end = m_info.value(QVTOFXEndDate).toDateTime();
    if (!end.isValid())
        return QDateTime();
    return QDateTime(end.date(), QTime(0, 0), QTimeZone::utc());
}

// Applies to the dates of the sign-on, the transaction range and the positions. The short form
// sends "20240305" where the long one sends "20240305223000".
QString QVTOFXRequest::dateFormatForFI(const QString &organization)
{
    return organizationContains(organization, {"JPMorgan", "JP Morgan", "American Funds", "americanfunds.com"})
        ? QVTOFXCalendarFormatShort
        : QVTOFXCalendarFormat;
}

bool QVTOFXRequest::useGMTDateForFI(const QString &organization)
{
    // The listed names may stand anywhere in the organization's name, but the last test wants the
    // whole name in exactly these capitals.
    return organizationContains(organization, {"Fidelity Investments", "Fidelity NetBenefits", "Wells Fargo", "KeyBank"})
        || organization == QLatin1String("HAN");
}

bool QVTOFXRequest::useZeroOClockGMTEndDateForFI(const QString &organization)
{
    return organizationContains(organization, {"Fidelity Investments", "Fidelity NetBenefits", "HAN"});
}

// Days added to the end date: the listed institutions get the day before, the others the date
// unchanged.
int QVTOFXRequest::dayModifiedForEndDateForFID(const QString &institutionID)
{
    return idIsOneOf(institutionID, {"8288", "5959"}) ? -1 : 0;
}

// An exclusion list: an unknown or empty ID gets an end date.
bool QVTOFXRequest::includeEndDateForFID(const QString &institutionID)
{
    return !idIsOneOf(institutionID, {"2801", "10762", "1401"});
}

bool QVTOFXRequest::includeOpenPositionsStartDateForFID(const QString &institutionID)
{
    return institutionID != QLatin1String("10762");
}

// The user defaults come before the institution's own values. An ID counts only together with a
// version; a version alone is sent with the ID "QWIN", and an ID alone is ignored. After that the
// first matching name decides, so the order of the tests matters for an organization that matches
// more than one.
QString QVTOFXRequest::appIDForFI(const QString &organization, const mirvo::UserDefaults &defaults)
{
    const QString appID = defaults.stringForKey(QVTOFXAppIDDefaultsKey);
    const QString appVersion = defaults.stringForKey(QVTOFXAppVersionDefaultsKey);
    if (!appID.isEmpty() && !appVersion.isEmpty())
        return appLines(appID, appVersion);
    if (!appVersion.isEmpty())
        return appLines(QStringLiteral("QWIN"), appVersion);
    if (organizationContains(organization, {"Finance Center FCU"}))
        return appLines(QStringLiteral("Money"), QStringLiteral("1600"));
    if (organizationContains(organization, {"Citizens Bank", "WF", "Wells Fargo Advisors", "Wachovia", "ING Direct"}))
        return appLines(QStringLiteral("QWIN"), QStringLiteral("1900"));
    if (organizationContains(organization, {"Telhio Credit Union"}))
        return appLines(QStringLiteral("QWIN"), QStringLiteral("2000"));
    if (organizationContains(organization, {"BB&T"}))
        return appLines(QStringLiteral("QWIN"), QStringLiteral("1800"));
    return appLines(QStringLiteral("QWIN"), QStringLiteral("2000"));
}
