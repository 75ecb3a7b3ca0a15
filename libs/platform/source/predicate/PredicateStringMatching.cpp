/*
 * Implements the text operators of predicates: prefix, suffix, containment, wildcard patterns and
 * ICU regular expressions. Both texts pass through foldText before they are compared, so the
 * operators share one notion of case and diacritics; regular expressions fold diacritics alone and
 * leave case to the engine. Wildcard patterns are parsed into items and matched over code points
 * by an iterative matcher. Regular expressions are compiled once and kept in a small per-thread
 * cache, whose engines get their subject text for the length of one match.
 */
#include "predicate/PredicateStringMatching.h"

#include "predicate/PredicateValues.h"

#include <QList>

#include <unicode/uregex.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace mirvo::predicates {

namespace {

// Code points of a text; lone surrogates stay single units.
QList<char32_t> codePoints(const QString &text)
{
    // Joining surrogate pairs lets ? consume one character rather than one UTF-16 unit: D83D DE00
    // becomes the single entry 1F600.
    QList<char32_t> out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out.append(QChar::surrogateToUcs4(c, text[i + 1]));
            ++i;
        } else {
            out.append(c.unicode());
        }
    }
    return out;
}

struct PatternItem
{
    enum class Kind { Literal, AnyOne, AnyRun } kind;
    char32_t c = 0;
};

// The escape test comes first, so "\*" yields a literal star. A backslash at the very end has
// nothing to escape and becomes a literal itself.
QList<PatternItem> likeItems(const QString &pattern)
{
    const QList<char32_t> units = codePoints(pattern);
    QList<PatternItem> items;
    items.reserve(units.size());
    for (qsizetype i = 0; i < units.size(); ++i) {
        const char32_t c = units[i];
        if (c == U'\\' && i + 1 < units.size()) {
            items.append({PatternItem::Kind::Literal, units[++i]});
        } else if (c == U'*') {
            // A run of stars matches what one star does, so "a**b" gives three items, not four.
            if (items.isEmpty() || items.last().kind != PatternItem::Kind::AnyRun)
                items.append({PatternItem::Kind::AnyRun, 0});
        } else if (c == U'?') {
            items.append({PatternItem::Kind::AnyOne, 0});
        } else {
            items.append({PatternItem::Kind::Literal, c});
        }
    }
    return items;
}

// Lets unique_ptr own the C handle, so an engine is closed when its cache entry goes or when a
// compile is only a check.
struct RegexCloser
{
    void operator()(URegularExpression *re) const { uregex_close(re); }
};
using RegexPointer = std::unique_ptr<URegularExpression, RegexCloser>;

constexpr int32_t kRegexStepLimit = 1000; // roughly a second of matching at worst
constexpr qsizetype kRegexCacheSize = 8;

RegexPointer compile(const QString &pattern, uint32_t flags, QString *reason)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    RegexPointer re(uregex_open(reinterpret_cast<const UChar *>(pattern.utf16()), int32_t(pattern.size()), flags,
                                &parseError, &status));
    if (U_FAILURE(status)) {
        if (reason)
            *reason = QStringLiteral("%1 at offset %2").arg(QString::fromLatin1(u_errorName(status))).arg(parseError.offset);
        return nullptr;
    }
    uregex_setTimeLimit(re.get(), kRegexStepLimit, &status);
    return re;
}

// Compiled patterns of this thread, most recently used first; predicates
// evaluate one pattern over many rows.
URegularExpression *cachedRegex(const QString &pattern, uint32_t flags)
{
    struct Entry
    {
        QString pattern;
        uint32_t flags;
        RegexPointer re;
    };
    // An engine carries its current text and match state, so it can't be shared by threads at the
    // same time; thread_local gives each thread its own set without a lock.
    thread_local std::vector<Entry> cache;
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->flags == flags && it->pattern == pattern) {
            if (it != cache.begin())
                std::rotate(cache.begin(), it, it + 1);
            return cache.front().re.get();
        }
    }
    RegexPointer re = compile(pattern, flags, nullptr);
    if (!re)
        return nullptr;
    // The last entry is the least recently used. Dropping it closes its engine, so a pointer
    // returned earlier is good only until a later call on this thread evicts it.
    if (qsizetype(cache.size()) >= kRegexCacheSize)
        cache.pop_back();
    cache.insert(cache.begin(), Entry{pattern, flags, std::move(re)});
    return cache.front().re.get();
}

uint32_t regexFlags(quint32 options)
{
    return (options & kCaseInsensitiveOption) ? UREGEX_CASE_INSENSITIVE : 0;
}

quint32 diacriticsOnly(quint32 options)
{
    return options & kDiacriticInsensitiveOption;
}

} // namespace

bool textBeginsWith(const QString &text, const QString &prefix, quint32 options)
{
    // QString finds an empty needle in every text, so emptiness is tested separately, and after
    // folding, because that is the form compared.
    const QString needle = foldText(prefix, options);
    return !needle.isEmpty() && foldText(text, options).startsWith(needle);
}

bool textEndsWith(const QString &text, const QString &suffix, quint32 options)
{
    const QString needle = foldText(suffix, options);
    return !needle.isEmpty() && foldText(text, options).endsWith(needle);
}

bool textContains(const QString &text, const QString &needle, quint32 options)
{
    const QString folded = foldText(needle, options);
    return !folded.isEmpty() && foldText(text, options).contains(folded);
}

bool likeMatches(const QString &text, const QString &pattern, quint32 options)
{
    const QList<char32_t> s = codePoints(foldText(text, options));
    const QList<PatternItem> p = likeItems(foldText(pattern, options));
    // Greedy matching with one backtrack point: the last * seen.
    qsizetype si = 0, pi = 0, starP = -1, starS = 0;
    while (si < s.size()) {
        if (pi < p.size() && p[pi].kind == PatternItem::Kind::AnyRun) {
            starP = pi++;
            starS = si;
        } else if (pi < p.size()
                   && (p[pi].kind == PatternItem::Kind::AnyOne || p[pi].c == s[si])) {
            ++pi;
            ++si;
        } else if (starP >= 0) {
            // Lets the last star swallow one more character and retries after it. For "abcbc"
            // against "a*bc", the first "bc" leaves text over, so the star grows until the second
            // "bc" ends the text.
            pi = starP + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    // The text is used up, so only stars, which can match nothing, may remain in the pattern.
    while (pi < p.size() && p[pi].kind == PatternItem::Kind::AnyRun)
        ++pi;
    return pi == p.size();
}

std::optional<bool> regexMatches(const QString &text, const QString &pattern, quint32 options)
{
    const QString subject = foldText(text, diacriticsOnly(options));
    // Case goes in as an engine flag because folding the pattern's case could change its meaning,
    // such as \W into \w.
    URegularExpression *re = cachedRegex(foldText(pattern, diacriticsOnly(options)), regexFlags(options));
    if (!re)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    uregex_setText(re, reinterpret_cast<const UChar *>(subject.utf16()), int32_t(subject.size()), &status);
    const UBool matched = uregex_matches(re, 0, &status);
    // Leave no pointer to the local text behind in the cached engine.
    UErrorCode resetStatus = U_ZERO_ERROR;
    // The engine keeps the pointer instead of copying the text, so the replacement must be static.
    // The separate status matters too: ICU calls do nothing when handed a status that already
    // failed, and the match's own result is still needed below.
    static const UChar empty[1] = {0};
    uregex_setText(re, empty, 0, &resetStatus);
    if (U_FAILURE(status))
        return std::nullopt;
    return matched != 0;
}

bool isValidRegex(const QString &pattern, quint32 options, QString *reason)
{
    // Compiles with the same folding and flags as regexMatches, so both agree on what is valid,
    // but bypasses the cache and frees the engine at once.
    return compile(foldText(pattern, diacriticsOnly(options)), regexFlags(options), reason) != nullptr;
}

} // namespace mirvo::predicates
