#pragma once

#include <QString>
#include <QStringList>

class QVTScheduleMatchTemplate;

// One box of the schedule editor: a scratch-pad schedule with the calendar
// choices made for it. The schedule belongs to the scratch pad.
struct QVTScheduleWrapper
{
    QVTScheduleMatchTemplate *schedule = nullptr;
    // Whether the schedule keeps an all-day event in the calendar store.
    bool addToiCal = false;
    // The calendars offered, in the store's order.
    QStringList calendars;
    // Where a new event goes, and where an existing one is moved to.
    QString selectedCalendar;
};
