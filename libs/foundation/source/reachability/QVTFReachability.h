#pragma once

#include "reachability/QVTFReachabilityRef.h"

#include <QString>

#include <memory>

struct sockaddr_in;

inline constexpr auto kNetworkReachabilityChangedNotification = "kNetworkReachabilityChangedNotification";

// Status numbers of a watcher.
enum QVTFNetworkStatus : int { NotReachable = 0, ReachableViaNetwork = 1 };

// Watches whether a network target can be reached without making a
// connection: a host name, an IPv4 address, the internet (the default
// route) or the link-local network. Once its notifier runs, it posts
// kNetworkReachabilityChangedNotification (object: the watcher) on the
// starting thread whenever the target's flags change. A watcher lives on
// one thread; its owner keeps it while the notifier runs.
class QVTFReachability
{
public:
    // Null when no reference can be made for the name. Nothing is looked up.
    static std::unique_ptr<QVTFReachability> reachabilityWithHostName(const QString &hostName);
    static std::unique_ptr<QVTFReachability> reachabilityWithAddress(const sockaddr_in &address);
    // 0.0.0.0: whether anything beyond this machine is reachable.
    static std::unique_ptr<QVTFReachability> reachabilityForInternetConnection();
    // 169.254.0.0, judged by the link-local rule.
    static std::unique_ptr<QVTFReachability> reachabilityForLocalWiFi();

    ~QVTFReachability();
    QVTFReachability(const QVTFReachability &) = delete;
    QVTFReachability &operator=(const QVTFReachability &) = delete;

    bool startNotifier();
    void stopNotifier();

    int currentReachabilityStatus() const;
    bool connectionRequired() const;

    static int networkStatusForFlags(quint32 flags);
    static int localWiFiStatusForFlags(quint32 flags);

    QVTFReachabilityRef *reachabilityRef() const { return m_reachabilityRef.get(); }
    bool localWiFiRef() const { return m_localWiFiRef; }

    // Whether the pointer is a watcher that still exists.
    static bool isLiveWatcher(const void *pointer);

private:
    QVTFReachability(std::unique_ptr<QVTFReachabilityRef> reference, bool localWiFi);

    std::unique_ptr<QVTFReachabilityRef> m_reachabilityRef;
    bool m_localWiFiRef = false;
};

// The change callback the watchers register; `info` is the watcher.
void ReachabilityCallback(QVTFReachabilityRef *target, quint32 flags, void *info);

// Diagnostic output of flags; prints nothing in this build.
void PrintReachabilityFlags(quint32 flags, const char *comment);
