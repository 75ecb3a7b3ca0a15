/*
 * Carries a server's question to the delegate and the answer back; even an empty user and password
 * count as an answer once given.
 */
#include "webdav/QVTFAuthenticationChallenge.h"

QVTFAuthenticationChallenge::QVTFAuthenticationChallenge(const QUrl &url, const QString &realm,
                                                         int previousFailureCount)
    : m_url(url)
    , m_realm(realm)
    , m_previousFailureCount(previousFailureCount)
{
}

void QVTFAuthenticationChallenge::useCredential(const QString &user, const QString &password)
{
    m_user = user;
    m_password = password;
    m_hasCredential = true;
}
