/*
 * Fills an institution's record in two passes: the directory's list record gives its identity and
 * whether it has direct download, and the detail file later adds sign-on texts, addresses and
 * identifiers. Both passes read loosely typed variant maps, so flags go through one shared boolean
 * reading and texts through helpers that tell an absent key from an empty text.
 */
#include "QVTNewAccountFIInfo.h"

#include <QCoreApplication>

bool qvtNewAccountBoolValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong() != 0;
    case QMetaType::Double:
        return value.toDouble() != 0.0;
    case QMetaType::QString:
        break;
    default:
        return false;
    }
    // Only strings get this far. "-007" is true, as the sign and zeros are passed over and 7
    // decides; "000" runs out of characters and is false, and so is "No".
    const QString text = value.toString();
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')
                               || text.at(i) == QLatin1Char('\n') || text.at(i) == QLatin1Char('\r')))
        ++i;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    while (i < text.size() && text.at(i) == QLatin1Char('0'))
        ++i;
    if (i >= text.size())
        return false;
    const QChar c = text.at(i);
    return c == QLatin1Char('Y') || c == QLatin1Char('y') || c == QLatin1Char('T') || c == QLatin1Char('t')
        || (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
}

namespace {

// A present text, or null (which clears the field) when the key is absent.
QString detailText(const QVariantMap &detail, const char *key)
{
    const auto found = detail.constFind(QLatin1String(key));
    if (found == detail.constEnd() || !found->isValid() || found->isNull())
        return QString();
    QString text = found->toString();
    // A present text is never returned as null, so that callers can tell it from an absent key.
    return text.isNull() ? QStringLiteral("") : text;
}

bool hasDetail(const QVariantMap &detail, const char *key)
{
    const auto found = detail.constFind(QLatin1String(key));
    return found != detail.constEnd() && found->isValid() && !found->isNull();
}

} // namespace

QString QVTNewAccountFIInfo::connectionTypeDescription() const
{
    return supportsOFX ? QCoreApplication::translate("QVTNewAccountFIInfo", "Direct")
                       : QCoreApplication::translate("QVTNewAccountFIInfo", "Web");
}

QVTNewAccountFIInfo QVTNewAccountFIInfo::fromListRecord(const QVariantMap &record)
{
    QVTNewAccountFIInfo info;
    info.name = record.value(QStringLiteral("name")).toString();
    info.guid = record.value(QStringLiteral("guid")).toString();
    // The detail pass doesn't touch this flag, so the list record's answer stands.
    info.supportsOFX = qvtNewAccountBoolValue(record.value(QStringLiteral("supportsOFX")));
    return info;
}

bool QVTNewAccountFIInfo::detailWantsUnsupportedWarning(const QVariantMap &detail)
{
    // The value is compared as text, so a number 200 matches as well as the string.
    return detail.value(QStringLiteral("OFXHeaderVer")).toString() == QLatin1String("200");
}

void QVTNewAccountFIInfo::applyDetail(const QVariantMap &detail)
{
    passwordDescription = detailText(detail, "PasswordString");
    userIDDescription = detailText(detail, "UserIDString");
    usesWebCredentials = qvtNewAccountBoolValue(detail.value(QStringLiteral("UsesWebPwd")));
    phoneNumber = detailText(detail, "Phone");
    // The presence check matters here: assigning without it would wipe the known server when the
    // key is absent.
    if (hasDetail(detail, "ProviderURL"))
        serverURL = QUrl(detailText(detail, "ProviderURL"));
    // Presence decides, not content: an empty StatementLogonURL still wins over Website1. With
    // neither key the earlier address stays.
    if (hasDetail(detail, "StatementLogonURL"))
        websiteLoginURL = QUrl(detailText(detail, "StatementLogonURL"));
    else if (hasDetail(detail, "Website1"))
        websiteLoginURL = QUrl(detailText(detail, "Website1"));
    bankName = detailText(detail, "Name");
    org = detailText(detail, "Org");
    fid = detailText(detail, "FID");
    brokerId = detailText(detail, "BrokerID");
}
