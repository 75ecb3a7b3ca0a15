// The import window as a person meets it: a file of several accounts
// imported into an open document, its tabs named by the file's accounts,
// the window in the Window menu, the application's menus working in front
// of it, and each tab imported with its Import button.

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
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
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
