/*
 * Runs the sheet that adds a security over a package saved in a temporary folder. A test starts
 * with one stored security, MSFT, and a sheet that isn't open yet. It fills the fields, opens the
 * sheet through begin(), ends it with press(), then checks what the handler recorded in an Ended
 * and what the package holds. One sheet object can be opened several times, so the tests also
 * check that no earlier result is carried into a later round.
 */
#include "PackageTestSupport.h"
#include "UiKitTestSupport.h"

#include "QVTNewSecurityWindowController.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTSecurity.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The sheet on a shown window over a document saved on disk.
class NewSecuritySheetTest : public ::testing::Test
{
protected:
    QTemporaryDir folder;
    std::shared_ptr<QVTAccountsPackage> package = makeDocumentPackage();
    QWidget window;
    // Made from the package and opened over the window, so it is declared after both: members are
    // destroyed in reverse order and the sheet goes first.
    std::unique_ptr<QVTNewSecurityWindowController> sheet;

    struct Ended
    {
        int calls = 0;
        QVTSecurity *security = nullptr;
        QString context;
    };

    void SetUp() override
    {
        mirvo::Error error;
        ASSERT_TRUE(package->writeToURL(folder.filePath(QStringLiteral("Sheet.mirvodoc")), &error));
        // The symbol that the clash test runs into. It also makes orderedActiveSecurities() count
        // 1 at the start.
        existing = package->insertNewSecurity(QStringLiteral("Microsoft"), QStringLiteral("MSFT"),
                                              package->defaultCurrencyCreate(true), &error);
        ASSERT_TRUE(existing && package->save(&error)) << error.localizedDescription().toStdString();
        window.resize(640, 420);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        sheet = std::make_unique<QVTNewSecurityWindowController>(*package);
    }

    // The handler writes into the caller's Ended by reference, so the sheet has to end before that
    // object goes out of scope. The context is copied into the lambda.
    void begin(Ended &ended, const QString &context = QStringLiteral("ctx"))
    {
        sheet->beginSheetModalForWindow(&window, [&ended, context](QVTNewSecurityWindowController *, QVTSecurity *made) {
            ++ended.calls;
            ended.security = made;
            ended.context = context;
        });
        QCoreApplication::processEvents();
    }

    void press(const char *button)
    {
        auto *found = sheet->findChild<QPushButton *>(QString::fromLatin1(button));
        ASSERT_TRUE(found) << button;
        QTest::mouseClick(found, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    QVTSecurity *existing = nullptr;
};

TEST_F(NewSecuritySheetTest, StartsAsAGrowthStockInTheDefaultCurrency)
{
    EXPECT_EQ(sheet->securityType(), 1);
    EXPECT_EQ(sheet->securityRiskType(), 2);
    ASSERT_TRUE(sheet->currency());
    EXPECT_EQ(sheet->currency(), package->defaultCurrencyCreate(false));
    EXPECT_TRUE(sheet->symbol().isEmpty() && sheet->name().isEmpty() && sheet->note().isEmpty());
    EXPECT_EQ(sheet->typePopUp()->count(), 11);
    EXPECT_EQ(sheet->riskTypePopUp()->count(), 4);
}

TEST_F(NewSecuritySheetTest, OkMakesTheSecurityWithEverythingEntered)
{
    QVTCurrency *eur = package->insertNewCurrency(QStringLiteral("EUR"), QStringLiteral("Euro"), QStringLiteral("€"), nullptr);
    ASSERT_TRUE(eur);
    Ended ended;
    sheet->setCurrency(eur);
    begin(ended, QStringLiteral("from the view"));
    EXPECT_EQ(QApplication::activeModalWidget(), sheet.get());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    // The blanks are typed on purpose: the security ends up with "vti", trimmed at both ends but
    // not put in capitals.
    QTest::keyClicks(sheet->symbolField(), QStringLiteral("  vti "));
    QTest::keyClicks(sheet->nameField(), QStringLiteral("Total Market"));
    QTest::keyClicks(sheet->noteField(), QStringLiteral("core holding"));
    // findData() goes by the value stored with the item, so the test doesn't depend on the order
    // of the menu.
    sheet->typePopUp()->setCurrentIndex(sheet->typePopUp()->findData(10));
    sheet->riskTypePopUp()->setCurrentIndex(sheet->riskTypePopUp()->findData(1));
    saveScreenshot(sheet.get(), QStringLiteral("new-security-sheet"));
    press("okButton");

    ASSERT_EQ(ended.calls, 1);
    ASSERT_TRUE(ended.security);
    EXPECT_EQ(ended.context, QStringLiteral("from the view"));
    EXPECT_EQ(ended.security->symbol(), QStringLiteral("vti"));
    EXPECT_EQ(ended.security->name(), QStringLiteral("Total Market"));
    EXPECT_EQ(ended.security->note(), QStringLiteral("core holding"));
    EXPECT_EQ(ended.security->securityType(), 10);
    EXPECT_EQ(ended.security->securityRiskType(), 1);
    EXPECT_EQ(ended.security->currency(), eur);
    EXPECT_FALSE(sheet->isSheetOpen());
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(NewSecuritySheetTest, AClashingSymbolShowsTheErrorAndKeepsTheSheet)
{
    // Case is ignored, and so are blanks and tabs at the ends, so all three clash with MSFT.
    for (const char *clash : {"msft", " MSFT  ", "Msft\t"}) {
        Ended ended;
        sheet->setName(QStringLiteral("Copy"));
        sheet->setSymbol(QString::fromLatin1(clash));
        sheet->setNote(QStringLiteral("kept"));
        begin(ended);
        press("okButton");
        EXPECT_EQ(ended.calls, 0) << clash;
        EXPECT_TRUE(sheet->isSheetOpen()) << clash;
        ASSERT_TRUE(sheet->errorAlert()) << clash;
        EXPECT_EQ(sheet->errorAlert()->text(), QStringLiteral("Invalid security symbol")) << clash;
        EXPECT_EQ(sheet->symbol(), QString::fromLatin1(clash));
        EXPECT_EQ(sheet->name(), QStringLiteral("Copy"));
        EXPECT_EQ(sheet->note(), QStringLiteral("kept"));
        EXPECT_EQ(package->orderedActiveSecurities().size(), 1);
        // The refused OK left the sheet open. Cancel ends it within this round, while the Ended
        // its handler refers to still exists, and the next round can open it again.
        sheet->errorAlert()->close();
        press("cancelButton");
        EXPECT_EQ(ended.calls, 1);
        EXPECT_FALSE(ended.security);
    }
}

TEST_F(NewSecuritySheetTest, CancelAfterAnEarlierOkReportsNone)
{
    Ended first;
    sheet->setSymbol(QStringLiteral("AAPL"));
    begin(first);
    press("okButton");
    ASSERT_TRUE(first.security);

    // The same sheet runs again after making AAPL. Cancel must hand over null, not that earlier
    // security.
    Ended second;
    sheet->setSymbol(QStringLiteral("GOOG"));
    begin(second);
    press("cancelButton");
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(second.security, nullptr);
    EXPECT_FALSE(package->securityWithSymbol(QStringLiteral("GOOG")));
}

TEST_F(NewSecuritySheetTest, WithoutAHandlerTheSheetStillRuns)
{
    sheet->setSymbol(QStringLiteral("IBM"));
    sheet->beginSheetModalForWindow(&window, nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(sheet->isVisible());
    press("okButton");
    EXPECT_FALSE(sheet->isSheetOpen());
    EXPECT_TRUE(package->securityWithSymbol(QStringLiteral("IBM")));
}

} // namespace
