/*
 * Works out reachability flags for an IPv4 address from the kernel's route table and the local
 * interfaces, sending nothing to the target. getFlags gathers both, parseRouteTable turns the text
 * into routes, and flagsForAddress decides. While scheduled, a netlink socket wakes
 * routingChanged, which recomputes the flags and calls the callback only if they differ from
 * m_lastFlags. The callback should be set before scheduling, and unschedule releases the notifier
 * and socket.
 */
#include "reachability/QVTFReachabilityRef.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QSocketNotifier>
#include <QUrl>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr quint32 kLoopbackNet = 0x7F000000u;
constexpr quint32 kLoopbackMask = 0xFF000000u;

// Checks syntax only and resolves nothing.
bool isHostName(const QString &name)
{
    if (name.isEmpty() || name.size() > 253)
        return false;
    // The length is tested again because the ASCII form of an international name can be longer
    // than its Unicode text.
    const QByteArray ace = QUrl::toAce(name);
    if (ace.isEmpty() || ace.size() > 253)
        return false;
    QByteArrayView labels(ace);
    // One trailing dot is legal, as in "example.com."; left in place, it would yield an empty last
    // label and a rejection.
    if (labels.endsWith('.'))
        labels.chop(1);
    for (const QByteArrayView label : labels.toByteArray().split('.')) {
        if (label.isEmpty() || label.size() > 63 || label.startsWith('-') || label.endsWith('-'))
            return false;
        for (const char c : label) {
            const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
                || c == '_';
            if (!ok)
                return false;
        }
    }
    return true;
}

// "0100A8C0" in the kernel's table is 192.168.0.1 stored little-endian.
bool parseHexAddress(QByteArrayView text, quint32 *address)
{
    bool ok = false;
    const quint32 raw = text.toByteArray().toUInt(&ok, 16);
    // Exactly eight digits are required, and on failure the output stays untouched. The swap below
    // turns 0x0100A8C0 into 0xC0A80001, which is host order.
    if (!ok || text.size() != 8)
        return false;
    *address = ((raw & 0xFF) << 24) | ((raw & 0xFF00) << 8) | ((raw >> 8) & 0xFF00) | (raw >> 24);
    return true;
}

QByteArray readRouteTable(bool *ok)
{
    // This thread's view, which follows its network namespace.
    QFile table(QStringLiteral("/proc/thread-self/net/route"));
    if (!table.open(QIODevice::ReadOnly)) {
        // Fallback where the per-thread path cannot be opened; this one shows the process's view.
        table.setFileName(QStringLiteral("/proc/net/route"));
        if (!table.open(QIODevice::ReadOnly)) {
            *ok = false;
            return {};
        }
    }
    *ok = true;
    // The table is small; a bound keeps a broken /proc from costing much.
    return table.read(1 << 20);
}

} // namespace

std::unique_ptr<QVTFReachabilityRef> QVTFReachabilityRef::createWithName(const QString &hostName)
{
    QHostAddress literal;
    if (literal.setAddress(hostName) && literal.protocol() == QAbstractSocket::IPv4Protocol)
        return createWithAddress(literal.toIPv4Address());
    if (!isHostName(hostName))
        return nullptr;
    if (hostName.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || hostName.endsWith(QLatin1String(".localhost"), Qt::CaseInsensitive))
        return createWithAddress(0x7F000001u);
    // Other names are not resolved; zero makes them follow the default route, so they all get the
    // same flags.
    return createWithAddress(0);
}

std::unique_ptr<QVTFReachabilityRef> QVTFReachabilityRef::createWithAddress(quint32 address)
{
    return std::unique_ptr<QVTFReachabilityRef>(new QVTFReachabilityRef(address));
}

QVTFReachabilityRef::QVTFReachabilityRef(quint32 address)
    : m_address(address)
{
}

QVTFReachabilityRef::~QVTFReachabilityRef()
{
    unschedule();
}

QList<QVTFIPv4Route> QVTFReachabilityRef::parseRouteTable(QByteArrayView text)
{
    QList<QVTFIPv4Route> routes;
    const QList<QByteArray> lines = text.toByteArray().split('\n');
    // Row 0 holds the column titles. The empty piece after the final newline has too few fields
    // and is skipped.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        if (fields.size() < 8)
            continue;
        QVTFIPv4Route route;
        bool flagsOk = false;
        bool metricOk = false;
        const uint flags = fields[3].toUInt(&flagsOk, 16);
        route.metric = fields[6].toInt(&metricOk);
        // One unreadable column drops the whole row, so a half-filled route never takes part in
        // matching.
        if (!parseHexAddress(fields[1], &route.destination) || !parseHexAddress(fields[2], &route.gateway)
            || !parseHexAddress(fields[7], &route.mask) || !flagsOk || !metricOk)
            continue;
        route.interfaceName = QString::fromLocal8Bit(fields[0]);
        route.up = flags & 0x1;          // RTF_UP
        route.viaGateway = flags & 0x2;  // RTF_GATEWAY
        routes.append(route);
    }
    return routes;
}

quint32 QVTFReachabilityRef::flagsForAddress(quint32 address, const QList<QVTFIPv4Route> &routes,
                                             const QList<quint32> &localAddresses, bool loopbackUp)
{
    constexpr quint32 local = kQVTFReachabilityFlagReachable | kQVTFReachabilityFlagIsLocalAddress
        | kQVTFReachabilityFlagIsDirect;
    if ((address & kLoopbackMask) == kLoopbackNet)
        return loopbackUp ? local : 0;
    // Zero stands for the default route here, so it is never taken for a local address.
    if (address != 0 && localAddresses.contains(address))
        return local;
    // The longest matching prefix wins, then the lowest metric.
    const QVTFIPv4Route *best = nullptr;
    for (const QVTFIPv4Route &route : routes) {
        if (!route.up || (address & route.mask) != (route.destination & route.mask))
            continue;
        if (!best || route.mask > best->mask || (route.mask == best->mask && route.metric < best->metric))
            best = &route;
    }
    if (!best)
        return 0;
    return best->viaGateway ? quint32(kQVTFReachabilityFlagReachable)
                            : quint32(kQVTFReachabilityFlagReachable | kQVTFReachabilityFlagIsDirect);
}

// False means the route table could not be read, and `flags` is then unchanged. An empty table is
// still a success. `flags` may be null.
bool QVTFReachabilityRef::getFlags(quint32 *flags) const
{
    bool ok = false;
    const QByteArray table = readRouteTable(&ok);
    if (!ok)
        return false;
    QList<quint32> localAddresses;
    bool loopbackUp = false;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        const bool up = interface.flags().testFlag(QNetworkInterface::IsUp);
        // Addresses of interfaces that are down do not count as local.
        if (!up)
            continue;
        if (interface.flags().testFlag(QNetworkInterface::IsLoopBack))
            loopbackUp = true;
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                localAddresses.append(entry.ip().toIPv4Address());
        }
    }
    if (flags)
        *flags = flagsForAddress(m_address, parseRouteTable(table), localAddresses, loopbackUp);
    return true;
}

// Replaces any earlier callback. `info` is kept as a raw pointer and must stay valid while
// scheduled.
bool QVTFReachabilityRef::setCallback(Callback callback, void *info)
{
    m_callback = callback;
    m_info = info;
    return true;
}

bool QVTFReachabilityRef::scheduleWithCurrentThread()
{
    if (m_notifier)
        return false;
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (fd < 0)
        return false;
    sockaddr_nl address = {};
    address.nl_family = AF_NETLINK;
    // Wakes on link, IPv4 address and IPv4 route changes, the inputs that getFlags reads.
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV4_ROUTE;
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    m_socket = fd;
    // Taken after bind, so a change during this read is queued on the socket rather than lost. If
    // the read fails, the next successful one is reported whatever its flags.
    m_haveLastFlags = getFlags(&m_lastFlags);
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    // Delivery needs a running event loop on this thread.
    QObject::connect(m_notifier, &QSocketNotifier::activated, m_notifier, [this] { routingChanged(); });
    return true;
}

void QVTFReachabilityRef::unschedule()
{
    // The notifier goes before its descriptor is closed, so it never watches a closed one.
    // Repeated calls, or calls without a schedule, do nothing.
    delete m_notifier;
    m_notifier = nullptr;
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
}

void QVTFReachabilityRef::routingChanged()
{
    // Only that something changed matters; the messages themselves are dropped.
    char buffer[8192];
    // Drains the queue, since leftover messages would wake the notifier again; a burst thus costs
    // one recomputation.
    while (::recv(m_socket, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
    }
    quint32 flags = 0;
    // A failed read keeps the old baseline for the next comparison.
    if (!getFlags(&flags))
        return;
    if (m_haveLastFlags && flags == m_lastFlags)
        return;
    // Stored before the callback runs, so the baseline is already current there.
    m_lastFlags = flags;
    m_haveLastFlags = true;
    if (m_callback)
        m_callback(this, flags, m_info);
}
