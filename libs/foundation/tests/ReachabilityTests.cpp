// Reachability from tables of flags and routes, from this machine's
// loopback, and from a private network namespace whose loopback the test
// brings up itself. Nothing asks DNS.

#include "reachability/QVTFReachability.h"

#include "base/QVTFAssertionHandler.h"
#include "notifications/NotificationCenter.h"

#include "../../platform/tests/QtTestSupport.h"

#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

using mirvo::testing::processEventsUntil;

namespace {

// Short names for the flags, so that the tables below can combine them with | and stay readable.
constexpr quint32 R = kQVTFReachabilityFlagReachable;
constexpr quint32 Required = kQVTFReachabilityFlagConnectionRequired;
constexpr quint32 OnTraffic = kQVTFReachabilityFlagConnectionOnTraffic;
constexpr quint32 Intervention = kQVTFReachabilityFlagInterventionRequired;
constexpr quint32 OnDemand = kQVTFReachabilityFlagConnectionOnDemand;
constexpr quint32 Direct = kQVTFReachabilityFlagIsDirect;

TEST(ReachabilityStatus, FollowsTheFlags)
{
    // Spelled out as numbers, bit 1 and bit 17, so that a changed constant is noticed even though
    // the tables use the same names.
    EXPECT_EQ(R, 2u);
    EXPECT_EQ(Direct, 131072u);
    struct Case { quint32 flags; int general; int linkLocal; };
    // The general status needs R. If Required is also set, it needs OnDemand or OnTraffic as well,
    // and no Intervention; without Required, Intervention does not matter, as in the row R |
    // OnDemand | Intervention. The link-local status looks only for R and Direct together, so the
    // last row gives 0 and 1.
    const Case cases[] = {
        {0, 0, 0},
        {R, 1, 0},
        {Direct, 0, 0},
        {R | Direct, 1, 1},
        {R | Required, 0, 0},
        {R | Required | OnDemand, 1, 0},
        {R | Required | OnDemand | Intervention, 0, 0},
        {R | Required | OnTraffic, 1, 0},
        {R | Required | OnTraffic | Intervention, 0, 0},
        {R | OnDemand | Intervention, 1, 0},
        {Required | OnDemand, 0, 0},
        {R | Required | Direct, 0, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(QVTFReachability::networkStatusForFlags(c.flags), c.general) << c.flags;
        EXPECT_EQ(QVTFReachability::localWiFiStatusForFlags(c.flags), c.linkLocal) << c.flags;
    }
}

quint32 ipv4(const char *text)
{
    in_addr address = {};
    inet_pton(AF_INET, text, &address);
    return ntohl(address.s_addr);
}

TEST(ReachabilityRoutes, ReadTheKernelTable)
{
    // Addresses are hexadecimal with the bytes reversed: 0102A8C0 reads backwards as C0 A8 02 01,
    // which is 192.168.2.1. In the Flags column 1 means up and 2 means via a gateway, so 0003 is
    // both.
    const QByteArray table =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
        "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
        "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
        "eth1\t0000FEA9\t00000000\t0001\t0\t0\t1000\t0000FFFF\t0\t0\t0\n"
        "tun0\t00000A0A\t00000000\t0000\t0\t0\t0\t0000FFFF\t0\t0\t0\n"
        "broken line\n";
    const QList<QVTFIPv4Route> routes = QVTFReachabilityRef::parseRouteTable(table);
    // Six lines give four routes: the heading and the malformed last line are dropped without
    // spoiling the rest.
    ASSERT_EQ(routes.size(), 4);
    EXPECT_EQ(routes[0].interfaceName, QStringLiteral("eth0"));
    EXPECT_EQ(routes[0].gateway, ipv4("192.168.2.1"));
    EXPECT_TRUE(routes[0].viaGateway);
    EXPECT_EQ(routes[1].destination, ipv4("192.168.2.0"));
    EXPECT_EQ(routes[1].mask, ipv4("255.255.255.0"));
    EXPECT_EQ(routes[2].metric, 1000);
    EXPECT_FALSE(routes[3].up);

    const QList<quint32> local = {ipv4("192.168.2.7")};
    struct Case { const char *address; quint32 flags; bool loopbackUp; };
    const Case cases[] = {
        {"0.0.0.0", R, true},                       // the default route, via a gateway
        {"8.8.8.8", R, true},
        {"192.168.2.20", R | Direct, true},         // on the link
        {"169.254.0.0", R | Direct, true},
        {"10.10.1.1", R, true},                     // its own route is down: the default one
        {"192.168.2.7", R | Direct | kQVTFReachabilityFlagIsLocalAddress, true},
        {"127.0.0.1", R | Direct | kQVTFReachabilityFlagIsLocalAddress, true},
        {"127.0.0.1", 0, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QVTFReachabilityRef::flagsForAddress(ipv4(c.address), routes, local, c.loopbackUp), c.flags)
            << c.address;

    // Without a default route, only what a route covers is reachable.
    const QList<QVTFIPv4Route> linkOnly = QVTFReachabilityRef::parseRouteTable(
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\n"
        "eth0\t0002A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\n");
    EXPECT_EQ(QVTFReachabilityRef::flagsForAddress(0, linkOnly, {}, true), 0u);
    // With the default route gone and no 169.254 route in this table, nothing covers the address,
    // whereas the fuller table above gave R | Direct.
    EXPECT_EQ(QVTFReachabilityRef::flagsForAddress(ipv4("169.254.0.0"), linkOnly, {}, true), 0u);
    EXPECT_EQ(QVTFReachabilityRef::flagsForAddress(ipv4("192.168.2.9"), linkOnly, {}, true), R | Direct);
}

TEST(ReachabilityWatchers, AreMadeWithoutLookingUpNames)
{
    struct Case { const char *name; bool made; quint32 address; };
    const Case cases[] = {
        {"", false, 0},
        {"bad name", false, 0},
        {"-leading.example.test", false, 0},
        {"a..b", false, 0},
        {"127.0.0.1", true, 0x7F000001u},
        {"localhost", true, 0x7F000001u},
        {"sync.example.test", true, 0},
        {"b\u00fccher.example.test", true, 0},
    };
    for (const Case &c : cases) {
        const auto watcher = QVTFReachability::reachabilityWithHostName(QString::fromUtf8(c.name));
        EXPECT_EQ(watcher != nullptr, c.made) << c.name;
        // Refusal is reported as a null pointer, so the details are read only for names that were
        // accepted.
        if (watcher) {
            EXPECT_FALSE(watcher->localWiFiRef());
            EXPECT_EQ(watcher->reachabilityRef()->address(), c.address) << c.name;
        }
    }
    // A host name may have at most 253 characters, and one label at most 63; this one breaks both
    // limits.
    EXPECT_EQ(QVTFReachability::reachabilityWithHostName(QString(300, QLatin1Char('a'))), nullptr);

    const auto internet = QVTFReachability::reachabilityForInternetConnection();
    ASSERT_TRUE(internet);
    // Address 0 stands for the internet connection in general, which the route test above answers
    // through the default route.
    EXPECT_EQ(internet->reachabilityRef()->address(), 0u);
    EXPECT_FALSE(internet->localWiFiRef());
    const auto linkLocal = QVTFReachability::reachabilityForLocalWiFi();
    ASSERT_TRUE(linkLocal);
    EXPECT_EQ(linkLocal->reachabilityRef()->address(), ipv4("169.254.0.0"));
    EXPECT_TRUE(linkLocal->localWiFiRef());

    sockaddr_in notIPv4 = {};
    // Only the family is wrong here; a watcher must not be made from an address structure that
    // does not hold IPv4.
    notIPv4.sin_family = AF_INET6;
    EXPECT_EQ(QVTFReachability::reachabilityWithAddress(notIPv4), nullptr);
}

TEST(ReachabilityWatchers, LoopbackIsReachableAndDirect)
{
    sockaddr_in loopback = {};
    loopback.sin_family = AF_INET;
    // Socket structures hold network byte order, unlike the host order that address() returns.
    loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const auto watcher = QVTFReachability::reachabilityWithAddress(loopback);
    ASSERT_TRUE(watcher);
    quint32 flags = 0;
    ASSERT_TRUE(watcher->reachabilityRef()->getFlags(&flags));
    // Masked, because the loopback also carries the local address flag, as the route cases show.
    EXPECT_EQ(flags & (R | Direct), R | Direct);
    EXPECT_EQ(watcher->currentReachabilityStatus(), 1);
    EXPECT_FALSE(watcher->connectionRequired());
    EXPECT_TRUE(watcher->startNotifier());
    EXPECT_TRUE(watcher->reachabilityRef()->isScheduled());
    watcher->stopNotifier();
    EXPECT_FALSE(watcher->reachabilityRef()->isScheduled());
    EXPECT_TRUE(watcher->startNotifier()) << "start and stop may alternate";
}

// The unnamed namespace keeps this class apart from the one of the same name in the progress
// tests, so the two definitions do not clash if linked together.
class RecordingHandler : public QVTFAssertionHandler
{
public:
    void handleFailure(const QString &assertion, const QString &) override { assertions.append(assertion); }
    QStringList assertions;
};

TEST(ReachabilityCallbacks, PostTheNotificationForLiveWatchersOnly)
{
    RecordingHandler handler;
    QVTFAssertionHandler::setCurrentThreadHandler(&handler);
    const auto watcher = QVTFReachability::reachabilityForInternetConnection();
    ASSERT_TRUE(watcher);
    QList<const void *> objects;
    // No particular object is asked for, so a notification wrongly posted for one of the bad
    // contexts below would be recorded too.
    auto token = mirvo::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kNetworkReachabilityChangedNotification), nullptr,
        [&](const mirvo::Notification &n) {
            objects.append(n.object);
            EXPECT_TRUE(n.userInfo.isEmpty());
        });

    // The callback is called directly, with no notifier started. The observer must have run by the
    // time it returns, since no event loop runs before the check.
    ReachabilityCallback(watcher->reachabilityRef(), R, watcher.get());
    EXPECT_EQ(objects, (QList<const void *>{watcher.get()}));
    EXPECT_TRUE(handler.assertions.isEmpty());

    ReachabilityCallback(watcher->reachabilityRef(), R, nullptr);
    int notAWatcher = 0;
    // The context is an untyped pointer, so the callback has to find out whether it belongs to a
    // watcher before using it as one.
    ReachabilityCallback(watcher->reachabilityRef(), R, &notAWatcher);
    EXPECT_EQ(objects.size(), 1);
    // The first two entries both come from the null context and the third from the address of the
    // int.
    EXPECT_EQ(handler.assertions,
              (QStringList{QStringLiteral("info was NULL in ReachabilityCallback"),
                           // A missing context is no watcher either.
                           QStringLiteral("info was wrong class in ReachabilityCallback"),
                           QStringLiteral("info was wrong class in ReachabilityCallback")}));
    QVTFAssertionHandler::setCurrentThreadHandler(nullptr);
}

// Acts on the network namespace of the calling thread, since that is where the socket is opened.
// The socket serves only as a handle for the two requests; no data is sent.
bool setInterfaceUp(const char *name)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ifreq request = {};
    // The structure starts zeroed and the last byte is left alone, so the name stays terminated
    // even if it is cut short.
    std::strncpy(request.ifr_name, name, IFNAMSIZ - 1);
    // The present flags are read first and IFF_UP is added to them, because the second request
    // writes the whole set. If reading fails, the && below skips the write.
    bool ok = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP;
    ok = ok && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    ::close(fd);
    return ok;
}

TEST(ReachabilityNotifier, ReportsALoopbackComingUp)
{
    // Everything happens on a thread in a network namespace of its own, so
    // this machine's interfaces are never touched.
    std::atomic<bool> skipped = false;
    // Trouble inside the thread is noted here instead of asserted, as a fatal assertion there
    // would only leave the lambda. These plain variables are read after the thread has been waited
    // for.
    QString failure;
    QStringList observations;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        // Moves only the calling thread into the new namespace. This normally needs privileges, so
        // a refusal skips the test instead of failing it.
        if (::unshare(CLONE_NEWNET) != 0) {
            skipped = true;
            failure = QStringLiteral("cannot make a network namespace: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        sockaddr_in loopback = {};
        loopback.sin_family = AF_INET;
        loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Made after the namespace change, so both watchers look at the new namespace. Its
        // loopback starts out down, hence the "before 0 0" expected at the end.
        const auto watcher = QVTFReachability::reachabilityWithAddress(loopback);
        const auto internet = QVTFReachability::reachabilityForInternetConnection();
        observations.append(QStringLiteral("before %1 %2")
                                .arg(watcher->currentReachabilityStatus())
                                .arg(internet->currentReachabilityStatus()));
        QList<const void *> posted;
        // Listens for this watcher's object only; notices about the internet watcher would not be
        // counted.
        auto token = mirvo::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(kNetworkReachabilityChangedNotification), watcher.get(),
            [&](const mirvo::Notification &n) {
                posted.append(n.object);
                // The change has to be delivered on the thread that started the notifier, whose
                // event loop runs below.
                EXPECT_EQ(QThread::currentThread(), thread.get());
            });
        // Both notifiers must be running before the interface is raised, or the change would be
        // over before anyone listened.
        if (!watcher->startNotifier() || !internet->startNotifier()) {
            failure = QStringLiteral("the notifier did not start");
            return;
        }
        if (!setInterfaceUp("lo")) {
            failure = QStringLiteral("cannot bring up the namespace's loopback");
            return;
        }
        const bool heard = processEventsUntil([&] { return !posted.isEmpty(); }, 10000);
        // Give a second notice a chance to (wrongly) arrive.
        processEventsUntil([] { return false; }, 200);
        // A good run gives "heard 1 times 1 after 1 0": heard in time, posted once, loopback
        // reachable and internet still not.
        observations.append(QStringLiteral("heard %1 times %2 after %3 %4")
                                .arg(heard)
                                .arg(posted.size())
                                .arg(watcher->currentReachabilityStatus())
                                .arg(internet->currentReachabilityStatus()));
        EXPECT_TRUE(posted.isEmpty() || posted.first() == watcher.get());
    }));
    thread->start();
    // Longer than the 10 seconds and 200 ms the thread may spend waiting, so a silent notifier is
    // reported through the observations and not as a hang.
    ASSERT_TRUE(thread->wait(30000));
    // Checked before the failure text, because a skipped run fills that text as well, with its
    // reason.
    if (skipped)
        GTEST_SKIP() << failure.toStdString();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    // The loopback comes up; the namespace still has no route outwards.
    EXPECT_EQ(observations, (QStringList{QStringLiteral("before 0 0"), QStringLiteral("heard 1 times 1 after 1 0")}));
}

} // namespace
