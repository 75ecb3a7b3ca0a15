/*
 * Answers script calls from the bus by running a get or set command against one shared model. Get
 * and Set both end in answer, which tells success from failure only by whether the result is
 * valid, so a command has to return an invalid QVariant whenever it fills the error.
 */
#include "QVTScriptingInterface.h"

#include "QVTGetCommand.h"
#include "QVTSetCommand.h"

#include "base/QVTFLogging.h"

#include <QDBusMessage>

QVTScriptingInterface::QVTScriptingInterface(QVTInterAppDocumentProvider documents, QString applicationVersion,
                                             const QDBusConnection &connection, QObject *parent)
    : QObject(parent), m_model(std::move(documents), std::move(applicationVersion)), m_connection(connection)
{
    m_registered = m_connection.registerObject(QString::fromLatin1(kObjectPath), this, QDBusConnection::ExportScriptableSlots);
    if (!m_registered)
        qCWarning(qvtfLogCategory).noquote() << QStringLiteral("Scripting cannot be offered on the bus: %1")
                                                    .arg(m_connection.lastError().message());
}

QVTScriptingInterface::~QVTScriptingInterface()
{
    // Only a path this object claimed is released; after a failed registration the path may belong
    // to another object.
    if (m_registered)
        m_connection.unregisterObject(QString::fromLatin1(kObjectPath));
}

QString QVTScriptingInterface::busErrorName(const mirvo::Error &error)
{
    // Bus names take letters, digits and "_" in each element.
    QString domain;
    for (const QChar c : error.domain()) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
        domain += plain ? c : QLatin1Char('_');
    }
    // An element may not be empty or start with a digit: "3a.b" becomes "_3a_b", and an empty
    // domain "_".
    if (domain.isEmpty() || domain.front().isDigit())
        domain.prepend(QLatin1Char('_'));
    // A minus sign is not allowed in a bus name, so -5 becomes "CodeMinus5". Widening before
    // negating keeps the smallest int from overflowing.
    const QString code = error.code() < 0 ? QStringLiteral("CodeMinus%1").arg(-qint64(error.code()))
                                          : QStringLiteral("Code%1").arg(error.code());
    return QStringLiteral("%1.%2.%3").arg(QString::fromLatin1(kErrorPrefix), domain, code);
}

QDBusVariant QVTScriptingInterface::Get(const QString &object, const QString &property, const QString &as)
{
    mirvo::Error error;
    const QVariant result = QVTGetCommand(object, property, as).performDefaultImplementation(m_model, &error);
    return answer(result, error);
}

QDBusVariant QVTScriptingInterface::Set(const QString &object, const QString &property, const QDBusVariant &value,
                                        const QString &as)
{
    mirvo::Error error;
    const QVariant result = QVTSetCommand(object, property, value.variant(), as).performDefaultImplementation(m_model, &error);
    return answer(result, error);
}

QDBusVariant QVTScriptingInterface::answer(const QVariant &result, const mirvo::Error &error)
{
    if (result.isValid())
        return QDBusVariant(result);
    // Once an error reply is sent, Qt ignores the slot's return value. A direct C++ call has no
    // message to reply to and just gets the empty text below.
    if (calledFromDBus())
        sendErrorReply(busErrorName(error), error.localizedDescription());
    return QDBusVariant(QString());
}
