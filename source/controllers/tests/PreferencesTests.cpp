#include "DocumentTestSupport.h"

#include "AppController.h"
#include "Preferences.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTest>

using mirvo::UserDefaults;

TEST(PreferencesTest, AFreshUserSeesTheRegisteredDefaults)
{
    TempHome home;
    AppController::initialize();
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    for (const char *key : {"transactionEditorSuppressWarnEditReconciled", "transactionEditorSuppressWarnEditCleared",
                            "transactionEditorSuppressWarnEditAll", "TransactionTableViewWarnBeforeDeletingLineItem",
                            "TransactionTemplateTableViewWarnBeforeDeletingLineItem",
                            "QVTPendingTransactionsAskToAddPayeesToExcludedList", "ClearedTransactionsInBold"})
        EXPECT_TRUE(defaults.boolForKey(QString::fromLatin1(key))) << key;
    EXPECT_EQ(defaults.doubleForKey(QStringLiteral("QVTReportViewZoomLevel")), 1.0);
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("QVTReportViewZoomToFit")));
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("ofxAppIdentificationType")), 6);
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("WebBrowserIdentifierType")), 1);
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("PopulateNewStatementOption")), 1);
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("QVTAccountsSelectionListCellStyle")), 1);
    // Read where they are used, never registered.
    for (const char *key : {"autoSync", "backupOnQuit", "backupOnLaunch", "checkForUpdate"})
        EXPECT_FALSE(defaults.objectForKey(QString::fromLatin1(key)).isValid()) << key;
    EXPECT_EQ(Preferences::defaultWarningDialogPreferences().size(), 6);
}

TEST(PreferencesTest, OfxIdentityWarningsAndPanes)
{
    TempHome home;
    AppController::initialize();
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    Preferences *preferences = Preferences::sharedPreferences();

    preferences->changeOFXAppVersion(0);
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("OFX_APP_ID")), QStringLiteral("MIRVO"));
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("OFX_APP_VERSION")), QStringLiteral("40300"));
    preferences->changeOFXAppVersion(8);
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("OFX_APP_ID")), QStringLiteral("MIRVO"));
    preferences->changeOFXAppVersion(7);
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("OFX_APP_ID")), QStringLiteral("Money"));
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("OFX_APP_VERSION")), QStringLiteral("1600"));
    EXPECT_EQ(Preferences::ofxIdentityForTag(5), std::make_pair(QStringLiteral("QWIN"), QStringLiteral("1900")));
    EXPECT_EQ(preferences->ofxIdentityChoice()->count(), 8);

    defaults.setBool(false, QStringLiteral("TransactionTableViewWarnBeforeDeletingLineItem"));
    preferences->resetAlertDialogs();
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("TransactionTableViewWarnBeforeDeletingLineItem")));

    preferences->showWindow();
    EXPECT_EQ(preferences->windowTitle(), QStringLiteral("General Preferences"));
    preferences->showPane(Preferences::AdvancedPane);
    EXPECT_EQ(preferences->windowTitle(), QStringLiteral("Advanced Preferences"));
    saveScreenshot(preferences, QStringLiteral("preferences-advanced"));
    const QRect geometry = preferences->geometry();
    preferences->setWindowTitle(QStringLiteral("marker"));
    preferences->showPane(Preferences::AdvancedPane); // the pane shown already: nothing happens
    EXPECT_EQ(preferences->windowTitle(), QStringLiteral("marker"));
    EXPECT_EQ(preferences->geometry(), geometry);
    preferences->showPane(42);
    EXPECT_EQ(preferences->windowTitle(), QStringLiteral("Appearance Preferences"));
    EXPECT_EQ(preferences->currentPaneTag(), Preferences::DisplayPane);
    preferences->hide();
}

TEST(PreferencesTest, TheRegisterSectionSetsWhoTakesUpASplitDifference)
{
    TempHome home;
    AppController::initialize();
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    Preferences *preferences = Preferences::sharedPreferences();
    preferences->showWindow();
    preferences->showPane(Preferences::DisplayPane);
    auto *mainLine = preferences->findChild<QCheckBox *>(QStringLiteral("useMainLineItemForBalance"));
    ASSERT_TRUE(mainLine);
    EXPECT_TRUE(mainLine->isVisible());
    EXPECT_EQ(mainLine->isChecked(), defaults.boolForKey(QStringLiteral("transactionEditorUseMainLineItemForBalanceKey")));
    const bool before = mainLine->isChecked();
    QTest::mouseClick(mainLine, Qt::LeftButton, {}, QPoint(6, mainLine->height() / 2));
    EXPECT_EQ(defaults.boolForKey(QStringLiteral("transactionEditorUseMainLineItemForBalanceKey")), !before);
    saveScreenshot(preferences, QStringLiteral("preferences-appearance"));
    QTest::mouseClick(mainLine, Qt::LeftButton, {}, QPoint(6, mainLine->height() / 2));
    EXPECT_EQ(defaults.boolForKey(QStringLiteral("transactionEditorUseMainLineItemForBalanceKey")), before);
    preferences->hide();
}
