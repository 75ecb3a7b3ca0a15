/*
 * Decides at launch which process serves the session. registerOrForward asks the bus for the name;
 * the winner exports this object and later gets Open calls, which it passes on as openRequested. A
 * loser calls Open on the winner and reports whether that was answered.
 */
#include "QVTSingleInstance.h"

#include "base/QVTFLogging.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>

QVTSingleInstance::QVTSingleInstance(const QDBusConnection &connection, QObject *parent)
    : QObject(parent), m_connection(connection)
{
}

QVTSingleInstance::~QVTSingleInstance()
{
    // Only the process that won the name has anything to take back.
    if (m_registered) {
        m_connection.unregisterObject(QString::fromLatin1(kObjectPath));
        m_connection.unregisterService(QString::fromLatin1(kServiceName));
    }
}

QVTSingleInstance::Role QVTSingleInstance::registerOrForward(const QStringList &files)
{
    if (!m_connection.isConnected()) {
        qCInfo(qvtfLogCategory) << "no session bus; running on its own";
        return Role::Standalone;
    }
    // A relative path means something only in this process's working directory, so paths are
    // resolved before they cross the bus.
    QStringList absolute;
    for (const QString &file : files)
        absolute.append(QDir::cleanPath(QFileInfo(file).absoluteFilePath()));

    QDBusConnectionInterface *bus = m_connection.interface();
    // With DontQueueService a loser learns so at once and does not inherit the name later.
    const auto reply = bus->registerService(QString::fromLatin1(kServiceName), QDBusConnectionInterface::DontQueueService,
                                            QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_connection.registerObject(QString::fromLatin1(kObjectPath), this, QDBusConnection::ExportScriptableSlots);
        m_registered = true;
        return Role::Primary;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kServiceName), QString::fromLatin1(kObjectPath),
                                                       QString::fromLatin1(kInterface), QStringLiteral("Open"));
    call << absolute;
    // Blocks for up to ten seconds, because the role returned depends on the answer.
    const QDBusMessage answer = m_connection.call(call, QDBus::Block, 10000);
    if (answer.type() == QDBusMessage::ErrorMessage) {
        // The name is taken but nobody answers: better two windows than none.
        qCWarning(qvtfLogCategory) << "the running instance did not answer:" << answer.errorMessage();
        return Role::Standalone;
    }
    return Role::Forwarded;
}

void QVTSingleInstance::Open(const QStringList &files)
{
    emit openRequested(files);
}
