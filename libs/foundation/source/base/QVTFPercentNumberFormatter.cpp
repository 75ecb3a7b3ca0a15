/*
 * Reads percent amounts by handing the text to the base formatter, with a second attempt for input
 * typed without the sign.
 */
#include "base/QVTFPercentNumberFormatter.h"

#include <algorithm>

QVTFPercentNumberFormatter::QVTFPercentNumberFormatter()
{
    setNumberStyle(Style::Percent);
}

bool QVTFPercentNumberFormatter::getObjectValue(std::optional<mirvo::Decimal> *value, const QString &text,
                                                mirvo::TextRange *range, mirvo::Error * /*error*/) const
{
    mirvo::Error firstError;
    if (NumberFormatter::getObjectValue(value, text, range, &firstError))
        return true;

    // Clamping keeps the range inside the text: location 3 and length 10 on five characters become
    // 3 and 2.
    mirvo::TextRange working{0, text.size()};
    if (range) {
        working.location = std::clamp<qsizetype>(range->location, 0, text.size());
        working.length = std::clamp<qsizetype>(range->length, 0, text.size() - working.location);
    }
    if (text.contains(QLatin1Char('%')))
        return false;
    const QString withPercent = text + QLatin1Char('%');
    // For a range reaching the end of the text, the extra unit takes in the appended sign.
    working.length += 1;
    mirvo::Error secondError;
    return NumberFormatter::getObjectValue(value, withPercent, &working, &secondError);
}
