/*
 * Drives the securities row of a main window from end to end on a real document on disk. The
 * fixture builds a document package, opens it, adds two securities, saves, and shows the window;
 * the test then selects the row, narrows the list through the toolbar search field, and opens the
 * same view in a child window. Each stage relies on the one before it, so preconditions use ASSERT
 * and stop the test early.
 */
#include "DocumentTestSupport.h"

#include "QVTChildAccountWindowController.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTMainSourceListController.h"
#include "QVTSecuritiesViewController.h"

#include "calculations/QVTCalculationFeaturePackage.h"
#include "primary/QVTSecurity.h"
#include "runloop/OperationQueue.h"

#include <QLineEdit>

namespace {

// The securities row of a real document's main window.
class SecuritiesWindowTest : public ::testing::Test
{
protected:
    // A failed ASSERT here returns from SetUp and the test body is skipped, but TearDown still
    // runs, which is why TearDown uses neither document nor controller.
    void SetUp() override
    {
        path = makeDocumentPackage(home.path(QStringLiteral("Securities.mirvo")));
        mirvo::Error error;
        document = CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(path, true, &error);
        ASSERT_TRUE(document) << error.localizedDescription().toStdString();
        QVTAccountsPackage *package = document->accountsPackage();
        // Two securities are the least that lets a search show both a match and an exclusion.
        for (const auto &[name, symbol] : {std::pair{"Apple Computer", "AAPL"}, std::pair{"Microsoft", "MSFT"}})
            ASSERT_TRUE(package->insertNewSecurity(QString::fromLatin1(name), QString::fromLatin1(symbol),
                                                   package->defaultCurrencyCreate(true), &error));
        ASSERT_TRUE(document->saveDocument(&error));
        controller = document->mainAccountsWindowController();
        controller->window()->resize(1000, 700);
        controller->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
    }

    void TearDown() override
    {
        // Queued calculations must finish before the members, including the temporary home, are
        // destroyed; events they posted are then delivered.
        QVTCalculationFeaturePackage::operationQueue().waitUntilAllOperationsAreFinished();
        QCoreApplication::processEvents();
    }

    TempHome home;
    ScriptedInteraction interaction;
    QString path;
    AccountsDocument *document = nullptr;
    QVTMainAccountsWindowController *controller = nullptr;
};

TEST_F(SecuritiesWindowTest, TheSecuritiesRowShowsTheViewSearchedFromTheToolbarAndInAChildWindow)
{
    controller->mainSourceListController()->selectManagedItem(QStringLiteral("Securities"));
    auto *securities = dynamic_cast<QVTSecuritiesViewController *>(controller->currentViewController());
    ASSERT_TRUE(securities) << "the securities row shows the securities view";
    EXPECT_EQ(securities->visibleSecurities().size(), 2);
    ASSERT_TRUE(controller->canSearch());
    // "msf" occurs in the symbol MSFT but not in the name Microsoft, so this match has to come
    // from the symbol, and ignoring case.
    QTest::keyClicks(controller->searchField(), QStringLiteral("msf"));
    // The search is applied only after a delay, so the wait outlasts it by 80 ms.
    QTest::qWait(QVTSecuritiesViewController::kSearchDelayMs + 80);
    ASSERT_EQ(securities->visibleSecurities().size(), 1);
    EXPECT_EQ(securities->visibleSecurities().first()->symbol(), QStringLiteral("MSFT"));

    auto *child = dynamic_cast<QVTChildAccountWindowController *>(
        controller->showChildAccountWindowForViewController(*securities));
    ASSERT_TRUE(child);
    EXPECT_EQ(child->contentIdentifier(), QStringLiteral("Securities"));
    auto *copy = dynamic_cast<QVTSecuritiesViewController *>(child->accountsViewController());
    ASSERT_TRUE(copy);
    // The child window needs a view controller of its own, while both controllers work on the same
    // accounts package.
    EXPECT_NE(copy, securities);
    EXPECT_EQ(copy->accountsPackage(), document->accountsPackage());
}

} // namespace
