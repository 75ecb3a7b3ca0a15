/*
 * Exercises online commands and preference fields by driving the real widgets: menus, line edits,
 * buttons and pop-ups. Helpers in the unnamed namespace find actions, alerts and child widgets and
 * type into fields; each test then checks the result in stored settings, the keychain, the
 * account's records or the requests a local TLS server received. Every test starts with a
 * temporary home and an initialized application controller before it touches a document or the
 * preferences window. The preferences object and the keychain backend are shared by the whole
 * process, so tests hide the window when done and put the earlier backend back after swapping in
 * one held in memory.
 */
#include "DocumentTestSupport.h"

#include "AppController.h"
#include "Preferences.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTOnlinePreferencesPane.h"
#include "QVTSecurityResearchSites.h"
#include "TlsCannedServer.h"

#include "CVLOFXSetupAccountWriter.h"
#include "onlinebanking/settings/OFXSettings.h"

#include "keychain/QVTFMemoryKeychainBackend.h"
#include "keychain/QVTKeychain.h"
#include "onlinebanking/directory/QVTOFXAvailableServers.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTSecurity.h"
#include "securities/QVTSecurityPrice.h"

#include <QComboBox>
#include <QLabel>
#include <QTableWidget>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

using mirvo::UserDefaults;
using mirvo::testing::TlsCannedServer;

namespace {

// Looks an action up by its visible titles, ignoring the ampersands that mark mnemonics. Because
// the lookup also makes the menu validate itself, tests call it again after every change of
// selection or settings and don't trust the enabled state of an action fetched earlier. Returns
// null when no menu or item matches.
QAction *menuItem(QMainWindow *window, const QString &menuTitle, const QString &itemTitle)
{
    for (QAction *menu : window->menuBar()->actions()) {
        if (!menu->menu() || menu->text().remove(QLatin1Char('&')) != menuTitle)
            continue;
        emit menu->menu()->aboutToShow(); // validates, as opening the menu does
        for (QAction *item : menu->menu()->actions())
            if (item->text().remove(QLatin1Char('&')) == itemTitle)
                return item;
    }
    return nullptr;
}

// Matches on the object name as well as visibility, so another message box on screen is not
// mistaken for the missing-address alert. Returns null when it is not up, which lets callers poll
// for it or check that it is absent.
QMessageBox *openAlert()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible()
            && box->objectName() == QStringLiteral("serviceAddressAlert"))
            return box;
    return nullptr;
}

// Types into the field and leaves it with Return, as a person does.
void enter(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    // The Backspace matters when the new text is empty: keyClicks would then type nothing and the
    // selected old text would stay. With it, entering an empty string clears the field.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// A missing child is reported by name but does not stop the test, since a fatal assertion cannot
// be used in a function that returns a value. The result can therefore be null, and callers assert
// on the pointers before working with them.
template<typename T>
T *child(QWidget *parent, const char *name)
{
    T *found = parent->findChild<T *>(QString::fromLatin1(name));
    EXPECT_TRUE(found) << name;
    return found;
}

// Works on the one shared preferences object, so widgets found in it outlive a single test.
// Callers hide the window when they finish.
Preferences *showOnlinePage()
{
    Preferences *preferences = Preferences::sharedPreferences();
    preferences->showWindow();
    preferences->showPane(Preferences::OnlinePane);
    return preferences;
}

// Reuses the document's dollar currency if it has one and inserts it only when the lookup finds
// nothing, so that no second currency with the same code is made.
QVTCurrency *dollarsOf(AccountsDocument *document)
{
    if (QVTCurrency *usd = document->accountsPackage()->currencyForCurrencyCode(QStringLiteral("USD")))
        return usd;
    mirvo::Error error;
    return QVTCurrency::insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"),
                                          document->managedObjectContext(), &error);
}

// Writes a complete bank connection for the account: account identifiers first, then provider
// details, then the sign-in. The caller installs the in-memory keychain beforehand. It can be
// called again for the same account once online banking has been turned off.
bool setUpOnlineBanking(QVTPrimaryAccount *account)
{
    mirvo::Error error;
    return CVLOFXSetupAccountWriter::saveAccountInfo(
        account, {{QStringLiteral("ACCTID"), QStringLiteral("1111")}, {QStringLiteral("BANKID"), QStringLiteral("121000248")}},
        {{QStringLiteral("ProviderURL"), QStringLiteral("https://ofx.bank.example/ofx")}, {QStringLiteral("FID"), QStringLiteral("1")},
         {QStringLiteral("Org"), QStringLiteral("Bank")}},
        {{QStringLiteral("username"), QStringLiteral("jane")}, {QStringLiteral("password"), QStringLiteral("pw")}},
        QDateTime::currentDateTimeUtc(), &error);
}

} // namespace

// Out of the box no address is set: Online > Download Security Prices says
// where it is set, its button opens that page, and once the addresses are
// typed there the same command downloads from the service over HTTPS.
TEST(OnlinePreferencesTest, SecurityPricesNeedTheQuoteServiceSetOnTheOnlinePage)
{
    // Declared first and so destroyed last, after the interaction script and the server below.
    TempHome home;
    ScriptedInteraction interaction;
    AppController::initialize();
    AppController *controller = AppController::sharedAppController();
    // Not read again, but holding the value keeps it alive until the test ends, across both HTTPS
    // requests.
    const auto trust = mirvo::testing::TlsTestCertificates::shared().trust();
    // Taken once, so the row served and the price looked for at the end carry the same date even
    // if midnight passes in between.
    const QDate yesterday = QDate::currentDate().addDays(-1);
    TlsCannedServer server([&](const QByteArray &request) {
        // Cuts the target out of the request line, assuming a three-letter method. For "GET
        // /quotes/a HTTP/1.1" the second space is at index 13, so 13 - 4 = 9 characters are taken
        // from index 4, giving "/quotes/a".
        const QByteArray target = request.mid(4, request.indexOf(' ', 4) - 4);
        if (target.startsWith("/quotes/table.csv"))
            return TlsCannedServer::reply(TlsCannedServer::response(
                200, "OK", "Date,Open,High,Low,Close,Volume,Adj Close\n" + yesterday.toString(Qt::ISODate).toLatin1()
                               + ",100,102,99,101.5,5000,101.5\n"));
        // The other quote request, for d/quotes.csv, ends up here too. The price checked at the
        // end can therefore come only from the table.csv row.
        return TlsCannedServer::reply(TlsCannedServer::response(404, "Not Found"));
    });
    ASSERT_TRUE(server.isListening());

    const QString path = makeDocumentPackage(home.path(QStringLiteral("Prices.mirvo")));
    ASSERT_TRUE(controller->openFile(path));
    AccountsDocument *document = controller->activeDocument();
    ASSERT_TRUE(document);
    mirvo::Error error;
    QVTCurrency *usd = dollarsOf(document);
    ASSERT_TRUE(usd);
    QVTSecurity *ibm = document->accountsPackage()->insertNewSecurity(QStringLiteral("IBM"), QStringLiteral("IBM"), usd, &error);
    ASSERT_TRUE(ibm);
    ibm->setSecurityType(1);
    QTest::qWait(10);

    auto *window = qobject_cast<QMainWindow *>(document->mainAccountsWindowController()->window());
    ASSERT_TRUE(window);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QAction *download = menuItem(window, QStringLiteral("Online"), QStringLiteral("Download Security Prices"));
    ASSERT_TRUE(download);
    EXPECT_TRUE(download->isEnabled());
    download->trigger();
    QMessageBox *alert = nullptr;
    // The lambda stores the box as it polls, so alert is set once the wait succeeds.
    ASSERT_TRUE(waitFor([&] { return (alert = openAlert()) != nullptr; }));
    EXPECT_TRUE(alert->text().contains(QStringLiteral("Online page of Preferences"))) << alert->text().toStdString();
    EXPECT_TRUE(server.requests().isEmpty());
    saveScreenshot(alert, QStringLiteral("online-address-missing"));
    auto *open = alert->findChild<QPushButton *>(QStringLiteral("openOnlinePreferencesButton"));
    ASSERT_TRUE(open);
    QTest::mouseClick(open, Qt::LeftButton);

    Preferences *preferences = Preferences::sharedPreferences();
    ASSERT_TRUE(waitFor([&] { return preferences->isVisible(); }));
    EXPECT_EQ(preferences->currentPaneTag(), Preferences::OnlinePane);
    EXPECT_EQ(preferences->windowTitle(), QStringLiteral("Online Preferences"));
    auto *pane = child<QVTOnlinePreferencesPane>(preferences, "onlinePreferencesPane");
    auto *quotes = child<QLineEdit>(pane, "quoteServiceURLField");
    auto *history = child<QLineEdit>(pane, "quoteHistoryURLField");
    ASSERT_TRUE(quotes && history);
    EXPECT_TRUE(quotes->text().isEmpty());
    EXPECT_TRUE(history->text().isEmpty());
    EXPECT_TRUE(child<QLineEdit>(pane, "quotePageURLField")->text().isEmpty());
    EXPECT_TRUE(child<QLineEdit>(pane, "directoryURLField")->text().isEmpty());

    // A bad address is refused in one sentence and changes nothing.
    enter(quotes, QStringLiteral("ftp://quotes.example"));
    EXPECT_TRUE(pane->message().contains(QStringLiteral("not an http or https address"))) << pane->message().toStdString();
    EXPECT_TRUE(UserDefaults::standardUserDefaults().stringForKey(QStringLiteral("QuoteServiceURL")).isEmpty());
    // The field falls back to the stored address, still empty here, and does not go on showing the
    // rejected text.
    EXPECT_TRUE(quotes->text().isEmpty());

    // Both fields get the same base address. The download adds its own paths to it, table.csv and
    // d/quotes.csv, which the request checks below look for.
    enter(quotes, server.url(QStringLiteral("/quotes")).toString());
    enter(history, server.url(QStringLiteral("/quotes")).toString());
    EXPECT_TRUE(pane->message().isEmpty());
    EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey(QStringLiteral("QuoteServiceURL")),
              server.url(QStringLiteral("/quotes")).toString());
    saveScreenshot(preferences, QStringLiteral("preferences-online"));
    preferences->hide();

    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    download = menuItem(window, QStringLiteral("Online"), QStringLiteral("Download Security Prices"));
    download->trigger();
    // The download carries on after trigger() returns, so wait for both requests before reading
    // the list. Any extra ones are left to the exact counts below.
    ASSERT_TRUE(waitFor([&] { return server.requests().size() >= 2; }, 15000));
    QStringList targets;
    for (const QByteArray &request : server.requests())
        targets.append(QString::fromLatin1(request.left(request.indexOf('\r'))));
    // The filter matches substrings, and the closing ampersand makes sure the symbol ends after
    // IBM. Exactly one match also rules out a repeated request.
    EXPECT_TRUE(targets.filter(QStringLiteral("/quotes/table.csv?s=IBM&")).size() == 1) << targets.join(u'\n').toStdString();
    EXPECT_TRUE(targets.filter(QStringLiteral("/quotes/d/quotes.csv?s=IBM&")).size() == 1) << targets.join(u'\n').toStdString();
    // A request having arrived does not mean its reply has been stored, so the price is polled for
    // separately. The value must be the row's close, 101.5; its open of 100, high of 102 or low of
    // 99 would not match.
    ASSERT_TRUE(waitFor([&] {
        for (QVTSecurityPrice *price : ibm->orderedSecurityPrices())
            if (price->date().date() == yesterday && price->closingPrice() == mirvo::Decimal::fromString(u"101.5"))
                return true;
        return false;
    }, 15000));
    EXPECT_FALSE(openAlert()) << "with an address the command downloads";
    document->close();
}

// The directory's password goes into the keychain, never into the
// settings file, and follows its address and user name.
TEST(OnlinePreferencesTest, TheDirectoryPasswordIsKeptInTheKeychain)
{
    TempHome home;
    AppController::initialize();
    const auto keychain = std::make_shared<QVTFMemoryKeychainBackend>();
    // Swapped in before the page is shown, so that the passwords typed below go to memory and not
    // to the user's own keychain. The earlier backend is kept for the last step.
    const auto previous = qvtfSetKeychainBackend(keychain);
    Preferences *preferences = showOnlinePage();
    auto *pane = child<QVTOnlinePreferencesPane>(preferences, "onlinePreferencesPane");
    auto *address = child<QLineEdit>(pane, "directoryURLField");
    auto *user = child<QLineEdit>(pane, "directoryUsernameField");
    auto *password = child<QLineEdit>(pane, "directoryPasswordField");
    ASSERT_TRUE(address && user && password);

    // The keychain item is filed under the address and user name, so a password typed before there
    // is an address has nowhere to go and is refused.
    enter(password, QStringLiteral("early"));
    EXPECT_TRUE(pane->message().contains(QStringLiteral("address first"))) << pane->message().toStdString();
    // This field is stricter than the quote address fields, which also accept plain http.
    enter(address, QStringLiteral("http://directory.example/fis"));
    EXPECT_TRUE(pane->message().contains(QStringLiteral("not an https address"))) << "a password never goes in the clear";
    EXPECT_TRUE(UserDefaults::standardUserDefaults().stringForKey(QStringLiteral("OFXDirectoryBaseURL")).isEmpty());

    enter(address, QStringLiteral("https://directory.example/fis"));
    enter(user, QStringLiteral("household"));
    enter(password, QStringLiteral("s3cret-Pa55"));
    EXPECT_TRUE(password->text().isEmpty()) << "the field does not keep it";
    // Reading the configuration back joins both stores: the address and user name come from the
    // settings, the password from the keychain.
    QVTOFXDirectoryConfiguration configuration = QVTOFXDirectoryConfiguration::fromUserDefaults();
    EXPECT_EQ(configuration.baseURL, QUrl(QStringLiteral("https://directory.example/fis")));
    EXPECT_EQ(configuration.username, QStringLiteral("household"));
    EXPECT_EQ(configuration.password, QStringLiteral("s3cret-Pa55"));

    // A new user name takes the password along; the old item goes.
    enter(user, QStringLiteral("family"));
    EXPECT_EQ(QVTOFXDirectoryConfiguration::fromUserDefaults().password, QStringLiteral("s3cret-Pa55"));
    EXPECT_FALSE(QVTKeychain::checkForExistanceOfInternetPasswordItem(QUrl(QStringLiteral("https://directory.example/fis")),
                                                                      QStringLiteral("household")));

    // Flushes pending settings to disk first; otherwise the search for the password could pass on
    // an outdated file. Finding the address in it shows that the file is current.
    UserDefaults::standardUserDefaults().synchronize();
    QFile settings(home.path(QStringLiteral("defaults.ini")));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray stored = settings.readAll();
    EXPECT_TRUE(stored.contains("directory.example"));
    EXPECT_FALSE(stored.contains("s3cret")) << "no password in the settings file";
    saveScreenshot(preferences, QStringLiteral("preferences-online-directory"));

    // Empties the shared page for later tests while the in-memory keychain is still installed, so
    // any keychain change this causes stays in memory.
    for (const char *key : {"OFXDirectoryBaseURL", "OFXDirectoryUsername"}) {
        // Having a QByteArray on one side makes this compare the characters; two plain pointers
        // would be compared by address.
        auto *field = child<QLineEdit>(pane, key == QByteArray("OFXDirectoryBaseURL") ? "directoryURLField"
                                                                                      : "directoryUsernameField");
        enter(field, QString());
    }
    preferences->hide();
    qvtfSetKeychainBackend(previous);
}

// Online > Turn Off Online Banking and the account's context menu switch a
// set-up account off; both are greyed for an account that is not set up.
TEST(OnlineBankingMenuTest, TurningOnlineBankingOffFromTheMenuAndTheAccountsContextMenu)
{
    TempHome home;
    ScriptedInteraction interaction;
    AppController::initialize();
    const auto keychain = std::make_shared<QVTFMemoryKeychainBackend>();
    const auto previous = qvtfSetKeychainBackend(keychain);
    AppController *controller = AppController::sharedAppController();
    ASSERT_TRUE(controller->openFile(makeDocumentPackage(home.path(QStringLiteral("Bank.mirvo")))));
    AccountsDocument *document = controller->activeDocument();
    ASSERT_TRUE(document);
    mirvo::Error error;
    QVTCurrency *usd = dollarsOf(document);
    QVTPrimaryAccount *checking = document->accountsPackage()->insertNewPrimaryAccount(QStringLiteral("Checking"), 0, usd, &error);
    QVTPrimaryAccount *savings = document->accountsPackage()->insertNewPrimaryAccount(QStringLiteral("Savings"), 1, usd, &error);
    ASSERT_TRUE(checking && savings);
    ASSERT_TRUE(setUpOnlineBanking(checking));
    ASSERT_TRUE(document->saveDocument(&error));
    QVTMainAccountsWindowController *main = document->mainAccountsWindowController();
    // The accounts were inserted directly into the package, so the list is reloaded before any of
    // them is selected.
    main->reloadSourceList();
    auto *window = qobject_cast<QMainWindow *>(main->window());
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    // The menu command acts on the selected account, so each selection is followed by a new lookup
    // that validates the item against it.
    main->selectPrimaryAccount(savings);
    QAction *turnOff = menuItem(window, QStringLiteral("Online"), QStringLiteral("Turn Off Online Banking"));
    ASSERT_TRUE(turnOff);
    EXPECT_EQ(turnOff->objectName(), QStringLiteral("disableOnlineBankingMenuItem"));
    EXPECT_FALSE(turnOff->isEnabled()) << "Savings is not set up";
    main->selectPrimaryAccount(checking);
    turnOff = menuItem(window, QStringLiteral("Online"), QStringLiteral("Turn Off Online Banking"));
    EXPECT_TRUE(turnOff->isEnabled());
    turnOff->trigger();
    // Having no settings record is what being switched off means here. It is checked without a
    // wait, so the record must be gone by the time trigger() returns.
    EXPECT_EQ(OFXSettings::recordForAccount(checking), nullptr);
    turnOff = menuItem(window, QStringLiteral("Online"), QStringLiteral("Turn Off Online Banking"));
    EXPECT_FALSE(turnOff->isEnabled()) << "nothing left to turn off";

    // The account's context menu, on a second set-up.
    ASSERT_TRUE(setUpOnlineBanking(checking));
    auto *list = window->findChild<QTreeView *>();
    ASSERT_TRUE(list);
    // Finds the first row with exactly this name at any depth and asks for its menu through the
    // signal a right-click would cause. Scrolling comes first because visualRect is empty for a
    // row that is not showing. Returns null if there is no such row or no pop-up appears in time.
    auto contextMenuOf = [&](const QString &name) -> QMenu * {
        const QModelIndexList rows =
            list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchRecursive | Qt::MatchExactly);
        if (rows.isEmpty())
            return nullptr;
        list->scrollTo(rows.first());
        emit list->customContextMenuRequested(list->visualRect(rows.first()).center());
        QMenu *menu = nullptr;
        waitFor([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr; });
        return menu;
    };
    // Checking is still the selected account and is set up again, so a greyed item here shows that
    // the menu goes by the row clicked and not by the selection.
    QMenu *menu = contextMenuOf(QStringLiteral("Savings"));
    ASSERT_TRUE(menu);
    auto *item = menu->findChild<QAction *>(QStringLiteral("disableOnlineBankingMenuItem"));
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->isEnabled());
    EXPECT_TRUE(menu->findChild<QAction *>(QStringLiteral("setupOnlineBankingMenuItem"))->isEnabled());
    // Closed before the next request, or the search for an active pop-up could return this menu
    // again.
    menu->close();
    menu = contextMenuOf(QStringLiteral("Checking"));
    ASSERT_TRUE(menu);
    item = menu->findChild<QAction *>(QStringLiteral("disableOnlineBankingMenuItem"));
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->isEnabled());
    saveScreenshot(menu, QStringLiteral("source-list-online-banking-menu"));
    item->trigger();
    EXPECT_EQ(OFXSettings::recordForAccount(checking), nullptr);
    menu->close();
    document->close();
    qvtfSetKeychainBackend(previous);
}

// Research sites are added on the page; the pop-up offers them, and the
// chosen one is the current research address. A site without an http or
// https address is refused in one sentence.
TEST(OnlinePreferencesTest, ResearchSitesAreListedAndOneIsChosen)
{
    TempHome home;
    AppController::initialize();
    Preferences *preferences = showOnlinePage();
    auto *pane = child<QVTOnlinePreferencesPane>(preferences, "onlinePreferencesPane");
    auto *table = child<QTableWidget>(pane, "researchSitesTable");
    auto *add = child<QPushButton>(pane, "addResearchSiteButton");
    auto *choice = child<QComboBox>(pane, "researchSiteChoice");
    ASSERT_TRUE(table && add && choice);
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_EQ(choice->count(), 1) << "None only";

    // Add appends a row, so the new one is the last: row 0 for the first site, row 1 for the
    // second. The cells are filled name first, so the name is already there when the address is
    // entered.
    const auto addSite = [&](const QString &name, const QString &address) {
        QTest::mouseClick(add, Qt::LeftButton);
        const int row = table->rowCount() - 1;
        table->item(row, 0)->setText(name);
        table->item(row, 1)->setText(address);
    };
    addSite(QStringLiteral("Market Notes"), QStringLiteral("https://notes.example/research"));
    addSite(QStringLiteral("Old Site"), QStringLiteral("gopher://old.example"));
    EXPECT_TRUE(pane->message().contains(QStringLiteral("not an http or https address"))) << pane->message().toStdString();
    EXPECT_EQ(QVTSecurityResearchSites::onlineResources().size(), 1);
    // The refused site gets no entry: None at index 0 and Market Notes at index 1 make two.
    ASSERT_EQ(choice->count(), 2);
    EXPECT_EQ(choice->itemText(1), QStringLiteral("Market Notes"));
    EXPECT_TRUE(QVTSecurityResearchSites::currentOnlineResourceAddress().isEmpty()) << "none chosen yet";
    choice->setCurrentIndex(1);
    // Setting the index from code does not emit activated, which Qt sends only for a user's
    // choice, so the test emits it itself.
    emit choice->activated(1);
    EXPECT_EQ(QVTSecurityResearchSites::currentOnlineResourceAddress(), QStringLiteral("https://notes.example/research"));
    preferences->hide();
}
