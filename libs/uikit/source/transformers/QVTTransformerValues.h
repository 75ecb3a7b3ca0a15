#pragma once

#include "decimal/Decimal.h"

#include <QColor>
#include <QVariant>

// How the transformers read the values bindings hand them, and the named
// colours they answer.
namespace QVTTransformerValues {

// True for a Decimal or a plain number (integers, floating point, booleans).
bool isNumber(const QVariant &value);
// Whether the value equals decimal zero; nil is not zero.
bool isDecimalZero(const QVariant &value);
// The value as a double (nil and non-numbers read as 0).
double doubleValue(const QVariant &value);
// The value as a decimal: a Decimal as it is, a plain number through its
// text form; nil and text without a number give not-a-number.
mirvo::Decimal decimalValue(const QVariant &value);
// The value of one key of a bound object (a dictionary or an object
// reference); nil when it has none.
QVariant valueOfKey(const QVariant &object, const QString &key);

QColor blackColor();
QColor grayColor();
QColor redColor();
QColor greenColor();
QColor orangeColor();

} // namespace QVTTransformerValues
