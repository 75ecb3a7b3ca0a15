#include "DocumentTestSupport.h"

#include "AppController.h"
#include "Preferences.h"
#include "QVTOnlinePreferencesPane.h"
#include "QVTSecurityResearchSites.h"
#include "QVTAddressBookPreferencesView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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
    // -- online services: no address and no research site is built in.
    for (const char *key : {"QuoteServiceURL", "QuoteHistoryURL", "QuotePageURL", "OFXDirectoryBaseURL",
                            "OFXDirectoryUsername", "OFXDirectoryPassword", "onlineResourceName"})
        EXPECT_TRUE(defaults.stringForKey(QString::fromLatin1(key)).isEmpty()) << key;
    EXPECT_TRUE(defaults.arrayForKey(QStringLiteral("onlineResources")).isEmpty());
    EXPECT_TRUE(QVTSecurityResearchSites::currentOnlineResourceAddress().isEmpty());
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

namespace {

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

const QByteArray kContacts = "BEGIN:VCARD\nVERSION:3.0\nUID:me\nN:Doe;Jane;;;\n"
                             "ADR;TYPE=pref:;;200 Main Street;Montpelier;VT;05602;\nEND:VCARD\n"
                             "BEGIN:VCARD\nVERSION:3.0\nUID:bank\nORG:First Vermont Bank\n"
                             "ADR:;;1 Bank Plaza;Rutland;VT;05701;\nEND:VCARD\n"
                             "BEGIN:VCARD\nVERSION:3.0\nN:Nobody;No UID;;;\nEND:VCARD\n";

void typePath(QLineEdit *field, const QString &path)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, path);
    QTest::keyClick(field, Qt::Key_Return);
}

} // namespace

TEST(PreferencesTest, TheChecksAddressBookIsChosenInTheGeneralPaneAndABadFileChangesNothing)
{
    TempHome home;
    AppController::initialize();
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    Preferences *preferences = Preferences::sharedPreferences();
    preferences->showWindow();
    preferences->showPane(Preferences::GeneralPane);
    auto *section = preferences->findChild<QVTAddressBookPreferencesView *>(QStringLiteral("addressBookPreferences"));
    ASSERT_NE(section, nullptr);
    ASSERT_TRUE(section->isVisible());

    const QString contacts = writeFile(home.path(QStringLiteral("contacts.vcf")), kContacts);
    typePath(section->pathField(), contacts);
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("QVTAddressBookPath")), contacts);
    QComboBox *own = section->ownCardChoice();
    // None, then the cards that can be found again: the one without a UID is not offered.
    ASSERT_EQ(own->count(), 3);
    EXPECT_EQ(own->itemText(1), QStringLiteral("Jane Doe — 200 Main Street"));
    EXPECT_EQ(own->itemText(2), QStringLiteral("First Vermont Bank — 1 Bank Plaza"));
    EXPECT_EQ(section->statusLabel()->text(), QStringLiteral("3 card(s) in the address book."));
    own->setCurrentIndex(1);
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("QVTAddressBookMeUID")), QStringLiteral("me"));
    saveScreenshot(preferences, QStringLiteral("preferences-address-book"));

    // A damaged file: one sentence, and the book and card in use stay.
    const QString damaged = writeFile(home.path(QStringLiteral("damaged.vcf")), "BEGIN:VCARD\nN:Doe;Jane;;;\n");
    typePath(section->pathField(), damaged);
    EXPECT_EQ(section->statusLabel()->text(),
              QStringLiteral("The address book \"damaged.vcf\" is damaged: a card has no end."));
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("QVTAddressBookPath")), contacts);
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("QVTAddressBookMeUID")), QStringLiteral("me"));
    EXPECT_EQ(section->pathField()->text(), contacts);
    EXPECT_EQ(own->currentData().toString(), QStringLiteral("me"));
    saveScreenshot(preferences, QStringLiteral("preferences-address-book-damaged"));

    const QString picture = writeFile(home.path(QStringLiteral("photo.vcf")), QByteArray("\x89PNG\r\n\x1a\n\0\0", 10));
    typePath(section->pathField(), picture);
    EXPECT_EQ(section->statusLabel()->text(), QStringLiteral("The file \"photo.vcf\" is not a vCard address book."));
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("QVTAddressBookPath")), contacts);
}

TEST(PreferencesTest, TheDesktopsContactsFileIsProposedWhereOneExists)
{
    TempHome home;
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    const QString data = home.path(QStringLiteral("data"));
    QDir().mkpath(data + QStringLiteral("/kabc"));
    qputenv("XDG_DATA_HOME", data.toLocal8Bit());
    const QString desktop = writeFile(data + QStringLiteral("/kabc/std.vcf"), kContacts);
    {
        QVTAddressBookPreferencesView section;
        section.show();
        auto *use = section.findChild<QPushButton *>(QStringLiteral("useDesktopContacts"));
        ASSERT_NE(use, nullptr);
        EXPECT_TRUE(use->isVisible());
        EXPECT_EQ(section.pathField()->placeholderText(), desktop);
        QTest::mouseClick(use, Qt::LeftButton);
        EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey(QStringLiteral("QVTAddressBookPath")), desktop);
        EXPECT_EQ(section.ownCardChoice()->count(), 3);
    }
    QFile::remove(desktop);
    {
        QVTAddressBookPreferencesView section;
        section.show();
        EXPECT_FALSE(section.findChild<QPushButton *>(QStringLiteral("useDesktopContacts"))->isVisible());
    }
    previous.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", previous);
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
