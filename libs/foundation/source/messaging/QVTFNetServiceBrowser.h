#pragma once

#include "messaging/QVTFAvahiPoll.h"

#include <QObject>
#include <QString>

struct AvahiServiceBrowser;
class QVTFNetService;

// Looks for DNS-SD services of one type through the Avahi daemon and
// reports each instance as it appears and goes, on the event loop of the
// browser's thread. The services it reports are new objects without a
// parent: whoever receives them owns them.
class QVTFNetServiceBrowser : public QObject
{
    Q_OBJECT

public:
    explicit QVTFNetServiceBrowser(QObject *parent = nullptr);
    ~QVTFNetServiceBrowser() override;

    // False when no daemon answers; nothing is ever found then.
    bool searchForServices(const QString &type, const QString &domain);
    void stop();
    bool isSearching() const { return m_browser != nullptr; }

Q_SIGNALS:
    void didFindService(QVTFNetService *service, bool moreComing);
    void didRemoveService(QVTFNetService *service, bool moreComing);

private:
    friend struct QVTFNetServiceBrowserCallbacks;
    void changed(AvahiServiceBrowser *browser, int event, int interfaceIndex, const QString &name,
                 const QString &type, const QString &domain);

    QVTFAvahiClientPointer m_client;
    AvahiServiceBrowser *m_browser = nullptr;
};
