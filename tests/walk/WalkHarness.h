#pragma once

// What a walk through the application needs: the application started the
// way main() starts it, and the hands of a person at its windows (menus
// opened from the menu bar and clicked, keys typed, dialogs answered
// through their widgets), with a screenshot per step.

#include <QDate>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QPoint>
#include <QPointer>
#include <QProcessEnvironment>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <string>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

class QTableView;

class AccountsDocument;
class MirvoApplication;
class QAbstractButton;
class QAction;
class QComboBox;
class QFileDialog;
class QLineEdit;
class QMainWindow;
class QMenu;
class QMessageBox;
class QTreeView;
class QVTSingleInstance;
class QVTTransactionTemplateView;
class QWidget;

namespace walk {

// The screen of the people who use Mirvo by keys alone: the walk's cases of
// small screens open their windows at this size.
inline constexpr int kSmallScreenWidth = 1280;
inline constexpr int kSmallScreenHeight = 800;

// The fresh home of this process (HOME and the XDG folders point into it).
QString homePath();
// The known state's document package, made before the walk's cases run.
QString knownStatePackage();
// Its QIF and expected totals (gen_household.py's household.qif and expected.json).
QString householdQif();
QString householdExpectedJson();
// A copy of the known state's package at `path` (its folder made).
bool copyPackage(const QString &from, const QString &to);
// One request to the conformance probe, which reads documents on its own;
// its answer, or an empty object when it did not answer.
QJsonObject askProbe(const QJsonObject &request);
// The widget that has the keys now, or null.
QWidget *focused();
// A key as a person presses it: to whatever has the keys (else the active
// window), then a moment for it to act.
void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int pauseMs = 30);
// A widget as a failure names it: its class and object name.
std::string describeWidget(const QWidget *widget);
// The column of a register or split table whose header carries that
// identifier (its user role), or -1.
int detailsColumn(QTableView *table, const char *identifier);
// The New Category sheet while it shows, or null.
QWidget *newCategorySheet();
// An envelope of a budget the probe makes: its category, whether it is an
// expense, and its monthly payment.
struct BudgetEnvelope
{
    const char *account;
    bool expense;
    const char *payment;
};
// Makes, through the probe, a monthly budget of this month named `name` in
// US dollars with those envelopes; the probe's answer.
QJsonObject makeMonthlyBudget(const QString &package, const QString &name, const QList<BudgetEnvelope> &envelopes);
// The probe's reading of that budget's period now ("income" and "expense"
// lists of envelopes), from the saved document.
QJsonObject budgetPeriodNow(const QString &package, const QString &name);
// Clicks a register row in its middle (away from its cleared box) and lets
// the editor come over it; false when the row has no place on screen.
bool clickRegisterRow(QTableView *table, int row);
// The split table of the editor while it shows rows, waited for; or null.
QTableView *shownDetailsTable(QMainWindow *window);
// The schedule editor's window once its first box shows, or null.
QWidget *waitForScheduleEditor();
// The register's "+" clicked for a new transaction: `look` sees the editor,
// then (`splits` true) its split lines shown; Escape ends the entry. False
// when there is no "+" to click.
bool lookAtANewTransactionAndItsSplits(QMainWindow *window, const std::function<void(bool splits)> &look);
// A window a person sees as one of its own: shown, neither a menu, a tool
// tip nor a pop-up list.
bool isWindowOfItsOwn(QWidget *widget);
// Every such window shown now, top-level or a sheet inside one.
QSet<QWidget *> shownWindows();
// Runs `open` and hands `look` the first window it shows (also one with an
// event loop of its own), once it has settled; false when none showed.
bool lookAtTheWindowOpenedBy(const std::function<bool()> &open, const std::function<void(QWidget *)> &look);
// Clicks the button of that text in a message box, and lets it act; false
// when the box has no such button.
bool answerMessageBox(QMessageBox *box, const QString &button);
// The document's transactions as the probe reads them from the saved file.
QJsonArray savedTransactions(const QString &package);
// Checking's lines as the saved document holds them, "date payee amount"
// each, sorted.
QStringList savedCheckingLines(const QString &package);
// The schedule confirmation sheet once its table lists `rows` rows (the
// table through `table`); null when it never does.
QWidget *confirmationSheetListing(int rows, QTableView **table, int timeoutMs = 15000);
// Its first row clicked, `look` run, then the sheet's button of that object
// name clicked; false when there is no such button to click.
bool clickFirstRowThenButton(QWidget *sheet, QTableView *table, const char *button,
                             const std::function<void()> &look = {});
// The first schedule of the saved template titled `title` ("nextDate",
// "eventNextDate", … as the probe's doc.templates lists it), or empty.
QJsonObject savedSchedule(const QString &package, const QString &title);
// Its next date, the day alone; null without one.
QDate savedNextDate(const QString &package, const QString &title);
// Every request answered by one run of the probe: the first refusal, else
// the last answer.
QJsonObject askProbeAll(const QList<QJsonObject> &requests);

// A disabled case of this program run in a process of its own with
// `environment` added to this one's (a second life, another language);
// true when it passes.
bool runCaseInAProcessOfItsOwn(const QString &disabledCase, const QProcessEnvironment &environment,
                               int timeoutMs = 110000);
// The same, with the program started by `wrapper` (a command and its
// arguments before the program's own; none: started as it is).
bool runCaseInAProcessOfItsOwn(const QString &disabledCase, const QStringList &wrapper,
                               const QProcessEnvironment &environment, int timeoutMs = 110000);
// The wrapper that runs a case as a person's account does: without root's
// file-permission capabilities (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH), so
// that folders' and files' permissions hold. None for a user who has none.
QStringList withoutFilePermissionOverride();
// The wrapper that gives a case a mount namespace of its own, where it may
// mount a small file system (a full disk) that goes with the process; none
// when this machine makes no such namespace.
std::optional<QStringList> inAMountNamespaceOfItsOwn();
// What a German user's session sets.
QProcessEnvironment germanSession();

// A window closed as its Cancel closes it (a dialog rejected), waited for.
void closeAsCancelled(QWidget *window);
// The first visible child of `in` with that object name.
QWidget *shownChild(QWidget *in, const QString &name);

// A probe request: the operation `op` with `fields`.
QJsonObject probeRequest(const char *op, std::initializer_list<std::pair<QString, QJsonValue>> fields);
// One object of a document an earlier build wrote (the probe's
// legacy.writeStore): `entity` with `values`, its relationships `to` named
// by the `ref` of other objects.
QJsonObject legacyObject(const char *entity, const QJsonObject &values, const QJsonObject &to = {},
                         const char *ref = nullptr);

// Types `text` over what `field` holds, as a person does after a click into it.
void typeOver(QLineEdit *field, const QString &text);
// Clicks into the shown field of that object name in `window`, selects its
// text and types `text` over it, as on a saved transaction: the first key
// may ask before editing begins, "Edit" answers, and the rest is typed after
// it. False when no such field shows or there is nothing to type.
bool typeIntoSavedField(QWidget *window, const QString &name, const QString &text);
// The same, ended with Return as a field that takes its value on it.
void typeOverAndReturn(QLineEdit *field, const QString &text);
// The same, ended with Tab: the field takes its text and the keys move on.
void typeOverAndTab(QLineEdit *field, const QString &text);
// The pop-up stepped with the keys (Home, then Down) to the item `text`;
// false when it has none or never gets there.
bool chooseWithKeys(QComboBox *combo, const QString &text);
// The Edit menu opened with a click on the menu bar, as a person does: the
// title of its item that begins with `verb` ("Undo", "Redo"; "" when
// disabled). With `choose` that item is clicked, else Escape closes the
// menu; the window is made active again either way.
QString editMenuItem(QMainWindow *window, const QString &verb, bool choose = false);
// The menu `open` brings up, handed to `act` while it shows (also a menu
// that runs its own event loop); false when no menu showed.
bool withMenuShownBy(const std::function<void()> &open, const std::function<void(QMenu *)> &act);
// The Categories view shown from the source list, and a click on the row of
// the category `name` in its outline once it lists it; its outline, or null.
QTreeView *clickCategoryRow(QMainWindow *window, const QString &name);
// The shown Scheduled Transactions view of the window, waited for; or null.
QVTTransactionTemplateView *shownTemplateView(QMainWindow *window);
// The schedule editor's account set to Checking and its interval to
// monthly (the pop-up's third item), with the keys; false when either fails.
bool scheduleMonthlyFromChecking(QWidget *schedules);
// The editor's cleared box (of `window`) clicked until it shows cleared, at
// most twice (the row may be cleared already); the box, or null.
QAbstractButton *clickClearedBoxUntilCleared(QWidget *window);
// An assistant moved on a step: its Continue clicked while enabled, else the
// first button showing one of `otherwise`; false when there was neither.
bool continueAssistant(QWidget *assistant, const QStringList &otherwise = {});

// Menu items named by their English text are also found by the texts
// `translations` gives for it (a walk in another language).
void matchMenuItemsAlsoBy(std::function<QStringList(const QString &)> translations);

bool waitFor(const std::function<bool()> &condition, int timeoutMs = 10000);

// The tool tip a help event at `point` of `widget` shows, or empty.
QString shownToolTipAt(QWidget *widget, const QPoint &point);
// The register table the window shows; none while it shows no register.
QTableView *shownRegister(QWidget *window);
// The last visible child of that type and name in `in`, waited for.
template <typename Widget>
Widget *waitForShownChild(QWidget *in, const QString &name, int timeoutMs = 5000)
{
    Widget *found = nullptr;
    waitFor([&] {
        for (auto *each : in->findChildren<Widget *>(name))
            if (each->isVisible())
                found = each;
        return found != nullptr;
    }, timeoutMs);
    return found;
}
void pause(int ms);

// The visible top-level windows, dialogs included, front first.
QList<QWidget *> visibleWindows();
// A visible top-level window whose title contains `title` (or, with an
// object name given as "#name", whose object name is that).
QWidget *findWindow(const QString &title);
QWidget *waitForWindow(const QString &title, int timeoutMs = 10000);

// Answers a window when it appears, also inside a dialog's own event loop:
// `answer` runs once, the first time a visible window matching `title`
// (as findWindow) shows. Cancelled when the handle goes.
class WindowWatch
{
public:
    WindowWatch(const QString &title, std::function<void(QWidget *)> answer);
    ~WindowWatch();
    bool answered() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// The addresses the application hands to the desktop (its browser stands
// outside the walk), recorded while it lives.
class DesktopUrlRecorder : public QObject
{
    Q_OBJECT
public:
    DesktopUrlRecorder();
    ~DesktopUrlRecorder() override;
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

// Clicks the visible button of `window` showing `text` (or, as "#name",
// of that object name). False when there is none or it is disabled.
bool clickButton(QWidget *window, const QString &text);
// The same once the button shows and is enabled (a step still loading).
bool clickButtonWhenReady(QWidget *window, const QString &text, int timeoutMs = 10000);

// A non-native file dialog filled as a person does: the path typed into its
// file name field and Return pressed.
void typePathAndReturn(QFileDialog *dialog, const QString &path);
// The point of the row showing `name` in the dialog's file list, once the
// folder has been read; (-1, -1) when it never shows.
QPoint fileDialogRow(QFileDialog *dialog, const QString &name);
// The file list itself, where a person clicks.
QWidget *fileDialogList(QFileDialog *dialog);

class Walk
{
public:
    // `road` names the screenshots: build/screenshots/walk-<road>-<n>-<step>.png.
    explicit Walk(const QString &road);
    ~Walk();

    // The application as main() builds it, launched with `files`.
    void start(const QStringList &files = {});
    bool isRunning() const { return m_application != nullptr; }
    // Whether the application asked to quit (the delegate's last step).
    bool hasQuit() const { return m_quit; }

    // Every open document's main window, in the order opened.
    QList<QMainWindow *> documentWindows() const;
    QMainWindow *waitForDocumentWindow(const QString &titleContains = {}, int timeoutMs = 20000) const;

    // The menu-bar action at `path` ("File/Open…", "View/Sort By/Payee");
    // the '&' of mnemonics ignored.
    static QAction *menuBarAction(QMainWindow *window, const QString &path);
    // Opens the menus along `path` from the menu bar with the mouse and
    // clicks the item. False when an item on the way is missing or disabled.
    static bool chooseMenuItem(QMainWindow *window, const QString &path);
    // Clicks an item of a menu that is showing (a context menu).
    static bool clickMenuItem(QMenu *menu, const QString &text);
    // A toolbar button of the window by its action's text.
    static bool clickToolbarButton(QMainWindow *window, const QString &text);

    // The source list of the window, and a click on the row showing `text`.
    static QTreeView *sourceList(QMainWindow *window);
    static bool clickSourceListRow(QMainWindow *window, const QString &text);
    // A right-click at `point` of `viewport`: `act` gets the context menu
    // while it shows (also a menu that runs its own event loop); `act`
    // clicks an item or closes the menu. False when no menu showed.
    static bool withContextMenuAt(QWidget *viewport, const QPoint &point, const std::function<void(QMenu *)> &act);
    static bool withSourceListContextMenu(QMainWindow *window, const QString &row,
                                          const std::function<void(QMenu *)> &act);

    // A screenshot of `window` (the front window when null).
    void shot(const QString &step, QWidget *window = nullptr);

private:
    QString m_road;
    int m_step = 0;
    std::unique_ptr<QVTSingleInstance> m_instance;
    std::unique_ptr<MirvoApplication> m_application;
    bool m_quit = false;
    static constexpr int kStrayModalMs = 20000;
    QTimer m_strayModals;
    QPointer<QWidget> m_modal;
    QElapsedTimer m_modalSince;
};

// The document at `package` started, its window (titled with `title`)
// opened at a small screen's size and made active; null when none opened.
QMainWindow *openOnSmallScreen(Walk &walk, const QString &package, const QString &title = QStringLiteral("Household"));
// Every Continue of the assistant clicked (a screenshot before each) up to
// the finished step's Done, or until it closes; false when it never does.
bool continueAssistantToDone(Walk &walk, QWidget *assistant);
// The first start's new-document assistant from its first step: `option`
// chosen, a QIF file (when given) chosen in its panel, the save panel
// answered with `saved`, every Continue clicked up to the finished step's
// Done. Without a QIF file the category trees are left out (the probe's
// documents are made without).
void makeDocumentInTheAssistant(Walk &walk, const QString &option, const QString &qif, const QString &saved);

// A road through a register: the known state's copy (Documents/
// Household.mirvo), changed by `prepare` through the probe before it opens,
// in a window of a small screen's size showing the register of `account`.
class RegisterRoad
{
public:
    explicit RegisterRoad(const QString &road) : walk(road) { }

    bool open(const QString &account = QStringLiteral("Checking"), const std::function<bool(const QString &)> &prepare = {});
    // The shown field of that object name, waited for.
    QLineEdit *field(const char *name);

    Walk walk;
    QString package;
    QMainWindow *window = nullptr;
    QTableView *table = nullptr;
};

// The known state opened in a window of a small screen's size, active, with
// a long report added (one that pages).
class SmallScreen
{
public:
    explicit SmallScreen(const QString &road);
    // Makes `shown` the active window, waiting until it is.
    static void activate(QWidget *shown);

    Walk walk;
    QString package;
    QMainWindow *window = nullptr;
};

} // namespace walk
