/*
 * Checks the settings a user starts with and the preference panes that change them, mostly by
 * driving real widgets with key presses and mouse clicks. A typical test makes a temporary home,
 * calls AppController::initialize(), operates a control, and then compares the value in the
 * standard UserDefaults with what the widgets show. The tests that go through the Preferences
 * window get one shared instance, so they select the pane they need before they expect a control
 * to be visible. The contacts proposal is tested on a lone view instead, and the mini graph test
 * also opens a document, so that its pie chart can be seen following the stored options. Small
 * helpers for files, typing, dates and slice titles sit between the tests.
 */
#include "DocumentTestSupport.h"

#include "AppController.h"
#include "Preferences.h"
#include "QVTOnlinePreferencesPane.h"
#include "QVTSecurityResearchSites.h"
#include "QVTAddressBookPreferencesView.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTMiniGraphOptions.h"
#include "QVTMiniPieChartView.h"
#include "TransportTestSupport.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMainWindow>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using mirvo::UserDefaults;

// Two kinds of default are kept apart here. Registered ones must read back with their value
// although nobody stored them, while the keys in the second loop must give an invalid QVariant.
// That is why objectForKey() is used there: boolForKey() or integerForKey() could not tell an
// absent key from a stored false or 0.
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
    for (const char *key : {"autoSync", "backupOnQuit", "backupOnLaunch", "checkForUpdate", "graphTimeFrameFilterOption",
                            "numberOfSlicesInMiniGraph", "graphsUseImages"})
        EXPECT_FALSE(defaults.objectForKey(QString::fromLatin1(key)).isValid()) << key;
    // Pins only the number of warnings that can be reset. A warning added to or taken out of that
    // collection has to change this number too.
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

    // The identity is always written as a pair, so the ID and the version have to change together.
    // Tag 0 gives MIRVO with 40300, and tag 7 later replaces both halves with Money and 1600.
    preferences->changeOFXAppVersion(0);
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("OFX_APP_ID")), QStringLiteral("MIRVO"));
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("OFX_APP_VERSION")), QStringLiteral("40300"));
    // The choice holds eight entries, as checked below, so 8 is one more than the last index, 7.
    // It yields the same ID as tag 0.
    preferences->changeOFXAppVersion(8);
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("OFX_APP_ID")), QStringLiteral("MIRVO"));
    preferences->changeOFXAppVersion(7);
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("OFX_APP_ID")), QStringLiteral("Money"));
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("OFX_APP_VERSION")), QStringLiteral("1600"));
    EXPECT_EQ(Preferences::ofxIdentityForTag(5), std::make_pair(QStringLiteral("QWIN"), QStringLiteral("1900")));
    EXPECT_EQ(preferences->ofxIdentityChoice()->count(), 8);

    // The registered default is already true, so the warning is switched off first. Otherwise the
    // check after resetAlertDialogs() would hold even if the reset did nothing.
    defaults.setBool(false, QStringLiteral("TransactionTableViewWarnBeforeDeletingLineItem"));
    preferences->resetAlertDialogs();
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("TransactionTableViewWarnBeforeDeletingLineItem")));

    preferences->showWindow();
    EXPECT_EQ(preferences->windowTitle(), QStringLiteral("General Preferences"));
    preferences->showPane(Preferences::AdvancedPane);
    EXPECT_EQ(preferences->windowTitle(), QStringLiteral("Advanced Preferences"));
    saveScreenshot(preferences, QStringLiteral("preferences-advanced"));
    const QRect geometry = preferences->geometry();
    // A changed pane sets the window title, so a title of our own works as a probe. If showPane()
    // did its work again for the pane already shown, "marker" would be replaced by "Advanced
    // Preferences".
    preferences->setWindowTitle(QStringLiteral("marker"));
    preferences->showPane(Preferences::AdvancedPane); // the pane shown already: nothing happens
    EXPECT_EQ(preferences->windowTitle(), QStringLiteral("marker"));
    EXPECT_EQ(preferences->geometry(), geometry);
    // No pane has the tag 42. The call falls back to DisplayPane, whose title is "Appearance
    // Preferences", rather than leaving the Advanced pane up or showing an empty window.
    preferences->showPane(42);
    EXPECT_EQ(preferences->windowTitle(), QStringLiteral("Appearance Preferences"));
    EXPECT_EQ(preferences->currentPaneTag(), Preferences::DisplayPane);
    preferences->hide();
}

namespace {

// Hands the path back so that a caller can create the file and name it in one expression. The
// QFile is closed when it goes out of scope, which flushes the bytes before anyone reads them. The
// check is an EXPECT because the fatal ASSERT macros return without a value and cannot be used in
// a function that returns one.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Three cards, each for a different case: a person with a UID and a preferred address, an
// organisation that has ORG but no N, and a person without a UID. The street is the third field of
// ADR, hence the two semicolons before it. All three cards count towards the total, but only the
// first two can be offered as the user's own card.
const QByteArray kContacts = "BEGIN:VCARD\nVERSION:3.0\nUID:me\nN:Doe;Jane;;;\n"
                             "ADR;TYPE=pref:;;200 Main Street;Montpelier;VT;05602;\nEND:VCARD\n"
                             "BEGIN:VCARD\nVERSION:3.0\nUID:bank\nORG:First Vermont Bank\n"
                             "ADR:;;1 Bank Plaza;Rutland;VT;05701;\nEND:VCARD\n"
                             "BEGIN:VCARD\nVERSION:3.0\nN:Nobody;No UID;;;\nEND:VCARD\n";

// Selecting everything first makes the typed path replace the old one; without it a second call
// would add to the path already in the field. Return is what commits the entry, as it would for a
// user.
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
    // isVisible() is true only when all the parents are shown too, so the window must be open and
    // the General pane selected before the section is examined.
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
    // An entry is the name, a dash and the street. A card without a personal name is listed under
    // its organisation.
    EXPECT_EQ(own->itemText(1), QStringLiteral("Jane Doe — 200 Main Street"));
    EXPECT_EQ(own->itemText(2), QStringLiteral("First Vermont Bank — 1 Bank Plaza"));
    EXPECT_EQ(section->statusLabel()->text(), QStringLiteral("3 card(s) in the address book."));
    // What gets stored is the UID of the card, not its position in the list. Index 0 is the entry
    // for no card, so index 1 is Jane Doe and "me" is saved.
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
    // The rejected path does not stay in the field. It goes back to the book in use, so that
    // field, stored path and card choice still agree.
    EXPECT_EQ(section->pathField()->text(), contacts);
    EXPECT_EQ(own->currentData().toString(), QStringLiteral("me"));
    saveScreenshot(preferences, QStringLiteral("preferences-address-book-damaged"));

    // The length is given because the data ends in two NUL bytes; without it QByteArray would stop
    // at the first one and take 8 bytes instead of 10. The name still ends in .vcf, so the refusal
    // has to come from the content and not from the extension.
    const QString picture = writeFile(home.path(QStringLiteral("photo.vcf")), QByteArray("\x89PNG\r\n\x1a\n\0\0", 10));
    typePath(section->pathField(), picture);
    EXPECT_EQ(section->statusLabel()->text(), QStringLiteral("The file \"photo.vcf\" is not a vCard address book."));
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("QVTAddressBookPath")), contacts);
}

TEST(PreferencesTest, TheDesktopsContactsFileIsProposedWhereOneExists)
{
    TempHome home;
    // The environment belongs to the whole process, so the old value is kept and put back at the
    // end. Otherwise later tests would look for their data below a temporary home that is gone.
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    const QString data = home.path(QStringLiteral("data"));
    QDir().mkpath(data + QStringLiteral("/kabc"));
    // The variable has to point to the new folder before a view is made, since the view looks for
    // the desktop's file by way of it.
    qputenv("XDG_DATA_HOME", data.toLocal8Bit());
    const QString desktop = writeFile(data + QStringLiteral("/kabc/std.vcf"), kContacts);
    {
        QVTAddressBookPreferencesView section;
        section.show();
        auto *use = section.findChild<QPushButton *>(QStringLiteral("useDesktopContacts"));
        ASSERT_NE(use, nullptr);
        EXPECT_TRUE(use->isVisible());
        // The proposal is only a placeholder at first. The path is stored once the button is
        // clicked, and the cards are then listed as if it had been typed.
        EXPECT_EQ(section.pathField()->placeholderText(), desktop);
        QTest::mouseClick(use, Qt::LeftButton);
        EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey(QStringLiteral("QVTAddressBookPath")), desktop);
        EXPECT_EQ(section.ownCardChoice()->count(), 3);
    }
    // With the file gone a fresh view is built, so the second block tests the search itself and
    // not what the first view remembered. The button still exists then but is hidden.
    QFile::remove(desktop);
    {
        QVTAddressBookPreferencesView section;
        section.show();
        EXPECT_FALSE(section.findChild<QPushButton *>(QStringLiteral("useDesktopContacts"))->isVisible());
    }
    // qgetenv() gives a null array for a variable that is not set. Testing isNull() rather than
    // isEmpty() therefore restores an unset variable as unset and an empty one as empty.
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
    // The starting state is remembered instead of assumed, so the test holds whichever way the
    // default is registered. The second click below brings the setting back to it.
    const bool before = mainLine->isChecked();
    // The click goes to the indicator at the left edge. A check box stretched by its layout reacts
    // only over its indicator and text, so a click at the centre of the widget could miss.
    QTest::mouseClick(mainLine, Qt::LeftButton, {}, QPoint(6, mainLine->height() / 2));
    EXPECT_EQ(defaults.boolForKey(QStringLiteral("transactionEditorUseMainLineItemForBalanceKey")), !before);
    saveScreenshot(preferences, QStringLiteral("preferences-appearance"));
    QTest::mouseClick(mainLine, Qt::LeftButton, {}, QPoint(6, mainLine->height() / 2));
    EXPECT_EQ(defaults.boolForKey(QStringLiteral("transactionEditorUseMainLineItemForBalanceKey")), before);
    preferences->hide();
}

namespace {

// Noon of the first day of the month `months` from this one.
QDateTime monthsFromNow(int months)
{
    // Going to the first of the month before adding months avoids the clipping of long months.
    // From 31 March, one month back gives 1 February, where addMonths() on the 31st itself would
    // give the last day of February. Noon keeps the moment well inside its day.
    const QDate today = QDate::currentDate();
    return QDateTime(QDate(today.year(), today.month(), 1).addMonths(months), QTime(12, 0));
}

// The document helpers of the model's tests, for a book made here.
struct Books : TransportTest
{
    using TransportTest::account;
    using TransportTest::book;
    using TransportTest::category;
};

// The order of the slices is kept, so comparing the result with a list checks their ranking as
// well as their names.
QStringList titlesOf(const std::vector<QVTSpendingSummary> &slices)
{
    QStringList titles;
    for (const QVTSpendingSummary &slice : slices)
        titles.append(slice.title);
    return titles;
}

} // namespace

// The graph is first brought up with nothing stored, and then each of the three options is changed
// in the pane while the graph is open. After a change the test looks at the control, the stored
// value and the chart. The amounts in the table below are chosen so that each period and each
// number of slices gives a different list.
TEST(PreferencesTest, TheMiniGraphPaneSetsThePeriodSlicesAndPicturesOfTheOpenMiniGraph)
{
    TempHome home;
    AppController::initialize();
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    namespace Options = QVTMiniGraphOptions;
    const QString path = makeDocumentPackage(home.path(QStringLiteral("Spending.mirvo")));
    ASSERT_TRUE(AppController::sharedAppController()->openFile(path));
    AccountsDocument *document = AppController::sharedAppController()->activeDocument();
    ASSERT_NE(document, nullptr);
    QVTMainAccountsWindowController *controller = document->mainAccountsWindowController();
    auto *window = qobject_cast<QMainWindow *>(controller->window());
    ASSERT_NE(window, nullptr);
    // The window is given a real size and must be exposed before any clicks, because the panes are
    // operated with the mouse and the chart is drawn later.
    window->resize(1000, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    // This month seven categories, the month before one, two months back one more.
    QVTAccountsPackage &book = *controller->accountsPackage();
    mirvo::Error error;
    ASSERT_TRUE(book.insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"), &error));
    QVTPrimaryAccount *checking = Books::account(book, "Checking");
    // The month is an offset from the current one. This month adds up to 110 in seven categories,
    // last month holds Medical alone, and Travel at 400 lies two months back, so it shows up only
    // in the three-month period.
    const struct
    {
        const char *category;
        const char *spent;
        int month;
    } spending[] = {{"Groceries", "-50", 0}, {"Dining", "-30", 0}, {"Books", "-10", 0}, {"Gifts", "-8", 0},
                    {"Phone", "-6", 0},      {"Clothing", "-4", 0}, {"Auto", "-2", 0},  {"Medical", "-20", -1},
                    {"Travel", "-400", -2}};
    for (const auto &entry : spending)
        Books::book(checking, monthsFromNow(entry.month), entry.spent, Books::category(book, entry.category));
    // Dining is the only category given a picture here, which makes the number of drawn pictures
    // predictable: one when its slice is shown with pictures on, none when they are off.
    book.categoryForFullName(QStringLiteral("Dining"))->setStringValue(QStringLiteral("imageID"), QStringLiteral("category_dining.png"));
    ASSERT_TRUE(book.save(&error)) << error.localizedDescription().toStdString();

    // The pane's button turns to the mini graph.
    QPushButton *next = nullptr;
    // Several buttons can carry this name; the last one found is used.
    for (QPushButton *button : window->findChildren<QPushButton *>(QStringLiteral("nextViewButton")))
        next = button;
    ASSERT_NE(next, nullptr);
    // The text on the button tells which view is showing. Presses are limited to three, so if the
    // mini graph cannot be reached the assertion below fails instead of the loop running forever.
    for (int press = 0; press < 3 && next->text() != QStringLiteral("Spending"); ++press)
        QTest::mouseClick(next, Qt::LeftButton);
    ASSERT_EQ(next->text(), QStringLiteral("Spending"));
    // A label with this name exists while one view fades into the other. Waiting until it is gone
    // makes sure that the lookups below see the settled view.
    ASSERT_TRUE(waitFor([&] { return !window->findChild<QLabel *>(QStringLiteral("auxiliarySwapFade")); }));
    auto *pie = window->findChild<QVTMiniPieChartView *>(QStringLiteral("miniPieChartView"));
    auto *period = window->findChild<QLabel *>(QStringLiteral("miniGraphTimeFrameLabel"));
    ASSERT_TRUE(pie && period);
    const QStringList thisMonth{QStringLiteral("Groceries"), QStringLiteral("Dining"), QStringLiteral("Books"),
                                QStringLiteral("Gifts"), QStringLiteral("Phone"), QStringLiteral("Other")};
    // The slices are filled in some time after the view appears, hence the wait. Six slices mean
    // the five costliest categories and Other, which here holds Clothing and Auto: 4 + 2 = 6.
    ASSERT_TRUE(waitFor([&] { return titlesOf(pie->slices()) == thisMonth; }, 30000)) << titlesOf(pie->slices()).join(u',').toStdString();
    EXPECT_EQ(pie->slices().back().amount, D("6")) << "Clothing and Auto";
    EXPECT_EQ(period->text(), QStringLiteral("This Month"));

    // Edit > Preferences…, the Mini Graph button of its toolbar.
    Preferences *preferences = Preferences::sharedPreferences();
    preferences->showWindow();
    auto *toolbar = preferences->findChild<QToolBar *>(QStringLiteral("PreferencesToolbar"));
    ASSERT_NE(toolbar, nullptr);
    QAction *miniGraphPane = preferences->findChild<QAction *>(QStringLiteral("preferencesPane1"));
    ASSERT_NE(miniGraphPane, nullptr);
    EXPECT_EQ(miniGraphPane->text(), QStringLiteral("Mini Graph"));
    // Clicking the button that the toolbar made for the action tests the whole way from the
    // toolbar to the pane, which triggering the action directly would not.
    QTest::mouseClick(toolbar->widgetForAction(miniGraphPane), Qt::LeftButton);
    EXPECT_EQ(preferences->windowTitle(), QStringLiteral("Mini-Graph Preferences"));
    EXPECT_EQ(preferences->currentPaneTag(), Preferences::MiniGraphPane);
    auto *timeFrame = preferences->findChild<QComboBox *>(QStringLiteral("miniGraphTimeFrame"));
    auto *slices = preferences->findChild<QComboBox *>(QStringLiteral("numberOfSlicesInMiniGraph"));
    auto *pictures = preferences->findChild<QCheckBox *>(QStringLiteral("graphsUseImages"));
    ASSERT_TRUE(timeFrame && slices && pictures);
    ASSERT_TRUE(timeFrame->isVisible() && slices->isVisible() && pictures->isVisible());
    // None of these options has been stored in this home, so the pane has to show the same
    // fallbacks that the graph used: this month, six slices and pictures on.
    EXPECT_EQ(timeFrame->currentText(), QStringLiteral("This Month"));
    EXPECT_EQ(slices->currentText(), QStringLiteral("6"));
    EXPECT_TRUE(pictures->isChecked());
    saveScreenshot(preferences, QStringLiteral("preferences-mini-graph"));

    // Two steps down the period: Last 3 Months, stored, and the graph follows.
    timeFrame->setFocus();
    QTest::keyClick(timeFrame, Qt::Key_Down);
    EXPECT_EQ(defaults.integerForKey(QString::fromLatin1(Options::kTimeFrameKey)), Options::LastMonth);
    // Only Medical was booked in that month. Waiting for it shows that the graph follows the
    // intermediate step too, before the next key moves the period on.
    ASSERT_TRUE(waitFor([&] { return titlesOf(pie->slices()) == QStringList{QStringLiteral("Medical")}; }, 30000));
    QTest::keyClick(timeFrame, Qt::Key_Down);
    EXPECT_EQ(timeFrame->currentText(), QStringLiteral("Last 3 Months"));
    EXPECT_EQ(defaults.integerForKey(QString::fromLatin1(Options::kTimeFrameKey)), Options::LastThreeMonths);
    const QStringList threeMonths{QStringLiteral("Travel"), QStringLiteral("Groceries"), QStringLiteral("Dining"),
                                  QStringLiteral("Medical"), QStringLiteral("Books"), QStringLiteral("Other")};
    ASSERT_TRUE(waitFor([&] { return titlesOf(pie->slices()) == threeMonths; }, 30000)) << titlesOf(pie->slices()).join(u',').toStdString();
    // Four categories fall into Other now: Gifts 8, Phone 6, Clothing 4 and Auto 2, which makes
    // 20.
    EXPECT_EQ(pie->slices().back().amount, D("20"));
    EXPECT_EQ(period->text(), QStringLiteral("Last 3 Months"));

    // Three slices: the two costliest and the rest, at once.
    slices->setFocus();
    // From 6 the key goes through 5 and 4 to 3.
    for (int step = 0; step < 3; ++step)
        QTest::keyClick(slices, Qt::Key_Up);
    EXPECT_EQ(slices->currentText(), QStringLiteral("3"));
    EXPECT_EQ(defaults.integerForKey(QString::fromLatin1(Options::kNumberOfSlicesKey)), 3);
    // There is no wait here, unlike after a change of period: the slices must already be regrouped
    // when the key press returns.
    EXPECT_EQ(titlesOf(pie->slices()), (QStringList{QStringLiteral("Travel"), QStringLiteral("Groceries"), QStringLiteral("Other")}));
    // Other takes all but the top two: Dining 30, Medical 20, Books 10 and the 20 it held before,
    // which makes 80.
    EXPECT_EQ(pie->slices().back().amount, D("80"));
    saveScreenshot(window, QStringLiteral("mini-graph-three-slices"));

    // Pictures off; Dining, with a picture, is in Other now, so back to six
    // slices to see its picture (too narrow a slice: in the legend only) go.
    for (int step = 0; step < 3; ++step)
        QTest::keyClick(slices, Qt::Key_Down);
    // grab() paints the widget at once, so the count read next belongs to the present options and
    // not to an earlier paint. The same is done again after pictures are switched off.
    pie->grab();
    EXPECT_EQ(pie->drawnImageCount(), 1);
    QTest::mouseClick(pictures, Qt::LeftButton, {}, QPoint(6, pictures->height() / 2));
    EXPECT_FALSE(pictures->isChecked());
    EXPECT_FALSE(defaults.boolForKey(QString::fromLatin1(Options::kUsesImagesKey)));
    EXPECT_FALSE(pie->usesImages());
    pie->grab();
    EXPECT_EQ(pie->drawnImageCount(), 0);
    saveScreenshot(window, QStringLiteral("mini-graph-without-pictures"));
    preferences->hide();

    // A second Preferences window is the same one and shows what is stored.
    EXPECT_EQ(Preferences::sharedPreferences(), preferences);
    // The combo box was looked up before the window was hidden. It can still be read because the
    // shared window lives on with its widgets.
    EXPECT_EQ(timeFrame->currentText(), QStringLiteral("Last 3 Months"));
}
