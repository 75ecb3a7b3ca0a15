/*
 * Runs imports from a document through to their review. QVTDocumentImportWindows::install ties the
 * windows to a QVTDocumentImporter; a CSV file then leads to the column sheet, from there to the
 * date chooser, and at last to pending line items in an ImportController pane of the shared import
 * window. The second fixture starts without accounts and follows the pages that ask for one. Panes
 * and sheets go by deferred deletion, so the tests send those events by hand before they look at
 * what is left.
 */
#include "csvsetup/QVTImportCSVSetupTableViewController.h"
#include "csvsetup/QVTImportCSVSetupWindowController.h"
#include "datechooser/QVTDateFormatChooserWindowController.h"
#include "entrypoints/QVTDocumentImporter.h"
#include "review/ImportController.h"
#include "review/MultiViewImportController.h"
#include "review/QVTDocumentImportWindows.h"

#include "ImportEntryTestSupport.h"

#include "NewItemController.h"
#include "QVTImportDictionaryKeys.h"
#include "QVTImportReviewController.h"
#include "QVTMainAccountsWindowController.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"
#include "store/ManagedObjectContext.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A saved document with a checking account, whose importer goes to the
// import windows.
class ImportWindowsHookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        document = openNewDocumentPackage(home);
        ASSERT_TRUE(document);
        checking = insertAccount(document, QStringLiteral("Checking"), insertUSDollar(document));
        mirvo::Error error;
        ASSERT_TRUE(document->saveDocument(&error));
        importer = std::make_unique<QVTDocumentImporter>(document);
        windows = QVTDocumentImportWindows::install(*importer);
        csvPath = home.path(QStringLiteral("statement.csv"));
        QFile file(csvPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The quotes keep the comma of "Shop, Corner" inside one field, so every line has three
        // fields, the title row included.
        file.write("Date,Payee,Amount\n03/14/2025,Bakery,-4.20\n03/15/2025,\"Shop, Corner\",-12.00\n");
    }
    // The importer goes here, before the fixture's members are destroyed, while the temporary home
    // still stands.
    void TearDown() override { importer.reset(); }

    // Needs an open column sheet. Triggering a disabled action does nothing, so the menu is
    // refreshed through aboutToShow before the item is triggered.
    void choose(int column, int code)
    {
        QMenu *menu = windows->csvSetupSheet()->tableViewController()->menuForColumn(column);
        emit menu->aboutToShow();
        for (QAction *item : menu->actions())
            if (!item->isSeparator() && item->data().toInt() == code)
                item->trigger();
    }

    TempHome home;
    AccountsDocument *document = nullptr;
    QVTPrimaryAccount *checking = nullptr;
    std::unique_ptr<QVTDocumentImporter> importer;
    QVTDocumentImportWindows *windows = nullptr;
    QString csvPath;
};

TEST_F(ImportWindowsHookTest, ACSVFileAsksForItsColumnsAndDateFormatThenFillsItsReview)
{
    // True comes back while the column sheet is still open. The pane exists by then, but it stays
    // empty until both the columns and the date format have been answered.
    ASSERT_TRUE(importer->importFileAtPath(csvPath, checking));
    MultiViewImportController *multiView = windows->multiViewImportController();
    ASSERT_TRUE(multiView);
    EXPECT_TRUE(multiView->window()->isVisible());
    ASSERT_EQ(multiView->importControllers().size(), 1);
    ImportController *pane = multiView->importControllers().first();
    EXPECT_TRUE(pane->review().pendingLineItems().isEmpty());
    QVTImportCSVSetupWindowController *sheet = windows->csvSetupSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->tableViewController()->tableRows().size(), 3); // the title row is a row too

    // Codes 1, 2 and 5 are Date, Payee and Amount, in the order of the file's columns.
    choose(0, 1);
    choose(1, 2);
    choose(2, 5);
    sheet->ok();
    // No guesser joined yet: the chooser asks, with the last date text.
    QVTDateFormatChooserWindowController *chooser = windows->dateFormatChooser();
    ASSERT_TRUE(chooser);
    // The sample comes from the last row. Its 15 cannot be a month, so this text shows a person
    // that the month comes first.
    EXPECT_EQ(chooser->sampleDate(), QStringLiteral("03/15/2025"));
    chooser->popUpButton()->setCurrentIndex(chooser->popUpButton()->findText(QStringLiteral("mm/dd/yyyy")));
    chooser->ok();

    const QList<QVTLineItem *> pending = pane->review().pendingLineItems();
    QStringList payees;
    for (const QVTLineItem *line : pending)
        payees.append(line->transaction()->title());
    // Sorted, so that the comparison does not depend on the order in which the line items are
    // handed out.
    payees.sort();
    // The title row reads no date nor amount: it is no transaction, and one
    // sentence on the review's window says it was left out.
    ASSERT_EQ(pending.size(), 2);
    EXPECT_EQ(payees, (QStringList{"Bakery", "Shop, Corner"}));
    // Every visible message box on the window becomes one "text|informative text" entry. Comparing
    // the whole list also proves that there is exactly one such box.
    QStringList said;
    for (auto *box : multiView->window()->findChildren<QMessageBox *>())
        if (box->isVisible())
            said.append(box->text() + QLatin1Char('|') + box->informativeText());
    EXPECT_EQ(said, QStringList{QString::fromUtf8("One record could not be read and was left out.|"
                                                  "Line 1: the date \u201CDate\u201D could not be read.")});
    // 03/14/2025 read with the month first is 14 March, which proves that the chosen format
    // reached the rows.
    for (const QVTLineItem *line : pending)
        if (line->transaction()->title() == QStringLiteral("Bakery"))
            EXPECT_EQ(line->transaction()->date().date(), QDate(2025, 3, 14));
}

TEST_F(ImportWindowsHookTest, CancellingTheColumnsDropsTheEmptyReviewAndTheWindow)
{
    ASSERT_TRUE(importer->importFileAtPath(csvPath, checking));
    MultiViewImportController *multiView = windows->multiViewImportController();
    windows->csvSetupSheet()->cancel();
    // Deferred deletes wait until control returns to an event loop, which does not happen inside a
    // test body, so they are sent here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(multiView->importControllers().isEmpty());
    EXPECT_EQ(multiView->tabView()->count(), 0);
    EXPECT_FALSE(multiView->window()->isVisible());
    // The columns are asked for before the date format, so a cancel at the first sheet means that
    // the chooser was not made at all.
    EXPECT_EQ(windows->dateFormatChooser(), nullptr);
}

// A saved document without accounts: the import window says what to do
// first and offers the document's new-account sheet.
class ImportWindowWithoutAccountsTest : public ::testing::Test
{
protected:
    // No account is inserted, unlike in the fixture above; the tests add one with makeChecking()
    // when they need it.
    void SetUp() override
    {
        document = openNewDocumentPackage(home);
        ASSERT_TRUE(document);
        importer = std::make_unique<QVTDocumentImporter>(document);
        windows = QVTDocumentImportWindows::install(*importer);
    }
    void TearDown() override { importer.reset(); }

    // One register with a single transaction, in the form runImport() takes: a list of maps, each
    // with its type and its list of transactions. It stands in for a file that has already been
    // read.
    QVariantList bakeryRegister() const
    {
        // Noon UTC keeps the calendar day the same over most time zones: at UTC-11 it is 01:00 and
        // at UTC+11 it is 23:00, both still 14 March.
        const QVariantMap bakery{{QVTImportKey::date, QDateTime(QDate(2025, 3, 14), QTime(12, 0), QTimeZone::utc())},
                                 {QVTImportKey::payee, QStringLiteral("Bakery")},
                                 {QVTImportKey::amount, QVariant::fromValue(mirvo::Decimal::fromString(QStringLiteral("-4.20")))}};
        return {QVariantMap{{QStringLiteral("registerType"), 0}, {QStringLiteral("transactions"), QVariantList{bakery}}}};
    }
    // The new-account assistant's sheets on the main window.
    QList<QDialog *> newAccountSheets() const
    {
        // findChildren() searches at every depth and also returns dialogs that are closed but not
        // yet deleted, hence the check for visibility as well as for the name.
        QList<QDialog *> sheets;
        for (QDialog *dialog : document->mainAccountsWindowController()->window()->findChildren<QDialog *>())
            if (dialog->objectName() == QStringLiteral("QVTAssistantWindow") && dialog->isVisible())
                sheets.append(dialog);
        return sheets;
    }
    // The new-account sheet may have made the dollar already.
    QVTPrimaryAccount *makeChecking() const
    {
        QVTCurrency *dollar = QVTCurrency::currencyForCurrencyCode(QStringLiteral("USD"), document->managedObjectContext());
        QVTPrimaryAccount *account = insertAccount(document, QStringLiteral("Checking"), dollar ? dollar : insertUSDollar(document));
        // The account lists hear of the insert as the event loop would tell them.
        document->managedObjectContext()->processPendingChanges();
        return account;
    }
    // The fixed size makes the pictures comparable, and the wait lets the resize and repaint
    // happen before the grab.
    static void grab(QWidget *window, const QString &name)
    {
        window->resize(900, 560);
        QTest::qWait(30);
        QDir().mkpath(QStringLiteral(MIRVO_SCREENSHOT_DIR));
        EXPECT_TRUE(window->grab().save(QDir(QStringLiteral(MIRVO_SCREENSHOT_DIR)).filePath(name + QStringLiteral(".png"))));
    }
    static QString textOf(const QWidget *page, const char *name)
    {
        const QLabel *label = page->findChild<QLabel *>(QString::fromLatin1(name));
        // A missing label comes back as a text that names it, so the comparison fails with a
        // readable message instead of through a null pointer.
        return label ? label->text() : QStringLiteral("no label %1").arg(QString::fromLatin1(name));
    }

    TempHome home;
    AccountsDocument *document = nullptr;
    std::unique_ptr<QVTDocumentImporter> importer;
    QVTDocumentImportWindows *windows = nullptr;
};

TEST_F(ImportWindowWithoutAccountsTest, AReviewAsksForAnAccountAndGoesWithTheWindowWhileItHasNone)
{
    // A null account means that none was picked for the register; with no account in the document
    // either, the review still opens and asks for one.
    windows->runImport(bakeryRegister(), nullptr);
    MultiViewImportController *multiView = windows->multiViewImportController();
    ASSERT_TRUE(multiView);
    ASSERT_EQ(multiView->importControllers().size(), 1);
    ImportController *review = multiView->importControllers().first();
    EXPECT_TRUE(multiView->window()->isVisible());
    // Two pages are told apart: the empty page belongs to a window without reviews, the
    // no-accounts page to a review that has nowhere to import to.
    EXPECT_FALSE(multiView->showsEmptyPage());
    EXPECT_TRUE(review->showsNoAccountsPage());
    EXPECT_EQ(multiView->tabLabelOf(review), QStringLiteral("Import"));
    EXPECT_EQ(textOf(review->noAccountsPage(), "noAccountsMessage"), QStringLiteral("Create an account to import into."));
    grab(multiView->window(), QStringLiteral("import-review-no-accounts"));

    QPushButton *newAccount = review->noAccountsPage()->findChild<QPushButton *>(QStringLiteral("newAccountButton"));
    ASSERT_TRUE(newAccount);
    EXPECT_EQ(newAccount->text(), QString::fromUtf8("New Account…"));
    // The review's own New Account… sheet, on the import window.
    newAccount->click();
    auto *sheet = multiView->window()->findChild<QDialog *>(QStringLiteral("importNewAccountSheet"));
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    // The sheet is closed and its deletion carried out before the account is made, so nothing of
    // it is left for the rest of the test.
    sheet->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // An account made meanwhile: the review waits for it to be chosen.
    makeChecking();
    // The window is told of the new account by hand; the review then swaps its no-accounts page
    // for the pop-up.
    multiView->accountsDidChange();
    EXPECT_FALSE(review->showsNoAccountsPage());
    // The new account is the only entry, with no placeholder beside it, and being listed does not
    // yet make it chosen.
    EXPECT_EQ(review->accountsPopUp()->count(), 1);
    EXPECT_EQ(review->accountsPopUp()->itemText(0), QStringLiteral("Checking"));

    // Closed without an account chosen: nothing was prepared, the tab goes,
    // once the person agreed to leave its item.
    ConfirmingInteraction interaction;
    // Closing asks a question first, so the interaction that answers it has to exist before this
    // call. Comparing the whole list of questions also shows that it is asked once.
    multiView->window()->close();
    EXPECT_EQ(interaction.questions, std::vector<QString>{QStringLiteral("Close the import window?")});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(multiView->importControllers().isEmpty());
    EXPECT_EQ(multiView->tabView()->count(), 0);
    EXPECT_FALSE(multiView->window()->isVisible());
}

TEST_F(ImportWindowWithoutAccountsTest, TheWindowWithNoReviewSaysSoAndOffersAnAccountWhileThereIsNone)
{
    // This action opens the window without an import, so it has no review and shows its own empty
    // page.
    importer->performAction(QStringLiteral("showImportWindow:"), nullptr);
    MultiViewImportController *multiView = windows->multiViewImportController();
    ASSERT_TRUE(multiView);
    EXPECT_TRUE(multiView->window()->isVisible());
    EXPECT_TRUE(multiView->showsEmptyPage());
    EXPECT_EQ(multiView->emptyMessage()->text(), QStringLiteral("Create an account to import into."));
    EXPECT_TRUE(multiView->newAccountButton()->isVisible());
    grab(multiView->window(), QStringLiteral("import-window-no-accounts"));
    multiView->newAccountButton()->click();
    // The button of the empty page opens the assistant on the document's main window, whereas the
    // button inside a review opens its sheet on the import window.
    ASSERT_EQ(newAccountSheets().size(), 1);
    newAccountSheets().first()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(); // the assistant's scratch package goes on the main thread

    makeChecking();
    // Hidden and asked for again, so that the page is read after a fresh showing, now with an
    // account in the document.
    multiView->window()->hide();
    importer->performAction(QStringLiteral("showImportWindow:"), nullptr);
    EXPECT_TRUE(multiView->showsEmptyPage());
    EXPECT_EQ(multiView->emptyMessage()->text(),
              QString::fromUtf8("No import to review. Choose File > Import… to bring in a file."));
    EXPECT_FALSE(multiView->newAccountButton()->isVisible());
    grab(multiView->window(), QStringLiteral("import-window-empty"));

    // A review fills the window; the empty page is back when it is gone.
    windows->runImport(bakeryRegister(), document->accountsPackage()->primaryAccountForName(QStringLiteral("Checking")));
    // One pane is enough to take the place of the empty page.
    EXPECT_FALSE(multiView->showsEmptyPage());
    ASSERT_EQ(multiView->importControllers().size(), 1);
    mirvo::Error error;
    // Importing the only review ends it. Its pane is gone once the deferred deletes have run, and
    // the window falls back to the empty page.
    ASSERT_TRUE(multiView->importControllers().first()->review().import(&error));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(multiView->showsEmptyPage());
}

} // namespace
