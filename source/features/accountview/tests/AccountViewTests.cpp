/*
 * Drives the account view against a real document in a temporary home, first as a bare view and
 * later inside the main accounts window. The fixture installs a factory, so the views build
 * recording aspects that write to one shared log; a test acts on the view, the window or the model
 * and then reads the log, the model or a written PDF. Model changes reach an open view once the
 * context processes its pending changes, and a search once its delay has run or the view is told
 * to update. The factory is set before a document opens and taken back after the documents close,
 * because it refers to the running test. Print settings are tested on their own, without a
 * document.
 */
#include "DocumentTestSupport.h"

#include "QVTAccountAspectViewController.h"
#include "QVTAccountViewController.h"
#include "QVTLoanDetails.h"
#include "QVTLoanFeaturePackage.h"
#include "QVTLoanSetupWindowController.h"
#include "QVTAccountViewControllerStateData.h"
#include "QVTChildAccountWindowController.h"
#include "QVTContentViewControllers.h"
#include "QVTPrintedTransactionList.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTMainSourceListModel.h"
#include "QVTMainWindowSettings.h"
#include "QVTPrintOperation.h"
#include "QVTResponderFeatureDisplay.h"
#include "QVTSegmentedControl.h"
#include "QVTRegisterReportPrintOperation.h"
#include "QVTReportMultiPageView.h"

#include <poppler-qt6.h>

#include "archive/KeyedArchiver.h"
#include "base/QVTFAssertionHandler.h"
#include "base/QVTFNumberFormatter.h"
#include "calculations/QVTCalculationFeaturePackage.h"
#include "decimal/Decimal.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTGroupAccount.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSmartAccount.h"
#include "primary/QVTAccountsModel.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTTransaction.h"
#include "runloop/OperationQueue.h"
#include "store/ManagedObjectContext.h"
#include "store/UndoManager.h"
#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPdfWriter>
#include <QTimeZone>
#include <QUrl>

using namespace mirvo;

namespace {

// Noon UTC keeps the calendar day the same in zones up to eleven hours away: 15 March is 01:00 at
// UTC-11 and 23:00 at UTC+11, still 15 March. Midnight would slip to the day before anywhere west
// of Greenwich.
QDateTime dayAt(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(12, 0), QTimeZone::utc());
}

// Collects failed assertions on this thread instead of reporting them.
class AssertionRecorder : public QVTFAssertionHandler
{
public:
    // The handler belongs to the thread, and the destructor sets null instead of an earlier
    // handler. Recorders must therefore not be nested: the end of an inner one would also end the
    // recording of the outer one.
    AssertionRecorder() { setCurrentThreadHandler(this); }
    ~AssertionRecorder() override { setCurrentThreadHandler(nullptr); }
    void handleFailure(const QString &assertion, const QString &) override { failures.append(assertion); }
    QStringList failures;
};

// Runs print jobs into PDF files instead of showing the print panel.
class PrintingInteraction : public ScriptedInteraction
{
public:
    explicit PrintingInteraction(QString folder) : m_folder(std::move(folder)) { }
    void runPrintOperation(QVTPrintOperation &operation, QWidget *) override
    {
        // The number of jobs finished so far names the file, and the list grows only after the
        // run. The first job writes print0.pdf and the second print1.pdf, so no job overwrites an
        // earlier one.
        QPdfWriter writer(QDir(m_folder).filePath(QStringLiteral("print%1.pdf").arg(printed.size())));
        Error error;
        EXPECT_TRUE(operation.runOnDevice(writer, &error));
        // The page count is read after the run. An EXPECT above, not an ASSERT, lets a failed job
        // still be counted, so a test can tell a failed print from one that did not happen.
        printed.append(operation.pageCount());
    }
    QList<int> printed;

private:
    QString m_folder;
};

// What the recording aspects did, shared by every aspect the view makes.
struct AspectLog
{
    // Holds the requests as they were made, including line items the aspect could not select.
    // Compare it with selectedLineItems(), which holds only what was accepted.
    QList<QList<QVTLineItem *>> selectRequests;
    // The line item to edit, and whether it was opened as a new transaction.
    QList<QPair<QVTLineItem *, bool>> editRequests;
    QList<QVariantMap> loadedStates;
    // Counts calls that set the visible line items, whether or not the list changed. It runs over
    // all aspects of a test, so tests compare it with a value taken earlier instead of with a
    // fixed number.
    int refills = 0;
    int made = 0;
    // The answer to commitEditing(), read at the moment of the call. Setting it to false therefore
    // also makes aspects that already exist refuse, as if an edit in them could not be finished.
    bool commits = true;
};

// An aspect that selects what it shows, keeps one key in the shared state
// and answers commits as told.
class RecordingAspect : public QVTAccountAspectViewController
{
public:
    RecordingAspect(quint64 number, AspectLog *log) : m_number(number), m_log(log) { ++log->made; }

    quint64 number() const { return m_number; }
    void setVisibleLineItems(const QList<QVTLineItem *> &lineItems) override
    {
        // The base class must store the list first: selectLineItems() below filters its request
        // against visibleLineItems().
        QVTAccountAspectViewController::setVisibleLineItems(lineItems);
        ++m_log->refills;
    }
    // Replaces the selection with those requested line items that are visible, in the order
    // requested, and returns false when none is left. With only the rent visible, a request for
    // the groceries is logged but leaves the selection empty.
    bool selectLineItems(const QList<QVTLineItem *> &lineItems) override
    {
        m_log->selectRequests.append(lineItems);
        m_selection.clear();
        for (QVTLineItem *lineItem : lineItems)
            if (visibleLineItems().contains(lineItem))
                m_selection.append(lineItem);
        return !m_selection.isEmpty();
    }
    QList<QVTLineItem *> selectedLineItems() const override { return m_selection; }
    QList<QVTLineItem *> operationalLineItems() const override { return m_selection; }
    bool beginEditingLineItem(QVTLineItem *lineItem, bool newTransaction) override
    {
        // No editor opens. The request is only logged and reported as accepted, so tests check
        // what the view asked for and not how an aspect edits.
        m_log->editRequests.append({lineItem, newTransaction});
        return true;
    }
    bool saveState(QVariantMap &state) const override
    {
        // The number tells which aspect wrote the dictionary. After a change from aspect 0 to
        // aspect 3, a loaded value of 0 proves that the state came from the outgoing one.
        state.insert(QStringLiteral("RecordingAspectNumber"), qulonglong(m_number));
        return true;
    }
    void loadState(const QVariantMap &state) override { m_log->loadedStates.append(state); }
    bool commitEditing() override { return m_log->commits; }

protected:
    QWidget *makeView() override
    {
        auto *view = new QLabel(QStringLiteral("aspect %1").arg(m_number));
        // The window test looks the view up by this name to prove that the aspect's widget really
        // sits in the window's view tree.
        view->setObjectName(QStringLiteral("recordingAspect%1").arg(m_number));
        return view;
    }

private:
    quint64 m_number;
    AspectLog *m_log;
    QList<QVTLineItem *> m_selection;
};

// Content that overrides nothing but its view, under a content id when given.
class PlainContent : public QVTAccountsViewControllerBase
{
public:
    explicit PlainContent(QString contentId = QString()) : m_contentId(std::move(contentId)) { }
    // The main window stores a content's state under this id, so the id decides which stored entry
    // a content can replace or remove.
    QString viewControllerContentId() const override { return m_contentId; }

protected:
    QWidget *makeView() override { return new QWidget; }

private:
    QString m_contentId;
};

// Opens a saved document with one account and three transactions, and holds raw pointers into it.
// Those pointers are good until TearDown closes the document, or until a test deletes the object
// behind them.
class AccountViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVTMainWindowSettings::registerArchiveClass();
        // The factory is static and captures this test, so it outlasts any single view. It has to
        // be in place before the document opens, since the document's own window may make aspects
        // too, and TearDown must take it back.
        QVTAccountViewController::setAspectViewControllerFactory(
            [this](quint64 aspect) { return std::make_unique<RecordingAspect>(aspect, &log); });
        document = openDocument(QStringLiteral("Household.mirvo"));
        ASSERT_TRUE(document);
        package = document->accountsPackage();
        Error error;
        usd = package->insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"), &error);
        checking = package->insertNewPrimaryAccount(QStringLiteral("Checking"), 0, usd, &error);
        ASSERT_TRUE(usd && checking) << error.localizedDescription().toStdString();
        // The three amounts give the balance that later tests look for: -900 + 2500 - 84.20 =
        // 1515.80. The dates ascend, so the groceries are the last line item, the one a fresh
        // register selects by default.
        rent = book(checking, dayAt(2024, 3, 1), "-900", QStringLiteral("Rent"));
        salary = book(checking, dayAt(2024, 3, 15), "2500", QStringLiteral("Salary"));
        groceries = book(checking, dayAt(2024, 3, 20), "-84.20", QStringLiteral("Groceries"));
        // Saving here leaves the context without changes, so a later check of hasChanges() speaks
        // only of what the test itself did.
        ASSERT_TRUE(document->saveDocument(&error)) << error.localizedDescription().toStdString();
    }

    void TearDown() override
    {
        // Balance calculations run on a queue of their own. This first wait lets those already
        // under way end while their documents are still open; the later one is for those started
        // by closing.
        QVTCalculationFeaturePackage::operationQueue().waitUntilAllOperationsAreFinished();
        // The documents go with the test: their windows' aspects write to
        // this test's log, and their files live in its home.
        for (AccountsDocument *open : CVLDocumentController::sharedDocumentController().documents())
            open->close();
        QCoreApplication::processEvents();
        // Closing saves, and a save starts background balances again: they
        // end before the next test, and before the process does.
        QVTCalculationFeaturePackage::operationQueue().waitUntilAllOperationsAreFinished();
        QCoreApplication::processEvents();
        // The installed lambda holds a pointer to this fixture, which is about to be destroyed. It
        // goes last because documents and their windows can still make aspects until they are
        // closed.
        QVTAccountViewController::setAspectViewControllerFactory(nullptr);
    }

    // Makes a document package in the test's home and opens it. The error stays in here, so
    // callers must assert the returned pointer before they use it. TearDown finds the document
    // through the shared controller, and a test need not close it.
    AccountsDocument *openDocument(const QString &name)
    {
        Error error;
        const QString path = makeDocumentPackage(home.path(name));
        return CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(path, true, &error);
    }

    // Books one transaction and returns its line item in the given account. Title and amount are
    // set inside one editing bracket. Nothing is saved and pending changes are not processed: a
    // test that expects an open view to follow must do that itself.
    static QVTLineItem *book(QVTPrimaryAccount *account, const QDateTime &date, const char *amount, const QString &payee)
    {
        QVTLineItem *lineItem = account->insertNewTransaction(date);
        QVTTransaction *transaction = lineItem->transaction();
        transaction->beginEditing();
        transaction->setTitle(payee);
        // The amount goes from text straight to a decimal, so -84.20 is exact. Passing it through
        // a double would bring in a binary fraction and could upset comparisons of sums.
        lineItem->setTransactionAmount(Decimal::fromString(QString::fromLatin1(amount)));
        transaction->endEditing();
        return lineItem;
    }

    // Without a document given, the fixture's own is used; a null account is allowed and gives the
    // empty register. The package is set before the account, because setting the account makes the
    // aspect, which is handed the package.
    std::unique_ptr<QVTAccountViewController> makeView(QVTPrimaryAccount *account, AccountsDocument *in = nullptr)
    {
        auto view = std::make_unique<QVTAccountViewController>();
        view->setAccountsPackage((in ? in : document)->sharedAccountsPackage());
        view->setRepresentedObject(account);
        return view;
    }

    // Gives null when there is no aspect or one of another class. The view owns the aspect and
    // replaces it when the account is set or the aspect changes, so call this again after such a
    // step instead of keeping the pointer.
    static RecordingAspect *aspectOf(const QVTAccountViewController &view)
    {
        return dynamic_cast<RecordingAspect *>(view.currentViewController());
    }

    // Outlives the documents, whose windows' aspects write to it until they go.
    AspectLog log;
    TempHome home;
    // Its initializer reads home, and members are built in the order they are declared, so it has
    // to stay below home.
    PrintingInteraction interaction{home.path(QString())};
    AccountsDocument *document = nullptr;
    QVTAccountsPackage *package = nullptr;
    QVTCurrency *usd = nullptr;
    QVTPrimaryAccount *checking = nullptr;
    QVTLineItem *rent = nullptr;
    QVTLineItem *salary = nullptr;
    QVTLineItem *groceries = nullptr;
};

// --- the content-view base -------------------------------------------------------

TEST_F(AccountViewTest, ContentThatOverridesNothingPrintsNothingKeepsNothingAndOpensNoChildWindow)
{
    AssertionRecorder assertions;
    PlainContent content;
    EXPECT_FALSE(content.canPrintContent());
    Error error;
    // Called directly in spite of canPrintContent() being false, to show the contract: no
    // operation comes back and exactly one assertion is reported.
    EXPECT_EQ(content.printOperationWithSettings({}, &error), nullptr);
    EXPECT_EQ(assertions.failures, QStringList{QStringLiteral("This should never be called if canPrintContent returns NO")});
    EXPECT_TRUE(content.saveViewState().isNull());
    EXPECT_TRUE(content.childWindowContentId().isEmpty());
    EXPECT_EQ(content.viewControllerForChildWindow(), nullptr);
    EXPECT_TRUE(content.selectedLineItems().isEmpty());
    EXPECT_EQ(content.primaryAccount(), nullptr);
    // An optional tells a completion that did not run from one that reported false. It is checked
    // right after the call, without running the event loop, so the base must answer before it
    // returns.
    std::optional<bool> committed;
    content.commitEditingWithCompletion([&](QVTAccountsViewControllerBase *controller, bool ok) {
        EXPECT_EQ(controller, &content);
        committed = ok;
    });
    EXPECT_EQ(committed, std::optional<bool>(true));

    // Twice is the same as once: no views, nothing left to take out.
    QPointer<QWidget> view = content.view();
    QPointer<QWidget> bar = content.buttonBarView();
    content.releaseViews();
    EXPECT_TRUE(view.isNull() && bar.isNull());
    EXPECT_FALSE(content.isViewLoaded());
    content.releaseViews();
    EXPECT_FALSE(content.isViewLoaded());

    // In the window: Print stays off, and the document has no selected account.
    auto *main = document->mainAccountsWindowController();
    main->window();
    main->setCurrentViewController(std::make_unique<PlainContent>());
    EXPECT_FALSE(main->validateAction(QStringLiteral("printDocument:"), false));
    // The action is performed although validation refused it, so the window has to check again
    // itself. No PDF is written, and the assertion count below stays at the one caused by the
    // direct call above.
    main->performAction(QStringLiteral("printDocument:"), nullptr);
    EXPECT_TRUE(interaction.printed.isEmpty());
    EXPECT_EQ(document->selectedAccount(), nullptr);
    EXPECT_EQ(assertions.failures.size(), 1) << "the window never asks content that cannot print";
}

TEST_F(AccountViewTest, AnEmptySavedStateRemovesTheStateStoredEarlierUnderTheSameContentId)
{
    auto *main = document->mainAccountsWindowController();
    main->window();
    // This is a reference to the live settings, not a copy, so the check at the end sees what the
    // window removed.
    QVariantMap &stored = qvtMainWindowSettings(package)->accountsViewControllerSettings();
    stored.insert(QStringLiteral("plain"), QByteArray("an earlier visit"));
    main->setCurrentViewController(std::make_unique<PlainContent>(QStringLiteral("plain")));
    // Replacing the content makes the window save the outgoing one. PlainContent gives a null
    // state, and the window must then drop the entry; leaving it would bring back a state from an
    // earlier visit.
    main->setCurrentViewController(std::make_unique<PlainContent>());
    EXPECT_FALSE(stored.contains(QStringLiteral("plain")));
}

// --- the account view ------------------------------------------------------------

TEST_F(AccountViewTest, WithoutAnAccountTheRegisterIsEmptyAndTheViewHasNoIds)
{
    auto view = makeView(nullptr);
    ASSERT_TRUE(view->currentViewController());
    EXPECT_TRUE(view->currentViewController()->visibleLineItems().isEmpty());
    EXPECT_TRUE(view->windowTitleDisplayName().isNull());
    EXPECT_TRUE(view->viewControllerContentId().isNull());
    EXPECT_TRUE(view->childWindowContentId().isNull());
    EXPECT_EQ(view->viewControllerForChildWindow(), nullptr);
    EXPECT_FALSE(view->answersSearch());
    // The view asks for a selection even when there is no account, and the request is an empty
    // list.
    EXPECT_TRUE(log.selectRequests.constLast().isEmpty());
    view->makeNewTransaction();
    EXPECT_EQ(interaction.beeps, 1);
}

TEST_F(AccountViewTest, TheAspectShowsTheAccountsLineItemsAndFollowsItsChanges)
{
    auto view = makeView(checking);
    const int made = log.made;
    RecordingAspect *aspect = aspectOf(*view);
    ASSERT_TRUE(aspect);
    // The register runs by date, oldest first, which is why the later bookings below are expected
    // at its end.
    EXPECT_EQ(aspect->visibleLineItems(), (QList<QVTLineItem *>{rent, salary, groceries}));
    EXPECT_EQ(aspect->primaryAccount(), checking);
    // The aspect represents the whole package and learns its account through primaryAccount(),
    // whereas the view around it represents the account.
    EXPECT_EQ(aspect->representedObject(), package);
    EXPECT_EQ(view->windowTitleDisplayName(), QStringLiteral("Checking"));
    EXPECT_EQ(view->viewControllerContentId(), checking->uniqueID());

    QVTLineItem *coffee = book(checking, dayAt(2024, 3, 21), "-3.50", QStringLiteral("Coffee"));
    package->managedObjectContext()->processPendingChanges();
    EXPECT_EQ(aspect->visibleLineItems().constLast(), coffee);

    // Inside a bracket of edits the register waits for the bracket's end.
    checking->beginEditingLineItems();
    QVTLineItem *tea = book(checking, dayAt(2024, 3, 22), "-2.80", QStringLiteral("Tea"));
    package->managedObjectContext()->processPendingChanges();
    EXPECT_FALSE(aspect->visibleLineItems().contains(tea));
    checking->endEditingLineItems();
    package->managedObjectContext()->processPendingChanges();
    EXPECT_EQ(aspect->visibleLineItems().constLast(), tea);

    package->managedObjectContext()->deleteObject(coffee->transaction());
    package->managedObjectContext()->processPendingChanges();
    // The deleted line item is only compared by address here. It must not be asked for anything
    // once the deletion has been processed.
    EXPECT_FALSE(aspect->visibleLineItems().contains(coffee));
    EXPECT_EQ(log.made, made) << "refills keep the aspect";
}

TEST_F(AccountViewTest, ThreeQuickKeystrokesRefilterOnceHalfASecondAfterTheLast)
{
    auto view = makeView(checking);
    RecordingAspect *aspect = aspectOf(*view);
    const int before = log.refills;
    QElapsedTimer sinceLast;
    // The pauses are shorter than the delay, so each keystroke has to restart it. With a delay of
    // 500 ms, a timer started by the first key alone would fire 260 ms after the last one, since
    // the keys are 120 ms apart, and would fail the check of elapsed time.
    for (const char *typed : {"g", "gr", "gro"}) {
        view->setSearchString(QString::fromLatin1(typed));
        sinceLast.start();
        QTest::qWait(120);
    }
    EXPECT_EQ(log.refills, before) << "no refilter while typing";
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.refills == before + 1; }, 2000));
    // Qt's coarse timers may fire up to 5% early.
    EXPECT_GE(sinceLast.elapsed(), QVTAccountViewController::kSearchDelayMilliseconds * 95 / 100 - 5);
    EXPECT_EQ(aspect->visibleLineItems(), QList<QVTLineItem *>{groceries});
    // Waits for more than another full delay, so that a second refilter left over from the earlier
    // keystrokes would be caught.
    QTest::qWait(QVTAccountViewController::kSearchDelayMilliseconds + 100);
    EXPECT_EQ(log.refills, before + 1);

    view->setSearchString(QString());
    EXPECT_TRUE(QTest::qWaitFor([&] { return aspect->visibleLineItems().size() == 3; }, 2000));
}

TEST_F(AccountViewTest, TypingOnFindsWhatAChangeOfTheBookMadeMatch)
{
    auto view = makeView(checking);
    RecordingAspect *aspect = aspectOf(*view);
    view->setSearchString(QStringLiteral("sal"));
    // Applies the search at once instead of waiting for the delay, which keeps the tests that are
    // not about timing quick and steady.
    view->updateVisisbleLineItmes();
    ASSERT_EQ(aspect->visibleLineItems(), QList<QVTLineItem *>{salary});

    // A payee renamed while the search shows only the salary.
    groceries->transaction()->setTitle(QStringLiteral("Salad Bar"));
    package->managedObjectContext()->processPendingChanges();
    // A longer search could be answered by filtering the previous result, but that holds only
    // while the book is unchanged. The earlier result was the salary alone, and filtering it would
    // miss the renamed groceries, so a change has to lead back to the account's full list.
    view->setSearchString(QStringLiteral("sala"));
    view->updateVisisbleLineItmes();
    EXPECT_EQ(aspect->visibleLineItems(), (QList<QVTLineItem *>{salary, groceries}));
    view->setSearchString(QStringLiteral("salad"));
    view->updateVisisbleLineItmes();
    EXPECT_EQ(aspect->visibleLineItems(), QList<QVTLineItem *>{groceries});
    // A shorter search widens the result, so it cannot be answered from the list found for
    // "salad": the salary has to come back.
    view->setSearchString(QStringLiteral("sa"));
    view->updateVisisbleLineItmes();
    EXPECT_EQ(aspect->visibleLineItems(), (QList<QVTLineItem *>{salary, groceries}));
}

TEST_F(AccountViewTest, ANewAspectKeepsTheSelectionOrSelectsTheLastLineItem)
{
    auto view = makeView(checking);
    EXPECT_EQ(log.selectRequests.constLast(), QList<QVTLineItem *>{groceries}) << "nothing selected: the last line item";
    aspectOf(*view)->selectLineItems({rent});
    const int made = log.made;
    // Setting the same account again still makes a new aspect. The view must read the old aspect's
    // selection before letting it go, or the rent would be lost and the groceries chosen by
    // default.
    view->setRepresentedObject(checking);
    EXPECT_EQ(log.made, made + 1) << "a fresh aspect";
    EXPECT_EQ(aspectOf(*view)->selectedLineItems(), QList<QVTLineItem *>{rent}) << "register to register";

    // Nothing selected while the search hides the last line item: nothing to select.
    aspectOf(*view)->selectLineItems({});
    view->setSearchString(QStringLiteral("rent"));
    view->updateVisisbleLineItmes();
    view->setRepresentedObject(checking);
    // The view asks for the account's last line item without regard to the search. The groceries
    // are hidden by "rent", so the aspect finds nothing to select and its selection stays empty.
    EXPECT_EQ(log.selectRequests.constLast(), QList<QVTLineItem *>{groceries});
    EXPECT_TRUE(aspectOf(*view)->selectedLineItems().isEmpty());

    Error error;
    QVTPrimaryAccount *empty = package->insertNewPrimaryAccount(QStringLiteral("Empty"), 0, usd, &error);
    ASSERT_TRUE(document->saveDocument(&error));
    view->setSearchString(QString());
    view->setRepresentedObject(empty);
    EXPECT_TRUE(log.selectRequests.constLast().isEmpty());
}

TEST_F(AccountViewTest, AnAspectChangeNeedsACommitAndTheControlShowsTheAspectShown)
{
    auto view = makeView(checking);
    // The aspect control belongs to the button bar, so the bar is asked for before the control is
    // used.
    view->buttonBarView();
    ASSERT_TRUE(view->aspectButton());
    // The segment's index is the aspect's number: clicking segment 3 shows aspect 3.
    view->aspectButton()->segmentButton(3)->click();
    EXPECT_EQ(view->aspect(), 3u);
    EXPECT_EQ(aspectOf(*view)->number(), 3u);
    EXPECT_EQ(log.loadedStates.constLast().value(QStringLiteral("RecordingAspectNumber")), QVariant(qulonglong(0)))
        << "the outgoing aspect's keys reach the new one";

    // The aspect already on screen reads this flag, so the next click meets a refusal. The change
    // must then stop before a new aspect is made, and aspect 3 stays.
    log.commits = false;
    view->aspectButton()->segmentButton(1)->click();
    EXPECT_EQ(view->aspect(), 3u);
    EXPECT_EQ(view->aspectButton()->selectedSegment(), 3) << "a refused change puts the control back";

    // The asynchronous commit reports the aspect's answer for the content view.
    std::optional<bool> committed;
    view->commitEditingWithCompletion([&](QVTAccountsViewControllerBase *controller, bool ok) {
        EXPECT_EQ(controller, view.get());
        committed = ok;
    });
    EXPECT_EQ(committed, std::optional<bool>(false));
}

// The deletion reaches the view when pending changes are processed. From then on the view must
// answer as if it had no account, because name, id and line items would otherwise be read from a
// deleted object.
TEST_F(AccountViewTest, AnAccountDeletedWhileShownLeavesTheEmptyRegister)
{
    auto view = makeView(checking);
    package->managedObjectContext()->deleteObject(checking);
    package->managedObjectContext()->processPendingChanges();
    EXPECT_EQ(view->primaryAccount(), nullptr);
    EXPECT_TRUE(view->currentViewController()->visibleLineItems().isEmpty());
    EXPECT_TRUE(view->viewControllerContentId().isEmpty());
}

// --- saved state -----------------------------------------------------------------

TEST_F(AccountViewTest, TheSavedStateBringsBackAspectSelectionAndAspectDictionary)
{
    auto view = makeView(checking);
    view->setAspect(3);
    aspectOf(*view)->selectLineItems({salary});
    const QByteArray state = view->saveViewState();
    ASSERT_FALSE(state.isEmpty());

    // A new view begins with aspect 0 and the groceries selected. Aspect 3 and the salary differ
    // from both defaults, so finding them shows that they came from the stored state.
    auto restored = makeView(checking);
    restored->loadViewState(state);
    EXPECT_EQ(restored->aspect(), 3u);
    EXPECT_EQ(aspectOf(*restored)->selectedLineItems(), QList<QVTLineItem *>{salary});
    EXPECT_EQ(restored->aspectViewState().value(QStringLiteral("RecordingAspectNumber")), QVariant(qulonglong(3)));
    EXPECT_EQ(log.loadedStates.constLast(), restored->aspectViewState());

    // Its line items deleted since: the aspect keeps its own default selection.
    package->managedObjectContext()->deleteObject(salary->transaction());
    package->managedObjectContext()->processPendingChanges();
    auto afterDelete = makeView(checking);
    afterDelete->loadViewState(state);
    // The salary named in the state no longer exists, so the state yields no line item to select.
    // The groceries are the default, the last line item, and are not replaced by an empty
    // selection.
    EXPECT_EQ(aspectOf(*afterDelete)->selectedLineItems(), QList<QVTLineItem *>{groceries});
}

TEST_F(AccountViewTest, ARefusedCommitKeepsTheAspectButStillAppliesTheStoredSelectionAndDictionary)
{
    auto view = makeView(checking);
    view->setAspect(1);
    aspectOf(*view)->selectLineItems({rent});
    const QByteArray state = view->saveViewState();

    auto restored = makeView(checking);
    // Set only after the second view is made, so that just the aspect change during loading is
    // refused. Selection and dictionary are applied regardless, which is why aspect 0 ends up with
    // a dictionary written by aspect 1.
    log.commits = false;
    restored->loadViewState(state);
    EXPECT_EQ(restored->aspect(), 0u);
    EXPECT_EQ(aspectOf(*restored)->selectedLineItems(), QList<QVTLineItem *>{rent});
    EXPECT_EQ(restored->aspectViewState().value(QStringLiteral("RecordingAspectNumber")), QVariant(qulonglong(1)));
}

TEST_F(AccountViewTest, AStoredStateOfAnyOtherFormRestoresNothing)
{
    // Apart from the URL in its dictionary this state is well formed, and its aspect 3 and its
    // rent selection differ from the defaults. If loading applied a part of it before giving up,
    // the checks below would show it.
    QVTAccountViewControllerStateData foreign;
    foreign.aspect = 3;
    foreign.selectedlineItemIDsPasteboardData = package->pasteboardLineItemIdDataForLineItems({rent});
    foreign.aspectViewState = QVariantMap{{QStringLiteral("link"), QUrl(QStringLiteral("https://example.org"))}};
    const struct
    {
        const char *name;
        QByteArray data;
    } cases[] = {
        {"the text an earlier build stored", QByteArray("rent")},
        {"a damaged archive", foreign.archivedData().left(40)},
        {"a dictionary instead of a state", KeyedArchiver::archivedDataWithRootObject(QVariantMap{{QStringLiteral("aspect"), 3}})},
        {"a class outside the state's", KeyedArchiver::archivedDataWithRootObject(QUrl(QStringLiteral("file:///etc/passwd")))},
        {"a state holding a class outside its own", foreign.archivedData()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Empty data would leave the view unchanged as well, and the case would pass without any
        // decoding being tried.
        ASSERT_FALSE(c.data.isEmpty());
        auto view = makeView(checking);
        // The counts are taken after the view is made, because making it already logs a selection.
        // What is compared is only what loadViewState() adds, and that has to be nothing.
        const qsizetype selects = log.selectRequests.size();
        const qsizetype loads = log.loadedStates.size();
        const QVariantMap kept = view->aspectViewState();
        view->loadViewState(c.data);
        EXPECT_EQ(view->aspect(), 0u);
        EXPECT_EQ(aspectOf(*view)->selectedLineItems(), QList<QVTLineItem *>{groceries});
        EXPECT_EQ(log.selectRequests.size(), selects);
        EXPECT_EQ(log.loadedStates.size(), loads);
        EXPECT_EQ(view->aspectViewState(), kept);
    }
}

// --- new transactions and committed edits ----------------------------------------

TEST_F(AccountViewTest, ANewTransactionTakesTheDateOfTheLastEditCommittedInItsDocument)
{
    auto view = makeView(checking);
    const QDateTime past = dayAt(2019, 7, 4);
    rent->transaction()->setDate(past);
    // Plays the part of an aspect reporting a finished edit, with no aspect controller given. This
    // call saves the document and remembers the date; setting the date above does neither.
    view->transactionTableViewControllerDidEditLineItem(nullptr, rent);
    EXPECT_FALSE(package->managedObjectContext()->hasChanges()) << "saved at once";
    // The date is kept per package URL and not per view, so other views of the same document share
    // it while another document does not.
    EXPECT_EQ(QVTAccountViewController::lastEnteredTransactionDate(package->packageURL()), std::optional<QDateTime>(past));

    view->makeNewTransaction();
    ASSERT_EQ(log.editRequests.size(), 1);
    EXPECT_TRUE(log.editRequests.constFirst().second) << "opened as a new transaction";
    QVTLineItem *made = log.editRequests.constFirst().first;
    EXPECT_EQ(made->account(), checking);
    EXPECT_EQ(made->transaction()->date(), past);

    // Another document has no remembered date yet: now.
    AccountsDocument *other = openDocument(QStringLiteral("Other.mirvo"));
    ASSERT_TRUE(other);
    Error error;
    QVTCurrency *eur = other->accountsPackage()->insertNewCurrency(QStringLiteral("EUR"), QStringLiteral("Euro"),
                                                                  QStringLiteral("€"), &error);
    QVTPrimaryAccount *giro = other->accountsPackage()->insertNewPrimaryAccount(QStringLiteral("Giro"), 0, eur, &error);
    ASSERT_TRUE(giro);
    auto otherView = makeView(giro, other);
    // A second of slack on each side keeps the comparison from failing when a date loses its
    // fraction of a second.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    otherView->makeNewTransaction();
    ASSERT_EQ(log.editRequests.size(), 2);
    const QDateTime date = log.editRequests.constLast().first->transaction()->date();
    EXPECT_GE(date, before);
    EXPECT_LE(date, QDateTime::currentDateTimeUtc().addSecs(1));
    EXPECT_EQ(interaction.beeps, 0);
}

TEST_F(AccountViewTest, NewIsRefusedInGroupAccountsAndWhileTheAspectKeepsItsEdit)
{
    Error error;
    QVTGroupAccount *family = package->insertNewGroupAccount(QStringLiteral("Family"), &error);
    ASSERT_TRUE(family);
    // Counted before the attempts, so the last check can show that a refusal leaves no half-made
    // transaction in the account.
    const qsizetype transactions = checking->orderedLineItems().size();
    auto groupView = makeView(family);
    groupView->buttonBarView();
    groupView->transactionButtons()->segmentButton(0)->click();
    EXPECT_EQ(interaction.beeps, 1);
    EXPECT_TRUE(log.editRequests.isEmpty());

    auto view = makeView(checking);
    log.commits = false;
    view->makeNewTransaction();
    // Still the one beep from the group account: a refused commit ends the command without a beep
    // of its own. The commit has to come before the insertion, or the refusal would leave an empty
    // transaction behind.
    EXPECT_EQ(interaction.beeps, 1);
    EXPECT_TRUE(log.editRequests.isEmpty());
    EXPECT_EQ(checking->orderedLineItems().size(), transactions);
}

// --- printing --------------------------------------------------------------------

TEST(PrintSettingsTest, PrintInfoTravelsAsASettingsDictionaryAndBadValuesKeepTheFallback)
{
    // The four margins differ, so a round trip that swapped two sides or lost the orientation
    // would not come out equal.
    const QPageLayout landscape(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(20, 30, 40, 50),
                                QPageLayout::Point);
    EXPECT_TRUE(qvtPrintInfoFromPrintSettings(qvtPrintSettingsFromPrintInfo(landscape)).isEquivalentTo(landscape));

    const QPageLayout fallback = qvtDefaultPrintInfo();
    const struct
    {
        const char *name;
        QVariantMap settings;
    } cases[] = {
        {"nothing", {}},
        {"an unknown paper", {{QStringLiteral("paperSize"), 100000}}},
        {"a custom paper", {{QStringLiteral("paperSize"), int(QPageSize::Custom)}}},
        {"a text for a number", {{QStringLiteral("orientation"), QStringLiteral("sideways")}}},
        {"negative margins", {{QStringLiteral("leftMargin"), -5}}},
        {"margins wider than the page", {{QStringLiteral("leftMargin"), 5000}, {QStringLiteral("rightMargin"), 5000}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The whole layout must equal the fallback. Two margins of 5000 points, for example, leave
        // no room on the page, and neither may be kept.
        EXPECT_TRUE(qvtPrintInfoFromPrintSettings(c.settings, fallback).isEquivalentTo(fallback));
    }
}

TEST_F(AccountViewTest, AnAspectPrintsItsVisibleLineItemsAsATransactionListEvenWhenEmpty)
{
    auto view = makeView(checking);
    EXPECT_TRUE(view->canPrintContent());
    Error error;
    const QPageLayout landscape(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(20, 20, 20, 20),
                                QPageLayout::Point);
    auto operation = view->printOperationWithSettings(qvtPrintSettingsFromPrintInfo(landscape), &error);
    ASSERT_TRUE(operation);
    EXPECT_TRUE(error.isNull());
    EXPECT_TRUE(operation->printInfo().isEquivalentTo(landscape));
    // The report engine's transaction list of the visible line items.
    auto *list = dynamic_cast<QVTRegisterReportPrintOperation *>(operation.get());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->title(), QStringLiteral("Checking"));
    ASSERT_EQ(list->lineItems().size(), 3);
    EXPECT_EQ(list->pages().printInfo().pageSize().id(), QPageSize::A5);
    EXPECT_EQ(list->pages().printInfo().orientation(), QPageLayout::Landscape);
    {
        // The block ends the writer's life before the file is read back, so the PDF is complete
        // and closed by then.
        QPdfWriter writer(home.path(QStringLiteral("list.pdf")));
        ASSERT_TRUE(operation->runOnDevice(writer, &error));
    }
    EXPECT_EQ(operation->pageCount(), 1);
    // Read back: the payees, the amounts and the running balance as the
    // register shows them.
    const std::unique_ptr<Poppler::Document> printed = Poppler::Document::load(home.path(QStringLiteral("list.pdf")));
    ASSERT_TRUE(printed);
    ASSERT_EQ(printed->numPages(), 1);
    const QSizeF a5 = QPageSize(QPageSize::A5).size(QPageSize::Point);
    // In landscape the page's width is the paper's height: A5 measures 420 by 595 points upright,
    // so a width near 595 is expected. One point of slack allows for rounding.
    EXPECT_NEAR(printed->page(0)->pageSizeF().width(), a5.height(), 1.0);
    // Spaces as spaces: a formatter's no-break space prints as one.
    const QString text = printed->page(0)->text(QRectF()).simplified();
    const QVTFNumberFormatter &dollars = usd->currencyFormatter();
    // The rent is booked as -900 but looked for as 900, so the figure is found whatever sign or
    // column the list gives it. 1515.80 is the running balance after the last of the three line
    // items.
    for (const QString &shown : {QStringLiteral("Rent"), dollars.stringFromNumber(Decimal(900)),
                                 dollars.stringFromNumber(Decimal(2500)),
                                 dollars.stringFromNumber(Decimal::fromString(QStringLiteral("1515.80")))})
        EXPECT_TRUE(text.contains(shown.simplified())) << shown.toStdString() << "\n" << text.toStdString();

    // Empty: one page with the headings only. Long: as many pages as it takes.
    view->setSearchString(QStringLiteral("nothing matches this"));
    view->updateVisisbleLineItmes();
    auto empty = view->printOperationWithSettings({}, &error);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(dynamic_cast<QVTRegisterReportPrintOperation *>(empty.get())->lineItems().isEmpty());
    QPdfWriter emptyWriter(home.path(QStringLiteral("empty.pdf")));
    ASSERT_TRUE(empty->runOnDevice(emptyWriter, &error));
    EXPECT_EQ(empty->pageCount(), 1);

    // Five transactions on each of 28 days make 140, and with the first three 143 line items, too
    // many for two pages. Their dates lie in 2023, before the others.
    for (int day = 1; day <= 28; ++day)
        for (int n = 0; n < 5; ++n)
            book(checking, dayAt(2023, 2, day), "-1", QStringLiteral("Bakery"));
    view->setSearchString(QString());
    view->updateVisisbleLineItmes();
    auto longList = view->printOperationWithSettings({}, &error);
    QPdfWriter longWriter(home.path(QStringLiteral("long.pdf")));
    ASSERT_TRUE(longList->runOnDevice(longWriter, &error));
    EXPECT_GT(longList->pageCount(), 2);
    // The count reported by the operation has to agree with the pages laid out and, below, with
    // the page objects in the file itself.
    EXPECT_EQ(longList->pageCount(), int(dynamic_cast<QVTRegisterReportPrintOperation &>(*longList).pages().numberOfPages()));
    QFile pdf(home.path(QStringLiteral("long.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    // The character after the word is part of the pattern because the page tree's own node is of
    // type /Pages. Counting the bare prefix would include that node and give one too many.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "),
              longList->pageCount());
}

// --- in the main window ----------------------------------------------------------

class AccountViewWindowTest : public AccountViewTest
{
protected:
    void SetUp() override
    {
        AccountViewTest::SetUp();
        main = document->mainAccountsWindowController();
        window = main->window();
        window->resize(1000, 640);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // The source list has to know the accounts before one can be selected in it. Tests that
        // insert accounts reload it again for the same reason.
        main->reloadSourceList();
    }

    QVTMainAccountsWindowController *main = nullptr;
    QWidget *window = nullptr;
};

TEST_F(AccountViewWindowTest, TheWindowShowsTheAccountViewPrintsItAndKnowsItsAccount)
{
    // Checked before anything is selected, so it also shows that the window uses the same kind of
    // view with and without an account.
    ASSERT_TRUE(dynamic_cast<QVTAccountViewController *>(main->currentViewController()))
        << "nothing selected: the empty register";
    main->selectPrimaryAccount(checking);
    auto *view = dynamic_cast<QVTAccountViewController *>(main->currentViewController());
    ASSERT_TRUE(view);
    EXPECT_EQ(document->selectedAccount(), checking);
    ASSERT_TRUE(view->balanceField());
    EXPECT_TRUE(view->balanceField()->text().contains(
        usd->currencyFormatter().stringFromNumber(Decimal::fromString(QStringLiteral("1515.80")))))
        << view->balanceField()->text().toStdString();
    EXPECT_TRUE(main->mainView()->findChild<QWidget *>(QStringLiteral("recordingAspect0")));

    ASSERT_TRUE(main->validateAction(QStringLiteral("printDocument:"), false));
    main->performAction(QStringLiteral("printDocument:"), nullptr);
    // One job of one page: the command goes from the window to the view's print operation and
    // through the scripted interaction, without a print panel.
    EXPECT_EQ(interaction.printed, QList<int>{1});

    // Lets the event loop run briefly so that outstanding layout and painting are done before the
    // picture is taken.
    QTest::qWait(30);
    saveScreenshot(window, QStringLiteral("account-view"));
}

// -- loans: the loan command of the main window opens the loan setup sheet
// on a loan account's view, and what the sheet applied is saved at once.
// A group and a smart account hold no line items of their own: the footer
// shows what each gathers, the figure of its row in the source list, summed
// here from the document read back.
TEST_F(AccountViewWindowTest, AGroupAndASmartAccountShowWhatTheyGatherInTheFooter)
{
    Error error;
    QVTPrimaryAccount *savings = package->insertNewPrimaryAccount(QStringLiteral("Savings"), 0, usd, &error);
    ASSERT_TRUE(savings);
    book(savings, dayAt(2024, 3, 2), "1200.35", QStringLiteral("Interest"));
    QVTGroupAccount *family = package->insertNewGroupAccount(QStringLiteral("Family"), &error);
    ASSERT_TRUE(family);
    ASSERT_TRUE(checking->moveToGroupAccount(family, QVTPrimaryAccount::kAppendIndex, &error));
    ASSERT_TRUE(savings->moveToGroupAccount(family, QVTPrimaryAccount::kAppendIndex, &error));
    // The smart account gathers by amount across accounts. Here it finds the rent and the
    // groceries, but neither the salary nor the interest.
    QVTSmartAccount *spending =
        package->insertNewSmartAccount(QStringLiteral("Spending"), Predicate::parse(QStringLiteral("accountAmount < 0")), &error);
    ASSERT_TRUE(spending);
    // The sums below are read from the file, so the new accounts and the moves have to be saved
    // first.
    ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    main->reloadSourceList();

    // Independently: every source account's line items summed from the file.
    auto stored = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
    for (const auto &feature : qvtMakeDocumentFeaturePackages())
        stored->addFeaturePackage(feature);
    ASSERT_TRUE(stored->readFromURL(document->fileURL(), std::nullopt,
                                    &error))
        << error.localizedDescription().toStdString();
    // The expected figures are 1515.80 + 1200.35 = 2716.15 for the group and -900 - 84.20 =
    // -984.20 for the smart account.
    Decimal all(0), spent(0);
    // The second package has its own objects, so accounts are matched by their id and not by the
    // pointers held here.
    for (const QString &id : {checking->uniqueID(), savings->uniqueID()}) {
        for (QVTLineItem *lineItem : stored->primaryAccountForId(id)->orderedLineItems()) {
            all = all.add(lineItem->accountAmount(), QVTCurrency::decimalBehavior());
            if (lineItem->accountAmount() < Decimal(0))
                spent = spent.add(lineItem->accountAmount(), QVTCurrency::decimalBehavior());
        }
    }
    // A sum of zero could also be what an account shows when it gathers nothing, so both sums must
    // differ from zero for the comparison to prove anything.
    ASSERT_NE(all, Decimal(0));
    ASSERT_NE(spent, Decimal(0));

    for (const auto &[account, sum] : {std::pair<QVTPrimaryAccount *, Decimal>(family, all),
                                       std::pair<QVTPrimaryAccount *, Decimal>(spending, spent)}) {
        main->selectPrimaryAccount(account);
        auto *view = dynamic_cast<QVTAccountViewController *>(main->currentViewController());
        ASSERT_TRUE(view && view->balanceField());
        const QString expected = usd->currencyFormatter().stringFromNumber(sum);
        // Balances are worked out in the background, so the footer may show the new figure a
        // little after the account is selected.
        EXPECT_TRUE(waitFor([&] { return view->balanceField()->text().contains(expected); }))
            << account->name().toStdString() << ": " << view->balanceField()->text().toStdString() << " not "
            << expected.toStdString();
        EXPECT_EQ(QVTMainSourceListModel::balanceText(package, account), expected) << account->name().toStdString();
    }
}

TEST_F(AccountViewWindowTest, TheLoanCommandSetsUpALoanOnALoanAccountAndSavesIt)
{
    Error error;
    QVTPrimaryAccount *car = package->insertNewPrimaryAccount(QStringLiteral("Car Loan"), 10, usd, &error);
    QVTPrimaryAccount *card = package->insertNewPrimaryAccount(QStringLiteral("Card"), 8, usd, &error);
    ASSERT_TRUE(document->saveDocument(&error));
    main->reloadSourceList();

    const QString editLoan = QStringLiteral("editLoan:");
    // Neither of these accounts may offer the command; the test expects it for the car loan alone,
    // which was created with another account type.
    for (QVTPrimaryAccount *account : {checking, card}) {
        main->selectPrimaryAccount(account);
        EXPECT_FALSE(main->validateAction(editLoan, false)) << account->name().toStdString();
    }
    main->selectPrimaryAccount(car);
    ASSERT_TRUE(main->validateAction(editLoan, false));
    main->performAction(editLoan, nullptr);
    auto *sheet = window->findChild<QVTLoanSetupWindowController *>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->isSheetOpen());
    const auto type = [&](QVTLoanSetup::Field field, const QString &text) {
        QLineEdit *edit = sheet->field(field);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        // Typing alone does not make a line edit emit this signal, which comes with Return or loss
        // of focus. It is sent by hand so that the sheet takes over the value; selecting the old
        // text first makes the typed text replace it.
        emit edit->editingFinished();
    };
    type(QVTLoanSetup::Field::Balance, QStringLiteral("12000"));
    type(QVTLoanSetup::Field::Rate, QStringLiteral("6"));
    type(QVTLoanSetup::Field::Payment, QStringLiteral("300"));
    QTest::qWait(20);
    saveScreenshot(sheet, QStringLiteral("main-window-loan-setup"));
    sheet->ok();
    // The closed sheet is deleted through the event queue. The test is not inside an event loop
    // that would do it, so the deletion is forced here, before the check that the sheet is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QVTLoanDetails *terms = QVTLoanDetails::loanForAccount(car);
    ASSERT_TRUE(terms);
    // The rate is typed as a percentage and stored as a fraction: 6 becomes 0.06.
    EXPECT_EQ(terms->interestRate(), Decimal::fromString(QStringLiteral("0.06")));
    EXPECT_FALSE(package->managedObjectContext()->hasChanges()) << "the terms are saved with the sheet's end";
    EXPECT_FALSE(window->findChild<QVTLoanSetupWindowController *>()) << "the sheet is let go";
    // A liability with terms now edits them.
    EXPECT_TRUE(main->validateAction(editLoan, false));
}

// Delete Loan asks first; confirmed, the terms and their payment template
// go as one undoable change and the account stays.
TEST_F(AccountViewWindowTest, DeleteLoanAsksThenRemovesTheTermsAndTheirPaymentButKeepsTheAccount)
{
    Error error;
    QVTPrimaryAccount *car = package->insertNewPrimaryAccount(QStringLiteral("Car Loan"), 10, usd, &error);
    QVTLoanFeaturePackage *loans = QVTAccountsPackageLoanFeaturePackage::loanFeaturePackage(*package);
    QVTTransactionTemplateFeaturePackage *templates =
        QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package);
    ASSERT_TRUE(loans && templates);
    QVTLoanDetails *terms = loans->insertNewLoanDetailForAccount(car, &error);
    ASSERT_TRUE(terms);
    QVTScheduleMatchTemplate *schedule = templates->insertNewScheduleMatchTemplate(checking);
    QVTTransactionTemplate *payment = templates->insertNewTemplateForMatch(schedule);
    payment->setTitle(QStringLiteral("Car Bank"));
    // The terms are tied both to the payment template and to its schedule. Deleting the loan has
    // to follow both ties, which is why each is looked for afterwards.
    terms->setTransactionTemplate(payment);
    terms->setScheduleMatchTemplate(schedule);
    ASSERT_TRUE(document->saveDocument(&error));
    main->reloadSourceList();
    // Taken as text before the deletion, since the template cannot be asked for its id afterwards.
    // The same id finds it again after the undo.
    const QString paymentID = payment->uniqueID();

    const QString deleteLoan = QStringLiteral("deleteLoan:");
    main->selectPrimaryAccount(checking);
    EXPECT_FALSE(document->validateAction(deleteLoan, false)) << "checking has no loan";
    main->selectPrimaryAccount(car);
    ASSERT_TRUE(document->validateAction(deleteLoan, false));

    // Each command comes in a pass of the event loop of its own, and so
    // makes an undo step of its own.
    const auto answer = [&](const QString &button) {
        QCoreApplication::processEvents();
        document->performAction(deleteLoan, nullptr);
        QMessageBox *question = nullptr;
        EXPECT_TRUE(waitFor([&] {
            question = window->findChild<QMessageBox *>(QStringLiteral("confirmDestructiveSheet"));
            return question && question->isVisible();
        }));
        // The expectation above does not end the lambda, so a missing sheet has to be caught here
        // before it is used. Returning ends only this answer, and the test goes on to its own
        // checks.
        if (!question)
            return;
        EXPECT_EQ(question->text(), QStringLiteral("Delete Loan?"));
        EXPECT_EQ(question->informativeText(), QStringLiteral("Are you sure you want to delete the loan from account Car Loan?"));
        EXPECT_EQ(question->windowModality(), Qt::WindowModal);
        QAbstractButton *chosen = nullptr;
        for (QAbstractButton *each : question->buttons())
            if (each->text() == button)
                chosen = each;
        ASSERT_TRUE(chosen) << button.toStdString();
        QTest::mouseClick(chosen, Qt::LeftButton);
        // Removes the answered sheet at once. Otherwise the next round, which looks a sheet up by
        // the same name, could find this one instead of its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    answer(QStringLiteral("Cancel"));
    // The same object has to be there, not merely an equal one: cancelling may not delete the
    // terms and make them again.
    EXPECT_EQ(QVTLoanDetails::loanForAccount(car), terms) << "cancelled: the loan stays";

    answer(QStringLiteral("Delete"));
    EXPECT_FALSE(QVTLoanDetails::loanForAccount(car));
    EXPECT_FALSE(templates->transactionTemplateForIdentifier(paymentID)) << "its payment goes with it";
    EXPECT_TRUE(templates->orderedScheduledMatchTemplates().isEmpty());
    EXPECT_EQ(package->primaryAccountForId(car->uniqueID()), car) << "the account stays";
    EXPECT_FALSE(document->validateAction(deleteLoan, false));

    // The person's next command comes in a later pass of the event loop.
    QCoreApplication::processEvents();
    UndoManager *undo = package->managedObjectContext()->undoManager();
    ASSERT_TRUE(undo && undo->canUndo());
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Delete Loan"));
    // A single undo must bring back both the terms and the payment template. If the command had
    // made two steps, one of them would still be missing.
    undo->undo();
    EXPECT_TRUE(QVTLoanDetails::loanForAccount(car));
    EXPECT_TRUE(templates->transactionTemplateForIdentifier(paymentID));
}

// Include in Total turns the accounts of the selected transactions, each
// once however many of its transactions are selected; Reset Excluded Payees
// is there while payees are excluded.
TEST_F(AccountViewWindowTest, IncludeInTotalTurnsEachAccountOnceAndExcludedPayeesAreReset)
{
    const QString toggle = QStringLiteral("toggleIncludeInTotal:");
    main->selectPrimaryAccount(checking);
    auto *view = dynamic_cast<QVTAccountViewController *>(main->currentViewController());
    ASSERT_TRUE(view && view->currentViewController());
    ASSERT_TRUE(view->currentViewController()->selectLineItems({rent, salary}));
    ASSERT_EQ(document->selectedLineItems().size(), 2);
    ASSERT_TRUE(document->validateAction(toggle, false));
    // The starting value is read and not assumed, so the test holds whatever a new account begins
    // with.
    const bool before = checking->includeInAccountTotals();
    EXPECT_EQ(document->stateForAction(toggle), std::optional<bool>(before));
    // Turning once for each selected transaction would turn the account twice and leave it as it
    // was, so the check after this fails if the accounts are not gathered without duplicates
    // first.
    document->performAction(toggle, nullptr);
    EXPECT_EQ(checking->includeInAccountTotals(), !before) << "two transactions of one account turn it once";
    EXPECT_EQ(document->stateForAction(toggle), std::optional<bool>(!before));
    document->performAction(toggle, nullptr);
    EXPECT_EQ(checking->includeInAccountTotals(), before);

    const QString reset = QStringLiteral("resetExcludedPayees:");
    QVTTransactionTemplateFeaturePackage *templates =
        QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package);
    ASSERT_TRUE(templates);
    EXPECT_FALSE(document->validateAction(reset, false)) << "nothing excluded, nothing to reset";
    templates->addExcludedPayee(QStringLiteral("Corner Shop"));
    ASSERT_TRUE(document->validateAction(reset, false));
    document->performAction(reset, nullptr);
    EXPECT_TRUE(templates->excludedPayees().isEmpty());
    EXPECT_FALSE(document->validateAction(reset, false));
}

// -- bank web sites: the chosen account's site is selected in the list,
// which shows its page; an account without an address offers nothing.
TEST_F(AccountViewWindowTest, TheWebSiteCommandSelectsTheChosenAccountsSite)
{
    Error error;
    // This account is given no web address, and the command must be refused for it even though
    // another account in the document has one.
    QVTPrimaryAccount *savings = package->insertNewPrimaryAccount(QStringLiteral("Savings"), 0, usd, &error);
    checking->setBankWebSiteURLText(QStringLiteral("https://bank.example/login"));
    ASSERT_TRUE(document->saveDocument(&error));
    main->reloadSourceList();

    const QString showSite = QStringLiteral("importFromWebsite:");
    main->selectPrimaryAccount(savings);
    EXPECT_FALSE(main->validateAction(showSite, false));
    main->selectPrimaryAccount(checking);
    ASSERT_TRUE(main->validateAction(showSite, false));
    main->performAction(showSite, nullptr);
    const QVTSourceListItem *selected = main->mainSourceListController()->selectedItem();
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->kind, QVTSourceListItemKind::Website);
    // A web site's row carries the address itself as its id, in the form the account stores it.
    EXPECT_EQ(selected->uniqueId, QStringLiteral("https://bank.example/login"));
}

TEST_F(AccountViewWindowTest, ALineItemIsShownInItsAccountsRegisterHereOrInAChildWindow)
{
    Error error;
    QVTPrimaryAccount *savings = package->insertNewPrimaryAccount(QStringLiteral("Savings"), 0, usd, &error);
    ASSERT_TRUE(document->saveDocument(&error));
    main->reloadSourceList();
    // Starting on another account makes the next request change the register first and only then
    // open the line item.
    main->selectPrimaryAccount(savings);

    // No account given: the line item's own.
    EXPECT_TRUE(QVTResponderFeatureDisplay::qvtDisplayLineItem(main->mainView(), salary, nullptr, false));
    EXPECT_EQ(main->currentViewController()->primaryAccount(), checking);
    ASSERT_FALSE(log.editRequests.isEmpty());
    // False as the second value means that the line item is opened as part of an existing
    // transaction.
    EXPECT_EQ(log.editRequests.constLast(), qMakePair(salary, false));

    const qsizetype requests = log.editRequests.size();
    // The last argument asks for a child window. The account is given here, and the main window
    // already shows it, so the new window results from the argument and not from a need to change
    // accounts.
    EXPECT_TRUE(QVTResponderFeatureDisplay::qvtDisplayLineItem(main->mainView(), rent, checking, true));
    QVTChildAccountWindowController *child = nullptr;
    for (QVTWindowController *controller : document->windowControllers())
        if (auto *c = qobject_cast<QVTChildAccountWindowController *>(controller))
            child = c;
    ASSERT_TRUE(child);
    EXPECT_EQ(child->accountsViewController()->primaryAccount(), checking);
    // Exactly one more request: only the child window's aspect was asked to edit, and the main
    // window's register did not answer as well.
    EXPECT_EQ(log.editRequests.size(), requests + 1);
    EXPECT_EQ(log.editRequests.constLast(), qMakePair(rent, false));

    // From the child window the request still reaches the main window.
    EXPECT_TRUE(QVTResponderFeatureDisplay::qvtDisplayLineItem(child->window(), groceries, nullptr, false));
    EXPECT_EQ(log.editRequests.constLast(), qMakePair(groceries, false));
    EXPECT_FALSE(QVTResponderFeatureDisplay::qvtDisplayLineItem(nullptr, groceries, nullptr, false))
        << "no window, nobody to answer";
}

} // namespace
