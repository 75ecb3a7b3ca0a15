#pragma once

// A session bus of the test's own, and the command-line client that plays
// the other process (the sibling application, the script).

#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

class PrivateSessionBus
{
public:
    PrivateSessionBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        m_daemon.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!m_daemon.waitForStarted(5000) || !m_daemon.waitForReadyRead(5000))
            return;
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateSessionBus()
    {
        for (const QString &name : std::as_const(m_connections))
            QDBusConnection::disconnectFromBus(name);
        m_daemon.terminate();
        m_daemon.waitForFinished(3000);
    }
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    QString address() const { return m_address; }

    // A connection of this process, under a name of its own.
    QDBusConnection connect(const QString &name)
    {
        m_connections.append(name);
        return QDBusConnection::connectToBus(m_address, name);
    }

    struct Run
    {
        int exitCode = -1;
        QString output;
        QString errors;
    };
    // gdbus with the arguments, as a client of this bus (it needs libglib2.0-bin).
    Run gdbus(const QStringList &arguments) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("gdbus"), arguments);
        Run run;
        // The event loop keeps running meanwhile: the call may be answered
        // by this very process.
        if (!process.waitForStarted(5000)
            || !QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 15000))
            return run;
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
        run.errors = QString::fromUtf8(process.readAllStandardError()).trimmed();
        return run;
    }

    // `gdbus emit` of a signal of the interface from the path, with one argument in GVariant text.
    Run emitSignal(const QString &interfaceAndName, const QString &argument,
                   const QString &path = QStringLiteral("/org/example/Sibling")) const
    {
        QStringList arguments{QStringLiteral("emit"), QStringLiteral("--session"), QStringLiteral("--object-path"), path,
                              QStringLiteral("--signal"), interfaceAndName};
        if (!argument.isNull())
            arguments.append(argument);
        return gdbus(arguments);
    }

    // `gdbus call` of a method with arguments in GVariant text.
    Run call(const QString &destination, const QString &path, const QString &method, const QStringList &arguments) const
    {
        return gdbus(QStringList{QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"), destination,
                                 QStringLiteral("--object-path"), path, QStringLiteral("--method"), method}
                     + arguments);
    }

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};

#define ASSERT_PRIVATE_BUS(bus) \
    ASSERT_FALSE((bus).address().isEmpty()) << "dbus-daemon is needed (scripts/install-deps.sh installs it)"
