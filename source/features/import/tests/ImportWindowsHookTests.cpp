#include "csvsetup/QVTImportCSVSetupTableViewController.h"
#include "csvsetup/QVTImportCSVSetupWindowController.h"
#include "datechooser/QVTDateFormatChooserWindowController.h"
#include "entrypoints/QVTDocumentImporter.h"
#include "review/ImportController.h"
#include "review/MultiViewImportController.h"
#include "review/QVTDocumentImportWindows.h"

#include "ImportEntryTestSupport.h"

#include "QVTImportReviewController.h"
#include "QVTMainAccountsWindowController.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"
#include "store/ManagedObjectContext.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QTabWidget>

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
        file.write("Date,Payee,Amount\n03/14/2025,Bakery,-4.20\n03/15/2025,\"Shop, Corner\",-12.00\n");
    }
    void TearDown() override { importer.reset(); }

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

    choose(0, 1);
    choose(1, 2);
    choose(2, 5);
    sheet->ok();
    // No guesser joined yet: the chooser asks, with the last date text.
    QVTDateFormatChooserWindowController *chooser = windows->dateFormatChooser();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->sampleDate(), QStringLiteral("03/15/2025"));
    chooser->popUpButton()->setCurrentIndex(chooser->popUpButton()->findText(QStringLiteral("mm/dd/yyyy")));
    chooser->ok();

    const QList<QVTLineItem *> pending = pane->review().pendingLineItems();
    QStringList payees;
    for (const QVTLineItem *line : pending)
        payees.append(line->transaction()->title());
    payees.sort();
    // The title row reads no date nor amount: it is a pending item the person can untick.
    ASSERT_EQ(pending.size(), 3);
    EXPECT_EQ(payees, (QStringList{"Bakery", "Payee", "Shop, Corner"}));
    for (const QVTLineItem *line : pending)
        if (line->transaction()->title() == QStringLiteral("Bakery"))
            EXPECT_EQ(line->transaction()->date().date(), QDate(2025, 3, 14));
}

TEST_F(ImportWindowsHookTest, CancellingTheColumnsDropsTheEmptyReviewAndTheWindow)
{
    ASSERT_TRUE(importer->importFileAtPath(csvPath, checking));
    MultiViewImportController *multiView = windows->multiViewImportController();
    windows->csvSetupSheet()->cancel();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(multiView->importControllers().isEmpty());
    EXPECT_EQ(multiView->tabView()->count(), 0);
    EXPECT_FALSE(multiView->window()->isVisible());
    EXPECT_EQ(windows->dateFormatChooser(), nullptr);
}

} // namespace
