/*
 * Drives a document's currencies window, and the new currency and new account sheets around it,
 * with real mouse and key events, then checks what the accounts package holds afterwards. The
 * fixture opens and saves a document with three currencies; a test opens the window through the
 * document's action, finds it as the active modal widget and works its buttons. Results are read
 * from the table models, the package, the sync trackers and the scripted interaction that collects
 * beeps and errors. Closing matters in these tests, because the document counts its currencies
 * again at that moment. Windows are ended before a test finishes, so that the next lookup of the
 * active modal widget finds the right one.
 */
#include "CannedHttpServer.h"
#include "DocumentTestSupport.h"

#include "QVTCurrenciesTableModel.h"
#include "QVTCurrenciesWindowController.h"
#include "securities/QVTCurrencyExchangeRateUpdater.h"
#include "QVTCurrencyInfoTableModel.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTNewCurrencyWindowController.h"
#include "NewItemController.h"

#include "calculations/QVTCalculationFeaturePackage.h"
#include "notifications/NotificationCenter.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"
#include "primary/SyncedEntityTracker.h"
#include "reports/QVTReportsFeaturePackage.h"
#include "runloop/OperationQueue.h"
#include "securities/QVTCurrencyExchangeRate.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>

using namespace mirvo;

namespace {

// A document opened as the application opens it, with US dollars, euros
// and pounds, its main window shown and the currency commands installed.
class CurrenciesWindowFixture : public ::testing::Test
{
protected:
    // A fatal failure in here makes googletest skip the test body, which is why the tests use the
    // document and the three currencies without checking them for null.
    void SetUp() override
    {
        // Must come before a test performs showCurrenciesWindow:, since this is what connects the
        // action to the window. TearDown clears the handlers again.
        QVTCurrenciesWindowController::installInDocuments();
        document = openDocument(QStringLiteral("Currencies.mirvo"));
        ASSERT_TRUE(document);
        package = document->accountsPackage();
        Error error;
        // The three inserts share one error and are checked together below, so the message printed
        // on failure is whatever that error holds after the last of them.
        usd = package->insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"), &error);
        eur = package->insertNewCurrency(QStringLiteral("EUR"), QStringLiteral("Euro"), QStringLiteral("€"), &error);
        gbp = package->insertNewCurrency(QStringLiteral("GBP"), QStringLiteral("British Pound"), QStringLiteral("£"), &error);
        ASSERT_TRUE(usd && eur && gbp) << error.localizedDescription().toStdString();
        // Tests start from a document whose three currencies are already stored, so a save within
        // a test follows from that test's own changes.
        ASSERT_TRUE(document->saveDocument(&error));
    }

    // Runs before the fixture's members are destroyed. Calculations are finished first and the
    // events they may have posted are delivered next, while the temporary home still exists; the
    // handlers go last, because they are static and would otherwise carry over into the next test.
    void TearDown() override
    {
        QVTCalculationFeaturePackage::operationQueue().waitUntilAllOperationsAreFinished();
        QCoreApplication::processEvents();
        AccountsDocument::setShowCurrenciesWindowHandler({});
        NewAccountController::setEditCurrenciesHandler({});
    }

    // Makes a document package in the temporary home and opens it through the shared controller.
    // It reports with EXPECT and returns null on failure, as ASSERT cannot be used in a function
    // that returns a value; callers assert the result themselves.
    AccountsDocument *openDocument(const QString &name)
    {
        const QString path = makeDocumentPackage(home.path(name));
        Error error;
        AccountsDocument *opened =
            CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(path, true, &error);
        EXPECT_TRUE(opened) << error.localizedDescription().toStdString();
        if (!opened)
            return nullptr;
        // The main window has to be on screen because the sheets are parented to the document's
        // window and are clicked with real events. The fixed size keeps the layout the same from
        // run to run.
        QWidget *window = opened->mainAccountsWindowController()->window();
        window->resize(900, 600);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return opened;
    }

    // The action returns no window, so it is picked up as the active modal widget. This works
    // because the action comes back with the window still open instead of running it to its end.
    // If another modal widget is on top, the cast gives null and the failure is recorded here.
    QVTCurrenciesWindowController *showWindow()
    {
        document->performAction(QStringLiteral("showCurrenciesWindow:"), nullptr);
        auto *window = qobject_cast<QVTCurrenciesWindowController *>(QApplication::activeModalWidget());
        EXPECT_TRUE(window);
        if (window)
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return window;
    }

    // Selects by a click, as a user would, so the window's own selection handling runs. The ASSERT
    // leaves this helper alone, not the calling test, which goes on with the former selection.
    static void selectCode(QVTCurrenciesWindowController *window, const QString &code)
    {
        // The row comes from the currencies model and is used unchanged on the table's model, so
        // both must have the same row order.
        const int row = window->currenciesModel()->rowOfCurrency(
            window->accountsPackage()->currencyForCurrencyCode(code));
        ASSERT_GE(row, 0) << code.toStdString();
        QTableView *table = window->currenciesTable();
        // visualRect answers in viewport coordinates, which is why the click goes to the viewport
        // and not to the table. Nothing scrolls here, so the row must already be in view; the
        // tests have three rows at most when they call this.
        const QRect cell = table->visualRect(table->model()->index(row, QVTCurrenciesTableModel::CodeColumn));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // Keeps the model's row order, so an index found in the returned list can be used as a row
    // number.
    static QStringList codesIn(const QAbstractItemModel *model, int column)
    {
        QStringList codes;
        for (int row = 0; row < model->rowCount(); ++row)
            codes.append(model->index(row, column).data().toString());
        return codes;
    }

    // Counts what the document's context returns for a predicate. Tests pass a broad one first and
    // then one narrowed by action and uniqueID, to show that the single match is the expected one.
    int trackers(const QString &predicate) const
    {
        Error error;
        const FetchRequest request(QStringLiteral("SyncedEntityTracker"), Predicate::parse(predicate));
        return int(package->managedObjectContext()->executeFetchRequest(request, &error).size());
    }

    // Inserts without saving; a test that needs the account stored saves the document afterwards.
    QVTPrimaryAccount *account(const QString &name, QVTCurrency *currency)
    {
        Error error;
        QVTPrimaryAccount *made = package->insertNewPrimaryAccount(name, 0, currency, &error);
        EXPECT_TRUE(made) << error.localizedDescription().toStdString();
        return made;
    }

    // Declared first and so destroyed last: the files of the document stay in place while the
    // other members go.
    TempHome home;
    // Collects beeps and presented errors, so that tests can count them.
    ScriptedInteraction interaction;
    // Plain pointers that the fixture never deletes. The currencies are null until SetUp inserts
    // them, and one that a test deletes must not be used afterwards.
    AccountsDocument *document = nullptr;
    QVTAccountsPackage *package = nullptr;
    QVTCurrency *usd = nullptr;
    QVTCurrency *eur = nullptr;
    QVTCurrency *gbp = nullptr;
};

} // namespace

// Follows one window from opening to closing and opening again: the rates in its rows, its place
// over the document, and the document's count before and after.
TEST_F(CurrenciesWindowFixture, ListsTheCurrenciesWithTheirRatesAndClosingRecountsThem)
{
    // The display currency is the locale's; a stored rate shows exactly.
    QVTCurrencyExchangeRate::insertNewCurrencyExchangeRateFrom(QStringLiteral("USD"), QStringLiteral("EUR"),
                                                               Decimal::fromString(QStringLiteral("0.8")),
                                                               package->managedObjectContext());
    package->setDisplayCurrency(usd);
    ASSERT_TRUE(document->validateAction(QStringLiteral("showCurrenciesWindow:"), false));
    // Still false with three currencies in the package: inserting them directly does not update
    // the document's answer. The same question is asked again after Close, where it must be true.
    EXPECT_FALSE(document->hasMultipleCurrencies());

    QVTCurrenciesWindowController *window = showWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowModality(), Qt::WindowModal);
    EXPECT_EQ(window->parentWidget(), document->windowForSheet());
    const QVTCurrenciesTableModel *model = window->currenciesModel();
    ASSERT_EQ(model->rowCount(), 3);
    const int euroRow = model->rowOfCurrency(eur);
    const int dollarRow = model->rowOfCurrency(usd);
    EXPECT_EQ(model->index(euroRow, QVTCurrenciesTableModel::NameColumn).data().toString(), QStringLiteral("Euro"));
    EXPECT_EQ(model->index(euroRow, QVTCurrenciesTableModel::SymbolColumn).data().toString(), QStringLiteral("€"));
    // The stored rate runs from dollars to euros, so the euro row has to turn it round: 1 / 0.8 =
    // 1.25. The dollar is the display currency and shows 1, and the pound has no stored rate, so
    // its cell stays empty.
    const QString euroRate = model->index(euroRow, QVTCurrenciesTableModel::BaseExchangeRateColumn).data().toString();
    const QString dollarRate = model->index(dollarRow, QVTCurrenciesTableModel::BaseExchangeRateColumn).data().toString();
    EXPECT_EQ(euroRate, QStringLiteral("1.25")) << "one over the stored inverse, exactly";
    EXPECT_EQ(dollarRate, QStringLiteral("1"));
    EXPECT_TRUE(model->index(model->rowOfCurrency(gbp), QVTCurrenciesTableModel::BaseExchangeRateColumn)
                    .data().toString().isEmpty()) << "no rate";
    saveScreenshot(window, QStringLiteral("currencies-window"));

    // A click on Close and not a call to endSheet, so the button's connection is tested as well as
    // the recount.
    QTest::mouseClick(window->button("closeButton"), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(document->hasMultipleCurrencies());
    // One window per document, shown again.
    EXPECT_EQ(showWindow(), window);
    window->endSheet(0);
}

// Escape closes the window wherever its focus is, as Close does: the
// document recounts its currencies.
TEST_F(CurrenciesWindowFixture, EscapeClosesTheWindowAsCloseDoes)
{
    QVTCurrenciesWindowController *window = showWindow();
    ASSERT_TRUE(window);
    // A widget reports keyboard focus only while its window is active, so activation is awaited
    // before the focus is set and checked.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    window->currenciesTable()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([window] { return window->currenciesTable()->hasFocus(); }));
    // Sent to the table and not to the window, since the table sees the key first and must not
    // keep it.
    QTest::keyClick(window->currenciesTable(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(document->hasMultipleCurrencies());
}

// Gives each of the three currencies two different kinds of use, then tries to delete them in turn
// and compares the alert's wording.
TEST_F(CurrenciesWindowFixture, ACurrencyInUseStaysWithTheAlertNamingItsUses)
{
    Error error;
    ASSERT_TRUE(account(QStringLiteral("Checking"), usd)->insertNewTransaction(QDateTime::currentDateTimeUtc()));
    QVTLineItem *line = account(QStringLiteral("Savings"), usd)->insertNewTransaction(QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(line);
    // The Savings account stays in dollars while its transaction moves to euros. That makes the
    // euro used by a transaction but by no account, so its alert must not name accounts. The
    // dollar keeps its transaction through Checking.
    line->transaction()->setCurrency(eur);
    account(QStringLiteral("Pounds"), gbp);
    ASSERT_TRUE(package->insertNewSecurity(QStringLiteral("Acme"), QStringLiteral("ACME"), gbp, &error));
    QVTReportsFeaturePackage *reports = QVTAccountsPackageReports::reportsFeaturePackage(*package);
    ASSERT_TRUE(reports);
    ASSERT_TRUE(reports->insertNewReportName(QStringLiteral("Holiday"), 0, eur));
    ASSERT_TRUE(document->saveDocument(&error));

    struct Case
    {
        const char *code;
        const char *uses;
    };
    // EUR has the Savings transaction and the Holiday report, USD the two accounts and the
    // Checking transaction, GBP the Pounds account and the Acme security.
    const Case cases[] = {{"EUR", "transactions and reports"},
                          {"USD", "accounts and transactions"},
                          {"GBP", "accounts and securities"}};
    QVTCurrenciesWindowController *window = showWindow();
    ASSERT_TRUE(window);
    for (const Case &c : cases) {
        selectCode(window, QString::fromLatin1(c.code));
        QTest::mouseClick(window->button("deleteButton"), Qt::LeftButton);
        // Available straight after the click, because the alert is shown without blocking the
        // caller.
        QMessageBox *alert = window->inUseAlert();
        ASSERT_TRUE(alert) << c.code;
        EXPECT_TRUE(alert->isVisible());
        EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
        EXPECT_EQ(alert->text(), QStringLiteral("Cannot Delete Currency"));
        EXPECT_EQ(alert->informativeText(),
                  QStringLiteral("The selected currency is in use by: %1. It cannot be deleted.").arg(QLatin1String(c.uses)));
        EXPECT_EQ(alert->buttons().size(), 1);
        QTest::mouseClick(alert->button(QMessageBox::Ok), Qt::LeftButton);
        // The window lets go of its alert some time after OK, so events are run until it has.
        // Without the wait, the next round could read the alert of the previous currency.
        EXPECT_TRUE(waitFor([&] { return !window->inUseAlert(); })) << c.code;
        EXPECT_TRUE(package->currencyForCurrencyCode(QString::fromLatin1(c.code))) << c.code;
    }
    EXPECT_EQ(window->currenciesModel()->rowCount(), 3);
    // Refused deletions leave nothing for device sync.
    EXPECT_EQ(trackers(QStringLiteral("type == 4")), 0);
    window->endSheet(0);
}

TEST_F(CurrenciesWindowFixture, AnUnusedCurrencyIsDeletedWithOneTracker)
{
    QVTCurrenciesWindowController *window = showWindow();
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->button("deleteButton")->isEnabled());
    // Called directly, since a click on the disabled button would never reach the method. With no
    // selection it beeps and deletes nothing.
    window->deleteCurrency();
    EXPECT_EQ(interaction.beeps, 1) << "nothing selected";

    // Read before the deletion, as the currency object may not be asked afterwards.
    const QString id = gbp->uniqueID();
    selectCode(window, QStringLiteral("GBP"));
    ASSERT_TRUE(window->button("deleteButton")->isEnabled());
    QTest::mouseClick(window->button("deleteButton"), Qt::LeftButton);
    EXPECT_FALSE(window->inUseAlert());
    EXPECT_TRUE(interaction.errors.empty());
    EXPECT_EQ(codesIn(window->currenciesModel(), QVTCurrenciesTableModel::CodeColumn).size(), 2);
    EXPECT_FALSE(codesIn(window->currenciesModel(), QVTCurrenciesTableModel::CodeColumn).contains(QStringLiteral("GBP")));
    Error error;
    ASSERT_TRUE(document->saveDocument(&error));
    EXPECT_FALSE(package->currencyForCurrencyCode(QStringLiteral("GBP")));
    // Exactly one in all, and the next line finds one with the pound's id, so together they rule
    // out a second tracker for the same deletion.
    EXPECT_EQ(trackers(QStringLiteral("type == 4")), 1);
    EXPECT_EQ(trackers(QStringLiteral("type == 4 AND action == 0 AND uniqueID == '%1'").arg(id)), 1);

    // Each close has the document count again: two left, then one.
    window->endSheet(0);
    EXPECT_TRUE(document->hasMultipleCurrencies());
    ASSERT_EQ(showWindow(), window);
    selectCode(window, QStringLiteral("EUR"));
    QTest::mouseClick(window->button("deleteButton"), Qt::LeftButton);
    ASSERT_EQ(window->currenciesModel()->rowCount(), 1);
    window->endSheet(0);
    // The dollar alone is left, so the recount on closing turns the answer back to false.
    EXPECT_FALSE(document->hasMultipleCurrencies());
    // The pound's tracker and now the euro's. The test itself makes no save between the second
    // deletion and this count.
    EXPECT_EQ(trackers(QStringLiteral("type == 4")), 2);
}

TEST_F(CurrenciesWindowFixture, TheDownloadButtonAsksTheDocumentAndDownloadedRatesShow)
{
    // The quote service on 127.0.0.1 records which pairs are asked for.
    mirvo::testing::CannedHttpServer server([](const QByteArray &) {
        // The same line answers every request, whatever pair was asked for; the test looks at the
        // requests and not at the rates.
        return mirvo::testing::CannedHttpServer::csv("\"USDEUR=X\",0.5,\"5/14/2012\"");
    });
    QVTCurrencyExchangeRateUpdater *updater = document->currencyExchangeRateUpdater();
    // Has to happen before the click, so that the downloads go to the local server.
    updater->setServiceAddresses(QVTQuoteServiceAddresses{server.url(QString()).toString(), QString()});
    QVTCurrenciesWindowController *window = showWindow();
    ASSERT_TRUE(window);
    QTest::mouseClick(window->button("downloadButton"), Qt::LeftButton);
    // Three currencies give 3 × 2 = 6 ordered pairs. Waiting for the downloads in flight to reach
    // zero as well keeps a late rate from resetting the model once the spy below is counting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 6 && updater->downloadsInFlight() == 0; }, 10000));
    QList<QPair<QString, QString>> requests;
    for (const QByteArray &request : server.requests()) {
        // The value starts with the two codes side by side, so one beginning USDEUR is split into
        // USD and EUR.
        const QString pair = mirvo::testing::CannedHttpServer::queryValues(request, QStringLiteral("s")).value(0);
        requests.append({pair.left(3), pair.mid(3, 3)});
    }
    // Requests may arrive in any order, so they are sorted to match the alphabetical list below.
    std::sort(requests.begin(), requests.end());
    const QList<QPair<QString, QString>> pairs = {
        {QStringLiteral("EUR"), QStringLiteral("GBP")}, {QStringLiteral("EUR"), QStringLiteral("USD")},
        {QStringLiteral("GBP"), QStringLiteral("EUR")}, {QStringLiteral("GBP"), QStringLiteral("USD")},
        {QStringLiteral("USD"), QStringLiteral("EUR")}, {QStringLiteral("USD"), QStringLiteral("GBP")}};
    EXPECT_EQ(requests, pairs);

    // Every stored rate of this document's updater arranges the list again;
    // another updater's do not.
    QSignalSpy resets(window->currenciesModel(), &QAbstractItemModel::modelReset);
    const QString name = QStringLiteral("QVTCurrencyExchangeRateUpdaterDidDownloadExchangeRateNotification");
    // Posted by hand with the updater as sender, which needs no further download. Two posts from
    // this updater give two resets, and the post from the other one adds none. The count is read
    // at once, so the model must reset during the post.
    NotificationCenter::defaultCenter().postNotificationName(name, updater);
    NotificationCenter::defaultCenter().postNotificationName(name, updater);
    QVTCurrencyExchangeRateUpdater other;
    NotificationCenter::defaultCenter().postNotificationName(name, &other);
    EXPECT_EQ(resets.count(), 2);
    window->endSheet(0);
}

TEST_F(CurrenciesWindowFixture, TheNewCurrencySheetOffersWhatIsMissingAndInsertsTheChoice)
{
    QVTCurrenciesWindowController *window = showWindow();
    ASSERT_TRUE(window);
    QTest::mouseClick(window->button("addButton"), Qt::LeftButton);
    // The sheet is now the top modal widget, above the currencies window that is its parent.
    auto *sheet = qobject_cast<QVTNewCurrencyWindowController *>(QApplication::activeModalWidget());
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->parentWidget(), window);
    const QStringList offered = codesIn(sheet->currenciesTable()->model(), QVTCurrencyInfoTableModel::CodeColumn);
    EXPECT_FALSE(offered.contains(QStringLiteral("USD")) || offered.contains(QStringLiteral("EUR"))
                 || offered.contains(QStringLiteral("GBP")));
    // The rest of the test chooses the yen, so it stops here if the yen is not offered.
    ASSERT_TRUE(offered.contains(QStringLiteral("JPY")));
    EXPECT_FALSE(sheet->okButton()->isEnabled()) << "nothing chosen";

    // Cancel makes nothing.
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(window->currenciesModel()->rowCount(), 3);

    QTest::mouseClick(window->button("addButton"), Qt::LeftButton);
    // The same sheet object comes back, so the pointer from the first opening is still the one to
    // use.
    ASSERT_EQ(QApplication::activeModalWidget(), sheet);
    QTableView *table = sheet->currenciesTable();
    // This row was found in the list read before Cancel. It still holds, because cancelling
    // inserted nothing and the same currencies are missing.
    const int yen = int(offered.indexOf(QStringLiteral("JPY")));
    // A row outside the visible part has a rectangle outside the viewport, and the click would
    // miss it.
    table->scrollTo(table->model()->index(yen, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(table->model()->index(yen, QVTCurrencyInfoTableModel::NameColumn)).center());
    ASSERT_TRUE(sheet->selectedCurrencyInfo());
    EXPECT_EQ(sheet->selectedCurrencyInfo()->code, QStringLiteral("JPY"));
    ASSERT_TRUE(sheet->okButton()->isEnabled());
    // Copied before OK is clicked, as the yen is no longer among the sheet's currencies after the
    // insertion.
    const QVTCurrencyInfo chosen = *sheet->selectedCurrencyInfo();
    saveScreenshot(sheet, QStringLiteral("new-currency-sheet"));
    QTest::mouseClick(sheet->okButton(), Qt::LeftButton);

    QVTCurrency *made = package->currencyForCurrencyCode(QStringLiteral("JPY"));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name(), chosen.name);
    EXPECT_EQ(made->symbol(), chosen.symbol);
    EXPECT_FALSE(made->name().isEmpty() || made->symbol().isEmpty());
    EXPECT_EQ(window->currenciesModel()->rowCount(), 4);
    // The window selects the currency just made, and does so as its only selected row.
    const QModelIndexList selected = window->currenciesTable()->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(window->currenciesModel()->currencyAtRow(selected.first().row()), made);
    // A lambda called on the spot: true if the yen is still in the sheet's list, which must have
    // been renewed by the insertion.
    EXPECT_FALSE([&] {
        for (const QVTCurrencyInfo &info : sheet->currencies())
            if (info.code == QLatin1String("JPY"))
                return true;
        return false;
    }()) << "offered no more";
    window->endSheet(0);
}

// Runs the new currency sheet for two open documents in turn, to show that neither the list
// offered nor the insertion crosses from one to the other.
TEST_F(CurrenciesWindowFixture, TwoDocumentsEachOfferWhatTheyLackAndInsertIntoTheirOwn)
{
    AccountsDocument *other = openDocument(QStringLiteral("Other.mirvo"));
    ASSERT_TRUE(other);
    Error error;
    QVTAccountsPackage *otherPackage = other->accountsPackage();
    ASSERT_TRUE(otherPackage->insertNewCurrency(QStringLiteral("CHF"), QStringLiteral("Swiss Franc"), QStringLiteral("CHF"),
                                                &error));

    struct Run
    {
        AccountsDocument *document;
        const char *lacks;
        const char *has;
        const char *choose;
    };
    // The first document has the fixture's currencies, so it lacks CHF and has EUR; the second was
    // given CHF and lacks EUR. They choose different codes, CAD and AUD, so that an insertion into
    // the wrong package would show.
    const Run runs[] = {{document, "CHF", "EUR", "CAD"}, {other, "EUR", "CHF", "AUD"}};
    for (const Run &run : runs) {
        QVTCurrency *told = nullptr;
        bool created = false;
        // Returns with the sheet open; the result arrives through the callback during the click on
        // OK. The callback writes to this round's local variables, so the sheet has to be finished
        // within the round.
        QVTNewCurrencyWindowController *sheet = QVTNewCurrencyWindowController::runNewCurrencyWindowWithAccountsPackage(
            run.document->accountsPackage(),
            [&](QVTNewCurrencyWindowController *, bool made, QVTCurrency *currency) {
                created = made;
                told = currency;
            },
            run.document->windowForSheet());
        ASSERT_EQ(QApplication::activeModalWidget(), sheet);
        const QStringList offered = codesIn(sheet->currenciesTable()->model(), QVTCurrencyInfoTableModel::CodeColumn);
        EXPECT_TRUE(offered.contains(QLatin1String(run.lacks))) << run.lacks;
        EXPECT_FALSE(offered.contains(QLatin1String(run.has))) << run.has;
        const int row = int(offered.indexOf(QLatin1String(run.choose)));
        ASSERT_GE(row, 0);
        // Selecting by row needs no scrolling, unlike a click at a position.
        sheet->currenciesTable()->selectRow(row);
        QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
        ASSERT_TRUE(created);
        ASSERT_TRUE(told);
        EXPECT_EQ(told->code(), QLatin1String(run.choose));
        EXPECT_EQ(told->accountsPackage(), run.document->accountsPackage());
    }
    // CAD must be in the first package alone and AUD in the second alone.
    EXPECT_FALSE(otherPackage->currencyForCurrencyCode(QStringLiteral("CAD")));
    EXPECT_FALSE(package->currencyForCurrencyCode(QStringLiteral("AUD")));
    EXPECT_TRUE(package->currencyForCurrencyCode(QStringLiteral("CAD")));
    EXPECT_TRUE(otherPackage->currencyForCurrencyCode(QStringLiteral("AUD")));
}

TEST_F(CurrenciesWindowFixture, TheNewAccountSheetEditsCurrenciesInAWindowOfItsOwn)
{
    auto *sheet = new NewAccountController(document->sharedAccountsPackage(), document->windowForSheet());
    sheet->runAsSheetOnWindow(document->windowForSheet(), nullptr);
    auto *button = sheet->findChild<QPushButton *>(QStringLiteral("editCurrenciesButton"));
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isEnabled());
    // Taken before the editing starts, so the comparison at the end does not depend on how many
    // entries the pop-up has besides the currencies.
    const int before = sheet->currencyPopUp()->count();

    QTest::mouseClick(button, Qt::LeftButton);
    auto *window = qobject_cast<QVTCurrenciesWindowController *>(QApplication::activeModalWidget());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->parentWidget(), sheet);
    // Performed while the sheet's own currencies window is open: the document must bring up a
    // different one. It is ended first, which leaves the sheet's window on top again.
    document->performAction(QStringLiteral("showCurrenciesWindow:"), nullptr);
    auto *documentWindow = qobject_cast<QVTCurrenciesWindowController *>(QApplication::activeModalWidget());
    EXPECT_NE(documentWindow, window) << "the document keeps its own";
    if (documentWindow)
        documentWindow->endSheet(0);

    Error error;
    ASSERT_TRUE(package->insertNewCurrency(QStringLiteral("SEK"), QStringLiteral("Swedish Krona"), QStringLiteral("kr"), &error));
    // The currency was inserted behind the window's back, so closing the window is what makes the
    // sheet fill its pop-up again, now with one more entry.
    window->endSheet(0);
    EXPECT_EQ(sheet->currencyPopUp()->count(), before + 1);

    // A fresh window each time.
    QPointer<QVTCurrenciesWindowController> first(window);
    QTest::mouseClick(button, Qt::LeftButton);
    auto *second = qobject_cast<QVTCurrenciesWindowController *>(QApplication::activeModalWidget());
    ASSERT_TRUE(second);
    // A QPointer turns null when its object is destroyed. Comparing the two addresses would prove
    // nothing, as a new window may be placed where the old one was.
    EXPECT_TRUE(first.isNull());
    second->endSheet(0);
    sheet->endSheet(0);
}

TEST_F(CurrenciesWindowFixture, AFailedInsertIsShownAndReportedAsNoCurrency)
{
    // A currency of another code already holds the name the sheet would give the yen.
    QVTNewCurrencyWindowController *sheet =
        QVTNewCurrencyWindowController::sharedNewCurrencyWindowControllerForAccountsPackage(package);
    // The sheet has not been run yet, so its list is filled by hand before it is searched.
    sheet->refreshCurrencies();
    // Held as a list of its own: the iterator found below points into it and is still used for the
    // name when XJY is inserted.
    const QList<QVTCurrencyInfo> offered = sheet->currencies();
    const auto yen = std::find_if(offered.begin(), offered.end(),
                                  [](const QVTCurrencyInfo &info) { return info.code == QLatin1String("JPY"); });
    ASSERT_NE(yen, offered.end());
    Error error;
    // The clash is in the name and not in the code, so the yen is still missing from the package
    // and still offered, and the failure comes only when OK tries to insert it.
    ASSERT_TRUE(package->insertNewCurrency(QStringLiteral("XJY"), yen->name, QStringLiteral("y"), &error));

    int calls = 0;
    // Starts as true, so the check below passes only if the callback really ran and reported no
    // currency.
    bool created = true;
    QVTNewCurrencyWindowController::runNewCurrencyWindowWithAccountsPackage(
        package,
        [&](QVTNewCurrencyWindowController *, bool made, QVTCurrency *currency) {
            ++calls;
            // Either a true flag or a currency that is not null counts as created, so both must be
            // negative.
            created = made || currency;
        },
        document->windowForSheet());
    const QStringList codes = codesIn(sheet->currenciesTable()->model(), QVTCurrencyInfoTableModel::CodeColumn);
    sheet->currenciesTable()->selectRow(int(codes.indexOf(QStringLiteral("JPY"))));
    QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
    // The failure is reported to the caller once and shown to the user once, and no yen stays
    // behind in the package.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(created);
    ASSERT_EQ(interaction.errors.size(), 1u);
    EXPECT_FALSE(interaction.errors.front().localizedDescription().isEmpty());
    EXPECT_FALSE(package->currencyForCurrencyCode(QStringLiteral("JPY")));
}
