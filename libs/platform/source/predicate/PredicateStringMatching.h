#pragma once

#include <QString>

#include <optional>

// The text operators of predicates. Evaluation in memory and the SQL
// functions of PredicateSqlTranslator both call these, so they agree.
namespace mirvo::predicates {

// BEGINSWITH, ENDSWITH, CONTAINS over texts folded by the options; the empty
// needle (after folding) is never found.
bool textBeginsWith(const QString &text, const QString &prefix, quint32 options);
bool textEndsWith(const QString &text, const QString &suffix, quint32 options);
bool textContains(const QString &text, const QString &needle, quint32 options);

// LIKE: the whole text against a pattern where * matches any run, ? one
// character (a code point) and a backslash makes the next character literal.
// Both are folded by the options first. Time O(text × pattern), no recursion.
bool likeMatches(const QString &text, const QString &pattern, quint32 options);

// MATCHES: the whole text against an ICU regular expression; [c] matches
// case-insensitively, [d] folds diacritics out of both. A pattern that does
// not compile, or a match that runs past the engine's step limit, gives
// nullopt (evaluation counts it as no match).
std::optional<bool> regexMatches(const QString &text, const QString &pattern, quint32 options);

// Whether the pattern compiles; the reason when not.
bool isValidRegex(const QString &pattern, quint32 options, QString *reason);

} // namespace mirvo::predicates
