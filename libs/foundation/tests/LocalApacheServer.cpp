/*
 * Runs a private Apache for tests, serving a WebDAV folder behind Basic authentication on two
 * loopback ports. start() makes up to three attempts through startOnce(), which prepares folders,
 * password file, ports and configuration in that order, launches the server and polls until both
 * ports answer. stop() ends the process and also runs between attempts and on destruction. The URL
 * builders use the ports picked by the latest attempt, so call them only after start() has
 * returned true.
 */
#include "LocalApacheServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace mirvo::testing {

namespace {

constexpr auto kModules = "/usr/lib/apache2/modules";
constexpr int kStartLimitMs = 20000;

// Listening on port 0 lets the system choose a free port. The probe closes on return, so the
// number is only a candidate for Apache to bind; 0 means that none was found.
quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// Blocks for up to 200 ms and needs no event loop. A completed TCP connection is enough; no
// request is sent.
bool accepting(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(200);
}

// For a folder the execute bits matter as much as the others: without them another account cannot
// reach what lies inside.
void makeOpen(const QString &path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                    | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                    | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

} // namespace

LocalApacheServer::LocalApacheServer() = default;

LocalApacheServer::~LocalApacheServer()
{
    stop();
}

// whyNot must not be null, since startOnce() writes through it without a check. It holds the
// reason of the latest failed attempt and may keep an earlier one after a later success, so read
// it only when the result is false.
bool LocalApacheServer::start(QString *whyNot)
{
    // Another process may take the free port between the probe and Apache's
    // bind; a fresh pair of ports then does it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (startOnce(whyNot))
            return true;
        stop();
    }
    return false;
}

// Can be repeated on the same root folder: existing folders are kept, while the password file and
// configuration are written anew. On failure it may leave a process behind, which start() ends
// through stop().
bool LocalApacheServer::startOnce(QString *whyNot)
{
    // Given explicit folders, findExecutable() searches those instead of PATH, which for ordinary
    // users often lacks /usr/sbin.
    const QString apache = QStandardPaths::findExecutable(QStringLiteral("apache2"),
                                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    const QString htpasswd = QStandardPaths::findExecutable(QStringLiteral("htpasswd"));
    if (apache.isEmpty() || htpasswd.isEmpty() || !QFile::exists(QString::fromLatin1(kModules) + QStringLiteral("/mod_dav.so"))) {
        *whyNot = QStringLiteral("apache2 (apache2-bin) or htpasswd (apache2-utils) is not installed");
        return false;
    }
    if (!m_root.isValid()) {
        *whyNot = QStringLiteral("no temporary folder");
        return false;
    }
    const QDir root(m_root.path());
    for (const char *folder : {"dav", "lock", "run", "logs"})
        root.mkpath(QString::fromLatin1(folder));
    // Apache's workers run as an unprivileged user when we are root.
    makeOpen(root.path());
    for (const char *folder : {"dav", "lock", "run", "logs"})
        makeOpen(root.filePath(QString::fromLatin1(folder)));

    const QString passwordFile = root.filePath(QStringLiteral("htpasswd"));
    QProcess passwords;
    // The c option creates or overwrites the file, and b takes the password from the command line;
    // without b htpasswd would wait for someone to type it.
    passwords.start(htpasswd, {QStringLiteral("-cb"), passwordFile, user(), password()});
    if (!passwords.waitForFinished(kStartLimitMs) || passwords.exitCode() != 0) {
        *whyNot = QStringLiteral("htpasswd failed: ") + QString::fromLocal8Bit(passwords.readAllStandardError());
        return false;
    }
    // Apache's workers may run under another account, so group and others need to read the file
    // too.
    QFile::setPermissions(passwordFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                            | QFileDevice::ReadOther);

    m_port = freePort();
    m_otherPort = freePort();
    // The first probe is already closed when the second opens, so the system may hand out the same
    // port twice.
    if (m_port == 0 || m_otherPort == 0 || m_port == m_otherPort) {
        *whyNot = QStringLiteral("no free port on 127.0.0.1");
        return false;
    }

    QString userLines;
    // Only root can switch accounts, so for other users these lines stay empty. The names differ
    // between systems, hence the lookups before the fallback to daemon.
    if (::geteuid() == 0) {
        const char *account = ::getpwnam("nobody") ? "nobody" : "daemon";
        const char *group = ::getgrnam("nogroup") ? "nogroup" : (::getgrnam("nobody") ? "nobody" : "daemon");
        userLines = QStringLiteral("User %1\nGroup %2\n").arg(QString::fromLatin1(account), QString::fromLatin1(group));
    }
    QString modules;
    // For "dav" this gives "LoadModule dav_module /usr/lib/apache2/modules/mod_dav.so"; %1 is
    // filled in both places.
    for (const char *module : {"mpm_event", "authn_core", "authz_core", "authn_file", "authz_user", "auth_basic",
                               "alias", "dav", "dav_fs"})
        modules += QStringLiteral("LoadModule %1_module %2/mod_%1.so\n").arg(QString::fromLatin1(module),
                                                                          QString::fromLatin1(kModules));
    // The first arg() call fills %1 to %3 at once, and each later call fills the lowest marker
    // left, so their order must follow the numbers: port, other port, password file. Access is
    // denied for the whole file system and then opened for the dav folder to users who log in. The
    // limits belong together: 2 servers of 8 threads make the 16 request workers. /moved leads to
    // the second port, which a client sees as another origin.
    const QString config = QStringLiteral(
        "ServerRoot \"%1\"\n"
        "%2"
        "%3"
        "ServerName 127.0.0.1\n"
        "Listen 127.0.0.1:%4\n"
        "Listen 127.0.0.1:%5\n"
        "PidFile \"%1/run/httpd.pid\"\n"
        "DefaultRuntimeDir \"%1/run\"\n"
        "Mutex file:%1/run default\n"
        "ErrorLog \"%1/logs/error.log\"\n"
        "LogLevel warn\n"
        "DavLockDB \"%1/lock/DavLock\"\n"
        "DocumentRoot \"%1/dav\"\n"
        "MaxRequestWorkers 16\n"
        "ThreadsPerChild 8\n"
        "ServerLimit 2\n"
        "MinSpareThreads 8\n"
        "MaxSpareThreads 16\n"
        "Alias /dav \"%1/dav\"\n"
        "Redirect 302 /moved http://127.0.0.1:%5/dav/\n"
        "<Directory />\n"
        "  Require all denied\n"
        "</Directory>\n"
        "<Directory \"%1/dav\">\n"
        "  Dav On\n"
        "  AuthType Basic\n"
        "  AuthName \"Mirvo test folder\"\n"
        "  AuthUserFile \"%6\"\n"
        "  Require valid-user\n"
        "</Directory>\n")
        .arg(root.path(), modules, userLines)
        .arg(m_port)
        .arg(m_otherPort)
        .arg(passwordFile);
    const QString configPath = root.filePath(QStringLiteral("httpd.conf"));
    QFile configFile(configPath);
    if (!configFile.open(QIODevice::WriteOnly | QIODevice::Truncate) || configFile.write(config.toUtf8()) < 0) {
        *whyNot = QStringLiteral("cannot write the configuration");
        return false;
    }
    // Closing flushes what QFile still buffers; otherwise Apache could read an incomplete
    // configuration.
    configFile.close();

    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // FOREGROUND keeps Apache from detaching, so QProcess follows the real server and stop() can
    // reach it.
    m_process->start(apache, {QStringLiteral("-f"), configPath, QStringLiteral("-DFOREGROUND")});
    if (!m_process->waitForStarted(kStartLimitMs)) {
        *whyNot = QStringLiteral("apache2 did not start: ") + m_process->errorString();
        return false;
    }
    // A started process is not yet a listening one, hence the polling. The limit covers this loop
    // alone, not the earlier waits.
    const QDeadlineTimer deadline(kStartLimitMs);
    while (!deadline.hasExpired()) {
        if (accepting(m_port) && accepting(m_otherPort))
            return true;
        // Also how the process's end is noticed without an event loop.
        if (m_process->waitForFinished(50) || m_process->state() != QProcess::Running) {
            *whyNot = QStringLiteral("apache2 stopped: ") + QString::fromLocal8Bit(m_process->readAll()) + errorLog();
            return false;
        }
    }
    *whyNot = QStringLiteral("apache2 does not accept connections: ") + errorLog();
    return false;
}

// Does nothing without a process, so it may be called repeatedly. Apache gets 10 seconds to end
// its workers and itself before it is killed, then 5 more to be reaped. The root folder stays, so
// the log can still be read.
void LocalApacheServer::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(10000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
}

// The path needs its own leading slash, as in "/moved". It is parsed as URL text, so a literal "?"
// or "#" has to be percent-encoded.
QUrl LocalApacheServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

// Takes a path without a leading slash: "a.txt" becomes "/dav/a.txt".
QUrl LocalApacheServer::davUrl(const QString &path) const
{
    return url(QStringLiteral("/dav/") + path);
}

// Reaches the same folder as davUrl() with the same login; only the port differs, which is enough
// to make it another origin.
QUrl LocalApacheServer::otherOriginDavUrl(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/dav/%2").arg(m_otherPort).arg(path));
}

QString LocalApacheServer::davFolder() const
{
    return QDir(m_root.path()).filePath(QStringLiteral("dav"));
}

// Gives an empty string if the log cannot be opened, for instance when Apache stopped before
// creating it, so callers can append the result unchecked.
QString LocalApacheServer::errorLog() const
{
    QFile log(QDir(m_root.path()).filePath(QStringLiteral("logs/error.log")));
    if (!log.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(log.readAll());
}

} // namespace mirvo::testing
