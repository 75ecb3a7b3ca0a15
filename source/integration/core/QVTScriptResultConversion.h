#pragma once

#include <QString>
#include <QVariant>

// How the get and set commands hand back their result: in the type a
// script asked for (its as clause, a four-character code; empty for none),
// in values the bus can carry.
namespace QVTScriptResultConversion {

// The result in the requested type:
//   "long"           an integer, truncated toward zero: int32 when it
//                    fits, else int64
//   "doub", "nmbr"   a double
//   "sing"           a double holding the nearest float
//   "TEXT", "STXT"   text: the value's string value, else its description
//   "data"           bytes (text as UTF-8)
//   "list"           a list (a single value becomes a list of one)
//   "reco"           a record (only records)
// Numbers, booleans (1 and 0) and numeric text convert to the numeric
// types. A value that cannot take the type, and any other code, come back
// unchanged; so does every value without an as clause.
QVariant convertedResult(const QVariant &result, const QString &requestedType);

// A value as the bus carries it unchanged: decimals as their decimal text,
// dates as ISO 8601 text, a missing value as empty text, lists and records
// element by element.
QVariant busValue(const QVariant &value);

// The bus signature of a value busValue or convertedResult made ("i",
// "x", "d", "s", "b", "ay", "av", "a{sv}"...).
QString busSignature(const QVariant &value);

// The text a value has when asked for as text.
QString stringValueOrDescription(const QVariant &value);

} // namespace QVTScriptResultConversion
