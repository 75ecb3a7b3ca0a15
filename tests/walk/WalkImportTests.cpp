// The import window as a person meets it: a file of several accounts
// imported into an open document, its tabs named by the file's accounts,
// the window in the Window menu, the application's menus working in front
// of it, and each tab imported with its Import button. A CSV file's header,
// footer and unreadable rows are left out and counted.

#include "WalkCutTexts.h"
#include "WalkGermanReader.h"
#include "WalkHarness.h"

#include "AccountsDocument.h"
#include "CVLDocumentController.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"
#include "sheets/QVTCSVColumnSetup.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace walk;

namespace {

// The titles come back in tab order. A window without a "tabView" and one whose tabs are not there
// yet both give an empty list, so callers can poll this while the window is still being filled.
QStringList tabLabels(QWidget *window)
{
    QStringList labels;
    if (auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("tabView")))
        for (int i = 0; i < tabs->count(); ++i)
            labels.append(tabs->tabText(i));
    return labels;
}

// The menu's entries once it has been opened from the menu bar.
QStringList openedMenuEntries(QMainWindow *window, const QString &title)
{
    QStringList entries;
    // A missing action, an action without a menu and a menu that never shows all give an empty
    // list, so a caller sees only that no entries were read.
    QAction *top = Walk::menuBarAction(window, title);
    if (!top || !top->menu())
        return entries;
    // The click lands in the middle of the title as the menu bar has laid it out, so the menu
    // opens the way the mouse opens it. Qt emits aboutToShow on that path, and entries that are
    // filled in at that moment are there when the actions are read.
    QTest::mouseClick(window->menuBar(), Qt::LeftButton, {}, window->menuBar()->actionGeometry(top).center());
    if (!waitFor([&] { return top->menu()->isVisible(); }, 3000))
        return entries;
    // Texts are trimmed but keep their "&" markers; a caller comparing them with plain titles has
    // to remove those first.
    for (QAction *action : top->menu()->actions())
        if (!action->isSeparator())
            entries.append(action->text().trimmed());
    // An open popup grabs the mouse, so the menu is hidden before the test clicks anything else.
    top->menu()->hide();
    return entries;
}

} // namespace

// The balances at the end carry this test. The file states one 200.00 transfer twice, once from
// each account's side, and the two tabs are imported one after the other, so a transfer that is
// not matched with its other half shows up as a wrong total.
TEST(WalkImportTest, AFileOfSeveralAccountsIsImportedTabByTabFromTheImportWindow)
{
    Walk walk(QStringLiteral("import-file-tabs"));
    const QDir documents(QDir(homePath()).filePath(QStringLiteral("Documents")));
    const QString package = documents.filePath(QStringLiteral("Household.mirvo"));
    // The test changes and saves its document, so it works on a copy and leaves the known state as
    // it was for others.
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    // Checking is the document's; the trip fund is not, and its transfers
    // name an account nobody holds.
    const QString qif = documents.filePath(QStringLiteral("bank.qif"));
    {
        // The enclosing block ends the QFile's life, which closes and flushes it before the
        // application opens the same path.
        QFile file(qif);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Checking's -200.00 to [Trip Fund] and Trip Fund's 200.00 from [Checking] are the two
        // sides of one transfer. Groceries stands without brackets and is a category, while
        // [POCKET MONEY] is in brackets and so names an account, one that has no section of its
        // own here.
        file.write("!Account\nNChecking\nTBank\n^\n!Type:Bank\n"
                   "D03/20/2025\nT-200.00\nPTo the trip fund\nL[Trip Fund]\n^\n"
                   "D03/21/2025\nT-30.00\nPGrocer\nLGroceries\n^\n"
                   "!Account\nNTrip Fund\nTBank\n^\n!Type:Bank\n"
                   "D03/20/2025\nT200.00\nPFrom checking\nL[Checking]\n^\n"
                   "D03/22/2025\nT-50.00\nPTo the pocket\nL[POCKET MONEY]\n^\n");
    }
    walk.start({package});
    QMainWindow *main = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(main);
    ASSERT_TRUE(Walk::clickSourceListRow(main, QStringLiteral("Checking")));
    // value(0) gives a null pointer when no document is open, which the next assertion reports,
    // where indexing an empty list would not be allowed.
    AccountsDocument *document = CVLDocumentController::sharedDocumentController().documents().value(0);
    ASSERT_TRUE(document);
    QVTAccountsPackage *accounts = document->accountsPackage();
    // Taken before the import, so the last check is on the change of the balance and does not
    // depend on the figures in the known state.
    const mirvo::Decimal checkingBefore = accounts->primaryAccountForName(QStringLiteral("Checking"))->totalBalance();
    {
        // The watch has to exist before the menu item is chosen, because it is the watch that
        // types the path once the panel appears. A window of another kind gets no path typed.
        WindowWatch choose(QStringLiteral("Import"), [&](QWidget *dialog) {
            if (auto *panel = qobject_cast<QFileDialog *>(dialog))
                typePathAndReturn(panel, qif);
        });
        ASSERT_TRUE(Walk::chooseMenuItem(main, QStringLiteral("File/Import…")));
        ASSERT_TRUE(waitFor([&] { return choose.answered(); }));
    }
    auto *importWindow = qobject_cast<QMainWindow *>(waitForWindow(QStringLiteral("#MultiViewImport"), 15000));
    QStringList shown;
    // Collected before the assertion so that a failure tells which windows were open instead.
    for (QWidget *window : visibleWindows())
        shown.append(window->objectName() + QLatin1Char('/') + window->windowTitle());
    ASSERT_TRUE(importWindow) << shown.join(QStringLiteral(", ")).toStdString();
    // The window can be visible before its tabs have been added, so the count is waited for and
    // not read once.
    ASSERT_TRUE(waitFor([&] { return tabLabels(importWindow).size() == 2; }, 15000));
    walk.shot(QStringLiteral("tabs"), importWindow);
    // This order is not the file's: Checking comes first in the file but second here. The New
    // Account step below expects the sheet to hold "Trip Fund", so that tab must also be the
    // selected one.
    EXPECT_EQ(tabLabels(importWindow), (QStringList{"Trip Fund", "Checking"}));

    // Listed in the Window menu under its document, and the menus work in
    // front of it: New Account… makes the selected tab's account.
    importWindow->activateWindow();
    // The result is not checked. If the window has not become active within two seconds the test
    // goes on, and the menu steps below decide.
    waitFor([&] { return QApplication::activeWindow() == importWindow; }, 2000);
    const QStringList listed = openedMenuEntries(importWindow, QStringLiteral("Window"));
    // As a person reads them: the mnemonic's marker is drawn as an underline.
    QStringList read;
    // remove() changes the string it is called on, so each constant entry is copied first.
    for (const QString &entry : listed)
        read.append(QString(entry).remove(QLatin1Char('&')));
    // The comparison is with a whole entry, not a part of one. On failure the entries are printed
    // as they were read, markers included.
    EXPECT_TRUE(read.contains(importWindow->windowTitle())) << listed.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(importWindow->windowTitle().contains(QStringLiteral("Household")));
    // Looked up on its own first, so that a missing menu item fails differently from one that is
    // there but cannot be chosen.
    QAction *newAccount = Walk::menuBarAction(importWindow, QStringLiteral("Accounts/New Account…"));
    ASSERT_TRUE(newAccount);
    ASSERT_TRUE(Walk::chooseMenuItem(importWindow, QStringLiteral("Accounts/New Account…")));
    auto *sheet = qobject_cast<QDialog *>(waitForWindow(QStringLiteral("#importNewAccountSheet")));
    ASSERT_TRUE(sheet);
    auto *name = sheet->findChild<QLineEdit *>(QStringLiteral("accountNameField"));
    ASSERT_TRUE(name);
    // Nothing is typed into this field. The account is created under the name the sheet proposes,
    // which is the name the wait after the button looks for.
    EXPECT_EQ(name->text(), QStringLiteral("Trip Fund"));
    walk.shot(QStringLiteral("new-account"), sheet);
    ASSERT_TRUE(clickButtonWhenReady(sheet, QStringLiteral("#createAccountButton")));
    ASSERT_TRUE(waitFor([&] { return accounts->primaryAccountForName(QStringLiteral("Trip Fund")) != nullptr; }));
    // Making the account neither removes the tab nor renames it; its transactions still have to be
    // imported.
    EXPECT_EQ(tabLabels(importWindow), (QStringList{"Trip Fund", "Checking"}));

    // Each tab imports with its own Import button.
    for (int tab = 0; tab < 2; ++tab) {
        auto *tabs = importWindow->findChild<QTabWidget *>(QStringLiteral("tabView"));
        ASSERT_TRUE(tabs && tabs->count() > 0);
        // An imported tab goes away and the next one moves up, so index 0 is the right one in both
        // passes.
        tabs->setCurrentIndex(0);
        QPushButton *import = nullptr;
        // The search stays inside the current page, so a button of the same name on the other
        // tab's page cannot be picked.
        for (auto *button : tabs->currentWidget()->findChildren<QPushButton *>(QStringLiteral("importButton")))
            import = button;
        ASSERT_TRUE(import);
        walk.shot(QStringLiteral("tab-%1").arg(tab), importWindow);
        QTest::mouseClick(import, Qt::LeftButton);
        // One tab less after each pass: in pass 0 the count must reach 1 - 0 = 1, in pass 1 it
        // must reach 1 - 1 = 0.
        ASSERT_TRUE(waitFor([&] { return tabs->count() == 1 - tab; }, 10000));
    }
    QVTPrimaryAccount *trip = accounts->primaryAccountForName(QStringLiteral("Trip Fund"));
    QVTPrimaryAccount *pocket = accounts->primaryAccountForName(QStringLiteral("POCKET MONEY"));
    ASSERT_TRUE(trip && pocket) << "a transfer to an account nobody holds makes that account";
    // The bracketed name has to become an account only; a category of the same name would mean the
    // brackets were read as part of a plain category.
    EXPECT_EQ(accounts->categoryForFullName(QStringLiteral("POCKET MONEY")), nullptr);
    // 200.00 in and 50.00 out leave 150.00. Were the transfer booked once from each tab, this
    // would be 200 + 200 - 50 = 350.00.
    EXPECT_EQ(trip->totalBalance(), mirvo::Decimal::fromStringExactly(QStringLiteral("150.00")).value());
    // The file holds only Trip Fund's side of this transfer, -50.00. The other side is made by the
    // import with the opposite sign.
    EXPECT_EQ(pocket->totalBalance(), mirvo::Decimal::fromStringExactly(QStringLiteral("50.00")).value());
    // Checking loses the transfer and the grocer, 200.00 + 30.00 = 230.00. A transfer counted
    // twice would take 430.00.
    EXPECT_EQ(accounts->primaryAccountForName(QStringLiteral("Checking"))->totalBalance(),
              checkingBefore - mirvo::Decimal::fromStringExactly(QStringLiteral("230.00")).value());
}

namespace {

bool writeText(const QString &path, const QByteArray &text)
{
    // WriteOnly empties a file that already exists, and the file is closed when the function
    // returns, before a caller has it imported. A short write gives false.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// The CSV file chosen with File > Import…, its columns named in the set-up
// sheet's header pop-ups (one title per column), then OK.
bool importCSVWithColumns(Walk &walk, QMainWindow *main, const QString &path, const QStringList &columns,
                          const std::function<void(QWidget *)> &look = {})
{
    WindowWatch choose(QStringLiteral("Import"), [&](QWidget *dialog) {
        if (auto *panel = qobject_cast<QFileDialog *>(dialog))
            typePathAndReturn(panel, path);
    });
    // When the menu item cannot be chosen the second condition is not evaluated, so no time is
    // spent waiting for a panel that will not come.
    if (!Walk::chooseMenuItem(main, QStringLiteral("File/Import…")) || !waitFor([&] { return choose.answered(); }))
        return false;
    QWidget *sheet = waitForWindow(QStringLiteral("#QVTImportCSVSetupWindow"), 15000);
    auto *header = sheet ? sheet->findChild<QHeaderView *>(QStringLiteral("csvSetupHeaderView")) : nullptr;
    // The sections must exist before their positions can be asked for. The sheet may show more
    // columns than the caller names; those beyond the list are left as the sheet set them.
    if (!header || !waitFor([&] { return header->isVisible() && header->count() >= columns.size(); }))
        return false;
    for (int column = 0; column < columns.size(); ++column) {
        // The middle is worked out anew for each column, so a width that changed with the previous
        // choice does no harm. A section starting at 120 and 80 wide is clicked at 120 + 40 = 160.
        // The click goes to the viewport because that is the widget of a QHeaderView that receives
        // the mouse.
        const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        bool chosen = false;
        const bool shown = withMenuShownBy([&] { QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle); },
                                           [&](QMenu *menu) { chosen = Walk::clickMenuItem(menu, columns.at(column)); });
        // Two things can go wrong here: no menu opens, or it opens without the wanted title, in
        // which case chosen stays false.
        if (!shown || !chosen)
            return false;
    }
    walk.shot(QStringLiteral("columns"), sheet);
    // Called when every column has its title and before OK closes the sheet, so the sheet is seen
    // in its final state. The default is an empty std::function, which would throw if called,
    // hence the test.
    if (look)
        look(sheet);
    return clickButtonWhenReady(sheet, QStringLiteral("OK"));
}

// The message box that shows next, its text and informative text, answered.
QStringList answeredMessage(Walk &walk, const QString &step, const std::function<void(QWidget *)> &look = {})
{
    QMessageBox *box = nullptr;
    // Boxes are looked for in two ways, first among the top-level widgets and then among the
    // children of those, so a box shown inside its window is found as well. If several are
    // visible, the last one found is taken.
    waitFor([&] {
        for (QWidget *each : QApplication::topLevelWidgets())
            if (auto *message = qobject_cast<QMessageBox *>(each); message && message->isVisible())
                box = message;
        for (QWidget *window : QApplication::topLevelWidgets())
            for (auto *message : window->findChildren<QMessageBox *>())
                if (message->isVisible())
                    box = message;
        return box != nullptr;
    }, 15000);
    // An empty list means that no box came within 15 seconds. A box that was found gives two
    // entries, even if its informative text is empty, so callers check for a size of 2 before they
    // index.
    if (!box)
        return {};
    walk.shot(step, box);
    if (look)
        look(box);
    // The texts are copied before the box is answered, since it need not outlive its closing.
    const QStringList texts{box->text(), box->informativeText()};
    answerMessageBox(box, QStringLiteral("OK"));
    return texts;
}

} // namespace

// A bank's CSV file as it comes: a header row, a blank line, a row whose
// amount is no number and a "Total" footer around its transactions. Only the
// transactions reach the review and the account; one sentence counts the
// rows left out, each by its line. A file of only its header imports
// nothing and says that it holds no transactions.
TEST(WalkImportTest, ACSVFilesHeaderFooterAndUnreadableRowsAreLeftOutAndCounted)
{
    Walk walk(QStringLiteral("import-csv-left-out"));
    const QDir documents(QDir(homePath()).filePath(QStringLiteral("Documents")));
    const QString package = documents.filePath(QStringLiteral("Household.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    const QString statement = documents.filePath(QStringLiteral("statement.csv"));
    // Counted by line, the header is 1, the payees are 2 and 4, the blank line is 3, the fee is 5
    // and the footer is 6. The footer's -7.80 is a good number, the sum of -5.17 and -2.63, so
    // only its date column keeps it out of the account.
    ASSERT_TRUE(writeText(statement, "Date,Payee,Amount\n"
                                     "03/21/2025,Zanzibar Corner,-5.17\n"
                                     "\n"
                                     "03/22/2025,Quillfeather Bakery,-2.63\n"
                                     "03/23/2025,Pending Fee,n/a\n"
                                     "Total,,-7.80\n"));
    const QString header = documents.filePath(QStringLiteral("header.csv"));
    ASSERT_TRUE(writeText(header, "Date,Payee,Amount\n"));
    // Read from the saved package before the application starts. What the import added is later
    // found as the lines missing from this list.
    const QStringList before = savedCheckingLines(package);

    walk.start({package});
    QMainWindow *main = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(main);
    ASSERT_TRUE(Walk::clickSourceListRow(main, QStringLiteral("Checking")));
    const QStringList columns{QStringLiteral("Date"), QStringLiteral("Payee"), QStringLiteral("Amount")};
    ASSERT_TRUE(importCSVWithColumns(walk, main, statement, columns));
    const QStringList leftOut = answeredMessage(walk, QStringLiteral("left-out"));
    ASSERT_EQ(leftOut.size(), 2) << "one sentence says what was left out";
    EXPECT_EQ(leftOut.at(0).toStdString(), "3 records could not be read and were left out.");
    EXPECT_EQ(leftOut.at(1).toStdString(), "Line 1: the date \u201CDate\u201D could not be read.\n"
                                           "Line 5: the amount \u201Cn/a\u201D holds no number.\n"
                                           "Line 6: the date \u201CTotal\u201D could not be read.");

    auto *importWindow = qobject_cast<QMainWindow *>(waitForWindow(QStringLiteral("#MultiViewImport")));
    ASSERT_TRUE(importWindow);
    auto *tabs = importWindow->findChild<QTabWidget *>(QStringLiteral("tabView"));
    ASSERT_TRUE(tabs && tabs->count() == 1);
    QPushButton *import = nullptr;
    // The button can be there before it is ready, so the wait ends only with an enabled one, and
    // import stays null until then.
    ASSERT_TRUE(waitFor([&] {
        for (auto *button : tabs->currentWidget()->findChildren<QPushButton *>(QStringLiteral("importButton")))
            if (button->isEnabled())
                import = button;
        return import != nullptr;
    }));
    walk.shot(QStringLiteral("review"), importWindow);
    QTest::mouseClick(import, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return tabs->count() == 0; }, 10000));
    QStringList added;
    // The package on disk is polled, because the tab can be gone before the document has been
    // saved. Waiting for at least two lines, not exactly two, lets a surplus line end the wait and
    // show up in the comparison below.
    ASSERT_TRUE(waitFor([&] {
        added.clear();
        // Each try rebuilds the list, so it must be cleared or lines found earlier would be added
        // again. A saved line starts with its date, which section() cuts off: "2025-03-21 Zanzibar
        // Corner -5.17" becomes "Zanzibar Corner -5.17".
        for (const QString &line : savedCheckingLines(package))
            if (!before.contains(line))
                added.append(line.section(QLatin1Char(' '), 1, -1));
        return added.size() >= 2;
    })) << added.join(QStringLiteral(" | ")).toStdString();
    // Sorted so that the comparison does not depend on the order in which the document stores the
    // lines.
    added.sort();
    EXPECT_EQ(added, (QStringList{QStringLiteral("Quillfeather Bakery -2.63"), QStringLiteral("Zanzibar Corner -5.17")}))
        << "the transactions alone, none titled by a heading, none of 0";

    // Only a header: nothing imported, and it says so.
    main->activateWindow();
    ASSERT_TRUE(importCSVWithColumns(walk, main, header, columns));
    const QStringList nothing = answeredMessage(walk, QStringLiteral("header-only"));
    ASSERT_EQ(nothing.size(), 2);
    EXPECT_EQ(nothing.at(0).toStdString(), "\u201Cheader.csv\u201D holds no transactions to import.");
    EXPECT_EQ(nothing.at(1).toStdString(), "Line 1: the date \u201CDate\u201D could not be read.");
    // That something does not appear cannot be waited for, so the window is given half a second in
    // which it could show wrongly.
    pause(500);
    EXPECT_FALSE(importWindow->isVisible()) << "no empty review stays open";
    // Still only the two lines from the first file: the header-only file added nothing to the
    // saved account.
    EXPECT_EQ(savedCheckingLines(package).size(), before.size() + 2);
}

// --- the files people get from their banks ----------------------------------------

namespace {

// The set-up sheet's title of a column code, as the sheet shows it in the
// session's language.
QString columnTitle(QVTCSVColumnSetup::Code code)
{
    // The title is put through the application's own localization, so the same column list finds
    // its menu items in an English and in a German session.
    return qvtLocalizedString(QVTCSVColumnSetup::titleForCode(code));
}

// The account's lines as the saved document holds them, "payee amount"
// each (and "→ account" for the other accounts a line moves money to),
// sorted.
QStringList savedLinesOf(const QString &package, const QString &account)
{
    // A transaction with several lines in the account gives one entry for each of them, and lines
    // of other accounts appear only behind an arrow.
    QStringList lines;
    for (const QJsonValue &each : savedTransactions(package)) {
        const QJsonObject transaction = each.toObject();
        const QJsonArray parts = transaction.value(QStringLiteral("lines")).toArray();
        for (const QJsonValue &line : parts) {
            if (line.toObject().value(QStringLiteral("account")).toString() != account)
                continue;
            QString text = transaction.value(QStringLiteral("title")).toString() + QLatin1Char(' ')
                           + line.toObject().value(QStringLiteral("amount")).toString();
            for (const QJsonValue &other : parts) {
                const QString to = other.toObject().value(QStringLiteral("account")).toString();
                // A line without an account name adds no arrow. A purchase therefore reads "Fuel
                // Stop North -42.17", while a transfer would read "Opening Balance -1000 → Visa
                // Card", and the tests can tell the two apart by the text alone.
                if (other != line && !to.isEmpty())
                    text += QStringLiteral(" \u2192 ") + to;
            }
            lines.append(text);
        }
    }
    lines.sort();
    return lines;
}

QStringList savedAccountNames(const QString &package)
{
    // The names keep the order of the probe's answer, so comparing two lists also notices a
    // changed order. An answer without a result gives an empty list, because missing JSON values
    // read as empty.
    QStringList names;
    const QJsonObject dump = askProbe({{QStringLiteral("op"), QStringLiteral("doc.dump")}, {QStringLiteral("path"), package}});
    for (const QJsonValue &account : dump.value(QStringLiteral("result")).toObject().value(QStringLiteral("accounts")).toArray())
        names.append(account.toObject().value(QStringLiteral("fullName")).toString());
    return names;
}

// The review's Import button clicked once it is enabled, and the review
// waited for until it is done.
bool importTheReview(Walk &walk, const QString &step)
{
    auto *importWindow = qobject_cast<QMainWindow *>(waitForWindow(QStringLiteral("#MultiViewImport")));
    auto *tabs = importWindow ? importWindow->findChild<QTabWidget *>(QStringLiteral("tabView")) : nullptr;
    // Meant for a review with exactly one tab; with two, this wait runs out and the function
    // returns false.
    if (!tabs || !waitFor([&] { return tabs->count() == 1; }))
        return false;
    QPushButton *import = nullptr;
    if (!waitFor([&] {
            for (auto *button : tabs->currentWidget()->findChildren<QPushButton *>(QStringLiteral("importButton")))
                if (button->isEnabled())
                    import = button;
            return import != nullptr;
        }))
        return false;
    walk.shot(step, importWindow);
    QTest::mouseClick(import, Qt::LeftButton);
    // The import counts as done when the tab is gone. That says nothing yet about the file on
    // disk, so callers poll the saved package afterwards.
    return waitFor([&] { return tabs->count() == 0; }, 10000);
}

// A German bank's statement as it comes: fields separated by ";" without
// quotes, dates day first, amounts with a decimal comma and thousands
// points, a memo holding a comma. Imported through the window into
// Checking, the saved amounts are the file's to the cent.
// What the German road reads: every sheet, alert and window it meets, in
// German and whole.
struct GermanLook
{
    // Null switches the reading off: the object can then still be called everywhere, but it
    // collects nothing. That lets one road serve both the English and the German run.
    const Catalogue *catalogue = nullptr;
    // Findings from all windows gather in these two lists and are checked once at the end of the
    // road, so the first window with a finding does not hide the later ones.
    QStringList english;
    QStringList cut;

    void operator()(const QString &where, QWidget *window)
    {
        if (!catalogue || !window)
            return;
        // A new reader for each window, so lines found in an earlier window cannot be added a
        // second time.
        GermanReader reader(*catalogue, ownWords());
        reader.readWindow(where, window);
        english += reader.foundLines();
        for (const CutText &text : cutTexts(window))
            cut.append(where + QStringLiteral(": ") + text.described());
    }
    std::function<void(QWidget *)> at(const QString &where)
    {
        // The returned function points back to this object and writes into its lists, so the
        // object must outlive it. The place name is copied, since callers pass a temporary.
        return [this, where](QWidget *window) { (*this)(where, window); };
    }
};

// A pending item's memo corrected in the review, as a person corrects it:
// the review asks whether to make an import rule. Its question is read, then
// "Don't Create Rule" (as the session writes it) answers.
void askTheImportRuleQuestion(Walk &walk, QWidget *importWindow, GermanLook &look)
{
    auto *box = importWindow->findChild<QWidget *>(QStringLiteral("pendingLineItemsBox"));
    QTableView *pending = box ? box->findChild<QTableView *>() : nullptr;
    ASSERT_TRUE(pending && waitFor([&] { return pending->model()->rowCount() > 0; })) << "the review lists its items";
    // The first item has to be selected before the memo field is waited for.
    ASSERT_TRUE(clickRegisterRow(pending, 0));
    QLineEdit *memo = waitForShownChild<QLineEdit>(importWindow, QStringLiteral("memoField"));
    ASSERT_TRUE(memo);
    QTest::mouseClick(memo, Qt::LeftButton);
    // Selects the present memo so that the typing replaces it, where it would otherwise be added
    // to the old text. Return then commits the change, and that brings up the question.
    pressKey(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(memo, QStringLiteral("Karte"));
    QTest::keyClick(memo, Qt::Key_Return);
    QMessageBox *question = nullptr;
    ASSERT_TRUE(waitFor([&] {
        // Found by its name inside the import window and not with answeredMessage(), which would
        // answer with OK.
        question = qobject_cast<QMessageBox *>(shownChild(importWindow, QStringLiteral("importRuleSheet")));
        return question != nullptr;
    }, 5000)) << "correcting a payee asks about a rule";
    pause(200);
    walk.shot(QStringLiteral("rule-question"), question);
    look(QStringLiteral("the import-rule question"), question);
    const QStringList german = look.catalogue->germanOf(QStringLiteral("Do you want to make an import rule for \"%1\"?"));
    ASSERT_FALSE(german.isEmpty());
    // The question on screen has a name in place of "%1", so only the part before the placeholder
    // is compared. In English that would be the text up to and including the opening quotation
    // mark.
    EXPECT_TRUE(question->text().startsWith(german.first().section(QStringLiteral("%1"), 0, 0)))
        << question->text().toStdString();
    QString dontCreate = look.catalogue->germanOf(QStringLiteral("Don't Create Rule")).value(0);
    ASSERT_TRUE(answerMessageBox(question, dontCreate)) << "no button " << dontCreate.toStdString();
    // The sheet must be gone before the caller clicks the Import button in the window that showed
    // it.
    ASSERT_TRUE(waitFor([&] { return !shownChild(importWindow, QStringLiteral("importRuleSheet")); }, 3000));
}

// Returns void because the ASSERT macros leave the function with a plain return. Without a
// catalogue the steps for reading the German are skipped, while the file, the import and the
// expected amounts stay the same.
void importAGermanBanksFile(const char *road, const Catalogue *german = nullptr)
{
    // Declared before the Walk, so it is destroyed after it, and the functions handed out by at()
    // stay usable as long as the walk lasts.
    GermanLook look{german, {}, {}};
    Walk walk(QString::fromLatin1(road));
    const QDir documents(QDir(homePath()).filePath(QStringLiteral("Documents")));
    const QString package = documents.filePath(QStringLiteral("Household.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    const QString statement = documents.filePath(QStringLiteral("Umsaetze.csv"));
    // The umlauts are written as UTF-8 bytes. A hex escape takes in every hex digit that follows
    // it, which works here because the next letters are n, t and r; a text going on with a to f or
    // a digit would have to be split. In the second row the two dates differ, so a mix-up of the
    // date columns shows in the result.
    ASSERT_TRUE(writeText(statement, "Buchungstag;Valuta;Auftraggeber/Empf\xC3\xA4nger;Verwendungszweck;Betrag\r\n"
                                     "21.03.2025;21.03.2025;Zanzibar Corner;Kartenzahlung;-1.234,56\r\n"
                                     "22.03.2025;23.03.2025;Quillfeather Bakery;Br\xC3\xB6tchen, Kuchen;-12,50\r\n"
                                     "24.03.2025;24.03.2025;Arbeitgeber GmbH;Gehalt M\xC3\xA4rz;2.500,00\r\n"));
    const QStringList before = savedCheckingLines(package);

    walk.start({package});
    QMainWindow *main = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(main);
    ASSERT_TRUE(Walk::clickSourceListRow(main, QStringLiteral("Checking")));
    // The second column is left out on purpose. Taken as the date, it would put the bakery on
    // 2025-03-23 instead of 2025-03-22.
    ASSERT_TRUE(importCSVWithColumns(walk, main, statement,
                                     {columnTitle(QVTCSVColumnSetup::Date), columnTitle(QVTCSVColumnSetup::DontImport),
                                      columnTitle(QVTCSVColumnSetup::Payee), columnTitle(QVTCSVColumnSetup::Memo),
                                      columnTitle(QVTCSVColumnSetup::Amount)},
                                     look.at(QStringLiteral("the column sheet"))))
        << "the sheet shows the file's five columns";
    const QStringList leftOut = answeredMessage(walk, QStringLiteral("left-out"), look.at(QStringLiteral("records left out")));
    ASSERT_EQ(leftOut.size(), 2);
    // Both wordings are accepted because this road runs in an English and in a German session.
    EXPECT_TRUE(leftOut.at(1).startsWith(QStringLiteral("Line 1:")) || leftOut.at(1).startsWith(QStringLiteral("Zeile 1:")))
        << "only the header is left out: " << leftOut.join(QLatin1Char('\n')).toStdString();
    // Each record left out has a line of its own in this text, so no line break means that just
    // one was left out and the three transactions were all read.
    EXPECT_FALSE(leftOut.at(1).contains(QLatin1Char('\n'))) << leftOut.at(1).toStdString();
    if (german) {
        QWidget *importWindow = waitForWindow(QStringLiteral("#MultiViewImport"));
        // Gives the review time to finish its layout, since texts are also checked for being cut
        // off.
        pause(500);
        look(QStringLiteral("the review"), importWindow);
        askTheImportRuleQuestion(walk, importWindow, look);
    }
    ASSERT_TRUE(importTheReview(walk, QStringLiteral("review")));

    QStringList added;
    ASSERT_TRUE(waitFor([&] {
        added.clear();
        for (const QString &line : savedCheckingLines(package))
            if (!before.contains(line))
                added.append(line);
        return added.size() >= 3;
    })) << added.join(QStringLiteral(" | ")).toStdString();
    added.sort();
    // "-1.234,56" must become -1234.56 and "2.500,00" must become 2500; with the point taken for a
    // decimal sign the salary would be 2.5. The lines hold date, payee and amount, so the memo
    // changed in the German run makes no difference here.
    EXPECT_EQ(added, (QStringList{QStringLiteral("2025-03-21 Zanzibar Corner -1234.56"),
                                  QStringLiteral("2025-03-22 Quillfeather Bakery -12.5"),
                                  QStringLiteral("2025-03-24 Arbeitgeber GmbH 2500")}))
        << "each amount exactly the file's, each on its day";
    // A file of only its header: the alert that says it holds nothing.
    const QString header = documents.filePath(QStringLiteral("Kopf.csv"));
    ASSERT_TRUE(writeText(header, "Buchungstag;Valuta;Auftraggeber/Empf\xC3\xA4nger;Verwendungszweck;Betrag\r\n"));
    main->activateWindow();
    // The sheet is not read a second time; the first import already did that with the same
    // columns.
    ASSERT_TRUE(importCSVWithColumns(walk, main, header,
                                     {columnTitle(QVTCSVColumnSetup::Date), columnTitle(QVTCSVColumnSetup::DontImport),
                                      columnTitle(QVTCSVColumnSetup::Payee), columnTitle(QVTCSVColumnSetup::Memo),
                                      columnTitle(QVTCSVColumnSetup::Amount)}));
    const QStringList nothing = answeredMessage(walk, QStringLiteral("nothing"), look.at(QStringLiteral("nothing to import")));
    ASSERT_EQ(nothing.size(), 2);
    // Only the file's name is checked, because the rest of the sentence depends on the language.
    EXPECT_TRUE(nothing.at(0).contains(QStringLiteral("Kopf.csv"))) << nothing.at(0).toStdString();
    // In the run without a catalogue both lists are empty, as nothing was read, so these two
    // checks only decide in the German one.
    EXPECT_TRUE(look.english.isEmpty()) << "English in German:\n" << look.english.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(look.cut.isEmpty()) << "cut:\n" << look.cut.join(QLatin1Char('\n')).toStdString();
}

} // namespace

TEST(WalkImportTest, AGermanBanksSemicolonFileReadsExactlyThroughTheWindow)
{
    importAGermanBanksFile("import-csv-german-bank");
}

// The DISABLED_ prefix makes GoogleTest skip this case in an ordinary run. The test after it
// starts it by its full name in a German session, which it needs to find German texts.
TEST(WalkImportTest, DISABLED_AGermanBanksSemicolonFileReadsExactlyInGerman)
{
    const Catalogue catalogue;
    ASSERT_TRUE(catalogue.read());
    // The shared steps name menu items in English, such as "File/Import…"; this lets them match
    // the German titles too. The function refers to the local catalogue, so it may be used only
    // while this test runs.
    matchMenuItemsAlsoBy([&catalogue](const QString &english) { return catalogue.germanOf(english); });
    importAGermanBanksFile("import-csv-german-bank-de", &catalogue);
}

TEST(WalkImportTest, AGermanBanksSemicolonFileReadsExactlyInAGermanSession)
{
    // The name must match the disabled test above letter for letter, so renaming one means
    // renaming the other.
    EXPECT_TRUE(runCaseInAProcessOfItsOwn(QStringLiteral("WalkImportTest.DISABLED_AGermanBanksSemicolonFileReadsExactlyInGerman"),
                                          germanSession()))
        << "the German import failed (above)";
}

// A register exported on its own by a program that knows the card by
// another name: its opening balance names "Visa Card" in brackets. Imported
// into Visa, that line is Visa's own opening balance; no account "Visa
// Card" is offered in the review or made, also when the file's account
// item names the register otherwise again.
TEST(WalkImportTest, ARegisterExportedUnderAnotherNameOpensTheChosenAccount)
{
    Walk walk(QStringLiteral("import-qif-other-name"));
    const QDir documents(QDir(homePath()).filePath(QStringLiteral("Documents")));
    const QString package = documents.filePath(QStringLiteral("Household.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    // Each file its own days, so that the second is not taken for the first.
    const auto transactions = [](int month) {
        // One arg() call fills both places marked %1: month 3 gives D3/14/2025 and D3/18/2025,
        // month 4 the same days in April.
        return QStringLiteral("D%1/14/2025\nT-1000.00\nPOpening Balance\nL[Visa Card]\n^\n"
                              "D%1/18/2025\nT-42.17\nPFuel Stop North\nLAuto:Fuel\n^\n")
            .arg(month)
            .toUtf8();
    };
    // The first file has no account item, and its only hint at a name is [Visa Card]. The second
    // adds "Visa Platinum", so three names stand for the one register.
    const struct
    {
        const char *name;
        QByteArray text;
    } files[] = {
        {"visa.qif", "!Type:CCard\n" + transactions(3)},
        {"visa-platinum.qif", "!Account\nNVisa Platinum\nTCCard\n^\n!Type:CCard\n" + transactions(4)},
    };
    const QStringList accountsBefore = savedAccountNames(package);
    // Checks the starting point: without a Visa account in the known state the comparisons below
    // would mean nothing.
    ASSERT_TRUE(accountsBefore.contains(QStringLiteral("Visa")));
    const QStringList visaBefore = savedLinesOf(package, QStringLiteral("Visa"));

    walk.start({package});
    QMainWindow *main = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(main);
    int imported = 0;
    for (const auto &file : files) {
        SCOPED_TRACE(file.name);
        const QString path = documents.filePath(QString::fromLatin1(file.name));
        ASSERT_TRUE(writeText(path, file.text));
        main->activateWindow();
        ASSERT_TRUE(Walk::clickSourceListRow(main, QStringLiteral("Visa")));
        // A new watch for each file, gone at the end of the pass, so answered() speaks of this
        // file's panel and not of the previous one.
        WindowWatch choose(QStringLiteral("Import"), [&](QWidget *dialog) {
            if (auto *panel = qobject_cast<QFileDialog *>(dialog))
                typePathAndReturn(panel, path);
        });
        ASSERT_TRUE(Walk::chooseMenuItem(main, QStringLiteral("File/Import…")));
        ASSERT_TRUE(waitFor([&] { return choose.answered(); }));
        auto *importWindow = qobject_cast<QMainWindow *>(waitForWindow(QStringLiteral("#MultiViewImport")));
        ASSERT_TRUE(importWindow);
        pause(300);
        // The tab bears the name of the account chosen in the source list, also for the second
        // file, whose account item says "Visa Platinum".
        EXPECT_EQ(tabLabels(importWindow), QStringList{QStringLiteral("Visa")});
        // Goes through every visible button, label and combo box in the window. Widgets of other
        // kinds leave the text empty and pass; of a combo box only the current entry is looked at.
        for (QWidget *each : importWindow->findChildren<QWidget *>()) {
            if (!each->isVisible())
                continue;
            QString text;
            if (auto *button = qobject_cast<QAbstractButton *>(each))
                text = button->text();
            else if (auto *label = qobject_cast<QLabel *>(each))
                text = label->text();
            else if (auto *combo = qobject_cast<QComboBox *>(each))
                text = combo->currentText();
            EXPECT_FALSE(text.contains(QStringLiteral("Visa Card"))) << "offered: " << text.toStdString();
        }
        ASSERT_TRUE(importTheReview(walk, QStringLiteral("review")));
        ++imported;
        QStringList visa;
        // Each file adds two lines, so the first pass waits for two more than before and the
        // second for four. The counter is raised before this wait for that reason.
        ASSERT_TRUE(waitFor([&] {
            visa = savedLinesOf(package, QStringLiteral("Visa"));
            return visa.size() == visaBefore.size() + 2 * imported;
        })) << visa.join(QStringLiteral(" | ")).toStdString();
        // count() compares whole entries, so an opening balance booked as a transfer, with an
        // arrow and an account after its amount, would not be counted. One more is expected after
        // each file.
        EXPECT_EQ(visa.count(QStringLiteral("Opening Balance -1000")), imported)
            << "the opening balance is Visa's own, not a transfer: " << visa.join(QStringLiteral(" | ")).toStdString();
        // The whole list is compared, so this would also notice an account that was renamed or
        // removed.
        EXPECT_EQ(savedAccountNames(package), accountsBefore) << "no account is made";
        // Looks at the stored type as well as the lines. Only opening balances dated 2025 are
        // judged, the year of both files; those of other years are passed over.
        for (const QJsonValue &each : savedTransactions(package)) {
            const QJsonObject transaction = each.toObject();
            if (transaction.value(QStringLiteral("title")).toString() == QStringLiteral("Opening Balance")
                && transaction.value(QStringLiteral("date")).toString().startsWith(QStringLiteral("2025-")))
                EXPECT_NE(transaction.value(QStringLiteral("type")).toString(), QStringLiteral("Transfer"));
        }
    }
}
