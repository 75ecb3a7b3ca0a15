/*
 * Builds immutable sets of code points on ICU and searches UTF-16 text for their members.
 * Factories and set operations fill an editable ICU set, freeze it and pass it to the private
 * constructor, which derives the ASCII bit table from it, so table and set agree for the object's
 * life. A search walks the text one code point at a time, in either direction, and puts each to
 * contains(), which answers ASCII from the table and the rest from ICU.
 */
#include "locale/CharacterSet.h"

#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/utf16.h>

#include <algorithm>

namespace mirvo {

namespace {

// Freezing bars later edits and lets several threads read the set at once, which copies holding
// the same pointer rely on.
std::shared_ptr<const icu::UnicodeSet> frozen(icu::UnicodeSet set)
{
    auto shared = std::make_shared<icu::UnicodeSet>(std::move(set));
    shared->freeze();
    return shared;
}

// The mask has one bit per general category, so several categories are joined with | in a single
// call.
icu::UnicodeSet categorySet(int32_t mask)
{
    icu::UnicodeSet set;
    UErrorCode status = U_ZERO_ERROR;
    set.applyIntPropertyValue(UCHAR_GENERAL_CATEGORY_MASK, mask, status);
    return set;
}

// A copy of a frozen set is frozen too; edits need a thawed one.
icu::UnicodeSet thawed(const icu::UnicodeSet &set)
{
    icu::UnicodeSet copy;
    copy.addAll(set);
    return copy;
}

// The predefined sets never change: build each once, share it everywhere.
template<typename Build>
const CharacterSet &cached(Build build)
{
    // Every lambda has its own type, so each caller gets its own instantiation and its own static.
    // Two builders of one type, such as plain function pointers, would share whichever set was
    // built first.
    static const CharacterSet set = build();
    return set;
}

} // namespace

CharacterSet::CharacterSet() : CharacterSet(frozen(icu::UnicodeSet())) {}

CharacterSet::CharacterSet(std::shared_ptr<const icu::UnicodeSet> set) : m_set(std::move(set))
{
    for (UChar32 c = 0; c < 128; ++c) {
        // The upper bits of c pick the word and the low six the bit: 'A' is 65, so word 1, bit 1.
        // contains() must split the code point the same way.
        if (m_set->contains(c))
            m_ascii[std::size_t(c >> 6)] |= quint64(1) << (c & 63);
    }
}

CharacterSet CharacterSet::fromCharacters(QStringView characters)
{
    icu::UnicodeSet set;
    for (qsizetype i = 0; i < characters.size();) {
        const char16_t unit = characters[i].unicode();
        // A valid pair becomes one code point: D83D DE00 adds U+1F600, not its two halves. An
        // unpaired surrogate is added under its own value.
        if (QChar::isHighSurrogate(unit) && i + 1 < characters.size()
            && QChar::isLowSurrogate(characters[i + 1].unicode())) {
            set.add(UChar32(QChar::surrogateToUcs4(unit, characters[i + 1].unicode())));
            i += 2;
        } else {
            set.add(UChar32(unit));
            ++i;
        }
    }
    return CharacterSet(frozen(std::move(set)));
}

CharacterSet CharacterSet::fromRange(char32_t first, char32_t last)
{
    icu::UnicodeSet set;
    // A reversed range, or one starting past U+10FFFF, gives the empty set; a range that only ends
    // past it is cut there.
    if (first <= last && first <= 0x10FFFF)
        set.add(UChar32(first), UChar32(std::min<char32_t>(last, 0x10FFFF)));
    return CharacterSet(frozen(std::move(set)));
}

CharacterSet CharacterSet::whitespaces()
{
    return cached([] {
        icu::UnicodeSet set = categorySet(U_GC_ZS_MASK);
        set.add(0x09);
        return CharacterSet(frozen(std::move(set)));
    });
}

CharacterSet CharacterSet::whitespacesAndNewlines()
{
    return cached([] {
        icu::UnicodeSet set = categorySet(U_GC_Z_MASK);
        set.add(0x09);
        // These are control characters (Cc), outside the Z categories, so the mask does not bring
        // them in.
        set.add(0x0A, 0x0D);
        set.add(0x85);
        return CharacterSet(frozen(std::move(set)));
    });
}

CharacterSet CharacterSet::newlines()
{
    return cached([] {
        icu::UnicodeSet set;
        set.add(0x0A, 0x0D);
        set.add(0x85);
        set.add(0x2028, 0x2029);
        return CharacterSet(frozen(std::move(set)));
    });
}

CharacterSet CharacterSet::decimalDigits()
{
    return cached([] { return CharacterSet(frozen(categorySet(U_GC_ND_MASK))); });
}

CharacterSet CharacterSet::letters()
{
    // With the marks included, a combining accent after its base letter still counts as a letter.
    return cached([] { return CharacterSet(frozen(categorySet(U_GC_L_MASK | U_GC_M_MASK))); });
}

CharacterSet CharacterSet::controlCharacters()
{
    return cached([] { return CharacterSet(frozen(categorySet(U_GC_CC_MASK))); });
}

CharacterSet CharacterSet::illegalCharacters()
{
    return cached([] { return CharacterSet(frozen(categorySet(U_GC_CN_MASK))); });
}

CharacterSet CharacterSet::united(const CharacterSet &other) const
{
    icu::UnicodeSet set = thawed(*m_set);
    set.addAll(*other.m_set);
    return CharacterSet(frozen(std::move(set)));
}

CharacterSet CharacterSet::subtracted(const CharacterSet &other) const
{
    icu::UnicodeSet set = thawed(*m_set);
    set.removeAll(*other.m_set);
    return CharacterSet(frozen(std::move(set)));
}

CharacterSet CharacterSet::inverted() const
{
    icu::UnicodeSet set = thawed(*m_set);
    // The complement is taken over U+0000 to U+10FFFF, surrogates included.
    set.complement();
    return CharacterSet(frozen(std::move(set)));
}

bool CharacterSet::contains(char32_t codePoint) const
{
    if (codePoint < 128)
        return (m_ascii[codePoint >> 6] >> (codePoint & 63)) & 1;
    // The limit is tested before the cast to ICU's signed type, so larger values are simply not
    // members.
    return codePoint <= 0x10FFFF && m_set->contains(UChar32(codePoint));
}

bool CharacterSet::isEmpty() const
{
    return m_set->isEmpty();
}

bool operator==(const CharacterSet &a, const CharacterSet &b)
{
    // Copies share a pointer and compare at once. The ASCII table follows from the set and needs
    // no comparison.
    return a.m_set == b.m_set || *a.m_set == *b.m_set;
}

namespace {

// The code point that starts at `i`, and how many units it takes.
char32_t codePointAt(QStringView text, qsizetype i, qsizetype end, qsizetype *units)
{
    const char16_t unit = text[i].unicode();
    // The pair must lie wholly before `end`; one cut by the range's end is read as a lone
    // surrogate.
    if (QChar::isHighSurrogate(unit) && i + 1 < end && QChar::isLowSurrogate(text[i + 1].unicode())) {
        *units = 2;
        return QChar::surrogateToUcs4(unit, text[i + 1].unicode());
    }
    *units = 1;
    return unit;
}

// The code point that ends just before `i`, and how many units it takes.
char32_t codePointBefore(QStringView text, qsizetype i, qsizetype start, qsizetype *units)
{
    const char16_t unit = text[i - 1].unicode();
    if (QChar::isLowSurrogate(unit) && i - 2 >= start && QChar::isHighSurrogate(text[i - 2].unicode())) {
        *units = 2;
        return QChar::surrogateToUcs4(text[i - 2].unicode(), unit);
    }
    *units = 1;
    return unit;
}

} // namespace

TextRange rangeOfCharacterFromSet(QStringView text, const CharacterSet &set, SearchOptions options, TextRange range)
{
    const qsizetype start = std::clamp<qsizetype>(range.location, 0, text.size());
    // A negative length counts as zero, and `end` cannot fall before `start`. With 5 units of
    // text, location -2 and length 4 give 0 to 2; a notFound() range gives an empty stretch.
    const qsizetype end = std::clamp<qsizetype>(range.location + std::max<qsizetype>(range.length, 0), start,
                                                text.size());
    const bool anchored = options.testFlag(SearchOption::Anchored);
    qsizetype units = 0;
    if (options.testFlag(SearchOption::Backwards)) {
        for (qsizetype i = end; i > start; i -= units) {
            // The call sets `units` before the result or the loop step uses it, so i - units is
            // where the character starts.
            if (set.contains(codePointBefore(text, i, start, &units)))
                return TextRange{i - units, units};
            if (anchored)
                break;
        }
    } else {
        for (qsizetype i = start; i < end; i += units) {
            if (set.contains(codePointAt(text, i, end, &units)))
                return TextRange{i, units};
            if (anchored)
                break;
        }
    }
    return TextRange::notFound();
}

} // namespace mirvo
