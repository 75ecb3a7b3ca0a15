/*
 * Starts and stops the bus listener and the scripting interface as a pair and supplies both with
 * the open documents. The listener's existence is the enabled state, so without a bus connection
 * setEnabled(true) leaves the services off. A connection, once given or opened, is kept when they
 * stop. The farewell needs a running listener, so applicationWillTerminate() must come before
 * setEnabled(false).
 */
#include "QVTInterAppServices.h"

#include "AccountsDocument.h"
#include "CVLDocumentController.h"
#include "InterAppCommunication.h"
#include "QVTScriptingInterface.h"

#include "base/QVTFLogging.h"

#include <QDBusConnectionInterface>

// The connection stays empty here, so building the object does not touch the bus.
QVTInterAppServices::QVTInterAppServices(QObject *parent)
    : QObject(parent), m_documents(&QVTInterAppServices::documentControllerDocuments)
{
}

QVTInterAppServices::QVTInterAppServices(const QDBusConnection &connection, QVTInterAppDocumentProvider documents,
                                         QObject *parent)
    : QObject(parent), m_connection(connection), m_documents(std::move(documents))
{
}

QVTInterAppServices::~QVTInterAppServices() = default;

void QVTInterAppServices::setEnabled(bool enabled)
{
    if (enabled == isEnabled())
        return;
    if (!enabled) {
        // Undoes the start in reverse; isEnabled() turns false with the listener, last.
        m_scripting.reset();
        m_listener.reset();
        qCInfo(qvtfLogCategory) << "inter-application services stopped";
        return;
    }
    // The session bus is only reached once the user allows it.
    if (!m_connection)
        m_connection = QDBusConnection::sessionBus();
    if (!m_connection->isConnected()) {
        qCWarning(qvtfLogCategory) << "no session bus: inter-application services are not available";
        return;
    }
    m_listener = std::make_unique<InterAppCommunication>(m_documents, *m_connection);
    m_scripting = std::make_unique<QVTScriptingInterface>(m_documents, QStringLiteral(MIRVO_VERSION), *m_connection);
    qCInfo(qvtfLogCategory) << "inter-application services started";
}

void QVTInterAppServices::applicationWillTerminate()
{
    if (!m_listener)
        return;
    m_listener->MirvoWillTerminate();
    // Signals leave asynchronously; one round trip to the bus sends the
    // announcement before the process ends.
    if (QDBusConnectionInterface *bus = m_connection->interface())
        bus->isServiceRegistered(m_connection->baseService());
}

QList<QVTInterAppDocument> QVTInterAppServices::documentControllerDocuments()
{
    // Built anew on each call, so the services see documents opened or closed since the last one.
    QList<QVTInterAppDocument> documents;
    for (AccountsDocument *document : CVLDocumentController::sharedDocumentController().documents()) {
        QVTInterAppDocument entry{document->displayName(), document->packagePath(), nullptr};
        if (document->isLoaded())
            entry.package = document->sharedAccountsPackage();
        documents.append(entry);
    }
    return documents;
}
