#pragma once

#include "CalendarEvent.h"

#include "core/Error.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace mirvo {

inline constexpr auto kCalendarStoreErrorDomain = "MirvoCalendarStore";
enum CalendarStoreErrorCode {
    CalendarStoreInvalidCalendarName = 1,
    CalendarStoreNoSuchCalendar = 2,
    CalendarStoreWriteFailed = 3,
    CalendarStoreRemoveFailed = 4,
    CalendarStoreNotAFolder = 5,
};

// The calendars other programs show: a folder of calendars, each a folder
// named by its title holding one iCalendar (RFC 5545) file per event.
// Files the store makes are named by the event's identifier, a UUID; an
// identifier is never used as a path otherwise, so an event whose
// identifier came from elsewhere is found by reading the files.
class CalendarStore
{
public:
    explicit CalendarStore(QString rootPath);

    // $MIRVO_CALENDAR_STORE, else the user default "CalendarStoreDirectory",
    // else the "calendars" folder in the application's data folder.
    static QString defaultRootPath();
    // The person's choice of where calendars live, kept in the user default.
    // A folder of iCalendar files (as a desktop calendar keeps one) is a
    // calendar: its parent becomes the root, so it and the calendars beside
    // it are offered. A folder that holds only folders is itself the root.
    static bool chooseCalendarFolder(const QString &folder, Error *error);
    // Makes the folder (and what leads to it), then chooses it as a calendar.
    static bool makeCalendarFolder(const QString &folder, Error *error);

    // A store at defaultRootPath(), made on first use.
    static CalendarStore &defaultCalendarStore();

    const QString &rootPath() const { return m_rootPath; }

    // The titles of the calendars, sorted.
    QStringList calendarTitles() const;
    // Makes the calendar's folder if it is missing. A title must be a plain
    // folder name: not empty, no "/", not "." or "..".
    bool makeCalendar(const QString &title, Error *error);

    // A new event without identifier, all-day, in no calendar yet.
    CalendarEvent event() const { return {}; }
    // The event with that identifier in any calendar, or none.
    std::optional<CalendarEvent> eventWithUID(const QString &uid) const;
    QList<CalendarEvent> eventsInCalendar(const QString &title) const;

    // Writes the event into its calendar's folder, replacing the file
    // atomically; a first save gives the event its identifier. The calendar
    // must exist.
    bool saveEvent(CalendarEvent &event, Error *error);
    // Deletes the event's file; an event already gone is not an error.
    bool removeEvent(const CalendarEvent &event, Error *error);

private:
    QString calendarPath(const QString &title) const;
    std::optional<CalendarEvent> readEventFile(const QString &path, const QString &calendarTitle) const;

    QString m_rootPath;
};

} // namespace mirvo
