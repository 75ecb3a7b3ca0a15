#pragma once

#include "decimal/Decimal.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>

#include <optional>

// How predicates see values: which values are numbers, texts, dates,
// collections; when two of them are equal and how they order. Evaluation in
// memory and the SQL functions share these rules, so both agree.
namespace mirvo::predicates {

enum class ValueKind {
    Nil,    // null or invalid QVariant, invalid QDateTime
    Number, // bool, every integer type, float, double, Decimal
    String, // QString
    Date,   // QDateTime
    Data,   // QByteArray
    Url,    // QUrl
    List,   // QVariantList, QStringList
    Set,    // VariantSet
    Map,    // QVariantMap, QVariantHash
    Object, // ObjectReference
    Other,
};

ValueKind valueKind(const QVariant &value);
inline bool isCollection(ValueKind kind) { return kind == ValueKind::List || kind == ValueKind::Set; }

// The elements of a list or a set; a map's values; nothing for other values.
QVariantList collectionElements(const QVariant &value);

// The number as an exact Decimal: integers and Decimals always, doubles when
// they are finite and within the Decimal range (by their shortest text).
std::optional<Decimal> exactDecimal(const QVariant &number);

// The text a number gives as its "stringValue": "42", "12.5", "1e+20"; YES is "1".
QString numberText(const QVariant &number);

// Comparison option bits that change how texts compare.
inline constexpr quint32 kCaseInsensitiveOption = 0x1;
inline constexpr quint32 kDiacriticInsensitiveOption = 0x2;

// The text as the options see it; the identity without case or diacritic bits.
QString foldText(const QString &text, quint32 options);

// -1, 0, 1 by Unicode code points (the order SQLite's BINARY collation gives
// UTF-8 text), not by UTF-16 units.
int compareCodePoints(QStringView a, QStringView b);

// Equality: nil equals only nil; numbers of any type compare by value
// (integers and Decimals exactly, as Decimals); texts after folding by the
// options; dates by instant; lists element by element; sets and maps by
// content; objects by ObjectReference; values of different kinds never.
bool valuesEqual(const QVariant &a, const QVariant &b, quint32 options = 0);

// The order of two numbers, two texts (by code points after folding) or two
// dates; nullopt for anything else, nil included (such comparisons are false).
std::optional<int> compareValues(const QVariant &a, const QVariant &b, quint32 options = 0);

// valueForKeyPath over a path already split at its dots.
QVariant valueForKeys(const QVariant &value, const QStringList &keys);

} // namespace mirvo::predicates
