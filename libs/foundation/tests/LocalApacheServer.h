#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace mirvo::testing {

// An Apache WebDAV server on 127.0.0.1 for the life of the object, with its
// configuration, documents, lock database and logs in a temporary folder.
// "/dav/" is a WebDAV folder behind basic authentication (user() and
// password()); "/moved" redirects to the same folder on a second port, which
// counts as another origin.
class LocalApacheServer
{
public:
    LocalApacheServer();
    ~LocalApacheServer();
    LocalApacheServer(const LocalApacheServer &) = delete;
    LocalApacheServer &operator=(const LocalApacheServer &) = delete;

    // False, with the reason, when Apache cannot run on this machine.
    bool start(QString *whyNot);

    static QString user() { return QStringLiteral("syncer"); }
    static QString password() { return QStringLiteral("pa55 w:rd"); }

    // http://127.0.0.1:<port>/dav/ + path
    QUrl davUrl(const QString &path = QString()) const;
    QUrl otherOriginDavUrl(const QString &path = QString()) const;
    QUrl url(const QString &path) const;
    // The folder the server serves as /dav/.
    QString davFolder() const;
    QString errorLog() const;

private:
    bool startOnce(QString *whyNot);
    void stop();

    QTemporaryDir m_root;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    quint16 m_otherPort = 0;
};

} // namespace mirvo::testing
