#include "DocumentTestSupport.h"

#include "QVTAccountsViewControllerBase.h"
#include "QVTDocumentFeatures.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTMainSourceList.h"

#include <QLabel>

using namespace mirvo;

namespace {

// Content a test registers for a row kind: it says which row made it.
class RegisteredContent : public QVTAccountsViewControllerBase
{
public:
    explicit RegisteredContent(const QVTSourceListItem &item) : m_title(item.title) { }
    QString windowTitleDisplayName() const override { return QStringLiteral("Registered ") + m_title; }

protected:
    QWidget *makeView() override { return new QLabel(windowTitleDisplayName()); }

private:
    QString m_title;
};

// A document opened as the application opens it, over whatever features
// the test leaves registered; the registry is given back afterwards.
class DocumentFeaturesTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (controller) {
            QPointer<AccountsDocument> watched(document);
            controller->performClose();
            EXPECT_TRUE(waitFor([&] { return watched.isNull(); }));
        }
        QVTDocumentFeatures::shared() = registered;
    }

    void openDocument()
    {
        Error error;
        document = CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(
            makeDocumentPackage(home.path(QStringLiteral("Features.mirvo"))), true, &error);
        ASSERT_TRUE(document) << error.localizedDescription().toStdString();
        controller = document->mainAccountsWindowController();
        ASSERT_TRUE(controller);
        controller->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
    }

    const QVTDocumentFeatures registered = QVTDocumentFeatures::shared();
    TempHome home;
    ScriptedInteraction interaction;
    AccountsDocument *document = nullptr;
    QVTMainAccountsWindowController *controller = nullptr;
};

TEST_F(DocumentFeaturesTest, TheWindowShowsWhatIsRegisteredForTheSelectedRowsKindAndRunsTheRegisteredSheets)
{
    QList<QVTSourceListItemKind> asked;
    QVTDocumentFeatures::shared().contentViews[QVTSourceListItemKind::ImportRules] =
        [&asked](const QVTSourceListItem &item) -> std::unique_ptr<QVTAccountsViewControllerBase> {
        asked.append(item.kind);
        return std::make_unique<RegisteredContent>(item);
    };
    QList<QVTMainAccountsWindowController *> sheetWindows;
    QVTDocumentFeatures::shared().windowSheets.insert(
        QStringLiteral("makeNewAccountGroup:"),
        [&sheetWindows](QVTMainAccountsWindowController *window) { sheetWindows.append(window); });
    QVTDocumentFeatures::shared().windowSheets.remove(QStringLiteral("makeNewSmartAccount:"));
    openDocument();
    ASSERT_TRUE(controller->mainSourceListController());

    controller->mainSourceListController()->selectManagedItem(QStringLiteral("Smart Import Rules"));
    EXPECT_EQ(asked, QList<QVTSourceListItemKind>{QVTSourceListItemKind::ImportRules});
    ASSERT_TRUE(dynamic_cast<RegisteredContent *>(controller->currentViewController()));
    EXPECT_TRUE(controller->currentViewController()->view()->isVisible());
    saveScreenshot(controller->window(), QStringLiteral("document-window-registered-content"));

    ASSERT_TRUE(controller->validateAction(QStringLiteral("makeNewAccountGroup:"), false));
    controller->performAction(QStringLiteral("makeNewAccountGroup:"), nullptr);
    EXPECT_EQ(sheetWindows, QList<QVTMainAccountsWindowController *>{controller});
    // A command whose sheet no feature gives stays off, and asking for it does nothing.
    EXPECT_FALSE(controller->validateAction(QStringLiteral("makeNewSmartAccount:"), false));
    controller->performAction(QStringLiteral("makeNewSmartAccount:"), nullptr);
    EXPECT_EQ(sheetWindows.size(), 1);
    EXPECT_TRUE(interaction.errors.empty());
}

TEST_F(DocumentFeaturesTest, WithNothingRegisteredTheWindowOpensEmptyItsFeatureCommandsStayOffAndTheDocumentCloses)
{
    QVTDocumentFeatures::shared() = QVTDocumentFeatures();
    openDocument();
    EXPECT_FALSE(controller->mainSourceListController());
    EXPECT_FALSE(controller->sourceList());
    EXPECT_FALSE(controller->currentViewController());
    EXPECT_FALSE(controller->selectedAccount());
    controller->selectPrimaryAccount(nullptr);
    controller->reloadSourceList();

    // The commands that need the source list or a feature's sheet.
    const QStringList commands = {
        QStringLiteral("delete:"),
        QStringLiteral("deleteSelectedAccounts:"),
        QStringLiteral("showAccountEditor:"),
        QStringLiteral("showChildAccountWindow:"),
        QStringLiteral("makeNewAccount:"),
        QStringLiteral("makeNewAccountGroup:"),
        QStringLiteral("makeNewSmartAccount:"),
        QStringLiteral("editLoan:"),
        QStringLiteral("importFromWebsite:"),
    };
    for (const QString &command : commands) {
        EXPECT_FALSE(controller->validateAction(command, false)) << command.toStdString();
        controller->performAction(command, nullptr);
    }
    EXPECT_EQ(document->showAccountManagerWindow(), nullptr);
    EXPECT_EQ(document->showTaxItemsWindow(), nullptr);
    // The document's own commands are untouched.
    EXPECT_TRUE(document->validateAction(QStringLiteral("saveDocument:"), false));
    saveScreenshot(controller->window(), QStringLiteral("document-window-without-features"));
    EXPECT_TRUE(interaction.errors.empty());
}

} // namespace
