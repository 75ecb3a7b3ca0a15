#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>

// The lexical rules the parser and the printer share, so that every printed
// text parses back to the same tree.
namespace mirvo::predicates {

// Seconds between the Unix epoch and the reference date of CAST(…, "NSDate")
// (2001-01-01 00:00:00 UTC).
inline constexpr qint64 kReferenceDateOffsetMSecs = 978307200000LL;

// Words with a meaning of their own, in any letter case; a key of that name is
// written with "#" before it.
bool isReservedWord(QStringView word);

bool isIdentifierStart(QChar c);
bool isIdentifierPart(QChar c);
// A key path component: an identifier, or "@" and an identifier.
bool isValidKey(QStringView key);

// "text" with \", \\ and control characters escaped.
QString quotedString(const QString &text);

// A key path for the format text: components joined by ".", reserved words
// escaped with "#".
QString formattedKeyPath(const QStringList &keys);

// A constant value as format text (see Predicate for the forms).
QString formattedConstant(const QVariant &value);

} // namespace mirvo::predicates
