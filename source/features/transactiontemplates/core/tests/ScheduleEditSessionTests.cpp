// The schedule editor's boxes over a template's schedules, on a real
// document with a calendar store in a temporary folder.
#include "TemplateCoreTestSupport.h"

#include "QVTScheduleMatchTemplateEditSession.h"

#include "calendarstore/CalendarStore.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using mirvo::CalendarStore;
using mirvo::Error;

// Each test edits copies held in a scratch pad made from the saved document, then checks the
// document and a calendar store on disk. open() saves the document, builds a fresh scratch pad and
// session, and hands over the template with its schedules. Setters change only the copies. save()
// applies them to the document and saves it, so checks made before save() should still find the
// old document and events.
class ScheduleEditSessionTest : public TemplateCoreTest
{
protected:
    void SetUp() override
    {
        TemplateCoreTest::SetUp();
        ASSERT_TRUE(m_calendars.isValid());
        // qgetenv gives a null array when the variable is unset and an empty but non-null one when
        // it is set to nothing. TearDown relies on that difference.
        m_savedRoot = qgetenv("MIRVO_CALENDAR_STORE");
        // The session is given no store path, so this variable points it at the folder that
        // store() opens directly. It has to be set before a session opens.
        qputenv("MIRVO_CALENDAR_STORE", root().toLocal8Bit());
        // Tests depend on these two names: a new box lists Bills then Home and starts with Home
        // selected.
        ASSERT_TRUE(store().makeCalendar(QStringLiteral("Bills"), nullptr));
        ASSERT_TRUE(store().makeCalendar(QStringLiteral("Home"), nullptr));
        checking = account(QStringLiteral("Checking"));
        savings = account(QStringLiteral("Savings"));
        rent = memorize(QStringLiteral("Rent"), "-900");
    }
    void TearDown() override
    {
        // The session was given a raw pointer to the scratch pad, so it goes first, and both go
        // before the base class tears down its part.
        session.reset();
        scratchPad.reset();
        // A variable that was unset before the test is removed again, not left behind as an empty
        // one.
        if (m_savedRoot.isNull())
            qunsetenv("MIRVO_CALENDAR_STORE");
        else
            qputenv("MIRVO_CALENDAR_STORE", m_savedRoot);
        TemplateCoreTest::TearDown();
    }

    // A subfolder of the temporary folder, so a test can delete the whole store while the
    // temporary folder itself stays.
    QString root() const { return m_calendars.filePath(QStringLiteral("calendars")); }
    // Builds a new store object over the same folder on each call, so counts do not come from an
    // object kept from before a save.
    CalendarStore store() const { return CalendarStore(root()); }
    qsizetype eventsIn(const QString &calendar) const { return store().eventsInCalendar(calendar).size(); }

    // A failed ASSERT returns from this helper only. The test is marked as failed, but its caller
    // carries on.
    void saveDocument()
    {
        Error error;
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    }

    // Saves the document so the scratch pad sees it, then opens the editor
    // over the template's schedules.
    QVTScheduleMatchTemplateEditSession &open(QVTTransactionTemplate *t = nullptr)
    {
        t = t ? t : rent;
        saveDocument();
        // The old session must go before the next line replaces the scratch pad it points to. This
        // also ends the life of any reference returned by an earlier open(), so a test must use
        // the newest one.
        session.reset();
        scratchPad = package->makeScratchPadAccountsPackage();
        // The clock reads the fixture's now when it is called, which gives new boxes a date that
        // tests can compare exactly.
        session = std::make_unique<QVTScheduleMatchTemplateEditSession>(package.get(), scratchPad.get(),
                                                                         [this] { return now; });
        session->setScheduleMatchTemplates(t->orderedScheduleMatchTemplates());
        session->setTransactionTemplate(t);
        session->open();
        return *session;
    }
    // Applies and saves, as the editor's Save does.
    void save()
    {
        session->applyChanges();
        saveDocument();
    }

    // Links a schedule to a stored event without going through the editor. Call it before open(),
    // whose save then carries the link into the scratch pad. It uses EXPECT because ASSERT works
    // only in functions that return void.
    QVTScheduleMatchTemplate *withEvent(QVTScheduleMatchTemplate *s, const QString &calendar)
    {
        CalendarStore calendars = store();
        mirvo::CalendarEvent event = calendars.event();
        event.setCalendarTitle(calendar);
        s->updateEvent(event);
        EXPECT_TRUE(calendars.saveEvent(event, nullptr));
        s->setCalEvent(event);
        return s;
    }

    // These belong to the document, not the scratch pad. The session's setAccount refuses them, so
    // a test must first look up the scratch pad's counterpart.
    QVTPrimaryAccount *checking = nullptr;
    QVTPrimaryAccount *savings = nullptr;
    QVTTransactionTemplate *rent = nullptr;
    QDateTime now = QDateTime(QDate(2025, 4, 15), QTime(9, 30), QTimeZone::utc());
    // Declared before the session so that default destruction, which runs in reverse order, also
    // destroys the session first.
    std::shared_ptr<QVTAccountsPackage> scratchPad;
    std::unique_ptr<QVTScheduleMatchTemplateEditSession> session;

private:
    QTemporaryDir m_calendars;
    QByteArray m_savedRoot;
};

TEST_F(ScheduleEditSessionTest, TemplateWithoutSchedulesOpensOneNewBoxAndCancelLeavesNone)
{
    QVTScheduleMatchTemplateEditSession &editor = open();

    ASSERT_EQ(editor.scratchPadScheduleWrappers().size(), 1);
    const QVTScheduleWrapper &box = editor.scratchPadScheduleWrappers().first();
    EXPECT_EQ(box.schedule->nextDate(), now);
    ASSERT_TRUE(box.schedule->account());
    EXPECT_EQ(box.schedule->account()->fullName(), QStringLiteral("Savings")); // the last active source account
    EXPECT_EQ(box.calendars, (QStringList{QStringLiteral("Bills"), QStringLiteral("Home")}));
    EXPECT_EQ(box.selectedCalendar, QStringLiteral("Home"));
    EXPECT_FALSE(box.addToiCal);
    EXPECT_EQ(editor.selectionIndex(), 0);
    // The box was made by opening and is not yet in the document, so the editor counts as edited
    // before any setter runs.
    EXPECT_TRUE(editor.edited());
    // Nothing reached the document while editing.
    EXPECT_TRUE(rent->orderedScheduleMatchTemplates().isEmpty());

    editor.cancel();
    EXPECT_FALSE(editor.edited());
    // Saving after the cancel shows that the dropped box does not slip into the document with a
    // later save.
    saveDocument();
    EXPECT_TRUE(rent->orderedScheduleMatchTemplates().isEmpty());
    EXPECT_TRUE(templates().orderedScheduledMatchTemplates().isEmpty());
}

TEST_F(ScheduleEditSessionTest, SavingANewBoxWritesItsValuesOnce)
{
    QVTScheduleMatchTemplateEditSession &editor = open();
    Error error;
    // Finds the scratch pad's own copy of Checking, since that is the only kind of account the
    // editor accepts.
    QVTPrimaryAccount *scratchChecking = dynamic_cast<QVTPrimaryAccount *>(scratchPad->objectForForeignObject(checking));
    ASSERT_TRUE(scratchChecking);
    ASSERT_TRUE(editor.setAccount(0, scratchChecking, &error));
    ASSERT_TRUE(editor.setNextDate(0, dayAt(2025, 5, 1), &error));
    ASSERT_TRUE(editor.setRepeatInterval(0, QVTFCalendarIntervalQuarter, &error));
    ASSERT_TRUE(editor.setRepeatMultiplier(0, 2, &error));
    ASSERT_TRUE(editor.setUnlimitedRepeat(0, false, &error));
    ASSERT_TRUE(editor.setNumberOfPosts(0, 4, &error));
    ASSERT_TRUE(editor.setHasReminderNotification(0, true, &error));
    save();
    // A second apply (a Save retried after a failed document save) updates
    // the same schedule.
    save();

    const QList<QVTScheduleMatchTemplate *> written = rent->orderedScheduleMatchTemplates();
    ASSERT_EQ(written.size(), 1);
    const QVTScheduleMatchTemplate *s = written.first();
    // Compares pointers: applying must turn the scratch pad's account back into the document's own
    // object, not just one with the same name.
    EXPECT_EQ(s->account(), checking);
    EXPECT_EQ(s->nextDate(), dayAt(2025, 5, 1));
    EXPECT_EQ(s->repeatInterval(), QVTFCalendarIntervalQuarter);
    EXPECT_EQ(s->repeatMultiplier(), 2u);
    EXPECT_FALSE(s->unlimitedRepeat());
    EXPECT_EQ(s->numberOfPosts(), 4u);
    EXPECT_TRUE(s->hasReminderNotification());
    // Home is the selected calendar by default, but a selection alone makes no event while the
    // option is off.
    EXPECT_TRUE(s->externalCalendarEventID().isEmpty());
    EXPECT_EQ(eventsIn(QStringLiteral("Home")), 0);
    EXPECT_EQ(templates().orderedScheduledMatchTemplates().size(), 1);
}

TEST_F(ScheduleEditSessionTest, CalendarOptionOnMakesAnAllDayEventAndOffRemovesIt)
{
    schedule(rent, checking, dayAt(2025, 6, 10));
    QVTScheduleMatchTemplateEditSession &editor = open();
    ASSERT_EQ(editor.scratchPadScheduleWrappers().size(), 1);
    EXPECT_FALSE(editor.edited());
    Error error;
    ASSERT_TRUE(editor.setSelectedCalendar(0, QStringLiteral("Bills"), &error));
    ASSERT_TRUE(editor.setAddToiCal(0, true, &error));
    save();

    QVTScheduleMatchTemplate *s = rent->orderedScheduleMatchTemplates().first();
    const std::optional<mirvo::CalendarEvent> event = s->calEvent();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->calendarTitle(), QStringLiteral("Bills"));
    EXPECT_TRUE(event->isAllDay());
    // An all-day event has a date without a time, so the time zone decides the day. Midnight on 10
    // June at UTC+2 is 22:00 on 9 June in UTC, one day off.
    EXPECT_EQ(event->startDate(), s->nextDate().toTimeZone(package->packageCalendar().timeZone()).date());
    EXPECT_EQ(eventsIn(QStringLiteral("Bills")), 1);
    EXPECT_EQ(eventsIn(QStringLiteral("Home")), 0);
    EXPECT_TRUE(s->externalCalendarNextDate().isValid());

    // Opened again the box shows its event; moving it to another calendar
    // leaves no copy behind.
    QVTScheduleMatchTemplateEditSession &again = open();
    ASSERT_TRUE(again.scratchPadScheduleWrappers().first().addToiCal);
    EXPECT_EQ(again.scratchPadScheduleWrappers().first().selectedCalendar, QStringLiteral("Bills"));
    ASSERT_TRUE(again.setSelectedCalendar(0, QStringLiteral("Home"), &error));
    save();
    EXPECT_EQ(eventsIn(QStringLiteral("Bills")), 0);
    EXPECT_EQ(eventsIn(QStringLiteral("Home")), 1);
    // The copy taken after the first save still has the original uid, so an equal uid shows that
    // the event was moved and not replaced by a new one.
    EXPECT_EQ(s->calEvent()->uid(), event->uid());

    QVTScheduleMatchTemplateEditSession &off = open();
    ASSERT_TRUE(off.setAddToiCal(0, false, &error));
    save();
    EXPECT_EQ(eventsIn(QStringLiteral("Home")), 0);
    EXPECT_TRUE(s->externalCalendarEventID().isEmpty());
    EXPECT_FALSE(s->externalCalendarNextDate().isValid());
    EXPECT_FALSE(s->calEvent());
}

TEST_F(ScheduleEditSessionTest, AnEventDeletedInTheCalendarOpensOffAndSavingClearsTheLink)
{
    QVTScheduleMatchTemplate *s = withEvent(schedule(rent, checking, dayAt(2025, 6, 10)), QStringLiteral("Bills"));
    const std::optional<mirvo::CalendarEvent> event = s->calEvent();
    ASSERT_TRUE(event);
    // Removes the event from the store only. The schedule in the document still carries its ID.
    ASSERT_TRUE(store().removeEvent(*event, nullptr));

    QVTScheduleMatchTemplateEditSession &editor = open();
    const QVTScheduleWrapper &box = editor.scratchPadScheduleWrappers().first();
    EXPECT_FALSE(box.addToiCal);
    EXPECT_TRUE(box.schedule->externalCalendarEventID().isEmpty());
    EXPECT_EQ(box.selectedCalendar, QStringLiteral("Home"));
    EXPECT_FALSE(s->externalCalendarEventID().isEmpty()); // the document is untouched until Save
    // No setter has been called, so the save must carry over the link that was cleared on opening.
    save();
    EXPECT_TRUE(s->externalCalendarEventID().isEmpty());
}

// Deleting a box once left the editor unedited, so the host closed it
// without asking and the deletion was lost.
TEST_F(ScheduleEditSessionTest, DeletingABoxMarksTheEditorEdited)
{
    QVTScheduleMatchTemplate *only = withEvent(schedule(rent, checking, dayAt(2025, 6, 10)), QStringLiteral("Bills"));
    QVTScheduleMatchTemplateEditSession &editor = open();
    ASSERT_FALSE(editor.edited());
    ASSERT_TRUE(editor.deleteSchedule());
    EXPECT_TRUE(editor.edited());
    EXPECT_TRUE(editor.scratchPadScheduleWrappers().isEmpty());
    // -1 stands for no selection, which makes the next deleteSchedule() return false.
    EXPECT_EQ(editor.selectionIndex(), -1);
    EXPECT_FALSE(editor.deleteSchedule()); // nothing selected: nothing happens
    // The event stays in the store until the save, so a deletion can still be abandoned.
    ASSERT_EQ(eventsIn(QStringLiteral("Bills")), 1);

    save();
    EXPECT_FALSE(editor.edited());
    EXPECT_TRUE(only->isDeleted() || !only->transactionTemplate());
    EXPECT_TRUE(rent->orderedScheduleMatchTemplates().isEmpty());
    EXPECT_TRUE(templates().orderedScheduledMatchTemplates().isEmpty());
    EXPECT_EQ(eventsIn(QStringLiteral("Bills")), 0); // the deleted schedule takes its event
}

TEST_F(ScheduleEditSessionTest, DeletingSelectsTheBoxInItsPlaceOrTheLast)
{
    for (int day : {1, 2, 3, 4})
        schedule(rent, checking, dayAt(2025, 6, day));
    QVTScheduleMatchTemplateEditSession &editor = open();
    ASSERT_EQ(editor.scratchPadScheduleWrappers().size(), 4);
    EXPECT_EQ(editor.selectionIndex(), 0);

    editor.setSelectionIndex(1);
    ASSERT_TRUE(editor.deleteSchedule()); // 2 June goes, 3 June takes its place
    EXPECT_EQ(editor.selectionIndex(), 1);
    EXPECT_EQ(editor.selectedScheduleMatchTemplate()->schedule->nextDate(), dayAt(2025, 6, 3));
    // The boxes are now 1, 3 and 4 June, so index 2 is 4 June. Deleting it leaves two boxes, and
    // the selection drops to index 1.
    editor.setSelectionIndex(2);
    ASSERT_TRUE(editor.deleteSchedule()); // the last goes: the new last is selected
    EXPECT_EQ(editor.selectionIndex(), 1);

    const QVTScheduleWrapper *added = editor.addSchedule();
    ASSERT_TRUE(added);
    // The new box goes after 1 and 3 June and becomes the selected one.
    EXPECT_EQ(editor.selectionIndex(), 2);
    EXPECT_EQ(added->schedule->nextDate(), now);
    save();
    QList<QDateTime> dates;
    for (const QVTScheduleMatchTemplate *s : rent->orderedScheduleMatchTemplates())
        dates.append(s->nextDate());
    // Sorted so that the check does not depend on the template's order. The new box's 15 April
    // comes before both June dates.
    std::sort(dates.begin(), dates.end());
    EXPECT_EQ(dates, (QList<QDateTime>{now, dayAt(2025, 6, 1), dayAt(2025, 6, 3)}));
}

TEST_F(ScheduleEditSessionTest, BadValuesAreRefusedAndChangeNothing)
{
    schedule(rent, checking, dayAt(2025, 6, 10));
    QVTScheduleMatchTemplateEditSession &editor = open();
    // Points at the scratch pad's schedule, the object the setters would change, so the checks
    // after the loop can see a partly applied value.
    QVTScheduleMatchTemplate *copy = editor.scratchPadScheduleWrappers().first().schedule;
    struct Case {
        const char *what;
        std::function<bool(Error *)> change;
        int code;
    };
    // The template has one schedule, so 0 is the only valid box index. The cases using index 0
    // therefore fail on their value.
    const QList<Case> cases = {
        {"box past the end", [&](Error *e) { return editor.setRepeatInterval(1, 2, e); }, QVTScheduleEditorNoSuchBox},
        {"negative box", [&](Error *e) { return editor.setAddToiCal(-1, true, e); }, QVTScheduleEditorNoSuchBox},
        {"interval 6", [&](Error *e) { return editor.setRepeatInterval(0, 6, e); }, QVTScheduleEditorBadValue},
        {"multiplier 0", [&](Error *e) { return editor.setRepeatMultiplier(0, 0, e); }, QVTScheduleEditorBadValue},
        {"posts -1", [&](Error *e) { return editor.setNumberOfPosts(0, -1, e); }, QVTScheduleEditorBadValue},
        {"no date", [&](Error *e) { return editor.setNextDate(0, QDateTime(), e); }, QVTScheduleEditorBadValue},
        {"unknown calendar", [&](Error *e) { return editor.setSelectedCalendar(0, QStringLiteral("Work"), e); },
         QVTScheduleEditorNoCalendar},
        {"delete past the end", [&](Error *e) { return editor.deleteSchedule(1, e); }, QVTScheduleEditorNoSuchBox},
        {"no account", [&](Error *e) { return editor.setAccount(0, nullptr, e); }, QVTScheduleEditorNoSuchAccount},
        // The document's own account is not one of the scratch pad's.
        {"foreign account", [&](Error *e) { return editor.setAccount(0, savings, e); }, QVTScheduleEditorNoSuchAccount},
    };
    for (const Case &c : cases) {
        // A fresh Error for each case keeps a code from an earlier refusal from satisfying a later
        // check.
        Error error;
        EXPECT_FALSE(c.change(&error)) << c.what;
        EXPECT_EQ(error.domain(), QString::fromLatin1(kQVTScheduleEditorErrorDomain)) << c.what;
        EXPECT_EQ(error.code(), c.code) << c.what;
        EXPECT_FALSE(error.localizedDescription().isEmpty()) << c.what;
    }
    EXPECT_FALSE(editor.edited());
    EXPECT_EQ(copy->repeatInterval(), QVTFCalendarIntervalMonth);
    EXPECT_EQ(copy->repeatMultiplier(), 1u);
    EXPECT_EQ(copy->nextDate(), dayAt(2025, 6, 10));
    EXPECT_EQ(copy->account()->fullName(), QStringLiteral("Checking"));
}

TEST_F(ScheduleEditSessionTest, WithoutCalendarsTheOptionCannotBeTurnedOn)
{
    // Undoes the two calendars made in SetUp before the session opens, leaving the box with
    // nothing to select.
    QDir(root()).removeRecursively();
    QVTScheduleMatchTemplateEditSession &editor = open();
    ASSERT_EQ(editor.scratchPadScheduleWrappers().size(), 1);
    EXPECT_TRUE(editor.scratchPadScheduleWrappers().first().selectedCalendar.isEmpty());
    Error error;
    EXPECT_FALSE(editor.setAddToiCal(0, true, &error));
    EXPECT_EQ(error.code(), QVTScheduleEditorNoCalendar);
    EXPECT_FALSE(editor.scratchPadScheduleWrappers().first().addToiCal);
}

TEST_F(ScheduleEditSessionTest, OpeningWithoutATemplateAssertsAndShowsNothing)
{
    // Must exist before open() so that it records the failed assertion.
    AssertionRecorder assertions;
    saveDocument();
    scratchPad = package->makeScratchPadAccountsPackage();
    // Built by hand because the fixture's open() always sets a template, falling back to rent when
    // given none.
    QVTScheduleMatchTemplateEditSession editor(package.get(), scratchPad.get());
    editor.open();
    EXPECT_EQ(assertions.failures, QStringList{QStringLiteral("We must have a transaction template to edit schedules.")});
    EXPECT_TRUE(editor.scratchPadScheduleWrappers().isEmpty());
}

} // namespace
