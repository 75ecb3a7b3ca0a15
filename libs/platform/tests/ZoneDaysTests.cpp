// Local days of time zones, converted through the remembered offset spans,
// against Qt's own conversions.
#include "calendar/ZoneDays.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <vector>

using namespace mirvo;

namespace {

// Zones with daylight saving at 2:00, at midnight (Sao Paulo's midnights
// that never were), half-hour and 45-minute offsets, a day skipped (Apia,
// December 2011) and none at all.
std::vector<QTimeZone> zones()
{
    std::vector<QTimeZone> found;
    for (const char *id : {"America/New_York", "Europe/Berlin", "America/Sao_Paulo", "Australia/Lord_Howe", "Asia/Kathmandu",
                           "Pacific/Apia", "America/Havana", "UTC"}) {
        const QTimeZone zone(id);
        EXPECT_TRUE(zone.isValid()) << id;
        if (zone.isValid())
            found.push_back(zone);
    }
    found.push_back(QTimeZone(-3 * 3600 - 1800));
    return found;
}

void expectDayAsQtHasIt(const QTimeZone &zone, QDate day)
{
    const QDateTime start = day.startOfDay(zone);
    const std::optional<qint64> ours = ZoneDays::startOfDay(zone, day);
    ASSERT_EQ(ours.has_value(), start.isValid()) << zone.id().constData() << " " << qPrintable(day.toString(Qt::ISODate));
    if (!ours)
        return;
    EXPECT_EQ(*ours, start.toMSecsSinceEpoch()) << zone.id().constData() << " " << qPrintable(day.toString(Qt::ISODate));
    for (const qint64 instant : {*ours - 1, *ours, *ours + 13 * 3'600'000}) {
        const QDate expected = QDateTime::fromMSecsSinceEpoch(instant, QTimeZone::utc()).toTimeZone(zone).date();
        EXPECT_EQ(ZoneDays::date(zone, instant), expected) << zone.id().constData() << " " << instant;
    }
}

TEST(ZoneDays, EveryDayOfFortyYearsIsQtsDayInEachZone)
{
    const QDate first(1990, 1, 1), last(2030, 12, 31);
    // Zone by zone, so the remembered span serves the days that follow.
    for (const QTimeZone &zone : zones())
        for (QDate day = first; day <= last; day = day.addDays(1))
            expectDayAsQtHasIt(zone, day);
}

TEST(ZoneDays, ZonesAskedInTurnDoNotAnswerForEachOther)
{
    const std::vector<QTimeZone> all = zones();
    for (QDate day(2011, 1, 1); day <= QDate(2012, 12, 31); day = day.addDays(3))
        for (const QTimeZone &zone : all)
            expectDayAsQtHasIt(zone, day);
}

TEST(ZoneDays, InstantsFarFromEpochAndInvalidDays)
{
    const QTimeZone berlin("Europe/Berlin");
    for (const QDate day : {QDate(1850, 6, 1), QDate(1901, 12, 13), QDate(2200, 3, 30), QDate(-40, 1, 1), QDate(250000, 1, 1)})
        expectDayAsQtHasIt(berlin, day);
    EXPECT_EQ(ZoneDays::startOfDay(berlin, QDate()), std::nullopt);
}

} // namespace
