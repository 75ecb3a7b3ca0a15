/*
 * Exercises the inter-application services over a private D-Bus session bus and checks what they
 * do to open documents and saved packages. The helper functions write a package to disk, open it
 * through the document controller and read it back through a separate package object. The fixture
 * sends signals and scripting calls. A signal has no reply, so the tests wait for a change they
 * can observe, while a call is judged by its exit code and output. The first two tests run their
 * own services object on the fixture's connection; the last switches the one held by the
 * application controller.
 */
#include "DocumentTestSupport.h"
#include "PrivateSessionBus.h"

#include "AppController.h"
#include "InterAppCommunication.h"
#include "Preferences.h"
#include "QVTInterAppServices.h"
#include "QVTScriptingInterface.h"

#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"

#include <QCheckBox>
#include <QDBusConnection>

namespace {

// A document package on disk with one account, opened through the
// document controller as the application opens it.
QString makeDocumentWithAccount(const TempHome &home, const QString &name, const QString &accountName,
                                const std::optional<QString> &password = std::nullopt)
{
    // With a password the package is returned as created and accountName is ignored, because the
    // steps below read it without a password.
    const QString path = makeDocumentPackage(home.path(name), password);
    if (password)
        return path;
    auto package = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
    mirvo::Error error;
    EXPECT_TRUE(package->readFromURL(path, std::nullopt, &error)) << error.localizedDescription().toStdString();
    // The currency comes first because the account is inserted with it.
    QVTCurrency *usd = QVTCurrency::insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"),
                                                      package->managedObjectContext(), nullptr);
    EXPECT_TRUE(package->insertNewPrimaryAccount(accountName, 0, usd, &error));
    EXPECT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    return path;
}

// Returns null on failure after recording the error. GoogleTest's ASSERT macros need a void
// function, so callers assert on the result themselves.
AccountsDocument *openDocument(const QString &path)
{
    mirvo::Error error;
    AccountsDocument *document = CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(path, false, &error);
    EXPECT_TRUE(document) << error.localizedDescription().toStdString();
    return document;
}

// Gives null unless there is exactly one account, so a document with none or with two fails the
// caller's check instead of yielding an arbitrary account.
QVTPrimaryAccount *onlyAccount(AccountsDocument *document)
{
    const QList<QVTPrimaryAccount *> accounts = document->accountsPackage()->orderedActiveSourceAccounts();
    return accounts.size() == 1 ? accounts.constFirst() : nullptr;
}

// The titles of the transactions that the package on disk holds.
QStringList titlesOnDisk(const QString &path)
{
    // A fresh package object sees what was saved, not what the open document holds in memory.
    auto package = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
    mirvo::Error error;
    // A read failure becomes a list entry, so the comparison in the test fails and prints the
    // reason.
    if (!package->readFromURL(path, std::nullopt, &error))
        return {QStringLiteral("unreadable: ") + error.localizedDescription()};
    QStringList titles;
    for (mirvo::ManagedObject *object :
         package->managedObjectContext()->executeFetchRequest(mirvo::FetchRequest(QStringLiteral("Transaction")), nullptr))
        titles.append(static_cast<QVTTransaction *>(object)->title());
    return titles;
}

class InterAppServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_PRIVATE_BUS(bus);
        connection = bus.connect(QStringLiteral("interapp-services-test"));
        ASSERT_TRUE(connection.isConnected());
    }

    // A failed ASSERT leaves this helper but not the calling test. Exit code 0 says that the
    // signal was sent, not that anything acted on it.
    void emitAddTransaction(const QString &accountID, const QString &payee)
    {
        // Both values are pasted unescaped between single quotes, so neither may contain a single
        // quote. The amount is sent as text.
        const auto run = bus.emitSignal(QStringLiteral("org.mirvo.InterApp.DNAddTransaction"),
                                        QStringLiteral("{'DNAccountIdentifier': <'%1'>, 'DNTransactionName': <'%2'>, "
                                                       "'DNtransactionAmount': <'-8.25'>}")
                                            .arg(accountID, payee));
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    }

    // Callers pass the unique bus name of the connection that the services use, and read success
    // from the exit code.
    PrivateSessionBus::Run getApplicationName(const QString &service) const
    {
        return bus.call(service, QStringLiteral("/org/mirvo/Mirvo/Scripting"), QStringLiteral("org.mirvo.Mirvo.Scripting.Get"),
                        {QStringLiteral("application"), QStringLiteral("name"), QString(QLatin1String(""))});
    }

    // Members are destroyed in reverse order, so the connection handle goes before the bus, and
    // the bus before the temporary home.
    ScriptedInteraction interaction;
    TempHome home;
    PrivateSessionBus bus;
    // QDBusConnection has no default constructor, so this is a placeholder until SetUp assigns the
    // real connection.
    QDBusConnection connection{QString()};
};

} // namespace

// One services object is taken through off, on, off and on again, so both the first start and a
// restart are covered.
TEST_F(InterAppServicesTest, NothingListensOrAnswersWhileSwitchedOffAndAutosaveWritesTheInsert)
{
    AccountsDocument *document = openDocument(makeDocumentWithAccount(home, QStringLiteral("Home.mirvo"), QStringLiteral("Checking")));
    ASSERT_TRUE(document);
    QVTPrimaryAccount *checking = onlyAccount(document);
    ASSERT_TRUE(checking);
    QVTInterAppServices services(connection, &QVTInterAppServices::documentControllerDocuments);
    ASSERT_FALSE(services.isEnabled());

    // Switched off: the request goes unheard and no scripting object answers.
    emitAddTransaction(checking->uniqueID(), QStringLiteral("Unheard"));
    EXPECT_NE(getApplicationName(connection.baseService()).exitCode, 0);

    services.setEnabled(true);
    ASSERT_TRUE(services.isEnabled());
    const auto run = getApplicationName(connection.baseService());
    EXPECT_EQ(run.output, QStringLiteral("(<'Mirvo'>,)")) << run.errors.toStdString();
    // Taken before the signal is sent, so that a higher count later can be put down to the insert.
    const int saves = document->saveCount();
    emitAddTransaction(checking->uniqueID(), QStringLiteral("Heard"));
    // The signal is handled when the event loop runs, so the new line item has to be waited for.
    ASSERT_TRUE(waitFor([&] { return checking->orderedLineItems().size() == 1; }));
    EXPECT_EQ(checking->orderedLineItems().constFirst()->transaction()->title(), QStringLiteral("Heard"));
    // The document's autosave writes it on the next pass of the loop.
    ASSERT_TRUE(waitFor([&] { return document->saveCount() > saves; }));
    EXPECT_EQ(titlesOnDisk(document->packagePath()), QStringList{QStringLiteral("Heard")});
    // The insert made from outside is undoable under the same action name that the undo manager
    // reports here.
    EXPECT_EQ(document->managedObjectContext()->undoManager()->undoActionName(), QStringLiteral("New Transaction"));

    services.setEnabled(false);
    EXPECT_NE(getApplicationName(connection.baseService()).exitCode, 0);
    // Silence cannot be waited for, so the next signal serves as the marker. Had this one been
    // taken, its title would appear in the list compared below or the count would pass two.
    emitAddTransaction(checking->uniqueID(), QStringLiteral("Unheard again"));
    services.setEnabled(true);
    emitAddTransaction(checking->uniqueID(), QStringLiteral("Heard again"));
    ASSERT_TRUE(waitFor([&] { return checking->orderedLineItems().size() == 2; }));
    QStringList titles;
    for (QVTLineItem *line : checking->orderedLineItems())
        titles.append(line->transaction()->title());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Heard"), QStringLiteral("Heard again")}));
}

// Although the other open document is loaded and holds the account, an accounts request is
// answered with an empty list and an added transaction is refused.
TEST_F(InterAppServicesTest, ADocumentWaitingForItsPasswordIsNotServed)
{
    AccountsDocument *open = openDocument(makeDocumentWithAccount(home, QStringLiteral("Open.mirvo"), QStringLiteral("Checking")));
    ASSERT_TRUE(open);
    QVTPrimaryAccount *checking = onlyAccount(open);
    AccountsDocument *locked =
        openDocument(makeDocumentWithAccount(home, QStringLiteral("Locked.mirvo"), QString(), QStringLiteral("secret")));
    ASSERT_TRUE(locked);
    ASSERT_FALSE(locked->isLoaded());
    QVTInterAppServices services(connection, &QVTInterAppServices::documentControllerDocuments);
    services.setEnabled(true);
    // The expected answer is an empty list, so the start value must be something else; otherwise
    // an answer could not be told from no answer.
    QVariantList answered{QStringLiteral("none yet")};
    QObject::connect(services.interAppCommunication(), &InterAppCommunication::accountsSent,
                     [&](const QVariantList &accounts) { answered = accounts; });
    // Counts just the reports that carry a null line item. A successful insert would leave this at
    // 0 and the wait below would fail.
    int refused = 0;
    QObject::connect(services.interAppCommunication(), &InterAppCommunication::transactionAdded,
                     [&](QVTLineItem *line) { refused += line ? 0 : 1; });

    // An empty dictionary in GVariant text has no type to infer, hence the explicit a{sv}
    // annotation.
    ASSERT_EQ(bus.emitSignal(QStringLiteral("org.mirvo.InterApp.DNRequestAccounts"), QStringLiteral("@a{sv} {}")).exitCode, 0);
    ASSERT_TRUE(waitFor([&] { return answered != QVariantList{QStringLiteral("none yet")}; }));
    EXPECT_TRUE(answered.isEmpty());
    emitAddTransaction(checking->uniqueID(), QStringLiteral("Not here"));
    ASSERT_TRUE(waitFor([&] { return refused == 1; }));
    // The refusal has been reported by now, so an empty list here means that the request was
    // handled and inserted nothing.
    EXPECT_TRUE(checking->orderedLineItems().isEmpty());

    const auto run = bus.call(connection.baseService(), QStringLiteral("/org/mirvo/Mirvo/Scripting"),
                              QStringLiteral("org.mirvo.Mirvo.Scripting.Get"),
                              {QStringLiteral("document:2"), QStringLiteral("name"), QString(QLatin1String(""))});
    // The scripting call has to fail with this particular error; a nonzero exit code alone could
    // have other causes.
    EXPECT_TRUE(run.errors.contains(QStringLiteral("org.mirvo.Mirvo.Error.QVTScriptingErrorDomain.Code7"))) << run.errors.toStdString();
}

// The whole road: the Advanced pane's checkbox writes the default, and the
// application controller starts and stops the services on the session bus.
TEST_F(InterAppServicesTest, TheAdvancedPaneSwitchesTheApplicationsServices)
{
    // The session bus of this process is the private one (asked for here first).
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    // Qt opens its session bus connection once and keeps it, so the address must be in the
    // environment before any code asks for that connection.
    AppController::initialize();
    AppController *controller = AppController::sharedAppController();
    ASSERT_FALSE(mirvo::UserDefaults::standardUserDefaults().boolForKey(QString::fromLatin1(QVTInterAppCommunicationEnabled)));
    ASSERT_FALSE(controller->interAppServices()->isEnabled());

    Preferences *preferences = Preferences::sharedPreferences();
    preferences->showPane(Preferences::AdvancedPane);
    auto *box = preferences->findChild<QCheckBox *>(QStringLiteral("interAppCommunication"));
    ASSERT_TRUE(box);
    // The box must start unchecked, because setChecked signals a change just when the state
    // differs.
    EXPECT_FALSE(box->isChecked());
    box->setChecked(true);
    // The checkbox does not touch the services directly, so the test waits until the controller
    // has followed the changed default.
    ASSERT_TRUE(waitFor([&] { return controller->interAppServices()->isEnabled(); }));
    preferences->show();
    saveScreenshot(preferences, QStringLiteral("preferences-advanced-interapp"));
    preferences->hide();
    // The controller's services answer on Qt's shared session connection, not on the fixture's
    // own, so its unique name is the one to call.
    const QString service = QDBusConnection::sessionBus().baseService();
    EXPECT_EQ(getApplicationName(service).output, QStringLiteral("(<'Mirvo'>,)"));

    box->setChecked(false);
    ASSERT_TRUE(waitFor([&] { return !controller->interAppServices()->isEnabled(); }));
    EXPECT_NE(getApplicationName(service).exitCode, 0);
    // The controller goes while the private bus is still running, since the fixture's members
    // outlive the test body.
    delete controller;
}
