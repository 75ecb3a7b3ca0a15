// Roads through mends found in use: a run that ends without File > Quit,
// what reconciling shows, the footer of gathering accounts, attachments
// without a program, redo by key and the smaller windows.

#include "WalkHarness.h"

#include "AccountsDocument.h"
#include "CVLDocumentController.h"

#include "QVTAccountViewController.h"
#include "QVTCheckPrintingWindowController.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTNewStatementWindowController.h"
#include "QVTReconcileTransactionTableViewController.h"
#include "QVTSegmentedControl.h"
#include "QVTTransactionEditorController.h"
#include "QVTTransactionEditorFrameView.h"
#include "QVTTransactionEditorTextFieldCell.h"
#include "QVTTransactionReconcileViewController.h"
#include "QVTTransactionTableHeaderView.h"
#include "QVTTransactionTableModel.h"
#include "QVTTransactionTableView.h"
#include "QVTCheckPrintingSetup.h"
#include "CheckLayout.h"
#include "TextGraphic.h"

#include "defaults/UserDefaults.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTCurrency.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QSplitter>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace walk;

namespace {

// The path depends only on the home and the name, so a child process given the same home arrives
// at the same file. For "Household" it is Documents/Household.mirvo under the home, and the tests
// then wait for a window titled with that same base name. The name has to be Latin-1.
QString mendsDocument(const char *name)
{
    return QDir(homePath()).filePath(QStringLiteral("Documents/") + QString::fromLatin1(name) + QStringLiteral(".mirvo"));
}

// The mark is a signal between two processes: the first life creates the file once its windows are
// as wanted, and the test that started it polls for its existence. The content is never read.
QString readyMark()
{
    return QDir(homePath()).filePath(QStringLiteral("first-life-ready"));
}

// A first life of the application run as a child process with this home.
// It runs the disabled test `name` and is ended as that test leaves it.
class FirstLife
{
public:
    // Returns as soon as the child is launched, before its test has done anything. A caller has to
    // wait for the ready mark before relying on the child's state.
    explicit FirstLife(const char *name)
    {
        // The copy already carries the HOME and XDG values this process set at its start. Adding
        // MIRVO_WALK_HOME makes the child's main take this home instead of a fresh temporary one.
        // Without it, the child would look for its documents in an empty home.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MIRVO_WALK_HOME"), homePath());
        m_process.setProcessEnvironment(environment);
        // The child writes straight to this process's output, so a failed assertion in the first
        // life can be read in the same log.
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        // The child is this same test program, narrowed by the filter to one test. The name is
        // matched whole, so it must include the DISABLED_ prefix, and the second flag is needed
        // because GoogleTest otherwise skips tests so named.
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=WalkMendsTest.") + QString::fromLatin1(name),
                         QStringLiteral("--gtest_also_run_disabled_tests")});
    }
    ~FirstLife()
    {
        // Covers a test that leaves early through a failed ASSERT while the child is still in its
        // long pause. After a normal kill and wait the state is already NotRunning, and nothing
        // happens here.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
};

QVTAccountsPackage *frontPackage()
{
    // Returns null when no document is in front, so callers assert on the result before using it.
    // The package is reached through the front document, so ask again after another document comes
    // forward.
    AccountsDocument *document = CVLDocumentController::sharedDocumentController().frontmostDocument();
    return document ? document->accountsPackage() : nullptr;
}

// The known state opened as "Household".
QMainWindow *openHousehold(Walk &walk)
{
    const QString path = mendsDocument("Household");
    // A failed copy gives the same null as a window that never appears, so one ASSERT_TRUE(window)
    // in the caller covers both. Each test works on its own copy, and the known state itself stays
    // unchanged.
    if (!copyPackage(knownStatePackage(), path))
        return nullptr;
    walk.start({path});
    return walk.waitForDocumentWindow(QStringLiteral("Household"));
}

// What a document holds of its categories: each full name with the number
// of line items booked on it, and those booked on none.
QMap<QString, int> categoryBookings(QVTAccountsPackage *package)
{
    // Built in two passes. The first enters each category with 0, so one without bookings still
    // appears and two documents that differ only in an empty category compare as different. The
    // second pass then counts the line items.
    QMap<QString, int> bookings;
    mirvo::ManagedObjectContext *context = package->managedObjectContext();
    for (mirvo::ManagedObject *object : context->executeFetchRequest(mirvo::FetchRequest(QStringLiteral("Category")), nullptr))
        if (auto *category = dynamic_cast<QVTCategory *>(object); category && !category->isDeleted())
            bookings.insert(category->fullName(), 0);
    for (mirvo::ManagedObject *object : context->executeFetchRequest(mirvo::FetchRequest(QStringLiteral("LineItem")), nullptr)) {
        auto *lineItem = dynamic_cast<QVTLineItem *>(object);
        if (!lineItem || lineItem->isDeleted())
            continue;
        // A line item falls into one of three cases: its account is a category and that name goes
        // up by one, it has no account and "(none)" goes up by one, or its account is something
        // else and it is not counted. Two items on Groceries and one without an account give
        // Groceries 2 and (none) 1.
        if (auto *category = dynamic_cast<QVTCategory *>(lineItem->account()))
            ++bookings[category->fullName()];
        else if (!lineItem->account())
            ++bookings[QStringLiteral("(none)")];
    }
    return bookings;
}

// Keys typed where the focus is, as a keyboard types them.
void typeKey(QWidget *fallback, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // The key goes to the focused widget first, so a text field can claim Ctrl+Z before the
    // window's shortcut does, which the rename test depends on. The fallback receives it only when
    // nothing has the focus.
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : fallback, key, modifiers);
    QCoreApplication::processEvents();
}

} // namespace

// The first life of the killed-session road: three documents opened, the
// last opened closed again, then the run ends without quitting (the
// desktop's end, a power cut): the road kills this process once it is ready.
TEST(WalkMendsTest, DISABLED_KilledSessionFirstLife)
{
    Walk walk(QStringLiteral("killed-session-first-life"));
    // Reimport is passed last and closed again below, so that the documents open at the end differ
    // both from all those opened and from the last one used.
    walk.start({mendsDocument("Household"), mendsDocument("Second"), mendsDocument("Reimport")});
    QMainWindow *household = walk.waitForDocumentWindow(QStringLiteral("Household"));
    QMainWindow *reimport = walk.waitForDocumentWindow(QStringLiteral("Reimport"));
    ASSERT_TRUE(walk.waitForDocumentWindow(QStringLiteral("Second")) && household && reimport);
    ASSERT_TRUE(Walk::chooseMenuItem(reimport, QStringLiteral("File/Close")));
    // Waits until the close has really taken effect. A mark written earlier could let the process
    // be killed with three windows still open.
    ASSERT_TRUE(waitFor([&] { return walk.documentWindows().size() == 2; }));
    walk.shot(QStringLiteral("two-open"), household);
    QFile ready(readyMark());
    // The mark comes after every check. If one of them fails, the test returns without creating
    // it, and the waiting process reports that the first life never got ready.
    ASSERT_TRUE(ready.open(QIODevice::WriteOnly));
    ready.close();
    // Keeps the documents open until the kill arrives. The pause of 120 seconds is longer than the
    // 90 seconds the other process waits for the mark, so the child does not finish and shut down
    // in an orderly way first.
    pause(120000);
}

// A run that ended without File > Quit comes back with the documents open
// when it ended: not the one closed before, not only the last used one, and
// no first-start assistant.
TEST(WalkMendsTest, AKilledRunComesBackWithTheDocumentsOpenWhenItEnded)
{
    // Reimport is copied too and stays on disk. Its absence in the second life therefore comes
    // from its having been closed, not from a file that cannot be found.
    for (const char *name : {"Household", "Second", "Reimport"})
        ASSERT_TRUE(copyPackage(knownStatePackage(), mendsDocument(name)));
    {
        // The block ends the first life's object before the second life starts, so its destructor
        // has run by then even if the kill below was not enough.
        FirstLife firstLife("DISABLED_KilledSessionFirstLife");
        ASSERT_TRUE(waitFor([] { return QFile::exists(readyMark()); }, 90000)) << "the first life never got ready";
        // The kill leaves the child no chance to run any closing code, so whatever the second life
        // restores must have been written while the first was still running.
        firstLife.process().kill();
        // Waits for the process to be gone, so that two lives never use the same home at once.
        ASSERT_TRUE(firstLife.process().waitForFinished(10000));
    }

    Walk walk(QStringLiteral("killed-session-second-life"));
    // Started without paths, unlike the first life, so the windows that appear are those the
    // application brings back by itself.
    walk.start();
    QMainWindow *household = walk.waitForDocumentWindow(QStringLiteral("Household"));
    QMainWindow *second = walk.waitForDocumentWindow(QStringLiteral("Second"));
    ASSERT_TRUE(household) << "the document open when the run ended comes back";
    ASSERT_TRUE(second) << "so does the other one";
    walk.shot(QStringLiteral("household"), household);
    // The waits above only prove that the two wanted windows came. The pause gives an unwanted
    // third one time to appear before the windows are counted.
    pause(300);
    QStringList titles;
    for (QMainWindow *window : walk.documentWindows())
        titles.append(window->windowTitle());
    EXPECT_EQ(titles.size(), 2) << "only they: " << titles.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(findWindow(QStringLiteral("#QVTAssistantWindow")), nullptr) << "no first-start assistant";
}

// A category renamed in its name field and saved with Return; Ctrl+Z takes
// the name back and Ctrl+Shift+Z puts it again, as Edit > Undo and Redo do.
TEST(WalkMendsTest, ReturnSavesACategoryNameAndCtrlShiftZRedoesItsUndo)
{
    Walk walk(QStringLiteral("category-return-redo"));
    QMainWindow *window = openHousehold(walk);
    ASSERT_TRUE(window);
    ASSERT_TRUE(clickCategoryRow(window, QStringLiteral("Books")));
    auto *name = window->findChild<QLineEdit *>(QStringLiteral("nameField"));
    ASSERT_TRUE(name && name->isEnabled());
    // Checks the starting name, so that the later lookups of Books and Reading really tell a
    // rename and its undo apart.
    ASSERT_EQ(name->text(), QStringLiteral("Books"));

    QTest::mouseDClick(name, Qt::LeftButton);
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Reading"));
    QTest::keyClick(name, Qt::Key_Return);
    QCoreApplication::processEvents();
    walk.shot(QStringLiteral("renamed"), window);
    QVTAccountsPackage *package = frontPackage();
    ASSERT_TRUE(package);
    EXPECT_TRUE(package->categoryForFullName(QStringLiteral("Reading"))) << "Return saves the name";
    // Together with the line before, this shows that the category was renamed and not that a
    // second one was added beside it.
    EXPECT_FALSE(package->categoryForFullName(QStringLiteral("Books")));
    // The context having no changes left shows that Return went as far as saving, and did not
    // merely commit the field's text to the category.
    EXPECT_FALSE(package->managedObjectContext()->hasChanges()) << "and the document with it";

    pause(50);
    typeKey(window, Qt::Key_Z, Qt::ControlModifier);
    // The package is asked instead of the field, since the undo has to reach the document's data
    // and not only the text on show.
    EXPECT_TRUE(waitFor([&] { return package->categoryForFullName(QStringLiteral("Books")) != nullptr; }, 3000))
        << "Ctrl+Z undoes the rename";
    walk.shot(QStringLiteral("undone"), window);
    typeKey(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(waitFor([&] { return package->categoryForFullName(QStringLiteral("Reading")) != nullptr; }, 3000))
        << "Ctrl+Shift+Z redoes it";
    walk.shot(QStringLiteral("redone"), window);

    // With the name field in focus and nothing of its own to take back, the
    // keys are the document's still.
    QTest::mouseClick(name, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), name);
    // This is what the next step depends on: with an undo step of its own, the field would take
    // Ctrl+Z for its typing and the document would not be tested.
    ASSERT_FALSE(name->isUndoAvailable());
    typeKey(window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] { return package->categoryForFullName(QStringLiteral("Books")) != nullptr; }, 3000))
        << "Ctrl+Z in the field undoes the rename";
    typeKey(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(waitFor([&] { return package->categoryForFullName(QStringLiteral("Reading")) != nullptr; }, 3000))
        << "Ctrl+Shift+Z in the field redoes it";
    // Typing in the field is the field's to take back first.
    QTest::keyClicks(name, QStringLiteral("s"));
    typeKey(window, Qt::Key_Z, Qt::ControlModifier);
    // The typed "s" made the text "Readings", and undo takes it back to "Reading". Had the key
    // gone to the document instead, the category would be called Books again, which the next check
    // rules out.
    EXPECT_EQ(name->text(), QStringLiteral("Reading"));
    EXPECT_TRUE(package->categoryForFullName(QStringLiteral("Reading"))) << "the document's rename stays";
}

// Switching the panes of Preferences keeps the window's top-left corner
// where it is, the frame's as well as the inside's.
TEST(WalkMendsTest, PreferencesKeepsItsTopLeftCornerAcrossPanes)
{
    Walk walk(QStringLiteral("preferences-corner"));
    QMainWindow *window = openHousehold(walk);
    ASSERT_TRUE(window);
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("Edit/Preferences…")));
    QWidget *preferences = waitForWindow(QStringLiteral("Preferences"));
    ASSERT_TRUE(preferences);
    preferences->move(200, 150);
    // A window system may carry out a move later than the call, so the corner is only recorded
    // once the new position is reported.
    ASSERT_TRUE(waitFor([&] { return preferences->pos() == QPoint(200, 150); }));
    // The frame's corner includes the title bar and borders, while geometry() leaves them out.
    // Both are kept because a window can hold one and shift the other when it is resized.
    const QPoint frame = preferences->frameGeometry().topLeft();
    const QPoint inside = preferences->geometry().topLeft();
    // Advanced is visited twice, from Mini Graph and from General. Each pane is compared with the
    // corner recorded at the start, not with the pane before, so small shifts that add up are
    // noticed as well.
    for (const char *pane : {"Appearance", "Mini Graph", "Advanced", "Online", "General", "Advanced"}) {
        ASSERT_TRUE(clickButtonWhenReady(preferences, QString::fromLatin1(pane))) << pane;
        pause(50);
        EXPECT_EQ(preferences->frameGeometry().topLeft(), frame) << pane;
        EXPECT_EQ(preferences->geometry().topLeft(), inside) << pane;
    }
    walk.shot(QStringLiteral("advanced"), preferences);
    preferences->close();
}

// The probe's category deletion and the categories view's, on two copies of
// one book: the same category, the same answer of the options sheet, the
// same categories and bookings left (a category goes with its children).
TEST(WalkMendsTest, TheProbeDeletesACategoryAsTheCategoriesViewDoes)
{
    // The probe gets a copy under a name of its own, so its deletion does not touch the Household
    // copy on which the window's deletion is carried out.
    const QString byProbe = mendsDocument("ProbeCopy");
    ASSERT_TRUE(copyPackage(knownStatePackage(), byProbe));
    const QJsonObject answer = walk::askProbe(QJsonObject{{QStringLiteral("op"), QStringLiteral("doc.deleteAccount")},
                                                    {QStringLiteral("path"), byProbe},
                                                    {QStringLiteral("account"), QStringLiteral("Auto")},
                                                    {QStringLiteral("moveTo"), QStringLiteral("Groceries")}});
    ASSERT_TRUE(answer.value(QStringLiteral("ok")).toBool()) << QJsonDocument(answer).toJson().toStdString();

    Walk walk(QStringLiteral("delete-category-compare"));
    QMainWindow *window = openHousehold(walk);
    ASSERT_TRUE(window);
    QVTAccountsPackage *package = frontPackage();
    // Auto has to have the child Fuel beforehand, otherwise the later check that the children are
    // gone would pass without proving anything. A full name joins parent and child with a colon.
    ASSERT_TRUE(package && package->categoryForFullName(QStringLiteral("Auto:Fuel")));
    ASSERT_TRUE(clickCategoryRow(window, QStringLiteral("Auto")));
    auto *remove = window->findChild<QToolButton *>(QStringLiteral("deleteCategoryButton"));
    ASSERT_TRUE(remove && remove->isEnabled());
    bool answered = false;
    // The watch is set up before the click that opens the sheet, so the answer is ready when the
    // sheet appears. A failed ASSERT inside only leaves this function. It keeps `answered` false,
    // and the wait after the click then fails the test.
    WindowWatch sheet(QStringLiteral("#deleteCategoryOptionsSheet"), [&](QWidget *options) {
        auto *move = options->findChild<QCheckBox *>(QStringLiteral("moveTransactionsSwitch"));
        auto *into = options->findChild<QComboBox *>(QStringLiteral("transferCategoryPopUp"));
        ASSERT_TRUE(move && into);
        move->setChecked(true);
        const int groceries = into->findText(QStringLiteral("Groceries"), Qt::MatchContains);
        ASSERT_GE(groceries, 0);
        // In Qt, setting the index from code does not emit activated(), which is sent only for a
        // user's choice. It is emitted by hand so that whatever listens for the choice runs as it
        // would after a click.
        into->setCurrentIndex(groceries);
        emit into->activated(groceries);
        walk.shot(QStringLiteral("options"), options);
        answered = clickButton(options, QStringLiteral("#deleteButton"));
    });
    QTest::mouseClick(remove, Qt::LeftButton);
    // Both conditions are needed: the sheet's delete button was really pressed, and the category
    // has left the document. The bookings are counted only after that.
    ASSERT_TRUE(waitFor([&] { return answered && !package->categoryForFullName(QStringLiteral("Auto")); }));
    walk.shot(QStringLiteral("deleted"), window);
    const QMap<QString, int> shown = categoryBookings(package);
    EXPECT_FALSE(shown.contains(QStringLiteral("Auto:Fuel"))) << "the children go with it";

    mirvo::Error error;
    AccountsDocument *probed =
        CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(byProbe, false, &error);
    ASSERT_TRUE(probed) << error.localizedDescription().toStdString();
    // Equal maps mean the same category names with the same number of line items on each, and as
    // many items without an account. Amounts and dates are not compared.
    EXPECT_EQ(categoryBookings(probed->accountsPackage()), shown);
}

// The probe's check set-up and the window's, for the same account, address
// book and style: the user's own name and address on the custom check.
TEST(WalkMendsTest, TheProbeSetsUpChecksAsTheCheckPrintingWindowDoes)
{
    const QString book = QDir(homePath()).filePath(QStringLiteral("contacts.vcf"));
    QFile file(book);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The name field holds family name before given name, and the address leaves its first two
    // parts empty before street, town, region and postal code. The check further down expects
    // these parts rearranged into three lines.
    file.write("BEGIN:VCARD\nVERSION:3.0\nUID:me\nN:Doe;Jane;;;\nADR:;;9 Old Road;Burlington;VT;05401;\nEND:VCARD\n");
    file.close();
    auto &defaults = mirvo::UserDefaults::standardUserDefaults();
    // The value comes first and the key second in these calls. Both arguments are strings, so the
    // compiler would not notice a swap.
    defaults.setString(book, QStringLiteral("QVTAddressBookPath"));
    defaults.setString(QStringLiteral("me"), QStringLiteral("QVTAddressBookMeUID"));
    defaults.synchronize();
    const QString byProbe = mendsDocument("ProbeCopy");
    ASSERT_TRUE(copyPackage(knownStatePackage(), byProbe));
    // The request carries the same address book path and card UID that were just stored as
    // defaults here, so both sides start from the same person. Its single step selects the custom
    // style, as the combo box does below.
    const QJsonObject answer = walk::askProbe(QJsonObject{
        {QStringLiteral("op"), QStringLiteral("check.setup")},
        {QStringLiteral("path"), byProbe},
        {QStringLiteral("account"), QStringLiteral("Checking")},
        {QStringLiteral("defaults"), QJsonObject{{QStringLiteral("QVTAddressBookPath"), book},
                                                 {QStringLiteral("QVTAddressBookMeUID"), QStringLiteral("me")}}},
        {QStringLiteral("steps"), QJsonArray{QJsonObject{{QStringLiteral("checkStyle"), int(CheckLayout::Custom)}}}}});
    ASSERT_TRUE(answer.value(QStringLiteral("ok")).toBool()) << QJsonDocument(answer).toJson().toStdString();
    const QJsonObject probed = answer.value(QStringLiteral("result")).toObject();

    Walk walk(QStringLiteral("check-setup-compare"));
    QMainWindow *window = openHousehold(walk);
    ASSERT_TRUE(window);
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("Accounts/Set Up Check Printing…")));
    QWidget *shown = waitForWindow(QStringLiteral("Check Printing Setup"));
    auto *setupWindow = qobject_cast<QVTCheckPrintingWindowController *>(shown);
    ASSERT_TRUE(setupWindow);
    auto *style = setupWindow->findChild<QComboBox *>(QStringLiteral("checkStyle"));
    ASSERT_TRUE(style);
    // The enum value serves directly as the row, so the order of the combo box entries has to
    // follow CheckLayout's values. As setting the index does not emit activated(), the signal is
    // sent separately.
    style->setCurrentIndex(CheckLayout::Custom);
    emit style->activated(CheckLayout::Custom);
    walk.shot(QStringLiteral("custom"), setupWindow);
    const auto *own = dynamic_cast<const TextGraphic *>(
        setupWindow->setup().firstCheckView()->graphicWithIdentifier(QStringLiteral("nameAndAddress")));
    // The cast gives null both when there is no graphic with that identifier and when it is not a
    // text graphic, and either case ends the test here.
    ASSERT_TRUE(own);
    // Family name Doe and given name Jane become "Jane Doe", the street gets its own line, and
    // town, region and postal code become "Burlington, VT 05401". The literal text is checked
    // first, so the probe and the window cannot pass by agreeing on a wrong one.
    EXPECT_EQ(own->text(), QStringLiteral("Jane Doe\n9 Old Road\nBurlington, VT 05401"));
    const QJsonObject firstView = probed.value(QStringLiteral("checkViews")).toArray().first().toObject();
    EXPECT_EQ(firstView.value(QStringLiteral("texts")).toObject().value(QStringLiteral("nameAndAddress")).toString(),
              own->text());
    EXPECT_EQ(probed.value(QStringLiteral("title")).toString(), setupWindow->windowTitle());
    setupWindow->close();
}

// An amount changed in the reconcile view and undone by key: every later
// row's running balance comes back to the sum of the amounts before it.
TEST(WalkMendsTest, UndoInTheReconcileViewBringsTheRunningBalancesBack)
{
    Walk walk(QStringLiteral("reconcile-undo"));
    QMainWindow *window = openHousehold(walk);
    ASSERT_TRUE(window);
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    AccountsDocument *document = CVLDocumentController::sharedDocumentController().frontmostDocument();
    auto *accountView = dynamic_cast<QVTAccountViewController *>(document->mainAccountsWindowController()->currentViewController());
    ASSERT_TRUE(accountView);
    auto *aspects = window->findChild<QVTSegmentedControl *>(QStringLiteral("aspectButton"));
    ASSERT_TRUE(aspects);
    // Segment 2 switches the account to reconciling. The cast after it doubles as the check, being
    // null if another view were shown.
    QTest::mouseClick(aspects->segmentButton(2), Qt::LeftButton);
    auto *reconcile = dynamic_cast<QVTTransactionReconcileViewController *>(accountView->currentViewController());
    ASSERT_TRUE(reconcile);
    QTest::mouseClick(reconcile->addButton(), Qt::LeftButton);
    QVTNewStatementWindowController *sheet = nullptr;
    // The lambda also stores the sheet it finds, so the pointer is set once the wait succeeds.
    // Testing visibility too keeps the click on OK from coming before the sheet is on screen.
    ASSERT_TRUE(waitFor([&] { return (sheet = reconcile->newStatementSheet()) && sheet->isVisible(); }));
    QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
    // Accepting the new statement has to leave it unlocked before an amount is edited in its rows.
    ASSERT_TRUE(waitFor([&] { return !reconcile->locked(); }));
    EXPECT_EQ(reconcile->lockButton()->text(), QStringLiteral("Unlocked"));

    QVTPrimaryAccount *checking = reconcile->primaryAccount();
    QVTReconcileTransactionTableViewController *table = reconcile->transactionsTableViewController();
    const QList<QVTLineItem *> offered = table->arrangedLineItems();
    ASSERT_GT(offered.size(), 20);
    // A withdrawal early in the list, so that many rows come after it.
    QVTLineItem *edited = nullptr;
    // Takes the first negative amount from index 5 on, so there are rows before it whose balances
    // must not change and, in a list of more than 20, normally many after it whose balances must.
    for (qsizetype i = 5; i < offered.size() && !edited; ++i)
        if (offered[i]->accountAmount().isNegative())
            edited = offered[i];
    ASSERT_TRUE(edited);
    const mirvo::Decimal was = edited->accountAmount();
    // Works out the balances independently of the table, by adding up the account's items in
    // order. Amounts of 100, -30 and 5 give 100, 70 and 75. They are kept by unique ID, so the
    // table may list its rows in another order.
    auto expectedBalances = [&] {
        QMap<QString, mirvo::Decimal> balances;
        mirvo::Decimal sum(0);
        for (QVTLineItem *lineItem : checking->orderedLineItems()) {
            sum = sum.add(lineItem->accountAmount(), QVTCurrency::decimalBehavior());
            balances.insert(lineItem->uniqueID(), sum);
        }
        return balances;
    };
    // Compares each row of the table with the expected sum and returns one line of text for each
    // difference, so an empty list means agreement. A row without a running balance counts as a
    // difference and is reported as "none".
    auto shownMismatches = [&](const QMap<QString, mirvo::Decimal> &expected) {
        QStringList wrong;
        for (QVTLineItem *lineItem : table->arrangedLineItems())
            if (lineItem->runningBalance() != std::optional<mirvo::Decimal>(expected.value(lineItem->uniqueID())))
                wrong.append(lineItem->transaction()->date().toString(QStringLiteral("M/d/yy")) + QLatin1Char(' ')
                             + (lineItem->runningBalance() ? lineItem->runningBalance()->toString() : QStringLiteral("none"))
                             + QStringLiteral(" not ") + expected.value(lineItem->uniqueID()).toString());
        return wrong;
    };
    const QMap<QString, mirvo::Decimal> before = expectedBalances();
    // The balances must be right before anything is edited, otherwise a difference after the undo
    // could not be put down to the undo.
    ASSERT_TRUE(shownMismatches(before).isEmpty()) << shownMismatches(before).join(QLatin1Char('\n')).toStdString();

    // The row clicked, its withdrawal typed over and saved with Return.
    QVTTransactionTableView *rows = table->lineItemTableView();
    // The table is asked for the row, since the position in the arranged list need not be the row
    // in the view.
    const QModelIndex index = rows->model()->index(table->tableRowForLineItem(edited), QVTTransactionTableModel::LineItemColumn);
    // The row has to be scrolled into view and laid out before its rectangle is read, or the click
    // could land on another row or outside the viewport.
    rows->scrollTo(index);
    rows->doItemsLayout();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(index).center() + QPoint(0, -10));
    ASSERT_TRUE(waitFor([&] { return table->transactionEditorController()->originalItem() == edited; }));
    QVTTransactionEditorFrameView *editor = table->transactionEditorController()->view();
    QTest::mouseDClick(editor->debitField(), Qt::LeftButton);
    editor->debitField()->selectAll();
    QTest::keyClicks(editor->debitField(), QStringLiteral("1234.56"));
    QTest::keyClick(editor->debitField(), Qt::Key_Return);
    // The figure is typed without a sign, and its place in the debit field makes it a withdrawal,
    // so 1234.56 is stored as -1234.56.
    ASSERT_TRUE(waitFor([&] { return edited->accountAmount() == mirvo::Decimal::fromString(QStringLiteral("-1234.56")); }));
    walk.shot(QStringLiteral("edited"), window);
    // The expected sums are worked out anew here, because the changed amount alters the balance of
    // its own row and of those after it.
    EXPECT_TRUE(shownMismatches(expectedBalances()).isEmpty());

    // Edit > Undo as often as it takes the amount back.
    for (int press = 0; press < 4 && edited->accountAmount() != was; ++press) {
        pause(100);
        QString undoItem;
        for (QAction *action : window->menuBar()->actions())
            if (action->menu() && action->text().remove(QLatin1Char('&')) == QStringLiteral("Edit")) {
                // Emitting aboutToShow() lets the menu update itself as if it were being opened.
                // The undo item is found by how its text begins, and its whole current text is
                // then used as the menu path, since it may name the action to be undone.
                action->menu()->aboutToShow();
                for (QAction *item : action->menu()->actions())
                    if (item->text().startsWith(QStringLiteral("Undo")))
                        undoItem = item->text();
            }
        ASSERT_FALSE(undoItem.isEmpty());
        ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("Edit/") + undoItem)) << undoItem.toStdString();
    }
    ASSERT_EQ(edited->accountAmount(), was);
    pause(200);
    walk.shot(QStringLiteral("undone"), window);
    // Compared with the sums recorded before the edit and not with new ones, so the rows have to
    // show exactly their earlier balances again.
    const QStringList wrong = shownMismatches(before);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " rows, first: " << wrong.mid(0, 5).join(QLatin1Char('\n')).toStdString();
}

// The reconcile view's register heads its running balance "Balance", also
// when the account comes back to it from another account.
TEST(WalkMendsTest, TheReconcileRegisterHeadsItsRunningBalanceBalance)
{
    Walk walk(QStringLiteral("reconcile-header"));
    QMainWindow *window = openHousehold(walk);
    ASSERT_TRUE(window);
    AccountsDocument *document = CVLDocumentController::sharedDocumentController().frontmostDocument();
    // Looks the controller up anew at each call, because choosing another account may put a
    // different one in place. It gives null when the account is showing something other than the
    // reconcile view.
    auto reconcileShown = [&]() -> QVTTransactionReconcileViewController * {
        auto *accountView =
            dynamic_cast<QVTAccountViewController *>(document->mainAccountsWindowController()->currentViewController());
        return accountView ? dynamic_cast<QVTTransactionReconcileViewController *>(accountView->currentViewController())
                           : nullptr;
    };
    // Takes the titles from the header's draw plan for its current frame, that is, from what is
    // laid out for drawing and not from a column setting.
    auto headerTitles = [&](QVTTransactionReconcileViewController *reconcile) {
        QVTTransactionTableHeaderView *header = reconcile->transactionsTableViewController()->headerView();
        QStringList titles;
        for (const QVTTransactionTableHeaderSegment &segment : header->headerCell().drawPlan(header->headerCellFrame()))
            titles.append(segment.title);
        return titles;
    };
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    auto *aspects = window->findChild<QVTSegmentedControl *>(QStringLiteral("aspectButton"));
    ASSERT_TRUE(aspects);
    QTest::mouseClick(aspects->segmentButton(2), Qt::LeftButton);
    ASSERT_TRUE(reconcileShown());
    // Checking comes up twice, once after Savings and once after Visa, so its heading is also
    // checked on returning from another account.
    for (const char *account : {"Savings", "Checking", "Visa", "Checking"}) {
        ASSERT_TRUE(Walk::clickSourceListRow(window, QString::fromLatin1(account)));
        QCoreApplication::processEvents();
        QVTTransactionReconcileViewController *reconcile = reconcileShown();
        if (!reconcile)
            continue;
        const QStringList titles = headerTitles(reconcile);
        EXPECT_TRUE(titles.contains(QStringLiteral("Balance"))) << account << ": " << titles.join(QLatin1Char('|')).toStdString();
        // The list is searched for a whole title, so only a heading that reads exactly "Account"
        // fails here, not a longer one containing the word.
        EXPECT_FALSE(titles.contains(QStringLiteral("Account"))) << account << ": " << titles.join(QLatin1Char('|')).toStdString();
    }
    walk.shot(QStringLiteral("checking"), window);
}
