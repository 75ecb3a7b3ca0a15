#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <memory>

class QSocketNotifier;

// Reachability flags, with the values other systems give them.
enum QVTFReachabilityFlag : quint32 {
    kQVTFReachabilityFlagTransientConnection = 1u << 0,
    kQVTFReachabilityFlagReachable = 1u << 1,
    kQVTFReachabilityFlagConnectionRequired = 1u << 2,
    kQVTFReachabilityFlagConnectionOnTraffic = 1u << 3,
    kQVTFReachabilityFlagInterventionRequired = 1u << 4,
    kQVTFReachabilityFlagConnectionOnDemand = 1u << 5,
    kQVTFReachabilityFlagIsLocalAddress = 1u << 16,
    kQVTFReachabilityFlagIsDirect = 1u << 17,
};

// One IPv4 route of the kernel's main table, addresses in host order.
struct QVTFIPv4Route
{
    QString interfaceName;
    quint32 destination = 0;
    quint32 gateway = 0;
    quint32 mask = 0;
    bool up = false;
    bool viaGateway = false;
    int metric = 0;
};

// What a reachability watcher asks about a target: whether packets for it
// would leave without making a connection, judged from the routing table
// and the addresses of the interfaces that are up. No name is ever looked
// up; changes come from the kernel's routing messages.
class QVTFReachabilityRef
{
public:
    using Callback = void (*)(QVTFReachabilityRef *target, quint32 flags, void *info);

    // Null when the text is no host name (empty, too long, bad labels).
    // A numeric IPv4 text or "localhost" is judged as its address; any
    // other name as the default route, since its address is unknown until
    // something connects to it.
    static std::unique_ptr<QVTFReachabilityRef> createWithName(const QString &hostName);
    // IPv4 address in host byte order.
    static std::unique_ptr<QVTFReachabilityRef> createWithAddress(quint32 address);

    ~QVTFReachabilityRef();
    QVTFReachabilityRef(const QVTFReachabilityRef &) = delete;
    QVTFReachabilityRef &operator=(const QVTFReachabilityRef &) = delete;

    quint32 address() const { return m_address; }

    // The flags now; false when the system state cannot be read.
    bool getFlags(quint32 *flags) const;

    // Called (on the scheduling thread) with the new flags when they change.
    bool setCallback(Callback callback, void *info);
    // Listens for routing changes on the calling thread's event loop.
    bool scheduleWithCurrentThread();
    void unschedule();
    bool isScheduled() const { return m_notifier != nullptr; }

    // The pieces getFlags is made of, for any table and address list.
    static QList<QVTFIPv4Route> parseRouteTable(QByteArrayView procNetRouteText);
    static quint32 flagsForAddress(quint32 address, const QList<QVTFIPv4Route> &routes,
                                   const QList<quint32> &localAddresses, bool loopbackUp);

private:
    explicit QVTFReachabilityRef(quint32 address);
    void routingChanged();

    quint32 m_address = 0;
    Callback m_callback = nullptr;
    void *m_info = nullptr;
    int m_socket = -1;
    QSocketNotifier *m_notifier = nullptr;
    quint32 m_lastFlags = 0;
    bool m_haveLastFlags = false;
};
