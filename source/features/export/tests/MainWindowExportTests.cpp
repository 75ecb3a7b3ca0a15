#include "DocumentTestSupport.h"

#include "QVTAssistantWindowController.h"
#include "QVTExportTypeViewController.h"

#include "QVTMainAccountsWindowController.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"

#include <QTest>

#include <gtest/gtest.h>

// The Export… command of a document's main window starts the assistant as
// a sheet on that window, over that document.
TEST(MainWindowExport, TheCommandRunsTheAssistantOnTheWindow)
{
    TempHome home;
    const QString path = makeDocumentPackage(home.path(QStringLiteral("Export.mirvo")));
    mirvo::Error error;
    AccountsDocument *document = CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(path, true, &error);
    ASSERT_TRUE(document) << error.localizedDescription().toStdString();
    QVTMainAccountsWindowController *controller = document->mainAccountsWindowController();
    QWidget *window = controller->window();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    ASSERT_TRUE(controller->respondsToAction(QStringLiteral("export:")));
    ASSERT_TRUE(controller->validateAction(QStringLiteral("export:"), false));
    controller->performAction(QStringLiteral("export:"), nullptr);
    auto *assistant = window->findChild<QVTAssistantWindowController *>();
    ASSERT_TRUE(assistant);
    EXPECT_TRUE(assistant->isVisible());
    auto *type = dynamic_cast<QVTExportTypeViewController *>(assistant->currentViewController());
    ASSERT_TRUE(type);
    EXPECT_EQ(type->exportInfo()->accountsPackage(), document->accountsPackage());
    EXPECT_EQ(type->exportInfo()->exportType(), QVTExportInfo::QIF);
    saveScreenshot(window, QStringLiteral("export-main-window"));
    assistant->cancel();
    EXPECT_TRUE(waitFor([&] { return !window->findChild<QVTAssistantWindowController *>(); }));
}
