// The import window as a person meets it: a file of several accounts
// imported into an open document, its tabs named by the file's accounts,
// the window in the Window menu, the application's menus working in front
// of it, and each tab imported with its Import button. A CSV file's header,
// footer and unreadable rows are left out and counted.

#include "WalkHarness.h"

#include "AccountsDocument.h"
#include "CVLDocumentController.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace walk;

namespace {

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
    QAction *top = Walk::menuBarAction(window, title);
    if (!top || !top->menu())
        return entries;
    QTest::mouseClick(window->menuBar(), Qt::LeftButton, {}, window->menuBar()->actionGeometry(top).center());
    if (!waitFor([&] { return top->menu()->isVisible(); }, 3000))
        return entries;
    for (QAction *action : top->menu()->actions())
        if (!action->isSeparator())
            entries.append(action->text().trimmed());
    top->menu()->hide();
    return entries;
}

} // namespace

TEST(WalkImportTest, AFileOfSeveralAccountsIsImportedTabByTabFromTheImportWindow)
{
    Walk walk(QStringLiteral("import-file-tabs"));
    const QDir documents(QDir(homePath()).filePath(QStringLiteral("Documents")));
    const QString package = documents.filePath(QStringLiteral("Household.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    // Checking is the document's; the trip fund is not, and its transfers
    // name an account nobody holds.
    const QString qif = documents.filePath(QStringLiteral("bank.qif"));
    {
        QFile file(qif);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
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
    AccountsDocument *document = CVLDocumentController::sharedDocumentController().documents().value(0);
    ASSERT_TRUE(document);
    QVTAccountsPackage *accounts = document->accountsPackage();
    const mirvo::Decimal checkingBefore = accounts->primaryAccountForName(QStringLiteral("Checking"))->totalBalance();
    {
        WindowWatch choose(QStringLiteral("Import"), [&](QWidget *dialog) {
            if (auto *panel = qobject_cast<QFileDialog *>(dialog))
                typePathAndReturn(panel, qif);
        });
        ASSERT_TRUE(Walk::chooseMenuItem(main, QStringLiteral("File/Import…")));
        ASSERT_TRUE(waitFor([&] { return choose.answered(); }));
    }
    auto *importWindow = qobject_cast<QMainWindow *>(waitForWindow(QStringLiteral("#MultiViewImport"), 15000));
    QStringList shown;
    for (QWidget *window : visibleWindows())
        shown.append(window->objectName() + QLatin1Char('/') + window->windowTitle());
    ASSERT_TRUE(importWindow) << shown.join(QStringLiteral(", ")).toStdString();
    ASSERT_TRUE(waitFor([&] { return tabLabels(importWindow).size() == 2; }, 15000));
    walk.shot(QStringLiteral("tabs"), importWindow);
    EXPECT_EQ(tabLabels(importWindow), (QStringList{"Trip Fund", "Checking"}));

    // Listed in the Window menu under its document, and the menus work in
    // front of it: New Account… makes the selected tab's account.
    importWindow->activateWindow();
    waitFor([&] { return QApplication::activeWindow() == importWindow; }, 2000);
    const QStringList listed = openedMenuEntries(importWindow, QStringLiteral("Window"));
    // As a person reads them: the mnemonic's marker is drawn as an underline.
    QStringList read;
    for (const QString &entry : listed)
        read.append(QString(entry).remove(QLatin1Char('&')));
    EXPECT_TRUE(read.contains(importWindow->windowTitle())) << listed.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(importWindow->windowTitle().contains(QStringLiteral("Household")));
    QAction *newAccount = Walk::menuBarAction(importWindow, QStringLiteral("Accounts/New Account…"));
    ASSERT_TRUE(newAccount);
    ASSERT_TRUE(Walk::chooseMenuItem(importWindow, QStringLiteral("Accounts/New Account…")));
    auto *sheet = qobject_cast<QDialog *>(waitForWindow(QStringLiteral("#importNewAccountSheet")));
    ASSERT_TRUE(sheet);
    auto *name = sheet->findChild<QLineEdit *>(QStringLiteral("accountNameField"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), QStringLiteral("Trip Fund"));
    walk.shot(QStringLiteral("new-account"), sheet);
    ASSERT_TRUE(clickButtonWhenReady(sheet, QStringLiteral("#createAccountButton")));
    ASSERT_TRUE(waitFor([&] { return accounts->primaryAccountForName(QStringLiteral("Trip Fund")) != nullptr; }));
    EXPECT_EQ(tabLabels(importWindow), (QStringList{"Trip Fund", "Checking"}));

    // Each tab imports with its own Import button.
    for (int tab = 0; tab < 2; ++tab) {
        auto *tabs = importWindow->findChild<QTabWidget *>(QStringLiteral("tabView"));
        ASSERT_TRUE(tabs && tabs->count() > 0);
        tabs->setCurrentIndex(0);
        QPushButton *import = nullptr;
        for (auto *button : tabs->currentWidget()->findChildren<QPushButton *>(QStringLiteral("importButton")))
            import = button;
        ASSERT_TRUE(import);
        walk.shot(QStringLiteral("tab-%1").arg(tab), importWindow);
        QTest::mouseClick(import, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return tabs->count() == 1 - tab; }, 10000));
    }
    QVTPrimaryAccount *trip = accounts->primaryAccountForName(QStringLiteral("Trip Fund"));
    QVTPrimaryAccount *pocket = accounts->primaryAccountForName(QStringLiteral("POCKET MONEY"));
    ASSERT_TRUE(trip && pocket) << "a transfer to an account nobody holds makes that account";
    EXPECT_EQ(accounts->categoryForFullName(QStringLiteral("POCKET MONEY")), nullptr);
    EXPECT_EQ(trip->totalBalance(), mirvo::Decimal::fromStringExactly(QStringLiteral("150.00")).value());
    EXPECT_EQ(pocket->totalBalance(), mirvo::Decimal::fromStringExactly(QStringLiteral("50.00")).value());
    EXPECT_EQ(accounts->primaryAccountForName(QStringLiteral("Checking"))->totalBalance(),
              checkingBefore - mirvo::Decimal::fromStringExactly(QStringLiteral("230.00")).value());
}

namespace {

bool writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// The CSV file chosen with File > Import…, its columns named in the set-up
// sheet's header pop-ups (one title per column), then OK.
bool importCSVWithColumns(Walk &walk, QMainWindow *main, const QString &path, const QStringList &columns)
{
    WindowWatch choose(QStringLiteral("Import"), [&](QWidget *dialog) {
        if (auto *panel = qobject_cast<QFileDialog *>(dialog))
            typePathAndReturn(panel, path);
    });
    if (!Walk::chooseMenuItem(main, QStringLiteral("File/Import…")) || !waitFor([&] { return choose.answered(); }))
        return false;
    QWidget *sheet = waitForWindow(QStringLiteral("#QVTImportCSVSetupWindow"), 15000);
    auto *header = sheet ? sheet->findChild<QHeaderView *>(QStringLiteral("csvSetupHeaderView")) : nullptr;
    if (!header || !waitFor([&] { return header->isVisible() && header->count() >= columns.size(); }))
        return false;
    for (int column = 0; column < columns.size(); ++column) {
        const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        bool chosen = false;
        const bool shown = withMenuShownBy([&] { QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle); },
                                           [&](QMenu *menu) { chosen = Walk::clickMenuItem(menu, columns.at(column)); });
        if (!shown || !chosen)
            return false;
    }
    walk.shot(QStringLiteral("columns"), sheet);
    return clickButtonWhenReady(sheet, QStringLiteral("OK"));
}

// The message box that shows next, its text and informative text, answered.
QStringList answeredMessage(Walk &walk, const QString &step)
{
    QMessageBox *box = nullptr;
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
    if (!box)
        return {};
    walk.shot(step, box);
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
    ASSERT_TRUE(writeText(statement, "Date,Payee,Amount\n"
                                     "03/21/2025,Zanzibar Corner,-5.17\n"
                                     "\n"
                                     "03/22/2025,Quillfeather Bakery,-2.63\n"
                                     "03/23/2025,Pending Fee,n/a\n"
                                     "Total,,-7.80\n"));
    const QString header = documents.filePath(QStringLiteral("header.csv"));
    ASSERT_TRUE(writeText(header, "Date,Payee,Amount\n"));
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
    ASSERT_TRUE(waitFor([&] {
        added.clear();
        for (const QString &line : savedCheckingLines(package))
            if (!before.contains(line))
                added.append(line.section(QLatin1Char(' '), 1, -1));
        return added.size() >= 2;
    })) << added.join(QStringLiteral(" | ")).toStdString();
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
    pause(500);
    EXPECT_FALSE(importWindow->isVisible()) << "no empty review stays open";
    EXPECT_EQ(savedCheckingLines(package).size(), before.size() + 2);
}
