#pragma once

// Text helpers of the foundation library: unique ids, integer texts,
// case-insensitive containment, percent escapes, decoding bytes, nil-aware
// equality and character-set stripping and runs.

#include "locale/CharacterSet.h"
#include "locale/TextEncoding.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// A new unique id: a time-ordered UUID (version 7: the time of its making,
// then random bits) as 36 characters, upper-case hexadecimal
// digits in groups 8-4-4-4-12 joined by "-". The form of every stored
// object's uniqueID.
QString qvtfGenerateUniqueId();
QString qvtfGenerateUUIDString();
// The same, stamped with a time the caller read already (UTC milliseconds):
// one clock reading serves the several objects made at one time.
QString qvtfGenerateUniqueIdAt(qint64 milliseconds);
// For fuzzing and tests that must repeat themselves, called before the
// first id is made: from then on the ids of every thread come from a fixed
// seed, and qvtfGenerateUniqueId reads no clock (as if it were 1970). Ids of
// one process still rise and differ; those of two processes repeat each
// other, so documents never use this.
void qvtfMakeUniqueIdsRepeatable();

// The decimal text of the whole value.
QString qvtfStringWithInteger(std::int64_t value);
QString qvtfStringWithUnsignedInteger(std::uint64_t value);
QString qvtfStringWithLongLong(long long value);

// True when `text` occurs in `receiver`, letter case ignored. An empty
// `text` never occurs.
bool qvtfContainsString(QStringView receiver, QStringView text);

// URL percent escaping: every character but the letters and digits of ASCII
// and !#$&'()*+,-./:;=?@_~ becomes "%XX" per byte of its text in `encoding`.
// Then each unit of `extraCharacters`, in order, is replaced wherever it
// stands at that moment by "%" and its upper-case hexadecimal code ("&" gives
// "%26"). nullopt when the text cannot be written in the encoding.
std::optional<QString> qvtfStringByAddingPercentEscapesUsingEncoding(QStringView receiver,
                                                                     const mirvo::TextEncoding &encoding,
                                                                     QStringView extraCharacters);

// The bytes decoded in `encoding`; nullopt when they are not valid text in it.
std::optional<QString> qvtfStringWithData(const QByteArray &data, const mirvo::TextEncoding &encoding);

// Equality where either side may be nil (a null QString): both nil is
// true, one nil is false (nil is not the empty string), else the texts are
// compared unit by unit.
bool qvtfString(const QString &string, const QString &equalToString);

// A copy without any character of the set.
QString qvtfStringByStrippingCharatersInSet(QStringView receiver, const mirvo::CharacterSet &set);

// The whole run of set characters around the first one that a search with
// `options` finds in `range`: forwards, from that character up to the next
// character outside the set; backwards, from just after the previous
// character outside the set up to the end of the found character. A run
// that reaches the range's edge in the search direction gives notFound(),
// as does a range without set characters.
mirvo::TextRange qvtfFullRangeOfCharactersFromSet(QStringView receiver, const mirvo::CharacterSet &set,
                                                  mirvo::SearchOptions options, mirvo::TextRange range);
