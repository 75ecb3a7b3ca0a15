#pragma once

#include <QString>
#include <QUrl>

// A server's request for credentials, handed to a delegate while the
// request waits. The credential given is used only when the delegate
// reports that it answered the challenge.
class QVTFAuthenticationChallenge
{
public:
    QVTFAuthenticationChallenge(const QUrl &url, const QString &realm, int previousFailureCount);

    // The protection space: the URL that asked (scheme, host and port) and the realm.
    const QUrl &url() const { return m_url; }
    const QString &realm() const { return m_realm; }
    // How many answers to this request's challenges were already refused.
    int previousFailureCount() const { return m_previousFailureCount; }

    void useCredential(const QString &user, const QString &password);
    bool hasCredential() const { return m_hasCredential; }
    const QString &user() const { return m_user; }
    const QString &password() const { return m_password; }

private:
    QUrl m_url;
    QString m_realm;
    int m_previousFailureCount = 0;
    bool m_hasCredential = false;
    QString m_user;
    QString m_password;
};
