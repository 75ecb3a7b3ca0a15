#pragma once

#include "messaging/QVTFAvahiPoll.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

struct AvahiEntryGroup;
struct AvahiServiceResolver;

// Error codes of DNS-SD publishing and resolving, as the platform numbers
// them.
enum QVTFNetServicesError {
    QVTFNetServicesUnknownError = -72000,
    QVTFNetServicesCollisionError = -72001,
    QVTFNetServicesNotFoundError = -72002,
    QVTFNetServicesBadArgumentError = -72004,
};

// One DNS-SD service instance (domain, type, name), through the Avahi
// daemon. A service made for publishing carries its port; one a browser
// found carries the interface it was seen on and learns its host, port and
// addresses when resolved. Every signal arrives on the event loop of the
// object's thread, never from inside the call that caused it.
class QVTFNetService : public QObject
{
    Q_OBJECT

public:
    // For publishing on `port`; an empty domain is the default one.
    QVTFNetService(const QString &domain, const QString &type, const QString &name, quint16 port,
                   QObject *parent = nullptr);
    // A service found on interface `interfaceIndex` (-1 for any).
    QVTFNetService(const QString &domain, const QString &type, const QString &name, int interfaceIndex,
                   QObject *parent = nullptr);
    ~QVTFNetService() override;

    QString domain() const { return m_domain; }
    QString type() const { return m_type; }
    QString name() const { return m_name; }
    quint16 port() const { return m_port; }
    QString hostName() const { return m_hostName; }
    QList<QHostAddress> addresses() const { return m_addresses; }
    int interfaceIndex() const { return m_interface; }

    // The same instance: equal domain, type, name and interface.
    bool isSameService(const QVTFNetService &other) const;

    // Publishing or resolving right now.
    bool isActive() const { return m_group || m_resolver; }

    void publish();
    // Ends publishing or resolving; didStop() follows.
    void stop();
    void resolve();

Q_SIGNALS:
    void didPublish();
    void didNotPublish(int errorCode);
    void didResolveAddress();
    void didNotResolve(int errorCode);
    void didStop();

private:
    static void entryGroupChanged(AvahiEntryGroup *group, int state, void *userdata);
    static void resolverAnswered(AvahiServiceResolver *resolver, int event, const QString &hostName,
                                 const QHostAddress &address, quint16 port, void *userdata);
    friend struct QVTFNetServiceCallbacks;
    void release();
    void failPublishing(int errorCode);

    QString m_domain;
    QString m_type;
    QString m_name;
    quint16 m_port = 0;
    int m_interface = -1;
    QString m_hostName;
    QList<QHostAddress> m_addresses;
    QVTFAvahiClientPointer m_client;
    AvahiEntryGroup *m_group = nullptr;
    AvahiServiceResolver *m_resolver = nullptr;
};
