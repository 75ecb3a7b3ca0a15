/*
 * Compares a date with the present moment; null, invalid dates and values of other types come out
 * black.
 */
#include "transformers/DateColorTransformer.h"

#include "transformers/QVTTransformerValues.h"

#include <QDateTime>

QVariant DateColorTransformer::transformedValue(const QVariant &value) const
{
    // A day without a time of day begins at local midnight.
    const QDateTime date = value.typeId() == QMetaType::QDateTime ? value.toDateTime()
        : value.typeId() == QMetaType::QDate                       ? value.toDate().startOfDay()
                                                                   : QDateTime();
    // QDateTime compares moments, so a local time can be set against UTC. A plain date of today
    // began at midnight and is black, while tomorrow's is orange.
    if (date.isValid() && date > QDateTime::currentDateTimeUtc())
        return QVTTransformerValues::orangeColor();
    return QVTTransformerValues::blackColor();
}
