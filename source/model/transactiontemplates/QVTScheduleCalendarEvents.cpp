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

} // namespace

CalendarStore QVTScheduleMatchTemplate::calendarStore()
{
    return CalendarStore(CalendarStore::defaultRootPath());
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
            Error error;
            if (!calendarStore().removeEvent(*current, &error))
                qCWarning(qvtfLogCategory).noquote()
                    << QStringLiteral("error deleting event. error is %1").arg(error.localizedDescription());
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
    if (value && !value->isNaN() && currency)
        amount = currency->currencyFormatter().stringFromNumber(*value);
    event.setTitle(QStringLiteral("%1 %2 %3").arg(title, amount, account ? account->name() : QString()));
    event.setNotes(transactionTemplate ? transactionTemplate->note() : QString());
    event.setUrl(calendarLink());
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
    // Scratch pads (reports, the confirmation sheet) and skipped
    // occurrences leave the calendar alone.
    if (!lineItem || !schedule || !ownsCalendarEvents() || schedule->externalCalendarEventID().isEmpty())
        return;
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
    const QTimeZone zone = documentZone(*schedule);
    const QVTTransaction *transaction = lineItem->transaction();
    const QDate posted = dayOf(transaction ? transaction->date() : schedule->nextDate(), zone);
    record->setStartDate(posted);
    record->setEndDate(posted);
    record->setUrl(QVTScheduleMatchTemplate::calendarLinkForLineItem(accountsPackage()->packageURL(), lineItem->uniqueID()));
    Error error;
    if (!store.saveEvent(*record, &error)) {
        // The event stays the schedule's, so the next posting tries again;
        // a new event beside it would show the schedule twice.
        qCWarning(qvtfLogCategory).noquote()
            << QStringLiteral("the calendar event of a posting couldn't be saved: %1").arg(error.localizedDescription());
        return;
    }
    // The record is no longer the schedule's event: forgetting it here
    // keeps a later removal of the schedule's event from taking the record.
    schedule->setExternalCalendarEventID(QString());
    if (scheduleEnds)
        return;

    CalendarEvent next = store.event();
    next.setCalendarTitle(record->calendarTitle());
    schedule->updateEvent(next, scheduleAccount(*schedule));
    if (!store.saveEvent(next, &error)) {
        // An id of an event that was never written would look like a
        // calendar the schedule keeps.
        qCWarning(qvtfLogCategory).noquote()
            << QStringLiteral("the calendar event of a schedule couldn't be saved: %1").arg(error.localizedDescription());
        return;
    }
    schedule->setCalEvent(next);
    if (!batch.commit(&error))
        qCWarning(qvtfLogCategory).noquote()
            << QStringLiteral("the calendar events of a posting couldn't be saved: %1").arg(error.localizedDescription());
}
