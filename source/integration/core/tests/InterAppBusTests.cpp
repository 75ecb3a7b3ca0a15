/*
 * Runs the inter-application listener and the scripting interface against a real D-Bus session
 * bus. Each test builds the object under test in this process on `connection`, while gdbus child
 * processes play the sending side and, where needed, a second connection records what is
 * broadcast. Incoming signals are handled in this process's event loop, so tests wait with
 * qWaitFor on a counter or a recorded message before they look at the ledger. Both documents come
 * from one provider function in a fixed order that the tests rely on: First, then Second. The
 * `loaded` flag is read each time the provider is called and decides whether it hands out their
 * packages.
 */
#include "BusSignalRecorder.h"
#include "LedgerTestSupport.h"
#include "PrivateSessionBus.h"

#include "InterAppCommunication.h"
#include "QVTInterAppTransactionInfo.h"
#include "QVTScriptingInterface.h"

#include "store/UndoManager.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

// A document on disk with one account, for the bus tests.
struct BusDocument
{
    // The account is inserted after the package has been written, so later checks go to the live
    // objects and not to the file. Failures are recorded with EXPECT because a constructor cannot
    // use the ASSERT macros.
    explicit BusDocument(const QString &accountName)
    {
        package = makeDocumentPackage();
        mirvo::Error error;
        EXPECT_TRUE(package->writeToURL(dir.filePath(QStringLiteral("Bus.mirvo")), &error));
        EXPECT_TRUE(package->setupDefaultTransactionTypes(&error));
        mirvo::ManagedObjectContext *context = package->managedObjectContext();
        QVTCurrency *usd = QVTCurrency::insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"),
                                                          QStringLiteral("$"), context, nullptr);
        account = package->insertNewPrimaryAccount(accountName, 0, usd, &error);
        EXPECT_TRUE(account) << error.localizedDescription().toStdString();
        context->processPendingChanges();
    }

    qsizetype lineItemCount() const { return account->orderedLineItems().size(); }

    // Declared before the package so that it is destroyed after it: the directory goes away only
    // once this struct has released the package written into it.
    QTemporaryDir dir;
    std::shared_ptr<QVTAccountsPackage> package;
    QVTPrimaryAccount *account = nullptr;
};

// Two documents open, as the document controller would list them; the
// sibling and the script talk through gdbus.
class InterAppBusTest : public ::testing::Test
{
protected:
    // Connects the application side to the test's own daemon and defines the provider. A fatal
    // failure here, such as a missing dbus-daemon, keeps the test body from running.
    void SetUp() override
    {
        ASSERT_PRIVATE_BUS(bus);
        connection = bus.connect(QStringLiteral("interapp-test-application"));
        ASSERT_TRUE(connection.isConnected());
        // Captures `this`, so names, paths and `loaded` are read at call time and a test can
        // change them after the listener was built. When `loaded` is false both documents stay in
        // the list, but with a null package.
        documents = [this] {
            QList<QVTInterAppDocument> list;
            for (BusDocument *document : {&first, &second})
                list.append({document->account->name(), document->dir.path(), loaded ? document->package : nullptr});
            return list;
        };
    }

    // Sends one signal from a gdbus process, with `userInfo` in GVariant text. Exit code 0 means
    // only that it was sent; the listener handles it when the event loop delivers it, so callers
    // wait for transactionAdded. A fatal failure here returns from this helper alone, and the
    // calling test goes on.
    void emitAddTransaction(const QString &userInfo)
    {
        const auto run = bus.emitSignal(QStringLiteral("org.mirvo.InterApp.DNAddTransaction"), userInfo);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    }

    // First member, hence destroyed last: its destructor closes the named connections and stops
    // the daemon after the documents and the provider are gone.
    PrivateSessionBus bus;
    // QDBusConnection has no default constructor, so this starts out unconnected until SetUp
    // assigns the real one.
    QDBusConnection connection{QString()};
    BusDocument first{QStringLiteral("First Checking")};
    BusDocument second{QStringLiteral("Second Checking")};
    bool loaded = true;
    QVTInterAppDocumentProvider documents;
};

// The log lines written while it lives.
class LogRecorder
{
public:
    // Points the static at this object's list before the handler goes in, so that a message
    // arriving at once has somewhere to go. Until the destructor runs, messages are collected here
    // and not passed on to the previous handler.
    LogRecorder() { s_lines = &lines; m_previous = qInstallMessageHandler(&LogRecorder::record); }
    ~LogRecorder()
    {
        // The old handler goes back first; clearing the pointer before that would drop messages
        // that still arrive here.
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    QStringList lines;

private:
    static void record(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (s_lines)
            s_lines->append(message);
    }
    // Qt takes a plain function as its message handler, with no object attached, so the list is
    // reached through a static. Only one recorder may therefore live at a time: a second would
    // draw the lines to itself and leave the pointer null when it ends.
    static inline QStringList *s_lines = nullptr;
    QtMessageHandler m_previous = nullptr;
};

// Unpacks the answer level by level, because QtDBus delivers nested containers as undecoded
// QDBusArgument values: first the dictionary, then the list under DNAccounts, then each account's
// map. Entries of another type are passed on as they are, so they show up as a mismatch in the
// comparison.
QVariantList accountsOfAnswer(const QDBusMessage &message)
{
    const QVariantMap userInfo = qdbus_cast<QVariantMap>(message.arguments().value(0).value<QDBusArgument>());
    QVariantList accounts;
    for (const QVariant &entry : qdbus_cast<QVariantList>(userInfo.value(QStringLiteral("DNAccounts")).value<QDBusArgument>()))
        accounts.append(entry.metaType() == QMetaType::fromType<QDBusArgument>() ? QVariant(qdbus_cast<QVariantMap>(entry.value<QDBusArgument>()))
                                                                                : entry);
    return accounts;
}

} // namespace

// Both documents are loaded, yet only the second is offered and accepted. The amounts come in
// three variant types: text '-19.99', double 12.5 and int64 7.
TEST_F(InterAppBusTest, BothRequestsUseTheDocumentListedLast)
{
    InterAppCommunication listener(documents, connection);
    ASSERT_TRUE(listener.isListening());
    QDBusConnection sibling = bus.connect(QStringLiteral("interapp-test-sibling"));
    // Subscribed before the request goes out, because the bus does not keep signals for those who
    // subscribe later.
    BusSignalRecorder answers(sibling, QStringLiteral("org.mirvo.InterApp"), QStringLiteral("DNAccounts"));
    ASSERT_TRUE(answers.connected);

    const auto run = bus.emitSignal(QStringLiteral("org.mirvo.InterApp.DNRequestAccounts"), QStringLiteral("@a{sv} {}"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.messages.isEmpty(); }, 5000));
    const QDBusMessage answer = answers.messages.constFirst();
    EXPECT_EQ(answer.path(), QStringLiteral("/org/mirvo/InterApp"));
    EXPECT_EQ(answer.signature(), QStringLiteral("a{sv}"));
    const QVariantList expected{QVariantMap{{QStringLiteral("DNAccountName"), QStringLiteral("Second Checking")},
                                            {QStringLiteral("DNAccountIdentifier"), second.account->uniqueID()},
                                            {QStringLiteral("DNAccountBalance"), QStringLiteral("0")}}};
    EXPECT_EQ(accountsOfAnswer(answer), expected);

    int added = 0;
    // A refused request is reported with a null line, so only real inserts are counted.
    QObject::connect(&listener, &InterAppCommunication::transactionAdded, [&](QVTLineItem *line) { added += line ? 1 : 0; });
    emitAddTransaction(QStringLiteral("{'DNAccountIdentifier': <'%1'>, 'DNtransactionAmount': <'-19.99'>, "
                                      "'DNTransactionName': <'Bookshop'>, 'DNtransactionDate': <'2024-06-01T09:00:00Z'>}")
                           .arg(second.account->uniqueID()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return added == 1; }, 5000));
    ASSERT_EQ(second.lineItemCount(), 1);
    EXPECT_EQ(second.account->orderedLineItems().constFirst()->accountAmount(), D("-19.99"));
    EXPECT_EQ(second.account->orderedLineItems().constFirst()->transaction()->title(), QStringLiteral("Bookshop"));
    // The first document's account is not offered, so it takes nothing.
    emitAddTransaction(QStringLiteral("{'DNAccountIdentifier': <'%1'>, 'DNtransactionAmount': <12.5>}").arg(first.account->uniqueID()));
    // Sent after the client for the first account's request has exited. Waiting for this insert
    // therefore gives the earlier request its turn too, which makes the zero count for the first
    // document meaningful.
    emitAddTransaction(QStringLiteral("{'DNAccountIdentifier': <'%1'>, 'DNtransactionAmount': <int64 7>}").arg(second.account->uniqueID()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return added == 2; }, 5000));
    EXPECT_EQ(first.lineItemCount(), 0);
    EXPECT_EQ(second.lineItemCount(), 2);
}

// A refusal emits transactionAdded with a null line, which gives the test something to wait for.
// Without it, an unchanged ledger could also mean that nothing had arrived yet.
TEST_F(InterAppBusTest, RequestsOfTheWrongShapeOrForADocumentNotLoadedInsertNothing)
{
    InterAppCommunication listener(documents, connection);
    LogRecorder log;
    int handled = 0;
    QObject::connect(&listener, &InterAppCommunication::transactionAdded, [&](QVTLineItem *line) {
        ++handled;
        EXPECT_EQ(line, nullptr);
    });
    const QString id = second.account->uniqueID();
    emitAddTransaction(QStringLiteral("'%1'").arg(id));                                                  // not a dictionary
    emitAddTransaction(QStringLiteral("{'DNAccountIdentifier': <'%1'>, 'DNtransactionAmount': <true>}").arg(id));
    emitAddTransaction(QStringLiteral("{'DNAccountIdentifier': <'%1'>, 'DNtransactionAmount': <'1e999999'>}").arg(id));
    // No amount is given, which alone would be read as zero, so it is the list in the memo that
    // causes the refusal.
    emitAddTransaction(QStringLiteral("{'DNAccountIdentifier': <'%1'>, 'DNtransactionMemo': <['a']>}").arg(id));
    ASSERT_TRUE(QTest::qWaitFor([&] { return handled == 4; }, 5000));
    // Switched only after the first four requests have been handled; earlier, they could be
    // refused for the missing package and not for their shape.
    loaded = false; // the last document now waits for its password
    emitAddTransaction(QStringLiteral("{'DNAccountIdentifier': <'%1'>}").arg(id));
    ASSERT_TRUE(QTest::qWaitFor([&] { return handled == 5; }, 5000));
    EXPECT_EQ(second.lineItemCount(), 0);
    EXPECT_EQ(first.lineItemCount(), 0);
    // Each refusal says why in the log.
    EXPECT_EQ(log.lines.filter(QStringLiteral("Inter-application transaction not added")).size(), 5)
        << log.lines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(InterAppBusTest, AnAnnouncementOfTerminationCarriesAppRunningNo)
{
    InterAppCommunication listener(documents, connection);
    QDBusConnection sibling = bus.connect(QStringLiteral("interapp-test-sibling"));
    BusSignalRecorder running(sibling, QStringLiteral("org.mirvo.InterApp"), QStringLiteral("DBMirvoRunning"));
    listener.MirvoWillTerminate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !running.messages.isEmpty(); }, 5000));
    const QVariantMap userInfo = qdbus_cast<QVariantMap>(running.messages.constFirst().arguments().value(0).value<QDBusArgument>());
    // An exact comparison, so an additional key beside the false flag would fail as well.
    EXPECT_EQ(userInfo, (QVariantMap{{QStringLiteral("DNAppRunning"), false}}));
}

// Replies come back as GVariant text, whose printed form tells the type: <2.0> is a double and <0>
// a 32-bit integer, while a 64-bit zero would read <int64 0>.
TEST_F(InterAppBusTest, ScriptsGetAndSetOverTheBusWithErrorsAsBusErrors)
{
    QVTScriptingInterface scripting(documents, QStringLiteral("0.1.0"), connection);
    ASSERT_TRUE(scripting.isRegistered());
    // The connection's unique bus name is enough to address the interface, so the test needs no
    // well-known name.
    const QString service = connection.baseService();
    const QString path = QStringLiteral("/org/mirvo/Mirvo/Scripting");
    // Document numbers start at 1, so document:2 is the second entry of the provider's list.
    const QString account = QStringLiteral("document:2/account:") + second.account->uniqueID();
    const auto get = [&](const QString &object, const QString &property, const QString &as) {
        return bus.call(service, path, QStringLiteral("org.mirvo.Mirvo.Scripting.Get"), {object, property, as});
    };

    auto run = get(account, QStringLiteral("name"), QString(QLatin1String("")));
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.output, QStringLiteral("(<'Second Checking'>,)"));
    run = get(QStringLiteral("application"), QStringLiteral("documentCount"), QStringLiteral("doub"));
    EXPECT_EQ(run.output, QStringLiteral("(<2.0>,)"));
    run = get(account, QStringLiteral("balance"), QStringLiteral("long"));
    EXPECT_EQ(run.output, QStringLiteral("(<0>,)"));

    run = bus.call(service, path, QStringLiteral("org.mirvo.Mirvo.Scripting.Set"),
                   {account, QStringLiteral("name"), QStringLiteral("<'Household'>"), QString(QLatin1String(""))});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.output, QStringLiteral("(<'Household'>,)"));
    EXPECT_EQ(second.account->name(), QStringLiteral("Household"));
    EXPECT_EQ(second.package->managedObjectContext()->undoManager()->undoActionName(), QStringLiteral("Rename Account"));

    // A refused set is a bus error naming the domain and code; nothing changes.
    run = bus.call(service, path, QStringLiteral("org.mirvo.Mirvo.Scripting.Set"),
                   {account, QStringLiteral("name"), QStringLiteral("<42>"), QString(QLatin1String(""))});
    // gdbus exits with a nonzero status when the call is answered with an error, and prints the
    // error's name on standard error. Here the variant <42> holds an integer where the name takes
    // text.
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("org.mirvo.Mirvo.Error.QVTScriptingErrorDomain.Code5"))) << run.errors.toStdString();
    EXPECT_EQ(second.account->name(), QStringLiteral("Household"));
    run = get(QStringLiteral("document:9"), QStringLiteral("name"), QString(QLatin1String("")));
    EXPECT_TRUE(run.errors.contains(QStringLiteral("org.mirvo.Mirvo.Error.QVTScriptingErrorDomain.Code2"))) << run.errors.toStdString();
}

// Compares the annotations on the bus with the model's definition as ordered lists, so a property
// that is missing, extra or out of order fails the test. Both sides are reduced to lines of class,
// name, type and access.
TEST_F(InterAppBusTest, TheIntrospectionDataListsTheScriptingDefinition)
{
    QVTScriptingInterface scripting(documents, QStringLiteral("0.1.0"), connection);
    const auto run = bus.call(connection.baseService(), QStringLiteral("/org/mirvo/Mirvo/Scripting"),
                              QStringLiteral("org.freedesktop.DBus.Introspectable.Introspect"), {});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    QStringList listed;
    // gdbus prints the XML inside a quoted GVariant string, where double quotes may be escaped;
    // the optional backslash before a quote accepts both forms.
    const QRegularExpression annotation(QStringLiteral("org\\.mirvo\\.Mirvo\\.Scripting\\.(\\w+)\\.(\\w+)\\\\?\" value=\\\\?\"(\\w+) (\\w+)"));
    for (auto it = annotation.globalMatch(run.output); it.hasNext();) {
        const auto match = it.next();
        listed.append(QStringList{match.captured(1), match.captured(2), match.captured(3), match.captured(4)}.join(QLatin1Char(' ')));
    }
    QStringList declared;
    for (const QVTScriptingProperty &property : QVTScriptingModel::definition())
        declared.append(QStringList{property.objectClass, property.name, property.valueType,
                                    property.settable ? QStringLiteral("readwrite") : QStringLiteral("read")}
                            .join(QLatin1Char(' ')));
    EXPECT_EQ(listed, declared);
}
