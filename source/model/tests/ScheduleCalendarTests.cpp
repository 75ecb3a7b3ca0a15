// Schedules' events in a calendar store in a temporary folder: what another
// calendar program (Python's icalendar) reads of them, moves it makes that
// the schedule follows, and what postings, skips and deletions leave behind.
#include "LedgerTestSupport.h"

#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include "base/QVTFNumberFormatter.h"
#include "calendar/Calendar.h"
#include "calendarstore/CalendarStore.h"
#include "primary/QVTCurrency.h"
#include "store/ManagedObjectContext.h"
#include "store/UndoManager.h"

#include <QDir>
#include <QMap>

#include <functional>
#include <csignal>
#include <sys/resource.h>
#include <QFile>
#include <QProcess>

using namespace mirvo;

namespace {

class ScheduleCalendarTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        ASSERT_TRUE(m_calendars.isValid());
        m_savedRoot = qgetenv("MIRVO_CALENDAR_STORE");
        qputenv("MIRVO_CALENDAR_STORE", root().toLocal8Bit());
        ASSERT_TRUE(store().makeCalendar(QStringLiteral("Bills"), nullptr));
        checking = account(QStringLiteral("Checking"));
    }

    void TearDown() override
    {
        if (m_savedRoot.isNull())
            qunsetenv("MIRVO_CALENDAR_STORE");
        else
            qputenv("MIRVO_CALENDAR_STORE", m_savedRoot);
        LedgerTest::TearDown();
    }

    QString root() const { return m_calendars.filePath(QStringLiteral("calendars")); }
    CalendarStore store() const { return CalendarStore(root()); }
    QStringList eventFiles() const
    {
        return QDir(root() + QStringLiteral("/Bills")).entryList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name);
    }

    QVTTransactionTemplateFeaturePackage &templates()
    {
        return *QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package);
    }
    QDateTime local(int y, int m, int d, int hour = 0, int minute = 0)
    {
        return QDateTime(QDate(y, m, d), QTime(hour, minute), package->packageCalendar().timeZone());
    }

    // A schedule of the template with its event saved in "Bills", as the
    // schedule editor gives it one.
    QVTScheduleMatchTemplate *scheduleWithEvent(const QString &title, const char *amount, const QDateTime &next)
    {
        QVTTransactionTemplate *t = templates().insertNewTemplateForMatch(nullptr);
        if (!title.isNull())
            t->setTitle(title);
        if (amount)
            t->setAmount(D(amount));
        t->setNote(QStringLiteral("second floor"));
        QVTScheduleMatchTemplate *s = templates().insertNewScheduleMatchTemplate(checking);
        s->setTransactionTemplate(t);
        s->setNextDate(next);
        CalendarEvent event = store().event();
        event.setCalendarTitle(QStringLiteral("Bills"));
        s->updateEvent(event);
        EXPECT_TRUE(store().saveEvent(event, nullptr));
        s->setCalEvent(event);
        return s;
    }

    // Runs Python's icalendar on the event file: prints its fields, and
    // with a day count moves the event by that many days.
    QStringList python(const QString &uid, int moveDays = 0)
    {
        const QString script = QStringLiteral(R"(
import sys, datetime, icalendar
path, days = sys.argv[1], int(sys.argv[2])
cal = icalendar.Calendar.from_ical(open(path, 'rb').read())
ev = next(c for c in cal.walk() if c.name == 'VEVENT')
start, end = ev.decoded('DTSTART'), ev.decoded('DTEND')
assert not isinstance(start, datetime.datetime), start
print(str(ev['UID']), start.isoformat(), end.isoformat(), str(ev['SUMMARY']), str(ev.get('DESCRIPTION', '')), str(ev['URL']), sep='|')
if days:
    ev['DTSTART'].dt = start + datetime.timedelta(days=days)
    ev['DTEND'].dt = end + datetime.timedelta(days=days)
    open(path, 'wb').write(cal.to_ical())
)");
        const QString interpreter = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                     : QStringLiteral("python3");
        QProcess process;
        process.start(interpreter, {QStringLiteral("-c"), script,
                                    root() + QStringLiteral("/Bills/%1.ics").arg(uid.toLower()), QString::number(moveDays)});
        if (!process.waitForFinished(30000) || process.exitCode() != 0) {
            ADD_FAILURE() << process.readAllStandardError().constData();
            return {};
        }
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed().split(QLatin1Char('|'));
    }

    QVTPrimaryAccount *checking = nullptr;

private:
    QTemporaryDir m_calendars;
    QByteArray m_savedRoot;
};

TEST_F(ScheduleCalendarTest, AnotherCalendarProgramReadsTheFilledEvent)
{
    QVTScheduleMatchTemplate *rent = scheduleWithEvent(QStringLiteral("Rent"), "-1200", local(2025, 3, 5, 14, 30));
    QVTScheduleMatchTemplate *bare = scheduleWithEvent(QString(), nullptr, local(2025, 3, 6));
    EXPECT_EQ(rent->externalCalendarNextDate(), local(2025, 3, 5, 14, 30));

    // What is paid, without its sign, as the locale writes money.
    const QString amount = usd->currencyFormatter().stringFromNumber(D("1200"));
    const QString link = QUrl::fromLocalFile(package->packageURL()).toString() + QStringLiteral("%3Ftransactiontemplate=")
                         + rent->uniqueID();
    EXPECT_EQ(python(rent->externalCalendarEventID()),
              (QStringList{rent->externalCalendarEventID(), QStringLiteral("2025-03-05"), QStringLiteral("2025-03-06"),
                           QStringLiteral("Rent %1 Checking").arg(amount), QStringLiteral("second floor"), link}));
    const QStringList untitled = python(bare->externalCalendarEventID());
    ASSERT_EQ(untitled.size(), 6);
    EXPECT_EQ(untitled[3], QStringLiteral("untitled  Checking"));
}

TEST_F(ScheduleCalendarTest, AnEventMovedElsewhereMovesItsScheduleByDays)
{
    QVTScheduleMatchTemplate *moved = scheduleWithEvent(QStringLiteral("Rent"), "-900", local(2025, 3, 5));
    QVTScheduleMatchTemplate *afternoon = scheduleWithEvent(QStringLiteral("Gym"), "-30", local(2025, 3, 5, 14, 30));
    ASSERT_EQ(python(moved->externalCalendarEventID(), 2).size(), 6);

    // Before anything is due on 6 March: the schedule follows the event, so
    // nothing posts; the 14:30 schedule keeps its time beside its midnight event.
    const auto due = templates().postOverdueScheduledTransactions(local(2025, 3, 6, 12));
    EXPECT_EQ(moved->nextDate(), local(2025, 3, 7));
    EXPECT_EQ(moved->externalCalendarNextDate(), local(2025, 3, 7));
    ASSERT_EQ(due.posted.size(), 1);
    EXPECT_EQ(due.posted.first()->transaction()->title(), QStringLiteral("Gym"));
    EXPECT_EQ(due.posted.first()->transaction()->date(), local(2025, 3, 5, 14, 30));
    EXPECT_EQ(afternoon->nextDate(), local(2025, 4, 5));
}

TEST_F(ScheduleCalendarTest, APostingLeavesItsRecordAndANewEventForTheNextDate)
{
    QVTScheduleMatchTemplate *s = scheduleWithEvent(QStringLiteral("Rent"), "-900", local(2025, 3, 5));
    const QString first = s->externalCalendarEventID();
    QVTLineItem *posted = templates().insertLineItemFromTemplate(s);
    ASSERT_NE(posted, nullptr);

    const QString next = s->externalCalendarEventID();
    EXPECT_FALSE(next.isEmpty());
    EXPECT_NE(next, first);
    EXPECT_EQ(eventFiles().size(), 2);
    const std::optional<CalendarEvent> record = store().eventWithUID(first);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->startDate(), QDate(2025, 3, 5));
    EXPECT_EQ(record->url().toString(), QUrl::fromLocalFile(package->packageURL()).toString()
                                            + QStringLiteral("%3Flineitem=") + posted->uniqueID());
    const std::optional<CalendarEvent> upcoming = s->calEvent();
    ASSERT_TRUE(upcoming);
    EXPECT_EQ(upcoming->startDate(), QDate(2025, 4, 5));
    EXPECT_EQ(upcoming->calendarTitle(), QStringLiteral("Bills"));

    // A skip leaves no record: the same event moves on to the next date,
    // and the next pull keeps the schedule there.
    templates().scheduleMatchTemplateDidCreateLineItem(s, nullptr);
    EXPECT_EQ(s->externalCalendarEventID(), next);
    EXPECT_EQ(s->calEvent()->startDate(), QDate(2025, 5, 5));
    EXPECT_EQ(store().eventWithUID(next)->startDate(), QDate(2025, 5, 5)) << "saved, not only filled";
    EXPECT_EQ(eventFiles().size(), 2);
    templates().syncScheduleMatchTemplatesWithExternalCalendar();
    EXPECT_EQ(s->nextDate(), local(2025, 5, 5));
}

// The open-time pass saves its events together: a schedule posted three
// times in it finds the event it saved just before each time, and when the
// pass returns every record and next event is in place, with nothing else
// left in the calendar's folder.
TEST_F(ScheduleCalendarTest, APassLeavesEveryRecordAndTheNextEventsOnDisk)
{
    QVTScheduleMatchTemplate *rent = scheduleWithEvent(QStringLiteral("Rent"), "-900", local(2025, 1, 5));
    QVTScheduleMatchTemplate *gym = scheduleWithEvent(QStringLiteral("Gym"), "-30", local(2025, 3, 1));
    const QString firstRent = rent->externalCalendarEventID();

    const auto due = templates().postOverdueScheduledTransactions(local(2025, 3, 10, 12));
    ASSERT_EQ(due.posted.size(), 4);
    for (QVTLineItem *posted : due.posted) {
        const QString link = QUrl::fromLocalFile(package->packageURL()).toString() + QStringLiteral("%3Flineitem=")
                             + posted->uniqueID();
        int found = 0;
        for (const CalendarEvent &event : store().eventsInCalendar(QStringLiteral("Bills")))
            if (event.url().toString() == link) {
                ++found;
                EXPECT_EQ(event.startDate(), posted->transaction()->date().date()) << posted->transaction()->title().toStdString();
            }
        EXPECT_EQ(found, 1) << posted->transaction()->title().toStdString();
    }
    EXPECT_EQ(store().eventWithUID(firstRent)->startDate(), QDate(2025, 1, 5));
    EXPECT_EQ(rent->calEvent()->startDate(), QDate(2025, 4, 5));
    EXPECT_EQ(gym->calEvent()->startDate(), QDate(2025, 4, 1));
    // Four records and two next events, and no temporary file beside them.
    EXPECT_EQ(eventFiles().size(), 6);
    EXPECT_EQ(QDir(root() + QStringLiteral("/Bills")).entryList(QDir::Files | QDir::Hidden).size(), 6);
}

TEST_F(ScheduleCalendarTest, ScratchPadPostingsLeaveTheCalendarAlone)
{
    QVTScheduleMatchTemplate *s = scheduleWithEvent(QStringLiteral("Rent"), "-900", local(2025, 3, 5));
    Error error;
    ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    const QStringList before = eventFiles();
    std::shared_ptr<QVTAccountsPackage> scratch = package->makeScratchPadAccountsPackage();
    auto *scratchTemplates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*scratch);
    EXPECT_EQ(scratchTemplates->postScheduledTransactionsThroughDate(local(2025, 6, 30)), 4);
    EXPECT_EQ(eventFiles(), before);
    EXPECT_EQ(store().eventWithUID(s->externalCalendarEventID())->startDate(), QDate(2025, 3, 5));
}

TEST_F(ScheduleCalendarTest, SchedulesThatEndLeaveNoPendingEvent)
{
    // The last counted posting leaves only its record.
    QVTScheduleMatchTemplate *last = scheduleWithEvent(QStringLiteral("Last"), "-1", local(2025, 3, 5));
    last->setUnlimitedRepeat(false);
    last->setNumberOfPosts(1);
    const QString recordID = last->externalCalendarEventID();
    ASSERT_NE(templates().insertLineItemFromTemplate(last), nullptr);
    EXPECT_TRUE(last->isDeleted());
    EXPECT_EQ(eventFiles(), QStringList{recordID.toLower() + QStringLiteral(".ics")});

    // Deleting a schedule, its template or its account takes the pending event.
    QVTScheduleMatchTemplate *deleted = scheduleWithEvent(QStringLiteral("A"), "-1", local(2025, 3, 5));
    QVTScheduleMatchTemplate *ofTemplate = scheduleWithEvent(QStringLiteral("B"), "-1", local(2025, 3, 5));
    QVTScheduleMatchTemplate *ofAccount = scheduleWithEvent(QStringLiteral("C"), "-1", local(2025, 3, 5));
    EXPECT_EQ(eventFiles().size(), 4);
    templates().deleteMatchTemplate(deleted);
    templates().deleteTransactionTemplate(ofTemplate->transactionTemplate());
    ASSERT_TRUE(package->deletePrimaryAccount(checking));
    EXPECT_TRUE(ofTemplate->isDeleted());
    EXPECT_TRUE(ofAccount->isDeleted());
    EXPECT_EQ(eventFiles(), QStringList{recordID.toLower() + QStringLiteral(".ics")});
}

// The events of a template's schedules are filled again from the template
// as saved: its new title and amount, for each schedule's own next date.
TEST_F(ScheduleCalendarTest, TheEventsOfATemplateFollowItsTitleAndAmount)
{
    QVTScheduleMatchTemplate *s = scheduleWithEvent(QString(), nullptr, local(2025, 3, 5));
    EXPECT_EQ(s->calEvent()->title(), QStringLiteral("untitled  Checking"));
    QVTTransactionTemplate *t = s->transactionTemplate();
    QVTScheduleMatchTemplate *second = templates().insertNewScheduleMatchTemplate(checking);
    second->setTransactionTemplate(t);
    second->setNextDate(local(2025, 3, 20));
    CalendarEvent event = store().event();
    event.setCalendarTitle(QStringLiteral("Bills"));
    second->updateEvent(event);
    ASSERT_TRUE(store().saveEvent(event, nullptr));
    second->setCalEvent(event);
    // A schedule without an event gets none from this.
    QVTScheduleMatchTemplate *plain = templates().insertNewScheduleMatchTemplate(checking);
    plain->setTransactionTemplate(t);
    plain->setNextDate(local(2025, 4, 1));

    t->setTitle(QStringLiteral("Rent"));
    t->setAmount(D("-900"));
    templates().updateCalendarEventsOfTransactionTemplate(t);
    for (QVTScheduleMatchTemplate *each : {s, second}) {
        const std::optional<CalendarEvent> read = store().eventWithUID(each->externalCalendarEventID());
        ASSERT_TRUE(read);
        // What is paid, without its sign, as the locale writes money.
        EXPECT_EQ(read->title(), QStringLiteral("Rent %1 Checking").arg(checking->currency()->currencyFormatter().stringFromNumber(D("900"))));
        EXPECT_EQ(read->startDate(), each->nextDate().date());
    }
    EXPECT_TRUE(plain->externalCalendarEventID().isEmpty());
    EXPECT_EQ(eventFiles().size(), 2);
}

// Undo of each step that writes a schedule's event puts the calendar back
// as it was before the step, and redo as it was after: a skip, a posting
// (its record and the next event), a template saved anew, and a deletion.
TEST_F(ScheduleCalendarTest, UndoAndRedoPutTheCalendarBackAsEachStepFoundAndLeftIt)
{
    QVTScheduleMatchTemplate *s = scheduleWithEvent(QStringLiteral("Rent"), "-900", local(2025, 3, 5));
    mirvo::ManagedObjectContext *context = package->managedObjectContext();
    mirvo::UndoManager *undo = context->undoManager();
    ASSERT_TRUE(undo);
    // Each event by id: its calendar, day, title and link.
    const auto calendar = [&] {
        QMap<QString, QStringList> events;
        for (const CalendarEvent &event : store().eventsInCalendar(QStringLiteral("Bills")))
            events.insert(event.uid(), {event.calendarTitle(), event.startDate().toString(Qt::ISODate), event.title(),
                                        event.url().toString()});
        return events;
    };
    const struct {
        const char *step;
        std::function<void()> take;
    } steps[] = {
        {"skip", [&] { templates().scheduleMatchTemplateDidCreateLineItem(s, nullptr); }},
        {"posting", [&] { ASSERT_NE(templates().insertLineItemFromTemplate(s), nullptr); }},
        {"template saved", [&] {
             s->transactionTemplate()->setTitle(QStringLiteral("Flat"));
             templates().updateCalendarEventsOfTransactionTemplate(s->transactionTemplate());
         }},
        {"deletion", [&] { templates().deleteTransactionTemplate(s->transactionTemplate()); }},
    };
    for (const auto &step : steps) {
        context->processPendingChanges();
        undo->removeAllActions();
        const QMap<QString, QStringList> before = calendar();
        step.take();
        context->processPendingChanges();
        const QMap<QString, QStringList> after = calendar();
        EXPECT_NE(after, before) << step.step << ": the step changes the calendar";
        undo->undo();
        EXPECT_EQ(calendar(), before) << step.step;
        EXPECT_FALSE(s->isDeleted()) << step.step;
        if (!s->isDeleted())
            EXPECT_EQ(s->calEvent().has_value(), !s->externalCalendarEventID().isEmpty()) << step.step << ": its own event";
        undo->redo();
        EXPECT_EQ(calendar(), after) << step.step;
    }
    undo->undo();
    EXPECT_EQ(s->calEvent()->title(), QStringLiteral("Flat %1 Checking").arg(usd->currencyFormatter().stringFromNumber(D("900"))))
        << "the deleted schedule's event is back as it was";
}

// Makes a folder unwritable even for root (the immutable flag) while it lives.
class ImmutableFolder
{
public:
    explicit ImmutableFolder(const QString &path) : m_path(path)
    {
        m_set = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), m_path}) == 0;
    }
    ~ImmutableFolder()
    {
        if (m_set)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
    }
    bool isSet() const { return m_set; }

private:
    QString m_path;
    bool m_set = false;
};

TEST_F(ScheduleCalendarTest, AnEventThatCannotBeSavedIsNotTakenAsSaved)
{
    QVTScheduleMatchTemplate *s = scheduleWithEvent(QStringLiteral("Rent"), "-900", local(2025, 3, 5));
    const QString first = s->externalCalendarEventID();
    {
        const ImmutableFolder locked(root() + QStringLiteral("/Bills"));
        if (!locked.isSet())
            GTEST_SKIP() << "this system cannot make a folder unwritable";
        ASSERT_NE(templates().insertLineItemFromTemplate(s), nullptr);
        EXPECT_EQ(s->nextDate(), local(2025, 4, 5));
        // The unwritten record stays the schedule's event; no id of an event that was never written.
        EXPECT_EQ(s->externalCalendarEventID(), first);
        EXPECT_EQ(eventFiles().size(), 1);
    }
    // Writable again: the next posting makes the record and the new event.
    QVTLineItem *posted = templates().insertLineItemFromTemplate(s);
    ASSERT_NE(posted, nullptr);
    EXPECT_EQ(store().eventWithUID(first)->startDate(), QDate(2025, 4, 5));
    EXPECT_EQ(s->calEvent()->startDate(), QDate(2025, 5, 5));
}

// No file of this process may grow while it lives: every write fails, as on
// a full disk, also for root.
class NoFileGrows
{
public:
    NoFileGrows()
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        m_set = getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        rlimit none = m_old;
        none.rlim_cur = 0;
        m_set = m_set && setrlimit(RLIMIT_FSIZE, &none) == 0;
    }
    ~NoFileGrows()
    {
        if (m_set)
            setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool isSet() const { return m_set; }

private:
    rlimit m_old{};
    bool m_set = false;
    void (*m_oldHandler)(int) = nullptr;
};

// A calendar that takes no event during a pass: every schedule keeps the
// event it had (never left without one), the calendar is as it was, the
// failure is one sentence for the whole pass, and the next pull does not
// take the unchanged event for a move. Once the calendar takes events
// again, the next posting leaves its record and the next date's event.
TEST_F(ScheduleCalendarTest, ACalendarThatTakesNoEventLeavesEachScheduleItsEventAndSaysSoOnce)
{
    QVTScheduleMatchTemplate *rent = scheduleWithEvent(QStringLiteral("Rent"), "-900", local(2025, 3, 5));
    QVTScheduleMatchTemplate *gym = scheduleWithEvent(QStringLiteral("Gym"), "-30", local(2025, 3, 1));
    const QString rentEvent = rent->externalCalendarEventID();
    const QString gymEvent = gym->externalCalendarEventID();
    ASSERT_EQ(eventFiles().size(), 2);
    EXPECT_FALSE(templates().takeCalendarFailure()) << "nothing failed yet";
    {
        const NoFileGrows full;
        ASSERT_TRUE(full.isSet());
        const auto due = templates().postOverdueScheduledTransactions(local(2025, 3, 10, 12));
        EXPECT_EQ(due.posted.size(), 2);
    }
    EXPECT_EQ(rent->nextDate(), local(2025, 4, 5));
    EXPECT_EQ(gym->nextDate(), local(2025, 4, 1));
    EXPECT_EQ(rent->externalCalendarEventID(), rentEvent);
    EXPECT_EQ(gym->externalCalendarEventID(), gymEvent);
    EXPECT_EQ(eventFiles().size(), 2) << "no event half made";
    EXPECT_EQ(QDir(root() + QStringLiteral("/Bills")).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary file left";
    ASSERT_TRUE(rent->calEvent());
    EXPECT_EQ(rent->calEvent()->startDate(), QDate(2025, 3, 5)) << "the event as it was";

    const Error failure = templates().takeCalendarFailure();
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure.localizedDescription().startsWith(
        QStringLiteral("The calendar event of a scheduled transaction couldn't be saved: ")))
        << failure.localizedDescription().toStdString();
    EXPECT_FALSE(templates().takeCalendarFailure()) << "said once for the pass";

    // The unchanged event is no move made in the calendar.
    templates().syncScheduleMatchTemplatesWithExternalCalendar();
    EXPECT_EQ(rent->nextDate(), local(2025, 4, 5));
    EXPECT_EQ(gym->nextDate(), local(2025, 4, 1));

    QVTLineItem *posted = templates().insertLineItemFromTemplate(rent);
    ASSERT_NE(posted, nullptr);
    EXPECT_FALSE(templates().takeCalendarFailure());
    EXPECT_EQ(store().eventWithUID(rentEvent)->startDate(), QDate(2025, 4, 5)) << "the record of this posting";
    ASSERT_TRUE(rent->calEvent());
    EXPECT_NE(rent->externalCalendarEventID(), rentEvent);
    EXPECT_EQ(rent->calEvent()->startDate(), QDate(2025, 5, 5));
    EXPECT_EQ(eventFiles().size(), 3);
}

// A skip, or the refill after a template save, that the calendar refuses
// leaves the schedule knowing the date its event still shows: the next
// pull takes that for no move made in the calendar, so the skipped payment
// is not due again.
TEST_F(ScheduleCalendarTest, ARefusedSkipOrRefillIsNoMoveAtTheNextPull)
{
    QVTScheduleMatchTemplate *rent = scheduleWithEvent(QStringLiteral("Rent"), "-900", local(2025, 3, 5));
    {
        const ImmutableFolder locked(root() + QStringLiteral("/Bills"));
        if (!locked.isSet())
            GTEST_SKIP() << "this system cannot make a folder unwritable";
        templates().scheduleMatchTemplateDidCreateLineItem(rent, nullptr);
        EXPECT_EQ(rent->nextDate(), local(2025, 4, 5)) << "skipped";
        EXPECT_TRUE(templates().takeCalendarFailure()) << "the refusal is said";
        rent->transactionTemplate()->setTitle(QStringLiteral("Flat"));
        templates().updateCalendarEventsOfTransactionTemplate(rent->transactionTemplate());
    }
    ASSERT_TRUE(rent->calEvent());
    EXPECT_EQ(rent->calEvent()->startDate(), QDate(2025, 3, 5)) << "the event as it was";
    EXPECT_EQ(rent->externalCalendarNextDate(), local(2025, 3, 5)) << "the date the event shows";
    templates().syncScheduleMatchTemplatesWithExternalCalendar();
    EXPECT_EQ(rent->nextDate(), local(2025, 4, 5)) << "the skip stands";
    EXPECT_TRUE(templates().postOverdueScheduledTransactions(local(2025, 3, 10, 12)).posted.isEmpty())
        << "the skipped payment is not posted";
}

TEST_F(ScheduleCalendarTest, AStoredIdThatIsNoUuidNamesNoFile)
{
    // An event file with that very id just outside the calendars, where
    // "../../x" read as a path from a calendar folder would lead.
    const QString outside = QDir::cleanPath(root() + QStringLiteral("/../x.ics"));
    QFile planted(outside);
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:../../x\r\n"
                  "DTSTAMP:20250101T000000Z\r\nDTSTART;VALUE=DATE:20250101\r\nDTEND;VALUE=DATE:20250102\r\n"
                  "SUMMARY:planted\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    planted.close();

    QVTTransactionTemplate *t = templates().insertNewTemplateForMatch(nullptr);
    QVTScheduleMatchTemplate *s = templates().insertNewScheduleMatchTemplate(checking);
    s->setTransactionTemplate(t);
    s->setNextDate(local(2025, 3, 5));
    s->setExternalCalendarEventID(QStringLiteral("../../x"));
    EXPECT_FALSE(s->calEvent());
    templates().deleteMatchTemplate(s);
    EXPECT_TRUE(QFile::exists(outside));
}

} // namespace
