/*
 * Reads loosely typed values as numbers and supplies fixed colours. isNumber() decides which types
 * count; doubleValue() and decimalValue() rely on it, and isDecimalZero() builds on
 * decimalValue().
 */
#include "transformers/QVTTransformerValues.h"

#include "predicate/KeyValueCoding.h"

#include <QString>

namespace QVTTransformerValues {

bool isNumber(const QVariant &value)
{
    // Decimal is a custom type whose id is known only at run time, so it cannot be a case label
    // below.
    if (value.metaType() == QMetaType::fromType<mirvo::Decimal>())
        return true;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    // Text is not a number here, even when it holds digits: "12" reads as 0.0 in doubleValue() and
    // as not-a-number in decimalValue().
    default:
        return false;
    }
}

bool isDecimalZero(const QVariant &value)
{
    // A typed null would otherwise read as its type's default, so a null int would pass for zero.
    if (!value.isValid() || value.isNull())
        return false;
    return decimalValue(value).isZero();
}

double doubleValue(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<mirvo::Decimal>())
        return value.value<mirvo::Decimal>().toDouble();
    if (isNumber(value))
        return value.toDouble();
    return 0.0;
}

mirvo::Decimal decimalValue(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<mirvo::Decimal>())
        return value.value<mirvo::Decimal>();
    // Booleans need their own step because their text form is "true" or "false", not digits.
    if (value.typeId() == QMetaType::Bool)
        return mirvo::Decimal(value.toBool() ? 1 : 0);
    // Going through text keeps a double 0.1 as decimal 0.1 instead of its longer binary expansion.
    if (isNumber(value))
        return mirvo::Decimal::fromString(value.toString());
    return mirvo::Decimal::notANumber();
}

QVariant valueOfKey(const QVariant &object, const QString &key)
{
    return mirvo::valueForKeyPath(object, key);
}

QColor blackColor()
{
    return QColor::fromRgbF(0.0f, 0.0f, 0.0f, 1.0f);
}

QColor grayColor()
{
    return QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1.0f);
}

QColor redColor()
{
    return QColor::fromRgbF(1.0f, 0.0f, 0.0f, 1.0f);
}

QColor greenColor()
{
    return QColor::fromRgbF(0.0f, 1.0f, 0.0f, 1.0f);
}

QColor orangeColor()
{
    return QColor::fromRgbF(1.0f, 0.5f, 0.0f, 1.0f);
}

} // namespace QVTTransformerValues
