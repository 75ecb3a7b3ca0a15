#pragma once

#include "calendar/Calendar.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The mini graph's choices: the period its spending pie covers, how many
// slices the pie shows ("Other" included) and whether slices carry their
// category's picture. The preferences window writes them to the user
// defaults and announces each change; an open mini graph follows at once.
namespace QVTMiniGraphOptions {

inline constexpr auto kTimeFrameKey = "graphTimeFrameFilterOption";
inline constexpr auto kNumberOfSlicesKey = "numberOfSlicesInMiniGraph";
inline constexpr auto kUsesImagesKey = "graphsUseImages";

inline constexpr auto kTimeFrameDidChangeNotification = "miniGraphTimeFilterOptionChanged";
inline constexpr auto kUsesImagesDidChangeNotification = "graphUsesImagesChanged";
inline constexpr auto kNumberOfSlicesDidChangeNotification = "numberOfSlicesInMiniGraphChanged";

enum TimeFrame : int { ThisMonth = 0, LastMonth = 1, LastThreeMonths = 2, ThisYear = 3, LastTwelveMonths = 4 };

// The time frames in menu order, and each one's localised title.
QList<int> timeFrames();
QString titleForTimeFrame(int timeFrame);
// The slice counts the preferences offer.
QList<int> sliceCounts();
inline constexpr int kDefaultNumberOfSlices = 6;

// The stored choices; absent or unknown values read as This Month, six
// slices and pictures on.
int timeFrame();
int numberOfSlices();
bool usesImages();

// The period of a time frame on `today`: start inclusive, end exclusive,
// whole months (or the whole year) in the calendar, the current one included
// except for Last Month.
struct Period
{
    QDateTime start;
    QDateTime end;
};
Period periodForTimeFrame(int timeFrame, const QDateTime &today, const mirvo::Calendar &calendar);

} // namespace QVTMiniGraphOptions
