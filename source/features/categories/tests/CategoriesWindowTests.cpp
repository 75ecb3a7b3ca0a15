/*
 * Opens a real document with its main window and tries to leave the categories view while an edit
 * is pending. Selecting an account asks the current view to commit first; the switch does not
 * happen while the question is open, and a fresh selection afterwards goes through. The fixture
 * creates and saves its data before showing the window, so that unsaved changes seen later come
 * from the test itself.
 */
#include "DocumentTestSupport.h"

#include "QVTCategoriesViewController.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTMainSourceListController.h"

#include "calculations/QVTCalculationFeaturePackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTPrimaryAccount.h"
#include "runloop/OperationQueue.h"

#include <QLineEdit>
#include <QMessageBox>

namespace {

// The categories row of a real document's main window.
class CategoriesWindowTest : public ::testing::Test
{
protected:
    // Uses the shared document controller, so the window, source list and view controllers are
    // wired as in normal use. Each step depends on the one before it, and a failed assertion ends
    // the set-up there.
    void SetUp() override
    {
        path = makeDocumentPackage(home.path(QStringLiteral("Categories.mirvo")));
        mirvo::Error error;
        document = CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(path, true, &error);
        ASSERT_TRUE(document) << error.localizedDescription().toStdString();
        QVTAccountsPackage *package = document->accountsPackage();
        checking = package->insertNewPrimaryAccount(QStringLiteral("Checking"),
                                                    QVTPrimaryAccount::sourceAccountTypes().constFirst(),
                                                    package->defaultCurrencyCreate(true), &error);
        dining = package->insertNewCategoryWithFullName(QStringLiteral("Food:Dining"), true, true, &error);
        // One check covers both insertions above; the message shows whatever is in the shared
        // error object.
        ASSERT_TRUE(checking && dining) << error.localizedDescription().toStdString();
        ASSERT_TRUE(document->saveDocument(&error));
        controller = document->mainAccountsWindowController();
        controller->window()->resize(1000, 700);
        controller->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
    }

    void TearDown() override
    {
        // Calculations run on an operation queue, so they are waited for before the fixture goes
        // away; the events they may have posted are then handled while its members still exist.
        QVTCalculationFeaturePackage::operationQueue().waitUntilAllOperationsAreFinished();
        QCoreApplication::processEvents();
    }

    TempHome home;
    ScriptedInteraction interaction;
    QString path;
    AccountsDocument *document = nullptr;
    QVTMainAccountsWindowController *controller = nullptr;
    QVTPrimaryAccount *checking = nullptr;
    QVTCategory *dining = nullptr;
};

TEST_F(CategoriesWindowTest, LeavingThroughTheSourceListWithEditsAsksAndKeepsTheView)
{
    controller->mainSourceListController()->selectManagedItem(QStringLiteral("Categories"));
    // The cast yields null when another view is showing, which the next line turns into a readable
    // failure.
    auto *categories = dynamic_cast<QVTCategoriesViewController *>(controller->currentViewController());
    ASSERT_TRUE(categories) << "the categories row shows the categories view";
    EXPECT_TRUE(controller->canSearch());
    categories->selectCategories({dining});
    categories->nameField()->selectAll();
    QTest::keyClicks(categories->nameField(), QStringLiteral("Eating Out"));

    // The pending edit makes this attempt fail, with the question raised as a sheet on the main
    // window.
    controller->selectPrimaryAccount(checking);
    EXPECT_EQ(controller->currentViewController(), categories) << "the view stays";
    QMessageBox *ask = nullptr;
    // Filters by visibility, as a box that was closed may still be a child of the window.
    for (QMessageBox *box : controller->window()->findChildren<QMessageBox *>(QStringLiteral("saveChangesSheet")))
        if (box->isVisible())
            ask = box;
    ASSERT_TRUE(ask);
    for (QAbstractButton *button : ask->buttons())
        if (button->text() == QStringLiteral("Save"))
            button->click();
    QCoreApplication::processEvents();
    // Only the last part of the path changes; the parent Food stays.
    EXPECT_EQ(dining->fullName(), QStringLiteral("Food:Eating Out"));
    EXPECT_FALSE(document->accountsPackage()->managedObjectContext()->hasChanges()) << "saved";

    // Saving did not carry out the earlier request, so the account is selected again, this time
    // with nothing to ask.
    controller->selectPrimaryAccount(checking);
    EXPECT_NE(controller->currentViewController(), categories);
}

} // namespace
