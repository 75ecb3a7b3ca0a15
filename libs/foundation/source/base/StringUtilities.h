#pragma once

// Older text conversions used by the imports: entity decoding, the private
// escapes that keep apostrophes and ampersands away from a later parse, and
// clean-ups for text sent to web pages.

#include <QString>
#include <QStringList>
#include <QStringView>

// With `atLeastOne`, true when any of the strings occurs in the receiver;
// otherwise only when all do. Case-sensitive; an empty list gives true.
bool stringContainsStrings(QStringView receiver, const QStringList &strings, bool atLeastOne);
// The receiver split at every occurrence of `search` and joined with `replacement`.
QString replaceAll(QStringView receiver, const QString &search, const QString &replacement);
// "&amp;", "&gt;", "&lt;", "&quot;", "&apos;" decoded, one after the other in
// that order (so "&amp;lt;" becomes "<").
QString convertEntities(QStringView receiver);
// Every "'" becomes "-!1-", then every "&amp;" becomes "-!!-".
QString convertCustomEscapes(QStringView receiver);
// Every "-!1-" becomes "'", then every "-!!-" becomes "&".
QString convertCustomEntities(QStringView receiver);
// The last UTF-16 unit as a string; a null QString for an empty receiver.
QString lastCharacter(QStringView receiver);
// Every UTF-16 unit above 127 as "&<decimal>;" (each half of a pair on its own).
QString convertHighCharsToEntities(QStringView receiver);
// Backslash, "&", double quote, "/" and ";" removed; line feed, carriage
// return, bullet (U+2022) and tab replaced by a space.
QString removeOddCharactersForWeb(QStringView receiver);
