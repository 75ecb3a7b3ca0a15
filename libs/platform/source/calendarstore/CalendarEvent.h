#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QUrl>

#include <memory>

// The parsed calendar of libical, kept opaque here.
struct icalcomponent_impl;

namespace mirvo {

// An event of the calendar store, as a value: change it, then hand it to
// the store to save. Events are whole days here (all-day), from
// `startDate` to `endDate`, both included.
class CalendarEvent
{
public:
    // None until the store saves the event for the first time.
    const QString &uid() const { return m_uid; }
    // The title of the calendar (its folder) the event is in.
    const QString &calendarTitle() const { return m_calendarTitle; }
    void setCalendarTitle(const QString &title) { m_calendarTitle = title; }

    QDate startDate() const { return m_startDate; }
    void setStartDate(QDate date) { m_startDate = date; }
    QDate endDate() const { return m_endDate; }
    void setEndDate(QDate date) { m_endDate = date; }
    bool isAllDay() const { return m_allDay; }
    void setIsAllDay(bool allDay) { m_allDay = allDay; }

    const QString &title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    const QString &notes() const { return m_notes; }
    void setNotes(const QString &notes) { m_notes = notes; }
    const QUrl &url() const { return m_url; }
    void setUrl(const QUrl &url) { m_url = url; }

private:
    friend class CalendarStore;

    QString m_uid;
    QString m_calendarTitle;
    QDate m_startDate;
    QDate m_endDate;
    bool m_allDay = true;
    QString m_title;
    QString m_notes;
    QUrl m_url;
    // Where the event was read from, and the text read, so that a save
    // rewrites that file and keeps what calendar programs added to it.
    QString m_filePath;
    QByteArray m_source;
    // `m_source` parsed, shared by copies and never changed: a save works
    // on a copy of it instead of parsing the text again. Reading it moves
    // libical's property cursor, so copies stay on one thread.
    std::shared_ptr<icalcomponent_impl> m_parsed;
};

} // namespace mirvo
