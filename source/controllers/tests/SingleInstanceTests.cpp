/*
 * Runs the real application against a primary instance held by the test and checks that it passes
 * on its file and quits. Both sides meet on a D-Bus daemon started for the test, so an instance
 * running on the user's own session bus plays no part. The bus must outlive the connection's use,
 * and the primary must be registered before the second process starts.
 */
#include "DocumentTestSupport.h"

#include "QVTSingleInstance.h"

#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>

namespace {

// A private session bus for the test, ended with it.
class PrivateBus
{
public:
    PrivateBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        // --nofork keeps the daemon as our direct child, so terminate() in the destructor reaches
        // it. The address is its first line of output; if the daemon cannot be started, the
        // address stays empty and the test stops there.
        m_process.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!m_process.waitForStarted(5000) || !m_process.waitForReadyRead(5000))
            return;
        address = QString::fromUtf8(m_process.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        m_process.terminate();
        m_process.waitForFinished(3000);
    }
    QString address;

private:
    QProcess m_process;
};

} // namespace

TEST(SingleInstanceTest, ASecondLaunchHandsItsFileToTheRunningInstanceAndEnds)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon is needed (scripts/install-deps.sh installs it)";
    QDBusConnection connection = QDBusConnection::connectToBus(bus.address, QStringLiteral("mirvo-test-primary"));
    ASSERT_TRUE(connection.isConnected());
    {
        QVTSingleInstance primary(connection);
        ASSERT_EQ(primary.registerOrForward({}), QVTSingleInstance::Role::Primary);
        QStringList received;
        QObject::connect(&primary, &QVTSingleInstance::openRequested, [&](const QStringList &files) { received = files; });

        TempHome home;
        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HOME"), home.path(QString()));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path(QStringLiteral("config")));
        second.setProcessEnvironment(environment);
        second.setWorkingDirectory(home.path(QString()));
        second.start(QStringLiteral(MIRVO_APP_BINARY), {QStringLiteral("Budget.mirvo")});
        ASSERT_TRUE(second.waitForStarted(5000));
        // QProcess::waitForFinished() would block this thread, where the primary has to receive
        // the forwarded file.
        ASSERT_TRUE(waitFor([&] { return second.state() == QProcess::NotRunning; }, 15000))
            << "the second launch kept running";
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
        // The relative name is resolved against the working directory of the second process, not
        // that of the primary.
        EXPECT_EQ(received, QStringList{QDir(home.path(QString())).filePath(QStringLiteral("Budget.mirvo"))});
        // Nothing of a document was made by the second process.
        EXPECT_FALSE(QFileInfo::exists(home.path(QStringLiteral("Documents"))));
    }
    // Once the first is gone, the next launch takes the name itself.
    QVTSingleInstance next(connection);
    EXPECT_EQ(next.registerOrForward({}), QVTSingleInstance::Role::Primary);
    QDBusConnection::disconnectFromBus(QStringLiteral("mirvo-test-primary"));
}
