/*
 * Builds the one preferences window, whose panes sit in a stacked widget and are chosen from a
 * toolbar. A control takes its starting state from the user defaults while its pane is built and
 * writes a change straight back, so there is no apply step. Settings that open views must follow
 * are stored first and then announced through the notification centre. Toolbar clicks and keyboard
 * steps both end in showPane(), which keeps the current tag, the marked button, the title and the
 * window size in agreement. The static functions at the top supply the starting values and the OFX
 * identities that the window's own handlers use again.
 */
#include "Preferences.h"

#include "calendarstore/CalendarStore.h"
#include "localization/QVTInterfaceLocalizer.h" // -- interface localisation

#include "QVTInterAppServices.h" // -- ipc
#include "UpdateController.h" // update check
#include "QVTOnlinePreferencesPane.h" // -- online services
#include "QVTAddressBookPreferencesView.h" // the checks' address book
#include "QVTMiniGraphOptions.h"
#include "windows/QVTWindowCloseKeys.h"

#include "archive/KeyedArchiver.h"
#include "base/QVTFLogging.h"
#include "defaults/UserDefaults.h"
#include "notifications/NotificationCenter.h"
#include "primary/QVTAccountModelErrors.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QDir>
#include <QMessageBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

using namespace mirvo;

namespace {

UserDefaults &defaults() { return UserDefaults::standardUserDefaults(); }

// One identity offered in the Advanced pane. The text pair is what changeOFXAppVersion() stores,
// while the tag is what the user's choice is remembered by.
struct OfxIdentity
{
    // Written to the defaults as ofxAppIdentificationType, so renumbering the table would silently
    // turn a stored choice into another identity. Lookups go by this value, not by the position in
    // the table.
    int tag;
    const char *appId;
    const char *version;
};

// The identities financial institutions' servers accept; sent as they stand.
constexpr OfxIdentity kOfxIdentities[] = {
    {0, "MIRVO", "40300"}, {1, "QMAC", "1600"}, {2, "QWIN", "1600"}, {3, "QWIN", "1700"},
    {4, "QWIN", "1800"},   {5, "QWIN", "1900"}, {6, "QWIN", "2000"}, {7, "Money", "1600"},
};

} // namespace

// Serves two callers: defaultPreferences() merges these keys into the starting values, and
// resetAlertDialogs() writes them again. A key added here is therefore covered by both.
QVariantMap Preferences::defaultWarningDialogPreferences()
{
    QVariantMap warnings;
    // The value is true for each key, also for those with Suppress in their name, so go by the
    // stored value and not by how the name reads.
    for (const char *key : {"transactionEditorSuppressWarnEditReconciled", "transactionEditorSuppressWarnEditCleared",
                            "transactionEditorSuppressWarnEditAll", "TransactionTableViewWarnBeforeDeletingLineItem",
                            "TransactionTemplateTableViewWarnBeforeDeletingLineItem",
                            "QVTPendingTransactionsAskToAddPayeesToExcludedList"})
        warnings.insert(QString::fromLatin1(key), true);
    return warnings;
}

// Starts from the warning keys and adds the rest to the same map. Inserting a key twice would
// replace the earlier value, so a name here must not repeat one of the warnings.
QVariantMap Preferences::defaultPreferences()
{
    QVariantMap preferences = defaultWarningDialogPreferences();
    preferences.insert(QStringLiteral("WebBrowserIdentifierType"), 1);
    preferences.insert(QStringLiteral("PopulateNewStatementOption"), 1);
    preferences.insert(QStringLiteral("ClearedTransactionsInBold"), 1);
    preferences.insert(QStringLiteral("QVTReportViewZoomLevel"), 1.0);
    preferences.insert(QStringLiteral("QVTReportViewZoomToFit"), false);
    // A tag from kOfxIdentities, not an index: 6 stands for QWIN 2000, and the Advanced pane's
    // combo box preselects that entry as long as nothing else is stored.
    preferences.insert(QStringLiteral("ofxAppIdentificationType"), 6);
    // Off to begin with, so that access by other programs needs the user's consent, given by the
    // check box in the Advanced pane.
    preferences.insert(QString::fromLatin1(QVTInterAppCommunicationEnabled), false); // -- ipc
    return preferences;
}

// Searches the table by tag. Tag 7 gives Money and 1600; a tag not in the table, such as 8, gives
// no value, and callers must test for that.
std::optional<std::pair<QString, QString>> Preferences::ofxIdentityForTag(int tag)
{
    for (const OfxIdentity &identity : kOfxIdentities) {
        if (identity.tag == tag)
            return std::make_pair(QString::fromLatin1(identity.appId), QString::fromLatin1(identity.version));
    }
    return std::nullopt;
}

Preferences *Preferences::sharedPreferences()
{
    // Made at the first call, which must come after the QApplication exists and on its thread,
    // since this is a widget. Holding it by a plain pointer means no static destructor tears it
    // down after the application object has gone.
    static Preferences *shared = new Preferences;
    return shared;
}

// The order matters: the stack and its panes come first, then the filled toolbar, then showPane(),
// which needs both. The keyboard commands need the finished bar, and localisation comes last, when
// the widgets it is handed exist.
Preferences::Preferences()
{
    setObjectName(QStringLiteral("Preferences"));
    m_panes = new QStackedWidget(this);
    m_generalView = makeGeneralPane();
    m_displayView = makeDisplayPane();
    m_miniGraphView = makeMiniGraphPane();
    m_advancedView = makeAdvancedPane();
    m_onlineView = new QVTOnlinePreferencesPane; // -- online services
    // The panes are made without a parent; adding them to the stack gives them one, and with it
    // their owner.
    for (QWidget *pane : {m_generalView, m_displayView, m_miniGraphView, m_advancedView, m_onlineView})
        m_panes->addWidget(pane);
    setCentralWidget(m_panes);

    auto *toolbar = addToolBar(QStringLiteral("PreferencesToolbar"));
    // showPane() finds the bar again by this object name, so the two strings must stay the same.
    // With a different name the lookup fails and the buttons stop following the pane shown.
    toolbar->setObjectName(QStringLiteral("PreferencesToolbar"));
    toolbar->setMovable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // An action group is exclusive by default, so checking one pane's action unchecks the previous
    // one. showPane() relies on this and never unchecks anything itself.
    auto *group = new QActionGroup(this);
    const struct
    {
        const char *label;
        int tag;
        QStyle::StandardPixmap icon;
    } items[] = {
        {"General", GeneralPane, QStyle::SP_ComputerIcon},
        {"Appearance", DisplayPane, QStyle::SP_DesktopIcon},
        {"Mini Graph", MiniGraphPane, QStyle::SP_FileDialogContentsView},
        {"Advanced", AdvancedPane, QStyle::SP_FileDialogDetailedView},
        {"Online", OnlinePane, QStyle::SP_DriveNetIcon}, // -- online services
    };
    for (const auto &item : items) {
        QAction *action = toolbar->addAction(style()->standardIcon(item.icon), qvtLocalizedString(QString::fromLatin1(item.label)));
        action->setCheckable(true);
        // The tag travels with the action: showPane() compares it to find the button to mark, and
        // the keyboard stepping reads the pane order from it.
        action->setData(item.tag);
        action->setObjectName(QStringLiteral("preferencesPane%1").arg(item.tag));
        group->addAction(action);
        // Connected to triggered, which setChecked() does not emit, so showPane() can mark a
        // button without calling itself again. The tag is copied into the lambda because item is
        // gone once the loop ends.
        connect(action, &QAction::triggered, this, [this, tag = item.tag] { showPane(tag); });
        if (item.tag == GeneralPane)
            action->setChecked(true);
    }
    showPane(GeneralPane);
    addKeyboardCommands(toolbar);
    QVTInterfaceLocalizer::localizeInterface(this); // -- interface localisation
}

// Must run after the toolbar has been filled, because the loop at the end sets the focus policy
// only on the buttons that exist by then.
void Preferences::addKeyboardCommands(QToolBar *paneBar)
{
    QVTWindowCloseKeys::install(this)->setObjectName(QStringLiteral("closePreferencesAction"));
    // The panes in the bar's order, stepped through as a tab widget's tabs.
    const auto stepPane = [this, paneBar](int by) {
        // Collected anew at each step, so the order is that of the bar at that moment. Actions
        // that cannot be checked are not panes and are left out.
        QList<int> tags;
        for (QAction *action : paneBar->actions())
            if (action->isCheckable())
                tags.append(action->data().toInt());
        if (tags.isEmpty())
            return;
        // indexOf() gives -1 when the current tag has no button; the step then counts from the
        // first pane.
        const qsizetype at = std::max<qsizetype>(0, tags.indexOf(m_currentTag));
        // Adding the size keeps the left side of the remainder from going negative. With five
        // panes, stepping back from the first gives (0 - 1 + 5) % 5 = 4, the last one, and
        // stepping on from the last gives (4 + 1 + 5) % 5 = 0.
        showPane(tags.at((at + by + tags.size()) % tags.size()));
    };
    // Each direction has two shortcuts. Qt reports Tab pressed with Shift as Backtab, which is why
    // the backward one names that key instead of Tab.
    const struct
    {
        QList<QKeySequence> keys;
        int by;
        const char *name;
    } steps[] = {{{QKeySequence(Qt::CTRL | Qt::Key_PageDown), QKeySequence(Qt::CTRL | Qt::Key_Tab)}, 1, "nextPreferencesPaneAction"},
                 {{QKeySequence(Qt::CTRL | Qt::Key_PageUp), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)}, -1,
                  "previousPreferencesPaneAction"}};
    for (const auto &step : steps) {
        auto *action = new QAction(this);
        action->setObjectName(QString::fromLatin1(step.name));
        action->setShortcuts(step.keys);
        connect(action, &QAction::triggered, this, [stepPane, by = step.by] { stepPane(by); });
        // Being a child of the window is not enough: a shortcut works only once its action has
        // been added to a widget.
        addAction(action);
    }
    // The bar's buttons take Tab too; Space shows the focused one's pane.
    for (QAction *action : paneBar->actions())
        if (QWidget *button = paneBar->widgetForAction(action))
            button->setFocusPolicy(Qt::TabFocus);
}

// Also sets m_backupFolder and, through addCalendarSection(), m_calendarFolder, the labels that
// the folder choosers later rewrite.
QWidget *Preferences::makeGeneralPane()
{
    auto *pane = new QWidget;
    auto *layout = new QFormLayout(pane);
    auto *update = new QCheckBox(qvtLocalizedString(QStringLiteral("Check for updates when Mirvo starts")), pane);
    // Set before the signal is connected. Since toggled also fires for changes made by code, the
    // other order would write the default back and schedule an update check merely by building the
    // pane.
    update->setChecked(defaults().integerForKey(QStringLiteral("checkForUpdate")) == 1);
    // -- update check: on schedules one check a few seconds later; the
    // button checks at once.
    update->setObjectName(QStringLiteral("checkForUpdate"));
    // Stored as 1 or 0, and only exactly 1 is read back as on. The controller is the timer's
    // context object, so the delayed call is dropped should it be destroyed first.
    connect(update, &QCheckBox::toggled, this, [](bool on) {
        defaults().setInteger(on ? 1 : 0, QStringLiteral("checkForUpdate"));
        if (on)
            QTimer::singleShot(kCheckForUpdateDelayMs, UpdateController::sharedUpdateController(),
                               &UpdateController::checkForUpdate);
    });
    auto *checkNow = new QPushButton(qvtLocalizedString(QStringLiteral("Check Now")), pane);
    checkNow->setObjectName(QStringLiteral("checkForUpdatesNow"));
    connect(checkNow, &QPushButton::clicked, this, &Preferences::checkForUpdatesNow);
    layout->addRow(update, checkNow);
    // -- end update check
    auto *backupRow = new QWidget(pane);
    auto *backupLayout = new QHBoxLayout(backupRow);
    backupLayout->setContentsMargins(0, 0, 0, 0);
    m_backupFolder = new QLabel(defaults().stringForKey(QStringLiteral("QVTDocumentBackupPath")), backupRow);
    auto *choose = new QPushButton(qvtLocalizedString(QStringLiteral("Choose…")), backupRow);
    connect(choose, &QPushButton::clicked, this, &Preferences::chooseBackupDirectory);
    // The stretch factor gives spare width to the path, leaving the button at its natural size.
    backupLayout->addWidget(m_backupFolder, 1);
    backupLayout->addWidget(choose);
    layout->addRow(qvtLocalizedString(QStringLiteral("Backup folder:")), backupRow);
    addCalendarSection(*layout);
    layout->addRow(new QVTAddressBookPreferencesView(pane));
    return pane;
}

QWidget *Preferences::makeDisplayPane()
{
    auto *pane = new QWidget;
    auto *layout = new QFormLayout(pane);
    auto *bold = new QCheckBox(qvtLocalizedString(QStringLiteral("Show cleared transactions in bold")), pane);
    bold->setChecked(defaults().boolForKey(QStringLiteral("ClearedTransactionsInBold")));
    connect(bold, &QCheckBox::toggled, this,
            [](bool on) { defaults().setInteger(on ? 1 : 0, QStringLiteral("ClearedTransactionsInBold")); });
    layout->addRow(bold);
    auto *small = new QCheckBox(qvtLocalizedString(QStringLiteral("Use small items in the source list")), pane);
    // The stored value runs opposite to the box: 0 means small items, so a ticked box writes 0 and
    // a cleared one writes 1.
    small->setChecked(defaults().integerForKey(QStringLiteral("QVTAccountsSelectionListCellStyle")) == 0);
    // The default is written before the notification goes out, so an observer that reads it back
    // finds the new value. The smallSize entry is not inverted: ticking the box stores 0 but
    // announces 1.
    connect(small, &QCheckBox::toggled, this, [this](bool on) {
        defaults().setInteger(on ? 0 : 1, QStringLiteral("QVTAccountsSelectionListCellStyle"));
        NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("sourceListSizeChanged"), this,
                                                                 {{QStringLiteral("smallSize"), int(on)}});
    });
    layout->addRow(small);
    auto *fit = new QCheckBox(qvtLocalizedString(QStringLiteral("Zoom reports to fit the page")), pane);
    fit->setChecked(defaults().boolForKey(QStringLiteral("QVTReportViewZoomToFit")));
    // Stored first, then announced without details, so a receiver has to read the new setting from
    // the defaults.
    connect(fit, &QCheckBox::toggled, this, [this](bool on) {
        defaults().setBool(on, QStringLiteral("QVTReportViewZoomToFit"));
        NotificationCenter::defaultCenter().postNotificationName(
            QString::fromLatin1(QVTReportPreferencesDidChangeNotification), this);
    });
    layout->addRow(fit);
    addRegisterSection(*layout);
    return pane;
}

// The register's own choices, in their own section of the Appearance pane.
void Preferences::addRegisterSection(QFormLayout &layout)
{
    auto *title = new QLabel(qvtLocalizedString(QStringLiteral("Register")));
    // Changes a copy of the label's own font, so family and size stay those of the current style
    // and only the weight differs.
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout.addRow(title);
    // Who takes up a split difference: the register line itself, or a
    // split line of its own (the default).
    const QString key = QStringLiteral("transactionEditorUseMainLineItemForBalanceKey");
    auto *mainLine = new QCheckBox(
        qvtLocalizedString(QStringLiteral("Let the register line take up the difference of a split transaction")));
    mainLine->setObjectName(QStringLiteral("useMainLineItemForBalance"));
    mainLine->setChecked(defaults().boolForKey(key));
    // The key is captured by value, because the local string no longer exists when the box is
    // toggled.
    connect(mainLine, &QCheckBox::toggled, this, [key](bool on) { defaults().setBool(on, key); });
    layout.addRow(mainLine);
}

// The mini graph of the pane under the source list: its period, its number
// of slices and its pictures. Each choice is stored and announced, and an
// open mini graph follows at once.
QWidget *Preferences::makeMiniGraphPane()
{
    namespace Options = QVTMiniGraphOptions;
    auto *pane = new QWidget;
    pane->setObjectName(QStringLiteral("miniGraphPreferencesPane"));
    auto *layout = new QFormLayout(pane);
    auto *timeFrame = new QComboBox(pane);
    timeFrame->setObjectName(QStringLiteral("miniGraphTimeFrame"));
    // Each entry carries its tag as item data. The handler reads that data, so titles can be
    // translated or reordered without affecting what is stored.
    for (int tag : Options::timeFrames())
        timeFrame->addItem(Options::titleForTimeFrame(tag), tag);
    // A stored period that is not among the entries gives index -1, which leaves the box without a
    // selection instead of showing a wrong one.
    timeFrame->setCurrentIndex(timeFrame->findData(Options::timeFrame()));
    // Uses activated, which only a choice by the user emits, so preselecting the entry above
    // neither writes the default nor posts a notification.
    connect(timeFrame, &QComboBox::activated, this,
            [this, timeFrame](int index) { miniGraphTimeFilterOptionChanged(timeFrame->itemData(index).toInt()); });
    layout->addRow(qvtLocalizedString(QStringLiteral("Show spending for:")), timeFrame);
    auto *slices = new QComboBox(pane);
    slices->setObjectName(QStringLiteral("numberOfSlicesInMiniGraph"));
    for (int count : Options::sliceCounts())
        slices->addItem(QString::number(count), count);
    slices->setCurrentIndex(slices->findData(Options::numberOfSlices()));
    connect(slices, &QComboBox::activated, this,
            [this, slices](int index) { numberOfSlicesInMiniGraphChanged(slices->itemData(index).toInt()); });
    layout->addRow(qvtLocalizedString(QStringLiteral("Pie slices:")), slices);
    auto *images = new QCheckBox(qvtLocalizedString(QStringLiteral("Show category pictures in the graph")), pane);
    images->setObjectName(QStringLiteral("graphsUseImages"));
    images->setChecked(Options::usesImages());
    connect(images, &QCheckBox::toggled, this, &Preferences::graphsUseImagesChanged);
    layout->addRow(images);
    return pane;
}

// Stores the tag before announcing it, as the two handlers below do with their values, so that a
// graph redrawing on the notification reads the new setting.
void Preferences::miniGraphTimeFilterOptionChanged(int tag)
{
    defaults().setInteger(tag, QString::fromLatin1(QVTMiniGraphOptions::kTimeFrameKey));
    NotificationCenter::defaultCenter().postNotificationName(
        QString::fromLatin1(QVTMiniGraphOptions::kTimeFrameDidChangeNotification), this);
}

// Stores the count as given, without a range check; the combo box keeps it to the values of
// sliceCounts().
void Preferences::numberOfSlicesInMiniGraphChanged(int count)
{
    defaults().setInteger(count, QString::fromLatin1(QVTMiniGraphOptions::kNumberOfSlicesKey));
    NotificationCenter::defaultCenter().postNotificationName(
        QString::fromLatin1(QVTMiniGraphOptions::kNumberOfSlicesDidChangeNotification), this);
}

void Preferences::graphsUseImagesChanged(bool on)
{
    defaults().setBool(on, QString::fromLatin1(QVTMiniGraphOptions::kUsesImagesKey));
    NotificationCenter::defaultCenter().postNotificationName(
        QString::fromLatin1(QVTMiniGraphOptions::kUsesImagesDidChangeNotification), this);
}

QWidget *Preferences::makeAdvancedPane()
{
    auto *pane = new QWidget;
    auto *layout = new QFormLayout(pane);
    m_ofxChoice = new QComboBox(pane);
    m_ofxChoice->setObjectName(QStringLiteral("ofxIdentity"));
    // The visible text joins identifier and version, for instance QWIN 1800, while the tag goes
    // along as item data.
    for (const OfxIdentity &identity : kOfxIdentities)
        m_ofxChoice->addItem(QStringLiteral("%1 %2").arg(QString::fromLatin1(identity.appId), QString::fromLatin1(identity.version)),
                             identity.tag);
    m_ofxChoice->setCurrentIndex(m_ofxChoice->findData(int(defaults().integerForKey(QStringLiteral("ofxAppIdentificationType")))));
    // Records the choice twice: the tag, from which this box is preselected when the pane is
    // built, and through changeOFXAppVersion() the identifier and version it stands for.
    connect(m_ofxChoice, &QComboBox::activated, this, [this](int index) {
        const int tag = m_ofxChoice->itemData(index).toInt();
        defaults().setInteger(tag, QStringLiteral("ofxAppIdentificationType"));
        changeOFXAppVersion(tag);
    });
    layout->addRow(qvtLocalizedString(QStringLiteral("Identify to banks as:")), m_ofxChoice);
    auto *reset = new QPushButton(qvtLocalizedString(QStringLiteral("Reset Warnings")), pane);
    connect(reset, &QPushButton::clicked, this, &Preferences::resetAlertDialogs);
    layout->addRow(qvtLocalizedString(QStringLiteral("Warnings:")), reset);
    // -- ipc: any process of the session could talk to the bus services, so
    // they run only when the user allows it.
    auto *interApp = new QCheckBox(
        qvtLocalizedString(QStringLiteral("Allow other applications and scripts to read accounts and add transactions")), pane);
    interApp->setObjectName(QStringLiteral("interAppCommunication"));
    interApp->setChecked(defaults().boolForKey(QString::fromLatin1(QVTInterAppCommunicationEnabled)));
    // Only stores the switch; nothing is started or stopped from this pane.
    connect(interApp, &QCheckBox::toggled, this,
            [](bool on) { defaults().setBool(on, QString::fromLatin1(QVTInterAppCommunicationEnabled)); });
    layout->addRow(interApp);
    // -- ipc end
    return pane;
}

// Works for a hidden window as well as one lying behind others: show() does nothing when it is
// already visible, so raising and activating must follow.
void Preferences::showWindow()
{
    show();
    raise();
    activateWindow();
}

void Preferences::showPane(int tag)
{
    // The Appearance pane is the starting assumption, so a tag matching none of the branches ends
    // there. shownTag then holds the pane really shown, not the tag asked for, which keeps
    // m_currentTag equal to one that has a button.
    QWidget *pane = m_displayView;
    QString title = QStringLiteral("Appearance Preferences");
    int shownTag = DisplayPane;
    if (tag == GeneralPane) {
        pane = m_generalView;
        title = QStringLiteral("General Preferences");
        shownTag = GeneralPane;
    } else if (tag == MiniGraphPane) {
        pane = m_miniGraphView;
        title = QStringLiteral("Mini-Graph Preferences");
        shownTag = MiniGraphPane;
    } else if (tag == AdvancedPane) {
        pane = m_advancedView;
        title = QStringLiteral("Advanced Preferences");
        shownTag = AdvancedPane;
    } else if (tag == OnlinePane) { // -- online services
        pane = m_onlineView;
        title = QStringLiteral("Online Preferences");
        shownTag = OnlinePane;
    }
    // The portfolio's choices have no pane of their own: its tag shows the display pane.
    if (m_panes->currentWidget() == pane && m_currentTag == shownTag)
        return;
    // Recorded for the early return above and for the keyboard stepping, which counts from this
    // tag.
    m_currentTag = shownTag;
    // The toolbar marks the pane shown, however it was asked for.
    if (auto *toolbar = findChild<QToolBar *>(QStringLiteral("PreferencesToolbar")))
        for (QAction *action : toolbar->actions())
            if (action->isCheckable() && action->data().toInt() == shownTag)
                action->setChecked(true);
    setWindowTitle(qvtLocalizedString(title));
    m_panes->setCurrentWidget(pane);
    // The window takes the pane's size, its top-left corner staying put:
    // the frame's corner, which move() places (the inside lies lower by the
    // title bar).
    const QPoint topLeft = pos();
    adjustSize();
    // The width comes from the pane itself, since a stacked widget's hint spans its largest page,
    // and is at least 420: a pane asking for 380 gets 420, one asking for 510 gets 510. The height
    // is the window's own hint, toolbar included.
    resize(std::max(pane->sizeHint().width(), 420), sizeHint().height());
    move(topLeft);
}

// -- update check
void Preferences::checkForUpdatesNow()
{
    UpdateController::sharedUpdateController()->checkForUpdate();
}
// -- end update check

void Preferences::changeOFXAppVersion(int tag)
{
    // An unknown tag leaves both stored texts as they were. Otherwise they are written as a pair,
    // so tag 1 gives QMAC with 1600.
    const auto identity = ofxIdentityForTag(tag);
    if (!identity)
        return;
    defaults().setString(identity->first, QStringLiteral("OFX_APP_ID"));
    defaults().setString(identity->second, QStringLiteral("OFX_APP_VERSION"));
}

// Writes true explicitly for the keys in the shared list and touches no other preference. A new
// warning has to be added to that list to be brought back by the button.
void Preferences::resetAlertDialogs()
{
    const QVariantMap warnings = defaultWarningDialogPreferences();
    for (auto it = warnings.cbegin(); it != warnings.cend(); ++it)
        defaults().setBool(true, it.key());
}

void Preferences::addCalendarSection(QFormLayout &layout)
{
    // Where "Show in calendar" puts a schedule's events: a folder of
    // iCalendar files that a desktop calendar can read, chosen or made here.
    auto *row = new QWidget;
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    m_calendarFolder = new QLabel(row);
    m_calendarFolder->setObjectName(QStringLiteral("calendarFolder"));
    m_calendarFolder->setWordWrap(true);
    auto *choose = new QPushButton(tr("Choose…"), row);
    choose->setObjectName(QStringLiteral("chooseCalendarFolder"));
    auto *make = new QPushButton(tr("New Calendar…"), row);
    make->setObjectName(QStringLiteral("newCalendarFolder"));
    connect(choose, &QPushButton::clicked, this, [this] { takeCalendarFolder(false); });
    connect(make, &QPushButton::clicked, this, [this] { takeCalendarFolder(true); });
    rowLayout->addWidget(m_calendarFolder, 1);
    rowLayout->addWidget(choose);
    rowLayout->addWidget(make);
    layout.addRow(tr("Calendars:"), row);
    // Must come after the label is made, since it fills in the text and the tooltip.
    showCalendarFolder();
}

// Asks for the default store anew at each call and keeps nothing, so calling it after a change is
// all it takes to refresh the row.
void Preferences::showCalendarFolder()
{
    const mirvo::CalendarStore store = mirvo::CalendarStore::defaultCalendarStore();
    const QStringList calendars = store.calendarTitles();
    // Titles Home and Work read as "Home, Work in" followed by the root path. Both values go into
    // one arg() call, so a percent sign with a digit in a title is not mistaken for a place
    // marker.
    m_calendarFolder->setText(calendars.isEmpty()
                                  ? tr("None yet: choose or make a calendar folder to show schedules in a calendar.")
                                  : tr("%1 in %2").arg(calendars.join(QStringLiteral(", ")), QDir::toNativeSeparators(store.rootPath())));
    // The one calendar's own folder, or the folder of calendars.
    const QString shown = store.singleCalendarTitle().isEmpty() ? store.rootPath()
                                                                : QDir(store.rootPath()).filePath(store.singleCalendarTitle());
    m_calendarFolder->setToolTip(QDir::toNativeSeparators(shown));
}

void Preferences::takeCalendarFolder(bool makeNew)
{
    // Where calendars live now, else the home folder: a panel opened on a
    // folder that does not exist would show the program's working folder.
    const QString current = mirvo::CalendarStore::defaultRootPath();
    const QString start = QFileInfo(current).isDir() ? current : QDir::homePath();
    // A new calendar needs a name that does not exist yet, hence the save panel limited to
    // folders, with a suggested name. An existing one is picked with the plain folder panel.
    const QString folder =
        makeNew ? QFileDialog::getSaveFileName(this, tr("New Calendar Folder"), QDir(start).filePath(tr("Mirvo")), QString(),
                                               nullptr, QFileDialog::ShowDirsOnly)
                : QFileDialog::getExistingDirectory(this, tr("Calendar Folder"), start);
    // Both panels return an empty string when cancelled; nothing is changed then.
    if (folder.isEmpty())
        return;
    mirvo::Error error;
    // On failure the store's own message is shown and the method leaves before refreshing, so the
    // label keeps its earlier text.
    if (!(makeNew ? mirvo::CalendarStore::makeCalendarFolder(folder, &error)
                  : mirvo::CalendarStore::chooseCalendarFolder(folder, &error))) {
        QMessageBox::warning(this, tr("Calendars"), error.localizedDescription());
        return;
    }
    // Reads the result back from the store instead of printing the chosen folder, because the
    // label lists calendar titles under a root path, which need not be the folder picked.
    showCalendarFolder();
}

void Preferences::chooseBackupDirectory()
{
    const QString folder = QFileDialog::getExistingDirectory(this, qvtLocalizedString(QStringLiteral("Backup Folder")));
    if (folder.isEmpty())
        return;
    // The folder is kept in two forms, a plain path and an archived file URL. They describe the
    // same place, so any change must write both; the label is built from the plain path.
    defaults().setString(folder, QStringLiteral("QVTDocumentBackupPath"));
    defaults().setObject(KeyedArchiver::archivedDataWithRootObject(QUrl::fromLocalFile(folder)),
                         QStringLiteral("QVTDocumentBackupURLData"));
    m_backupFolder->setText(folder);
}
