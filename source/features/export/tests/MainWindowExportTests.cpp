/*
 * Drives the export assistant's first page from two entry points. One test opens a saved document
 * and performs the window controller's "export:" action; the other calls qvtBeginExportAssistant
 * directly on a bare widget with a German translator installed. Both cast the current view
 * controller to the type page, check it, take a screenshot and cancel.
 */
#include "DocumentTestSupport.h"

#include "QVTAssistantWindowController.h"
#include "QVTExportTypeViewController.h"

#include "QVTExportAssistant.h"
#include "QVTMainAccountsWindowController.h"
#include "localization/QVTApplicationTranslator.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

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
    // The search covers only the window's own object tree, so finding the assistant also proves it
    // was parented to this window.
    auto *assistant = window->findChild<QVTAssistantWindowController *>();
    ASSERT_TRUE(assistant);
    EXPECT_TRUE(assistant->isVisible());
    // The cast gives null if the assistant opens on another page, so the assertion must come
    // before the page is used.
    auto *type = dynamic_cast<QVTExportTypeViewController *>(assistant->currentViewController());
    ASSERT_TRUE(type);
    EXPECT_EQ(type->exportInfo()->accountsPackage(), document->accountsPackage());
    EXPECT_EQ(type->exportInfo()->exportType(), QVTExportInfo::QIF);
    saveScreenshot(window, QStringLiteral("export-main-window"));
    assistant->cancel();
    // Looks the assistant up afresh on each poll instead of using the old pointer, which may
    // dangle once cancelling has removed it.
    EXPECT_TRUE(waitFor([&] { return !window->findChild<QVTAssistantWindowController *>(); }));
}

// A German user gets the assistant in German.
TEST(MainWindowExport, TheAssistantSpeaksTheUsersLanguage)
{
    std::unique_ptr<QTranslator> german = QVTApplicationTranslator::translatorForLanguages({QStringLiteral("de-DE")});
    ASSERT_TRUE(german);
    // Installed before the assistant is built, so that texts looked up during construction are
    // already German. The application does not take ownership; the unique_ptr keeps the translator
    // alive.
    QCoreApplication::installTranslator(german.get());
    QWidget window;
    window.resize(700, 480);
    window.show();
    QPointer<QVTAssistantWindowController> assistant = qvtBeginExportAssistant(&window, nullptr);
    auto *type = dynamic_cast<QVTExportTypeViewController *>(assistant->currentViewController());
    ASSERT_TRUE(type);
    EXPECT_EQ(type->view()->findChild<QLabel *>(QStringLiteral("exportInfoField"))->text(),
              QStringLiteral("Üblich für die Übertragung von Finanzdaten zwischen Finanzprogrammen."));
    // A null result means the first page has no back button at all, not a hidden or disabled one.
    EXPECT_EQ(type->buttonBarView()->findChild<QPushButton *>(QStringLiteral("backButton")), nullptr);
    EXPECT_EQ(type->buttonBarView()->findChild<QPushButton *>(QStringLiteral("continueButton"))->text(),
              QStringLiteral("Fortfahren"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(assistant));
    saveScreenshot(assistant, QStringLiteral("export-type-de"));
    assistant->cancel();
    // The translator is application-wide, so leaving it installed would affect whatever runs later
    // in this process.
    QCoreApplication::removeTranslator(german.get());
}
