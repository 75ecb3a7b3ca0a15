/*
 * Brings up a D-Bus session bus and a gnome-keyring daemon as child processes in a temporary
 * folder, then runs secret-tool against them. start() redirects the environment, launches the bus,
 * exports the address it prints, launches the keyring and polls the bus until the secrets name has
 * an owner. The order matters, because a child process inherits the environment as it stands at
 * launch. A start that fails halfway leaves what it launched in the members, where the destructor
 * ends it. The environment variables stay changed after the session is gone, since stop() deals
 * with the two daemons alone.
 */
#include "SecretServiceSession.h"

#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

namespace mirvo::testing {

namespace {

constexpr int kStartLimitMs = 20000;

// Asks the bus itself who owns the name. An error or a two-second timeout counts as "no owner", so
// the polling loop in start() just asks again.
bool nameHasOwner(GDBusConnection *connection, const char *name)
{
    GError *error = nullptr;
    GVariant *reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name),
                                                  G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &error);
    if (!reply) {
        g_clear_error(&error);
        return false;
    }
    // The "(b)" format writes a gboolean, which has the size of an int; a C++ bool in its place
    // would be overrun.
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}

// Asks the process to end, waits up to five seconds and kills it if it is still there. The pointer
// is null afterwards, so a second call does nothing.
void stopProcess(std::unique_ptr<QProcess> &process)
{
    if (!process)
        return;
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    process.reset();
}

} // namespace

SecretServiceSession::SecretServiceSession() = default;

SecretServiceSession::~SecretServiceSession()
{
    // The body runs before the members are destroyed, so the daemons are stopped before m_root
    // deletes the folder they work in.
    stop();
}

bool SecretServiceSession::start(QString *whyNot)
{
    // Both programs are looked up before anything is changed; a machine without them gets its
    // answer with the environment untouched.
    const QString busDaemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    const QString keyringDaemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (busDaemon.isEmpty() || keyringDaemon.isEmpty()) {
        *whyNot = QStringLiteral("dbus-daemon or gnome-keyring-daemon is not installed");
        return false;
    }
    if (!m_root.isValid()) {
        *whyNot = QStringLiteral("no temporary folder");
        return false;
    }
    const QDir root(m_root.path());
    for (const char *folder : {"home", "data", "config", "cache", "runtime"})
        root.mkpath(QString::fromLatin1(folder));
    // The XDG rules want a runtime folder that nobody but its owner can enter.
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", QFile::encodeName(root.filePath(QStringLiteral("home"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root.filePath(QStringLiteral("cache"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root.filePath(QStringLiteral("runtime"))));

    m_bus = std::make_unique<QProcess>();
    // Separate channels keep warnings on standard error out of the address, which is read from
    // standard output.
    m_bus->setProcessChannelMode(QProcess::SeparateChannels);
    m_bus->start(busDaemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                             QStringLiteral("--address=unix:path=") + root.filePath(QStringLiteral("bus"))});
    if (!m_bus->waitForStarted(kStartLimitMs)) {
        *whyNot = QStringLiteral("dbus-daemon did not start: ") + m_bus->errorString();
        return false;
    }
    QByteArray address;
    const QDeadlineTimer busDeadline(kStartLimitMs);
    // The address may arrive in pieces, so output is gathered until its line end. The loop also
    // gives up when the daemon exits or the time limit passes.
    while (!address.contains('\n') && !busDeadline.hasExpired() && m_bus->state() == QProcess::Running) {
        m_bus->waitForReadyRead(200);
        address += m_bus->readAllStandardOutput();
    }
    address = address.trimmed();
    if (address.isEmpty()) {
        *whyNot = QStringLiteral("dbus-daemon printed no address: ") + QString::fromLocal8Bit(m_bus->readAllStandardError());
        return false;
    }
    // This must come before the keyring launch and g_bus_get_sync(), which both find the private
    // bus through this variable.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    m_keyring = std::make_unique<QProcess>();
    m_keyring->start(keyringDaemon,
                     {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    if (!m_keyring->waitForStarted(kStartLimitMs)) {
        *whyNot = QStringLiteral("gnome-keyring-daemon did not start: ") + m_keyring->errorString();
        return false;
    }
    // The daemon reads the login keyring's password up to the end of its input.
    m_keyring->write("test-keyring-password");
    m_keyring->waitForBytesWritten(kStartLimitMs);
    m_keyring->closeWriteChannel();

    GError *error = nullptr;
    GDBusConnection *connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!connection) {
        *whyNot = QStringLiteral("cannot connect to the private bus: ") + QString::fromUtf8(error->message);
        g_clear_error(&error);
        return false;
    }
    // The bus goes away before this process does; that must not end it.
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    const QDeadlineTimer keyringDeadline(kStartLimitMs);
    // The loop does its work in its condition: ask for the name, then wait up to 50 ms on the
    // daemon, which also spaces out the calls.
    bool ready = false;
    // waitForFinished also notices a daemon that gave up.
    while (!(ready = nameHasOwner(connection, "org.freedesktop.secrets")) && !keyringDeadline.hasExpired()
           && !m_keyring->waitForFinished(50) && m_keyring->state() == QProcess::Running) {
    }
    g_object_unref(connection);
    if (!ready) {
        *whyNot = QStringLiteral("the keyring did not appear on the bus: ")
            + QString::fromLocal8Bit(m_keyring->readAllStandardError());
        return false;
    }
    return true;
}

QByteArray SecretServiceSession::secretTool(const QStringList &arguments, const QByteArray &input, int *exitCode) const
{
    QProcess tool;
    // secret-tool writes the attributes of search results to standard error.
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QStringLiteral("secret-tool"), arguments);
    if (!tool.waitForStarted(kStartLimitMs)) {
        if (exitCode)
            *exitCode = -1;
        return {};
    }
    tool.write(input);
    tool.waitForBytesWritten(kStartLimitMs);
    // Closing the channel gives a command that reads its secret from standard input the end it
    // waits for, even when the input is empty.
    tool.closeWriteChannel();
    tool.waitForFinished(kStartLimitMs);
    if (exitCode)
        *exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    return tool.readAll();
}

// The keyring goes first because it is a client of the bus.
void SecretServiceSession::stop()
{
    stopProcess(m_keyring);
    stopProcess(m_bus);
}

} // namespace mirvo::testing
