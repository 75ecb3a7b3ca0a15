/*
 * Keeps an error as a domain, a code and a map of user info. The localized texts are looked up in
 * that map on each call, so setUserInfoValue() can change them, and equality compares them along
 * with the rest.
 */
#include "core/Error.h"

namespace mirvo {

Error::Error(QString domain, int code, QVariantMap userInfo)
    : m_domain(std::move(domain)), m_code(code), m_userInfo(std::move(userInfo))
{
}

Error::Error(QString domain, int code, const QString &localizedDescription)
    : m_domain(std::move(domain)), m_code(code)
{
    // An empty description stores no key, so localizedDescription() falls back to its general
    // sentence.
    if (!localizedDescription.isEmpty())
        m_userInfo.insert(QLatin1String(kLocalizedDescriptionKey), localizedDescription);
}

QString Error::localizedDescription() const
{
    const QString text = m_userInfo.value(QLatin1String(kLocalizedDescriptionKey)).toString();
    if (!text.isEmpty())
        return text;
    // Domain "MirvoCalendarStore" with code 3 ends in "(MirvoCalendarStore error 3.)".
    return QStringLiteral("The operation couldn't be completed. (%1 error %2.)").arg(m_domain).arg(m_code);
}

QString Error::localizedFailureReason() const
{
    return m_userInfo.value(QLatin1String(kLocalizedFailureReasonErrorKey)).toString();
}

QString Error::localizedRecoverySuggestion() const
{
    return m_userInfo.value(QLatin1String(kLocalizedRecoverySuggestionErrorKey)).toString();
}

QStringList Error::localizedRecoveryOptions() const
{
    return m_userInfo.value(QLatin1String(kLocalizedRecoveryOptionsErrorKey)).toStringList();
}

void Error::setUserInfoValue(const QString &key, const QVariant &value)
{
    m_userInfo.insert(key, value);
}

bool Error::operator==(const Error &other) const
{
    return m_domain == other.m_domain && m_code == other.m_code && m_userInfo == other.m_userInfo;
}

} // namespace mirvo
