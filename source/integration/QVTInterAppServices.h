#pragma once

#include "QVTInterAppDocument.h"

#include <QDBusConnection>
#include <QObject>

#include <memory>
#include <optional>

class InterAppCommunication;
class QVTScriptingInterface;

// The user default that allows other processes of the session to reach
// the open documents: off unless the user turns it on (Advanced pane).
inline constexpr auto QVTInterAppCommunicationEnabled = "QVTInterAppCommunicationEnabled";

// The application's bus services, the sibling's notifications and the
// scripting commands, started and stopped together. Any process of the
// session may talk to them and the bus authenticates none of them, so they
// run only while the user allows it: stopped, nothing listens and no
// object is offered.
class QVTInterAppServices : public QObject
{
    Q_OBJECT

public:
    // On the session bus, for the document controller's documents.
    explicit QVTInterAppServices(QObject *parent = nullptr);
    QVTInterAppServices(const QDBusConnection &connection, QVTInterAppDocumentProvider documents,
                        QObject *parent = nullptr);
    ~QVTInterAppServices() override;

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_listener != nullptr; }
    InterAppCommunication *interAppCommunication() const { return m_listener.get(); }
    QVTScriptingInterface *scriptingInterface() const { return m_scripting.get(); }

    // Tells siblings that the application stops, while the services run.
    void applicationWillTerminate();

    // The document controller's documents; a document whose store is not
    // loaded is listed without its package.
    static QList<QVTInterAppDocument> documentControllerDocuments();

private:
    std::optional<QDBusConnection> m_connection;
    QVTInterAppDocumentProvider m_documents;
    std::unique_ptr<InterAppCommunication> m_listener;
    std::unique_ptr<QVTScriptingInterface> m_scripting;
};
