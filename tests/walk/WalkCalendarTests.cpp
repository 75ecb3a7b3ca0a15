// Calendars as a person reaches them: a folder chosen or made in
// Preferences becomes a calendar or the folder of calendars, never its
// parent; and a schedule's event, read from its .ics file, follows the
// template as saved, a skipped occurrence, and a deletion taken back with
// Edit > Undo, which also brings the row back into Scheduled Transactions.
// A skip whose event a read-only calendar refused stays skipped at the next
// open.

#include "WalkGermanReader.h"
#include "WalkHarness.h"

#include "AccountsDocument.h"
#include "CVLDocumentController.h"

#include "QVTTransactionTemplateEditorView.h"
#include "QVTTransactionTemplateTableView.h"
#include "QVTTransactionTemplateView.h"

#include "calendarstore/CalendarStore.h"
#include "defaults/UserDefaults.h"
#include "transactiontemplates/QVTTransactionTemplate.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace walk;

// Named apart: the walk's files are built as one unit.
namespace walkcalendar {

constexpr auto kRootKey = "CalendarStoreDirectory";
constexpr auto kCalendarKey = "CalendarStoreCalendarFolder";

QString stored(const char *key)
{
    return mirvo::UserDefaults::standardUserDefaults().stringForKey(QString::fromLatin1(key));
}

bool writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// The summary and start day of an .ics file as another calendar program
// keeps them: the unfolded SUMMARY and DTSTART lines.
struct EventFile
{
    QString summary;
    QDate start;
};

EventFile readEventFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll()).replace(QStringLiteral("\r\n "), QString());
    EventFile event;
    for (const QString &line : text.split(QStringLiteral("\r\n"))) {
        if (line.startsWith(QStringLiteral("SUMMARY:")))
            event.summary = line.mid(8).replace(QStringLiteral("\\,"), QStringLiteral(","));
        else if (line.startsWith(QStringLiteral("DTSTART")))
            event.start = QDate::fromString(line.section(QLatin1Char(':'), 1), QStringLiteral("yyyyMMdd"));
    }
    return event;
}

QStringList eventFiles(const QString &calendar)
{
    return QDir(calendar).entryList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name);
}

// One month on by the day fields, as a person counts it: a day past the
// next month's end rolls over into the month after.
QDate oneMonthOn(QDate day)
{
    return QDate(day.year(), day.month(), 1).addMonths(1).addDays(day.day() - 1);
}

QWidget *openPreferences(Walk &walk, QMainWindow *window)
{
    if (!Walk::chooseMenuItem(window, QString::fromUtf8("Edit/Preferences…")))
        return nullptr;
    QWidget *preferences = waitForWindow(QStringLiteral("#Preferences"));
    if (!preferences)
        return nullptr;
    if (auto *toolbar = preferences->findChild<QToolBar *>(QStringLiteral("PreferencesToolbar")))
        for (QAction *pane : toolbar->actions())
            if (pane->text().remove(QLatin1Char('&')) == QStringLiteral("General"))
                if (auto *button = qobject_cast<QToolButton *>(toolbar->widgetForAction(pane)))
                    QTest::mouseClick(button, Qt::LeftButton);
    walk.shot(QStringLiteral("preferences"), preferences);
    return preferences;
}

// Chooses (Choose…) or names (New Calendar…) a folder in Qt's own panel,
// typed as a person does. A refusal's alert is read and dismissed; its
// text comes back, or none when the folder was taken.
QString takeFolder(Walk &walk, QWidget *preferences, bool makeNew, const QString &path, const QString &step)
{
    QString refusal;
    WindowWatch alert(QStringLiteral("Calendars"), [&](QWidget *box) {
        if (auto *message = qobject_cast<QMessageBox *>(box)) {
            refusal = message->text();
            walk.shot(step + QStringLiteral("-refused"), message);
            message->accept();
        }
    });
    WindowWatch panel(makeNew ? QStringLiteral("New Calendar Folder") : QStringLiteral("Calendar Folder"),
                      [&](QWidget *dialog) { typePathAndReturn(qobject_cast<QFileDialog *>(dialog), path); });
    if (!clickButtonWhenReady(preferences, makeNew ? QStringLiteral("#newCalendarFolder") : QStringLiteral("#chooseCalendarFolder")))
        return QStringLiteral("no button");
    if (!waitFor([&] { return panel.answered(); }))
        return QStringLiteral("no panel");
    pause(200);
    walk.shot(step, preferences);
    return refusal;
}

QStringList rowTitles(QVTTransactionTemplateView *templates)
{
    QStringList titles;
    for (const QVTTransactionTemplate *each : templates->table().rows().arrangedTemplates())
        titles.append(each->title());
    return titles;
}

// A new scheduled transaction made in the Scheduled Transactions view:
// monthly from Checking from today, asking before it posts and shown in
// the calendar folder `calendar`; its template typed as Water for 45.50 and
// saved. The event file's path once it carries the title, or empty.
const Catalogue &catalogue()
{
    static const Catalogue shipped;
    return shipped;
}

// The source-list row a person reads for `english`, in either language.
bool clickRowReadAs(QMainWindow *window, const QString &english)
{
    for (const QString &german : catalogue().germanOf(english))
        if (Walk::clickSourceListRow(window, german))
            return true;
    return Walk::clickSourceListRow(window, english);
}

QString makeWaterScheduleShownIn(Walk &walk, QMainWindow *window, const QString &calendar)
{
    if (!clickRowReadAs(window, QStringLiteral("Scheduled Transactions")))
        return {};
    QVTTransactionTemplateView *templates = shownTemplateView(window);
    if (!templates || !clickButtonWhenReady(templates, QStringLiteral("#addTemplateButton")))
        return {};
    QWidget *schedules = waitForScheduleEditor();
    if (!schedules || !scheduleMonthlyFromChecking(schedules))
        return {};
    auto *confirm = qobject_cast<QCheckBox *>(shownChild(schedules, QStringLiteral("reminderCheckBox")));
    auto *show = qobject_cast<QCheckBox *>(shownChild(schedules, QStringLiteral("calendarCheckBox")));
    if (!confirm || !show || !show->isEnabled())
        return {};
    QTest::mouseClick(confirm, Qt::LeftButton);
    QTest::mouseClick(show, Qt::LeftButton);
    walk.shot(QStringLiteral("new-schedule"), schedules);
    if (!clickButtonWhenReady(schedules, QStringLiteral("#saveButton")) || !waitFor([&] { return !schedules->isVisible(); })
        || !waitFor([&] { return eventFiles(calendar).size() == 1; }))
        return {};
    const QString eventPath = QDir(calendar).filePath(eventFiles(calendar).first());

    QVTTransactionTemplateTableView &table = templates->table();
    auto *editor = waitForShownChild<QVTTransactionTemplateEditorView>(&table, QString());
    if (!editor)
        return {};
    typeOverAndTab(editor->payeeField, QStringLiteral("Water"));
    // As the session writes amounts ("45,50" in German).
    typeOverAndTab(editor->debitAmountField, QLocale().toString(45.5, 'f', 2));
    walk.shot(QStringLiteral("template-typed"), window);
    if (!waitFor([&] { return editor->saveButton->isVisible(); }))
        return {};
    QTest::mouseClick(editor->saveButton, Qt::LeftButton);
    if (!waitFor([&] { return readEventFile(eventPath).summary.startsWith(QStringLiteral("Water ")); }))
        return {};
    return eventPath;
}

} // namespace walkcalendar

// Each kind of folder a person may choose, in a fresh home holding
// Documents and Music: what the setting stores and which calendars the
// schedule editor then offers.
TEST(WalkCalendarTest, AFolderChosenInPreferencesIsACalendarOrTheFolderOfCalendarsNeverItsParent)
{
    using namespace walkcalendar;
    Walk walk(QStringLiteral("calendar-choice"));
    const QDir home(homePath());
    const QString package = home.filePath(QStringLiteral("Documents/Household.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    ASSERT_TRUE(home.mkpath(QStringLiteral("Music")));
    ASSERT_TRUE(home.mkpath(QStringLiteral("MyCalendar")));
    ASSERT_TRUE(writeFile(home.filePath(QStringLiteral("Desk/personal/a.ics")), "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"));
    ASSERT_TRUE(home.mkpath(QStringLiteral("Desk/work")));
    walk.start({package});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(window);
    QWidget *preferences = openPreferences(walk, window);
    ASSERT_TRUE(preferences);
    auto *shown = qobject_cast<QLabel *>(shownChild(preferences, QStringLiteral("calendarFolder")));
    ASSERT_TRUE(shown);

    enum Stored { Refused, Alone, Root };
    const struct {
        const char *step;
        const char *folder; // in the home folder; "" for the home folder itself
        bool makeNew;
        Stored stored;
        const char *storedFolder;
        QStringList offered;
    } cases[] = {
        {"empty", "MyCalendar", false, Alone, "MyCalendar", {"MyCalendar"}},
        {"events", "Desk/personal", false, Alone, "Desk/personal", {"personal"}},
        {"calendars", "Desk", false, Root, "Desk", {"personal", "work"}},
        {"home", "", false, Refused, "", {}},
        {"not-yet", "Planner/Bills", true, Alone, "Planner/Bills", {"Bills"}},
        {"among-calendars", "Desk/Travel", true, Root, "Desk", {"personal", "Travel", "work"}},
        {"last-empty", "MyCalendar", false, Alone, "MyCalendar", {"MyCalendar"}},
    };
    for (const auto &c : cases) {
        const QString before = stored(kCalendarKey) + QLatin1Char('|') + stored(kRootKey);
        const QString path = QDir::cleanPath(home.filePath(QString::fromLatin1(c.folder)));
        const QString refusal = takeFolder(walk, preferences, c.makeNew, path, QString::fromLatin1(c.step));
        if (c.stored == Refused) {
            EXPECT_FALSE(refusal.isEmpty()) << c.step << ": a sentence says why";
            EXPECT_EQ(stored(kCalendarKey) + QLatin1Char('|') + stored(kRootKey), before) << c.step;
            continue;
        }
        EXPECT_TRUE(refusal.isEmpty()) << c.step << ": " << refusal.toStdString();
        const QString expected = QDir::cleanPath(home.filePath(QString::fromLatin1(c.storedFolder)));
        EXPECT_EQ(stored(c.stored == Alone ? kCalendarKey : kRootKey), expected) << c.step;
        EXPECT_TRUE(stored(c.stored == Alone ? kRootKey : kCalendarKey).isEmpty()) << c.step;
        EXPECT_EQ(mirvo::CalendarStore::defaultCalendarStore().calendarTitles(), c.offered) << c.step;
        EXPECT_TRUE(shown->text().startsWith(c.offered.join(QStringLiteral(", ")) + QStringLiteral(" in ")))
            << c.step << ": " << shown->text().toStdString();
        EXPECT_TRUE(QFileInfo(path).isDir()) << c.step;
    }
    preferences->close();

    // The schedule editor offers the one calendar chosen last, not the
    // home folder's Documents and Music.
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Scheduled Transactions")));
    QVTTransactionTemplateView *templates = shownTemplateView(window);
    ASSERT_TRUE(templates);
    QVTTransactionTemplateTableView &table = templates->table();
    const qsizetype rent = rowTitles(templates).indexOf(QStringLiteral("Rent"));
    ASSERT_GE(rent, 0);
    QTest::mouseClick(table.body(), Qt::LeftButton, {}, table.rowRect(rent).center().toPoint());
    auto *editor = waitForShownChild<QVTTransactionTemplateEditorView>(&table, QString());
    ASSERT_TRUE(editor && waitFor([&] { return editor->scheduleButton->isVisible(); }));
    QTest::mouseClick(editor->scheduleButton, Qt::LeftButton);
    QWidget *schedules = waitForScheduleEditor();
    ASSERT_TRUE(schedules);
    auto *calendar = qobject_cast<QComboBox *>(shownChild(schedules, QStringLiteral("calendarPopUp")));
    ASSERT_TRUE(calendar);
    QStringList offered;
    for (int i = 0; i < calendar->count(); ++i)
        offered.append(calendar->itemText(i));
    EXPECT_EQ(offered, QStringList{QStringLiteral("MyCalendar")});
    walk.shot(QStringLiteral("offered"), schedules);
    ASSERT_TRUE(clickButtonWhenReady(schedules, QStringLiteral("#cancelButton")));
}

// A new schedule's event, read from its .ics file: filled again when the
// template is saved, moved to the next date by a skip, gone with the
// deleted template and back, with the template's row, after Edit > Undo.
TEST(WalkCalendarTest, AScheduleEventFollowsTheSavedTemplateASkipAndAnUndoneDeletion)
{
    using namespace walkcalendar;
    Walk walk(QStringLiteral("calendar-event"));
    const QDir home(homePath());
    const QString package = home.filePath(QStringLiteral("Documents/Household.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    walk.start({package});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(window);
    const QString bills = home.filePath(QStringLiteral("Bills"));
    {
        QWidget *preferences = openPreferences(walk, window);
        ASSERT_TRUE(preferences);
        EXPECT_TRUE(takeFolder(walk, preferences, true, bills, QStringLiteral("new-calendar")).isEmpty());
        preferences->close();
    }
    ASSERT_EQ(stored(kCalendarKey), bills);

    // A new scheduled transaction, its template typed and saved: the event
    // carries its title and amount.
    const QDate first = QDate::currentDate();
    const QString eventPath = makeWaterScheduleShownIn(walk, window, bills);
    ASSERT_FALSE(eventPath.isEmpty()) << "the schedule's event";
    EXPECT_EQ(eventFiles(bills).size(), 1) << "one event for the one schedule";
    const QString title = readEventFile(eventPath).summary;
    EXPECT_TRUE(title.endsWith(QStringLiteral(" Checking"))) << title.toStdString();
    EXPECT_TRUE(title.contains(QStringLiteral("45.50"))) << title.toStdString();
    EXPECT_FALSE(title.contains(QLatin1Char('-'))) << "what is paid, without its sign: " << title.toStdString();
    EXPECT_EQ(readEventFile(eventPath).start, first);
    walk.shot(QStringLiteral("template-saved"), window);

    // Skipped in the confirmation sheet: the event shows the next date.
    ASSERT_TRUE(Walk::chooseMenuItem(window, QString::fromUtf8("Transactions/Confirm Scheduled Transactions…")));
    // Only the new schedule is due (the known state's come later); its row
    // is painted as the register paints one, two lines high.
    QTableView *rows = nullptr;
    QWidget *sheet = confirmationSheetListing(1, &rows);
    ASSERT_TRUE(sheet) << "the one due row";
    ASSERT_TRUE(clickFirstRowThenButton(sheet, rows, "skipButton", [&] { walk.shot(QStringLiteral("confirm-sheet"), sheet); }));
    const QDate next = oneMonthOn(first);
    ASSERT_TRUE(waitFor([&] { return readEventFile(eventPath).start == next; }))
        << readEventFile(eventPath).start.toString(Qt::ISODate).toStdString() << " after the skip, not "
        << next.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(eventFiles(bills).size(), 1) << "a skip leaves no record";
    EXPECT_EQ(readEventFile(eventPath).summary, title);
    if (sheet->isVisible())
        clickButtonWhenReady(sheet, QStringLiteral("#doneButton"));
    ASSERT_TRUE(waitFor([&] { return !sheet->isVisible(); }));

    // Deleted from the list, then Edit > Undo.
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Scheduled Transactions")));
    QVTTransactionTemplateView *templates = shownTemplateView(window);
    ASSERT_TRUE(templates);
    QVTTransactionTemplateTableView &list = templates->table();
    const qsizetype water = rowTitles(templates).indexOf(QStringLiteral("Water"));
    ASSERT_GE(water, 0);
    QTest::mouseClick(list.body(), Qt::LeftButton, {}, list.rowRect(water).center().toPoint());
    {
        WindowWatch ask(QStringLiteral("Delete Transaction Template?"), [](QWidget *box) { clickButton(box, QStringLiteral("Delete")); });
        ASSERT_TRUE(clickButtonWhenReady(templates, QStringLiteral("#deleteTemplateButton")));
        ASSERT_TRUE(waitFor([&] { return ask.answered(); }));
    }
    ASSERT_TRUE(waitFor([&] { return !rowTitles(templates).contains(QStringLiteral("Water")); }));
    ASSERT_TRUE(waitFor([&] { return eventFiles(bills).isEmpty(); })) << "a deleted schedule's event goes";
    walk.shot(QStringLiteral("deleted"), window);

    // Back at the main window, as a person clicking into it is.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QAction *undo = nullptr;
    for (QAction *menu : window->menuBar()->actions())
        if (menu->text().remove(QLatin1Char('&')) == QStringLiteral("Edit") && menu->menu()) {
            emit menu->menu()->aboutToShow();
            for (QAction *item : menu->menu()->actions())
                if (item->text().startsWith(QStringLiteral("Undo")))
                    undo = item;
        }
    ASSERT_TRUE(undo && undo->isEnabled());
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("Edit/") + undo->text().remove(QLatin1Char('&'))));
    // At once: no leaving the list and coming back.
    ASSERT_TRUE(waitFor([&] { return rowTitles(templates).contains(QStringLiteral("Water")); }, 3000))
        << rowTitles(templates).join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(templates->isVisible());
    ASSERT_TRUE(waitFor([&] { return eventFiles(bills).size() == 1; })) << "the event is back";
    EXPECT_EQ(QDir(bills).filePath(eventFiles(bills).first()), eventPath) << "the same event";
    EXPECT_EQ(readEventFile(eventPath).summary, title);
    EXPECT_EQ(readEventFile(eventPath).start, next);
    walk.shot(QStringLiteral("undone"), window);
}

namespace walkcalendar {

constexpr auto kRefusedSkip = "WalkCalendarTest.DISABLED_ASkipWhoseEventTheCalendarRefusesIsSaidFirstLife";

QString billsCalendar()
{
    return QDir(qEnvironmentVariable("MIRVO_CALENDAR_STORE")).filePath(QStringLiteral("Bills"));
}

} // namespace walkcalendar

// The first life of the road below, without root's power over file
// permissions: a schedule due today that asks before it posts, shown in
// the Bills calendar, is
// skipped in the confirmation sheet after the calendar's folder turned
// read-only. The sheet says the event could not be saved; the saved
// schedule moves on, and still knows the date its event shows.
TEST(WalkCalendarTest, DISABLED_ASkipWhoseEventTheCalendarRefusesIsSaidFirstLife)
{
    using namespace walkcalendar;
    Walk walk(QStringLiteral("calendar-refused-skip"));
    const QString package = QDir(homePath()).filePath(QStringLiteral("Documents/Household.mirvo"));
    const QString bills = billsCalendar();
    walk.start({package});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(window);

    const QDate today = QDate::currentDate();
    const QString eventPath = makeWaterScheduleShownIn(walk, window, bills);
    ASSERT_FALSE(eventPath.isEmpty()) << "the schedule's event in Bills";
    EXPECT_EQ(readEventFile(eventPath).start, today);
    // Done with the list: nothing is left to save when the folder turns.
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    ASSERT_TRUE(waitFor([&] { return shownRegister(window) != nullptr; }));
    walk.shot(QStringLiteral("template-saved"), window);

    // The calendar's folder and its event turn read-only.
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const auto listable = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(eventPath, readOnly));
    ASSERT_TRUE(QFile::setPermissions(bills, readOnly | listable));
    {
        QFile probe(QDir(bills).filePath(QStringLiteral("probe.ics")));
        ASSERT_FALSE(probe.open(QIODevice::WriteOnly)) << "run without root's file powers, the folder refuses";
    }

    // Every alert the skip shows, read and answered.
    QStringList alerts;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *each : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(each); box && box->isVisible()) {
                alerts.append(box->text());
                walk.shot(QStringLiteral("refused"), box);
                box->accept();
            }
    });
    watch.start();
    ASSERT_TRUE(Walk::chooseMenuItem(window, QString::fromUtf8("Transactions/Confirm Scheduled Transactions…")));
    QTableView *rows = nullptr;
    QWidget *sheet = confirmationSheetListing(1, &rows);
    ASSERT_TRUE(sheet) << "the one due row";
    ASSERT_TRUE(alerts.isEmpty()) << alerts.join(QStringLiteral(" | ")).toStdString();
    ASSERT_TRUE(clickFirstRowThenButton(sheet, rows, "skipButton", [&] { walk.shot(QStringLiteral("confirm-sheet"), sheet); }));
    ASSERT_TRUE(waitFor([&] { return !alerts.isEmpty(); })) << "the refusal is said";
    EXPECT_TRUE(alerts.first().contains(QStringLiteral("couldn't be saved"))) << alerts.first().toStdString();
    if (sheet->isVisible())
        clickButtonWhenReady(sheet, QStringLiteral("#doneButton"));
    ASSERT_TRUE(waitFor([&] { return !sheet->isVisible(); }));
    watch.stop();

    EXPECT_EQ(readEventFile(eventPath).start, today) << "the event shows the skipped day still";
    const QDate nextMonth = oneMonthOn(today);
    ASSERT_TRUE(waitFor([&] { return savedNextDate(package, QStringLiteral("Water")) == nextMonth; }))
        << "the skip is saved";
    EXPECT_EQ(savedSchedule(package, QStringLiteral("Water")).value(QStringLiteral("eventNextDate")).toString().left(10),
              today.toString(Qt::ISODate))
        << "the schedule knows its event still shows the skipped day";
}

// A skip whose calendar event could not be saved stays skipped: the next
// open reads the event on the skipped day as the date it last wrote, not
// as a move made in the calendar, and neither posts nor offers the
// skipped payment again. The first life runs
// as a person's account would, so the read-only folder really refuses it.
TEST(WalkCalendarTest, ASkipWhoseEventTheCalendarRefusedIsNotPostedAtTheNextOpen)
{
    using namespace walkcalendar;
    const QDir home(homePath());
    const QString package = home.filePath(QStringLiteral("Documents/Household.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    const QString calendars = home.filePath(QStringLiteral("Calendars"));
    ASSERT_TRUE(home.mkpath(QStringLiteral("Calendars/Bills")));
    const QByteArray savedRoot = qgetenv("MIRVO_CALENDAR_STORE");
    qputenv("MIRVO_CALENDAR_STORE", calendars.toLocal8Bit());
    const QString bills = billsCalendar();
    const auto restore = qScopeGuard([&] {
        QFile::setPermissions(bills, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (savedRoot.isNull())
            qunsetenv("MIRVO_CALENDAR_STORE");
        else
            qputenv("MIRVO_CALENDAR_STORE", savedRoot);
    });
    const QStringList linesBefore = savedCheckingLines(package);
    QProcessEnvironment life;
    life.insert(QStringLiteral("MIRVO_WALK_HOME"), homePath());
    ASSERT_TRUE(runCaseInAProcessOfItsOwn(QString::fromLatin1(kRefusedSkip), withoutFilePermissionOverride(), life)) << "the first life";
    const QDate today = QDate::currentDate();
    ASSERT_EQ(eventFiles(bills).size(), 1);
    ASSERT_EQ(readEventFile(QDir(bills).filePath(eventFiles(bills).first())).start, today) << "the calendar refused";

    Walk walk(QStringLiteral("calendar-refused-skip-reopened"));
    bool checked = false;
    QObject::connect(&CVLDocumentController::sharedDocumentController(), &CVLDocumentController::documentAdded,
                     [&checked](AccountsDocument *document) {
                         QObject::connect(document, &AccountsDocument::scheduledTransactionsChecked, [&checked] { checked = true; });
                     });
    walk.start({package});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitFor([&] { return checked; }, 15000)) << "the open's check of due schedules";
    pause(300);
    walk.shot(QStringLiteral("reopened"), window);
    EXPECT_EQ(savedCheckingLines(package), linesBefore) << "the skipped payment is not posted";
    EXPECT_EQ(savedNextDate(package, QStringLiteral("Water")), oneMonthOn(today)) << "the skip stands";
    EXPECT_EQ(findWindow(QStringLiteral("#QVTScheduledTransactionsConfirmationWindow")), nullptr)
        << "nothing is due: the skipped payment is not offered again";
}

namespace walkcalendar {

constexpr auto kRefusedMove = "WalkCalendarTest.DISABLED_AScheduleMovedWhileTheCalendarRefusesFirstLife";
constexpr auto kRefusedPostings = "WalkCalendarTest.DISABLED_ThePostingsWhoseEventsTheCalendarRefusesAreSaidOnce";

// The calendar folder and its events made read-only, checked to refuse.
bool makeReadOnly(const QString &calendar)
{
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const auto listable = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    for (const QString &event : eventFiles(calendar))
        if (!QFile::setPermissions(QDir(calendar).filePath(event), readOnly))
            return false;
    if (!QFile::setPermissions(calendar, readOnly | listable))
        return false;
    QFile probe(QDir(calendar).filePath(QStringLiteral("probe.ics")));
    return !probe.open(QIODevice::WriteOnly);
}

// Every message box shown while it lives, read (its text) and answered.
class AlertReader
{
public:
    explicit AlertReader(Walk &walk)
    {
        m_watch.setInterval(20);
        QObject::connect(&m_watch, &QTimer::timeout, [this, &walk] {
            for (QWidget *each : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(each); box && box->isVisible()) {
                    texts.append(box->text());
                    informative.append(box->informativeText());
                    walk.shot(QStringLiteral("alert"), box);
                    box->accept();
                }
        });
        m_watch.start();
    }
    QStringList texts;
    QStringList informative;

private:
    QTimer m_watch;
};

// What a person reads for an English text in this session's language.
QString readAs(const QString &english)
{
    if (qgetenv("LANGUAGE") != "de")
        return english;
    const QStringList german = catalogue().germanOf(english);
    return german.isEmpty() ? english : german.first();
}

} // namespace walkcalendar

// The first life of the road below, without root's power over file
// permissions: the Water schedule, shown in Bills on today, is moved ten
// days on in the schedule editor while the calendar's folder is read-only.
// The move is saved; the event still shows today, and the schedule knows
// that is the date its event shows.
TEST(WalkCalendarTest, DISABLED_AScheduleMovedWhileTheCalendarRefusesFirstLife)
{
    using namespace walkcalendar;
    Walk walk(QStringLiteral("calendar-refused-move"));
    const QString package = QDir(homePath()).filePath(QStringLiteral("Documents/Household.mirvo"));
    const QString bills = billsCalendar();
    walk.start({package});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(window);
    const QDate today = QDate::currentDate();
    const QString eventPath = makeWaterScheduleShownIn(walk, window, bills);
    ASSERT_FALSE(eventPath.isEmpty()) << "the schedule's event in Bills";
    ASSERT_TRUE(makeReadOnly(bills)) << "run without root's file powers, the folder refuses";

    // The schedule editor of the row the editor lies over (Water, saved).
    QVTTransactionTemplateView *templates = shownTemplateView(window);
    ASSERT_TRUE(templates);
    auto *editor = waitForShownChild<QVTTransactionTemplateEditorView>(&templates->table(), QString());
    ASSERT_TRUE(editor && editor->payeeField->text() == QStringLiteral("Water"));
    QTest::mouseClick(editor->scheduleButton, Qt::LeftButton);
    QWidget *schedules = waitForScheduleEditor();
    ASSERT_TRUE(schedules);
    auto *date = qobject_cast<QLineEdit *>(shownChild(schedules, QStringLiteral("dateField")));
    ASSERT_TRUE(date);
    date->setFocus(Qt::OtherFocusReason);
    for (int day = 0; day < 10; ++day)
        QTest::keyClick(date, Qt::Key_BracketRight);
    walk.shot(QStringLiteral("moved"), schedules);
    ASSERT_TRUE(clickButtonWhenReady(schedules, QStringLiteral("#saveButton")));
    ASSERT_TRUE(waitFor([&] { return !schedules->isVisible(); }));

    const QDate moved = today.addDays(10);
    ASSERT_TRUE(waitFor([&] { return savedNextDate(package, QStringLiteral("Water")) == moved; }, 5000))
        << "the move is saved: " << savedNextDate(package, QStringLiteral("Water")).toString(Qt::ISODate).toStdString();
    EXPECT_EQ(readEventFile(eventPath).start, today) << "the calendar refused the event's new date";
    EXPECT_EQ(savedSchedule(package, QStringLiteral("Water")).value(QStringLiteral("eventNextDate")).toString().left(10),
              today.toString(Qt::ISODate))
        << "the schedule knows its event still shows today";
}

// A schedule moved in the schedule editor while the calendar refused its
// event stays where it was moved: the next open reads the event, still on
// the old day, as the date last written into it, not as a move made in the
// calendar, so the schedule is not put back there (where it would be due).
TEST(WalkCalendarTest, AScheduleMovedWhileTheCalendarRefusedStaysMovedAtTheNextOpen)
{
    using namespace walkcalendar;
    const QDir home(homePath());
    const QString package = home.filePath(QStringLiteral("Documents/Household.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    const QString calendars = home.filePath(QStringLiteral("Calendars"));
    ASSERT_TRUE(home.mkpath(QStringLiteral("Calendars/Bills")));
    const QByteArray savedRoot = qgetenv("MIRVO_CALENDAR_STORE");
    qputenv("MIRVO_CALENDAR_STORE", calendars.toLocal8Bit());
    const QString bills = billsCalendar();
    const auto restore = qScopeGuard([&] {
        QFile::setPermissions(bills, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (savedRoot.isNull())
            qunsetenv("MIRVO_CALENDAR_STORE");
        else
            qputenv("MIRVO_CALENDAR_STORE", savedRoot);
    });
    QProcessEnvironment life;
    life.insert(QStringLiteral("MIRVO_WALK_HOME"), homePath());
    ASSERT_TRUE(runCaseInAProcessOfItsOwn(QString::fromLatin1(kRefusedMove), withoutFilePermissionOverride(), life)) << "the first life";
    const QDate today = QDate::currentDate();
    ASSERT_EQ(eventFiles(bills).size(), 1);
    ASSERT_EQ(readEventFile(QDir(bills).filePath(eventFiles(bills).first())).start, today) << "the calendar refused";
    const QStringList linesBefore = savedCheckingLines(package);

    Walk walk(QStringLiteral("calendar-refused-move-reopened"));
    bool checked = false;
    QObject::connect(&CVLDocumentController::sharedDocumentController(), &CVLDocumentController::documentAdded,
                     [&checked](AccountsDocument *document) {
                         QObject::connect(document, &AccountsDocument::scheduledTransactionsChecked, [&checked] { checked = true; });
                     });
    walk.start({package});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitFor([&] { return checked; }, 15000)) << "the open's check of due schedules";
    pause(300);
    walk.shot(QStringLiteral("reopened"), window);
    EXPECT_EQ(findWindow(QStringLiteral("#QVTScheduledTransactionsConfirmationWindow")), nullptr)
        << "nothing is due: the schedule was not put back on today";
    // Whatever the open changed is saved, then read back.
    Walk::chooseMenuItem(window, QStringLiteral("File/Save")); // disabled when nothing changed
    pause(300);
    EXPECT_EQ(savedNextDate(package, QStringLiteral("Water")), today.addDays(10)) << "the move stands";
    EXPECT_EQ(savedCheckingLines(package), linesBefore) << "nothing was posted";
}

// Without root's file powers: Bills may be written but not listed (as a
// folder shared with a person's right to add files only), so the events of
// a posting are written and put in place, but the calendar refuses to make
// them durable. Post says so once, in words, and the posting is saved.
TEST(WalkCalendarTest, DISABLED_ThePostingsWhoseEventsTheCalendarRefusesAreSaidOnce)
{
    using namespace walkcalendar;
    matchMenuItemsAlsoBy([](const QString &english) { return catalogue().germanOf(english); });
    Walk walk(QStringLiteral("calendar-refused-posting"));
    const QString package = QDir(homePath()).filePath(QStringLiteral("Documents/Household.mirvo"));
    const QString bills = billsCalendar();
    walk.start({package});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(window);
    const QDate today = QDate::currentDate();
    const QString eventPath = makeWaterScheduleShownIn(walk, window, bills);
    ASSERT_FALSE(eventPath.isEmpty()) << "the schedule's event in Bills";
    ASSERT_TRUE(clickRowReadAs(window, QStringLiteral("Checking")));
    ASSERT_TRUE(waitFor([&] { return shownRegister(window) != nullptr; }));
    const QStringList linesBefore = savedCheckingLines(package);

    // Written, not listed: a file may be made there, the folder not read.
    ASSERT_TRUE(QFile::setPermissions(bills, QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::WriteGroup
                                                 | QFileDevice::ExeGroup | QFileDevice::WriteOther | QFileDevice::ExeOther));
    const int folder = ::open(QFile::encodeName(bills).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int refusal = errno;
    if (folder >= 0)
        ::close(folder);
    ASSERT_TRUE(folder < 0 && refusal == EACCES) << "run without root's file powers, the folder is not read";
    {
        QFile made(QDir(bills).filePath(QStringLiteral(".written")));
        ASSERT_TRUE(made.open(QIODevice::WriteOnly)) << "and files may still be made in it";
        made.remove();
    }

    AlertReader alerts(walk);
    ASSERT_TRUE(Walk::chooseMenuItem(window, QString::fromUtf8("Transactions/Confirm Scheduled Transactions…")));
    QTableView *rows = nullptr;
    QWidget *sheet = confirmationSheetListing(1, &rows);
    ASSERT_TRUE(sheet) << "the one due row";
    ASSERT_TRUE(clickFirstRowThenButton(sheet, rows, "postButton", [&] { walk.shot(QStringLiteral("confirm-sheet"), sheet); }));
    ASSERT_TRUE(waitFor([&] { return !alerts.texts.isEmpty(); })) << "the refusal is said";
    pause(500);
    ASSERT_EQ(alerts.texts.size(), 1) << "once: " << alerts.texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(alerts.texts.first(), readAs(QStringLiteral("Your calendar did not take the events of the posted transactions.")));
    EXPECT_EQ(alerts.informative.first(),
              readAs(QStringLiteral("The transactions are posted. Your calendar may still show them as they were before.")));
    EXPECT_FALSE(alerts.texts.first().contains(QStringLiteral("denied"))) << "in words, not the system's";
    if (sheet->isVisible())
        clickButtonWhenReady(sheet, QStringLiteral("#doneButton"));
    ASSERT_TRUE(waitFor([&] { return !sheet->isVisible(); }));

    QFile::setPermissions(bills, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QStringList added = savedCheckingLines(package);
    for (const QString &line : linesBefore)
        added.removeOne(line);
    ASSERT_EQ(added.size(), 1) << "the posting is saved: " << added.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(added.first().startsWith(today.toString(Qt::ISODate))) << added.first().toStdString();
    EXPECT_EQ(savedNextDate(package, QStringLiteral("Water")), oneMonthOn(today));
}

namespace walkcalendar {

// The case above in a life of its own, without root's file powers, in a
// fresh home with the calendar root in it.
bool postWhileTheCalendarRefuses(const QProcessEnvironment &language)
{
    const QDir home(homePath());
    if (!copyPackage(knownStatePackage(), home.filePath(QStringLiteral("Documents/Household.mirvo")))
        || !home.mkpath(QStringLiteral("Calendars/Bills")))
        return false;
    const QByteArray savedRoot = qgetenv("MIRVO_CALENDAR_STORE");
    qputenv("MIRVO_CALENDAR_STORE", home.filePath(QStringLiteral("Calendars")).toLocal8Bit());
    const auto restore = qScopeGuard([&] {
        QFile::setPermissions(billsCalendar(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (savedRoot.isNull())
            qunsetenv("MIRVO_CALENDAR_STORE");
        else
            qputenv("MIRVO_CALENDAR_STORE", savedRoot);
    });
    QProcessEnvironment life = language;
    life.insert(QStringLiteral("MIRVO_WALK_HOME"), homePath());
    return runCaseInAProcessOfItsOwn(QString::fromLatin1(kRefusedPostings), withoutFilePermissionOverride(), life);
}

} // namespace walkcalendar

TEST(WalkCalendarTest, ThePostingsWhoseEventsTheCalendarRefusesAreSaidOnce)
{
    EXPECT_TRUE(walkcalendar::postWhileTheCalendarRefuses(QProcessEnvironment()));
}

TEST(WalkCalendarTest, ThePostingsWhoseEventsTheCalendarRefusesAreSaidOnceInGerman)
{
    EXPECT_TRUE(walkcalendar::postWhileTheCalendarRefuses(germanSession()));
}
