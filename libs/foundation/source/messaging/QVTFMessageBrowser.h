#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace mirvo {
class Error;
}

class QVTFMessageBrowser;
class QVTFMessageClient;
class QVTFNetService;
class QVTFNetServiceBrowser;

// What a browser tells its delegate; all three are required.
class QVTFMessageBrowserDelegate
{
public:
    virtual ~QVTFMessageBrowserDelegate() = default;
    virtual void messageBrowserDidAddService(QVTFMessageBrowser *browser, QVTFNetService *service,
                                             bool moreComing) = 0;
    // Also for a service the browser never listed.
    virtual void messageBrowserDidRemoveService(QVTFMessageBrowser *browser, QVTFNetService *service,
                                                bool moreComing) = 0;
    // A client for a service the delegate resolved (error is always null).
    // The delegate keeps the client or lets it go.
    virtual void messageBrowserDidResolveClient(QVTFMessageBrowser *browser,
                                                std::unique_ptr<QVTFMessageClient> client,
                                                QVTFNetService *service, const mirvo::Error *error) = 0;
};

// Looks for message services of one type, keeps the list of those found in
// the order found, and turns each service the delegate resolves (through
// QVTFNetService::resolve()) into a client of the configured kind.
//
// The services belong to the browser and stay valid until they are
// removed or browsing stops. The delegate is not owned and must outlive
// the browsing or be cleared first.
class QVTFMessageBrowser : public QObject
{
    Q_OBJECT

public:
    using ClientFactory = std::function<std::unique_ptr<QVTFMessageClient>(const QVTFNetService &service)>;

    // The factory for clients of class C (constructible from a service).
    template <typename C>
    static ClientFactory clientClass()
    {
        return [](const QVTFNetService &service) { return std::make_unique<C>(service); };
    }

    // A null factory makes no clients.
    QVTFMessageBrowser(const QString &identifier, ClientFactory clientClass, QObject *parent = nullptr);
    ~QVTFMessageBrowser() override;

    // Nothing happens while already browsing.
    void startBrowsing();
    void stopBrowsing();
    bool isBrowsing() const;

    const QList<QVTFNetService *> &services() const { return m_services; }
    QString serviceIdentifyer() const { return m_serviceIdentifyer; }
    QVTFMessageBrowserDelegate *delegate() const { return m_delegate; }
    void setDelegate(QVTFMessageBrowserDelegate *delegate) { m_delegate = delegate; }

Q_SIGNALS:
    // Changes of services(): one index inserted or removed.
    void servicesInserted(int index);
    void servicesRemoved(int index);

private:
    void serviceFound(QVTFNetService *service, bool moreComing);
    void serviceRemoved(QVTFNetService *service, bool moreComing);
    void serviceResolved(QVTFNetService *service);

    QString m_serviceIdentifyer;
    ClientFactory m_clientClass;
    QVTFMessageBrowserDelegate *m_delegate = nullptr;
    QVTFNetServiceBrowser *m_browser = nullptr;
    QList<QVTFNetService *> m_services;
};
