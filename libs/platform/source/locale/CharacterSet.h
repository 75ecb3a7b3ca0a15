#pragma once

#include <QFlags>
#include <QString>
#include <QStringView>

#include <array>
#include <memory>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class UnicodeSet;
U_NAMESPACE_END

namespace mirvo {

// A set of Unicode code points, as text searches, scanners and strippers
// take it. Value type; copies share one frozen ICU set.
class CharacterSet
{
public:
    CharacterSet(); // empty

    static CharacterSet fromCharacters(QStringView characters);
    static CharacterSet fromRange(char32_t first, char32_t last);

    // General category Zs and the tab.
    static CharacterSet whitespaces();
    // General categories Z*, U+000A to U+000D and U+0085.
    static CharacterSet whitespacesAndNewlines();
    // U+000A to U+000D, U+0085, U+2028 and U+2029.
    static CharacterSet newlines();
    // General category Nd.
    static CharacterSet decimalDigits();
    // General categories L* and M*.
    static CharacterSet letters();
    // General category Cc (tab, line feed and carriage return included).
    static CharacterSet controlCharacters();
    // Code points Unicode leaves unassigned (general category Cn).
    static CharacterSet illegalCharacters();

    CharacterSet united(const CharacterSet &other) const;
    CharacterSet subtracted(const CharacterSet &other) const;
    CharacterSet inverted() const;

    bool contains(char32_t codePoint) const;
    bool isEmpty() const;

    friend bool operator==(const CharacterSet &a, const CharacterSet &b);

private:
    explicit CharacterSet(std::shared_ptr<const icu::UnicodeSet> set);

    std::shared_ptr<const icu::UnicodeSet> m_set;
    // Scanners ask mostly about ASCII text: those answers come from a bit
    // table instead of the ICU set's search.
    std::array<quint64, 2> m_ascii{};
};

// A stretch of UTF-16 units; a search that finds nothing answers notFound().
struct TextRange
{
    static constexpr qsizetype kNotFound = -1;

    qsizetype location = kNotFound;
    qsizetype length = 0;

    static constexpr TextRange notFound() { return {}; }
    constexpr bool isFound() const { return location != kNotFound; }
    constexpr qsizetype end() const { return location + length; }
    friend constexpr bool operator==(const TextRange &, const TextRange &) = default;
};

enum class SearchOption : unsigned {
    None = 0x0,
    Backwards = 0x4, // the last match in the range instead of the first
    Anchored = 0x8,  // only at the range's start (or end, backwards)
};
Q_DECLARE_FLAGS(SearchOptions, SearchOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(SearchOptions)

// The first (or last) character of the set within `range` of the text. A
// surrogate pair is one character of length 2; a lone surrogate is looked up
// as itself. A range that does not lie inside the text is clipped to it.
TextRange rangeOfCharacterFromSet(QStringView text, const CharacterSet &set, SearchOptions options,
                                  TextRange range);
inline TextRange rangeOfCharacterFromSet(QStringView text, const CharacterSet &set,
                                         SearchOptions options = SearchOption::None)
{
    return rangeOfCharacterFromSet(text, set, options, TextRange{0, text.size()});
}

} // namespace mirvo
