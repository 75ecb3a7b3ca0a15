/*
 * Maps a reference's reachability flags to a status, using one of two rules picked by
 * m_localWiFiRef. The factories build the reference from a name or address and wrap it in a
 * watcher. startNotifier hands the reference a raw pointer to the watcher, and a change of flags
 * comes back through ReachabilityCallback, which posts the notification. Constructor and
 * destructor keep a mutex-guarded set of existing watchers, so the callback can check that pointer
 * before using it.
 */
#include "reachability/QVTFReachability.h"

#include "base/QVTFAssertionHandler.h"
#include "notifications/NotificationCenter.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <netinet/in.h>

namespace {

QMutex watchersMutex;
// Built on first use, so a watcher created during static initialization still finds the set ready.
// Hold watchersMutex around each use.
QSet<const void *> &liveWatchers()
{
    static QSet<const void *> watchers;
    return watchers;
}

} // namespace

void PrintReachabilityFlags(quint32, const char *)
{
}

// Compares addresses only and never dereferences, so a dangling or null pointer can be passed.
bool QVTFReachability::isLiveWatcher(const void *pointer)
{
    QMutexLocker lock(&watchersMutex);
    return liveWatchers().contains(pointer);
}

QVTFReachability::QVTFReachability(std::unique_ptr<QVTFReachabilityRef> reference, bool localWiFi)
    : m_reachabilityRef(std::move(reference))
    , m_localWiFiRef(localWiFi)
{
    QMutexLocker lock(&watchersMutex);
    liveWatchers().insert(this);
}

QVTFReachability::~QVTFReachability()
{
    // Stopping comes first so that no change is delivered for a watcher already out of the set.
    stopNotifier();
    QMutexLocker lock(&watchersMutex);
    liveWatchers().remove(this);
}

std::unique_ptr<QVTFReachability> QVTFReachability::reachabilityWithHostName(const QString &hostName)
{
    auto reference = QVTFReachabilityRef::createWithName(hostName);
    if (!reference)
        return nullptr;
    return std::unique_ptr<QVTFReachability>(new QVTFReachability(std::move(reference), false));
}

std::unique_ptr<QVTFReachability> QVTFReachability::reachabilityWithAddress(const sockaddr_in &address)
{
    if (address.sin_family != AF_INET)
        return nullptr;
    auto reference = QVTFReachabilityRef::createWithAddress(ntohl(address.sin_addr.s_addr));
    return std::unique_ptr<QVTFReachability>(new QVTFReachability(std::move(reference), false));
}

std::unique_ptr<QVTFReachability> QVTFReachability::reachabilityForInternetConnection()
{
    sockaddr_in zero = {};
    zero.sin_family = AF_INET;
    return reachabilityWithAddress(zero);
}

std::unique_ptr<QVTFReachability> QVTFReachability::reachabilityForLocalWiFi()
{
    sockaddr_in linkLocal = {};
    linkLocal.sin_family = AF_INET;
    linkLocal.sin_addr.s_addr = htonl(0xA9FE0000u); // 169.254.0.0
    auto watcher = reachabilityWithAddress(linkLocal);
    // The address factory passes false, so the link-local rule has to be switched on afterwards.
    if (watcher)
        watcher->m_localWiFiRef = true;
    return watcher;
}

// The callback is in place before scheduling. A second call while running returns false and leaves
// the first schedule active.
bool QVTFReachability::startNotifier()
{
    if (!m_reachabilityRef || !m_reachabilityRef->setCallback(ReachabilityCallback, this))
        return false;
    return m_reachabilityRef->scheduleWithCurrentThread();
}

void QVTFReachability::stopNotifier()
{
    if (m_reachabilityRef)
        m_reachabilityRef->unschedule();
}

int QVTFReachability::networkStatusForFlags(quint32 flags)
{
    PrintReachabilityFlags(flags, "networkStatusForFlags");
    if (!(flags & kQVTFReachabilityFlagReachable))
        return NotReachable;
    int status = NotReachable;
    if (!(flags & kQVTFReachabilityFlagConnectionRequired))
        status = ReachableViaNetwork;
    // A required connection still counts if it can come up unaided: Reachable, ConnectionRequired
    // and ConnectionOnDemand give ReachableViaNetwork, but adding InterventionRequired gives
    // NotReachable.
    if ((flags & (kQVTFReachabilityFlagConnectionOnDemand | kQVTFReachabilityFlagConnectionOnTraffic))
        && !(flags & kQVTFReachabilityFlagInterventionRequired))
        status = ReachableViaNetwork;
    return status;
}

int QVTFReachability::localWiFiStatusForFlags(quint32 flags)
{
    PrintReachabilityFlags(flags, "localWiFiStatusForFlags");
    const quint32 both = kQVTFReachabilityFlagReachable | kQVTFReachabilityFlagIsDirect;
    // Both bits are needed, so a target reached through a gateway is NotReachable here.
    return (flags & both) == both ? ReachableViaNetwork : NotReachable;
}

int QVTFReachability::currentReachabilityStatus() const
{
    QVTFAssert(m_reachabilityRef != nullptr, QStringLiteral("currentNetworkStatus called with NULL reachabilityRef"));
    quint32 flags = 0;
    // Flags are read afresh on each call, with or without a notifier; a failed read counts as
    // NotReachable.
    if (!m_reachabilityRef || !m_reachabilityRef->getFlags(&flags))
        return NotReachable;
    return m_localWiFiRef ? localWiFiStatusForFlags(flags) : networkStatusForFlags(flags);
}

bool QVTFReachability::connectionRequired() const
{
    QVTFAssert(m_reachabilityRef != nullptr, QStringLiteral("connectionRequired called with NULL reachabilityRef"));
    quint32 flags = 0;
    // False also covers unreadable flags, so it does not imply that the target is reachable.
    if (!m_reachabilityRef || !m_reachabilityRef->getFlags(&flags))
        return false;
    return flags & kQVTFReachabilityFlagConnectionRequired;
}

void ReachabilityCallback(QVTFReachabilityRef *, quint32, void *info)
{
    QVTFCAssert(info != nullptr, QStringLiteral("info was NULL in ReachabilityCallback"));
    // The context is not retained, so a stale pointer must be caught too.
    const bool isWatcher = info && QVTFReachability::isLiveWatcher(info);
    QVTFCAssert(isWatcher, QStringLiteral("info was wrong class in ReachabilityCallback"));
    if (!isWatcher)
        return;
    mirvo::NotificationCenter::defaultCenter().postNotificationName(
        QString::fromLatin1(kNetworkReachabilityChangedNotification), static_cast<const QVTFReachability *>(info));
}
