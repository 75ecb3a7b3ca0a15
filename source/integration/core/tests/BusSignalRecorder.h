#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QList>
#include <QObject>

// Records the signals of one name that reach a connection, as the sibling
// application would see them.
class BusSignalRecorder : public QObject
{
    Q_OBJECT

public:
    BusSignalRecorder(QDBusConnection connection, const QString &interface, const QString &name)
        : m_connection(std::move(connection)), m_interface(interface), m_name(name)
    {
        connected = m_connection.connect(QString(), QString(), m_interface, m_name, this, SLOT(record(QDBusMessage)));
        // A round trip, so that the bus has the match rule before the test goes on.
        if (connected && m_connection.interface())
            m_connection.interface()->isServiceRegistered(m_connection.baseService());
    }
    ~BusSignalRecorder() override
    {
        m_connection.disconnect(QString(), QString(), m_interface, m_name, this, SLOT(record(QDBusMessage)));
    }

    bool connected = false;
    QList<QDBusMessage> messages;

public slots:
    void record(const QDBusMessage &message) { messages.append(message); }

private:
    QDBusConnection m_connection;
    QString m_interface;
    QString m_name;
};
