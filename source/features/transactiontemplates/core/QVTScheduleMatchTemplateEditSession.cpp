/*
 * Edits the schedules of one transaction template as scratch-pad copies and writes them back to
 * the document only when asked. open() pairs each schedule with its copy and fills m_wrappers, so
 * the schedules and the template have to be set before it. The setters find their box through
 * scheduleOfBox(), refuse bad values with an error and change only the copy or its wrapper.
 * applyChanges() then carries each box to its counterpart in the document, and from there to the
 * calendar store. m_shownCopies decides what may be deleted and m_writtenBack keeps new boxes from
 * being inserted twice.
 */
#include "QVTScheduleMatchTemplateEditSession.h"
#include "locale/TranslationKeys.h"

#include "base/QVTFAssertionHandler.h"
#include "base/QVTFCalendarInterval.h"
#include "base/QVTFLogging.h"
#include "calendarstore/CalendarStore.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"
#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include <QCoreApplication>

#include <algorithm>

using mirvo::Error;

namespace {

QVTTransactionTemplateFeaturePackage *scheduleEditorTemplatesOf(QVTAccountsPackage *package)
{
    return package ? QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package) : nullptr;
}

// The text is both the English wording and the key looked up in the editor's translation context.
Error scheduleEditorError(int code, const char *text)
{
    return Error(QString::fromLatin1(kQVTScheduleEditorErrorDomain), code,
                 mirvo::translatedText("QVTScheduleMatchTemplateEditor", text));
}

// Returns false in every case, so a setter can report and leave in one statement; a null error
// pointer just drops the report.
bool scheduleEditorFail(Error *error, int code, const char *text)
{
    if (error)
        *error = scheduleEditorError(code, text);
    return false;
}

} // namespace

// An empty clock is replaced by the system's current date and time, so m_now can be called without
// a check.
QVTScheduleMatchTemplateEditSession::QVTScheduleMatchTemplateEditSession(QVTAccountsPackage *accountsPackage,
                                                                         QVTAccountsPackage *scratchPadAccountsPackage,
                                                                         Clock now)
    : m_accountsPackage(accountsPackage)
    , m_scratchPad(scratchPadAccountsPackage)
    , m_now(now ? std::move(now) : Clock([] { return QDateTime::currentDateTime(); }))
{
}

// Takes effect in the boxes only at the next open(); applyChanges() also walks this list to find
// schedules whose box was deleted.
void QVTScheduleMatchTemplateEditSession::setScheduleMatchTemplates(QList<QVTScheduleMatchTemplate *> schedules)
{
    m_scheduleMatchTemplates = std::move(schedules);
}

void QVTScheduleMatchTemplateEditSession::open()
{
    QVTFAssert(m_transactionTemplate, QStringLiteral("We must have a transaction template to edit schedules."));
    // The old boxes go before the check below, so a session without a template or scratch pad
    // shows none rather than those of an earlier open().
    m_wrappers.clear();
    m_shownCopies.clear();
    m_selectionIndex = -1;
    if (!m_transactionTemplate || !m_scratchPad)
        return;
    for (QVTScheduleMatchTemplate *schedule : std::as_const(m_scheduleMatchTemplates)) {
        // A schedule the scratch pad cannot see (never saved) gets no box.
        auto *copy = dynamic_cast<QVTScheduleMatchTemplate *>(m_scratchPad->objectForForeignObject(schedule));
        if (!copy)
            continue;
        m_wrappers.append(makeWrapper(copy));
        // Keyed by the document's schedule, with the copy as value: applyChanges() starts from the
        // schedule and asks whether its copy still has a box.
        m_shownCopies.insert(schedule, copy);
    }
    // addSchedule() also sets the edited flag, so a session that opens on a fresh box counts as
    // edited from the start.
    if (m_wrappers.isEmpty())
        addSchedule();
    else
        setSelectionIndex(0);
}

// Although const for the session, this changes the copy it is given: a dead event link is cleared
// and a missing account is filled in. Those changes reach the document only through
// applyChanges().
QVTScheduleWrapper QVTScheduleMatchTemplateEditSession::makeWrapper(QVTScheduleMatchTemplate *copy) const
{
    QVTScheduleWrapper wrapper;
    wrapper.schedule = copy;
    if (const std::optional<mirvo::CalendarEvent> event = copy->calEvent()) {
        wrapper.addToiCal = true;
        wrapper.selectedCalendar = event->calendarTitle();
    } else {
        // A link to an event that is gone is not carried over.
        copy->setExternalCalendarEventID(QString());
        // The date belongs to the event link, so both are cleared together and applyChanges()
        // copies a consistent pair.
        copy->setExternalCalendarNextDate(QDateTime());
    }
    // What a box shows: every schedule has an account and a calendar chosen.
    if (!copy->account()) {
        // With no active source account the copy stays without one, and applyChanges() then passes
        // over a box that is new.
        const QList<QVTPrimaryAccount *> accounts = m_scratchPad->orderedActiveSourceAccounts();
        if (!accounts.isEmpty())
            copy->setAccount(accounts.last());
    }
    wrapper.calendars = QVTScheduleMatchTemplate::calendarStore().calendarTitles();
    // An existing event keeps its own calendar; otherwise the last one offered is preselected.
    // With none offered the choice stays empty, which is what setAddToiCal() tests before it
    // allows an event.
    if (wrapper.selectedCalendar.isEmpty() && !wrapper.calendars.isEmpty())
        wrapper.selectedCalendar = wrapper.calendars.last();
    return wrapper;
}

// An index outside the list clears the selection instead of being clamped: with 3 boxes, 2 selects
// the last and 3 gives -1.
void QVTScheduleMatchTemplateEditSession::setSelectionIndex(int index)
{
    m_selectionIndex = index >= 0 && index < m_wrappers.size() ? index : -1;
}

// The pointer leads into m_wrappers, so use it before the next change to the list of boxes.
const QVTScheduleWrapper *QVTScheduleMatchTemplateEditSession::selectedScheduleMatchTemplate() const
{
    return m_selectionIndex >= 0 ? &m_wrappers.at(m_selectionIndex) : nullptr;
}

const QVTScheduleWrapper *QVTScheduleMatchTemplateEditSession::addSchedule()
{
    QVTTransactionTemplateFeaturePackage *templates = scheduleEditorTemplatesOf(m_scratchPad);
    // Inserted without an account; makeWrapper() chooses one below. If the insertion yields
    // nothing, the boxes, the selection and the edited flag stay as they were.
    QVTScheduleMatchTemplate *copy = templates ? templates->insertNewScheduleMatchTemplate(nullptr) : nullptr;
    if (!copy)
        return nullptr;
    copy->setNextDate(m_now());
    m_wrappers.append(makeWrapper(copy));
    m_edited = true;
    setSelectionIndex(int(m_wrappers.size()) - 1);
    return &m_wrappers.last();
}

bool QVTScheduleMatchTemplateEditSession::deleteSchedule()
{
    const int index = m_selectionIndex;
    if (index < 0)
        return false;
    // Only the box goes. The copy stays in the scratch pad, and the document's schedule is deleted
    // when applyChanges() finds no box for it.
    m_wrappers.removeAt(index);
    const int count = int(m_wrappers.size());
    // With 3 boxes, deleting index 2 leaves 2 and selects min(2, 1) = 1; deleting index 0 selects
    // 0, the box that moved up. An empty list gives -1.
    setSelectionIndex(count == 0 ? -1 : std::min(index, count - 1));
    // A deletion is an edit like any other: the host must not close the
    // window without asking and lose it.
    m_edited = true;
    return true;
}

bool QVTScheduleMatchTemplateEditSession::deleteSchedule(int box, Error *error)
{
    // The index is checked first because setSelectionIndex() would turn a bad one into -1 and lose
    // the current selection.
    if (!scheduleOfBox(box, error))
        return false;
    setSelectionIndex(box);
    return deleteSchedule();
}

// The common gate of the setters: a bad index fills the error and gives null, so they can index
// m_wrappers afterwards without checking again.
QVTScheduleMatchTemplate *QVTScheduleMatchTemplateEditSession::scheduleOfBox(int box, Error *error) const
{
    if (box < 0 || box >= m_wrappers.size()) {
        scheduleEditorFail(error, QVTScheduleEditorNoSuchBox, "There is no such schedule.");
        return nullptr;
    }
    return m_wrappers.at(box).schedule;
}

bool QVTScheduleMatchTemplateEditSession::setAddToiCal(int box, bool addToiCal, Error *error)
{
    if (!scheduleOfBox(box, error))
        return false;
    QVTScheduleWrapper &wrapper = m_wrappers[box];
    // An event needs a calendar to live in; without one the option would
    // claim an event that is never made.
    if (addToiCal && wrapper.selectedCalendar.isEmpty())
        return scheduleEditorFail(error, QVTScheduleEditorNoCalendar, "There is no calendar to add the event to.");
    // Only the choice is recorded; the calendar store is not written before applyCalendarEvent().
    wrapper.addToiCal = addToiCal;
    m_edited = true;
    return true;
}

bool QVTScheduleMatchTemplateEditSession::setSelectedCalendar(int box, const QString &calendar, Error *error)
{
    if (!scheduleOfBox(box, error))
        return false;
    QVTScheduleWrapper &wrapper = m_wrappers[box];
    // Checked against the titles read when the box was made, not against the store as it is now.
    if (!wrapper.calendars.contains(calendar))
        return scheduleEditorFail(error, QVTScheduleEditorNoCalendar, "There is no such calendar.");
    wrapper.selectedCalendar = calendar;
    m_edited = true;
    return true;
}

bool QVTScheduleMatchTemplateEditSession::setAccount(int box, QVTPrimaryAccount *account, Error *error)
{
    QVTScheduleMatchTemplate *copy = scheduleOfBox(box, error);
    if (!copy)
        return false;
    // The comparison is by pointer, so the account must be the scratch pad's own object; the
    // document's object for the same account is refused.
    if (!account || !m_scratchPad->orderedActiveSourceAccounts().contains(account))
        return scheduleEditorFail(error, QVTScheduleEditorNoSuchAccount, "The schedule needs an open account to post into.");
    copy->setAccount(account);
    m_edited = true;
    return true;
}

bool QVTScheduleMatchTemplateEditSession::setNextDate(int box, const QDateTime &date, Error *error)
{
    QVTScheduleMatchTemplate *copy = scheduleOfBox(box, error);
    if (!copy)
        return false;
    if (!date.isValid())
        return scheduleEditorFail(error, QVTScheduleEditorBadValue, "The schedule needs a date.");
    copy->setNextDate(date);
    m_edited = true;
    return true;
}

bool QVTScheduleMatchTemplateEditSession::setRepeatInterval(int box, int interval, Error *error)
{
    QVTScheduleMatchTemplate *copy = scheduleOfBox(box, error);
    if (!copy)
        return false;
    // The accepted range runs from the week's enum value to the day's. An interval type added
    // outside those two would be refused until this check is widened.
    if (interval < QVTFCalendarIntervalWeek || interval > QVTFCalendarIntervalDay)
        return scheduleEditorFail(error, QVTScheduleEditorBadValue, "That is not an interval a schedule repeats by.");
    copy->setRepeatInterval(QVTFCalendarIntervalType(interval));
    m_edited = true;
    return true;
}

bool QVTScheduleMatchTemplateEditSession::setRepeatMultiplier(int box, qint64 multiplier, Error *error)
{
    QVTScheduleMatchTemplate *copy = scheduleOfBox(box, error);
    if (!copy)
        return false;
    // Tested while still signed: cast to quint64, -1 would become 18446744073709551615.
    if (multiplier < 1)
        return scheduleEditorFail(error, QVTScheduleEditorBadValue, "A schedule repeats every 1 or more intervals.");
    copy->setRepeatMultiplier(quint64(multiplier));
    m_edited = true;
    return true;
}

bool QVTScheduleMatchTemplateEditSession::setUnlimitedRepeat(int box, bool unlimited, Error *error)
{
    QVTScheduleMatchTemplate *copy = scheduleOfBox(box, error);
    if (!copy)
        return false;
    copy->setUnlimitedRepeat(unlimited);
    m_edited = true;
    return true;
}

bool QVTScheduleMatchTemplateEditSession::setNumberOfPosts(int box, qint64 posts, Error *error)
{
    QVTScheduleMatchTemplate *copy = scheduleOfBox(box, error);
    if (!copy)
        return false;
    // Zero is accepted here, unlike for the multiplier. Negative values must be stopped before the
    // unsigned cast.
    if (posts < 0)
        return scheduleEditorFail(error, QVTScheduleEditorBadValue, "The number of postings cannot be negative.");
    copy->setNumberOfPosts(quint64(posts));
    m_edited = true;
    return true;
}

bool QVTScheduleMatchTemplateEditSession::setHasReminderNotification(int box, bool reminder, Error *error)
{
    QVTScheduleMatchTemplate *copy = scheduleOfBox(box, error);
    if (!copy)
        return false;
    copy->setHasReminderNotification(reminder);
    m_edited = true;
    return true;
}

void QVTScheduleMatchTemplateEditSession::applyChanges()
{
    // Cleared before the check below, so the flag is down even when there is nothing to write
    // into.
    m_edited = false;
    QVTTransactionTemplateFeaturePackage *templates = scheduleEditorTemplatesOf(m_accountsPackage);
    if (!templates || !m_transactionTemplate)
        return;
    for (const QVTScheduleWrapper &wrapper : std::as_const(m_wrappers)) {
        QVTScheduleMatchTemplate *copy = wrapper.schedule;
        // A copy of a saved schedule leads back to the document's object. A box added in this
        // session may have no such link, so an earlier apply is looked up in m_writtenBack before
        // anything is inserted.
        auto *counterpart = dynamic_cast<QVTScheduleMatchTemplate *>(m_accountsPackage->objectForForeignObject(copy));
        if (!counterpart)
            counterpart = m_writtenBack.value(copy, nullptr);
        if (!counterpart) {
            if (!copy->account()) {
                qCInfo(qvtfLogCategory) << "no account for transaction template";
                continue;
            }
            // The account is stored by its unique id: the scratch pad's serves.
            counterpart = templates->insertNewScheduleMatchTemplate(copy->account());
            if (!counterpart)
                continue;
            // Remembered so that a second apply updates this schedule instead of inserting
            // another.
            m_writtenBack.insert(copy, counterpart);
        }
        counterpart->setTransactionTemplate(m_transactionTemplate);
        counterpart->setNextDate(copy->nextDate());
        counterpart->setAccountID(copy->accountID());
        counterpart->setRepeatInterval(copy->repeatInterval());
        counterpart->setRepeatMultiplier(copy->repeatMultiplier());
        counterpart->setHasReminderNotification(copy->hasReminderNotification());
        counterpart->setUnlimitedRepeat(copy->unlimitedRepeat());
        counterpart->setNumberOfPosts(copy->numberOfPosts());
        counterpart->setExternalCalendarEventID(copy->externalCalendarEventID());
        // Comes last because it reads and updates the event through the counterpart, which by now
        // carries the dates, interval and event id of the box.
        applyCalendarEvent(wrapper, counterpart);
    }
    // Only schedules that had a box and lost it go; one the editor could not
    // show was never the user's to delete here.
    for (QVTScheduleMatchTemplate *schedule : std::as_const(m_scheduleMatchTemplates)) {
        QVTScheduleMatchTemplate *shown = m_shownCopies.value(schedule, nullptr);
        if (!shown)
            continue;
        // For schedules A, B and C where C never had a copy and B's box was deleted: A is kept, B
        // is deleted below, and C was already passed over.
        const bool kept = std::any_of(m_wrappers.cbegin(), m_wrappers.cend(),
                                      [shown](const QVTScheduleWrapper &each) { return each.schedule == shown; });
        if (kept)
            continue;
        templates->deleteMatchTemplate(schedule, nullptr);
        // m_scheduleMatchTemplates still holds the deleted schedule's pointer. Without its entry
        // here the next apply skips it and does not delete it again.
        m_shownCopies.remove(schedule);
    }
}

// Brings the calendar into line with one box: no event wanted, a new event, an existing one
// updated in place, or one moved to another calendar.
void QVTScheduleMatchTemplateEditSession::applyCalendarEvent(const QVTScheduleWrapper &wrapper,
                                                             QVTScheduleMatchTemplate *counterpart) const
{
    if (!wrapper.addToiCal) {
        counterpart->setCalEvent(std::nullopt);
        // No event: no date it was made for either.
        counterpart->setExternalCalendarNextDate(QDateTime());
        return;
    }
    mirvo::CalendarStore store = QVTScheduleMatchTemplate::calendarStore();
    std::optional<mirvo::CalendarEvent> event = counterpart->calEvent();
    // What Undo of this save puts back: the event as it was, or none.
    const std::optional<mirvo::CalendarEvent> before = event;
    Error error;
    if (!event) {
        event = store.event();
        event->setCalendarTitle(wrapper.selectedCalendar);
    } else if (!wrapper.selectedCalendar.isEmpty() && event->calendarTitle() != wrapper.selectedCalendar) {
        // Another calendar was chosen: the event moves there rather than
        // staying behind in the old one as well.
        if (!store.removeEvent(*event, &error))
            qCWarning(qvtfLogCategory).noquote()
                << QStringLiteral("error deleting event. error is %1").arg(error.localizedDescription());
        // Renamed only after the removal, which has to be given the event under its old calendar.
        event->setCalendarTitle(wrapper.selectedCalendar);
    }
    // Read before updateEvent() so that the failure branch can put back the date from before this
    // save.
    const QDateTime writtenBefore = counterpart->externalCalendarNextDate();
    counterpart->updateEvent(*event);
    if (store.saveEvent(*event, &error)) {
        // Registered only once the save has succeeded, so Undo has no calendar step for an event
        // that was not written. For a new event the earlier state is empty.
        QVTScheduleMatchTemplate::registerCalendarUndo(m_accountsPackage->managedObjectContext(), store, event->uid(), before);
    } else {
        // The event still shows the date last written into it: the next
        // open must not take that for a move made in the calendar and put
        // the schedule back on it.
        counterpart->setExternalCalendarNextDate(writtenBefore);
        qCWarning(qvtfLogCategory).noquote()
            << QStringLiteral("error saving event. error is %1").arg(error.localizedDescription());
    }
    counterpart->setCalEvent(*event);
}
