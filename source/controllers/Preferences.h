#pragma once

#include <QMainWindow>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <utility>

class QAction;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QStackedWidget;
class QToolBar;

inline constexpr auto QVTReportPreferencesDidChangeNotification = "QVTReportPreferencesDidChangeNotification";

// The registered defaults and the preferences window with its General,
// Appearance, Mini Graph, Advanced and Online panes.
class Preferences : public QMainWindow
{
    Q_OBJECT

public:
    enum PaneTag { GeneralPane = 0, MiniGraphPane = 1, DisplayPane = 2, PortfolioPane = 3, AdvancedPane = 4,
                   OnlinePane = 5 };

    static Preferences *sharedPreferences();

    // The six warning switches, all on.
    static QVariantMap defaultWarningDialogPreferences();
    // The warning switches with the further registered keys.
    static QVariantMap defaultPreferences();
    // The OFX identity (application id, version) of a choice's tag; none
    // for a tag outside the table.
    static std::optional<std::pair<QString, QString>> ofxIdentityForTag(int tag);

    void showWindow();
    // Shows the pane of the tag (unknown tags show the display pane); the
    // pane shown already changes nothing.
    void showPane(int tag);
    int currentPaneTag() const { return m_currentTag; }
    // Writes the chosen OFX identity; other tags change nothing.
    void changeOFXAppVersion(int tag);
    // Turns every warning switch back on.
    void resetAlertDialogs();
    // The mini graph's choices: each is stored and announced.
    void miniGraphTimeFilterOptionChanged(int tag);
    void numberOfSlicesInMiniGraphChanged(int count);
    void graphsUseImagesChanged(bool on);
    // -- update check
    static constexpr int kCheckForUpdateDelayMs = 5000;
    void checkForUpdatesNow();
    // -- end update check

    QComboBox *ofxIdentityChoice() const { return m_ofxChoice; }

private:
    Preferences();
    void addKeyboardCommands(QToolBar *paneBar);
    QWidget *makeGeneralPane();
    QWidget *makeDisplayPane();
    void addRegisterSection(QFormLayout &layout);
    QWidget *makeMiniGraphPane();
    QWidget *makeAdvancedPane();
    void chooseBackupDirectory();
    void addCalendarSection(QFormLayout &layout);
    void showCalendarFolder();
    // Choose an existing calendar folder, or name a new one and make it.
    void takeCalendarFolder(bool makeNew);

    QStackedWidget *m_panes = nullptr;
    QWidget *m_generalView = nullptr;
    QWidget *m_displayView = nullptr;
    QWidget *m_miniGraphView = nullptr;
    QWidget *m_advancedView = nullptr;
    QWidget *m_onlineView = nullptr; // -- online services
    QComboBox *m_ofxChoice = nullptr;
    QLabel *m_backupFolder = nullptr;
    QLabel *m_calendarFolder = nullptr;
    int m_currentTag = -1;
};
