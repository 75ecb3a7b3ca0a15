/*
 * Checks that a document window's layout survives closing and reopening: frame, divider, side
 * pane, source list state and per-account view settings. The first tests work on the settings
 * object alone, through its defaults, a save and reload of the document package, and an archive
 * that lacks most keys. The last one goes the whole way with a real window, which reads the
 * settings when it opens and stores them when it closes. The archive class has to be registered
 * before settings are encoded or decoded directly, and a document must be gone before its path is
 * opened again, or the second half would not test what was stored.
 */
#include "DocumentTestSupport.h"

#include "QVTAccountsViewControllerBase.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTMainWindowSettings.h"

#include "archive/KeyedArchiveRegistry.h"
#include "archive/KeyedArchiver.h"
#include "archive/KeyedUnarchiver.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"
#include "splitview/MainDocumentSplitView.h"
#include "store/ManagedObjectContext.h"

#include <QTreeWidget>

using namespace mirvo;

namespace {

// Settings as an older version wrote them: only the frame.
struct FrameOnlySettings
{
    // The one value that goes into the archive; the keys for the other settings are absent from
    // it.
    QRectF frame;
};

} // namespace

// Makes the struct usable in a QVariant, which is how the archiver receives it. The macro
// specialises a global template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(FrameOnlySettings)

TEST(MainWindowSettingsTest, ANewObjectHasItsCreationDefaults)
{
    QVTMainWindowSettings settings;
    EXPECT_TRUE(settings.windowFrame().isNull());
    // A new object says -1 for a divider that was never placed, which keeps it apart from the 0
    // that a missing archive key gives.
    EXPECT_EQ(settings.dividerPosition(), -1.0);
    EXPECT_TRUE(settings.showAuxiliaryView());
    // The order of these three checks matters: reading the expanded items creates the set, so the
    // same question is answered with false before the read and with true after it.
    EXPECT_FALSE(settings.hasSourceListExpandedItems());
    EXPECT_TRUE(settings.sourceListExpandedItems().isEmpty());
    EXPECT_TRUE(settings.hasSourceListExpandedItems());
    EXPECT_TRUE(settings.sourceListSelectedItemId().isNull());
    EXPECT_TRUE(settings.accountsViewControllerSettings().isEmpty());
}

// Writes through one package and reads through another. The first goes out of scope before the
// second is made, so the values compared at the end can only come from the file.
TEST(MainWindowSettingsTest, RoundTripsThroughTheDocumentSettingsFile)
{
    TempHome home;
    QVTMainWindowSettings::registerArchiveClass();
    const QString path = makeDocumentPackage(home.path(QStringLiteral("Settings.mirvo")));
    {
        auto package = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
        Error error;
        ASSERT_TRUE(package->readFromURL(path, std::nullopt, &error));
        auto settings = qvtMainWindowSettings(package.get());
        // Both calls must give the same object; otherwise the changes made below could go into a
        // copy that is not the one saved.
        EXPECT_EQ(settings, qvtMainWindowSettings(package.get())) << "one object per document";
        // The fractional 12.5 would expose a frame rounded to whole pixels on its way to the file.
        settings->setWindowFrame(QRectF(12.5, 40, 900, 640));
        settings->setDividerPosition(260);
        settings->setShowAuxiliaryView(false);
        // The getter returns a reference, so the insert changes the stored set itself.
        settings->sourceListExpandedItems().insert(QStringLiteral("ACCOUNTS"));
        settings->setSourceListSelectedItemId(QStringLiteral("account-1"));
        settings->accountsViewControllerSettings().insert(QStringLiteral("account-1"), QByteArray("state"));
        package->markSettingsDirty();
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    }
    // A fresh package with no settings object yet, so everything has to be decoded from disk.
    auto package = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
    Error error;
    ASSERT_TRUE(package->readFromURL(path, std::nullopt, &error)) << error.localizedDescription().toStdString();
    auto settings = qvtMainWindowSettings(package.get());
    EXPECT_EQ(settings->windowFrame(), QRectF(12.5, 40, 900, 640));
    EXPECT_EQ(settings->dividerPosition(), 260);
    EXPECT_FALSE(settings->showAuxiliaryView());
    EXPECT_TRUE(settings->sourceListExpandedItems().contains(QStringLiteral("ACCOUNTS")));
    EXPECT_EQ(settings->sourceListSelectedItemId(), QStringLiteral("account-1"));
    EXPECT_EQ(settings->accountsViewControllerSettings().value(QStringLiteral("account-1")).toByteArray(),
              QByteArray("state"));
}

TEST(MainWindowSettingsTest, KeysMissingFromTheArchiveDecodeToZeroValuesNotDefaults)
{
    QVTMainWindowSettings::registerArchiveClass();
    // The encoder is tied to this test's own type, so the one for the real settings stays as it
    // is. It writes the frame as a string and returns the real settings' class name, and that is
    // why the archive decodes as QVTMainWindowSettings.
    KeyedArchiveRegistry::shared().registerEncoder(
        QMetaType::fromType<FrameOnlySettings>(), [](KeyedArchiver &archiver, const QVariant &value) {
            archiver.encodeObject(qvtStringFromRect(value.value<FrameOnlySettings>().frame), QStringLiteral("windowFrame"));
            return QString::fromLatin1(kQVTMainWindowSettingsKey);
        });
    const QByteArray archive =
        KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(FrameOnlySettings{QRectF(1, 2, 300, 400)}));
    ASSERT_FALSE(archive.isEmpty());
    Error error;
    const QVariant decoded =
        KeyedUnarchiver::unarchive(archive, {QString::fromLatin1(kQVTMainWindowSettingsKey)}, &error);
    ASSERT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
    auto settings = decoded.value<QVTMainWindowSettings::Pointer>();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->windowFrame(), QRectF(1, 2, 300, 400));
    // Decoding does not fall back on the creation defaults: the divider is 0 instead of -1, and
    // the side pane is hidden instead of shown.
    EXPECT_EQ(settings->dividerPosition(), 0.0);
    EXPECT_FALSE(settings->showAuxiliaryView());
    EXPECT_TRUE(settings->sourceListSelectedItemId().isNull());
    // Asked before the first read of the items, since that read would create the set.
    EXPECT_FALSE(settings->hasSourceListExpandedItems());
    EXPECT_FALSE(settings->hasAccountsViewControllerSettings());
    settings->sourceListExpandedItems().insert(QStringLiteral("x")); // made on first read, then kept
    EXPECT_EQ(settings->sourceListExpandedItems().size(), 1);
}

TEST(MainWindowTest, TheWindowTakesItsStoredFrameDividerAndPaneAndKeepsThemOnClose)
{
    TempHome home;
    ScriptedInteraction interaction;
    const QString path = makeDocumentPackage(home.path(QStringLiteral("Window.mirvo")));
    Error error;
    AccountsDocument *document =
        CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(path, true, &error);
    ASSERT_TRUE(document);
    auto *controller = document->mainAccountsWindowController();
    QWidget *window = controller->window();
    // A new document: the built-in frame, the pane shown.
    EXPECT_TRUE(controller->auxiliaryViewVisible());
    EXPECT_EQ(window->size(), QSize(960, 620));
    EXPECT_TRUE(window->findChild<QWidget *>(QStringLiteral("progressDisplay")));

    // An account in the source list, selected, shows its content.
    auto *currency = QVTCurrency::insertNewCurrency(QStringLiteral("EUR"), QStringLiteral("Euro"), QStringLiteral("€"),
                                                    document->managedObjectContext(), &error);
    ASSERT_TRUE(currency);
    // The currency is inserted first because the account's relationship has to point at an
    // existing object.
    auto *account = document->managedObjectContext()->insertNewObject<QVTPrimaryAccount>(QStringLiteral("PrimaryAccount"));
    account->markAsCreated();
    account->setStringValue(QStringLiteral("name"), QStringLiteral("Checking"));
    account->setToOne(QStringLiteral("currency"), currency);
    ASSERT_TRUE(document->saveDocument(&error));
    // The account is new to the store, so the list is rebuilt before the account can be selected
    // in it.
    controller->reloadSourceList();
    controller->selectPrimaryAccount(account);
    EXPECT_EQ(controller->selectedAccount(), account);
    EXPECT_EQ(document->selectedAccount(), account);
    EXPECT_EQ(controller->currentViewController()->windowTitleDisplayName(), QStringLiteral("Checking"));
    QTest::qWait(30);
    saveScreenshot(window, QStringLiteral("document-window"));

    // A frame whole on the screen (800×600 off screen), title bar and border
    // included: it comes back as it was.
    window->setGeometry(8, 40, 776, 500);
    // The two widths add up to the window's 776.
    controller->splitView()->setSizes({300, 476});
    // QSplitter sends this signal for a moved handle but not for setSizes, so the test sends it to
    // stand in for the user's drag.
    emit controller->splitView()->splitterMoved(300, 1);
    controller->setAuxiliaryViewVisible(false);
    QTest::qWait(20);
    QPointer<AccountsDocument> watched(document);
    controller->performClose();
    // Reopening while the first document is alive would not prove that the layout was read back
    // from the file.
    ASSERT_TRUE(waitFor([&] { return watched.isNull(); }));

    AccountsDocument *reopened =
        CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(path, true, &error);
    ASSERT_TRUE(reopened);
    auto *again = reopened->mainAccountsWindowController();
    EXPECT_EQ(again->window()->geometry(), QRect(8, 40, 776, 500));
    // value(0) gives 0 for an empty list, so a splitter without panes fails the comparison instead
    // of crashing.
    EXPECT_EQ(again->splitView()->sizes().value(0), 300);
    EXPECT_FALSE(again->auxiliaryViewVisible());

    // Closing the window the way a window manager does closes the document.
    watched = reopened;
    // Goes through the widget's own close event rather than the controller's performClose; both
    // ways must end with the document deleted.
    again->window()->close();
    ASSERT_TRUE(waitFor([&] { return watched.isNull(); }));
    EXPECT_TRUE(CVLDocumentController::sharedDocumentController().documents().isEmpty());
    EXPECT_TRUE(interaction.errors.empty());
}
