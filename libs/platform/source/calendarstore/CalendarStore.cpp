/*
 * Keeps events as iCalendar files, one folder per calendar under a root folder, and remembers in
 * the user defaults which folder the user chose. Reading parses a file into a CalendarEvent that
 * carries its path, text and parsed calendar; saving changes a copy of that calendar and writes it
 * back, so foreign properties survive. While a CalendarWriteBatch is active for the root, reads
 * consult it before the disk and saves go to it instead of straight to a file. A store can also be
 * narrowed to a single calendar, whose parent folder then acts as the root.
 */
#include "CalendarStore.h"
#include "CalendarWriteBatch.h"

#include "defaults/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

#include <libical/ical.h>

#include <memory>

namespace mirvo {

namespace {

// A calendar file larger than this is not an event of ours.
constexpr qint64 kMaximumEventFileSize = 1 << 20;
constexpr auto kEventFileSuffix = ".ics";

// Freeing a component frees what is inside it too, so this belongs on the outermost component; an
// event found by firstEvent is borrowed from its calendar and must not be freed on its own.
struct ComponentFree
{
    void operator()(icalcomponent *component) const { icalcomponent_free(component); }
};
using ComponentPointer = std::unique_ptr<icalcomponent, ComponentFree>;

// A shared_ptr runs its deleter even on a null pointer, unlike unique_ptr, so a failed parse
// becomes an empty pointer without a deleter.
std::shared_ptr<icalcomponent> sharedCalendar(icalcomponent *calendar)
{
    return calendar ? std::shared_ptr<icalcomponent>(calendar, ComponentFree()) : nullptr;
}

// QUuid also parses other spellings, such as one in braces, so the text is compared with the plain
// form it would be written in. Upper case passes, which is why callers lower the text before using
// it as a file name.
bool isStoreUuid(const QString &text)
{
    const QUuid uuid = QUuid::fromString(text);
    return !uuid.isNull() && uuid.toString(QUuid::WithoutBraces).compare(text, Qt::CaseInsensitive) == 0;
}

// A title becomes one path component below the root, so separators and the two dot names are
// refused. The limit counts UTF-8 bytes, not characters: a name of 128 "é" takes 256 bytes and is
// too long.
bool isPlainFolderName(const QString &title)
{
    return !title.isEmpty() && title != QLatin1String(".") && title != QLatin1String("..")
        && !title.contains(QLatin1Char('/')) && !title.contains(QChar(0)) && title.toUtf8().size() <= 255;
}

QString icalText(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// Starts from libical's date-only value, so the result is a date without a clock time; saveEvent
// clears `is_date` and sets the clock fields itself when it needs a date-time. The date must be
// valid.
icaltimetype icalDate(QDate date)
{
    icaltimetype time = icaltime_null_date();
    time.year = date.year();
    time.month = date.month();
    time.day = date.day();
    return time;
}

// Keeps just the calendar day as written: a clock time or time zone in the file is dropped, not
// converted. A missing or impossible time gives an invalid QDate, which readEventFile tests for.
QDate qtDate(const icaltimetype &time)
{
    if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time))
        return {};
    return QDate(time.year, time.month, time.day);
}

// Replaces every property of the kind with one of the given text, or none
// for an empty text.
void replaceTextProperty(icalcomponent *event, icalproperty_kind kind, const QString &text,
                         icalproperty *(*make)(const char *))
{
    // Each round asks for the first property again, since the one just found is taken out of the
    // list. Removing only detaches it, so it has to be freed as well.
    while (icalproperty *old = icalcomponent_get_first_property(event, kind)) {
        icalcomponent_remove_property(event, old);
        icalproperty_free(old);
    }
    if (!text.isEmpty())
        icalcomponent_add_property(event, make(text.toUtf8().constData()));
}

// Accepts a bare event as well as a calendar around one. Only direct children are searched, and
// null means there is no event; further events in the same file are ignored.
icalcomponent *firstEvent(icalcomponent *component)
{
    if (icalcomponent_isa(component) == ICAL_VEVENT_COMPONENT)
        return component;
    return icalcomponent_get_first_component(component, ICAL_VEVENT_COMPONENT);
}

// The parent takes ownership of each property and component added, so the returned pointer is the
// only one to free. The event is still empty; saveEvent fills it in.
ComponentPointer newCalendarWithEvent()
{
    ComponentPointer calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Mirvo//Mirvo//EN"));
    icalcomponent_add_component(calendar.get(), icalcomponent_new(ICAL_VEVENT_COMPONENT));
    return calendar;
}

Error calendarStoreError(CalendarStoreErrorCode code, const QString &text)
{
    return Error(QString::fromLatin1(kCalendarStoreErrorDomain), code, text);
}

constexpr auto kRootKey = "CalendarStoreDirectory";
constexpr auto kSingleCalendarKey = "CalendarStoreCalendarFolder";

QString storeText(const char *text)
{
    return QCoreApplication::translate("CalendarStore", text);
}

bool holdsEvents(const QDir &folder)
{
    return !folder.entryList({QStringLiteral("*") + QLatin1String(kEventFileSuffix)}, QDir::Files).isEmpty();
}

bool isHomeOrTop(const QDir &folder)
{
    const QString path = QDir::cleanPath(folder.absolutePath());
    return folder.isRoot() || path == QDir::cleanPath(QDir::homePath());
}

Error notACalendarFolderError(const QString &path)
{
    const QDir folder(path);
    return calendarStoreError(CalendarStoreNotACalendarFolder,
                              isHomeOrTop(folder)
                                  ? storeText("The home folder can't be a calendar: choose or make a folder of its own for it.")
                                  : storeText("“%1” holds neither events nor calendars: choose an empty folder, "
                                              "a calendar or a folder of calendars.")
                                        .arg(QDir::toNativeSeparators(path)));
}

// One of the two keys names where calendars live; the other is cleared.
void storeChoice(const QString &path, bool singleCalendar)
{
    // The single-calendar key is looked at before the root key when the default store is opened,
    // so a leftover there would hide a newly chosen root.
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    defaults.setString(path, QString::fromLatin1(singleCalendar ? kSingleCalendarKey : kRootKey));
    defaults.removeObjectForKey(QString::fromLatin1(singleCalendar ? kRootKey : kSingleCalendarKey));
}

} // namespace

CalendarStore::CalendarStore(QString rootPath) : m_rootPath(std::move(rootPath)) {}

// Splits the path into root and title: "/data/cal/Work" gives the root "/data/cal" and the title
// "Work". Cleaning first drops a trailing slash, which would otherwise leave the file name empty.
CalendarStore CalendarStore::singleCalendar(const QString &folder)
{
    const QFileInfo calendar(QDir::cleanPath(folder));
    CalendarStore store(calendar.absolutePath());
    store.m_singleTitle = calendar.fileName();
    return store;
}

// The first answer found wins: the environment variable, the parent of a chosen single calendar,
// the chosen root, then a folder in the application's data location. Nothing is created here.
QString CalendarStore::defaultRootPath()
{
    const QString fromEnvironment = qEnvironmentVariable("MIRVO_CALENDAR_STORE");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString calendar = defaultCalendarFolder();
    if (!calendar.isEmpty())
        return QFileInfo(QDir::cleanPath(calendar)).absolutePath();
    const QString fromDefaults = UserDefaults::standardUserDefaults().stringForKey(QString::fromLatin1(kRootKey));
    if (!fromDefaults.isEmpty())
        return fromDefaults;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/calendars");
}

// Empty means that no single calendar is set. The environment variable switches the stored choice
// off, because it names a root of calendars and has to win over both keys.
QString CalendarStore::defaultCalendarFolder()
{
    if (!qEnvironmentVariable("MIRVO_CALENDAR_STORE").isEmpty())
        return {};
    return UserDefaults::standardUserDefaults().stringForKey(QString::fromLatin1(kSingleCalendarKey));
}

CalendarStore CalendarStore::defaultCalendarStore()
{
    const QString calendar = defaultCalendarFolder();
    return calendar.isEmpty() ? CalendarStore(defaultRootPath()) : singleCalendar(calendar);
}

// The order of the tests decides mixed folders: one with events of its own is a calendar even if
// its subfolders hold events too. The home and top folders are ruled out before their contents are
// looked at.
CalendarStore::FolderKind CalendarStore::kindOfFolder(const QString &folder)
{
    const QFileInfo chosen(folder);
    if (folder.trimmed().isEmpty() || !chosen.isDir())
        return FolderKind::Neither;
    const QDir dir(chosen.absoluteFilePath());
    // A person's documents live there: events loose among them, or their
    // folders offered as calendars, are never what was meant.
    if (isHomeOrTop(dir))
        return FolderKind::Neither;
    if (holdsEvents(dir))
        return FolderKind::Calendar;
    // Hidden files (a file manager's notes, our own temporary files) count for nothing.
    const QStringList folders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // An empty folder can become a calendar, but one with other visible files or folders needs an
    // event somewhere to qualify.
    if (folders.isEmpty() && dir.entryList(QDir::Files).isEmpty())
        return FolderKind::Calendar;
    // One subfolder with an event is enough. A folder whose subfolders are all without events
    // stays Neither.
    for (const QString &name : folders)
        if (holdsEvents(QDir(dir.filePath(name))))
            return FolderKind::CalendarRoot;
    return FolderKind::Neither;
}

bool CalendarStore::chooseCalendarFolder(const QString &folder, Error *error)
{
    const QFileInfo chosen(folder);
    if (folder.trimmed().isEmpty() || !chosen.isDir()) {
        setError(error, calendarStoreError(CalendarStoreNotAFolder, storeText("“%1” is not a folder.").arg(folder)));
        return false;
    }
    // The stored path is absolute, so the choice does not depend on the working directory of a
    // later run.
    const QString path = QDir::cleanPath(chosen.absoluteFilePath());
    switch (kindOfFolder(path)) {
    case FolderKind::Calendar:
        storeChoice(path, true);
        return true;
    case FolderKind::CalendarRoot:
        storeChoice(path, false);
        return true;
    case FolderKind::Neither:
        break;
    }
    setError(error, notACalendarFolderError(path));
    return false;
}

// The stored choice changes only after the folder is in place, so a failure leaves the earlier
// calendar selected.
bool CalendarStore::makeCalendarFolder(const QString &folder, Error *error)
{
    const QFileInfo wanted(QDir::cleanPath(folder));
    if (folder.trimmed().isEmpty() || !isPlainFolderName(wanted.fileName()) || (wanted.exists() && !wanted.isDir())) {
        setError(error, calendarStoreError(CalendarStoreInvalidCalendarName,
                                           storeText("“%1” can't be the name of a calendar.").arg(wanted.fileName())));
        return false;
    }
    const QString path = wanted.absoluteFilePath();
    // An existing folder is taken as it is chosen: a folder of documents
    // does not become a calendar by being named again.
    if (wanted.exists() && kindOfFolder(path) != FolderKind::Calendar) {
        setError(error, notACalendarFolderError(path));
        return false;
    }
    // Missing parent folders are made as well, and a folder that already exists counts as success,
    // so an accepted existing calendar passes through here unchanged.
    if (!QDir().mkpath(path)) {
        setError(error, calendarStoreError(CalendarStoreWriteFailed,
                                           storeText("The calendar “%1” couldn't be made.").arg(wanted.fileName())));
        return false;
    }
    // Among other calendars the new one joins them; anywhere else (the
    // home folder, a folder of documents) it stands alone.
    const QString place = wanted.absolutePath();
    // The new folder is empty, so it can't make its parent a root by itself: with
    // "/cal/Work/a.ics" present, making "/cal/Home" stores the root "/cal", while in a folder
    // without other calendars "Home" is stored alone.
    if (kindOfFolder(place) == FolderKind::CalendarRoot)
        storeChoice(place, false);
    else
        storeChoice(path, true);
    return true;
}

// Joins without checking. QDir::filePath hands back an absolute path as it is, so a title from a
// caller has to pass isCalendarTitle first or it could lead out of the root.
QString CalendarStore::calendarPath(const QString &title) const
{
    return QDir(m_rootPath).filePath(title);
}

// In a single-calendar store the neighbouring folders under the same root are not calendars, so
// any title but its own is refused for reading, saving and making.
bool CalendarStore::isCalendarTitle(const QString &title) const
{
    return isPlainFolderName(title) && (m_singleTitle.isEmpty() || title == m_singleTitle);
}

QStringList CalendarStore::calendarTitles() const
{
    if (!m_singleTitle.isEmpty())
        return QFileInfo(calendarPath(m_singleTitle)).isDir() ? QStringList{m_singleTitle} : QStringList();
    CalendarWriteBatch *batch = CalendarWriteBatch::activeBatch(m_rootPath);
    // Null means the batch has no listing yet, which differs from a known listing that is empty.
    // The folder is then read once and handed to the batch for the next call.
    if (const QStringList *known = batch ? batch->knownTitles() : nullptr)
        return *known;
    // As a person reads a list of names: "personal" before "Travel".
    QStringList titles = QDir(m_rootPath).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    if (batch)
        batch->rememberTitles(titles);
    return titles;
}

bool CalendarStore::makeCalendar(const QString &title, Error *error)
{
    if (!isCalendarTitle(title)) {
        setError(error, calendarStoreError(CalendarStoreInvalidCalendarName,
                                           QStringLiteral("\"%1\" can't be the name of a calendar.").arg(title)));
        return false;
    }
    // The remembered listing would lack the new folder. Dropping it before the folder is made
    // costs at most one extra listing if making it fails.
    if (CalendarWriteBatch *batch = CalendarWriteBatch::activeBatch(m_rootPath))
        batch->forgetTitles();
    if (!QDir().mkpath(calendarPath(title))) {
        setError(error, calendarStoreError(CalendarStoreWriteFailed,
                                           QStringLiteral("The calendar \"%1\" couldn't be made.").arg(title)));
        return false;
    }
    return true;
}

// Answers nullopt for a file that is too large, can't be opened or parsed, or holds no event,
// without telling these apart. The path and title are taken on trust from the caller; the title is
// not read from the file.
std::optional<CalendarEvent> CalendarStore::readEventFile(const QString &path, const QString &calendarTitle) const
{
    CalendarWriteBatch::Saved saved;
    CalendarWriteBatch *batch = CalendarWriteBatch::activeBatch(m_rootPath);
    if (batch) {
        // The batch is asked first, as its view may differ from the disk: a path it removes reads
        // as absent, and a text it knows replaces the one in the file.
        if (batch->removes(path))
            return std::nullopt;
        if (const CalendarWriteBatch::Saved *known = batch->knownText(path))
            saved = *known;
    }
    // Without a parsed calendar the file is read, replacing any bytes taken from the batch, so
    // that text and parsed calendar match.
    if (!saved.parsed) {
        QFile file(path);
        if (file.size() > kMaximumEventFileSize || !file.open(QIODevice::ReadOnly))
            return std::nullopt;
        saved.bytes = file.readAll();
        saved.parsed = sharedCalendar(icalparser_parse_string(saved.bytes.constData()));
        if (batch && saved.parsed)
            batch->rememberRead(path, saved);
    }
    // Points into the calendar held by `saved.parsed`, so that must stay alive until the last
    // field is read; it moves into the event only at the end.
    icalcomponent *vevent = saved.parsed ? firstEvent(saved.parsed.get()) : nullptr;
    if (!vevent)
        return std::nullopt;

    CalendarEvent event;
    event.m_uid = icalText(icalcomponent_get_uid(vevent));
    event.m_calendarTitle = calendarTitle;
    const icaltimetype start = icalcomponent_get_dtstart(vevent);
    const icaltimetype end = icalcomponent_get_dtend(vevent);
    event.m_allDay = start.is_date;
    event.m_startDate = qtDate(start);
    // An all-day event's end is the day after its last.
    QDate last = qtDate(end);
    // An all-day event stored from 3 May to 6 May ends on 5 May here. A timed end keeps its day,
    // and a missing end or one before the start makes the event last one day.
    if (last.isValid() && start.is_date)
        last = last.addDays(-1);
    event.m_endDate = last.isValid() && last >= event.m_startDate ? last : event.m_startDate;
    event.m_title = icalText(icalcomponent_get_summary(vevent));
    event.m_notes = icalText(icalcomponent_get_description(vevent));
    if (icalproperty *url = icalcomponent_get_first_property(vevent, ICAL_URL_PROPERTY))
        event.m_url = QUrl(icalText(icalproperty_get_url(url)));
    event.m_filePath = path;
    event.m_source = std::move(saved.bytes);
    event.m_parsed = std::move(saved.parsed);
    return event;
}

QList<CalendarEvent> CalendarStore::eventsInCalendar(const QString &title) const
{
    QList<CalendarEvent> events;
    if (!isCalendarTitle(title))
        return events;
    const QDir folder(calendarPath(title));
    // Sorting by file name gives a steady order, but not one by date or title. Files that give no
    // event are left out of the result.
    QStringList names = folder.entryList({QStringLiteral("*") + QLatin1String(kEventFileSuffix)}, QDir::Files, QDir::Name);
    if (const CalendarWriteBatch *batch = CalendarWriteBatch::activeBatch(m_rootPath)) {
        // Events first saved in the batch are not in the folder yet.
        for (const QString &name : batch->pendingFileNames(folder.path()))
            if (!names.contains(name))
                names.append(name);
        // The pending names were appended at the end, so the list needs sorting again. A file
        // rewritten in the batch is already listed and was not added twice.
        names.sort();
    }
    for (const QString &name : names)
        if (std::optional<CalendarEvent> event = readEventFile(folder.filePath(name), title))
            events.append(std::move(*event));
    return events;
}

// Tries the file the identifier would name, then falls back to reading each calendar in full,
// which is needed for events whose files have other names. The first match in title order wins,
// and case must match.
std::optional<CalendarEvent> CalendarStore::eventWithUID(const QString &uid) const
{
    if (uid.isEmpty())
        return std::nullopt;
    const QStringList titles = calendarTitles();
    // Our own files are named by their identifier.
    if (isStoreUuid(uid)) {
        for (const QString &title : titles) {
            const QString path = QDir(calendarPath(title)).filePath(uid.toLower() + QLatin1String(kEventFileSuffix));
            const CalendarWriteBatch *batch = CalendarWriteBatch::activeBatch(m_rootPath);
            // An event first saved in the batch has no file yet, so a text known to the batch
            // counts as existing. The identifier inside is compared too, because a file name alone
            // does not prove what it holds.
            if ((batch && batch->knownText(path)) || QFileInfo::exists(path))
                if (std::optional<CalendarEvent> event = readEventFile(path, title); event && event->uid() == uid)
                    return event;
        }
    }
    for (const QString &title : titles)
        for (CalendarEvent &event : eventsInCalendar(title))
            if (event.uid() == uid)
                return std::move(event);
    return std::nullopt;
}

// Writes the event and brings the caller's object up to date with what was written. The calendar
// folder must exist already. On failure the path, source and dates stay as they were, but a newly
// made identifier remains, so a retry uses the same one.
bool CalendarStore::saveEvent(CalendarEvent &event, Error *error)
{
    if (!isCalendarTitle(event.m_calendarTitle) || !QFileInfo(calendarPath(event.m_calendarTitle)).isDir()) {
        setError(error, calendarStoreError(CalendarStoreNoSuchCalendar,
                                           QStringLiteral("There is no calendar \"%1\".").arg(event.m_calendarTitle)));
        return false;
    }
    if (event.m_uid.isEmpty())
        event.m_uid = QUuid::createUuid().toString(QUuid::WithoutBraces);

    const QDir folder(calendarPath(event.m_calendarTitle));
    QString path = event.m_filePath;
    // An event keeps its file while it stays in the same calendar. For a new or moved event the
    // file is named by its identifier if that is a UUID, so eventWithUID finds it directly; other
    // identifiers may not suit a file name, so a fresh UUID is used.
    if (path.isEmpty() || QFileInfo(path).absolutePath() != QFileInfo(folder.absolutePath()).absoluteFilePath()) {
        const QString fileName = isStoreUuid(event.m_uid) ? event.m_uid.toLower()
                                                           : QUuid::createUuid().toString(QUuid::WithoutBraces);
        path = folder.filePath(fileName + QLatin1String(kEventFileSuffix));
    }

    // What other programs added to the file stays: the save changes a copy
    // of the calendar read.
    ComponentPointer calendar;
    // The parsed calendar is shared with other copies of the event and possibly the batch, hence
    // the clone. The text is parsed again only if there is no parsed form, and a calendar without
    // an event is replaced by a new one.
    if (event.m_parsed)
        calendar.reset(icalcomponent_new_clone(event.m_parsed.get()));
    else if (!event.m_source.isEmpty())
        calendar.reset(icalparser_parse_string(event.m_source.constData()));
    if (!calendar || !firstEvent(calendar.get()))
        calendar = newCalendarWithEvent();
    icalcomponent *vevent = firstEvent(calendar.get());

    icalcomponent_set_uid(vevent, event.m_uid.toUtf8().constData());
    icalcomponent_set_dtstamp(vevent, icaltime_current_time_with_zone(icaltimezone_get_utc_timezone()));
    // An end is given either by DTEND or by DURATION, not both. An old duration has to go before
    // the dates are set, so that the new end is the one that counts.
    while (icalproperty *duration = icalcomponent_get_first_property(vevent, ICAL_DURATION_PROPERTY)) {
        icalcomponent_remove_property(vevent, duration);
        icalproperty_free(duration);
    }
    // A missing start becomes today, and a missing or earlier end becomes the start, so the span
    // written covers at least one day.
    const QDate start = event.m_startDate.isValid() ? event.m_startDate : QDate::currentDate();
    const QDate last = event.m_endDate.isValid() && event.m_endDate >= start ? event.m_endDate : start;
    icaltimetype startTime = icalDate(start);
    // iCalendar's all-day end is exclusive: an event from 3 to 5 May is written with 6 May, and
    // readEventFile takes the day off again. A timed event gets no extra day, as reading takes
    // none off.
    icaltimetype endTime = icalDate(event.m_allDay ? last.addDays(1) : last);
    // These events carry no clock time of their own, so both ends are written as midnight, without
    // a time zone.
    if (!event.m_allDay) {
        startTime.is_date = endTime.is_date = 0;
        startTime.hour = startTime.minute = startTime.second = 0;
        endTime.hour = endTime.minute = endTime.second = 0;
    }
    icalcomponent_set_dtstart(vevent, startTime);
    icalcomponent_set_dtend(vevent, endTime);
    replaceTextProperty(vevent, ICAL_SUMMARY_PROPERTY, event.m_title, icalproperty_new_summary);
    replaceTextProperty(vevent, ICAL_DESCRIPTION_PROPERTY, event.m_notes, icalproperty_new_description);
    replaceTextProperty(vevent, ICAL_URL_PROPERTY, event.m_url.toString(QUrl::FullyEncoded), icalproperty_new_url);

    // This variant returns a buffer that the caller must free; the QByteArray makes its own copy
    // first.
    char *text = icalcomponent_as_ical_string_r(calendar.get());
    const QByteArray bytes(text);
    icalmemory_free_buffer(text);

    // An event moved to another calendar leaves its old file once the new
    // one is in place.
    const bool moved = !event.m_filePath.isEmpty() && event.m_filePath != path;
    // From here the calendar is shared by the event and, if there is one, the batch, so it must
    // not be changed any more.
    const std::shared_ptr<icalcomponent> parsed(calendar.release(), ComponentFree());
    if (CalendarWriteBatch *batch = CalendarWriteBatch::activeBatch(m_rootPath)) {
        // The batch takes both text and parsed calendar, so reading the event back needs no new
        // parse. The old file of a moved event is left to the batch, to go after its commit.
        if (!batch->write(path, {bytes, parsed}, error))
            return false;
        if (moved)
            batch->removeAfterCommit(event.m_filePath);
    } else {
        // QSaveFile writes beside the target and replaces it on commit, so a failed write leaves
        // the earlier file whole.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            setError(error, calendarStoreError(CalendarStoreWriteFailed,
                                               QStringLiteral("The event couldn't be saved: %1").arg(file.errorString())));
            return false;
        }
        if (moved)
            QFile::remove(event.m_filePath);
    }
    // The event now describes the saved file, including the corrected dates, so the next save
    // starts from this calendar and finds the same path.
    event.m_filePath = path;
    event.m_source = bytes;
    event.m_parsed = parsed;
    event.m_startDate = start;
    event.m_endDate = last;
    return true;
}

bool CalendarStore::removeEvent(const CalendarEvent &event, Error *error)
{
    QString path = event.m_filePath;
    if (path.isEmpty()) {
        const std::optional<CalendarEvent> stored = eventWithUID(event.m_uid);
        // An event that is not stored, including one never given an identifier, counts as removed.
        if (!stored)
            return true;
        path = stored->m_filePath;
    }
    // The batch must let go of the path first, or a save waiting in it could bring the file back.
    // The file itself is deleted at once, not at commit, and one that does not exist yet is no
    // failure.
    if (CalendarWriteBatch *batch = CalendarWriteBatch::activeBatch(m_rootPath))
        batch->discard(path);
    if (QFile::exists(path) && !QFile::remove(path)) {
        setError(error, calendarStoreError(CalendarStoreRemoveFailed, QStringLiteral("The event couldn't be removed.")));
        return false;
    }
    return true;
}

} // namespace mirvo
