/*
 * Serves a sibling application's D-Bus requests. A private slot takes the bus message and hands
 * over to the public handler, which works on the package of the document listed last and ends with
 * a Qt signal. An account request is also answered on the bus, while a transaction sends nothing
 * back there: a refusal shows only in the log and as a null line item. The static functions take
 * their package as an argument, so they need neither a bus nor a document provider.
 */
#include "InterAppCommunication.h"

#include "QVTInterAppErrors.h"
#include "QVTInterAppTransactionInfo.h"
#include "QVTTransactionInterAppCommunication.h"

#include "base/QVTFLogging.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>

namespace InterAppCommunicationDetail {

QString latin1(const char *text)
{
    return QString::fromLatin1(text);
}

// The first argument as a dictionary; a request without one has no user
// information, a first argument of another type is refused.
bool userInfoOfMessage(const QDBusMessage &message, QVariantMap *userInfo)
{
    const QList<QVariant> arguments = message.arguments();
    // The caller's map stays untouched here, so the empty map it passes in stands for "no user
    // information".
    if (arguments.isEmpty())
        return true;
    const QVariant first = arguments.constFirst();
    // A message built in this process can hold the map itself; one received from the bus holds its
    // a{sv} as a QDBusArgument still to be decoded, which is handled below.
    if (first.metaType() == QMetaType::fromType<QVariantMap>()) {
        *userInfo = first.toMap();
        return true;
    }
    if (first.metaType() != QMetaType::fromType<QDBusArgument>())
        return false;
    const auto argument = first.value<QDBusArgument>();
    // The cast has no way to report a mismatch, so the signature must match beforehand. An a{ss},
    // for example, is refused here.
    if (argument.currentSignature() != QStringLiteral("a{sv}"))
        return false;
    *userInfo = qdbus_cast<QVariantMap>(argument);
    return true;
}

} // namespace InterAppCommunicationDetail

using namespace InterAppCommunicationDetail;

InterAppCommunication::InterAppCommunication(QVTInterAppDocumentProvider documents, const QDBusConnection &connection,
                                             QObject *parent)
    : QObject(parent), m_documents(std::move(documents)), m_connection(connection)
{
    // Any sender, any path: the sibling is not known in advance.
    const bool accounts = m_connection.connect(QString(), QString(), latin1(kInterface), latin1(kDNRequestAccounts), this,
                                               SLOT(requestAccountsMessage(QDBusMessage)));
    const bool transactions = m_connection.connect(QString(), QString(), latin1(kInterface), latin1(kDNAddTransaction), this,
                                                   SLOT(addTransactionMessage(QDBusMessage)));
    // One subscription alone does not count: isListening() is true only when both requests can
    // arrive.
    m_listening = accounts && transactions;
    // Match rules reach the bus asynchronously; one round trip makes sure
    // that a request sent from now on is heard.
    if (m_listening && m_connection.interface())
        m_connection.interface()->isServiceRegistered(m_connection.baseService());
    if (!m_listening)
        qCWarning(qvtfLogCategory).noquote() << QStringLiteral("Inter-application requests cannot be received: %1")
                                                    .arg(m_connection.lastError().message());
}

InterAppCommunication::~InterAppCommunication()
{
    // Both calls repeat the arguments of the constructor's connect calls, because a subscription
    // is removed only by the same service, path, interface, name and slot. QDBusConnection is a
    // shared handle, so the bus connection itself may outlive this object.
    m_connection.disconnect(QString(), QString(), latin1(kInterface), latin1(kDNRequestAccounts), this,
                            SLOT(requestAccountsMessage(QDBusMessage)));
    m_connection.disconnect(QString(), QString(), latin1(kInterface), latin1(kDNAddTransaction), this,
                            SLOT(addTransactionMessage(QDBusMessage)));
}

// Without a package the list is empty rather than an error. The identifier in each entry is the
// uniqueID that addTransaction compares, so a sibling can send it back unchanged to choose an
// account.
QVariantList InterAppCommunication::accountDictionaries(QVTAccountsPackage *package)
{
    QVariantList accounts;
    if (!package)
        return accounts;
    // Already by name: the package keeps its active source accounts so.
    for (const QVTPrimaryAccount *account : package->orderedActiveSourceAccounts()) {
        // The balance goes out as text because D-Bus has no decimal type and a double cannot hold
        // an amount such as 0.10 exactly.
        accounts.append(QVariantMap{{latin1(kDNAccountName), account->name()},
                                    {latin1(kDNAccountIdentifier), account->uniqueID()},
                                    {latin1(kDNAccountBalance), account->totalBalance().toString()}});
    }
    return accounts;
}

// Checks run in a fixed order: the package and its context, the whole dictionary, then the
// account. Insertion comes last, so a refusal by one of these checks leaves the package unchanged.
// Each of them sets the error before null is returned.
QVTLineItem *InterAppCommunication::addTransaction(QVTAccountsPackage *package, const QVariantMap &userInfo,
                                                  mirvo::Error *error)
{
    if (!package || !package->managedObjectContext()) {
        mirvo::setError(error, qvtInterAppError(QVTInterAppNoDocument,
                                                qvtLocalizedString(QStringLiteral("No open document takes the transaction."))));
        return nullptr;
    }
    // The package's own calendar decides when a day begins for a date sent without a time.
    const auto info = QVTInterAppTransactionInfo::fromDictionary(userInfo, package->packageCalendar(), error);
    if (!info)
        return nullptr;
    QVTPrimaryAccount *target = nullptr;
    for (QVTPrimaryAccount *account : package->orderedActiveSourceAccounts()) {
        // A dictionary without an identifier reads as an empty one. It must select no account,
        // hence the test before the comparison.
        if (!info->accountIdentifier().isEmpty() && account->uniqueID() == info->accountIdentifier()) {
            target = account;
            break;
        }
    }
    if (!target) {
        const QString text = qvtLocalizedString(QStringLiteral("No account found for the transaction (identifier \"%1\")."));
        mirvo::setError(error, qvtInterAppError(QVTInterAppNoAccount, text.arg(info->accountIdentifier())));
        return nullptr;
    }
    return QVTTransactionInterAppCommunication::makeNewTransactionForAcccount(target, *info,
                                                                             package->managedObjectContext(), error);
}

// Only the last entry counts: if its store is not loaded the result is null, even when documents
// listed earlier have a package. The provider may be an empty std::function, which would throw
// when called, so it is tested first.
std::shared_ptr<QVTAccountsPackage> InterAppCommunication::servedPackage() const
{
    const QList<QVTInterAppDocument> documents = m_documents ? m_documents() : QList<QVTInterAppDocument>();
    return documents.isEmpty() ? nullptr : documents.constLast().package;
}

void InterAppCommunication::requestAccounts()
{
    // Holding the shared pointer keeps the package alive while its accounts are read. With no
    // package an empty list is still posted, so the sibling gets an answer.
    const std::shared_ptr<QVTAccountsPackage> package = servedPackage();
    const QVariantList accounts = accountDictionaries(package.get());
    // The same constant names the signal and the single key of its user information.
    post(kDNAccounts, {{latin1(kDNAccounts), accounts}});
    emit accountsSent(accounts);
}

void InterAppCommunication::addTransaction(const QVariantMap &userInfo)
{
    mirvo::Error error;
    // The temporary shared pointer lives until the end of this statement, which keeps the package
    // alive for the whole insertion.
    QVTLineItem *lineItem = addTransaction(servedPackage().get(), userInfo, &error);
    if (!lineItem)
        qCWarning(qvtfLogCategory).noquote() << QStringLiteral("Inter-application transaction not added: %1")
                                                    .arg(error.localizedDescription());
    emit transactionAdded(lineItem);
}

// A signal expects no reply, so termination does not wait for a sibling.
void InterAppCommunication::MirvoWillTerminate()
{
    post(kDBMirvoRunning, {{latin1(kDNAppRunning), false}});
}

void InterAppCommunication::requestAccountsMessage(const QDBusMessage &)
{
    // The request needs no user information; whatever it carries is ignored.
    requestAccounts();
}

void InterAppCommunication::addTransactionMessage(const QDBusMessage &message)
{
    QVariantMap userInfo;
    if (!userInfoOfMessage(message, &userInfo)) {
        qCWarning(qvtfLogCategory).noquote()
            << QStringLiteral("Inter-application transaction not added: its user information is not a dictionary (%1)")
                   .arg(message.signature());
        // The handler that normally emits the outcome is skipped on this path, so the refusal is
        // announced here.
        emit transactionAdded(nullptr);
        return;
    }
    addTransaction(userInfo);
}

void InterAppCommunication::post(const char *name, const QVariantMap &userInfo)
{
    // A signal message names no destination, which makes it a broadcast. Streaming the map adds it
    // as one argument, so the values in it must be of types that QtDBus can marshal.
    QDBusMessage signal = QDBusMessage::createSignal(latin1(kObjectPath), latin1(kInterface), latin1(name));
    signal << userInfo;
    // Success means that the message was queued for sending, not that a sibling received it.
    if (!m_connection.send(signal))
        qCWarning(qvtfLogCategory).noquote()
            << QStringLiteral("Could not post %1: %2").arg(latin1(name), m_connection.lastError().message());
}
