#pragma once

#include "transactiontemplates/QVTMatchTemplate.h"

#include "base/QVTFCalendarInterval.h"
#include "calendarstore/CalendarStore.h"

#include <QDateTime>

class QVTPrimaryAccount;

namespace mirvo {
class ManagedObjectContext;
}

// A schedule: posts its template into one source account at repeating dates.
class QVTScheduleMatchTemplate : public QVTMatchTemplate
{
public:
    QString accountID() const { return stringValue(QStringLiteral("accountID")); }
    void setAccountID(const QString &accountID) { setStringValue(QStringLiteral("accountID"), accountID); }
    // Looked up on each request; null when the account is gone.
    QVTPrimaryAccount *account() const;
    void setAccount(const QVTPrimaryAccount *account);

    QDateTime nextDate() const;
    // The next date as kept, without making a date: for ordering a pass.
    std::optional<qint64> nextDateMilliseconds() const;
    void setNextDate(const QDateTime &date);
    void setNextDateMilliseconds(qint64 milliseconds);
    QVTFCalendarIntervalType repeatInterval() const;
    void setRepeatInterval(QVTFCalendarIntervalType interval);
    // Stored as 32-bit numbers; larger values are clamped.
    quint64 repeatMultiplier() const;
    void setRepeatMultiplier(quint64 multiplier);
    quint64 numberOfPosts() const;
    void setNumberOfPosts(quint64 posts);
    bool unlimitedRepeat() const;
    void setUnlimitedRepeat(bool unlimited) { setBoolValue(QStringLiteral("unlimitedRepeat"), unlimited); }
    bool hasReminderNotification() const { return boolValue(QStringLiteral("hasReminderNotification")).value_or(false); }
    void setHasReminderNotification(bool reminder) { setBoolValue(QStringLiteral("hasReminderNotification"), reminder); }
    QString externalCalendarEventID() const { return stringValue(QStringLiteral("externalCalendarEventID")); }
    void setExternalCalendarEventID(const QString &id) { setStringValue(QStringLiteral("externalCalendarEventID"), id); }
    QDateTime externalCalendarNextDate() const { return dateValue(QStringLiteral("externalCalendarNextDate")); }
    void setExternalCalendarNextDate(const QDateTime &date) { setDateValue(QStringLiteral("externalCalendarNextDate"), date); }

    // -- the schedule's event in the calendar store
    // The stored event of externalCalendarEventID; none without an id or
    // when the store has no such event.
    std::optional<mirvo::CalendarEvent> calEvent() const;
    // None removes the current event from the store (a failed removal is
    // logged) and forgets its id; an event's id is stored as it is.
    void setCalEvent(const std::optional<mirvo::CalendarEvent> &event);
    // Fills the event for the next date (all day, title, notes, link back
    // here) and notes that date in externalCalendarNextDate. Saves nothing.
    void updateEvent(mirvo::CalendarEvent &event);
    // The same with the schedule's account already at hand.
    void updateEvent(mirvo::CalendarEvent &event, const QVTPrimaryAccount *account);
    // The link written into the schedule's event, and into the record of a
    // posting of the line item with that id.
    QUrl calendarLink() const;
    static QUrl calendarLinkForLineItem(const QString &packagePath, const QString &lineItemID);
    // The calendar store events live in: $MIRVO_CALENDAR_STORE, else the
    // calendar or folder of calendars the user defaults name, else the data
    // folder, read at each call.
    static mirvo::CalendarStore calendarStore();
    // Lets the context's Undo put the event with that id back as it was
    // `before` a write or removal (none: the write made it, so Undo removes
    // it), and Redo take the write again: events live outside the document.
    static void registerCalendarUndo(mirvo::ManagedObjectContext *context, const mirvo::CalendarStore &store,
                                     const QString &uid, const std::optional<mirvo::CalendarEvent> &before);

    // Every schedule of the context by next date (none first).
    static QList<QVTScheduleMatchTemplate *> orderedScheduleMatchTemplatesInContext(mirvo::ManagedObjectContext *context);
    // Those due at `now` (next date at or before it), by next date.
    static QList<QVTScheduleMatchTemplate *> orderedOverdueScheduleMatchTemplatesInContext(mirvo::ManagedObjectContext *context,
                                                                                         const QDateTime &now);
};
