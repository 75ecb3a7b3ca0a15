#include "transformers/DateColorTransformer.h"

#include "transformers/QVTTransformerValues.h"

#include <QDateTime>

QVariant DateColorTransformer::transformedValue(const QVariant &value) const
{
    const QDateTime date = value.typeId() == QMetaType::QDateTime ? value.toDateTime() : QDateTime();
    if (date.isValid() && date > QDateTime::currentDateTimeUtc())
        return QVTTransformerValues::orangeColor();
    return QVTTransformerValues::blackColor();
}
