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
    CalendarStoreNotACalendarFolder = 6,
};

// The calendars other programs show: a folder of calendars, each a folder
// named by its title holding one iCalendar (RFC 5545) file per event, or
// one such calendar alone.
// Files the store makes are named by the event's identifier, a UUID; an
// identifier is never used as a path otherwise, so an event whose
// identifier came from elsewhere is found by reading the files.
class CalendarStore
{
public:
    // A store of the calendars in a folder of calendars: each folder in it.
    explicit CalendarStore(QString rootPath);
    // A store of one calendar: that folder alone, whatever lies beside it.
    static CalendarStore singleCalendar(const QString &folder);

    // $MIRVO_CALENDAR_STORE, else the user default "CalendarStoreDirectory",
    // else the "calendars" folder in the application's data folder. The
    // root of the default store; for one chosen calendar, its parent.
    static QString defaultRootPath();
    // The one calendar chosen in the user default "CalendarStoreCalendarFolder",
    // or none when calendars live in a folder of calendars.
    static QString defaultCalendarFolder();

    // What a folder is taken for when a person chooses it: a calendar (it
    // is empty or holds events), a folder of calendars (it holds folders of
    // events and no events of its own), or neither.
    enum class FolderKind { Calendar, CalendarRoot, Neither };
    static FolderKind kindOfFolder(const QString &folder);
    // The person's choice of where calendars live, kept in the user
    // defaults: a calendar is used alone, a folder of calendars offers
    // them all. Neither (the home folder, a folder of documents) is refused
    // in one sentence and leaves the choice as it was.
    static bool chooseCalendarFolder(const QString &folder, Error *error);
    // Makes the folder (and what leads to it) as a new calendar. In a
    // folder of calendars it joins them; anywhere else it is used alone.
    static bool makeCalendarFolder(const QString &folder, Error *error);

    // The store the user defaults name, read afresh.
    static CalendarStore defaultCalendarStore();

    const QString &rootPath() const { return m_rootPath; }

    // The folder's name when the store is one calendar, else none.
    const QString &singleCalendarTitle() const { return m_singleTitle; }

    // The titles of the calendars, sorted.
    QStringList calendarTitles() const;
    // Makes the calendar's folder if it is missing. A title must be a plain
    // folder name: not empty, no "/", not "." or ".."; a store of one
    // calendar makes none but its own.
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
    bool isCalendarTitle(const QString &title) const;
    std::optional<CalendarEvent> readEventFile(const QString &path, const QString &calendarTitle) const;

    QString m_rootPath;
    QString m_singleTitle;
};

} // namespace mirvo
