#pragma once

#include "QVTInterAppDocument.h"

#include "core/Error.h"

#include <QDBusConnection>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

class QDBusMessage;
class QVTAccountsPackage;
class QVTLineItem;

// The notification names and the keys of their user information.
inline constexpr auto kDNRequestAccounts = "DNRequestAccounts";
inline constexpr auto kDNAccounts = "DNAccounts";
inline constexpr auto kDNAddTransaction = "DNAddTransaction";
inline constexpr auto kDBMirvoRunning = "DBMirvoRunning";
inline constexpr auto kDNAppRunning = "DNAppRunning";
inline constexpr auto kDNAccountName = "DNAccountName";
inline constexpr auto kDNAccountBalance = "DNAccountBalance";

// Listens on a bus for a sibling application's requests: the account
// request is answered with the accounts of the document the document
// controller lists last, and a transaction handed over is inserted into
// one of them. Each notification is a signal of kInterface with one a{sv}
// argument, its user information; requests are taken from any sender and
// path, answers go out from kObjectPath to everyone.
//
// It listens from construction to destruction; whoever owns it decides
// whether it runs at all (the user default that allows it).
class InterAppCommunication : public QObject
{
    Q_OBJECT

public:
    static constexpr auto kInterface = "org.mirvo.InterApp";
    static constexpr auto kObjectPath = "/org/mirvo/InterApp";

    InterAppCommunication(QVTInterAppDocumentProvider documents, const QDBusConnection &connection,
                          QObject *parent = nullptr);
    ~InterAppCommunication() override;

    bool isListening() const { return m_listening; }

    // The account dictionaries of the package's active source accounts by
    // name: name, unique id and total balance (as decimal text).
    static QVariantList accountDictionaries(QVTAccountsPackage *package);
    // Inserts the dictionary's transaction into the package's active
    // source account of that identifier, as one undo step; nothing is
    // saved (the document's autosave writes it). Null with the error when
    // the dictionary is refused or names no such account.
    static QVTLineItem *addTransaction(QVTAccountsPackage *package, const QVariantMap &userInfo, mirvo::Error *error);

    // The handlers, callable without a bus message.
    void requestAccounts();
    void addTransaction(const QVariantMap &userInfo);
    // Tells siblings that this application stops running.
    void MirvoWillTerminate();

signals:
    // After a request was handled: the accounts sent, and the line item of
    // a transaction inserted (null when the request was refused).
    void accountsSent(const QVariantList &accounts);
    void transactionAdded(QVTLineItem *lineItem);

private slots:
    void requestAccountsMessage(const QDBusMessage &message);
    void addTransactionMessage(const QDBusMessage &message);

private:
    // The last-listed document's package, null when it is not loaded or
    // no document is open.
    std::shared_ptr<QVTAccountsPackage> servedPackage() const;
    void post(const char *name, const QVariantMap &userInfo);

    QVTInterAppDocumentProvider m_documents;
    QDBusConnection m_connection;
    bool m_listening = false;
};
