// The all-day event a schedule may keep in the calendar store: filling it,
// pulling the user's moves back into the schedule, and the step after each
// posting, which leaves the event behind as the posting's record and makes
// a new one for the next date.
#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"

#include "base/QVTFLogging.h"
#include "base/QVTFNumberFormatter.h"
#include "calendar/Calendar.h"
#include "calendarstore/CalendarWriteBatch.h"
#include "store/ManagedObjectContext.h"
#include "store/UndoManager.h"

#include <QTimeZone>

using namespace mirvo;

namespace {

QTimeZone documentZone(const QVTScheduleMatchTemplate &schedule)
{
    QVTAccountsPackage *package = schedule.accountsPackage();
    return package ? package->packageCalendar().timeZone() : QTimeZone::systemTimeZone();
}

// Events are whole days: what counts is the day in the document's calendar.
QDate dayOf(const QDateTime &date, const QTimeZone &zone)
{
    return date.isValid() ? date.toTimeZone(zone).date() : QDate();
}

QString packagePathOf(const QVTScheduleMatchTemplate &schedule)
{
    QVTAccountsPackage *package = schedule.accountsPackage();
    return package ? package->packageURL() : QString();
}

void logEventError(const char *what, const Error &error)
{
    qCWarning(qvtfLogCategory).noquote() << QStringLiteral("error %1 event. error is %2")
                                                .arg(QLatin1String(what), error.localizedDescription());
}

// Undo puts the event with that id back as it was before a step (its very
// file, with what other programs added), or removes it when the step made
// it; redo does the same with what undo found.
void registerEventStateUndo(UndoManager *undo, const void *target, CalendarStore store, QString uid,
                            std::optional<CalendarEvent> state)
{
    if (!undo || !undo->isUndoRegistrationEnabled() || uid.isEmpty())
        return;
    undo->registerUndo(target, [undo, target, store, uid, state]() mutable {
        const std::optional<CalendarEvent> now = store.eventWithUID(uid);
        Error error;
        // An event moved to another calendar since leaves that one.
        if (now && (!state || now->calendarTitle() != state->calendarTitle()) && !store.removeEvent(*now, &error))
            logEventError("deleting", error);
        if (state && !store.saveEvent(*state, &error))
            logEventError("restoring", error);
        registerEventStateUndo(undo, target, store, uid, now);
    });
}

} // namespace

CalendarStore QVTScheduleMatchTemplate::calendarStore()
{
    return CalendarStore::defaultCalendarStore();
}

void QVTScheduleMatchTemplate::registerCalendarUndo(ManagedObjectContext *context, const CalendarStore &store,
                                                    const QString &uid, const std::optional<CalendarEvent> &before)
{
    if (context)
        registerEventStateUndo(context->undoManager(), context, store, uid, before);
}

std::optional<CalendarEvent> QVTScheduleMatchTemplate::calEvent() const
{
    const QString id = externalCalendarEventID();
    if (id.isEmpty())
        return std::nullopt;
    // The store takes an id for a file name only when it is one of its own
    // UUIDs, so a stored id from elsewhere ("../../x") reaches no other file.
    return calendarStore().eventWithUID(id);
}

void QVTScheduleMatchTemplate::setCalEvent(const std::optional<CalendarEvent> &event)
{
    if (!event) {
        if (std::optional<CalendarEvent> current = calEvent()) {
            CalendarStore store = calendarStore();
            Error error;
            // The schedule's own change is undone by its context; the
            // event, outside it, comes back with it.
            if (store.removeEvent(*current, &error))
                registerCalendarUndo(managedObjectContext(), store, current->uid(), current);
            else
                logEventError("deleting", error);
        }
        setExternalCalendarEventID(QString());
        return;
    }
    setExternalCalendarEventID(event->uid().isEmpty() ? QString() : event->uid());
}

QUrl QVTScheduleMatchTemplate::calendarLink() const
{
    // A file path with the question mark in it, not a query: the URL's
    // text shows it escaped.
    return QUrl::fromLocalFile(packagePathOf(*this) + QStringLiteral("?transactiontemplate=%1").arg(uniqueID()));
}

QUrl QVTScheduleMatchTemplate::calendarLinkForLineItem(const QString &packagePath, const QString &lineItemID)
{
    return QUrl::fromLocalFile(packagePath + QStringLiteral("?lineitem=%1").arg(lineItemID));
}

void QVTScheduleMatchTemplate::updateEvent(CalendarEvent &event)
{
    updateEvent(event, this->account());
}

void QVTScheduleMatchTemplate::updateEvent(CalendarEvent &event, const QVTPrimaryAccount *account)
{
    const QDateTime next = nextDate();
    const QDate day = dayOf(next, documentZone(*this));
    event.setStartDate(day);
    event.setEndDate(day);
    setExternalCalendarNextDate(next);
    event.setIsAllDay(true);

    const QVTTransactionTemplate *transactionTemplate = this->transactionTemplate();
    QString title = transactionTemplate ? transactionTemplate->title() : QString();
    if (title.isEmpty())
        title = qvtLocalizedString(QStringLiteral("untitled"));
    QString amount;
    const std::optional<Decimal> value = transactionTemplate ? transactionTemplate->amount() : std::nullopt;
    const QVTCurrency *currency = account ? account->currency() : nullptr;
    // What is paid or received, as a person writes it in a calendar: a
    // withdrawal of 900 reads "Rent $900.00 Checking", never "-$900.00".
    if (value && !value->isNaN() && currency)
        amount = currency->currencyFormatter().stringFromNumber(value->abs());
    event.setTitle(QStringLiteral("%1 %2 %3").arg(title, amount, account ? account->name() : QString()));
    event.setNotes(transactionTemplate ? transactionTemplate->note() : QString());
    event.setUrl(calendarLink());
}

bool QVTTransactionTemplateFeaturePackage::updateCalendarEvent(QVTScheduleMatchTemplate &schedule, Error *failure) const
{
    std::optional<CalendarEvent> event = schedule.calEvent();
    if (!event)
        return false;
    const CalendarEvent before = *event;
    const QDateTime writtenBefore = schedule.externalCalendarNextDate();
    schedule.updateEvent(*event, scheduleAccount(schedule));
    CalendarStore store = QVTScheduleMatchTemplate::calendarStore();
    Error error;
    if (!store.saveEvent(*event, &error)) {
        // The event still shows the date last written into it: the next
        // pull must not take that for a move made in the calendar (and post
        // a skipped payment again).
        schedule.setExternalCalendarNextDate(writtenBefore);
        logEventError("saving", error);
        setError(failure, error);
        return false;
    }
    QVTScheduleMatchTemplate::registerCalendarUndo(schedule.managedObjectContext(), store, event->uid(), before);
    return true;
}

void QVTTransactionTemplateFeaturePackage::updateCalendarEventsOfTransactionTemplate(QVTTransactionTemplate *transactionTemplate) const
{
    if (!transactionTemplate || !ownsCalendarEvents())
        return;
    for (QVTScheduleMatchTemplate *schedule : transactionTemplate->orderedScheduleMatchTemplates())
        if (!schedule->externalCalendarEventID().isEmpty())
            updateCalendarEvent(*schedule);
}

bool QVTTransactionTemplateFeaturePackage::ownsCalendarEvents() const
{
    QVTAccountsPackage *package = accountsPackage();
    return package && package->mainAccountsPackage() == package;
}

void QVTTransactionTemplateFeaturePackage::syncScheduleMatchTemplatesWithExternalCalendar()
{
    for (QVTScheduleMatchTemplate *schedule : orderedScheduledMatchTemplates()) {
        if (schedule->externalCalendarEventID().isEmpty())
            continue;
        const std::optional<CalendarEvent> event = schedule->calEvent();
        if (!event || !event->startDate().isValid())
            continue;
        const QTimeZone zone = documentZone(*schedule);
        const QDate start = event->startDate();
        if (start == dayOf(schedule->nextDate(), zone) || start == dayOf(schedule->externalCalendarNextDate(), zone))
            continue;
        // The user moved the event: the schedule follows it to that day.
        const QDateTime moved = start.startOfDay(zone).toUTC();
        schedule->setNextDate(moved);
        schedule->setExternalCalendarNextDate(moved);
    }
}

void QVTTransactionTemplateFeaturePackage::fixupExternalCalendarEventForPostedLineItem(QVTLineItem *lineItem,
                                                                                      QVTScheduleMatchTemplate *schedule,
                                                                                      bool scheduleEnds)
{
    // Scratch pads (reports, the confirmation sheet's rows) leave the calendar alone.
    if (!schedule || !ownsCalendarEvents() || schedule->externalCalendarEventID().isEmpty())
        return;
    if (!lineItem) {
        // A skipped occurrence leaves no record: the event moves on to the
        // next date, so the calendar never shows a payment that is not due.
        // A schedule that ends with it takes its event along when it goes.
        Error failure;
        if (!scheduleEnds && !updateCalendarEvent(*schedule, &failure) && failure)
            noteCalendarFailure(failure);
        return;
    }
    QVTAccountsPackage *linePackage = lineItem->accountsPackage();
    if (linePackage && linePackage->mainAccountsPackage() != linePackage)
        return;
    std::optional<CalendarEvent> record = schedule->calEvent();
    if (!record)
        return;
    CalendarStore store = QVTScheduleMatchTemplate::calendarStore();
    // The record and the next date's event are made durable together (or
    // with the rest of the pass that posts this).
    CalendarWriteBatch batch(store.rootPath());
    const CalendarEvent pending = *record;
    const QDateTime writtenBefore = schedule->externalCalendarNextDate();
    Error error;

    // The next date's event is saved first: until both saves have worked
    // the schedule keeps the event it has, so a failure never leaves it
    // without one (the next posting tries again).
    std::optional<CalendarEvent> next;
    if (!scheduleEnds) {
        next = store.event();
        next->setCalendarTitle(record->calendarTitle());
        schedule->updateEvent(*next, scheduleAccount(*schedule));
        if (!store.saveEvent(*next, &error)) {
            // The event still shows the date last written into it: the next
            // pull must not take that for a move made in the calendar.
            schedule->setExternalCalendarNextDate(writtenBefore);
            noteCalendarFailure(error);
            return;
        }
    }

    const QTimeZone zone = documentZone(*schedule);
    const QVTTransaction *transaction = lineItem->transaction();
    const QDate posted = dayOf(transaction ? transaction->date() : schedule->nextDate(), zone);
    record->setStartDate(posted);
    record->setEndDate(posted);
    record->setUrl(QVTScheduleMatchTemplate::calendarLinkForLineItem(accountsPackage()->packageURL(), lineItem->uniqueID()));
    if (!store.saveEvent(*record, &error)) {
        // Without its record the new event would show the schedule twice.
        if (next) {
            Error removal;
            if (!store.removeEvent(*next, &removal))
                logEventError("deleting", removal);
            schedule->setExternalCalendarNextDate(writtenBefore);
        }
        noteCalendarFailure(error);
        return;
    }
    // Undo of the posting makes the record the pending event again.
    ManagedObjectContext *context = schedule->managedObjectContext();
    QVTScheduleMatchTemplate::registerCalendarUndo(context, store, record->uid(), pending);
    // The record is no longer the schedule's event: forgetting it here
    // keeps a later removal of the schedule's event from taking the record.
    schedule->setExternalCalendarEventID(QString());
    if (next) {
        QVTScheduleMatchTemplate::registerCalendarUndo(context, store, next->uid(), std::nullopt);
        schedule->setCalEvent(next);
    }
    if (!batch.commit(&error))
        noteCalendarFailure(error);
}

void QVTTransactionTemplateFeaturePackage::noteCalendarFailure(const Error &error) const
{
    logEventError("saving", error);
    // Only what this pass or sheet did is said, once.
    if (m_calendarFailure)
        return;
    const QString sentence =
        qvtLocalizedString(QStringLiteral("The calendar event of a scheduled transaction couldn't be saved: %1"))
            .arg(error.localizedDescription());
    m_calendarFailure = Error(error.domain(), error.code(), sentence);
}

Error QVTTransactionTemplateFeaturePackage::takeCalendarFailure()
{
    return std::exchange(m_calendarFailure, Error());
}
