// The roads a person takes through the application from its start, each
// step photographed: the first start, opening a document, quitting and
// starting again, and a transaction typed into the register.

#include "WalkHarness.h"

#include "AccountsDocument.h"
#include "CVLDocumentController.h"
#include "QVTMainSourceListModel.h"

#include "defaults/UserDefaults.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "reports/QVTReport.h"
#include "reports/QVTReportsFeaturePackage.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QMainWindow>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QAction>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cmath>

using namespace walk;

namespace {

// A file that can't be opened, text that isn't JSON and a document whose top level is not an
// object all come back as an empty object. A caller tells failure from content with isEmpty(), as
// the first-start test does before it loops over the balances: a loop over nothing would check
// nothing and pass.
QJsonObject readJson(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// The balance the source list shows under an account's name ("$ 119357.44",
// "-$ 14691.85", its subtitle) as a plain number.
QString shownBalance(QTreeView *sourceList, const QString &account)
{
    // An empty result means that the account has no row yet or that its row has no subtitle yet.
    // Tests can therefore poll this function until the list has filled, and compare the text once
    // it is not empty.
    QAbstractItemModel *model = sourceList->model();
    // A std::function rather than auto, because the lambda calls itself by name to go down into
    // child rows. The search is depth first: a row is tested before its children, and the first
    // match with a balance ends it.
    std::function<QString(const QModelIndex &)> find = [&](const QModelIndex &parent) -> QString {
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            if (index.data(Qt::DisplayRole).toString() == account) {
                QString text = index.data(QVTMainSourceListModel::SubtitleRole).toString();
                // The sign has to be read before the next step, which strips everything but digits
                // and the point. "-$ 14691.85" gives negative = true, then "14691.85", then
                // "-14691.85"; "$ 119357.44" gives "119357.44".
                const bool negative = text.contains(QLatin1Char('-'));
                text.remove(QRegularExpression(QStringLiteral("[^0-9.]")));
                return negative ? QLatin1Char('-') + text : text;
            }
            if (const QString found = find(index); !found.isEmpty())
                return found;
        }
        return {};
    };
    // The invalid index stands for the model's root, so the search begins at the top-level rows.
    return find({});
}

} // namespace

// (1) The first start: the new-document assistant, a QIF file, the new
// document saved; every balance is the generator's.
TEST(WalkRoadTest, FirstStartImportsAQifIntoANewDocument)
{
    Walk walk(QStringLiteral("first-start"));
    walk.start();
    // No document was passed to start(), so the assistant is what has to appear.
    QWidget *assistant = waitForWindow(QStringLiteral("#QVTAssistantWindow"), 20000);
    ASSERT_TRUE(assistant) << "the first start shows the new-document assistant";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(assistant));
    walk.shot(QStringLiteral("assistant"), assistant);
    ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("Import a QIF file of another application")));
    ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("#continueButton")));
    pause(300);
    walk.shot(QStringLiteral("instructions"), assistant);
    {
        // The watch is in place before the click that brings up the dialog, so the dialog is
        // answered whenever it appears. answered() is then waited for, and the block ends this
        // watch before the next dialog is due.
        WindowWatch choose(QStringLiteral("Choose File"), [](QWidget *dialog) {
            typePathAndReturn(qobject_cast<QFileDialog *>(dialog), householdQif());
        });
        ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("Choose File...")));
        ASSERT_TRUE(waitFor([&] { return choose.answered(); }));
    }
    walk.shot(QStringLiteral("file-chosen"), assistant);
    ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("#continueButton")));
    pause(50);
    // The base name chosen here is what the window is looked up by further down, and the full path
    // is what the probe reads, so the three have to stay in step.
    const QString saved = QDir(homePath()).filePath(QStringLiteral("Documents/Household.mirvo"));
    {
        // The handler captures by reference; walk and saved are declared outside the block and so
        // outlive the watch that uses them.
        WindowWatch save(QStringLiteral("Save New Document"), [&](QWidget *dialog) {
            walk.shot(QStringLiteral("save-panel"), dialog);
            typePathAndReturn(qobject_cast<QFileDialog *>(dialog), saved);
        });
        ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("#continueButton")));
        ASSERT_TRUE(waitFor([&] { return save.answered(); }));
    }
    walk.shot(QStringLiteral("currency"), assistant);
    ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("#continueButton")));
    // The import runs; the account types of the QIF's accounts are its own.
    ASSERT_TRUE(continueAssistantToDone(walk, assistant));
    // The title is the saved file's name without its extension: Household.mirvo shows as
    // Household.
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(window) << "the window is titled by the saved document";
    // Saved before the probe reads the package by its path further down, so that the imported
    // accounts are in the file and not just in the open window.
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Save")));
    walk.shot(QStringLiteral("saved"), window);
    EXPECT_TRUE(waitFor([&] { return !shownBalance(Walk::sourceList(window), QStringLiteral("Checking")).isEmpty(); }, 5000))
        << "the imported accounts are listed";

    // The expected balances are an object of account name to balance, each balance a string.
    // Checking that it is not empty keeps the two loops over it from passing without a comparison.
    const QJsonObject expected = readJson(householdExpectedJson()).value(QStringLiteral("balances")).toObject();
    ASSERT_FALSE(expected.isEmpty());
    // Balances are compared as text, digit for digit, so a rounding difference or a missing
    // trailing zero fails. Both sides become std::string so that a failure prints readably.
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(shownBalance(Walk::sourceList(window), it.key()).toStdString(), it.value().toString().toStdString())
            << it.key().toStdString() << " as the source list shows it";

    // The saved document, read on its own by the probe, holds the same.
    const QJsonObject open = askProbe({{QStringLiteral("op"), QStringLiteral("doc.open")},
                                       {QStringLiteral("path"), saved}});
    EXPECT_TRUE(open.value(QStringLiteral("ok")).toBool()) << QJsonDocument(open).toJson().toStdString();
    const QJsonObject dump = askProbe({{QStringLiteral("op"), QStringLiteral("doc.dump")},
                                       {QStringLiteral("path"), saved}});
    // An assertion, where the open above is just an expectation: without a dump there is nothing
    // left to compare.
    ASSERT_TRUE(dump.value(QStringLiteral("ok")).toBool()) << QJsonDocument(dump).toJson().toStdString();
    // Gathers the dumped accounts whose role is 1 under their full names, the same keys the
    // expected balances use. An account missing from the dump reads as an undefined value, whose
    // toString() is empty, and so fails against its expected balance. The total has to be a JSON
    // string too: toString() of a JSON number is empty.
    QJsonObject balances;
    for (const QJsonValue &account : dump.value(QStringLiteral("result")).toObject().value(QStringLiteral("accounts")).toArray()) {
        const QJsonObject a = account.toObject();
        if (a.value(QStringLiteral("role")).toInt() == 1)
            balances.insert(a.value(QStringLiteral("fullName")).toString(), a.value(QStringLiteral("totalBalance")));
    }
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(balances.value(it.key()).toString().toStdString(), it.value().toString().toStdString())
            << it.key().toStdString() << " in the saved document";
}

// (2) File > Open chooses a document package as one item: chosen in the
// list with Open, double-clicked, or its path typed with Return.
TEST(WalkRoadTest, FileOpenChoosesADocumentPackageAsOneItem)
{
    Walk walk(QStringLiteral("open-package"));
    const QDir documents(QDir(homePath()).filePath(QStringLiteral("Documents")));
    // Four copies of the same state under different names. Household is open from the start, and
    // each of the other three is opened in just one way, so a window's title tells which way
    // brought it up.
    for (const char *name : {"Household.mirvo", "Chosen.mirvo", "Clicked.mirvo", "Typed.mirvo"})
        ASSERT_TRUE(copyPackage(knownStatePackage(), documents.filePath(QString::fromLatin1(name))));
    walk.start({documents.filePath(QStringLiteral("Household.mirvo"))});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(window);
    walk.shot(QStringLiteral("household"), window);

    // Each entry pairs the document to open with the way to open it; the second word also goes
    // into the names of the photographs.
    const struct
    {
        const char *document;
        const char *how;
    } ways[] = {{"Chosen", "open-button"}, {"Clicked", "double-click"}, {"Typed", "typed-path"}};
    for (const auto &way : ways) {
        const QString name = QString::fromLatin1(way.document);
        const QString how = QString::fromLatin1(way.how);
        // A new watch for each pass, declared after name and how because its handler refers to
        // both. It has to exist before File/Open… is chosen.
        WindowWatch open(QStringLiteral("Open"), [&](QWidget *found) {
            auto *dialog = qobject_cast<QFileDialog *>(found);
            // A fatal assertion in here returns from the handler and not from the test. The
            // failure is still recorded, and the test goes on to look for the opened window.
            ASSERT_TRUE(dialog);
            if (how == QStringLiteral("typed-path")) {
                typePathAndReturn(dialog, documents.filePath(name + QStringLiteral(".mirvo")));
                return;
            }
            // To the folder as a person goes there: its path typed.
            typePathAndReturn(dialog, documents.path());
            // The row comes back as a point in the list; a negative x is taken as not listed. A
            // package is a folder on disk, so finding it as a row to click is part of what is
            // tested.
            const QPoint row = fileDialogRow(dialog, name + QStringLiteral(".mirvo"));
            ASSERT_GE(row.x(), 0) << "the package is listed";
            walk.shot(QStringLiteral("panel-") + how, dialog);
            if (how == QStringLiteral("double-click")) {
                // A double click: the first click's press and release, then the second.
                QTest::mouseClick(fileDialogList(dialog), Qt::LeftButton, {}, row);
                QTest::mouseDClick(fileDialogList(dialog), Qt::LeftButton, {}, row);
            } else {
                // A single click just selects the row, so the Open button has to do the opening.
                // Clicking a package must not count as entering it.
                QTest::mouseClick(fileDialogList(dialog), Qt::LeftButton, {}, row);
                EXPECT_TRUE(clickButtonWhenReady(dialog, QStringLiteral("Open"), 3000));
            }
            // The dialog may be deleted once it has been accepted, so it is watched through a
            // QPointer, which turns null at that moment. The result of the wait is not needed, as
            // the next condition looks at the same state again.
            const QPointer<QFileDialog> alive(dialog);
            waitFor([&] { return !alive || !alive->isVisible(); }, 3000);
            // A dialog still up has most likely stepped into the package as if it were a folder;
            // the message gives the directory it stands in. It is rejected so that the remaining
            // ways can still be tried.
            if (alive && alive->isVisible()) {
                walk.shot(QStringLiteral("panel-entered-") + how, dialog);
                ADD_FAILURE() << how.toStdString() << ": the dialog stayed open in " << dialog->directory().path().toStdString();
                dialog->reject();
            }
        });
        ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Open…")));
        ASSERT_TRUE(waitFor([&] { return open.answered(); }));
        QMainWindow *opened = walk.waitForDocumentWindow(name, 15000);
        // The titles of the open windows serve the failure message alone, to show what did open
        // when the wanted document did not.
        QStringList titles;
        for (QMainWindow *each : walk.documentWindows())
            titles.append(each->windowTitle());
        EXPECT_TRUE(opened) << name.toStdString() << " opens (" << how.toStdString() << "); open: "
                            << titles.join(QStringLiteral(", ")).toStdString();
        if (opened)
            walk.shot(QStringLiteral("opened-") + how, opened);
    }
    // Household from the start and one more for each of the three ways: a way that opened its
    // document twice, or closed another, changes the count.
    EXPECT_EQ(walk.documentWindows().size(), 4);
}

namespace {

// The session road's documents and the frames their windows are given:
// whole on the walk's 800×600 screen, title bar and border included, as a
// window kept whole on its screen comes back exactly where it was.
const QRect kHouseholdFrame(40, 50, 700, 480);
// Right and bottom edges are 120 + 640 = 760 and 90 + 460 = 550, inside 800×600; the frame above
// ends at 40 + 700 = 740 and 50 + 480 = 530. What remains on each side is room for the border and
// title bar, which setGeometry() and geometry() do not count. The two frames differ in all four
// numbers, so swapped windows would show.
const QRect kSecondFrame(120, 90, 640, 460);

// Both lives build their paths here, from homePath(). They name the same files only as long as
// both processes have the same home.
QString sessionDocument(const char *name)
{
    return QDir(homePath()).filePath(QStringLiteral("Documents/") + QString::fromLatin1(name) + QStringLiteral(".mirvo"));
}

} // namespace

// The first life of the session road, run by it as a process of its own
// with the same home: three documents opened, two moved, the third closed,
// then File > Quit.
TEST(WalkRoadTest, DISABLED_SessionFirstLife)
{
    // GoogleTest skips a test with the DISABLED_ prefix in an ordinary run; the
    // quit-and-start-again test below runs it by name. It copies no documents itself and relies on
    // that test having put the three in place first.
    Walk walk(QStringLiteral("session-first-life"));
    walk.start({sessionDocument("Household"), sessionDocument("Second"), sessionDocument("Reimport")});
    QMainWindow *household = walk.waitForDocumentWindow(QStringLiteral("Household"));
    QMainWindow *second = walk.waitForDocumentWindow(QStringLiteral("Second"));
    QMainWindow *reimport = walk.waitForDocumentWindow(QStringLiteral("Reimport"));
    ASSERT_TRUE(household && second && reimport);
    // Where a person dragged them and how far they pulled their corners.
    household->setGeometry(kHouseholdFrame);
    second->setGeometry(kSecondFrame);
    pause(50);
    walk.shot(QStringLiteral("household-moved"), household);
    // Closed before the quit, and the count waited down to two, so that Reimport is no longer open
    // when the application quits. The second life checks that it stays away.
    ASSERT_TRUE(Walk::chooseMenuItem(reimport, QStringLiteral("File/Close")));
    ASSERT_TRUE(waitFor([&] { return walk.documentWindows().size() == 2; }));
    // Quitting through the menu is the step that the second life depends on, so this process waits
    // until the application really has quit before it ends.
    ASSERT_TRUE(Walk::chooseMenuItem(household, QStringLiteral("File/Quit")));
    ASSERT_TRUE(waitFor([&] { return walk.hasQuit(); }, 20000));
}

// (3) Quit and start again: the documents open at quit come back with their
// windows' frames, and no other.
TEST(WalkRoadTest, QuitAndStartAgainBringsBackTheDocumentsOpenAtQuit)
{
    // The copies are made before the first life runs, since that process just opens what it finds
    // under these names.
    for (const char *name : {"Household", "Second", "Reimport"})
        ASSERT_TRUE(copyPackage(knownStatePackage(), sessionDocument(name)));
    // Hands this test's home to the other process, so that it finds the copies made above and so
    // that what it leaves behind at quit is there for the second life.
    QProcessEnvironment sameHome;
    sameHome.insert(QStringLiteral("MIRVO_WALK_HOME"), homePath());
    ASSERT_TRUE(runCaseInAProcessOfItsOwn(QStringLiteral("WalkRoadTest.DISABLED_SessionFirstLife"), sameHome, 90000))
        << "the first life failed";

    Walk walk(QStringLiteral("session-second-life"));
    // Started without a document, so whatever opens was brought back from the first life and not
    // asked for here.
    walk.start();
    QMainWindow *household = walk.waitForDocumentWindow(QStringLiteral("Household"));
    QMainWindow *second = walk.waitForDocumentWindow(QStringLiteral("Second"));
    ASSERT_TRUE(household) << "the document open at quit comes back";
    ASSERT_TRUE(second) << "so does the other one";
    walk.shot(QStringLiteral("household"), household);
    walk.shot(QStringLiteral("second"), second);
    // The checks that follow are about what must not appear. The pause gives a third document or
    // the assistant time to show up before they look.
    pause(200);
    QStringList titles;
    for (QMainWindow *window : walk.documentWindows())
        titles.append(window->windowTitle());
    EXPECT_EQ(titles.size(), 2) << "only they: " << titles.join(QStringLiteral(", ")).toStdString();
    // Exact equality with the rectangles set in the first life: a shift by the height of a title
    // bar, for example, would fail.
    EXPECT_EQ(household->geometry(), kHouseholdFrame);
    EXPECT_EQ(second->geometry(), kSecondFrame);
    EXPECT_EQ(findWindow(QStringLiteral("#QVTAssistantWindow")), nullptr) << "no new document either";
}

// The Window menu lists the open documents' windows, each document's other
// windows under it, and brings the chosen one to the front.
TEST(WalkRoadTest, TheWindowMenuListsAndRaisesTheDocumentsWindows)
{
    Walk walk(QStringLiteral("window-menu"));
    const QDir documents(QDir(homePath()).filePath(QStringLiteral("Documents")));
    for (const char *name : {"Household.mirvo", "Second.mirvo"})
        ASSERT_TRUE(copyPackage(knownStatePackage(), documents.filePath(QString::fromLatin1(name))));
    walk.start({documents.filePath(QStringLiteral("Household.mirvo")), documents.filePath(QStringLiteral("Second.mirvo"))});
    QMainWindow *household = walk.waitForDocumentWindow(QStringLiteral("Household"));
    QMainWindow *second = walk.waitForDocumentWindow(QStringLiteral("Second"));
    ASSERT_TRUE(household && second);
    // Checking is selected first, as the menu item acts on the account selected in the source
    // list.
    ASSERT_TRUE(Walk::clickSourceListRow(household, QStringLiteral("Checking")));
    ASSERT_TRUE(Walk::chooseMenuItem(household, QStringLiteral("Accounts/Open in New Window")));
    QWidget *child = waitForWindow(QStringLiteral("#QVTChildAccountWindow"));
    ASSERT_TRUE(child) << "Checking opens in a window of its own";

    // Both are filled while the menu is up and judged after an item has been clicked, when the
    // menu no longer takes the input.
    QStringList listed;
    bool chosen = false;
    {
        QAction *top = Walk::menuBarAction(household, QStringLiteral("Window"));
        ASSERT_TRUE(top && top->menu());
        // Brings Household to the front first. Opening the child window may have moved the focus,
        // and if Second were already active, choosing it from the menu would prove nothing.
        household->activateWindow();
        waitFor([&] { return QApplication::activeWindow() == household; }, 1000);
        // The menu is opened with a click in the middle of its title, the position asked from the
        // menu bar, so the road is the one a mouse takes.
        QTest::mouseClick(household->menuBar(), Qt::LeftButton, {}, household->menuBar()->actionGeometry(top).center());
        ASSERT_TRUE(waitFor([&] { return top->menu()->isVisible(); }));
        walk.shot(QStringLiteral("menu"), top->menu());
        // Separators are left out, so that neighbours in the list are neighbouring items. text()
        // returns a copy, and removing the marker from it leaves the menu itself unchanged.
        for (QAction *action : top->menu()->actions()) {
            // As a person reads them: the mnemonic's marker is drawn as an underline.
            if (!action->isSeparator())
                listed.append(action->text().remove(QLatin1Char('&')));
        }
        chosen = Walk::clickMenuItem(top->menu(), QStringLiteral("Second"));
    }
    EXPECT_TRUE(listed.contains(QStringLiteral("Minimize")) && listed.contains(QStringLiteral("Zoom")))
        << listed.join(QStringLiteral(", ")).toStdString();
    // With Household at position 2, for example, position 3 has to hold the child window's title.
    // trimmed() allows for an indented item. value() gives an empty string past the end of the
    // list, which is why an empty window title is ruled out as well: the two would otherwise
    // match.
    const qsizetype householdAt = listed.indexOf(QStringLiteral("Household"));
    ASSERT_GE(householdAt, 0) << listed.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(listed.value(householdAt + 1).trimmed() == child->windowTitle() && !child->windowTitle().isEmpty())
        << "the child window under its document: " << listed.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral("Second")));
    ASSERT_TRUE(chosen);
    // The window system activates a window in its own time, so the result is polled for and not
    // read once.
    EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == second; }, 3000)) << "the chosen window comes to the front";
    walk.shot(QStringLiteral("second-in-front"), second);
}

namespace {

// A window can hold several tables of this name, so the visible one is picked. Null means that
// none is showing yet; the tests poll for a result and ask again after changing accounts, as the
// shown table may then be another widget.
QTableView *shownRegister(QMainWindow *window)
{
    for (auto *table : window->findChildren<QTableView *>(QStringLiteral("lineItemTableView"))) {
        if (table->isVisible())
            return table;
    }
    return nullptr;
}

// Whether a field of the register's in-place editor has the keys (the
// editor's frame itself lies over the selected row at all times).
bool registerIsEditing(QTableView *table)
{
    // Focus on the table itself is plain row selection. Focus on a widget inside it means that a
    // field is being edited. With no focus widget at all the answer is false.
    QWidget *focus = QApplication::focusWidget();
    return focus && focus != table && table->isAncestorOf(focus);
}

} // namespace

// Back in a register, its last-selected row is selected and not edited.
TEST(WalkRoadTest, ReturningToARegisterSelectsItsRowWithoutEditingIt)
{
    Walk walk(QStringLiteral("register-return"));
    const QString package = QDir(homePath()).filePath(QStringLiteral("Documents/Household.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    walk.start({package});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(window);
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    ASSERT_TRUE(waitFor([&] { return shownRegister(window) != nullptr; }));
    QTableView *table = shownRegister(window);
    // Row 2 is the third row, and the same number is checked after coming back. visualRect() is in
    // the viewport's coordinates, so the click has to go to the viewport and not to the table.
    const QModelIndex third = table->model()->index(2, 1);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(third).center());
    // Gives an editor that opens with a delay the time to take the focus before the test says that
    // there is none.
    pause(100);
    ASSERT_FALSE(registerIsEditing(table)) << "one click selects";
    walk.shot(QStringLiteral("checking"), window);
    // Going to another account and back is what makes the register restore its selection.
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Savings")));
    pause(100);
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    ASSERT_TRUE(waitFor([&] { return shownRegister(window) != nullptr; }));
    // Fetched again, because the register shown now need not be the widget from before the change.
    table = shownRegister(window);
    // Long enough for an editor opened late by the return to show itself; the last check would
    // otherwise pass too early.
    pause(600);
    walk.shot(QStringLiteral("back-in-checking"), window);
    EXPECT_TRUE(table->selectionModel()->isRowSelected(2, {})) << "the row selected before is selected again";
    EXPECT_FALSE(registerIsEditing(table)) << "and not open in the editor";
}

// (4) A transaction typed into the register, saved with Return and with the
// document, which is closed and opened again: the transaction is there.
TEST(WalkRoadTest, ATransactionTypedIntoTheRegisterSurvivesClosingAndReopening)
{
    Walk walk(QStringLiteral("typed-transaction"));
    const QDir documents(QDir(homePath()).filePath(QStringLiteral("Documents")));
    for (const char *name : {"Household.mirvo", "Second.mirvo"})
        ASSERT_TRUE(copyPackage(knownStatePackage(), documents.filePath(QString::fromLatin1(name))));
    const QString household = documents.filePath(QStringLiteral("Household.mirvo"));
    // A second document keeps the application up while the first is closed.
    walk.start({household, documents.filePath(QStringLiteral("Second.mirvo"))});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(window);
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    ASSERT_TRUE(waitFor([&] { return shownRegister(window) != nullptr; }));
    // The balance before anything is typed. It is both what the change is waited against and the
    // base of the calculation after the entry.
    const QString before = shownBalance(Walk::sourceList(window), QStringLiteral("Checking"));
    // The register's own + button under it adds a transaction.
    ASSERT_TRUE(clickButtonWhenReady(window, QStringLiteral("+"), 5000));
    // Finds a visible line edit by its object name and waits up to five seconds for it, as the
    // editor opens some time after the button is pressed. Hidden fields of the same name are
    // passed over. A time-out gives null, which each caller asserts on.
    auto field = [&](const char *name) {
        QWidget *found = nullptr;
        waitFor([&] {
            for (auto *each : window->findChildren<QLineEdit *>(QString::fromLatin1(name))) {
                if (each->isVisible())
                    found = each;
            }
            return found != nullptr;
        }, 5000);
        return found;
    };
    QWidget *payee = field("payeeField");
    ASSERT_TRUE(payee) << "the new transaction's editor opens";
    QTest::mouseClick(payee, Qt::LeftButton);
    QTest::keyClicks(payee, QStringLiteral("Hardware Corner"));
    // The withdrawal's total is typed before the split lines, whose amounts then have to add up to
    // it.
    QWidget *debit = field("debitField");
    ASSERT_TRUE(debit);
    QTest::mouseClick(debit, Qt::LeftButton);
    QTest::keyClicks(debit, QStringLiteral("123.45"));
    walk.shot(QStringLiteral("typed"), window);

    // The disclosure button under the fields opens the split lines.
    QToolButton *details = nullptr;
    // Polled with the same rule as the fields: several buttons may carry this name, and just a
    // visible one will do.
    ASSERT_TRUE(waitFor([&] {
        for (auto *each : window->findChildren<QToolButton *>(QStringLiteral("detailsButton")))
            if (each->isVisible())
                details = each;
        return details != nullptr;
    }, 5000)) << "the editor offers its split lines";
    QTest::mouseClick(details, Qt::LeftButton);
    QTableView *table = nullptr;
    // Visible is not enough here: the table must also have a row, since the first split line is
    // typed into row 0 without adding one.
    ASSERT_TRUE(waitFor([&] {
        for (auto *each : window->findChildren<QTableView *>(QStringLiteral("detailsTable")))
            if (each->isVisible() && each->model() && each->model()->rowCount() > 0)
                table = each;
        return table != nullptr;
    }, 5000)) << "the split lines show under the fields";
    walk.shot(QStringLiteral("split-opened"), window);
    // A column by the identifier its header carries.
    auto column = [&](const char *identifier) {
        // Columns are found by the identifier stored under Qt::UserRole and not by title or
        // position, so translated headers or another column order do not break the test. -1 means
        // that there is no such column, and the assertions on both columns below catch it.
        for (int c = 0; c < table->model()->columnCount(); ++c)
            if (table->model()->headerData(c, Qt::Horizontal, Qt::UserRole).toString() == QLatin1String(identifier))
                return c;
        return -1;
    };
    const int category = column("category");
    // Each line shows its own account's side: a withdrawal's categories take the money in.
    const int amount = column("accountCreditAmount");
    ASSERT_GE(category, 0);
    ASSERT_GE(amount, 0);
    // A double click opens a cell; Return ends it.
    auto typeIntoCell = [&](int row, int col, const QString &text) {
        // The helper reports failure through its result: GoogleTest's fatal assertions can't be
        // used in a function that returns a value. The callers assert on it and name the split
        // line.
        if (!waitFor([&] { return table->model()->rowCount() > row; }, 3000))
            return false;
        // Taken only now that the row is known to exist; an index outside the model would have an
        // empty rectangle and the clicks would miss the cell.
        const QPoint at = table->visualRect(table->model()->index(row, col)).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        // Qt's item views make a cell's editor a child of the viewport, so that is where the line
        // edit is searched for after the double click.
        QLineEdit *cell = nullptr;
        if (!waitFor([&] {
                for (auto *each : table->viewport()->findChildren<QLineEdit *>())
                    if (each->isVisible())
                        cell = each;
                return cell != nullptr;
            }, 3000))
            return false;
        // Selecting everything makes the typed text replace what the cell already holds instead of
        // being added to it.
        cell->selectAll();
        QTest::keyClicks(cell, text);
        QTest::keyClick(cell, Qt::Key_Return);
        pause(50);
        return true;
    };
    // 100.00 + 23.45 = 123.45, the amount typed into the debit field, so the two lines use up the
    // whole withdrawal and leave no rest.
    const struct
    {
        const char *category;
        const char *amount;
    } splits[] = {{"Groceries", "100.00"}, {"Dining", "23.45"}};
    for (int row = 0; row < 2; ++row) {
        // The first line is there already. For row 1, a table with one row (1 <= 1) needs another
        // line, while one that already has two is used as it is.
        if (row > 0 && table->model()->rowCount() <= row) {
            // The rest of the withdrawal waits in the strip under the lines;
            // the editor's context menu adds the line it is split into.
            QWidget *editorView = nullptr;
            for (auto *each : window->findChildren<QWidget *>(QStringLiteral("transactionEditorView")))
                if (each->isVisible())
                    editorView = each;
            ASSERT_TRUE(editorView);
            // Two results are checked: withContextMenuAt() for the menu having been dealt with,
            // and this flag for the item having been found and clicked in it.
            bool added = false;
            ASSERT_TRUE(Walk::withContextMenuAt(editorView, QPoint(editorView->width() - 20, 10),
                                                [&](QMenu *menu) { added = Walk::clickMenuItem(menu, QStringLiteral("Add Split Item")); }));
            ASSERT_TRUE(added) << "the editor's menu adds a split line";
        }
        // The category goes in before the amount on each line. Each entry finds its cell's
        // position afresh, so a line added or moved by the entry before it does no harm.
        ASSERT_TRUE(typeIntoCell(row, category, QString::fromLatin1(splits[row].category))) << "split line " << row;
        ASSERT_TRUE(typeIntoCell(row, amount, QString::fromLatin1(splits[row].amount))) << "split line " << row;
        walk.shot(QStringLiteral("split-line-%1").arg(row + 1), window);
    }
    // Read back from the model, so the categories have to have been taken over from the cell
    // editors, not just typed into them.
    EXPECT_EQ(table->model()->index(0, category).data().toString(), QStringLiteral("Groceries"));
    EXPECT_EQ(table->model()->index(1, category).data().toString(), QStringLiteral("Dining"));
    // The focus goes back to a field of the transaction itself, so that Return saves the
    // transaction; in a split cell it would end just that cell.
    QTest::mouseClick(payee, Qt::LeftButton);
    QTest::keyClick(payee, Qt::Key_Return);
    pause(100);
    walk.shot(QStringLiteral("entered"), window);
    // Keeps the last balance read, for the comparison after reopening as well. The check that
    // follows counts in whole cents: "1000.00" becomes 100000, less 12345 is 87655, and "876.55"
    // without its point is the same. llround() takes out the error that a binary fraction times
    // 100 can leave. It relies on the list showing two decimals.
    QString entered;
    ASSERT_TRUE(waitFor([&] {
        entered = shownBalance(Walk::sourceList(window), QStringLiteral("Checking"));
        return entered != before;
    })) << "the withdrawal counts in Checking's balance";
    // 123.45 less, as the source list shows it.
    EXPECT_EQ(QString::number(std::llround(before.toDouble() * 100) - 12345), QString(entered).remove(QLatin1Char('.')));
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Save")));
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Close")));
    // The old window has to be gone before the document is opened again, or the wait for a window
    // titled Household would find the old one.
    ASSERT_TRUE(waitFor([&] { return walk.documentWindows().size() == 1; }));

    QMainWindow *second = walk.waitForDocumentWindow(QStringLiteral("Second"));
    ASSERT_TRUE(second);
    // answered() is not waited for here: the reopened window can come up only after the panel has
    // been answered, so waiting for that window covers both.
    WindowWatch open(QStringLiteral("Open"), [&](QWidget *dialog) { typePathAndReturn(qobject_cast<QFileDialog *>(dialog), household); });
    ASSERT_TRUE(Walk::chooseMenuItem(second, QStringLiteral("File/Open…")));
    window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(window) << "the document opens again";
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    ASSERT_TRUE(waitFor([&] { return shownRegister(window) != nullptr; }));
    walk.shot(QStringLiteral("reopened"), window);
    // Compared with the text kept from before the close, so the balance has to come back exactly
    // as it was shown.
    EXPECT_EQ(shownBalance(Walk::sourceList(window), QStringLiteral("Checking")), entered)
        << "the typed transaction was saved with the document";

    // The saved document, read on its own, holds the transaction with both split lines.
    const QJsonObject dump = askProbe({{QStringLiteral("op"), QStringLiteral("doc.dump")}, {QStringLiteral("path"), household}});
    ASSERT_TRUE(dump.value(QStringLiteral("ok")).toBool()) << QJsonDocument(dump).toJson().toStdString();
    // A line without an account goes in under "(none)", so a leftover balancing line appears as a
    // fourth entry and fails the comparison instead of going unnoticed.
    QMap<QString, QString> lines; // account -> amount, as the document holds it
    int found = 0;
    QJsonObject typed;
    for (const QJsonValue &each : dump.value(QStringLiteral("result")).toObject().value(QStringLiteral("transactions")).toArray()) {
        const QJsonObject transaction = each.toObject();
        // The payee typed into the editor is the title in the dump, and it picks out the new
        // transaction from the others in the book.
        if (transaction.value(QStringLiteral("title")).toString() != QStringLiteral("Hardware Corner"))
            continue;
        ++found;
        typed = transaction;
        for (const QJsonValue &line : transaction.value(QStringLiteral("lines")).toArray())
            lines.insert(line.toObject().value(QStringLiteral("account")).toString(QStringLiteral("(none)")),
                         line.toObject().value(QStringLiteral("amount")).toString());
    }
    // The map gathers the lines of every match, so it describes a single transaction only if
    // exactly one was found.
    EXPECT_EQ(found, 1) << "one transaction was typed";
    // No line is left over: the balancing line that held the rest came to nothing and was dropped.
    const QMap<QString, QString> expected{{QStringLiteral("Checking"), QStringLiteral("-123.45")},
                                          {QStringLiteral("Groceries"), QStringLiteral("100")},
                                          {QStringLiteral("Dining"), QStringLiteral("23.45")}};
    // The amounts are compared as the dump writes them: the "100.00" typed is held as "100". The
    // account's side is negative and the categories' positive, and -123.45 + 100 + 23.45 = 0.
    EXPECT_EQ(lines, expected) << QJsonDocument(typed).toJson().toStdString();
}

namespace {

// Makes a copy of the known state and has the probe put a password on it, before the application
// opens it. A failed copy and a refused password both give an empty path, which the tests assert
// against. The tests below never type the password; they just cancel.
QString lockedCopy(const QString &name)
{
    const QString path = QDir(homePath()).filePath(QStringLiteral("Documents/") + name + QStringLiteral(".mirvo"));
    if (!copyPackage(knownStatePackage(), path))
        return {};
    const QJsonObject answer = askProbe({{QStringLiteral("op"), QStringLiteral("doc.setPassword")},
                                         {QStringLiteral("path"), path},
                                         {QStringLiteral("new"), QStringLiteral("secret")}});
    return answer.value(QStringLiteral("ok")).toBool() ? path : QString();
}

} // namespace

// Cancel at the password sheet of a document opened at start closes that
// document only; when it was the only one, the open panel offers another.
TEST(WalkRoadTest, CancellingADocumentsPasswordClosesOnlyThatDocument)
{
    Walk walk(QStringLiteral("password-cancel"));
    const QString household = QDir(homePath()).filePath(QStringLiteral("Documents/Household.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), household));
    const QString locked = lockedCopy(QStringLiteral("Locked"));
    ASSERT_FALSE(locked.isEmpty());
    // Both documents are passed to the same start, so one is open or opening while the other waits
    // for its password.
    walk.start({household, locked});
    QWidget *sheet = waitForWindow(QStringLiteral("#QVTEnterPasswordWindow"), 20000);
    ASSERT_TRUE(sheet) << "the locked document asks for its password";
    walk.shot(QStringLiteral("password-sheet"), sheet);
    ASSERT_TRUE(clickButtonWhenReady(sheet, QStringLiteral("Cancel")));
    ASSERT_TRUE(waitFor([&] { return walk.documentWindows().size() == 1; }, 5000));
    // Leaves time for a wrong quit or a second closing to happen before the test checks that
    // neither did.
    pause(200);
    EXPECT_FALSE(walk.hasQuit());
    ASSERT_TRUE(walk.waitForDocumentWindow(QStringLiteral("Household"), 1000)) << "the other document stays open";
}

TEST(WalkRoadTest, CancellingTheOnlyDocumentsPasswordOffersTheOpenPanel)
{
    Walk walk(QStringLiteral("password-cancel-alone"));
    const QString locked = lockedCopy(QStringLiteral("Locked"));
    ASSERT_FALSE(locked.isEmpty());
    walk.start({locked});
    QWidget *sheet = waitForWindow(QStringLiteral("#QVTEnterPasswordWindow"), 20000);
    ASSERT_TRUE(sheet);
    // Set by the handler as soon as the panel appears, and waited for after the Cancel; the
    // handler runs at a moment the test does not choose.
    bool panelShown = false;
    // In place before Cancel is clicked, as the panel follows from that click. Inside it the
    // application must still be running although its only document has gone; rejecting the panel
    // is then what lets it quit, which the last expectation waits for.
    WindowWatch panel(QStringLiteral("Open"), [&](QWidget *dialog) {
        panelShown = true;
        EXPECT_FALSE(walk.hasQuit()) << "still running while the panel is up";
        walk.shot(QStringLiteral("open-panel"), dialog);
        qobject_cast<QFileDialog *>(dialog)->reject();
    });
    ASSERT_TRUE(clickButtonWhenReady(sheet, QStringLiteral("Cancel")));
    EXPECT_TRUE(waitFor([&] { return panelShown; }, 5000)) << "the open panel offers another document";
    EXPECT_TRUE(waitFor([&] { return walk.hasQuit(); }, 5000)) << "and cancelling it quits";
}

namespace {

// The book of the one document open.
QVTAccountsPackage *openBook()
{
    // The application runs in the test's own process, so its documents can be reached directly and
    // no probe is needed. With none open or more than one the result is null, so a test can't pick
    // up another document's book by mistake.
    const QList<AccountsDocument *> documents = CVLDocumentController::sharedDocumentController().documents();
    return documents.size() == 1 ? documents.first()->accountsPackage() : nullptr;
}

// Chooses the item of a pop-up button with the arrow keys, as a person does
// once the button has the focus.
bool chooseWithArrowKeys(QComboBox *popUp, const QString &text)
{
    // findText() gives -1 for a text that the pop-up does not offer, and no key is pressed then.
    const int wanted = popUp->findText(text);
    if (wanted < 0)
        return false;
    popUp->setFocus();
    // One key at a time, the direction taken from where the choice stands now: from 0 to 3 takes
    // three presses of Down. A press that moves nothing ends the loop with false, as it would
    // otherwise go on for ever.
    while (popUp->currentIndex() != wanted) {
        const int before = popUp->currentIndex();
        QTest::keyClick(popUp, before < wanted ? Qt::Key_Down : Qt::Key_Up);
        if (popUp->currentIndex() == before)
            return false;
    }
    return true;
}

} // namespace

// The mini graph under the source list follows the choices of the
// preferences' Mini Graph pane at once.
TEST(WalkRoadTest, TheMiniGraphFollowsThePreferencesMiniGraphPane)
{
    Walk walk(QStringLiteral("mini-graph"));
    const QString package = QDir(homePath()).filePath(QStringLiteral("Documents/Household.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    walk.start({package});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(window);
    auto *next = window->findChild<QPushButton *>(QStringLiteral("nextViewButton"));
    ASSERT_TRUE(next);
    // The button's text names the view that is showing, so it is pressed until it reads Spending.
    // Three presses at most keep a missing view from looping, and the assertion after the loop
    // reports it.
    for (int press = 0; press < 3 && next->text() != QStringLiteral("Spending"); ++press)
        ASSERT_TRUE(clickButton(window, QStringLiteral("#nextViewButton")));
    ASSERT_EQ(next->text(), QStringLiteral("Spending"));
    auto *period = window->findChild<QLabel *>(QStringLiteral("miniGraphTimeFrameLabel"));
    ASSERT_TRUE(period && period->isVisible());
    // The starting choice has to differ from the one made later, or the label could not show that
    // it follows.
    EXPECT_EQ(period->text(), QStringLiteral("This Month"));
    walk.shot(QStringLiteral("spending"), window);

    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("Edit/Preferences…")));
    QWidget *preferences = waitForWindow(QStringLiteral("Preferences"));
    ASSERT_TRUE(preferences);
    ASSERT_TRUE(clickButtonWhenReady(preferences, QStringLiteral("Mini Graph")));
    // The pane is recognised by its title, and the wait ends before its controls are looked up.
    ASSERT_TRUE(waitFor([&] { return preferences->windowTitle().contains(QStringLiteral("Mini-Graph Preferences")); }));
    walk.shot(QStringLiteral("pane"), preferences);
    auto *timeFrame = preferences->findChild<QComboBox *>(QStringLiteral("miniGraphTimeFrame"));
    auto *slices = preferences->findChild<QComboBox *>(QStringLiteral("numberOfSlicesInMiniGraph"));
    ASSERT_TRUE(timeFrame && slices && timeFrame->isVisible());
    ASSERT_TRUE(chooseWithArrowKeys(timeFrame, QStringLiteral("Last 12 Months")));
    // Read without a wait: the label has to have changed by the time the key press returns. The
    // line after it checks that the choice was also stored in the defaults.
    EXPECT_EQ(period->text(), QStringLiteral("Last 12 Months")) << "the open window follows at once";
    EXPECT_EQ(mirvo::UserDefaults::standardUserDefaults().integerForKey(QStringLiteral("graphTimeFrameFilterOption")), 4);
    // The number of slices has no expectation of its own; its effect is left to the photograph.
    ASSERT_TRUE(chooseWithArrowKeys(slices, QStringLiteral("3")));
    walk.shot(QStringLiteral("last-12-months"), window);
    preferences->close();
}

// A new tax report of the household book lists none of its categories (the
// book marks none tax related); one marked by hand in Categories is its row.
TEST(WalkRoadTest, ANewTaxReportListsOnlyTheCategoriesMarkedTaxable)
{
    Walk walk(QStringLiteral("tax-report"));
    const QString path = QDir(homePath()).filePath(QStringLiteral("Documents/Household.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), path));
    walk.start({path});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(window);
    // Taken while this is the only document open, which openBook() requires. The book is the live
    // one behind the window, so later changes made through the window show in it.
    QVTAccountsPackage *book = openBook();
    ASSERT_TRUE(book);
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("Reports/New Report…")));
    QWidget *assistant = waitForWindow(QStringLiteral("#QVTAssistantWindow"));
    ASSERT_TRUE(assistant);
    auto *types = assistant->findChild<QComboBox *>(QStringLiteral("typePopUpButton"));
    ASSERT_TRUE(types);
    ASSERT_TRUE(chooseWithArrowKeys(types, QStringLiteral("U.S. Tax")));
    walk.shot(QStringLiteral("type"), assistant);
    // Goes through the assistant without knowing its number of steps: each poll tries Done first
    // and otherwise clicks Continue and comes round again. A closed assistant counts as finished.
    // A Continue that can't be clicked yet is simply tried again at the next poll.
    ASSERT_TRUE(waitFor([&] {
        if (!assistant->isVisible())
            return true;
        if (clickButton(assistant, QStringLiteral("Done")))
            return true;
        clickButton(assistant, QStringLiteral("Continue"));
        return false;
    }, 20000));

    // The new report is found by its type in the book's own list, not by its name, which the
    // assistant chose.
    QVTReport *tax = nullptr;
    for (QVTReport *report : QVTAccountsPackageReports::reportsFeaturePackage(*book)->orderedReports())
        if (report->reportType() == QVTReport::kUSTaxReportType)
            tax = report;
    ASSERT_TRUE(tax);
    EXPECT_TRUE(tax->destinationAccounts().isEmpty()) << tax->destinationAccounts().size() << " rows";
    walk.shot(QStringLiteral("report"), window);

    // Categories: Salary, Tax related, Save.
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Categories")));
    // The categories' outline is recognised by its content: a visible tree, other than the source
    // list, with Salary among its top-level rows. The source list is a QTreeView too and has to be
    // ruled out. Polled, as the view may come up after the click.
    QTreeView *outline = nullptr;
    QModelIndex salary;
    ASSERT_TRUE(waitFor([&] {
        for (QTreeView *tree : window->findChildren<QTreeView *>()) {
            if (!tree->isVisible() || tree == Walk::sourceList(window))
                continue;
            for (int row = 0; row < tree->model()->rowCount(); ++row)
                if (tree->model()->index(row, 0).data().toString() == QStringLiteral("Salary")) {
                    outline = tree;
                    salary = tree->model()->index(row, 0);
                }
        }
        return outline != nullptr;
    }));
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, outline->visualRect(salary).center());
    // The box is waited for after Salary is selected, since it has to be enabled before a click on
    // it can count.
    auto *taxable = window->findChild<QCheckBox *>(QStringLiteral("taxableBox"));
    ASSERT_TRUE(taxable && waitFor([&] { return taxable->isVisible() && taxable->isEnabled(); }));
    // Aimed at the left edge, where the box itself is drawn. A QCheckBox wider than its text
    // ignores a click on the empty part, so the centre might do nothing.
    QTest::mouseClick(taxable, Qt::LeftButton, {}, QPoint(6, taxable->height() / 2));
    ASSERT_TRUE(clickButtonWhenReady(window, QStringLiteral("#saveButton")));
    // Asks the book and not the check box, so the change has to have been saved. The report is
    // opened only after that.
    ASSERT_TRUE(waitFor([&] { return book->categoryForFullName(QStringLiteral("Salary"))->taxable(); }));

    ASSERT_TRUE(Walk::clickSourceListRow(window, tax->name()));
    QStringList rows;
    for (QVTAccount *account : tax->destinationAccounts())
        rows.append(account->fullName());
    // The whole list is compared, so a second category in the report fails just as a missing
    // Salary does.
    EXPECT_EQ(rows, QStringList{QStringLiteral("Salary")});
    // Lets the report finish drawing before it is photographed; the expectation above does not
    // depend on it.
    pause(300);
    walk.shot(QStringLiteral("salary-taxable"), window);
}
