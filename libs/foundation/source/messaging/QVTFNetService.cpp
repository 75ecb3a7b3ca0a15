/*
 * Publishes or resolves one DNS-SD service through an Avahi client that it creates for each
 * operation. publish() and resolve() first release what was running, so an object does one of the
 * two at a time. Avahi answers through C callbacks, which pass the object back as userdata; the
 * answer is then queued on the event loop and dropped if its group or resolver is no longer the
 * current one. Outcomes, including immediate failures, are reported by signal from there.
 */
#include "messaging/QVTFNetService.h"

#include <avahi-client/lookup.h>
#include <avahi-client/publish.h>
#include <avahi-common/address.h>
#include <avahi-common/error.h>

#include <QTimer>

namespace {

// Folds Avahi's codes into the few that callers tell apart. A collision must keep its own code,
// since the message service picks a new name on it; codes not listed, such as a missing daemon,
// become the unknown error.
int netServicesError(int avahiError)
{
    switch (avahiError) {
    case AVAHI_ERR_COLLISION:
        return QVTFNetServicesCollisionError;
    case AVAHI_ERR_INVALID_SERVICE_NAME:
    case AVAHI_ERR_INVALID_SERVICE_TYPE:
    case AVAHI_ERR_INVALID_DOMAIN_NAME:
    case AVAHI_ERR_INVALID_PORT:
        return QVTFNetServicesBadArgumentError;
    case AVAHI_ERR_NOT_FOUND:
    case AVAHI_ERR_TIMEOUT:
        return QVTFNetServicesNotFoundError;
    default:
        return QVTFNetServicesUnknownError;
    }
}

QByteArray nameBytes(const QString &name)
{
    return name.toUtf8();
}

// Avahi reads a null domain as the default one. The pointer is valid only as long as `bytes`
// lives, so callers keep the array in a local variable.
const char *orNull(const QByteArray &bytes)
{
    return bytes.isEmpty() ? nullptr : bytes.constData();
}

} // namespace

// The functions Avahi calls. They are friends of QVTFNetService and pass events on as int, so its
// header needs no Avahi enums.
struct QVTFNetServiceCallbacks
{
    static void group(AvahiEntryGroup *group, AvahiEntryGroupState state, void *userdata)
    {
        QVTFNetService::entryGroupChanged(group, int(state), userdata);
    }

    static void resolver(AvahiServiceResolver *resolver, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event,
                         const char *, const char *, const char *, const char *hostName, const AvahiAddress *address,
                         uint16_t port, AvahiStringList *, AvahiLookupResultFlags, void *userdata)
    {
        // Stays null unless an address was found, which resolverAnswered() treats as a failure.
        QHostAddress host;
        if (event == AVAHI_RESOLVER_FOUND && address) {
            char text[AVAHI_ADDRESS_STR_MAX];
            avahi_address_snprint(text, sizeof text, address);
            host = QHostAddress(QString::fromLatin1(text));
        }
        QVTFNetService::resolverAnswered(resolver, int(event), QString::fromUtf8(hostName ? hostName : ""), host,
                                         port, userdata);
    }
};

// The type of the fourth argument alone tells the two constructors apart: a quint16 is a port,
// while a plain int such as the literal 8080 would be taken as an interface index.
QVTFNetService::QVTFNetService(const QString &domain, const QString &type, const QString &name, quint16 port,
                               QObject *parent)
    : QObject(parent)
    , m_domain(domain)
    , m_type(type)
    , m_name(name)
    , m_port(port)
{
}

QVTFNetService::QVTFNetService(const QString &domain, const QString &type, const QString &name, int interfaceIndex,
                               QObject *parent)
    : QObject(parent)
    , m_domain(domain)
    , m_type(type)
    , m_name(name)
    , m_interface(interfaceIndex)
{
}

QVTFNetService::~QVTFNetService()
{
    // Frees the Avahi objects that hold `this` as userdata, so no callback reaches a destroyed
    // object. Answers already queued are dropped by Qt with their context object.
    release();
}

// Types and domains are compared in the form handed to Avahi, not as they were spelled. The port
// is left out, because a browsed service does not know it before it is resolved.
bool QVTFNetService::isSameService(const QVTFNetService &other) const
{
    return m_name == other.m_name && qvtfAvahiServiceType(m_type) == qvtfAvahiServiceType(other.m_type)
        && qvtfAvahiDomain(m_domain) == qvtfAvahiDomain(other.m_domain) && m_interface == other.m_interface;
}

// Can be called in any state. The resolver and group go before the client, because freeing an
// Avahi client also frees the objects made from it and would leave these pointers dangling.
void QVTFNetService::release()
{
    if (m_resolver) {
        avahi_service_resolver_free(m_resolver);
        m_resolver = nullptr;
    }
    if (m_group) {
        avahi_entry_group_free(m_group);
        m_group = nullptr;
    }
    m_client.reset();
}

void QVTFNetService::failPublishing(int errorCode)
{
    release();
    // Deferred, so that publish() has returned before a slot runs and perhaps deletes this object.
    QTimer::singleShot(0, this, [this, errorCode] { Q_EMIT didNotPublish(errorCode); });
}

void QVTFNetService::publish()
{
    release();
    int avahiError = 0;
    m_client = qvtfNewAvahiClient(&avahiError);
    if (!m_client) {
        failPublishing(netServicesError(avahiError));
        return;
    }
    m_group = avahi_entry_group_new(m_client.get(), &QVTFNetServiceCallbacks::group, this);
    if (!m_group) {
        failPublishing(netServicesError(avahi_client_errno(m_client.get())));
        return;
    }
    const QByteArray name = nameBytes(m_name);
    const QByteArray type = qvtfAvahiServiceType(m_type);
    const QByteArray domain = qvtfAvahiDomain(m_domain);
    // Offered on all interfaces but over IPv4 only. The null host means this machine, and the last
    // null ends an empty list of TXT strings.
    int result = avahi_entry_group_add_service(m_group, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET, AvahiPublishFlags(0),
                                               name.constData(), type.constData(), orNull(domain), nullptr, m_port,
                                               nullptr);
    // Adding only fills the group; the commit starts the registration. A name clash can show up
    // here as an error or later through the callback, and both ways end in didNotPublish().
    if (result >= 0)
        result = avahi_entry_group_commit(m_group);
    if (result < 0)
        failPublishing(netServicesError(result));
}

void QVTFNetService::entryGroupChanged(AvahiEntryGroup *group, int state, void *userdata)
{
    // Avahi objects are never freed inside their own callbacks: act on the
    // next pass of the event loop, if the group is still the current one.
    auto *self = static_cast<QVTFNetService *>(userdata);
    // Avahi may call back before avahi_entry_group_new() has returned; by the time this runs,
    // m_group is set and the comparison works.
    QTimer::singleShot(0, self, [self, group, state] {
        if (self->m_group != group)
            return;
        switch (AvahiEntryGroupState(state)) {
        case AVAHI_ENTRY_GROUP_ESTABLISHED:
            Q_EMIT self->didPublish();
            break;
        case AVAHI_ENTRY_GROUP_COLLISION:
            // Released before the signal, so isActive() is already false in the slots and a
            // publish() made there is not undone.
            self->release();
            Q_EMIT self->didNotPublish(QVTFNetServicesCollisionError);
            break;
        case AVAHI_ENTRY_GROUP_FAILURE: {
            // Read before release(), which drops the client that holds the error.
            const int code = netServicesError(avahi_client_errno(self->m_client.get()));
            self->release();
            Q_EMIT self->didNotPublish(code);
            break;
        }
        default:
            break;
        }
    });
}

void QVTFNetService::stop()
{
    // Noted before release() clears both pointers. With nothing running there is no didStop(),
    // which is why QVTFMessageService::stopService() asks isActive() first.
    const bool active = m_group || m_resolver;
    release();
    if (active)
        QTimer::singleShot(0, this, [this] { Q_EMIT didStop(); });
}

void QVTFNetService::resolve()
{
    release();
    int avahiError = 0;
    m_client = qvtfNewAvahiClient(&avahiError);
    if (m_client) {
        const QByteArray name = nameBytes(m_name);
        const QByteArray type = qvtfAvahiServiceType(m_type);
        const QByteArray domain = qvtfAvahiDomain(m_domain);
        m_resolver = avahi_service_resolver_new(m_client.get(), m_interface < 0 ? AVAHI_IF_UNSPEC : m_interface,
                                                AVAHI_PROTO_INET, name.constData(), type.constData(), orNull(domain),
                                                AVAHI_PROTO_INET, AvahiLookupFlags(0),
                                                &QVTFNetServiceCallbacks::resolver, this);
        if (!m_resolver)
            avahiError = avahi_client_errno(m_client.get());
    }
    if (!m_resolver) {
        release();
        const int code = netServicesError(avahiError);
        QTimer::singleShot(0, this, [this, code] { Q_EMIT didNotResolve(code); });
    }
}

void QVTFNetService::resolverAnswered(AvahiServiceResolver *resolver, int event, const QString &hostName,
                                      const QHostAddress &address, quint16 port, void *userdata)
{
    auto *self = static_cast<QVTFNetService *>(userdata);
    // Captures copies, since Avahi's own strings do not outlast the callback.
    QTimer::singleShot(0, self, [self, resolver, event, hostName, address, port] {
        if (self->m_resolver != resolver)
            return;
        // One answer is all a resolve gives.
        self->release();
        if (event == AVAHI_RESOLVER_FOUND && !address.isNull()) {
            self->m_hostName = hostName;
            self->m_port = port;
            // Replaces earlier results; a failed resolve leaves the previous host, port and
            // addresses as they were.
            self->m_addresses = {address};
            Q_EMIT self->didResolveAddress();
        } else {
            Q_EMIT self->didNotResolve(QVTFNetServicesNotFoundError);
        }
    });
}
