/*
 * Reads the mini graph's stored choices and turns a time frame into dates. The getters go back to
 * the user defaults on every call, so a changed setting shows at the next read. An unknown time
 * frame falls back to the current month in the stored value, the title and the period alike.
 */
#include "QVTMiniGraphOptions.h"

#include "base/QVTFCalendarInterval.h"
#include "defaults/UserDefaults.h"
#include "primary/QVTAccountModelErrors.h"

#include <algorithm>

namespace QVTMiniGraphOptions {

namespace {

mirvo::UserDefaults &defaults() { return mirvo::UserDefaults::standardUserDefaults(); }

} // namespace

QList<int> timeFrames()
{
    // timeFrame checks stored numbers against this same list, so a frame left out here would read
    // as This Month.
    return {ThisMonth, LastMonth, LastThreeMonths, ThisYear, LastTwelveMonths};
}

QString titleForTimeFrame(int timeFrame)
{
    switch (timeFrame) {
    case LastMonth:
        return qvtLocalizedString(QStringLiteral("Last Month"));
    case LastThreeMonths:
        return qvtLocalizedString(QStringLiteral("Last 3 Months"));
    case ThisYear:
        return qvtLocalizedString(QStringLiteral("This Year"));
    case LastTwelveMonths:
        return qvtLocalizedString(QStringLiteral("Last 12 Months"));
    default:
        return qvtLocalizedString(QStringLiteral("This Month"));
    }
}

QList<int> sliceCounts()
{
    return {3, 4, 5, 6, 8, 10};
}

int timeFrame()
{
    const int stored = int(defaults().integerForKey(QString::fromLatin1(kTimeFrameKey)));
    return timeFrames().contains(stored) ? stored : ThisMonth;
}

// Accepts 2 to 12, a wider range than sliceCounts offers, so a stored 7 is kept while 50 becomes
// 12.
int numberOfSlices()
{
    const QString key = QString::fromLatin1(kNumberOfSlicesKey);
    if (!defaults().objectForKey(key).isValid())
        return kDefaultNumberOfSlices;
    // One slice would be a disc saying nothing; more than a small pane holds are unreadable.
    return int(std::clamp<qint64>(defaults().integerForKey(key), 2, 12));
}

bool usesImages()
{
    const QString key = QString::fromLatin1(kUsesImagesKey);
    // The presence check comes first so that an unset choice means on and only a stored false
    // turns pictures off.
    return !defaults().objectForKey(key).isValid() || defaults().boolForKey(key);
}

Period periodForTimeFrame(int timeFrame, const QDateTime &today, const mirvo::Calendar &calendar)
{
    const QDateTime month = dateByRoundingDownDate(calendar, today, QVTFCalendarIntervalMonth);
    const QDateTime nextMonth = dateByAddingInterval(calendar, QVTFCalendarIntervalMonth, 1, month);
    switch (timeFrame) {
    case LastMonth:
        return {dateByAddingInterval(calendar, QVTFCalendarIntervalMonth, -1, month), month};
    case LastThreeMonths:
        // The current month is one of the three: on 15 March 2024 this runs from 1 January to 1
        // April, and the twelve-month case from 1 April 2023 to the same end.
        return {dateByAddingInterval(calendar, QVTFCalendarIntervalMonth, -2, month), nextMonth};
    case ThisYear: {
        const QDateTime year = dateByRoundingDownDate(calendar, today, QVTFCalendarIntervalYear);
        return {year, dateByAddingInterval(calendar, QVTFCalendarIntervalYear, 1, year)};
    }
    case LastTwelveMonths:
        return {dateByAddingInterval(calendar, QVTFCalendarIntervalMonth, -11, month), nextMonth};
    default:
        return {month, nextMonth};
    }
}

} // namespace QVTMiniGraphOptions
