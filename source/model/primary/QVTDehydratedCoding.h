/*
 * Helpers that move optional values in and out of keyed archives. On writing, objectValue() turns
 * an absent value into an invalid QVariant; on reading, the decode functions turn an invalid one
 * back into an absent value, so absence survives the round trip. A mismatch of kind is reported
 * through failWrongType(), and the reader then still returns its absent value.
 */
#pragma once

// Typed reads of the transport form's object keys. Pasteboard data comes
// from outside: a key that holds a value of another kind stops the
// unarchiver with a damaged-archive error rather than being coerced.

#include "archive/KeyedArchiveError.h"
#include "archive/KeyedArchiver.h"
#include "archive/KeyedUnarchiver.h"
#include "decimal/Decimal.h"

#include <QDateTime>
#include <QVariant>

#include <optional>

namespace qvt_dehydrated {

inline void failWrongType(mirvo::KeyedUnarchiver &unarchiver, const QString &key)
{
    unarchiver.failWithError(mirvo::keyedArchiveError(
        mirvo::KeyedArchiveReadCorrupt,
        QStringLiteral("The archive is damaged: a value of the wrong kind under \"%1\" in an object of class %2.")
            .arg(key, unarchiver.className())));
}

// A null string means absent, wrong kind or already failed; only hasFailed() on the unarchiver
// tells these apart.
inline QString decodeString(mirvo::KeyedUnarchiver &unarchiver, const QString &key)
{
    const QVariant value = unarchiver.decodeObject(key);
    // Checking hasFailed() here keeps an earlier failure from being followed by a second report
    // for this key.
    if (!value.isValid() || unarchiver.hasFailed())
        return QString();
    if (value.metaType().id() != QMetaType::QString) {
        failWrongType(unarchiver, key);
        return QString();
    }
    return value.toString();
}

// Accepts a Decimal or a 64-bit integer, so a stored 12 reads as the decimal 12; text such as "12"
// is refused.
inline std::optional<mirvo::Decimal> decodeDecimal(mirvo::KeyedUnarchiver &unarchiver, const QString &key)
{
    const QVariant value = unarchiver.decodeObject(key);
    if (!value.isValid() || unarchiver.hasFailed())
        return std::nullopt;
    if (value.metaType() == QMetaType::fromType<mirvo::Decimal>())
        return value.value<mirvo::Decimal>();
    // Other writers may store a whole amount as a plain integer.
    if (value.metaType().id() == QMetaType::LongLong)
        return mirvo::Decimal(std::int64_t(value.toLongLong()));
    failWrongType(unarchiver, key);
    return std::nullopt;
}

// Three outcomes: true, false or not stored. Integers count as well, 0 as false and 1 or -3 as
// true.
inline std::optional<bool> decodeBoolNumber(mirvo::KeyedUnarchiver &unarchiver, const QString &key)
{
    const QVariant value = unarchiver.decodeObject(key);
    if (!value.isValid() || unarchiver.hasFailed())
        return std::nullopt;
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool();
    if (value.metaType().id() == QMetaType::LongLong)
        return value.toLongLong() != 0;
    failWrongType(unarchiver, key);
    return std::nullopt;
}

inline QDateTime decodeDate(mirvo::KeyedUnarchiver &unarchiver, const QString &key)
{
    const QVariant value = unarchiver.decodeObject(key);
    if (!value.isValid() || unarchiver.hasFailed())
        return QDateTime();
    if (value.metaType().id() != QMetaType::QDateTime) {
        failWrongType(unarchiver, key);
        return QDateTime();
    }
    return value.toDateTime();
}

// Tests isNull(), not isEmpty(): "" is written as a real empty string, while QString() counts as
// absent.
inline QVariant objectValue(const QString &value)
{
    return value.isNull() ? QVariant() : QVariant(value);
}

inline QVariant objectValue(const std::optional<mirvo::Decimal> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

// A stored false remains a valid QVariant, distinct from no value.
inline QVariant objectValue(const std::optional<bool> &value)
{
    return value ? QVariant(*value) : QVariant();
}

inline QVariant objectValue(const QDateTime &value)
{
    return value.isValid() ? QVariant(value) : QVariant();
}

} // namespace qvt_dehydrated
